// The player's window: geometry, the display face, rotation and the title.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <functional>

#include "platform/widgets/CenterForm.h"
#include "player/draw/Renderer.h"
#include "player/window/PlayerWindow.h"
#include "tests/support/Screenshot.h"

namespace lumi::player {
namespace {

// The window is the display plus 4 pixels on each side, but at least 300 wide: 128 + 8 = 136 gives
// way to 300, so the face starts at (300 - 128) / 2 = 86. A display of 512 passes the minimum,
// giving 520 and a face at 4.
TEST(PlayerWindowFace, DefaultDisplayGeometry) {
    PlayerWindow w("ZQX (2.18)", 1, 128, 32, 0, 0);
    EXPECT_EQ(w.width(), 300);
    EXPECT_EQ(w.height(), 40);
    EXPECT_EQ(w.face()->geometry(), QRect(86, 4, 128, 32));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.windowTitle(), "ZQX (2.18)   ID=1");
    PlayerWindow wide("ZQX (2.18)", 3, 512, 64, 0, 0);
    EXPECT_EQ(wide.width(), 520);
    EXPECT_EQ(wide.face()->geometry(), QRect(4, 4, 512, 64));
}

TEST(PlayerWindowFace, FramesAppearTheRightWayUpAndTurned) {
    Renderer r{RenderHost{}};
    r.resize(16, 8);
    r.setDot(r.screen, 0, 0, {0, 0, 255});  // top-left dot red
    const QImage up = FrameToImage(r.screen, 16, 8, false);
    EXPECT_EQ(up.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(up.pixel(15, 7), qRgb(0, 0, 0));
    const QImage turned = FrameToImage(r.screen, 16, 8, true);
    EXPECT_EQ(turned.pixel(15, 7), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(0, 0), qRgb(0, 0, 0));
    PlayerWindow w("ZQX (2.18)", 1, 16, 8, 0, 0);
    w.presentFrame(r.screen, false);
    // The first frame sets the rate at once, because no second has been recorded before it. Only
    // the start is compared, so the number itself is left open.
    EXPECT_TRUE(w.windowTitle().startsWith("ZQX (2.18)   ID=1   FPS="));
    // grab paints the window and its child without showing them; the red dot is then sought at the
    // face's corner, here (142, 4).
    const QImage shot = w.grab().toImage();
    lumi::test::saveScreenshot(shot, "player-window");
    const QRect f = w.face()->geometry();
    EXPECT_EQ(shot.pixel(f.x(), f.y()), qRgb(255, 0, 0));
}

// A place stored on a larger screen (or a smaller one's edge): the window
// comes back wholly on this screen; a place on the screen is kept.
struct PlaceCase {
    const char* name;
    // A function, because the area is read from the screen only when the test runs.
    std::function<QPoint(const QRect&)> stored;  // from the screen's available area
    bool keptAsStored;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlayerWindowPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlayerWindowPlace, AStoredPlaceComesBackOnTheScreen) {
    // Ends the test without a screen, as the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint stored = GetParam().stored(area);
    PlayerWindow w("ZQX (2.18)", 1, 128, 32, stored.x(), stored.y());
    // pos() is the corner of the frame while size() leaves the frame out, so the margins are added
    // to get the outer rectangle.
    const QMargins frame = frameMargins(w);
    const QRect outer(w.pos(), w.size().grownBy(frame));
    EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y();
    if (GetParam().keptAsStored) {
        EXPECT_EQ(w.pos(), stored);
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. The last case starts 100 pixels before the right edge, leaving 199 of
// the window's 300 outside.
INSTANTIATE_TEST_SUITE_P(
    Places, PlayerWindowPlace,
    ::testing::Values(
        PlaceCase{"onTheScreen", [](const QRect& a) { return a.topLeft() + QPoint(30, 40); }, true},
        PlaceCase{"offALargerScreen",
                  [](const QRect& a) { return a.bottomRight() + QPoint(1200, 900); }, false},
        PlaceCase{"aboveAndLeft", [](const QRect& a) { return a.topLeft() - QPoint(500, 300); },
                  false},
        PlaceCase{"halfOffTheRight",
                  [](const QRect& a) { return QPoint(a.right() - 100, a.top() + 10); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumi::player
