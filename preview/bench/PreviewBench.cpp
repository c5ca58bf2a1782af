// The preview of a 256 x 64 display at magnification 3 playing a text frame,
// a picture frame and a frame with a scrolling line:
//  - frames drawn per second by the engine alone (no waits), against a bare
//    repaint of the same picture size measured in the same run;
//  - processor time per second of a real-time play in the control, against
//    an idle event loop of the same length.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "platform/Clock.h"
#include "platform/Rtf.h"
#include "preview/kvPreviewControl4_2.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi;

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string line(const std::string& text, Color c, RtfAlign a = RtfAlign::Left) {
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), c);
    r.alignments.assign(1, a);
    return writeRtf(r);
}

void setDisplay(PreviewEngine& e) {
    DisplayDatabaseClass& d = e.displays();
    const int16_t n = d.AddNewDisplay("Bench");
    d.CurrentDisplayNumber(n);
    d.DisplayWidth(256);
    d.DisplayHeight(64);
    d.DisplayType("128");
    d.ScrollingTextSpeed(1);
    e.DisplayNum(n);
    e.Magnification(3);
}

void playfile(FrameInfoClass& p, const std::string& picture) {
    p.TotalFrames(3);
    p.CurrentFrame(1);
    p.FrameType(2);
    p.DelayTime(1000);
    p.PrefixCode(2000);
    p.SuffixCode(5000);
    p.TotalLinesAllowed(4);
    const char* lines[] = {"WELCOME TO LUMICUE", "OPEN 9 TO 5", "|h:m|", "MONDAY TO FRIDAY"};
    for (int16_t l = 1; l <= 4; ++l) {
        p.CurrentLineNumber(l);
        p.CurrentLineFont(l == 1 ? 6 : 0);
        p.CurrentLineText(line(lines[l - 1], l % 2 ? 255 : 65280, RtfAlign::Center));
    }
    p.CurrentFrame(2);
    p.FrameType(1);
    p.DelayTime(1000);
    p.PicturefileName(picture);
    p.PictureFileDisplay(0);
    p.CurrentFrame(3);
    p.FrameType(2);
    p.DelayTime(500);
    p.TotalLinesAllowed(2);
    p.CurrentLineNumber(1);
    p.CurrentLineText(line("TODAY", 65535, RtfAlign::Center));
    p.CurrentLineNumber(2);
    p.Scrolling(true);
    p.CurrentLineFont(6);
    p.CurrentLineText(line("A SCROLLING LINE ACROSS THE DISPLAY", 255));
}

struct Counter : PreviewPresenter {
    long frames = 0;
    PreviewEngine* engine = nullptr;
    void present(const PreviewRepaint&) override { ++frames; }
    void overlayChanged() override {
        ++frames;
        (void)engine->composite();
    }
};

// Without waits: time moves on a clock of its own, so every repaint and
// strip step comes as fast as the engine goes.
struct NoWaits : PreviewWaiter {
    ManualClock clock;
    void pump() override {}
    void sleep(int ms) override { clock.advance(std::chrono::milliseconds(ms)); }
    void wake() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumi::test::setUpTestEnvironment();
    const std::string picture = (lumi::test::makeTempDir("bench") / "picture.png").string();
    {
        QImage img(256, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x) img.setPixel(x, y, qRgb(x, y * 4, 255 - x));
        img.save(QString::fromStdString(picture));
    }

    // Engine alone.
    PreviewEngine engine;
    setDisplay(engine);
    FrameInfoClass frames;
    playfile(frames, picture);
    engine.FileNameObject(&frames);
    Counter counter;
    counter.engine = &engine;
    NoWaits noWaits;
    engine.setPresenter(&counter);
    engine.setWaiter(&noWaits);
    engine.setClock(&noWaits.clock);
    QElapsedTimer t;
    t.start();
    int runs = 0;
    while (t.elapsed() < 3000) {
        (void)engine.Play();
        ++runs;
    }
    const double engineFps = counter.frames * 1000.0 / static_cast<double>(t.elapsed());

    // Baseline: one plain copy and conversion of a picture of the display's size.
    QImage screen(768, 192, QImage::Format_RGB32);
    screen.fill(qRgb(255, 0, 0));
    long copies = 0;
    t.restart();
    while (t.elapsed() < 1000) {
        QImage c = screen.copy();
        c.setPixel(0, 0, static_cast<QRgb>(copies));
        ++copies;
    }
    const double baseFps = copies * 1000.0 / static_cast<double>(t.elapsed());

    // Real-time play in the control, against an idle event loop.
    const int playMs = 6000;
    double idleCpu = 0;
    {
        QEventLoop loop;
        const double c0 = cpuSeconds();
        QTimer::singleShot(playMs, &loop, &QEventLoop::quit);
        loop.exec();
        idleCpu = cpuSeconds() - c0;
    }
    kvPreviewControl4_2 control;
    setDisplay(control.engine());
    control.resize(800, 220);
    control.show();
    FrameInfoClass shown;
    playfile(shown, picture);
    control.FileNameObject(&shown);
    QTimer::singleShot(playMs, &control, [&] { control.Reset(); });
    QElapsedTimer wall;
    wall.start();
    const double c0 = cpuSeconds();
    (void)control.Play(true);
    const double playCpu = cpuSeconds() - c0;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;

    std::printf("engine alone: %.0f frames drawn per second (%d runs of 3 frames)\n", engineFps,
                runs);
    std::printf(
        "baseline: %.0f plain copies of a 768x192 picture per second; ratio engine/baseline %.4f\n",
        baseFps, engineFps / baseFps);
    std::printf(
        "real-time play: %.1f %% of one core over %.1f s (target under 15 %%); idle event loop "
        "%.1f %%; "
        "ratio %.1f\n",
        100.0 * playCpu / seconds, seconds, 100.0 * idleCpu / (playMs / 1000.0),
        idleCpu > 0 ? playCpu / idleCpu : 0.0);
    lumi::test::tearDownTestEnvironment();
    return 0;
}
