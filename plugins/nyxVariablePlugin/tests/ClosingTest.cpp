// Escape, the close box and the Cancel (or Close) button of the variables
// windows take one way out: each leaves what the button leaves.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Wait.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxVariablePlugin/VariableDialogs.h"
#include "plugins/nyxVariablePlugin/VariableManager.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "plugins/nyxVariablePlugin/dlgAddSpreadSheet.h"
#include "plugins/nyxVariablePlugin/dlgChooseVars.h"
#include "plugins/nyxVariablePlugin/dlgUpdateDelay.h"
#include "plugins/nyxVariablePlugin/dlgVarCmdInserter.h"
#include "plugins/nyxVariablePlugin/dlgVariableAudit.h"
#include "plugins/nyxVariablePlugin/dlgVariableUpdate.h"
#include "plugins/nyxVariablePlugin/dlgVariables.h"
#include "plugins/nyxVariablePlugin/nyxVariables.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

using namespace lumi;
using namespace std::chrono_literals;

namespace {

// The pre-transmit update's link: a scripted display over loopback TCP that
// accepts every record.
struct UpdateLink {
    // The peer's callback keeps a pointer to the display, so the display comes first here and is
    // destroyed last.
    test::ScriptedDisplay display;
    std::unique_ptr<test::TcpPeer> peer;
    nyxDispTrans control;
};

// Builds the table of windows, each with a name, a function that opens it, one that puts its state
// into words, its cancel button and the words expected after closing. The test framework asks for
// this table while it registers the tests, so the windows, registry keys and links are made inside
// the opening functions and not here. Those functions can run several times and must set up their
// own starting state.
std::vector<test::CloseCase> variableWindows() {
    // The chooser gets only a plain pointer to this store; the opening function that captures it
    // keeps it alive.
    auto store = std::make_shared<clsVariableAccess>(VariableEdition::general(),
                                                     clsVariableAccess::ReadOnly);
    // Both names filled in: only "Create" may configure.
    auto spreadsheet = []() -> std::unique_ptr<QDialog> {
        auto w = std::make_unique<dlgAddSpreadSheet>();
        findNamed<QLineEdit>(w.get(), "txtVarFile")->setText(QStringLiteral("/tmp/new.vls"));
        findNamed<QLineEdit>(w.get(), "txtSpreadSheet")->setText(QStringLiteral("/tmp/new.xlsx"));
        return w;
    };
    auto spreadsheetEffects = [](QDialog& w) {
        return std::string(static_cast<dlgAddSpreadSheet&>(w).Cancelled() ? "cancelled"
                                                                          : "configure");
    };

    auto delay = []() -> std::unique_ptr<QDialog> {
        // The display names come from the function in place of a chooser. Leaving the window keeps
        // those names but must give no delays, hence "cancel=1 displays=Lobby,Gate delays=".
        return std::make_unique<dlgUpdateDelay>(nullptr, [] { return std::string("Lobby,Gate"); });
    };
    auto delayEffects = [](QDialog& w) {
        auto& d = static_cast<dlgUpdateDelay&>(w);
        return "cancel=" + std::to_string(d.bCancel) + " displays=" + d.strDisplays +
               " delays=" + d.strDelays;
    };

    // An update with one display waiting for its time: closing asks first.
    auto scheduled = []() -> std::unique_ptr<QDialog> {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        SetRegValue("Lumicue3", "Settings", "DebugMode", "Off");
        DisplayDatabaseClass list;
        (void)list.RetrieveAllDisplayInfoFromDisk();
        // The display list is on disk and outlives one opening, so the display is added only when
        // it is not there yet; otherwise each opening would add another "Later".
        if (list.FindDisplayByName("Later") < 0) {
            list.CurrentDisplayNumber(list.AddNewDisplay("Later"));
            list.DisplayIDs("1");
            list.DisplayType("130");
            list.ConnectionMethod(2);
            list.IPAddress("127.0.0.1");
            list.CommPort("1");
            EXPECT_TRUE(list.WriteAllDisplaysToDisk());
        }
        auto w = std::make_unique<dlgVariableUpdate>(VariableEdition::general());
        w->run().cVarSPColl = {{true, 1}};
        w->run().strDisplays = "Later";
        // The delay keeps the display waiting instead of sending at once, which is the state in
        // which closing has to ask.
        w->run().strDelay = "15";
        w->run().setMode(VariableUpdateRun::AllInfo);
        w->run().setPending();
        return w;
    };
    auto scheduledEffects = [](QDialog& w) {
        auto& u = static_cast<dlgVariableUpdate&>(w);
        // The status is read only when there is a row, so an empty run gives "rows=0 first=".
        return "rows=" + std::to_string(u.run().rows().size()) +
               " first=" + (u.run().rows().size() ? u.run().rows().status(0) : std::string());
    };

    // A text typed over the starting one: only OK hands it back.
    auto varEdit = []() -> std::unique_ptr<QDialog> {
        auto w = std::make_unique<dlgVarEdit>();
        w->SetText("START");
        // Typed into the box itself and not through SetText, so that GetText can tell the accepted
        // text from the text on screen.
        findNamed<QTextEdit>(w.get(), "rtbVar")->setPlainText(QStringLiteral("CHANGED"));
        return w;
    };
    auto varEditEffects = [](QDialog& w) {
        return "text=" + static_cast<dlgVarEdit&>(w).GetText();
    };

    // The settings with another retry time typed: only OK stores them.
    auto before = std::make_shared<long>(0);
    auto settings = [before]() -> std::unique_ptr<QDialog> {
        *before = VariableSettings::Load().retryInterval;
        auto w = std::make_unique<frmVariableSettings>();
        findNamed<QLineEdit>(w.get(), "txtHours")->setText(QStringLiteral("7"));
        return w;
    };
    auto settingsEffects = [before](QDialog&) {
        return std::string(VariableSettings::Load().retryInterval == *before ? "retry unchanged"
                                                                             : "retry stored");
    };

    // The Variable Manager with text typed into the first variable's data box
    // and another option chosen: only "Done" stores the box and the options.
    auto manager = []() -> std::unique_ptr<QDialog> {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
        clsVariableAccess::setLibraryFolder(test::makeTempDir("manager").string());
        clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
        auto w = std::make_unique<dlgVariables>(VariableEdition::general());
        // Shown here already, because the data box can take the focus and the keys only in a
        // visible window.
        w->show();
        findNamed<QRadioButton>(w.get(), "optData")->setChecked(true);
        auto* data = findNamed<QLineEdit>(w.get(), "txtDataText");
        data->setFocus();
        // With the old content selected the typed text replaces it.
        data->selectAll();
        QTest::keyClicks(data, QStringLiteral("TYPED"));
        return w;
    };
    auto managerEffects = [](QDialog& w) {
        // The settings key was emptied at opening, so "unset" proves that the chosen option was
        // not stored, and the empty data that the typed text was not.
        return "data=" + static_cast<dlgVariables&>(w).cVarInfo->VariableData(1) +
               " UpdateData=" + GetRegValue("Lumicue3", "VariablePlugin", "UpdateData", "unset");
    };

    // The pre-transmit update, closed while it sends: the window refuses and
    // closes itself once the update is through.
    auto link = std::make_shared<std::unique_ptr<UpdateLink>>();
    lumi::test::CloseCase transmitVars{
        "dlgTransmitVarsWhileSending",
        [link]() -> std::unique_ptr<QDialog> {
            (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                      "Software\\Vornex\\Lumicue3");
            // The timeouts and the single retry are written before the control opens its
            // connection below.
            for (auto [k, v] :
                 {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "1"},
                  std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"},
                  std::pair{"BufferedXmit", "False"}})
                SetRegValue("Lumicue3", "Settings", k, v);
            clsVariableAccess::setLibraryFolder(test::makeTempDir("pretransmit").string());
            clsVariableAccess::setDataFolder(clsVariableAccess::libraryFolder());
            auto& l = *link = std::make_unique<UpdateLink>();
            // The display lies inside the heap object, so this pointer stays good when the holder
            // is copied along with the functions.
            l->peer = std::make_unique<test::TcpPeer>(
                [d = &l->display](std::string_view in) { return d->onBytes(in); });
            classCONNECTION_METHOD m;
            m.HowToConnect(NetworkConnect);
            m.IPAddress("127.0.0.1");
            m.CommPort(std::to_string(l->peer->port()));
            m.dispID(1);
            // The link is opened before the window exists, since the update sends over a link that
            // is already open.
            EXPECT_TRUE(l->control.OpenConnectionToDisplay(m)) << l->control.LastErrorMessage();
            return std::make_unique<dlgTransmitVars>(VariableEdition::general());
        },
        [](QDialog& w) {
            return "visible=" + std::to_string(w.isVisible()) +
                   " status=" + findNamed<QLabel>(&w, "lblStatus")->text().toStdString();
        },
        "",
        "visible=0 status=Successful",
        [link] { link->reset(); }};
    // UpdateVars does not return until the window has closed, so the attempt to close has to come
    // from a timer that runs meanwhile.
    transmitVars.whileRunning = [link](QDialog& w, const std::function<void()>& closeNow) {
        // Closes as soon as the display has had the first record.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // A received frame proves that sending has begun. The attempt is repeated at each tick
            // while the window is visible, and each one has to be refused.
            if (!(*link)->display.frames().empty() && w.isVisible()) closeNow();
        });
        poll.start();
        // The link's waits let events run, as the program sets them up.
        setIdleHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        static_cast<dlgTransmitVars&>(w).UpdateVars(&(*link)->control);
        // The hook is global, so it is taken out again before another test runs.
        setIdleHook({});
    };
    // closeEvent refuses until the update is through, so here the close box must change nothing
    // and the window ends by itself with "Successful".
    transmitVars.closeBoxDoesNothing = true;

    return {
        transmitVars,
        {"dlgVariablesWithATypedDataBox", manager, managerEffects, "", "data= UpdateData=unset"},
        {"dlgVarEdit", varEdit, varEditEffects, "cmdCancel", "text=START"},
        {"frmVariableSettings", settings, settingsEffects, "cmdCancel", "retry unchanged"},
        {"dlgVarCmdInserter",
         [] { return std::make_unique<dlgVarCmdInserter>(VariableEdition::general()); },
         [](QDialog&) { return std::string("nothing inserted"); }, "cmdClose", "nothing inserted"},
        {"dlgViewAllVar", [] { return std::make_unique<dlgViewAllVar>(); },
         [](QDialog&) { return std::string("nothing changed"); }, "", "nothing changed"},
        {"AutoConfigureSpreadsheet", spreadsheet, spreadsheetEffects, "cmdCancel", "cancelled"},
        {"UpdateDelay", delay, delayEffects, "cmdCancel", "cancel=1 displays=Lobby,Gate delays="},
        {"VariableUpdateWithAScheduledDisplay", scheduled, scheduledEffects, "cmdClose"},
        // The audit whose display chooser was left: nothing read, nothing sent.
        {"dlgVariableAudit",
         [] {
             // An empty answer is what a left chooser gives, so the audit has no display to open
             // and its report has no runs.
             return std::make_unique<dlgVariableAudit>(VariableEdition::general(), nullptr,
                                                       [] { return std::string(); });
         },
         [](QDialog& w) {
             return std::string(static_cast<dlgVariableAudit&>(w).run().report().runs().empty()
                                    ? "nothing read"
                                    : "read");
         },
         "cmdClose", "nothing read"},
        // Every variable ticked, then left: nothing is chosen.
        {"dlgChooseVars",
         [store] {
             auto w = std::make_unique<dlgChooseVars>();
             w->oVars = store.get();
             // Shown before the button is pressed, so that "visible=0" afterwards means that the
             // window was closed and not that it never appeared.
             w->show();
             findNamed<QPushButton>(w.get(), "cmdSelectAll")->click();
             return w;
         },
         [](QDialog& w) { return "visible=" + std::to_string(w.isVisible()); }, "cmdCancel",
         "visible=0"},
    };
}

// An update scheduled for later: Escape, the close box and "Close" ask
// "Confirm Cancel"; No keeps the window open with the update still waiting,
// Yes closes it. Keys go where the window system sends them (the focus).
TEST(VariableUpdateClosing, NoKeepsTheScheduledUpdateOpen) {
    // Takes the window from the shared table, so this test and the general closing test start from
    // the same scheduled update.
    const auto cases = variableWindows();
    const auto c = std::find_if(cases.begin(), cases.end(), [](const test::CloseCase& k) {
        return k.name == "VariableUpdateWithAScheduledDisplay";
    });
    // Stops here if the name is not in the table, because the iterator is used below.
    ASSERT_NE(c, cases.end());
    enum class Way { Escape, CloseBox, CloseButton };
    for (Way way : {Way::Escape, Way::CloseBox, Way::CloseButton}) {
        SCOPED_TRACE(static_cast<int>(way));
        // A new window for each way out, since the Yes at the end of a round closes it.
        std::shared_ptr<QDialog> w = c->open();
        auto& u = static_cast<dlgVariableUpdate&>(*w);
        w->show();
        QApplication::setActiveWindow(w.get());
        // Only an active window has a focus widget, and the Escape key is sent to that widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // Closing asks only while an update is waiting, and the button has to be enabled before it
        // can be pressed, so both are awaited first.
        ASSERT_TRUE(test::eventually([&] { return u.run().schedTimerOn(); }, 60s));
        auto* close = findNamed<QPushButton>(w.get(), "cmdClose");
        ASSERT_TRUE(test::eventually([&] { return close->isEnabled(); }, 60s));
        const auto closeIt = [&] {
            switch (way) {
                case Way::Escape:
                    // The key goes to the control that has the focus, which might use Escape for
                    // itself; the window gets it only when nothing has the focus.
                    QTest::keyClick(
                        QApplication::focusWidget() ? QApplication::focusWidget() : w.get(),
                        Qt::Key_Escape);
                    break;
                case Way::CloseBox:
                    // Goes through the native window, as a click on the close box does, and not
                    // through the widget's own close().
                    w->windowHandle()->close();
                    break;
                case Way::CloseButton:
                    // Space presses the focused button, so this way too is done by keyboard.
                    close->setFocus();
                    QTest::keyClick(close, Qt::Key_Space);
                    break;
            }
        };
        // Escape from each control that takes the focus.
        if (way == Way::Escape) {
            for (QWidget* child : w->findChildren<QWidget*>()) {
                // Hidden or disabled controls and those outside the tab order cannot hold the
                // focus when a user presses Escape.
                if (!child->isVisible() || !child->isEnabled() ||
                    !(child->focusPolicy() & Qt::TabFocus))
                    continue;
                child->setFocus();
                ScopedScriptedMessageBoxes boxes;
                // The answer is queued first, because the question is asked and answered inside
                // closeIt().
                boxes->answer(vbNo);
                closeIt();
                EXPECT_TRUE(w->isVisible()) << child->objectName().toStdString();
                EXPECT_TRUE(u.run().schedTimerOn()) << child->objectName().toStdString();
                // After a failed check the window is brought back, so that the remaining controls
                // are still tried and reported by name.
                if (!w->isVisible()) {
                    w->show();
                    QApplication::setActiveWindow(w.get());
                }
            }
        }
        {
            ScopedScriptedMessageBoxes boxes;
            boxes->answer(vbNo);
            closeIt();
            // Exactly one question: a second one would mean that the key or click was handled
            // twice.
            ASSERT_EQ(boxes->shown().size(), 1u);
            EXPECT_EQ(boxes->shown()[0].title, "Confirm Cancel");
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(u.run().schedTimerOn());
            // The timer itself is checked as well as the run's flag, since a stopped timer would
            // leave the update waiting for ever.
            EXPECT_TRUE(w->findChild<QTimer*>("TimerSched")->isActive());
        }
        {
            ScopedScriptedMessageBoxes boxes;
            boxes->answer(vbYes);
            closeIt();
            EXPECT_EQ(boxes->shown().size(), 1u);
            EXPECT_FALSE(w->isVisible());
            // After Yes the timer must be stopped, or the update could still start from a closed
            // window.
            EXPECT_FALSE(w->findChild<QTimer*>("TimerSched")->isActive());
        }
    }
}

class VariableWindowsClosing : public testing::TestWithParam<test::CloseCase> {};

// Runs once for each window in the table; the shared helper compares what the different ways of
// closing leave behind.
TEST_P(VariableWindowsClosing, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    test::expectOneWayOut(GetParam());
}

// The case names become parts of the test names, so they may hold only letters, digits and
// underscores, and no two may be the same.
INSTANTIATE_TEST_SUITE_P(Windows, VariableWindowsClosing, testing::ValuesIn(variableWindows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
