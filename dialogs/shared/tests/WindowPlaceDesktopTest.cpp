// Where windows open on a desktop with a window manager (Xvfb, openbox): the
// windows run in a child of this program on that desktop, which checks the
// frames the window manager gave them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "dialogs/shared/modRememberPos.h"
#include "platform/widgets/CenterForm.h"
#include "tests/support/Eventually.h"
#include "tests/support/XDesktop.h"

namespace lumi {
namespace {

using namespace std::chrono_literals;

// Shown and framed by the window manager.
bool framed(QWidget& w) {
    w.show();
    return test::eventually(
        [&] {
            QApplication::processEvents();
            return w.isVisible() && w.frameGeometry() != w.geometry();
        },
        60s, 20ms);
}

void saveDesktop(const char* name) {
    const char* dir = std::getenv("LUMI_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    QProcess::execute("import", {"-window", "root", QString("%1/%2.png").arg(dir, name)});
}

// Run by the test below, on the desktop only.
TEST(WindowPlaceOnTheDesktop, DISABLED_Child) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const auto inside = [&](const QWidget& w) { return area.contains(w.frameGeometry()); };

    // An owner at the top of the screen, as a main window the user moved up.
    QWidget owner;
    owner.setWindowTitle("Owner");
    owner.setGeometry(area.left() + 200, area.top() + 30, 700, 260);
    ASSERT_TRUE(framed(owner));

    // Never placed before: centred on the owner, the frame on the screen.
    {
        QDialog first(&owner);
        first.setObjectName("dlgNeverPlaced");
        first.setWindowTitle("Never placed");
        first.resize(220, 84);
        RestoreFormPosition(first);
        ASSERT_TRUE(framed(first));
        saveDesktop("window-place-first-use");
        EXPECT_TRUE(inside(first)) << first.frameGeometry().y();
        EXPECT_LE(
            (first.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 8)
            << first.frameGeometry().x() << "," << first.frameGeometry().y();
    }
    // Taller than its owner at the top of the screen (Print Preview).
    {
        QDialog tall(&owner);
        tall.setWindowTitle("Tall");
        tall.resize(640, 486);
        CenterOnOwner(tall);
        ASSERT_TRUE(framed(tall));
        saveDesktop("window-place-tall");
        EXPECT_GE(tall.frameGeometry().top(), area.top());
        EXPECT_TRUE(inside(tall)) << tall.frameGeometry().y();
    }
    // Stored at 0,0 and far off the screen: the whole frame comes back inside.
    for (const QPoint stored : {area.topLeft(), QPoint(area.right() + 900, area.bottom() + 900)}) {
        {
            QDialog before(&owner);
            before.setObjectName("dlgStoredPlace");
            before.resize(220, 84);
            before.move(stored);
            SaveFormPosition(before);
        }
        QDialog again(&owner);
        again.setObjectName("dlgStoredPlace");
        again.setWindowTitle("Stored place");
        again.resize(220, 84);
        RestoreFormPosition(again);
        ASSERT_TRUE(framed(again));
        saveDesktop("window-place-stored");
        EXPECT_TRUE(inside(again)) << stored.x() << "," << stored.y() << " -> "
                                   << again.frameGeometry().x() << "," << again.frameGeometry().y();
    }
}

TEST(WindowPlaceOnTheDesktop, FirstUseCentresOnTheOwnerAndEveryFrameStaysOnTheScreen) {
    test::XDesktop desk;
    if (!desk.skipReason().empty()) GTEST_SKIP() << desk.skipReason();
    QProcess child;
    child.setProcessEnvironment(desk.environment());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start("/proc/self/exe", {"--gtest_filter=WindowPlaceOnTheDesktop.DISABLED_Child",
                                   "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(240000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
}  // namespace lumi
