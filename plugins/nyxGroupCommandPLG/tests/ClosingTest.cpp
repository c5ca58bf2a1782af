// The group update window closed while it sends to a display that never
// answers: it has no Cancel, so Escape and the close box both leave it open,
// asking nothing, until the pass has ended; idle, both close it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTimer>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupUpdate.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/SilentTcpDisplay.h"

namespace lumi {
namespace {

using SilentDisplay = test::SilentTcpDisplay<DisplayDatabaseClass>;

// State behind one window. The window holds only a pointer to groups, so this must outlive it;
// display stays null in the idle case.
struct Running {
    std::unique_ptr<SilentDisplay> display;
    clsGroupInfo groups;
};

// Condenses what a pass has done into one comparable string: "caption=Idle rows:" before any pass,
// "caption=Done rows: FAILED" after one whose single row failed.
std::string effects(QDialog& w) {
    const GroupUpdate& logic = static_cast<dlgGroupUpdate&>(w).logic();
    std::string text = "caption=" + logic.caption() + " rows:";
    for (int i = 0; i < logic.rows().size(); ++i) text += " " + logic.rows().status(i);
    return text;
}

// The choice of displays is replaced by a fixed answer, so nothing has to be picked by hand.
// Without a pending action the window is shown with nothing to send.
std::shared_ptr<QDialog> window(Running& run, bool pending) {
    auto w = std::make_shared<dlgGroupUpdate>();
    w->GroupInfo(&run.groups);
    w->logic().chooseDisplays = [] { return std::string("Silent"); };
    if (pending) w->logic().SetPending(GroupUpdate::Groups);
    return w;
}

// The lambdas share one Running, which lives as long as the case does. The display and the model
// are made inside the factory, so each window built from the case starts with new ones.
test::CloseCase runningUpdate() {
    auto run = std::make_shared<Running>();
    return {
        "dlgGroupUpdateWhileRunning",
        [run] {
            test::useQuickLinkAndAnsweringWaits();
            run->display = std::make_unique<SilentDisplay>();
            EXPECT_TRUE(run->display->list.WriteAllDisplaysToDisk());
            GroupAssignment a;
            (void)a.Drop(GroupAssignment::Tree::ById, "GID012", "203");
            // A drop on the group folder gives a plain membership, ID 012 in group 203, which is
            // enough for a pass of the Groups action to have one row.
            run->groups = a.GetGroupInfo();
            return window(*run, true);
        },
        effects,
        "",
        "caption=Done rows: FAILED",
        [run] {
            setIdleHook({});
            run->display.reset();
        },
        [run](QDialog& w, const std::function<void()>& closeNow) {
            auto& window = static_cast<dlgGroupUpdate&>(w);
            // Closed from inside the pass's waits, once the display is connected.
            test::closeOnceReady(
                window,
                [run] { return !run->display->server.findChildren<QTcpSocket*>().isEmpty(); },
                closeNow);
            // Showing only queues the activation; the event processing below starts the pass.
            // Waiting for the caption "Done" makes sure the effects are read after the pass and
            // not in the middle of it.
            window.show();
            EXPECT_TRUE(test::eventually([&] {
                QCoreApplication::processEvents();
                return window.logic().caption() == "Done";
            })) << "the pass never ended";
        },
    };
}

// The close box is checked on its own first, for the window staying open and for the absence of
// questions; the shared check then covers the ways out together.
TEST(GroupUpdateClosing, WhileSendingEscapeAndTheCloseBoxLeaveTheWindowOpenAndAskNothing) {
    const test::CloseCase update = runningUpdate();
    const test::CloseOutcome byBox = test::closeBy(update, test::CloseWay::CloseBox);
    EXPECT_TRUE(byBox.stillOpen);
    EXPECT_TRUE(byBox.questions.empty());
    test::expectOneWayOut(update);
}

TEST(GroupUpdateClosing, IdleEscapeAndTheCloseBoxCloseSendingNothing) {
    auto run = std::make_shared<Running>();
    const test::CloseCase idle{"dlgGroupUpdate", [run] { return window(*run, false); }, effects, "",
                               "caption=Idle rows:"};
    EXPECT_FALSE(test::closeBy(idle, test::CloseWay::CloseBox).stillOpen);
    test::expectOneWayOut(idle);
}

}  // namespace
}  // namespace lumi
