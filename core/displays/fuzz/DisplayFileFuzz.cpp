// libFuzzer target: any bytes as "Displays.dat". A list that reads can be
// saved, and the saved file reads back and saves to the same bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/RegAccess.h"
#include "tests/support/FuzzEnvironment.h"

namespace {
std::filesystem::path g_work;

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads `from` and writes it as `to` in the program folder; false when the
// read fails.
bool readThenWrite(const std::string& from, const std::string& to, bool& written) {
    lumi::SetRegValue("LumicueLite", "Preview", "DisplayDataFile", from);
    lumi::DisplayDatabaseClass db;
    std::string name = from;
    if (!db.RetrieveAllDisplayInfoFromDisk(name)) return false;
    std::string out = to;
    written = db.WriteAllDisplaysToDisk(out);
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_work = lumi::fuzz::setUpFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const auto input = g_work / "input.dat";
    const auto app = g_work.parent_path() / "app";
    const auto once = app / "once.dat";
    const auto twice = app / "twice.dat";
    std::ofstream(input, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::filesystem::remove(once);
    bool written = false;
    if (!readThenWrite(input.string(), "once.dat", written)) return 0;
    fuzz::require(written, "a display list that reads can be saved");
    bool writtenAgain = false;
    fuzz::require(readThenWrite(once.string(), "twice.dat", writtenAgain), "a saved list reads");
    fuzz::require(writtenAgain, "a saved list saves again");
    fuzz::require(bytesOf(once) == bytesOf(twice), "a saved list reads back to the same file");
    return 0;
}
