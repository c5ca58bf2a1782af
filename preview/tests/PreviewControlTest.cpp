/*
 * Runs the preview controls the way a host program does, first as plain C++ widgets and then as
 * components found by ProgId and called by name. The direct tests give the control a display, hand
 * it the address of a local playfile and start a run. A run does not return until it has ended, so
 * frames, signals and state are checked straight after the call, and anything that must happen
 * during a run is hooked up beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "preview/kvPreviewControl4.h"
#include "preview/kvPreviewControl4_2.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/Screenshot.h"

namespace lumi::test {
namespace {

// Width and height are in dots and `mag` is screen pixels per dot, so 32 x 16 at 3 makes a 96 x 48
// pixel picture.
void setDisplay(kvPreviewControl& c, int w, int h, int mag) { addDisplay(c.engine(), w, h, mag); }

// The playfile works through a cursor: CurrentFrame and CurrentLineNumber select what the setters
// after them write to, so they must come first. Both count from 1, hence the `- 1` in the array
// lookups.
void threeFrames(FrameInfoClass& p) {
    p.TotalFrames(3);
    const char* texts[][2] = {{"LUMI", "CUE"}, {"HELLO", "12:00"}, {"OPEN", "NOW"}};
    // Red sits in the low byte: 255 is red, 65280 green, and 65535, their sum, yellow.
    const Color colours[] = {255, 65280, 65535};
    for (int16_t f = 1; f <= 3; ++f) {
        p.CurrentFrame(f);
        p.FrameType(2);
        p.DelayTime(300);
        // Frame 2 alone gets an entry effect, the wipe, so one run covers plain and animated
        // entries.
        p.PrefixCode(f == 2 ? 2000 : 0);
        p.TotalLinesAllowed(2);
        for (int16_t l = 1; l <= 2; ++l) {
            p.CurrentLineNumber(l);
            p.CurrentLineFont(0);
            p.CurrentLineText(rtfLine(texts[f - 1][l - 1], colours[f - 1],
                                      l == 1 ? RtfAlign::Left : RtfAlign::Center));
            p.Scrolling(f == 2 && l == 2);
        }
    }
}

TEST(PreviewControl, PlaysAPlayfileAndReportsEachFrame) {
    kvPreviewControl4_2 control;
    setDisplay(control, 32, 16, 3);
    // The 8 spare pixels each way leave room for the whole picture, so the horizontal scroll bar
    // stays hidden.
    control.resize(32 * 3 + 8, 16 * 3 + 8);
    control.show();
    FrameInfoClass playfile;
    threeFrames(playfile);
    control.FileNameObject(&playfile);
    std::vector<int16_t> frames;
    QObject::connect(&control, &kvPreviewControl::PlayingFrame,
                     [&](int16_t& f) { frames.push_back(f); });
    // With a screenshot folder, pictures of the control while it plays.
    QTimer shots;
    int shotNumber = 0;
    QObject::connect(&shots, &QTimer::timeout, [&] {
        test::saveScreenshot(control.grab().toImage(),
                             QStringLiteral("preview-") + QString::number(++shotNumber));
    });
    // The timer can tick during Play because the run keeps processing events.
    if (!test::screenshotFolder().isEmpty()) shots.start(40);
    ASSERT_TRUE(control.Play());
    EXPECT_FALSE(control.IsPlaying());
    EXPECT_EQ(frames, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(control.MyInterval(30).toDouble(), 30);
    const QImage shot = control.grab().toImage();
    test::saveScreenshot(shot, QStringLiteral("preview-end"));
    EXPECT_FALSE(control.findChild<QScrollBar*>("scrHor")->isVisible());
    // The display shows the last frame, three screen pixels a dot.
    EXPECT_NE(shot.pixel(4, 4) & 0xFFFFFF, 0x404040u);
}

// A looping run has no end of its own; if the timer's Reset were not delivered during it, this
// test would hang.
TEST(PreviewControl, ResetFromTheEventLoopEndsAPlayInALoop) {
    kvPreviewControl4_2 control;
    setDisplay(control, 16, 8, 1);
    FrameInfoClass playfile;
    threeFrames(playfile);
    control.FileNameObject(&playfile);
    QTimer::singleShot(100, &control, [&] { control.Reset(); });
    ASSERT_TRUE(control.Play(true));
    EXPECT_FALSE(control.IsPlaying());
}

// At magnification 4 the picture is 384 x 64 pixels in a 200 x 100 control: too wide, but not too
// high.
TEST(PreviewControl, LargeDisplayGetsScrollBars) {
    kvPreviewControl4_2 control;
    control.resize(200, 100);
    control.show();
    setDisplay(control, 96, 16, 4);
    QScrollBar* hor = control.findChild<QScrollBar*>("scrHor");
    QScrollBar* vert = control.findChild<QScrollBar*>("scrVert");
    ASSERT_TRUE(hor && vert);
    EXPECT_TRUE(hor->isVisible());
    EXPECT_FALSE(vert->isVisible());
    hor->setValue(3);
    // One scroll bar unit is 10 twips, so value 3 moves the picture 30 twips left, which is 2
    // pixels at 15 twips a pixel.
    EXPECT_EQ(control.findChild<QWidget*>("nyxDispPic")->x(),
              -30 / control.engine().twipsPerPixelX);
}

TEST(PreviewControl, OlderBuildStartsANormalRunForACaptureRequest) {
    kvPreviewControl4 control;
    setDisplay(control, 16, 8, 1);
    FrameInfoClass playfile;
    threeFrames(playfile);
    control.FileNameObject(&playfile);
    control.PreviewSpeed(PreviewSpeedTypes::SuperFast);
    QSignalSpy spy(&control, &kvPreviewControl::PlayingFrame);
    // The current build takes -9999 as a request to capture every frame; here it becomes 1 and the
    // frames play normally.
    int16_t start = -9999;
    ASSERT_TRUE(control.PlayFromFrame(start));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(spy.count(), 3);
}

// Loads and registers a component module, then creates `progId` from the registry.
void createByProgId(const QString& modulePath, const char* progId, std::unique_ptr<QObject>& out) {
    // The result goes out through `out` because the ASSERT macros return without a value and so
    // need a void function.
    QString error;
    com::ComModule* module = com::loadModule(modulePath, &error);
    ASSERT_TRUE(module) << error.toStdString();
    ASSERT_EQ(module->DllRegisterServer(modulePath), com::kComOk);
    out = com::CreateObject(progId, &error);
    ASSERT_TRUE(out) << error.toStdString();
}

TEST(PreviewControl, HostsBindLateByProgId) {
    std::unique_ptr<QObject> control;
    // A failed ASSERT leaves just the helper, so this wrapper is needed to stop the test before it
    // uses a null control.
    ASSERT_NO_FATAL_FAILURE(createByProgId(QStringLiteral(LUMI_PREVIEW_MODULE),
                                           "kvPreview4_2.kvPreviewControl", control));
    auto* typed = qobject_cast<kvPreviewControl*>(control.get());
    ASSERT_TRUE(typed);
    setDisplay(*typed, 16, 8, 1);
    EXPECT_TRUE(com::LetProperty(control.get(), u"Magnification", 2).ok());
    // The lower-case name is deliberate: names are matched without regard to case.
    EXPECT_EQ(com::GetProperty(control.get(), u"magnification").value.toInt(), 2);
    QVariantList args{30};
    EXPECT_DOUBLE_EQ(com::CallByName(control.get(), u"MyInterval", args).value.toDouble(), 30);
    // A negative number asks for that one frame, so -1 means frame 1. The call must succeed even
    // though this test sets no playfile.
    QVariantList start{QVariant::fromValue<short>(-1)};
    const com::DispResult r = com::CallByName(control.get(), u"PlayFromFrame", start);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(start[0].toInt(), 1);  // the corrected frame number comes back
    EXPECT_FALSE(com::GetProperty(control.get(), u"IsPlaying").value.toBool());
}

TEST(PreviewControl, OlderBuildHasItsOwnProgId) {
    std::unique_ptr<QObject> control;
    ASSERT_NO_FATAL_FAILURE(createByProgId(QStringLiteral(LUMI_PREVIEW_OLDER_MODULE),
                                           "kvPreview4.kvPreviewControl", control));
    EXPECT_TRUE(qobject_cast<kvPreviewControl4*>(control.get()));
    EXPECT_FALSE(qobject_cast<kvPreviewControl4_2*>(control.get()));
    QVariantList args{30};
    // MyInterval is missing from the older control, and a late-bound call to it comes back as a
    // failed result.
    EXPECT_FALSE(com::CallByName(control.get(), u"MyInterval", args).ok());
    EXPECT_TRUE(com::LetProperty(control.get(), u"Magnification", 2).ok());
    EXPECT_EQ(com::GetProperty(control.get(), u"Magnification").value.toInt(), 2);
}

}  // namespace
}  // namespace lumi::test
