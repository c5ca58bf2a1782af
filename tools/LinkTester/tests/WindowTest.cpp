// The windows, offscreen: the connection dialog, the start window, both
// panels against the player through their buttons, and pictures of every
// page when LUMI_SCREENSHOT_DIR names a folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include "platform/widgets/QtPlatform.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tools/LinkTester/dlgConnectMethod.h"
#include "tools/LinkTester/dlgTestChoice.h"
#include "tools/LinkTester/frmDisplayTester.h"
#include "tools/LinkTester/frmTest2.h"
#include "tools/LinkTester/tests/PanelFixture.h"

namespace lumi::linktester {
namespace {

// Presses the named button of the active modal dialog once it shows.
void clickLater(const char* name, const std::function<void(QWidget*)>& before = {}) {
    // A zero timer fires only when events are next handled. Call this before the blocking dialog
    // call: the shot then waits in the queue and runs inside the dialog's own loop. The name is
    // captured as a bare pointer, so it must outlive the shot, as the literals used here do.
    QTimer::singleShot(0, [name, before] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        if (before) before(w);
        w->findChild<QPushButton*>(name)->click();
    });
}

void shoot(QWidget& w, const std::string& file) {
    // grab() renders the widget even when it was never shown, so a dialog can be pictured before
    // its loop starts. "connect-dialog" is passed on as "linktester-connect-dialog".
    lumi::test::saveScreenshot(w.grab().toImage(), QString::fromStdString("linktester-" + file));
}

TEST(ConnectionDialog, OkWithoutTouchingGivesTheModemDescription) {
    clickLater("OKButton");
    dlgConnectMethod d({"/dev/ttyS0", "/dev/ttyS1"}, nullptr);
    const classCONNECTION_METHOD m = d.GetConnectMethod();
    // Nothing was chosen, yet the description is complete: modem kind, the first of the two ports,
    // and display 1.
    EXPECT_EQ(m.HowToConnect(), ModemConnect);
    EXPECT_EQ(m.CommPort(), "/dev/ttyS0");
    EXPECT_EQ(m.BaudRate(), "38400");
    EXPECT_EQ(m.PhoneNumber(), "Text1");
    EXPECT_EQ(m.dispID(), 1);
}

TEST(ConnectionDialog, NetworkKindAndCancel) {
    dlgConnectMethod one({"/dev/ttyS0"}, nullptr);
    EXPECT_EQ(one.findChild<QComboBox*>("cmbModemList")->currentIndex(), 0);
    // Index -1 is Qt's "nothing selected": of the two lists, only the modem one starts with a
    // choice.
    EXPECT_EQ(one.findChild<QComboBox*>("cmbPortList")->currentIndex(), -1);
    EXPECT_EQ(one.findChild<QComboBox*>("cmbPortBaudRate")->currentText(), "9600");
    EXPECT_FALSE(one.findChild<QWidget*>("fraIPInformation")->isEnabled());
    // setChecked() emits toggled but not clicked, so the frames have to follow the state of the
    // button and not a mouse click.
    one.findChild<QRadioButton*>("optNetworkConnect")->setChecked(true);
    EXPECT_TRUE(one.findChild<QWidget*>("fraIPInformation")->isEnabled());
    EXPECT_FALSE(one.findChild<QWidget*>("fraModemInfo")->isEnabled());
    shoot(one, "connect-dialog");
    clickLater("OKButton");
    classCONNECTION_METHOD m = one.GetConnectMethod();
    EXPECT_EQ(m.HowToConnect(), NetworkConnect);
    EXPECT_EQ(m.IPAddress(), "0.0.0.0");

    // The text typed before Cancel is not a number; it must neither hold up the closing nor reach
    // the result.
    clickLater("CancelButton",
               [](QWidget* w) { w->findChild<QLineEdit*>("txtDispID")->setText("abc"); });
    dlgConnectMethod two({}, nullptr);
    m = two.GetConnectMethod();
    // A cancelled dialog yields a blank description. Its display number is 0, where an untouched
    // OK gives 1, so a caller can tell the two apart.
    EXPECT_EQ(static_cast<int>(m.HowToConnect()), 0);
    EXPECT_EQ(m.CommPort(), "");
    EXPECT_EQ(m.dispID(), 0);
}

TEST(StartWindow, OpensAFreshPanelEachTime) {
    dlgTestChoice choice;
    shoot(choice, "start-window");
    std::vector<QString> seen;
    // The hook sees each panel as it opens. The close is queued instead of called directly, so it
    // runs once the panel handles events, and with the panel as context object it is dropped if
    // the panel is gone by then.
    choice.setPanelHook([&](PanelWindow& p) {
        seen.push_back(p.objectName());
        // The second panel one must show this starting text again, so no status may carry over
        // from the first.
        EXPECT_EQ(p.model().caption["lblStatus"], "Status");
        QTimer::singleShot(0, &p, [&p] { p.close(); });
    });
    choice.findChild<QPushButton*>("cmdTestPanel1")->click();
    choice.findChild<QPushButton*>("cmdTestPanel2")->click();
    choice.findChild<QPushButton*>("cmdTestPanel1")->click();
    // Fatal, because the lines below index three elements.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "frmDisplayTester");
    EXPECT_EQ(seen[1], "frmTest2");
    EXPECT_EQ(seen[2], "frmDisplayTester");
}

TEST(PanelWindows, LabelsShowRecordTextsUpToTheirFirstNul) {
    frmDisplayTester w;
    // The explicit lengths keep the NULs, which a plain literal conversion would cut off. Here 10
    // visible characters and 4 NULs make 14; in the next caption 19 characters, 2 NULs and an X
    // make 22, and that X must not appear on the label.
    w.model().setCaption("lblSignTypeGroups", std::string("Groups: AB\0\0\0\0", 14));
    w.model().setCaption("lblSignTypeAppDesc", std::string("AppDesc: ZEPH V3.00\0\0X", 22));
    EXPECT_EQ(w.findChild<QLabel*>("lblSignTypeGroups")->text(), "Groups: AB");
    EXPECT_EQ(w.findChild<QLabel*>("lblSignTypeAppDesc")->text(), "AppDesc: ZEPH V3.00");
}

void shootPages(PanelWindow& w, const std::string& prefix) {
    // Walks the outer pages and, within each, the inner pages if there are any. With the prefix
    // "panel1", an outer page 0 holding three inner pages gives panel1-0-0 to panel1-0-2, while an
    // outer page 1 without inner tabs gives just panel1-1-0.
    auto* outer = w.findChild<QTabWidget*>("tabCommands");
    for (int i = 0; i < outer->count(); ++i) {
        outer->setCurrentIndex(i);
        auto* inner = outer->widget(i)->findChild<QTabWidget*>();
        for (int k = 0; k < (inner ? inner->count() : 1); ++k) {
            if (inner) inner->setCurrentIndex(k);
            // Lets the newly chosen page be laid out before it is grabbed.
            QApplication::processEvents();
            shoot(w, prefix + "-" + std::to_string(i) + "-" + std::to_string(k));
        }
    }
}

TEST(PanelWindows, ButtonsAgainstThePlayer) {
    installQtPlatform();
    test::linkTimings(3000, 2);
    // Declared ahead of both windows, so it is destroyed after them; their connection sources hold
    // a reference to it.
    test::Player zqx;
    ASSERT_TRUE(zqx.ready());

    frmDisplayTester one;
    one.logic().setConnectionSource([&] { return test::loopback(zqx.port()); });
    one.show();
    auto* status = one.findChild<QLabel*>("lblStatus");
    // click() comes back when the command is over, so the status can be read on the next line.
    one.findChild<QPushButton*>("cmdOpenConnection")->click();
    EXPECT_EQ(status->text(), "Connected");
    one.findChild<QPushButton*>("cmdClearDisplay")->click();
    EXPECT_EQ(status->text(), "Display Cleared!");
    EXPECT_TRUE(one.findChild<QLabel*>("lblFileStatus")->text().startsWith("Trans:"));
    one.findChild<QPushButton*>("cmdGetSignType")->click();
    EXPECT_TRUE(one.findChild<QLabel*>("lblSignTypeAppDesc")->text().startsWith("AppDesc: ZQX"));
    one.findChild<QPushButton*>("cmdGetDisplayStats")->click();
    // A lower bound only; the exact number of rows is left open.
    EXPECT_GT(one.findChild<QTreeWidget*>("lstvAdvancedDiagnostics")->topLevelItemCount(), 100);
    one.findChild<QPushButton*>("cmdGetTime")->click();
    one.findChild<QPushButton*>("cmdGetVersion")->click();
    // The time entry with its prompt characters is refused.
    one.findChild<QLineEdit*>("mskTime")->setText("12");
    one.findChild<QPushButton*>("cmdSetTime")->click();
    EXPECT_EQ(status->text(), kRefusedText);
    one.findChild<QPushButton*>("cmdGetError")->click();
    shootPages(one, "panel1");
    // Closing ends this panel's connection before the second panel opens its own to the same
    // player.
    one.close();

    frmTest2 two;
    two.logic().setConnectionSource([&] { return test::loopback(zqx.port()); });
    two.show();
    auto* status2 = two.findChild<QLabel*>("lblStatus");
    two.findChild<QPushButton*>("cmdOpenConnection")->click();
    // Nothing in the test typed this; opening the connection filled it.
    EXPECT_EQ(two.findChild<QLineEdit*>("txtNewID")->text(), "1");
    // The "(1)" is part of the object name, not an index that findChild would interpret.
    two.findChild<QLineEdit*>("txtPlayOrder(1)")->setText("LOGO.BMP");
    two.findChild<QComboBox*>("cmbDelay(1)")->setCurrentIndex(1);
    two.findChild<QComboBox*>("cmbPrefix(1)")->setCurrentIndex(3);
    two.findChild<QComboBox*>("cmbSuffix(1)")->setCurrentIndex(0);
    two.findChild<QPushButton*>("cmdSendPlayOrder")->click();
    // Any text will do here: the test asks for an outcome, not for a particular one.
    EXPECT_FALSE(status2->text().isEmpty());
    two.findChild<QPushButton*>("cmdPlayPoll")->click();
    EXPECT_EQ(status2->text(), " Play Poll Received");
    EXPECT_TRUE(two.findChild<QLabel*>("lblPOLLPLaying")->text().startsWith("Playing: "));
    two.findChild<QPushButton*>("cmdGetDirInfo")->click();
    two.findChild<QPushButton*>("cmdReadCounter")->click();  // no counter picked: nothing
    // Checked after both clicks on purpose: the text of the directory command must survive the
    // counter command, which had nothing to read.
    EXPECT_EQ(status2->text(), " Dir Info Received");
    two.findChild<QPushButton*>("cmdGetError")->click();
    shootPages(two, "panel2");
    two.close();
}

// The connection dialog with the network chosen, then left: Escape and the
// close box leave it as Cancel does, nothing taken.
TEST(ConnectionDialogClosing, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    // The values are, in order, a name, a maker of a fresh dialog, a reader of the state after
    // closing, the button to compare with, and the expected reading.
    const lumi::test::CloseCase connection{
        "dlgConnectMethod",
        [] {
            auto w =
                std::make_unique<dlgConnectMethod>(std::vector<std::string>{"/dev/ttyS0"}, nullptr);
            // Moves the dialog off its starting kind, so there is a choice that could wrongly be
            // taken.
            w->findChild<QRadioButton*>("optNetworkConnect")->setChecked(true);
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog& w) {
            return std::string(w.result() == QDialog::Accepted ? "taken" : "not taken");
        },
        "CancelButton", "not taken"};
    lumi::test::expectOneWayOut(connection);
}

// The start window sends nothing: Escape closes it as the close box does.
// A panel closes its connection when left; while a command waits on a
// silent display, Escape and the close box stop the command and keep the
// panel, which goes at the next try.
TEST(PanelClosing, EscapeAndTheCloseBoxTakeOneWay) {
    installQtPlatform();
    test::linkTimings(30000, 0);
    test::SilentPeer silent;
    // The reader returns a constant, as this window has no result to inspect; the case tests the
    // closing itself.
    const lumi::test::CloseCase start{
        "dlgTestChoice", [] { return std::unique_ptr<QDialog>(new dlgTestChoice); },
        [](QDialog&) { return std::string("no panel"); }, "", "no panel"};
    lumi::test::expectOneWayOut(start);
    const lumi::test::CloseCase idle{
        "PanelWindow", [] { return std::unique_ptr<QDialog>(new frmDisplayTester); },
        [](QDialog& w) {
            // The cast holds because the maker above builds a frmDisplayTester, which is a
            // PanelWindow.
            return std::string(static_cast<PanelWindow&>(w).logic().busy() ? "busy" : "idle");
        },
        "", "idle"};
    lumi::test::expectOneWayOut(idle);
    lumi::test::CloseCase running{
        "PanelWindowWhileWaiting",
        [&silent] {
            auto w = std::make_unique<frmDisplayTester>();
            // The port is copied, so the connection source does not depend on the peer object.
            const int port = silent.port();
            w->logic().setConnectionSource([port] { return test::loopback(port); });
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog& w) {
            return std::string(static_cast<PanelWindow&>(w).logic().busy() ? "busy" : "idle");
        },
        "", "idle"};
    // The click below does not return while its command waits, so the close has to come from
    // within that wait. A 5 ms timer, served by the events handled meanwhile, looks for the busy
    // state and closes then.
    running.whileRunning = [](QDialog& w, const std::function<void()>& closeNow) {
        auto& panel = static_cast<PanelWindow&>(w);
        w.show();
        bool closed = false;
        auto* poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, [&panel, &closed, poll, closeNow] {
            if (!panel.logic().busy()) return;
            // Stopped before closing, so that events handled during the close cannot trigger a
            // second one.
            poll->stop();
            closed = true;
            closeNow();
        });
        poll->start(5);
        w.findChild<QPushButton*>("cmdOpenConnection")->click();
        // If opening ended without being caught busy, this second command offers another wait to
        // interrupt. After a close has been made it must not start.
        if (!closed) w.findChild<QPushButton*>("cmdGetSignType")->click();
        // The timer belongs to the window and would outlive this function, whose local flag its
        // handler refers to.
        poll->stop();
    };
    const lumi::test::CloseOutcome byEscape =
        lumi::test::closeBy(running, lumi::test::CloseWay::Escape);
    // The first Escape only stops the command; the panel itself must still be there.
    EXPECT_TRUE(byEscape.stillOpen);
    lumi::test::expectOneWayOut(running);
}

}  // namespace
}  // namespace lumi::linktester
