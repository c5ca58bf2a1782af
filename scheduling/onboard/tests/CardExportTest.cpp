/*
 * Checks the export of a display's schedule to a card folder, from the choice of the folder to the
 * files written. The first tests run DisplayUpload on a schedule store and a display list, then
 * read the folder, the marks in the UploadTree and the stored statuses. The next ones call the
 * functions that judge a target folder, and the last drive frmTransmissionUpdate through its named
 * widgets. Message boxes are scripted, so a reply must be queued before the call that asks. Stored
 * settings and the folder chooser are not part of a window, so they carry over from one window to
 * the next.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>

#include "OnBoardFixtures.h"
#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/PluginList.h"
#include "pluginhost/nyxPluginMaster.h"
#include "scheduling/onboard/DisplayUpload.h"
#include "scheduling/onboard/UploadTree.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/frmTransmissionUpdate.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"

using namespace lumi;
using namespace lumi::onboard;
namespace fs = std::filesystem;

// Exports twice into one folder: the first run shows the layout, the step marks and the new
// statuses, the second shows which files are copied again.
TEST(CardExport, WritesTheLayoutSetsStatusesAndSkipsMatchingCopies) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(installResources(GetAppPath()));  // the strobe files
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(onboard::test::freshScheduleDatabase(joinPath(base, "db")));
    const std::string a = joinPath(base, "Card.LQ3");
    onboard::test::writePlayfile(a, {"CARD", "", "SHOW"});
    // An expired entry is exported to a card too; a cancelled one is not.
    onboard::test::addEntry(store, {"Lobby", a, makeDate(2020, 1, 1, 8, 0),
                                    makeDate(2020, 1, 31, 17, 0), kPatternWeekly, 127});
    // Becomes row 2, so the status check after the run can show that an export leaves a cancelled
    // entry as it was.
    onboard::test::addEntry(
        store, {"Lobby", a, makeDate(2020, 1, 1, 8, 0), makeDate(2020, 1, 31, 17, 0), kPatternDaily,
                0, Status_Canceled});
    // Rows are addressed by number, so Lobby is made current first. Row 1 gets the strobe flag,
    // and STROBE.INI and four CMD files are expected on the card.
    store.CurrentDisplay("Lobby");
    store.StrobeOn(1, true);
    ASSERT_TRUE(store.SaveRow(1));

    DisplayDatabaseClass displays;
    onboard::test::addFixtureDisplays(displays);
    nyxDispTrans control;
    classPFConstructor converter;
    UploadTree tree;
    DisplayUpload run(store, displays, control, converter, tree);
    tree.addNode("Lobby", "", "Lobby");
    // Handed over with its trailing slash, the form cardRoot returns in DriveRules.
    const std::string root = joinPath(base, "card") + "/";
    fs::create_directory(root);
    const bool exported = run.UploadToFlashCard("Lobby", root);
    // Runs before the result is asserted, so that a failed export still names the step that went
    // wrong.
    for (const StepNode* n : tree.ordered()) EXPECT_NE(n->picture, NodePicture::Fail) << n->key;
    ASSERT_TRUE(exported);
    // The whole listing is compared, so an extra entry in the root fails the test as well as an
    // absent folder.
    EXPECT_EQ(onboard::test::filesIn(root),
              (std::vector<std::string>{"AVI", "BMP", "CMD", "FONT", "FTEXT", "PLAY", "SCROLL",
                                        "TEXT", "WAV"}));
    // Two rows are in the store, yet one play order file is expected.
    EXPECT_EQ(onboard::test::filesIn(fs::path(root) / "PLAY"),
              (std::vector<std::string>{"PO00000.INI", "SCHEDULE.DAT", "STROBE.INI"}));
    EXPECT_EQ(
        onboard::test::filesIn(fs::path(root) / "CMD"),
        (std::vector<std::string>{"STBOFFON.CMD", "STBONOFF.CMD", "STRB_OFF.CMD", "STRB_ON.CMD"}));
    // The converted text may land in either folder, so only both being empty is a failure.
    EXPECT_FALSE(onboard::test::filesIn(fs::path(root) / "TEXT").empty() &&
                 onboard::test::filesIn(fs::path(root) / "FTEXT").empty());
    EXPECT_EQ(tree.find(addressKey("Lobby", "1") + "ID")->picture, NodePicture::Success);
    EXPECT_EQ(tree.find(displayStepKey("Lobby", "DONE"))->picture, NodePicture::Success);
    store.CurrentDisplay("Lobby");
    // Loaded although its stop passed in January 2020: a card takes expired entries, while an
    // upload to a display leaves them out and keeps their status.
    EXPECT_EQ(store.StatusCode(1), Status_Loaded);
    EXPECT_EQ(store.StatusCode(2), Status_Canceled);

    // Again, an hour later for the files each run writes anew: the strobe
    // files match their copies and are dropped; the play order and the
    // schedule file are copied again.
    for (const char* made : {"PO00000.INI", "SCHEDULE.DAT"}) {
        // Moves the card's copy back, so a file written at 10:00 now reads 9:00. Without this the
        // two runs could fall so close together that the new file and the old copy had the same
        // time and the result hung on the clock.
        const fs::path p = fs::path(root) / "PLAY" / made;
        fs::last_write_time(p, fs::last_write_time(p) - std::chrono::hours(1));
    }
    // A new tree, so the nodes read below belong to the second run alone.
    UploadTree again;
    DisplayUpload second(store, displays, control, converter, again);
    again.addNode("Lobby", "", "Lobby");
    ASSERT_TRUE(second.UploadToFlashCard("Lobby", root));
    std::vector<std::string> copied;
    // Each copied file is a child node of the TRANSFERFILES step with the file name as its text,
    // which makes the tree the record of what was copied.
    for (const StepNode* n : again.ordered())
        if (n->parent == addressKey("Lobby", "1") + "TRANSFERFILES") copied.push_back(n->text);
    for (const char* strobe : {"STRB_ON.CMD", "STROBE.INI"})
        EXPECT_EQ(std::count(copied.begin(), copied.end(), strobe), 0) << strobe;
    // Exactly one: the file must be copied again, and must not be listed twice.
    for (const char* fresh : {"PO00000.INI", "SCHEDULE.DAT"})
        EXPECT_EQ(std::count(copied.begin(), copied.end(), fresh), 1) << fresh;
    EXPECT_TRUE(boxes->shown().empty());
}

// Runs one export before and one after a plug-in is loaded; the number of text files on the card
// tells whether the plug-in had a say in the conversion.
TEST(CardExport, PreTransmitPluginsChangeWhatIsConverted) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(onboard::test::freshScheduleDatabase(joinPath(base, "db")));
    const std::string a = joinPath(base, "Two.LQ3");
    onboard::test::writePlayfile(a, {"ONE", "TWO"});
    onboard::test::addEntry(store, {"Lobby", a, makeDate(2020, 1, 1, 8, 0),
                                    makeDate(2020, 1, 31, 17, 0), kPatternWeekly, 127});
    DisplayDatabaseClass displays;
    onboard::test::addFixtureDisplays(displays);
    nyxDispTrans control;
    classPFConstructor converter;
    nyxPluginMaster host;
    // Each call has its own tree and card folder, so no file of the first run is counted in the
    // second. TEXT and FTEXT are added up because the text of a frame may go to either.
    const auto texts = [&](const std::string& card) {
        UploadTree tree;
        DisplayUpload run(store, displays, control, converter, tree);
        run.pluginHost = &host;
        tree.addNode("Lobby", "", "Lobby");
        fs::create_directories(card);
        EXPECT_TRUE(run.UploadToFlashCard("Lobby", card + "/"));
        return onboard::test::filesIn(fs::path(card) / "TEXT").size() +
               onboard::test::filesIn(fs::path(card) / "FTEXT").size();
    };
    // Two frames, ONE and TWO, and no plug-in loaded: two files.
    EXPECT_EQ(texts(joinPath(base, "plain")), 2u);
    ASSERT_TRUE(InstallPluginFile(LUMI_ONBOARD_FIXTURE));
    // Done only after the plain run, since both runs share the one host. From here the same
    // playfile must give one file instead of two.
    SetPluginLoaded("nyxFirstFrameOnly.nyxFirstFrame", true);
    EXPECT_EQ(texts(joinPath(base, "firstonly")), 1u);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST(CardExport, DriveRules) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/Data";
    fs::create_directories(folder);
    EXPECT_TRUE(IsDriveUsable(folder));
    // A file system the Linux kernel provides; it exists as a folder but cannot hold an export.
    EXPECT_FALSE(IsDriveUsable("/proc"));
    // The folder comes without a trailing slash and is returned with one.
    EXPECT_EQ(cardRoot(folder, false), folder + "/");
    // On a disk of this computer "Use Default Folders" keeps the folder, never
    // the disk's root.
    EXPECT_EQ(cardRoot(folder, true), folder + "/");
    for (const std::string& d : usableDrives()) EXPECT_NE(d, "/");
}

// The card layout goes into a system disk's root never, into a folder that
// holds other things once the user says Yes.
TEST(CardExport, TargetsThatHoldOtherThingsAreAskedAbout) {
    ScopedScriptedMessageBoxes boxes;
    // Refused with a message and no reply queued: the root of a system disk is not offered as a
    // question.
    EXPECT_FALSE(CardTargetAccepted("/"));
    ASSERT_EQ(boxes->shown().size(), 1u);
    // A search backwards from position 0 can match only at the start, so this tests how the text
    // begins and leaves the rest open.
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("/ is the root of a disk of this computer", 0), 0u);
    QTemporaryDir dir;
    const std::string card = dir.path().toStdString() + "/card/";
    fs::create_directories(card + "BMP");
    boxes->clear();
    EXPECT_TRUE(CardTargetAccepted(card));  // only a card's own folders
    EXPECT_TRUE(boxes->shown().empty());
    lumi::test::writeBytes(card + "thesis.doc", "mine");
    // The file stays where it is, so both rounds meet the same folder and the result depends on
    // the reply alone.
    for (const int answer : {vbNo, vbYes}) {
        boxes->clear();
        boxes->answer(answer);
        EXPECT_EQ(CardTargetAccepted(card), answer == vbYes);
        ASSERT_EQ(boxes->shown().size(), 1u);
        // The question must name what was found, so the user can tell whose folder it is.
        EXPECT_NE(boxes->shown()[0].prompt.find("(thesis.doc)"), std::string::npos);
    }
}

// A typed folder that is not there: made on Yes, left alone on No, and a
// folder that cannot be made is refused with the reason.
struct MissingFolderCase {
    const char* name;
    // The reply to the first question; the test itself queues the one for a refusal that follows.
    int answer;
    bool underAFile;  // its parent is a file: it cannot be made
    // Expected both as the result of CardTargetAccepted and as whether the folder exists
    // afterwards.
    bool accepted;
};
// GoogleTest finds this function by the type of its argument and prints the case's name on a
// failure instead of its raw bytes. It has to stay in the namespace of the struct.
void PrintTo(const MissingFolderCase& c, std::ostream* os) { *os << c.name; }

class CardExportMissingFolder : public ::testing::TestWithParam<MissingFolderCase> {};

TEST_P(CardExportMissingFolder, IsMadeOnYesOrRefusedWithTheReason) {
    const MissingFolderCase& c = GetParam();
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    lumi::test::writeBytes(base + "/notes.txt", "mine");
    // notes.txt is a regular file, so nothing can be made beneath it. In the other path "new" does
    // not exist either, so a Yes has to make two levels.
    const std::string folder = base + (c.underAFile ? "/notes.txt/card/" : "/new/card/");
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(c.answer);
    // Queued second, for the message that follows the Yes when the folder cannot be made.
    if (c.underAFile) boxes->answer(vbOK);
    EXPECT_EQ(CardTargetAccepted(folder), c.accepted);
    ASSERT_GE(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "The folder " + folder +
                                            " does not exist. Make it and write the card's "
                                            "folders there?");
    EXPECT_EQ(boxes->shown()[0].style, vbYesNo | vbQuestion);
    EXPECT_EQ(fs::is_directory(folder), c.accepted);
    if (c.underAFile) {
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_EQ(
            boxes->shown()[1].prompt.rfind("The folder " + folder + " could not be made: ", 0), 0u)
            << boxes->shown()[1].prompt;
        // The fixed words take 31 characters, 11 before the folder and 20 after it. A size above
        // folder + 36 therefore means that at least six characters of reason follow.
        EXPECT_GT(boxes->shown()[1].prompt.size(), folder.size() + 36);
    } else {
        EXPECT_EQ(boxes->shown().size(), 1u);
    }
}

// The case names become part of the test names, so they must be unique and hold only characters
// GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Answers, CardExportMissingFolder,
                         ::testing::Values(MissingFolderCase{"yesMakesIt", vbYes, false, true},
                                           MissingFolderCase{"noLeavesIt", vbNo, false, false},
                                           MissingFolderCase{"yesUnderAFileSaysWhy", vbYes, true,
                                                             false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without "Use Default Folders" the folder is typed or chosen with Browse.
TEST(CardExportWindow, BrowseChoosesTheFolder) {
    QTemporaryDir dir;
    const std::string chosen = dir.path().toStdString() + "/Chosen";
    fs::create_directories(chosen);
    std::string caption;
    // Stands in for the folder dialog and notes the caption it was given. It refers to local
    // variables of this test, so it must be taken out again before they go.
    clsSpecialFolder::setChooser(
        [&](QWidget*, const std::string& c, const std::string&) -> std::optional<std::string> {
            caption = c;
            return chosen;
        });
    frmTransmissionUpdate w;
    w.show();
    w.showDrivePanel(dir.path().toStdString());
    auto* browse = findNamed<QPushButton>(&w, "cmdBrowse");
    ASSERT_NE(browse, nullptr);
    // "Use Default Folders" is on at first, and Browse shows only once it is switched off.
    EXPECT_FALSE(browse->isVisible());
    findNamed<QCheckBox>(&w, "chkDefaultFolder")->setChecked(false);
    EXPECT_TRUE(browse->isVisible());
    browse->click();
    EXPECT_EQ(caption, "Choose the folder to export to:");
    EXPECT_EQ(findNamed<QLineEdit>(&w, "Dir1")->text().toStdString(), chosen);
    lumi::test::saveScreenshot(w, "onboard-card-folder-browse");
    clsSpecialFolder::setChooser({});
}

// A folder the user declined to make is not stored; a stored folder gone
// since opens the drive panel on another choice, saying why, and the window
// may be closed.
TEST(CardExportWindow, AFolderDeclinedIsNotStoredAndAGoneOneIsOfferedWithTheReason) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(onboard::test::freshScheduleDatabase(joinPath(base, "db")));
    DisplayDatabaseClass displays;
    onboard::test::addFixtureDisplays(displays);
    const std::string used = joinPath(base, "used");
    fs::create_directories(used);
    // This folder exists for now, so the first window finds a usable one; it also differs from the
    // folder declined below, which makes a wrong store visible.
    SetRegValue("Lumicue3", "Settings", "RZ4Folder", used);

    const std::string gone = joinPath(base, "gone/card");
    {
        // This window lives only inside the block, so it is gone before the folder is removed and
        // the second window reads the setting.
        frmTransmissionUpdate w;
        w.obSchedule = &store;
        w.obDisplays = &displays;
        // The target, store, displays and names are set before show(), because the window starts
        // its work without a click once it is shown.
        w.SendToCF(true);
        w.obChosenDisplays = "Lobby";
        w.show();
        ASSERT_TRUE(onboard::test::eventuallyTrue(
            [&] { return findNamed<QPushButton>(&w, "cmdClose")->isEnabled(); }, 20000));
        findNamed<QCheckBox>(&w, "chkDefaultFolder")->setChecked(false);
        findNamed<QLineEdit>(&w, "Dir1")->setText(QString::fromStdString(gone));
        // Queued before the click, since the question is asked while the click is handled.
        boxes->answer(vbNo);
        findNamed<QPushButton>(&w, "cmdOK")->click();
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].prompt.rfind("The folder " + gone, 0), 0u);
        // Still the earlier folder: the declined one did not replace it.
        EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "RZ4Folder", ""), used);
        EXPECT_FALSE(fs::exists(gone));
        // The panel is there again for another choice.
        EXPECT_TRUE(findNamed<QWidget>(&w, "picChooseDestination")->isVisible());
        w.close();
    }

    // The folder used last has gone since.
    fs::remove_all(used);
    frmTransmissionUpdate w;
    w.obSchedule = &store;
    w.obDisplays = &displays;
    w.SendToCF(true);
    w.obChosenDisplays = "Lobby";
    w.show();
    auto* panel = findNamed<QWidget>(&w, "picChooseDestination");
    // No click leads here: the panel opens by itself because the stored folder no longer exists.
    ASSERT_TRUE(onboard::test::eventuallyTrue([&] { return panel->isVisible(); }, 20000));
    auto* why = findNamed<QLabel>(&w, "lblWhy");
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text().toStdString(), "The folder " + used +
                                             " used last is not there. Choose the drive or "
                                             "folder to export to.");
    EXPECT_NE(findNamed<QLineEdit>(&w, "Dir1")->text().toStdString(), used);
    EXPECT_TRUE(findNamed<QPushButton>(&w, "cmdClose")->isEnabled());
    lumi::test::saveScreenshot(w, "onboard-card-folder-gone");
    // Still the single question of the first window: the second gives its reason in the label and
    // opens no box.
    EXPECT_EQ(boxes->shown().size(), 1u);
}
