// libFuzzer target: any bytes as a picture-list project. The list read names
// its pictures from entry 1 on; nothing outside it; never a crash.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/MessageBox.h"
#include "plugins/nyxRavelinFileImporter/clsRavelinConv.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = [] {
        const auto w = fuzz::setUpFuzzEnvironment();
        setMessageBoxHandler(std::make_shared<ScriptedMessageBoxes>());
        return w;
    }();
    const std::filesystem::path file = work / "fuzz.rva";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ravelin::clsRavelinConv conv;
    (void)conv.LoadFile(file.string());
    fuzz::require(conv.TotalRavelinFiles() >= 1, "the list keeps its entry 0");
    fuzz::require(
        conv.RavelinFileNames(0).empty() && conv.RavelinFileNames(conv.TotalRavelinFiles()).empty(),
        "nothing outside the list");
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ravelin::CheckFrameRate(text);
    return 0;
}
