// The counter update window closed while it sends to a display that never
// answers: it has no Cancel, so Escape and the close box both leave it open,
// asking nothing, until the pass has ended; idle, both close it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "plugins/nyxCounterPlugin/clsCounterInfo.h"
#include "plugins/nyxCounterPlugin/dlgCounterUpdate.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentTcpDisplay.h"

namespace lumi {
namespace {

using SilentDisplay = test::SilentTcpDisplay<DisplayDatabaseClass>;

// What the callbacks of one close case share. Each captures the same shared_ptr, so the display
// and the settings last as long as the case does.
struct Running {
    // Stays null in the idle case, which never connects.
    std::unique_ptr<SilentDisplay> display;
    clsCounterInfo settings;
};

// Puts caption and row states into one string, so a single comparison covers both. The cast is
// unchecked: only a dlgCounterUpdate may be passed in.
std::string effects(QDialog& w) {
    const CounterUpdate& logic = static_cast<dlgCounterUpdate&>(w).logic();
    std::string text = "caption=" + logic.caption() + " rows:";
    for (int i = 0; i < logic.rows().size(); ++i) text += " " + logic.rows().status(i);
    return text;
}

std::shared_ptr<QDialog> window(Running& run, bool pending) {
    auto w = std::make_shared<dlgCounterUpdate>();
    // A fixed answer to the choice of displays, so the pass needs nobody to pick one.
    w->logic().chooseDisplays = [] { return std::string("Silent"); };
    if (pending) w->logic().SetPending(CounterUpdate::Define, run.settings);
    return w;
}

// Builds the case whose window has a pass pending. Its first callback makes a fresh display and
// window on each call, so one case can be run several times.
test::CloseCase runningUpdate() {
    auto run = std::make_shared<Running>();
    return {
        "dlgCounterUpdateWhileRunning",
        [run] {
            test::useQuickLinkAndAnsweringWaits();
            run->display = std::make_unique<SilentDisplay>();
            EXPECT_TRUE(run->display->list.WriteAllDisplaysToDisk());
            run->settings.ReadCounters();
            return window(*run, true);
        },
        effects,
        "",
        "caption=Closing Connection rows: FAILED",
        [run] {
            // The idle hook is cleared before the display is destroyed, so no hook can still run
            // when the display is gone.
            setIdleHook({});
            run->display.reset();
        },
        [run](QDialog& w, const std::function<void()>& closeNow) {
            auto& window = static_cast<dlgCounterUpdate&>(w);
            // Closed from inside the pass's waits, once the display is connected.
            test::closeOnceReady(
                window,
                [run] { return !run->display->server.findChildren<QTcpSocket*>().isEmpty(); },
                closeNow);
            // The close is armed before the window is shown, since it has to fall inside the pass.
            window.show();
            // Closing being enabled is not enough to tell that the pass has ended: an idle window
            // can be closed too, but has no rows. Both together mean that a pass was begun and is
            // over.
            EXPECT_TRUE(test::eventually([&] {
                QCoreApplication::processEvents();
                return window.logic().rows().size() > 0 && window.logic().closeEnabled();
            })) << "the pass never ended";
        },
    };
}

TEST(CounterUpdateClosing, WhileSendingEscapeAndTheCloseBoxLeaveTheWindowOpenAndAskNothing) {
    const test::CloseCase update = runningUpdate();
    const test::CloseOutcome byBox = test::closeBy(update, test::CloseWay::CloseBox);
    EXPECT_TRUE(byBox.stillOpen);
    EXPECT_TRUE(byBox.questions.empty());
    test::expectOneWayOut(update);
}

// The expected text "caption=Idle rows:" ends without a row state, which shows that closing
// started no pass.
TEST(CounterUpdateClosing, IdleEscapeAndTheCloseBoxCloseSendingNothing) {
    auto run = std::make_shared<Running>();
    const test::CloseCase idle{"dlgCounterUpdate", [run] { return window(*run, false); }, effects,
                               "", "caption=Idle rows:"};
    EXPECT_FALSE(test::closeBy(idle, test::CloseWay::CloseBox).stillOpen);
    test::expectOneWayOut(idle);
}

}  // namespace
}  // namespace lumi
