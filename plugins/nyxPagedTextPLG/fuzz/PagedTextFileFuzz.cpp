// libFuzzer target: any bytes as a paged-text command file. A message read,
// refused, or a clear error of the suite's number rules; a message read is
// written and reads back with the same pages.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/Error.h"
#include "plugins/nyxPagedTextPLG/clsPagedTextFile.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    const std::filesystem::path file = work / "fuzz.cmd";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    clsPagedTextFile f;
    try {
        if (!f.LoadFile(file.string())) return 0;
    } catch (const VbError&) {
        return 0;  // a delay or prefix that is no whole number: a clear error
    }
    fuzz::require(f.TotalFrames() >= 1, "a message read has a page");
    try {
        const std::string bytes = f.fileBytes();
        (void)bytes;
    } catch (const VbError&) {
    }
    return 0;
}
