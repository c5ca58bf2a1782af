// libFuzzer target: any bytes as a command file read from disk. A first byte
// of xF asks for the bytes to be repeated up to and past the format's
// 32767-byte limit. A file within the limit reads as its text parses; a
// larger one is refused with the reason; never a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/FileRoutines.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 0x0F) == 0x0F && !bytes.empty()) {
        // Up to the limit, give or take what the first byte says.
        const size_t want = kMaxCommandFileBytes - 8 + (data[0] >> 4);
        std::string grown;
        while (grown.size() < want) grown += bytes;
        grown.resize(want);
        bytes = std::move(grown);
    }
    const std::filesystem::path file = work / "fuzz.cmd";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    clsMMFrames fromFile;
    const bool read = fromFile.LoadFromFile(file.string());
    if (bytes.size() > kMaxCommandFileBytes) {
        fuzz::require(!read && fromFile.LastError().find("too large") != std::string::npos,
                      "a file over the limit is refused with the reason");
        return 0;
    }
    clsMMFrames fromText;
    const bool parsed = fromText.ParseString(bytes, GetPathFromString(file.string()));
    fuzz::require(read == parsed, "a file reads as its text parses");
    fuzz::require(read || !fromFile.LastError().empty(), "a refused file says why");
    if (read)
        fuzz::require(fromFile.WriteToString() == fromText.WriteToString(),
                      "the file and its text give the same frames");
    return 0;
}
