// LED text over a 256 x 64 dot display, every dot lit, against filling the
// same canvas: in memory at magnification 1, and on a Qt image at 3.

#include <QImage>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/BenchRatio.h"
#include "core/fonts/classFontMaster.h"
#include "platform/ImageCanvas.h"
#include "platform/qt/QImageCanvas.h"

namespace {

using lumi::Canvas;
using lumi::classFontMaster;

constexpr int kDotsWide = 256;
constexpr int kDotsHigh = 64;
constexpr int kCell = 8;

// A font of 8 x 8 cells whose every character lights its whole cell.
std::string writeSolidFont(const std::filesystem::path& folder) {
    const int size = classFontMaster::RecordSize(kCell, kCell);
    std::string record(static_cast<std::size_t>(size), '\xFF');
    record[0] = static_cast<char>(kCell);
    std::string bytes;
    for (int i = 0; i < 96; ++i) bytes += record;
    const std::string file = (folder / "SOLID8.CMD").string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

// One frame: eight rows of 32 characters. A character's dots start one dot
// right of its position, so each row starts one dot to the left.
void drawFrame(classFontMaster& font, Canvas& canvas, int mag) {
    const std::string row(kDotsWide / kCell, 'A');
    for (int r = 0; r < kDotsHigh / kCell; ++r)
        (void)font.DrawText(row, canvas, static_cast<float>(-mag),
                            static_cast<float>(r * kCell * mag));
}

void measure(const std::string& name, classFontMaster& font, Canvas& canvas, int mag, int rounds) {
    font.MagTimes(mag);
    constexpr int kFrames = 200;
    const auto t = lumi::bench::compare(
        rounds,
        [&] {
            for (int i = 0; i < kFrames; ++i) drawFrame(font, canvas, mag);
        },
        [&] {
            for (int i = 0; i < kFrames; ++i) canvas.fill(i % 2 ? 0x0000FF : 0x00FF00);
        });
    lumi::bench::report(name, t.path * 1e3 / kFrames, t.baseline * 1e3 / kFrames, "ms/frame", 4.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
    lumi::bench::ScopedHome home;
    std::string file = writeSolidFont(home.root() / "documents");
    classFontMaster font;
    int32_t w = kCell, h = kCell;
    if (!font.LoadExistingFont(file, w, h)) throw std::runtime_error("cannot load the font");
    font.FontColor(lumi::rgbColor(255, 0, 0));

    lumi::ImageCanvas memory(kDotsWide, kDotsHigh, 0);
    measure("LED text, 256x64 dots, in-memory canvas, magnification 1", font, memory, 1, rounds);
    QImage image(kDotsWide * 3, kDotsHigh * 3, QImage::Format_RGB32);
    lumi::QImageCanvas qt(image, 0);
    measure("LED text, 256x64 dots, Qt image canvas, magnification 3", font, qt, 3, rounds);
    return 0;
}
