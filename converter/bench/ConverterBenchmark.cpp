// Converting text and picture playfiles: times, the growth from 100 to 1,000
// frames, and the ratio to a baseline of writing the same number of files.

#include <QCoreApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "converter/classPFConstructor.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds one centred line of rich text. The colours run parallel to the text, one entry per char,
// so both must have the same length.
std::string line(const std::string& text, uint32_t colour) {
    lumi::RichText r;
    r.text = text;
    r.colors.assign(text.size(), colour);
    r.alignments.push_back(lumi::RtfAlign::Center);
    return lumi::writeRtf(r);
}

// The setters work on the current frame and line, so CurrentFrame has to come before a frame's
// values and CurrentLineNumber before its text. Frames and lines count from 1, and the 16-bit
// counter needs frames to stay below 32767.
lumi::FrameInfoClass textPlayfile(int frames) {
    lumi::FrameInfoClass p;
    p.TotalFrames(static_cast<int16_t>(frames));
    for (int16_t f = 1; f <= frames; ++f) {
        p.CurrentFrame(f);
        p.FrameType(2);
        p.DelayTime(3000);
        p.PrefixCode(5000);
        p.SuffixCode(11006);
        p.TotalLinesAllowed(2);
        p.CurrentLineNumber(1);
        p.CurrentLineText(line("Frame " + std::to_string(f) + " at |h:m|", 0x0000FF));
        p.CurrentLineNumber(2);
        p.CurrentLineText(line("Scrolling news of frame " + std::to_string(f), 0x00FF00));
        p.Scrolling(true);
    }
    return p;
}

// Pictures already in the folder are used again, so the playfile of 100 pictures draws just the 90
// that the one of 10 has not made.
lumi::FrameInfoClass picturePlayfile(int frames, const fs::path& folder) {
    lumi::FrameInfoClass p;
    p.TotalFrames(static_cast<int16_t>(frames));
    for (int16_t f = 1; f <= frames; ++f) {
        const fs::path file = folder / ("pic" + std::to_string(f) + ".png");
        if (!fs::exists(file)) {
            QImage img(192, 64, QImage::Format_RGB32);
            // The frame number goes into the red channel, so the pictures differ from each other.
            // At 192 x 64 dots they are twice the size of the display set in main, which makes
            // bringing them to size part of the measured work.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 192; ++x)
                    img.setPixel(x, y, qRgb((x * f) & 255, (y * 7) & 255, (x + y) & 255));
            img.save(QString::fromStdString(file.string()));
        }
        p.CurrentFrame(f);
        p.FrameType(1);
        p.DelayTime(2000);
        p.PicturefileName(file.string());
    }
    return p;
}

// Each run gets a fresh folder before its clock starts, as a conversion does.
template <class F>
double medianMs(F&& run, int repeats = 5) {
    std::vector<double> t;
    for (int i = 0; i < repeats; ++i) {
        const fs::path dir = lumi::test::makeTempDir("run");
        const auto start = Clock::now();
        run(dir);
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    // With five runs this is the third fastest, so one slow run does not move the result. An even
    // number would give the upper of the two middle times. At least one run is needed.
    return t[t.size() / 2];
}

// The floor: writing `count` files of `size` bytes each.
double baselineMs(int count, size_t size) {
    // Filled once outside the timed part, so the runs measure the file work alone.
    const std::string bytes(size, 'x');
    return medianMs([&](const fs::path& dir) {
        for (int i = 0; i < count; ++i) {
            std::string name = std::to_string(i);
            name += ".TXT";
            FILE* f = std::fopen((dir / name).c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    });
}

double convertMs(lumi::classPFConstructor& conv, lumi::FrameInfoClass& pf, int expected) {
    return medianMs([&](const fs::path& dir) {
        conv.DestinationPath(dir.string());
        // The converter is shared by all runs. Resetting its counters starts each one from the
        // same numbers.
        conv.ResetCounters();
        auto list = conv.LoadFrameInfoAndMakeFileWithObject(pf);
        // One play order entry per frame is expected. A difference is printed but does not stop
        // the benchmark, so times that follow such a message are not comparable.
        if (!list || list->num_entries() != expected)
            std::fprintf(stderr, "unexpected play order\n");
    });
}

}  // namespace

int main(int argc, char** argv) {
    lumi::test::setUpTestEnvironment();
    QCoreApplication app(argc, argv);
    {
        lumi::classPFConstructor conv;
        conv.signtype(51);
        conv.Switch1(0);
        conv.Switch2(2);  // three units across: 96 x 32 dots
        conv.PixelsWide(96);
        conv.PixelsHigh(32);
        conv.AppDesc("V3.00");

        auto text100 = textPlayfile(100);
        auto text1000 = textPlayfile(1000);
        // The playfiles are built beforehand, so the times cover conversion without the making of
        // the input.
        const double t100 = convertMs(conv, text100, 100);
        const double t1000 = convertMs(conv, text1000, 1000);
        const double base1000 = baselineMs(1000, 80);

        const fs::path pictures = lumi::test::makeTempDir("pictures");
        // Both picture sets share one folder, and their files are drawn here, before the clocks
        // start.
        auto pic10 = picturePlayfile(10, pictures);
        auto pic100 = picturePlayfile(100, pictures);
        const double p10 = convertMs(conv, pic10, 10);
        const double p100 = convertMs(conv, pic100, 100);
        const double base100 = baselineMs(100, 384);

        std::printf("text playfile, 100 frames:      %8.2f ms\n", t100);
        // Ten times the frames should take about ten times as long; a ratio well above 10 shows a
        // cost that grows faster than the playfile. The second figure compares with merely writing
        // as many files.
        std::printf(
            "text playfile, 1,000 frames:    %8.2f ms  (%.2fx the 100-frame time, %.1fx writing "
            "1,000 files)\n",
            t1000, t1000 / t100, t1000 / base1000);
        std::printf("picture playfile, 10 pictures:  %8.2f ms\n", p10);
        std::printf(
            "picture playfile, 100 pictures: %8.2f ms  (%.2fx the 10-picture time, %.1fx writing "
            "100 files)\n",
            p100, p100 / p10, p100 / base100);
    }
    lumi::test::tearDownTestEnvironment();
    return 0;
}
