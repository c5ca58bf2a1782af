// libFuzzer target: any bytes as a workbook file (.xlsx through libzip, .xls
// through FreeXL). A workbook read or a clear refusal; never a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    const std::filesystem::path file = work / "book";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    const auto book = ReadWorkbook(file, &error);
    fuzz::require(book.has_value() || !error.empty(), "a refused workbook says why");
    if (book)
        for (const auto& [sheet, cells] : book->sheets)
            for (const auto& [at, text] : cells)
                fuzz::require(at.first >= 1 && at.second >= 1 &&
                                  book->cell(sheet, at.first, at.second) == text,
                              "every cell is found where it was read");
    return 0;
}
