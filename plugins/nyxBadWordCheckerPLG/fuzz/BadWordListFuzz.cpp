// libFuzzer target: any bytes as a restricted-word list. Every word read can
// be kept by the file, and a written list reads back the same words.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = fuzz::setUpFuzzEnvironment();
    const std::filesystem::path file = work / "badwords.dat";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    clsBadWordLibrary list;
    list.ReadFile(file.string());
    for (const std::string& w : list.words())
        fuzz::require(!w.empty() && w.find('"') == std::string::npos,
                      "every word read can be written");
    const std::filesystem::path copy = work / "copy.dat";
    if (!list.SaveFile(copy.string())) return 0;
    clsBadWordLibrary again;
    again.ReadFile(copy.string());
    fuzz::require(again.words() == list.words(), "a written list reads back the same words");
    return 0;
}
