// libFuzzer target: any bytes as a picture-list project. The list read names
// its pictures from entry 1 on; nothing outside it; never a crash.

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "platform/MessageBox.h"
#include "plugins/nyxRavelinFileImporter/clsRavelinConv.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = [] {
        const auto w = fuzz::setUpFuzzEnvironment();
        setMessageBoxHandler(std::make_shared<ScriptedMessageBoxes>());
        // Pictures a project may name ("a.bmp", "b.bmp"), of two sizes.
        for (const auto& [name, side] : {std::pair{"a.bmp", 4}, std::pair{"b.bmp", 6}}) {
            QImage img(side, side, QImage::Format_RGB32);
            img.fill(Qt::red);
            if (!img.save(QString::fromStdString((w / name).string()), "BMP")) std::abort();
        }
        return w;
    }();
    const std::filesystem::path file = work / "fuzz.rva";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ravelin::clsRavelinConv conv;
    const bool read = conv.LoadFile(file.string());
    fuzz::require(conv.TotalRavelinFiles() >= 1, "the list keeps its entry 0");
    fuzz::require(
        static_cast<size_t>(conv.TotalRavelinFiles()) <= ravelin::clsRavelinConv::kMaxPictures,
        "a list a movie frame may count");
    // The movie of what was read, a picture at a time.
    if (read) (void)conv.ConvertToAVI((work / "fuzz.avi").string());
    const auto past = static_cast<int16_t>(conv.TotalRavelinFiles() + 1);
    fuzz::require(conv.RavelinFileNames(0).empty() && conv.RavelinFileNames(past).empty(),
                  "nothing outside the list");
    fuzz::require(!read || !conv.RavelinFileNames(conv.TotalRavelinFiles()).empty(),
                  "a project read names its last picture");
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)ravelin::CheckFrameRate(text);
    return 0;
}
