// The file manager's windows, offscreen, against the PC display player.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <sstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxFileManagement/dlgConnectAndUpdate.h"
#include "plugins/nyxFileManagement/dlgConversionInfo.h"
#include "plugins/nyxFileManagement/dlgFileManager.h"
#include "plugins/nyxFileManagement/dlgPlayOrderEntry.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SilentTcpDisplay.h"
#include "tests/support/WhenShown.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

// Reads the stored list first, so displays added by earlier tests stay in it. A failed ASSERT
// leaves this helper and not the calling test.
void addDisplay(const std::string& name, int port, const std::string& ids) {
    DisplayDatabaseClass displays;
    std::string file = "Displays.dat";
    displays.RetrieveAllDisplayInfoFromDisk(file);
    displays.CurrentDisplayNumber(displays.AddNewDisplay(name));
    displays.DisplayType("164");
    displays.DisplayIDs(ids);
    displays.ConnectionMethod(2);
    displays.IPAddress("127.0.0.1");
    displays.CommPort(std::to_string(port));
    std::string target = "Displays.dat";
    ASSERT_TRUE(displays.WriteAllDisplaysToDisk(target)) << displays.LastFileError();
}

TEST(FileManagerWindow, ConnectsThroughTheProgressDialogAndShowsTheDisplay) {
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "3000");
    QTemporaryDir dir;
    test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(dir.path().toStdString()) / "player", {});
    ASSERT_TRUE(zqx.ready());
    addDisplay("Window", zqx.port(), "1");
    addDisplay("Unreachable", zqx.port(), "");
    ScopedScriptedMessageBoxes boxes;

    // Captured by reference, so assigning another name later changes what the next connect
    // chooses.
    std::string name = "Unreachable";
    FileManagerModel::Services services;
    services.chooseDisplay = [&]() -> std::optional<std::string> { return name; };
    dlgFileManager window(services, nullptr);
    window.show();
    EXPECT_EQ(findNamed<QLabel>(&window, "lblDirInfo")->text(), "Not Connected");
    EXPECT_FALSE(findNamed<QAction>(&window, "mnuDisconnect")->isEnabled());

    // A failed connect leaves the progress dialog with its text and "Close".
    bool sawFailure = false;
    // Has to be set up before the connect is triggered, because the trigger does not return until
    // the progress dialog has closed.
    test::whenShown("dlgConnectAndUpdate", [&](QWidget* w) {
        auto* cancel = findNamed<QPushButton>(w, "cmdCancel");
        // The button turns to "Close" when the attempt has ended; the status text is final from
        // then on.
        ASSERT_TRUE(lumi::test::eventually([&] {
            return (cancel->text()) == (QStringLiteral("Close"));
        })) << "cancel->text() == QStringLiteral(\"Close\")";
        sawFailure = findNamed<QLabel>(w, "lblConnectionStatus")->text() ==
                     QStringLiteral("Unable to connect to the display.");
        (void)test::saveScreenshot(*w, QStringLiteral("dlgConnectAndUpdate-failed"));
        // Closes the modal dialog and so lets the trigger below return.
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    findNamed<QAction>(&window, "mnuConnectionConnect")->trigger();
    EXPECT_TRUE(sawFailure);
    EXPECT_FALSE(window.model().Connected());

    name = "Window";
    // No helper closes the dialog this time: after a successful connect it goes away by itself, or
    // this call would not return.
    findNamed<QAction>(&window, "mnuConnectionConnect")->trigger();
    ASSERT_TRUE(window.model().Connected());
    EXPECT_TRUE(findNamed<QAction>(&window, "mnuDisconnect")->isEnabled());
    EXPECT_TRUE(findNamed<QAction>(&window, "mnuViewDirDetails")->isChecked());
    EXPECT_TRUE(findNamed<QLabel>(&window, "lblDirInfo")
                    ->text()
                    .startsWith(QStringLiteral("Directory Information: You are currently using ")));

    // A play order pasted in and shown with its columns.
    window.model().playOrder().mnuPlayOrderPaste_Click(
        PlayOrderText({{"HELLO.TXT", 1000, -8, 0}, {"LOGO.BMP", 2500, 3, 1}}));
    // The paste went straight to the model, so the window has to be told to copy it into its
    // lists. A prefix of 3 is shown as a loop of three times, and a suffix of 1 as the end of a
    // loop.
    window.refresh();
    auto* po = findNamed<QTreeWidget>(&window, "lstvPlayorder");
    ASSERT_EQ(po->topLevelItemCount(), 2);
    EXPECT_EQ(po->topLevelItem(0)->text(2), "Scroll Left To Right");
    EXPECT_EQ(po->topLevelItem(1)->text(1), "2500ms");
    EXPECT_EQ(po->topLevelItem(1)->text(2), "Start Loop [3] Times");
    EXPECT_EQ(po->topLevelItem(1)->text(3), "End Loop");
    (void)test::saveScreenshot(window, QStringLiteral("dlgFileManager-connected"));

    // Closing asks to send the changed order; No drops it.
    boxes->answer(vbNo);
    window.close();
    EXPECT_EQ(boxes->shown().back().title, "Play Order Modified Without Being Saved");
    EXPECT_FALSE(window.model().Connected());
}

TEST(FileManagerWindow, EveryMenuEntryHasItsOwnAccessKey) {
    FileManagerModel::Services services;
    dlgFileManager window(services, nullptr);
    const auto faults = lumi::test::accessKeyFaults(window);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    // The key is L and not C, as the menu has to keep its access keys distinct.
    EXPECT_EQ(findNamed<QAction>(&window, "mnuPlayOrderClear")->text(), "C&lear All Entries");
}

TEST(FileManagerWindow, TheSmallDialogs) {
    ScopedScriptedMessageBoxes boxes;
    PlayOrderEntryEdit edit;
    // The entry comes in with 2500 as delay and 5 as appear effect, which stands for a loop of
    // five times. So the loop count is visible, and the disappear list without loop effects is on
    // top.
    edit.sFName = "LOGO.BMP";
    edit.lDelay = 2500;
    edit.lPrefix = 5;
    dlgPlayOrderEntry entry(edit, {0, 10000, 500});
    // isVisible() is false for the children of a window that has not been shown, so the checks
    // need this first.
    entry.show();
    EXPECT_TRUE(findNamed<QWidget>(&entry, "txtLoopTimes")->isVisible());
    EXPECT_TRUE(findNamed<QWidget>(&entry, "cmbSuffixNoLoop")->isVisible());
    EXPECT_FALSE(findNamed<QWidget>(&entry, "cmbSuffix")->isVisible());
    EXPECT_EQ(findNamed<QComboBox>(&entry, "cmbDelay")->currentText(), "2.5");
    (void)test::saveScreenshot(entry, QStringLiteral("dlgPlayOrderEntry"));
    QTest::mouseClick(findNamed<QPushButton>(&entry, "cmdOk"), Qt::LeftButton);
    // OK writes back in another form than it read: the loop count 5 becomes 20005, and the delay
    // 2500 becomes 2.5 seconds.
    EXPECT_EQ(edit.lPrefix, 20005);
    EXPECT_EQ(edit.lDelay, 2.5);

    ConversionOptions options;
    dlgConversionInfo conversion(options);
    conversion.show();
    (void)test::saveScreenshot(conversion, QStringLiteral("dlgConversionInfo"));
    // Choosing not to convert disables the conversion settings but still allows sending, so bOK is
    // true while bConvertFrame is false.
    QTest::mouseClick(findNamed<QWidget>(&conversion, "optDoNotConvert"), Qt::LeftButton);
    EXPECT_FALSE(findNamed<QWidget>(&conversion, "fraConversionOptions")->isEnabled());
    QTest::mouseClick(findNamed<QPushButton>(&conversion, "cmdSend"), Qt::LeftButton);
    EXPECT_TRUE(options.bOK);
    EXPECT_FALSE(options.bConvertFrame);
}

TEST(FileManagerModule, TheHostOpensTheWindowByItsProgId) {
    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_FILEMANAGEMENT_MODULE));
    QString title;
    // Set up first because ExecuteMainStart blocks for as long as the window is open; closing it
    // here lets the call return.
    test::whenShown("dlgFileManager", [&](QWidget* w) {
        title = w->windowTitle();
        w->close();
    });
    host.ExecuteMainStart("nyxFileManagement.nyxFileManagerPLG");
    EXPECT_EQ(title, "File Manager");
}

// ---- Escape, the close box and Cancel take one way out -------------------------------------

std::string entryText(const PlayOrderEntryEdit& e) {
    // Puts the whole entry into one line, so a single string comparison shows any field that a way
    // of closing has changed.
    std::ostringstream out;
    out << "cancelled=" << e.bCancelled << " name=" << e.sFName << " delay=" << e.lDelay
        << " appear=" << e.lPrefix << " disappear=" << e.lSuffix;
    return out.str();
}

// One player for the cases, stopped when the suite ends.
struct ClosingPlayer {
    QTemporaryDir dir;
    std::unique_ptr<test::ZqxLauncher> zqx;
};
// The holder is created on first use and shared by the cases; the player itself is started later,
// by the first case that needs it.
ClosingPlayer& closingPlayer() {
    static ClosingPlayer player;
    return player;
}

// Called while the tests are being registered, so it merely gathers closures; windows, settings
// and the player wait until a case runs.
std::vector<test::CloseCase> fileManagerWindows() {
    // Shared by the closure that opens the dialog and the one that reads the result, and so still
    // valid after this function has returned.
    auto edit = std::make_shared<PlayOrderEntryEdit>();
    auto entry = [edit](std::int32_t appear, std::int32_t disappear) {
        // Sets the entry back on every opening, so what one way of closing wrote cannot show up in
        // the next.
        return [edit, appear, disappear] {
            *edit = PlayOrderEntryEdit{};
            edit->sFName = "LOGO.BMP";
            edit->lDelay = 2500;
            edit->lPrefix = appear;
            edit->lSuffix = disappear;
            return std::unique_ptr<QDialog>(new dlgPlayOrderEntry(*edit, {0, 10000, 500}));
        };
    };
    auto entryEffects = [edit](QDialog&) { return entryText(*edit); };

    // The file manager, connected to the player with an unsent play order.
    auto manager = []() -> std::unique_ptr<QDialog> {
        ClosingPlayer* player = &closingPlayer();
        // The player and its "Closing" entry in the display list are made once, while every
        // opening gets a new window with its own connection.
        if (!player->zqx) {
            SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "3000");
            player->zqx = std::make_unique<test::ZqxLauncher>(
                ZQX_PROGRAM, fs::path(player->dir.path().toStdString()) / "player",
                test::ZqxLauncher::Options{});
            EXPECT_TRUE(player->zqx->ready());
            addDisplay("Closing", player->zqx->port(), "1");
        }
        FileManagerModel::Services services;
        services.chooseDisplay = []() -> std::optional<std::string> { return "Closing"; };
        auto window = std::make_unique<dlgFileManager>(services, nullptr);
        findNamed<QAction>(window.get(), "mnuConnectionConnect")->trigger();
        EXPECT_TRUE(window->model().Connected());
        // Leaves an unsent change in the order, so that closing the window has a question to ask.
        window->model().playOrder().mnuPlayOrderPaste_Click(
            PlayOrderText({{"HELLO.TXT", 1000, -8, 0}}));
        window->refresh();
        return window;
    };
    auto managerEffects = [](QDialog& w) {
        // The cast holds because this closure is paired with `manager`, which makes dlgFileManager
        // windows.
        return std::string(static_cast<dlgFileManager&>(w).model().Connected() ? "connected"
                                                                               : "disconnected");
    };
    auto options = std::make_shared<ConversionOptions>();
    auto conversion = [options]() -> std::unique_ptr<QDialog> {
        *options = ConversionOptions();
        options->LoadConversionSettings();
        return std::make_unique<dlgConversionInfo>(*options);
    };
    auto conversionEffects = [options](QDialog&) { return "ok=" + std::to_string(options->bOK); };
    // Cancelling must leave the entry as it came in: in the loop case the appear effect stays 5
    // and the delay 2500, where OK would have written 20005 and 2.5.
    return {
        {"ConversionInfo", conversion, conversionEffects, "", "ok=0"},
        {"PlayOrderEntryEdit", entry(-8, -9), entryEffects, "cmdCancel",
         "cancelled=1 name=LOGO.BMP delay=2500 appear=-8 disappear=-9"},
        {"PlayOrderEntryLoop", entry(5, 0), entryEffects, "cmdCancel",
         "cancelled=1 name=LOGO.BMP delay=2500 appear=5 disappear=0"},
        {"FileManagerWithAnUnsentPlayOrder", manager, managerEffects, "", "disconnected"},
    };
}

class FileManagementClosing : public testing::TestWithParam<test::CloseCase> {
  protected:
    // Stops the player when the suite ends rather than when static objects are destroyed.
    static void TearDownTestSuite() { closingPlayer().zqx.reset(); }
};

TEST_P(FileManagementClosing, EscapeAndTheCloseBoxDoWhatCancelDoes) {
    test::expectOneWayOut(GetParam());
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, FileManagementClosing, testing::ValuesIn(fileManagerWindows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

// "Connect and Update" closed while it connects to a display that takes the
// connection and never answers: Escape and the close box ask what Cancel
// asks, abort as Cancel does, and the window stays until the exchange ends.
struct SilentConnect {
    // The order of the members matters: `list` refers into `display`, and `job` is built on
    // `control`. The job also keeps pointers to members of this struct, so an object must stay
    // where it was created.
    test::SilentTcpDisplay<DisplayDatabaseClass> display;
    DisplayDatabaseClass& list = display.list;
    nyxDispTrans control;
    ConnectAndUpdate job{control};
    std::vector<DirRow> dir;
    std::vector<PlayOrderRow> playOrder;
    SilentConnect() {
        job.sDispInfo = &list;
        job.iHandleAction = ConnectAndUpdate::Connect;
        job.lstDirBox = &dir;
        job.lstPlayOrder = &playOrder;
    }
};

// The closures share one holder that is empty until the first of them fills it, so each opening
// gets a fresh connection attempt and the others find the current one.
test::CloseCase connectingWindow() {
    auto state = std::make_shared<std::unique_ptr<SilentConnect>>();
    return {
        "dlgConnectAndUpdateWhileConnecting",
        [state] {
            // Short response time and a single retry, set before the job is made, keep the wait
            // for the silent display brief.
            SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "1000");
            SetRegValue("Lumicue3", "Settings", "TransmitRetry", "1");
            *state = std::make_unique<SilentConnect>();
            // The waits let the window answer, as in the programs.
            setIdleHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
            return std::unique_ptr<QDialog>(new dlgConnectAndUpdate((*state)->job));
        },
        [state](QDialog&) {
            // Read from the job and not from the widgets: a cancelled attempt has finished, is not
            // connected and offers "Close".
            const ConnectAndUpdate& job = (*state)->job;
            return "finished=" + std::to_string(job.Finished()) +
                   " connected=" + std::to_string(job.bGood) + " button=" + job.view().cmdCancel;
        },
        "cmdCancel",
        "finished=1 connected=0 button=Close",
        [state] {
            // The hook goes first, so no wait can process events while the objects are being taken
            // down.
            setIdleHook({});
            state->reset();
        },
        [state](QDialog& w, const std::function<void()>& closeNow) {
            // Closed from inside the exchange's waits, once it has begun.
            auto* poll = new QTimer(&w);
            QObject::connect(poll, &QTimer::timeout, [state, poll, closeNow] {
                // The action turns to None when the job has taken it up; closing before that would
                // test a window whose exchange has not begun.
                if ((*state)->job.iHandleAction != ConnectAndUpdate::None) return;
                // Stopped before closing, because the question and the waits process events and
                // would let the timer close the window a second time.
                poll->stop();
                closeNow();
            });
            // Started before the window is shown, since the exchange may hold up the code after
            // show().
            poll->start(1);
            w.show();
            EXPECT_TRUE(test::eventually([&] {
                QCoreApplication::processEvents();
                return (*state)->job.Finished();
            })) << "the exchange never ended";
        },
    };
}

TEST(ConnectAndUpdateWindow, EscapeAndTheCloseBoxAskAsCancelDoesAndTheWindowStays) {
    const test::CloseCase connecting = connectingWindow();
    // Cancel is checked by itself first: one question, and a window that stays open. The last step
    // then holds Escape and the close box to the same outcome.
    const test::CloseOutcome byCancel = test::closeBy(connecting, test::CloseWay::Cancel);
    EXPECT_TRUE(byCancel.stillOpen);
    EXPECT_EQ(byCancel.questions,
              std::vector<std::string>{"Are you sure you want to cancel? This will close the "
                                       "current connection to your display!"});
    test::expectOneWayOut(connecting);
}

}  // namespace
