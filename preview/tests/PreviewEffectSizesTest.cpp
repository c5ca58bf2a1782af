// Every entry and exit effect code at display sizes the strips, bands and
// rolls do not divide, at every magnification, each run after a change of
// magnification: an entry ends on the frame's whole picture with nothing of
// the previous frame left where the frame is black; an exit ends black.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "preview/tests/PreviewTestSupport.h"

namespace lumi::test {
namespace {
namespace effectsizes {

constexpr QRgb kGreen = 0x00FF00;

// Keeps the last repaint only (the rolls repaint hundreds of times).
struct LastShown : PreviewPresenter, PreviewWaiter {
    ManualClock clock;
    QImage last;
    void present(const PreviewRepaint& r) override { last = r.image; }
    void pump() override {}
    void sleep(int ms) override { clock.advance(std::chrono::milliseconds(ms)); }
    void wake() override {}
};

struct Size {
    int w, h;
};
// Odd widths; 7 and 8 rows (below one band of 16 at magnification 1), 13 and
// 32 rows.
constexpr Size kSizes[] = {{33, 7}, {21, 8}, {13, 13}, {45, 32}};

std::string sizeName(const Size& s, int mag) {
    return std::to_string(s.w) + "x" + std::to_string(s.h) + " at " + std::to_string(mag);
}

int pixelsOf(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == colour;
    return n;
}

bool samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

// Pixels away from the border effects' frames (20 pixels from every edge).
bool sameInside(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 20; y < a.height() - 20; ++y)
        for (int x = 20; x < a.width() - 20; ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

bool drawsBorder(int16_t code) { return code == 125 || code == 127; }

class EffectSizes : public ::testing::Test {
  protected:
    void SetUp() override {
        QImage pic(8, 8, QImage::Format_RGB32);
        pic.fill(qRgb(0, 255, 0));
        green_ = dir_.path().toStdString() + "/green.bmp";
        ASSERT_TRUE(pic.save(QString::fromStdString(green_)));
    }

    // Frame f: the whole display green.
    void greenFrame(FrameInfoClass& pf, int16_t f, int16_t prefix, int16_t suffix) {
        pf.CurrentFrame(f);
        pf.FrameType(1);
        pf.PrefixCode(prefix);
        pf.SuffixCode(suffix);
        pf.DelayTime(10);
        pf.PicturefileName(green_);
        pf.PictureFileDisplay(0);
    }
    // Frame f: two red lines, black around the letters.
    static void textFrame(FrameInfoClass& pf, int16_t f, int16_t prefix, int16_t suffix) {
        pf.CurrentFrame(f);
        pf.FrameType(2);
        pf.PrefixCode(prefix);
        pf.SuffixCode(suffix);
        pf.DelayTime(10);
        pf.TotalLinesAllowed(2);
        const char* lines[] = {"AB", "CD"};
        for (int16_t i = 1; i <= 2; ++i) {
            pf.CurrentLineNumber(i);
            pf.CurrentLineText(rtfLine(lines[i - 1]));
            pf.CurrentLineFont(0);
        }
    }

    static void attach(PreviewEngine& e, LastShown& s, const Size& size) {
        e.setPresenter(&s);
        e.setWaiter(&s);
        e.setClock(&s.clock);
        addDisplay(e, size.w, size.h, 4);
    }

    // The text frame shown without any effect.
    static QImage plainText(const Size& size, int mag) {
        PreviewEngine e;
        LastShown s;
        attach(e, s, size);
        e.Magnification(mag);
        FrameInfoClass pf;
        pf.TotalFrames(1);
        textFrame(pf, 1, 0, 0);
        e.FileNameObject(&pf);
        EXPECT_TRUE(e.Play());
        return e.screen().bitmap();
    }

    QTemporaryDir dir_;
    std::string green_;
};

const int16_t kEntryCodes[] = {0,    5,    10,   15,   114,  115,  116,  117,   118,   119,
                               120,  121,  122,  123,  124,  125,  126,  127,   128,   129,
                               1000, 2000, 5000, 5001, 5002, 5003, 9999, 10000, 11006, 12005};
const int16_t kExitCodes[] = {10,   114,  115,  116,  117,  118,  119,   120,   121,  122,
                              123,  124,  125,  126,  127,  128,  129,   217,   218,  1000,
                              2000, 5000, 5001, 5002, 5003, 9999, 10000, 11006, 12005};

// A green picture and then a text frame, both with the entry: the green
// picture comes on whole over a blank display (the picture before the
// magnification change is gone), and the text frame ends on its whole
// picture with no green left.
TEST_F(EffectSizes, EveryEntryEndsOnTheWholeFrame) {
    for (const Size& size : kSizes) {
        std::vector<QImage> expected(5);
        for (int mag = 1; mag <= 4; ++mag) expected[mag] = plainText(size, mag);
        for (int16_t code : kEntryCodes) {
            PreviewEngine e;
            LastShown s;
            attach(e, s, size);
            FrameInfoClass pf;
            pf.TotalFrames(2);
            greenFrame(pf, 1, code, 0);
            textFrame(pf, 2, code, 0);
            e.FileNameObject(&pf);
            ASSERT_TRUE(e.Play());  // at magnification 4, before the change
            for (int mag = 1; mag <= 4; ++mag) {
                SCOPED_TRACE("entry " + std::to_string(code) + " on " + sizeName(size, mag));
                e.Magnification(mag);
                QImage first;
                e.PlayingFrame = [&](int16_t& f) {
                    if (f == 2) first = s.last;
                };
                ASSERT_TRUE(e.Play());
                const int all = size.w * mag * size.h * mag;
                if (code == 15 && size.w >= 8 && size.h >= 8) {
                    // The text is sent as an overlay: the display composes
                    // the green picture under it and never shows it alone.
                    EXPECT_LT(pixelsOf(s.last, kGreen), all);
                    EXPECT_TRUE(samePixels(s.last, e.screen().bitmap()));
                    continue;
                }
                ASSERT_FALSE(first.isNull());
                ASSERT_EQ(first.size(), QSize(size.w * mag, size.h * mag));
                if (drawsBorder(code))
                    EXPECT_GT(pixelsOf(first, kGreen), 0);
                else
                    EXPECT_EQ(pixelsOf(first, kGreen), all);
                const QImage& end = s.last;
                EXPECT_EQ(pixelsOf(end, kGreen), 0);
                EXPECT_TRUE(samePixels(end, e.screen().bitmap()));
                if (drawsBorder(code))
                    EXPECT_TRUE(sameInside(end, expected[mag]));
                else
                    EXPECT_TRUE(samePixels(end, expected[mag]));
            }
        }
    }
}

// A text frame with the exit over a green frame: the display ends black
// (but for the marquee and the codes it has no exit for).
TEST_F(EffectSizes, EveryExitEndsBlack) {
    for (const Size& size : kSizes)
        for (int16_t code : kExitCodes) {
            PreviewEngine e;
            LastShown s;
            attach(e, s, size);
            FrameInfoClass pf;
            pf.TotalFrames(2);
            greenFrame(pf, 1, 0, 0);
            textFrame(pf, 2, 0, code);
            e.FileNameObject(&pf);
            pf.CurrentFrame(2);
            pf.OverlayFrame(true);
            ASSERT_TRUE(e.Play());
            for (int mag = 1; mag <= 4; ++mag) {
                SCOPED_TRACE("exit " + std::to_string(code) + " on " + sizeName(size, mag));
                e.Magnification(mag);
                ASSERT_TRUE(e.Play());
                const int all = size.w * mag * size.h * mag;
                ASSERT_EQ(s.last.size(), QSize(size.w * mag, size.h * mag));
                if (code == 125 || code == 217 || code == 218 || code == 9999) {
                    // the marquee leaves the picture up with its border; a
                    // code the send gives the display as no exit leaves it up
                    EXPECT_LT(pixelsOf(s.last, 0), all);
                    EXPECT_TRUE(samePixels(s.last, e.screen().bitmap()));
                    continue;
                }
                EXPECT_EQ(pixelsOf(s.last, 0), all);
                EXPECT_EQ(pixelsOf(e.screen().bitmap(), 0), all);
            }
        }
}

// The magnification changed while an effect runs (the emulator's choice
// during play): the frame goes on, and the next frame is drawn whole at the
// new size.
TEST_F(EffectSizes, AChangeDuringAnEffectGoesOnAtTheNewSize) {
    const Size size{21, 13};
    for (int16_t code : {2000, 117, 126, 128, 10000, 125}) {
        SCOPED_TRACE(code);
        PreviewEngine e;
        LastShown s;
        attach(e, s, size);
        e.Magnification(1);
        FrameInfoClass pf;
        pf.TotalFrames(3);
        textFrame(pf, 1, code, code);
        greenFrame(pf, 2, 0, 0);
        textFrame(pf, 3, 0, 0);
        e.FileNameObject(&pf);
        int16_t frame = 0;
        e.PlayingFrame = [&](int16_t& f) { frame = f; };
        int sleeps = 0;
        // A waiter that changes the magnification at the third sleep of frame 1.
        struct Waiter : PreviewWaiter {
            std::function<void(int)> onSleep;
            void pump() override {}
            void sleep(int ms) override { onSleep(ms); }
            void wake() override {}
        } w;
        w.onSleep = [&](int ms) {
            s.clock.advance(std::chrono::milliseconds(ms));
            if (frame == 1 && ++sleeps == 3) e.Magnification(3);
        };
        e.setWaiter(&w);
        ASSERT_TRUE(e.Play());
        EXPECT_EQ(s.last.size(), QSize(size.w * 3, size.h * 3));
        EXPECT_TRUE(samePixels(s.last, plainText(size, 3)));
    }
}

}  // namespace effectsizes
}  // namespace
}  // namespace lumi::test
