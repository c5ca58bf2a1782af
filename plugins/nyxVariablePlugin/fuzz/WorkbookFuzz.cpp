// libFuzzer target: any bytes as a workbook file. An .xlsx (a zip) is read
// here through libzip: a workbook or a clear refusal, never a crash. Other
// bytes go through this program's side of reading an .xls: the compound-file
// check that comes before FreeXL, and the reply of the reader program (FreeXL
// itself runs only in that child program).

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/XlsBook.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.substr(0, 2) != "PK") {
        (void)xls::CompoundFileIsSound(bytes);
        const auto sheets = xls::ParseReply(bytes);
        if (sheets) {
            std::string again;
            for (const auto& sheet : *sheets) {
                xls::ReplySheet(again, sheet.name);
                for (const auto& c : sheet.cells) {
                    fuzz::require(c.row >= 1 && c.column >= 1, "cells are numbered from 1");
                    xls::ReplyCell(again, c.row, c.column, c.text);
                }
            }
            xls::ReplyEnd(again);
            const auto back = xls::ParseReply(again);
            fuzz::require(back.has_value(), "a reply written again reads back");
            std::string third;
            for (const auto& sheet : *back) {
                xls::ReplySheet(third, sheet.name);
                for (const auto& c : sheet.cells) xls::ReplyCell(third, c.row, c.column, c.text);
            }
            xls::ReplyEnd(third);
            fuzz::require(third == again, "a reply reads back as it was written");
        }
        return 0;
    }
    const std::filesystem::path file = work / "book";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(size));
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
    // The links' reader, one cell at a time: a value within a display's text,
    // or a refusal that says why.
    DropWorkbookCache();
    const auto oneCell = [&](const std::string& sheet, int row, int column) {
        std::string why;
        const auto value = ReadWorkbookCell(file, sheet, row, column, &why);
        fuzz::require(value.has_value() || !why.empty(), "a refused cell says why");
        fuzz::require(!value || value->size() <= 32767, "a value fits a display's text");
        return value;
    };
    (void)oneCell("Sheet1", 1, 1);
    if (book) {
        int asked = 0;
        for (const auto& [sheet, cells] : book->sheets)
            for (const auto& [at, text] : cells) {
                if (++asked > 16) break;
                (void)text;
                (void)oneCell(sheet, at.first, at.second);
            }
    }
    return 0;
}
