// The options dialog and the information window offscreen: edits written on
// OK and not on Cancel, frames gated by privileges, the multiple-ID dialog,
// a read of the PC display player shown in the window, closing mid-read, and
// pictures of every page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/info/clsFrm_Disp_Options.h"
#include "dialogs/info/clsFrm_Get_Disp_Info.h"
#include "dialogs/info/dlgGetDisplayInfo.h"
#include "dialogs/info/frmOptions.h"
#include "dialogs/info/tests/InfoTestSupport.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "dialogs/wizard/dlgAddMultipleIDs.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/UserStore.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Drives the options dialog and the information window through their public classes and checks the
// record, the files and the widgets afterwards. Show blocks until the window closes, so the tests
// hand in an onShown callback that queues a timer or connects a signal, and the actions then run
// inside the window's own event loop. The display list is lent by pointer and shared between test
// and window. The options tests need no display, while the InfoWindow tests read from a running
// player over TCP. An action must end by closing its window, or Show does not return.
template <class W>
W* need(QWidget& root, const char* name) {
    W* w = findNamed<W>(&root, name);
    // An ASSERT cannot be used in a function that returns a value, so a missing widget is reported
    // by name and null goes back to the caller.
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void pick(QWidget& root, const char* combo, const QString& text) {
    auto* c = need<QComboBox>(root, combo);
    const int i = c->findText(text);
    // A failure here leaves pick only; the calling test goes on.
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    // Qt emits activated for a user's choice and not for setCurrentIndex, so it is sent by hand to
    // reach the handlers that listen to it.
    emit c->activated(i);
}

// Gives each test a direct-connected display "Lobby" and a clean folder, so whatever differs after
// the dialog came from the dialog.
class OptionsWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both files are removed first, because the tests take their existence as proof that OK
        // wrote them.
        fs::remove(GetAppPath() + "Displays.dat");
        fs::remove(SettingsInfoClass::SettingsFilePath());
        displays.CurrentDisplayNumber(displays.AddNewDisplay("Lobby"));
        displays.DisplayIDs("1");
        displays.DisplayHeight(32);
        displays.DisplayWidth(160);
        displays.ConnectionMethod(1);
        displays.CommPort("/dev/ttyS9");
        displays.BaudRate("9600");
        displays.BrightnessLevel(5);
        // A stored 0 is shown as Level 9. The OK test expects it to become 9, the Cancel test
        // expects it to stay 0.
        displays.LightSensorMaximum(0);
    }
    // Opens the dialog through its public class and acts on the window.
    bool show(const std::function<void(frmOptions&)>& act) {
        clsFrm_Disp_Options opt;
        opt.DispData(&displays);
        // The zero timer fires once the dialog's event loop runs. The action is copied into the
        // callback, and the window is the timer's context, so the timer dies with it.
        opt.onShown = [act](frmOptions& w) { QTimer::singleShot(0, &w, [&w, act] { act(w); }); };
        // Returns after the window has closed, so Saved reports the finished dialog.
        opt.Show(1);
        return opt.Saved();
    }
    DisplayDatabaseClass displays;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(OptionsWindow, OkWritesTheRecordTheDisplayFileAndTheSettings) {
    const bool saved = show([](frmOptions& w) {
        pick(w, "cmbDisplayBrightness", "Level 8");
        need<QRadioButton>(w, "optLightSensorYes")->click();
        // Replaces the Level 8 chosen above; the record stores the schedule choice as 21.
        pick(w, "cmbDisplayBrightness", "Use Schedule");
        auto* start = need<QTimeEdit>(w, "dtStart1");
        start->setTime(QTime(7, 30));
        need<QRadioButton>(w, "optNetworkConnect")->click();
        need<QPushButton>(w, "cmdOK")->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(displays.BrightnessLevel(), 21);
    EXPECT_TRUE(displays.LightSensorInstalled());
    // The controls count from 0 and the schedules from 1, so dtStart1 belongs to schedule 2.
    displays.CurrentBrightnessScheduleNumber(2);
    EXPECT_EQ(displays.BrightnessScheduleXStartTime(), "7:30 AM");
    // 2 stands for the network link; the fixture started with 1, the direct one.
    EXPECT_EQ(displays.ConnectionMethod(), 2);
    EXPECT_EQ(displays.LightSensorMaximum(), 9);
    EXPECT_TRUE(fs::exists(GetAppPath() + "Displays.dat"));
    EXPECT_TRUE(fs::exists(SettingsInfoClass::SettingsFilePath()));
}

// It opens on the first page's first control, not the tab bar; Enter there
// is OK (the record is saved).
TEST_F(OptionsWindow, OpensOnTheFirstControlAndEnterIsOk) {
    std::string focused;
    const bool saved = show([&](frmOptions& w) {
        // Qt reports a focus widget only for an active window, so the window is activated and
        // waited for before focus is read.
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QWidget* f = QApplication::focusWidget();
        focused = f ? f->objectName().toStdString() : std::string("-");
        EXPECT_TRUE(f && !qobject_cast<QTabBar*>(f)) << focused;
        // Being inside page 0 rules out a control that lies outside the tabs, such as the OK
        // button.
        EXPECT_TRUE(f && need<QTabWidget>(w, "tabOptions")->widget(0)->isAncestorOf(f)) << focused;
        saveScreenshot(w, "options-first-look");
        if (f) QTest::keyClick(f, Qt::Key_Return);
        // If Enter did not close the dialog, this does, so the test fails on saved instead of
        // hanging in Show.
        if (w.isVisible()) w.reject();
    });
    EXPECT_TRUE(saved) << focused;
}

TEST_F(OptionsWindow, PressesOnTheConnectionFramesChooseTheirLink) {
    const bool saved = show([](frmOptions& w) {
        need<QTabWidget>(w, "tabOptions")->setCurrentIndex(2);
        auto* modem = need<QGroupBox>(w, "fraModemInfo");
        auto* network = need<QGroupBox>(w, "fraIPInformation");
        // Direct is chosen: the other frames are disabled; a press on one
        // reaches the page and chooses by its height.
        EXPECT_FALSE(network->isEnabled());
        // Half the height keeps the press well inside the frame, so the page finds the network
        // frame from the height alone.
        QTest::mouseClick(network, Qt::LeftButton, {}, QPoint(20, network->height() / 2));
        EXPECT_TRUE(need<QRadioButton>(w, "optNetworkConnect")->isChecked());
        EXPECT_TRUE(network->isEnabled());
        EXPECT_FALSE(modem->isEnabled());
        // The modem frame was disabled by the choice before, so this press takes the same way
        // through the page.
        QTest::mouseClick(modem, Qt::LeftButton, {}, QPoint(20, modem->height() / 2));
        EXPECT_TRUE(need<QRadioButton>(w, "optModemConnect")->isChecked());
        // The page's own rule, by height alone.
        auto* direct = need<QGroupBox>(w, "fraDirectConnectInfo");
        // The position is in the page's coordinates, five pixels below the frame's top edge.
        w.SelectConnectionAt(direct->y() + 5);
        EXPECT_TRUE(need<QRadioButton>(w, "optDirectConnect")->isChecked());
        w.SelectConnectionAt(network->y() + 5);
        EXPECT_TRUE(need<QRadioButton>(w, "optNetworkConnect")->isChecked());
        need<QPushButton>(w, "cmdOK")->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(displays.ConnectionMethod(), 2);
}

TEST_F(OptionsWindow, CancelWritesNothing) {
    // A copy of the whole records, so the comparison at the end notices a change in any field and
    // not just the brightness.
    const std::vector<DisplayRecord> before = displays.Records();
    ASSERT_EQ(before[0].LightSensorMaximum, 0);
    const bool saved = show([](frmOptions& w) {
        // A maximum of 0 shows as 9, without being written.
        EXPECT_EQ(need<QComboBox>(w, "cmbSensorMaximum")->currentText(), "Level 9");
        pick(w, "cmbDisplayBrightness", "Level 2");
        need<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(displays.Records(), before);
    EXPECT_FALSE(fs::exists(GetAppPath() + "Displays.dat"));
    EXPECT_FALSE(fs::exists(SettingsInfoClass::SettingsFilePath()));
}

// A file that cannot be written (a folder stands where it goes): the dialog
// stays open with the reason, the lent record keeps its values, and a later
// OK that can write closes it.
TEST_F(OptionsWindow, AFailedSaveKeepsTheDialogOpen) {
    // The two saves are blocked in turn, and the title of the message tells which one failed.
    struct Case {
        std::string path;
        const char* title;  // of the message that says why
    };
    for (const Case& c : {Case{GetAppPath() + "Displays.dat", "Error Occurred"},
                          Case{SettingsInfoClass::SettingsFilePath(), "Options - Settings"}}) {
        // The round before leaves real files behind, and remove_all takes away a file or a folder.
        fs::remove_all(GetAppPath() + "Displays.dat");
        fs::remove_all(SettingsInfoClass::SettingsFilePath());
        // A folder of that name makes writing the file fail without touching permissions.
        fs::create_directories(c.path);
        boxes->clear();
        bool stayedOpen = false;
        const bool saved = show([&](frmOptions& w) {
            pick(w, "cmbDisplayBrightness", "Level 2");
            need<QPushButton>(w, "cmdOK")->click();
            // Noted between the two presses, since the second one closes the window.
            stayedOpen = w.isVisible();
            // With the folder gone the second OK can write, and the dialog closes by itself.
            fs::remove_all(c.path);
            need<QPushButton>(w, "cmdOK")->click();
        });
        EXPECT_TRUE(stayedOpen) << c.path;
        // Must hold before the first message is looked at.
        ASSERT_FALSE(boxes->shown().empty()) << c.path;
        EXPECT_EQ(boxes->shown().front().title, c.title) << c.path;
        EXPECT_TRUE(saved) << c.path;
        EXPECT_EQ(displays.BrightnessLevel(), 2) << c.path;
        // Read back from disk, because the lent record alone would not show that the file was
        // written.
        DisplayDatabaseClass file;
        ASSERT_TRUE(file.RetrieveAllDisplayInfoFromDisk()) << c.path;
        file.CurrentDisplayNumber(1);
        EXPECT_EQ(file.BrightnessLevel(), 2) << c.path;
        EXPECT_TRUE(fs::is_regular_file(SettingsInfoClass::SettingsFilePath())) << c.path;
        // Back to the starting level, so the next round's Level 2 is a change again.
        displays.BrightnessLevel(5);
    }
}

// Here the user gives up after the failed save, so the record must look as if OK had not been
// pressed.
TEST_F(OptionsWindow, AFailedDisplayFileWriteChangesNotTheLentRecord) {
    fs::create_directories(GetAppPath() + "Displays.dat");
    const std::vector<DisplayRecord> before = displays.Records();
    const bool saved = show([](frmOptions& w) {
        pick(w, "cmbDisplayBrightness", "Level 2");
        need<QPushButton>(w, "cmdOK")->click();
        EXPECT_TRUE(w.isVisible());
        need<QPushButton>(w, "cmdCancel")->click();
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(displays.Records(), before);
    // The folder would block the display file for the tests that follow.
    fs::remove_all(GetAppPath() + "Displays.dat");
}

// An ID the list cannot show (the legacy import brings "255"): no entry is
// shown, and OK writes it back unless the user picks one.
TEST_F(OptionsWindow, AnIdTheListCannotShowIsKept) {
    displays.DisplayIDs("255");
    const bool saved = show([](frmOptions& w) {
        auto* ids = need<QComboBox>(w, "cmbDisplayID");
        // -1 is Qt's index for no selection.
        EXPECT_EQ(ids->currentIndex(), -1);
        need<QTabWidget>(w, "tabOptions")->setCurrentIndex(0);
        saveScreenshot(w, "options-kept-id");
        need<QPushButton>(w, "cmdOK")->click();
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(displays.DisplayIDs(), "255");
    // The second dialog opens on the kept 255 and shows that a picked entry does replace it.
    const bool picked = show([](frmOptions& w) {
        pick(w, "cmbDisplayID", "7");
        need<QPushButton>(w, "cmdOK")->click();
    });
    EXPECT_TRUE(picked);
    EXPECT_EQ(displays.DisplayIDs(), "7");
}

TEST_F(OptionsWindow, AGroupWithoutThePrivilegesSeesItsFramesDisabled) {
    // Switches the privilege check on. This setting and the current group are shared state, so
    // both are put back after the dialog.
    SetRegValue("LumicueLite", "Password", "MainApp", "1");
    WriteGroupString("Night Shift", "GroupName", "Night Shift");
    WriteGroupString("Night Shift", "Privileges", "01001000000");  // brightness, display
    RecordCurrentPrivilegeGroup("Night Shift");
    // Filled inside the dialog and checked after the settings are restored.
    std::map<std::string, bool> enabled;
    (void)show([&enabled](frmOptions& w) {
        for (const char* f : {"fraDisplaySettings", "fraBrightnessSettings", "fraCommSettings",
                              "fraGlobalSettings"})
            enabled[f] = need<QGroupBox>(w, f)->isEnabled();
        // OK stays usable, since a user with some of the privileges still has something to save.
        EXPECT_TRUE(need<QPushButton>(w, "cmdOK")->isEnabled());
        w.reject();
    });
    ResetCurrentPrivilegeGroup();
    SetRegValue("LumicueLite", "Password", "MainApp", "0");
    EXPECT_TRUE(enabled["fraDisplaySettings"]);
    EXPECT_TRUE(enabled["fraBrightnessSettings"]);
    EXPECT_FALSE(enabled["fraCommSettings"]);
    EXPECT_FALSE(enabled["fraGlobalSettings"]);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(OptionsWindow, MultipleIdsOpensTheAddressListDialog) {
    const bool saved = show([](frmOptions& w) {
        // Queued before the click, because the click does not return until the inner dialog
        // closes. The timer fires in the inner event loop, where that dialog is the active modal
        // widget.
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<dlgAddMultipleIDs*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* edit = findNamed<QLineEdit>(d, "cmbMultipleIDs");
            for (const char* id : {"4", "7"}) {
                edit->setText(id);
                // Enter adds the typed ID to the list and must not close the dialog, or the second
                // ID would be lost.
                QTest::keyClick(edit, Qt::Key_Return);
            }
            findNamed<QPushButton>(d, "OKButton")->click();
        });
        need<QPushButton>(w, "cmdMultipleIDS")->click();
        // With several IDs the combo box goes to its first entry, and the list beside it holds the
        // IDs.
        EXPECT_EQ(need<QComboBox>(w, "cmbDisplayID")->currentIndex(), 0);
        EXPECT_EQ(need<QListWidget>(w, "lstMultipleIDS")->count(), 2);
        need<QPushButton>(w, "cmdOK")->click();
    });
    EXPECT_TRUE(saved);
    // The record keeps several IDs in one text, separated by commas.
    EXPECT_EQ(displays.DisplayIDs(), "4,7");
}

TEST_F(OptionsWindow, PicturesOfEveryPage) {
    displays.TempProbeInstalled(true);
    displays.LightSensorInstalled(true);
    // 21 is the schedule choice, so the brightness page is pictured with the schedule in use.
    displays.BrightnessLevel(21);
    (void)show([](frmOptions& w) {
        auto* tabs = need<QTabWidget>(w, "tabOptions");
        const char* names[] = {"options-display", "options-brightness", "options-comm",
                               "options-global"};
        // The order of the names must follow the order of the tabs.
        for (int i = 0; i < 4; ++i) {
            tabs->setCurrentIndex(i);
            saveScreenshot(w, names[i]);
        }
        w.reject();
    });
}

// ---- the information window against the player ---------------------------------

class InfoWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // False selects TCP. The constructor also adds the display to the list, so it has to run
        // before a window is given that list.
        player = std::make_unique<PlayerWithFiles>("infowin", false, displays);
        ASSERT_TRUE(player->ready());
        std::string log;
        ASSERT_TRUE(player->send(&log)) << log;
    }
    void TearDown() override { player.reset(); }
    DisplayDatabaseClass displays;
    std::unique_ptr<PlayerWithFiles> player;
};

TEST_F(InfoWindow, ReadsOnOpeningShowsTheTabsAndCloses) {
    clsFrm_Get_Disp_Info info;
    info.DispData(&displays);
    info.UpdateDisplayData(true);
    bool read = false;
    info.onShown = [&read](dlgGetDisplayInfo& w) {
        // Closes the window after a minute if the checks never get there; read then stays false
        // and the test fails.
        QTimer::singleShot(60000, &w, [&w] { w.done(QDialog::Rejected); });  // a hung test ends
        auto poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, &w, [&w, &read, poll] {
            // Before the read starts, running is false as well, so activated is needed to tell
            // "not yet" from "finished".
            if (!w.activated() || w.reader().running()) return;
            // Stopped first, so a further timeout cannot run the checks again while the lines
            // below handle events.
            poll->stop();
            read = true;
            EXPECT_EQ(need<QPushButton>(w, "cmdOK")->text(), "Close");
            EXPECT_TRUE(need<QPushButton>(w, "cmdGetSignInfo")->isVisible());
            EXPECT_TRUE(need<QPushButton>(w, "cmdSaveToFile")->isEnabled());
            EXPECT_EQ(need<QLabel>(w, "lblStatus")->text(), "Info Retrieved");
            // No default button (the window names none); each key Alt reaches is one control's.
            EXPECT_EQ(lumi::test::defaultButtonOf(w), "");
            EXPECT_EQ(lumi::test::accessKeyClashes(w), std::vector<std::string>{});
            EXPECT_GE(need<QTreeWidget>(w, "lstvPlayorder")->topLevelItemCount(), 3);
            // The full statistics give well over a hundred rows, whereas a failed read gives two
            // or three.
            EXPECT_GT(need<QTreeWidget>(w, "lstvAdvancedDiagnostics")->topLevelItemCount(), 100);
            EXPECT_TRUE(w.windowTitle().startsWith("Display Information 4.0"));
            auto* tabs = need<QTabWidget>(w, "tabDispInfo");
            // Every read value shows whole and within the window.
            for (QLabel* l : tabs->widget(0)->findChildren<QLabel*>()) {
                if (l->text().isEmpty()) continue;
                // A label narrower than its size hint would cut its text off. Empty labels are
                // skipped, as they have nothing to show.
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString();
                EXPECT_LE(l->geometry().right(), tabs->width()) << l->objectName().toStdString();
            }
            saveScreenshot(w, "info-basic");
            tabs->setCurrentIndex(1);
            saveScreenshot(w, "info-advanced");
            need<QPushButton>(w, "cmdOK")->click();
        });
        poll->start(50);
    };
    info.Show(1);
    // Shows that the checks ran and that it was not the time limit that closed the window.
    EXPECT_TRUE(read);
    EXPECT_EQ(displays.ScrollPauseDelay(), 1);
    EXPECT_TRUE(fs::exists(GetAppPath() + "Displays.dat"));
}

// It opens on the Basic page's first control (not the tab bar); Enter,
// once the read is over, closes as the lower button does.
TEST_F(InfoWindow, OpensOnTheBasicPageAndEnterCloses) {
    clsFrm_Get_Disp_Info info;
    info.DispData(&displays);
    std::string focused;
    bool tried = false;
    info.onShown = [&](dlgGetDisplayInfo& w) {
        QTimer::singleShot(60000, &w, [&w] { w.done(QDialog::Rejected); });  // a hung test ends
        auto poll = new QTimer(&w);
        // poll is a local of the callback, which has returned when the timer fires, so it is
        // captured by value. The test's own variables outlive the window and are captured by
        // reference.
        QObject::connect(poll, &QTimer::timeout, &w, [&, poll] {
            if (!w.activated() || w.reader().running()) return;
            poll->stop();
            tried = true;
            QApplication::setActiveWindow(&w);
            QWidget* f = QApplication::focusWidget();
            focused = f ? f->objectName().toStdString() : std::string("-");
            // Focus inside page 0 proves the window did not open on the tab bar or on a button
            // below the tabs.
            EXPECT_TRUE(f && need<QTabWidget>(w, "tabDispInfo")->widget(0)->isAncestorOf(f))
                << focused;
            if (f) QTest::keyClick(f, Qt::Key_Return);
            // Enter closes within the key press, so this can be checked at once.
            EXPECT_FALSE(w.isVisible());
        });
        poll->start(50);
    };
    info.Show(1);
    EXPECT_TRUE(tried);
}

TEST_F(InfoWindow, GetSignInfoAgainAndAgainReadsWhatThePlayerHolds) {
    clsFrm_Get_Disp_Info info;
    info.DispData(&displays);
    int reads = 0;
    std::vector<int> entries;
    info.onShown = [&](dlgGetDisplayInfo& w) {
        // Twice the usual limit, as the window reads twelve times.
        QTimer::singleShot(120000, &w, [&w] { w.done(QDialog::Rejected); });  // a hung test ends
        auto poll = new QTimer(&w);
        QObject::connect(poll, &QTimer::timeout, &w, [&w, &reads, &entries, poll] {
            if (!w.activated() || w.reader().running()) return;
            auto* again = need<QPushButton>(w, "cmdGetSignInfo");
            // While the button is hidden a new read cannot be asked for, so this tick is left out
            // and the next one looks again.
            if (!again->isVisible()) return;
            entries.push_back(need<QTreeWidget>(w, "lstvPlayorder")->topLevelItemCount());
            EXPECT_EQ(need<QLabel>(w, "lblStatus")->text(), "Info Retrieved") << reads;
            // The first read comes from opening the window and eleven from the button, twelve in
            // all.
            if (++reads == 12) {
                poll->stop();
                need<QPushButton>(w, "cmdOK")->click();
                return;
            }
            // Starts the next read; the timer keeps running and picks up its end.
            again->click();
        });
        poll->start(20);
    };
    info.Show(1);
    // Guards the entries[0] below, which needs at least one read.
    ASSERT_EQ(reads, 12);
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i], entries[0]) << i;
    EXPECT_GE(entries[0], 3);
}

TEST_F(InfoWindow, ClosingDuringAReadCancelsItAndWaitsForItsEnd) {
    // A marker the player would not report; finding it unchanged at the end shows that the
    // cancelled read wrote nothing.
    displays.AppDesc("before");
    clsFrm_Get_Disp_Info info;
    info.DispData(&displays);
    info.UpdateDisplayData(true);
    dlgGetDisplayInfo* seen = nullptr;
    bool closed = false;
    info.onShown = [&](dlgGetDisplayInfo& w) {
        seen = &w;
        QTimer::singleShot(60000, &w, [&w] { w.done(QDialog::Rejected); });  // a hung test ends
        // The control's messages arrive while the read is under way, which gives the test a point
        // inside it to close the window.
        QObject::connect(
            &w.control(), &nyxDispTrans::Message, &w, [&w, &closed](const std::string&) {
                // ifind ignores case, so "playorder" matches "Getting Playorder". The flag keeps
                // the close to a single call.
                if (closed || ifind(w.reader().view().status, "playorder") == std::string::npos)
                    return;
                // Set before close, because closing may bring further messages into this handler.
                closed = true;
                w.close();
                EXPECT_TRUE(w.isVisible());  // still open until the read has ended
            });
        // By the time the dialog reports finished, the read must be over; otherwise it would go on
        // working with a window that is closing.
        QObject::connect(&w, &QDialog::finished, &w, [&w] {
            EXPECT_FALSE(w.reader().running());
            EXPECT_EQ(w.reader().view().status, "Process cancelled!");
        });
    };
    info.Show(1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(displays.AppDesc(), "before");
}

// Without DispData neither class has a display to work on, so Show must return without opening a
// window. Otherwise this test would block in it, as nothing here closes one.
TEST(InfoWindowAlone, ShowWithoutADisplayShowsNothing) {
    clsFrm_Get_Disp_Info info;
    bool shown = false;
    info.onShown = [&shown](dlgGetDisplayInfo&) { shown = true; };
    info.Show(1);
    clsFrm_Disp_Options opt;
    bool shownOptions = false;
    opt.onShown = [&shownOptions](frmOptions&) { shownOptions = true; };
    opt.Show(1);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(shownOptions);
}

}  // namespace
}  // namespace lumi::test
