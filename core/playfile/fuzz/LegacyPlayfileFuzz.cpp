// libFuzzer target: any bytes as a legacy PL2 playfile. What imports writes
// as a text playfile that reads back to the same file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileTextFile.h"
#include "platform/MessageBox.h"
#include "tests/support/FuzzEnvironment.h"

namespace {
// Set once at start-up, before libFuzzer passes the first input, and then read by each run.
std::filesystem::path g_work;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_work = lumi::fuzz::setUpFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const auto file = g_work / "input.PL2";
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before it is read. Truncation drops the tail of a longer earlier input.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FrameInfoClass playfile;
    // A refused input is a valid outcome; the property below concerns imported files.
    if (!playfile.GetPlayfileFromDisk(file.string())) return 0;
    const std::string written = PlayfileTextFile::write(playfile.frames());
    const auto again = PlayfileTextFile::read(written);
    fuzz::require(again.ok, "an imported playfile writes a text playfile that reads");
    // Comparing the written bytes covers all that the writer stores, without comparing frames.
    fuzz::require(PlayfileTextFile::write(again.frames) == written,
                  "the text playfile reads back the same");
    return 0;
}
