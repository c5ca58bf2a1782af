// The dialogs library's windows in the closing table: Escape, the close box
// and Cancel leave what Cancel leaves (what the caller reads back, what is
// written to the display file and the settings), and a window whose work
// runs stays until the work has wound down.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <map>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/audio/frmAudio.h"
#include "dialogs/audio/tests/FakeSoundDevice.h"
#include "dialogs/choosers/DisplayChooser.h"
#include "dialogs/choosers/NewOpenPlayfile.h"
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "dialogs/choosers/dlgPlayfileProperties.h"
#include "dialogs/choosers/frmFileSearch.h"
#include "dialogs/choosers/tests/ChooserTestSupport.h"
#include "dialogs/frameeditor/dlgColorPick.h"
#include "dialogs/frameeditor/dlgScrollEdit.h"
#include "dialogs/info/frmOptions.h"
#include "dialogs/transmit/dlgConfirmTransmit.h"
#include "dialogs/transmit/modConfirm.h"
#include "dialogs/wizard/dlgAddMultipleIDs.h"
#include "dialogs/wizard/dlgDisplayWizard.h"
#include "dialogs/wizard/tests/WizardTestSupport.h"
#include "platform/RegAccess.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using choosers::test::writeDisplays;

// Takes ownership of a freshly made window under the base type, so the rows can hand over
// different dialog classes in the same way.
std::unique_ptr<QDialog> owned(QDialog* w) { return std::unique_ptr<QDialog>(w); }

// Sums up the file by its presence and size, so a window that creates, removes or lengthens it
// changes the text a row compares.
std::string displayFileText() {
    const fs::path file = wizard::test::displayFile();
    if (!fs::exists(file)) return "no display file";
    return "display file " + std::to_string(fs::file_size(file)) + " bytes";
}

// Builds the rows: a name, a function that opens the window, one that puts what it left behind
// into text, and the object name of the cancelling button, with optional parts after that. Opener
// and reader share state through shared pointers captured by value, which keeps it alive after
// this function returns. Openers that share state set it up afresh, so one run does not see the
// answer of the run before.
std::vector<test::CloseCase> dialogWindows() {
    auto newOpen = std::make_shared<NewOpenPlayfile>();
    auto chooser = std::make_shared<DisplayChooser>();
    auto displays = std::make_shared<DisplayDatabaseClass>();
    auto playfile = std::make_shared<FrameInfoClass>();
    // Holds the model outside the window, because the reader asks it for the answer and the dialog
    // only gets a reference to it.
    auto confirm = std::make_shared<std::unique_ptr<ConfirmDialogModel>>();
    // The rows are built while gtest registers its tests, which may be before a QApplication
    // exists. A widget cannot be made that early, so only the empty holder is created here.
    auto found = std::make_shared<std::unique_ptr<QTreeWidget>>();  // made with the window
    // Refills the shared database in place instead of replacing the pointer, so the rows that
    // captured it see the new content.
    const auto setUpDisplays = [displays] {
        writeDisplays({{"Lobby"}, {"Hall", "164", "2"}});
        *displays = DisplayDatabaseClass();
        (void)displays->RetrieveAllDisplayInfoFromDisk();
        // Picked after the read, once the two displays written above have been loaded.
        displays->CurrentDisplayNumber(1);
    };
    return {
        {"dlgPreDefinedLocation",
         [] {
             auto w = std::make_unique<dlgPreDefinedLocation>();
             // Typed so that Cancel has something to discard: the expected text has no name after
             // the equals sign.
             w->findChild<QLineEdit*>("txtName")->setText("Front");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) { return "name=" + static_cast<dlgPreDefinedLocation&>(w).GetName(); },
         "CancelButton", "name="},
        {"dlgNewOpenExisting",
         [newOpen] {
             *newOpen = NewOpenPlayfile();
             // The window works on the very object the reader looks at, which the line above has
             // just reset.
             return owned(new dlgNewOpenExisting(*newOpen));
         },
         [newOpen](QDialog&) {
             return std::string(newOpen->Cancelled() ? "cancelled" : "chosen") +
                    " new=" + std::to_string(newOpen->DoNewFile()) + " open=" + newOpen->OpenFile();
         },
         "CancelButton", "cancelled new=0 open="},
        // Ticked displays: the result and the stored recent choice stay empty.
        {"dlgMultipleDisplays",
         [setUpDisplays, displays] {
             setUpDisplays();
             // The two names are joined by the byte 0xff. The escape ends at the H because H is no
             // hex digit; a second name starting with A to F would be swallowed into it.
             auto w = std::make_unique<dlgMultipleDisplays>(displays, "Lobby\xffHall");
             w->LoadDisplayList(false, false);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             // The cast matters: QDialog has its own result(), an int, and through the base
             // reference that one would be called instead of the dialog's text.
             return "result=" + static_cast<dlgMultipleDisplays&>(w).result() +
                    " recent=" + GetRegValue("LumicueLite", "Display", "Recent", "");
         },
         "CancelButton", "result= recent=", choosers::test::resetChooserSettings},
        // No display list lent: the window reads the display file itself.
        {"dlgMultipleDisplaysOwnList",
         [] {
             // The error_code overload reports a failure instead of throwing. With the file gone,
             // the window starts without stored displays.
             std::error_code ec;
             fs::remove(wizard::test::displayFile(), ec);
             auto w = std::make_unique<dlgMultipleDisplays>(nullptr, "Lobby");
             w->LoadDisplayList(false, false);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) { return "result=" + static_cast<dlgMultipleDisplays&>(w).result(); },
         "CancelButton", "result=", choosers::test::resetChooserSettings},
        // The current display is not in the list: Cancel takes the selected one.
        {"dlgAddNewOpenRecentDisplay",
         [chooser] {
             writeDisplays({{"Lobby"}, {"Hall"}});
             DisplayChooser::SetLastDisplay("Hall");
             *chooser = DisplayChooser();
             // Lobby and Hall were written to the file and Hall was stored as the last display, so
             // this name matches neither.
             chooser->CurrentDisplay("Gone");
             return owned(new dlgAddNewOpenRecentDisplay(*chooser));
         },
         [chooser](QDialog&) {
             // Joins the flags, the chosen name and the stored last display in one text, so a
             // change in any of them shows up when texts are compared.
             return "cancelled=" + std::to_string(chooser->Cancelled()) +
                    " chosen=" + std::to_string(chooser->DisplayChosen()) +
                    " name=" + chooser->ChosenDisplayName() +
                    " last=" + DisplayChooser::GetLastDisplay();
         },
         "CancelButton", "", choosers::test::resetChooserSettings},
        {"dlgPlayfileProperties",
         [playfile, displays, setUpDisplays] {
             setUpDisplays();
             auto w = std::make_unique<dlgPlayfileProperties>();
             // The window gets plain pointers. The captured shared pointers keep both objects
             // alive for as long as the row exists.
             w->PropFrameInfo = playfile.get();
             w->dDispInfo = displays.get();
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return displayFileText(); }, "cmdClose"},
        // The disk search, closed while it walks: the walk stops, the window
        // stays until the walk has wound down, the matches so far stay listed.
        {"frmFileSearchWhileWalking",
         [found] {
             *found = std::make_unique<QTreeWidget>();
             return owned(new frmFileSearch);
         },
         [found](QDialog& w) {
             // The folder tree below holds 300 matching files, so a shorter list proves that the
             // walk was cut off before its end.
             const bool stopped = (*found)->topLevelItemCount() < 300;
             const bool ended = static_cast<frmFileSearch&>(w).walkFinished();
             return std::string(stopped ? "stopped" : "walked all") +
                    (ended ? ", ended" : ", running");
         },
         "cmdCancel", "stopped, ended", [found] { found->reset(); },
         [found](QDialog& w, const std::function<void()>& closeNow) {
             // A static local, so the 300 folders are made on the first run only and later runs of
             // this row walk the same tree.
             static const fs::path root = [] {
                 const fs::path dir = test::makeTempDir("closing-walk");
                 for (int i = 0; i < 300; ++i) {
                     fs::create_directories(dir / ("f" + std::to_string(i)));
                     test::writeBytes(dir / ("f" + std::to_string(i)) / "p.LQ3", "x");
                 }
                 return dir;
             }();
             // A child of the window, so the timer dies with it and its handler cannot run on a
             // destroyed window.
             auto* timer = new QTimer(&w);
             // closeNow is copied into the handler, because the parameter is only a reference and
             // a tick may come after this function has returned.
             QObject::connect(timer, &QTimer::timeout, [&w, timer, closeNow] {
                 // An empty path label means the walk has not shown a folder yet. The handler then
                 // waits for the next tick, so the close lands during the walk and not before it.
                 if (w.findChild<QLabel*>("lblCurrentPathSearching")->text().isEmpty()) return;
                 // Stopped before closing, so that a tick arriving while the close is under way
                 // cannot ask for it a second time.
                 timer->stop();
                 closeNow();
             });
             // Started before the search: if that call came back only once the walk was over, a
             // timer started after it would be too late.
             timer->start(1);
             static_cast<frmFileSearch&>(w).FindSomeFiles("*.LQ3", root.string(), found->get());
         }},
        // Its Part: the close box does nothing; Escape acts as Cancel.
        {"dlgDisplayWizard",
         [] {
             // Clears the wizard's state before the window opens as well as afterwards, so
             // leftovers of another test cannot pass for something this window wrote.
             wizard::test::resetWizardState();
             return owned(new dlgDisplayWizard(std::vector<std::string>{}, nullptr));
         },
         [](QDialog&) {
             // Cancel must leave neither a display file nor a stored answer. The empty braces
             // further down hold the place of the custom closing function, so that the true after
             // them reaches its own field.
             return displayFileText() + " answer=" + wizard::test::wizardAnswer("ManualRetrieve");
         },
         "cmdCancelButton",
         "no display file answer=<absent>",
         wizard::test::resetWizardState,
         {},
         true},
        {"dlgAddMultipleIDs",
         [] {
             auto w = std::make_unique<dlgAddMultipleIDs>();
             // Gives the window content to work on; the reader checks only that it reports itself
             // as cancelled, a flag that prints as 1.
             w->load("1,2,3");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             auto& d = static_cast<dlgAddMultipleIDs&>(w);
             return "cancelled=" + std::to_string(d.Cancelled());
         },
         "CancelButton", "cancelled=1"},
        {"dlgColorPick",
         [] {
             auto w = std::make_unique<dlgColorPick>();
             w->Prepare(dlgColorPick::boxColour(0));
             // Moves the choice away from the colour given to Prepare. After Cancel, result() must
             // give back the colour of box 0, not that of box 3.
             w->SelectColorBox(3);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             return std::string(static_cast<dlgColorPick&>(w).result() == dlgColorPick::boxColour(0)
                                    ? "old colour"
                                    : "new colour");
         },
         "cmdCancel", "old colour"},
        {"dlgScrollEdit",
         [] {
             auto w = std::make_unique<dlgScrollEdit>();
             w->SetText("START");
             // Edits the box directly, as a user would, after START was set. GetText must still
             // return START once the window is cancelled.
             w->box()->setPlainText("CHANGED");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) { return "text=" + static_cast<dlgScrollEdit&>(w).GetText(); }, "cmdCancel",
         "text=START"},
        {"frmOptions",
         [displays, setUpDisplays] {
             setUpDisplays();
             auto w =
                 std::make_unique<frmOptions>(*displays, std::vector<std::string>{"/dev/ttyS0"});
             // An edit left unsaved, so there is something for Cancel to drop.
             w->findChild<QLineEdit*>("txtHeight")->setText("32");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog& w) {
             // Reports the window's own saved flag next to the state of the file, so a write shows
             // even if the flag does not admit it.
             return "saved=" + std::to_string(static_cast<frmOptions&>(w).Saved()) + " " +
                    displayFileText();
         },
         "cmdCancel"},
        {"dlgConfirmTransmit",
         [confirm, playfile] {
             *confirm = std::make_unique<ConfirmDialogModel>(playfile.get(), "Lobby", 5, true);
             // The first star reaches the unique_ptr and the second the model. The line above
             // makes a new model for each opening, so an old answer cannot linger.
             return owned(new dlgConfirmTransmit(**confirm));
         },
         [confirm](QDialog&) { return "answer=" + std::to_string((*confirm)->answer()); },
         "cmdCancel", "answer=2"},
        {"frmAudio",
         [] {
             // A fake device stands in for the sound hardware, so the row does not depend on the
             // machine running it.
             auto device = std::make_shared<test::FakeSoundDevice>();
             return owned(new frmAudio(device));
         },
         [](QDialog& w) {
             return "cancel tag=" + static_cast<frmAudio&>(w).editor().view().cmdCancelTag;
         },
         "cmdCancel"},
    };
}

class DialogsClosing : public testing::TestWithParam<test::CloseCase> {};

TEST_P(DialogsClosing, EscapeAndTheCloseBoxDoWhatCancelDoes) { test::expectOneWayOut(GetParam()); }

// The row name becomes the test name, so it must be unique and made of letters, digits and
// underscores. That is why the second dlgMultipleDisplays row carries a suffix.
INSTANTIATE_TEST_SUITE_P(Windows, DialogsClosing, testing::ValuesIn(dialogWindows()),
                         [](const auto& info) { return info.param.name; });

// Dialogs of the keyboard road: Enter presses the button the window names as
// its default and no other (none where it names none), and each key Alt
// reaches belongs to one control.
TEST(RoadDialogs, DefaultButtonAndAccessKeys) {
    // Maps a row name to the object name of its default button; an empty text stands for a window
    // that names none.
    const std::map<std::string, std::string> defaults{{"dlgNewOpenExisting", "OKButton"},
                                                      {"dlgDisplayWizard", "cmdFinish"},
                                                      {"frmOptions", "cmdOK"},
                                                      {"dlgConfirmTransmit", ""}};
    std::size_t seen = 0;
    for (const test::CloseCase& c : dialogWindows()) {
        const auto expected = defaults.find(c.name);
        if (expected == defaults.end()) continue;
        ++seen;
        {
            // The inner block destroys the window before cleanUp runs, so state is never reset
            // under a living window.
            std::shared_ptr<QDialog> w = c.open();
            w->show();
            QApplication::setActiveWindow(w.get());
            // Lets the show and activation take effect first, since Qt may settle a dialog's
            // default button only when it is shown.
            QCoreApplication::processEvents();
            EXPECT_EQ(test::defaultButtonOf(*w), expected->second) << c.name;
            EXPECT_EQ(test::accessKeyClashes(*w), std::vector<std::string>{}) << c.name;
            w->hide();
        }
        // Not each row has a cleanup, and calling an empty std::function would throw.
        if (c.cleanUp) c.cleanUp();
    }
    // Catches a renamed or removed row: without this count its entry in the map would go unchecked
    // and the test would still pass.
    EXPECT_EQ(seen, defaults.size());
}

// The options window's menus: every title and entry has its own access key.
TEST(OptionsMenus, EveryEntryHasItsOwnAccessKey) {
    writeDisplays({{"Lobby"}});
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    displays.CurrentDisplayNumber(1);
    // Declared after displays, so the window is destroyed first and the database it was given
    // outlives it.
    frmOptions w(displays, std::vector<std::string>{"/dev/ttyS0"});
    EXPECT_EQ(test::accessKeyFaults(w), std::vector<std::string>{});
}

}  // namespace
}  // namespace lumi
