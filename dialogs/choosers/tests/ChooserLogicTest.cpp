// The choosers below their windows: rename rules, copy names, group
// renumbering, the Print All text, firmware versions, the properties texts,
// the multi chooser's selection line, mode filters and group ticks, the
// display chooser's shortcut and fallbacks, and the new/open dialog's rules.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/playfile/FrameInfoClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "dialogs/choosers/DisplayChooser.h"
#include "dialogs/choosers/DisplayGroupStore.h"
#include "dialogs/choosers/DisplayListCommands.h"
#include "dialogs/choosers/LegacyImporter.h"
#include "dialogs/choosers/MultiDisplayChooser.h"
#include "dialogs/choosers/NewOpenPlayfile.h"
#include "dialogs/choosers/PlayfileProperties.h"
#include "dialogs/choosers/tests/ChooserTestSupport.h"
#include "platform/MessageBox.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using choosers::test::DisplaySpec;
using choosers::test::groupsText;
using choosers::test::storedNames;
using choosers::test::writeDisplays;

// The same reset runs before and after each test, so displays, groups and remembered choices that
// one test stores in the settings do not reach the next one.
class ChooserLogic : public ::testing::Test {
  protected:
    void SetUp() override { choosers::test::resetChooserSettings(); }
    void TearDown() override { choosers::test::resetChooserSettings(); }
};

// ---- firmware versions -----------------------------------------------------------------

TEST(FirmwareVersion, NumbersOfTexts) {
    // The digits of a text are joined and everything between them is dropped: "HSC 2.17 Herald"
    // gives 217, "v 1 2 3 end" gives 123, and the leading zeros of "ZPL0.0.9x" vanish to leave 9.
    // The texts with a single digit, "A5" and "7", are expected to give 0, while the two digits of
    // "ab12" count.
    struct Case {
        const char* text;
        int32_t version;
    } cases[] = {{"HSC0217.SHX", 217},
                 {"HSC 2.17 Herald\r\n", 217},
                 {"A5", 0},
                 {"", 0},
                 {"ZPL0.0.9x", 9},
                 {"ab12", 12},
                 {"v 1 2 3 end", 123},
                 {"no digits", 0},
                 {"7", 0},
                 {"ORB0300beta.SHX", 300}};
    for (const Case& c : cases) EXPECT_EQ(FirmwareVersionNumber(c.text), c.version) << c.text;
}

// The search has to combine three conditions: the prefix, the .SHX extension and the highest
// version. HSC0400.BIN has a higher number but the wrong extension, and HMC0999.SHX the wrong
// prefix, so 301 beats 217.
TEST(FirmwareVersion, PrefixesAndBestFile) {
    EXPECT_EQ(FirmwarePrefix(16), "ZPL");
    EXPECT_EQ(FirmwarePrefix(48), "HSC");
    EXPECT_EQ(FirmwarePrefix(80), "HMC");
    EXPECT_EQ(FirmwarePrefix(128), "GRD");
    EXPECT_EQ(FirmwarePrefix(32), "ORB");
    EXPECT_EQ(FirmwarePrefix(164), "xxx");
    const auto dir = lumi::test::makeTempDir("firmware");
    for (const char* name : {"HSC0217.SHX", "hsc0301.shx", "HSC0400.BIN", "HMC0999.SHX"})
        lumi::test::writeBytes(dir / name, "x");
    const BestFirmware best = FindBestFirmware(dir.string(), "HSC");
    // Prefix and extension match without regard to case, and the name comes back spelled as it is
    // on disk.
    EXPECT_EQ(best.fileName, "hsc0301.shx");
    EXPECT_EQ(best.version, 301);
    EXPECT_EQ(FindBestFirmware(dir.string(), "xxx").version, 0);
    // A folder that does not exist gives an empty name, just as if no file matched, rather than an
    // exception.
    EXPECT_EQ(FindBestFirmware((dir / "none").string(), "HSC").fileName, "");
}

// ---- playfile properties -----------------------------------------------------------------

TEST(PlayfileProperties, PlayTimeTexts) {
    // Hours and minutes are left out when they are zero, so 36003000 ms reads "10h 03sec", while
    // the seconds are always there with two digits. The last four rows pin the rounding: a half
    // goes to the even second, so 1500 and 2500 both give 02, and 3500 gives 04.
    struct Case {
        int32_t ms;
        const char* text;
    } cases[] = {{0, "00sec"},
                 {5000, "05sec"},
                 {65000, "1min 05sec"},
                 {3600000, "1h 00sec"},
                 {3725000, "1h 02min 05sec"},
                 {36003000, "10h 03sec"},
                 {1500, "02sec"},
                 {2500, "02sec"},
                 {3499, "03sec"},
                 {3500, "04sec"}};
    for (const Case& c : cases) EXPECT_EQ(PlayTimeText(c.ms), c.text) << c.ms;
    // Milliseconds become seconds with no trailing zeros and, for whole seconds, no decimal point.
    EXPECT_EQ(DelaySecondsText(2500), "2.5");
    EXPECT_EQ(DelaySecondsText(3000), "3");
    EXPECT_EQ(DelaySecondsText(1234), "1.234");
    EXPECT_EQ(DelaySecondsText(0), "0");
}

// Builds four frames of types 1, 2, 2 and 0 and checks the texts calculated from them. The frame
// of type 0 is not a used frame, so neither its count nor its delay may reach the totals.
TEST(PlayfileProperties, LabelsOfAPlayfile) {
    FrameInfoClass pf;
    pf.TotalFrames(4);
    const int types[] = {1, 2, 2, 0};
    // Frames are numbered from 1 and the types array from 0, hence f - 1. The unused fourth frame
    // gets a large delay on purpose: the three used ones add up to 3 * 617 = 1851 ms, the 1.851
    // seconds expected below, and a wrongly counted 9000 would show at once.
    for (int16_t f = 1; f <= 4; ++f) {
        pf.CurrentFrame(f);
        pf.FrameType(types[f - 1]);
        pf.DelayTime(f == 4 ? 9000 : 617);
    }
    DisplayDatabaseClass display;
    display.CurrentDisplayNumber(1);
    const auto labels = CalculateNumbers(pf, display);
    EXPECT_STREQ(labels[1].control, "lblTotalNumberOfValidPlaylines");
    EXPECT_EQ(labels[1].text, "Total Number Of Used Frames: 3 frames!");
    EXPECT_EQ(labels[2].text, "Total Number Of Graphic Only Frames: 1 frames!");
    EXPECT_EQ(labels[3].text, "Total Number Of Text Only Frames: 2 frames!");
    EXPECT_EQ(labels[4].text, "Total Number Of Graphic/Text Frames: 0 frames!");
    EXPECT_EQ(labels[5].text, "Total Number Of Command File Frames: 0 frames!");
    EXPECT_EQ(labels[6].text, "Total Amount Of Delay Time: 1.851 seconds!");
    // Only the start and the end of the play time are pinned, so the test does not depend on how
    // the approximation is worked out for this display.
    EXPECT_EQ(labels[7].text.rfind("Approximate Play Time : ", 0), 0u);
    EXPECT_EQ(labels[7].text.substr(labels[7].text.size() - 3), "sec");
}

// ---- saved display groups ------------------------------------------------------------------

TEST_F(ChooserLogic, GroupsSaveOverwriteRenameDelete) {
    DisplayGroupStore::save("North", {"A", "B", "C"}, 0);
    EXPECT_EQ(groupsText(), "North=3:A,B,C;");
    // The third argument is the member count stored before the save, here 3, found under a
    // differently cased name. The new list has two members, so the old value North-3 must be
    // removed; otherwise it would stay behind as surplus.
    DisplayGroupStore::save("North", {"B", "C"}, DisplayGroupStore::count("north"));
    EXPECT_EQ(groupsText(), "North=2:B,C;");
    EXPECT_EQ(GetRegValue("Lumicue3", "MultipleLocationData", "North-3", "<gone>"), "<gone>");
    DisplayGroupStore::save("South", {"A"}, 0);
    // A name held by another group is refused. An empty or identical name changes nothing, yet a
    // change of case alone is a real rename: the group is then listed under its new spelling,
    // after South.
    EXPECT_EQ(DisplayGroupStore::rename("North", "South"), GroupRenameResult::InUse);
    EXPECT_EQ(DisplayGroupStore::rename("North", ""), GroupRenameResult::Unchanged);
    EXPECT_EQ(DisplayGroupStore::rename("North", "North"), GroupRenameResult::Unchanged);
    EXPECT_EQ(DisplayGroupStore::rename("North", "NORTH"), GroupRenameResult::Renamed);
    EXPECT_EQ(groupsText(), "South=1:A;NORTH=2:B,C;");
    DisplayGroupStore::remove("south");
    EXPECT_EQ(groupsText(), "NORTH=2:B,C;");
}

TEST_F(ChooserLogic, DeletedDisplayLeavesItsGroupsRenumbered) {
    // Each row saves the groups in "before", removes one display from all of them and compares the
    // whole store. Members behind the gap move up and the count shrinks, a group that loses its
    // last member disappears, and a member listed twice goes twice. Member names compare with
    // case, so removing "B" leaves "b". The group "North-1" looks like a member value's name,
    // which is the group name, a dash and a number, and must still be read as a group.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::string>>> before;
        const char* removed;
        const char* after;
    } cases[] = {
        {"middle member", {{"G", {"A", "B", "C"}}}, "B", "G=2:A,C;"},
        {"only member", {{"G", {"B"}}, {"H", {"A"}}}, "B", "H=1:A;"},
        {"two groups", {{"G", {"B", "A"}}, {"H", {"A", "B", "C"}}}, "B", "G=1:A;H=2:A,C;"},
        {"twice in one group", {{"G", {"B", "A", "B"}}}, "B", "G=1:A;"},
        {"case counts", {{"G", {"b", "A"}}}, "B", "G=2:b,A;"},
        {"dash in the name", {{"North-1", {"A", "B"}}}, "A", "North-1=1:B;"},
    };
    for (const Case& c : cases) {
        // The rows reuse the group names G and H, so without this reset the groups of one row
        // would show up in the text of the next.
        choosers::test::resetChooserSettings();
        for (const auto& [group, members] : c.before) DisplayGroupStore::save(group, members, 0);
        DisplayGroupStore::removeMember(c.removed);
        EXPECT_EQ(groupsText(), c.after) << c.name;
    }
}

// ---- rename, duplicate, delete ---------------------------------------------------------

TEST_F(ChooserLogic, RenameRules) {
    // Message boxes are recorded here instead of shown, so each row can check both that a refusal
    // speaks and that an accepted or ignored name stays silent.
    ScopedScriptedMessageBoxes boxes;
    const std::string fifty(50, 'n');
    // Fifty characters are still accepted; the fifty-first brings the message and asks for the
    // edit to start again, which no other row does. Names in use compare without case, so "HALL"
    // collides with Hall. Separators are stripped first, turning "Main,Hall|1" into "MainHall1";
    // if nothing is left, the old name stays without a message. A name that is only a number gets
    // a # appended.
    struct Case {
        const char* name;
        std::string typed;
        const char* message;  // "" for none
        bool restart;
        std::string stored;  // the Lobby row's name afterwards
    } cases[] = {
        {"fifty characters", fifty, "", false, fifty},
        {"fifty-one", fifty + "x", "Display name must be less than 50 characters", true, "Lobby"},
        {"only case", "LOBBY", "", false, "Lobby"},
        {"another's name", "HALL", "Display name is already in use!", false, "Lobby"},
        {"stripped", "Main,Hall|1", "", false, "MainHall1"},
        {"only separators", ",;\"|", "", false, "Lobby"},
        {"empty", "", "", false, "Lobby"},
        {"a number", "12", "", false, "12#"},
    };
    for (const Case& c : cases) {
        // Each row starts again from the same two displays and the same group, because the row
        // before may have renamed Lobby in both places.
        writeDisplays({{"Lobby"}, {"Hall"}});
        DisplayGroupStore::save("G", {"Lobby", "Hall"}, 0);
        boxes->clear();
        DisplayDatabaseClass list;
        ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
        DisplayListCommands commands(list);
        ASSERT_TRUE(commands.mnuEdit_Rename_Click());
        // The edit comes in two steps: BeforeLabelEdit hands over the old name, and AfterLabelEdit
        // gets only the typed text, so the second depends on the first to know which display is
        // meant.
        commands.BeforeLabelEdit(std::string("Lobby"));
        const RenameOutcome out = commands.AfterLabelEdit(c.typed);
        EXPECT_EQ(out.restartEdit, c.restart) << c.name;
        // An empty message in the table means that no box may appear at all.
        if (*c.message) {
            ASSERT_EQ(boxes->shown().size(), 1u) << c.name;
            EXPECT_EQ(boxes->shown()[0].prompt, c.message);
            EXPECT_EQ(boxes->shown()[0].title, "Display Rename Error");
        } else {
            EXPECT_TRUE(boxes->shown().empty()) << c.name;
        }
        EXPECT_EQ(storedNames(), (std::vector<std::string>{c.stored, "Hall"})) << c.name;
        // The groups follow the name as the list stored it.
        EXPECT_EQ(groupsText(), "G=2:" + c.stored + ",Hall;") << c.name;
        // The stored name is compared only after a real rename; rows that leave Lobby as it was
        // are covered by the check of the file above.
        if (out.renamed) {
            EXPECT_EQ(out.storedName, c.stored);
        }
    }
}

// The groups may follow a rename only once the display file has been written. If the write fails,
// the file's list in memory and the groups must both still say Lobby, or the group would name a
// display that does not exist.
TEST_F(ChooserLogic, RenameStopsWhenTheDisplayFileCannotBeWritten) {
    writeDisplays({{"Lobby"}});
    DisplayGroupStore::save("G", {"Lobby"}, 0);
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    // The file's place becomes a folder: the write fails.
    const auto blocked = lumi::test::makeTempDir("blocked") / "Displays.dat";
    // Displays.dat becomes a folder with another folder inside, so it can be neither opened for
    // writing nor simply replaced by a file. The list was read before the path is switched, so
    // only the write meets the obstacle.
    std::filesystem::create_directories(blocked / "sub");
    SetRegValue("Lumicue3", "Settings", "AppPath", blocked.parent_path().string());
    ScopedScriptedMessageBoxes boxes;
    DisplayListCommands commands(list);
    commands.BeforeLabelEdit(std::string("Lobby"));
    const RenameOutcome out = commands.AfterLabelEdit("Hall");
    // The path goes back to the test folder as soon as the rename has returned, before anything
    // else looks for the display file.
    SetRegValue("Lumicue3", "Settings", "AppPath", lumi::test::testRoot().string() + "/app");
    EXPECT_FALSE(out.renamed);
    EXPECT_FALSE(boxes->shown().empty());  // the display list said why
    EXPECT_EQ(groupsText(), "G=1:Lobby;");
    // The list in memory must have taken its change back too, not just the file.
    list.CurrentDisplayNumber(1);
    EXPECT_EQ(list.DisplayName(), "Lobby");
}

// The first copy is "Copy of" the name and later ones carry a number starting at 2. Both are taken
// for Lobby, the second in other letter case, so the first free name is "Copy (3) of Lobby". The
// copy is added at the end of the list, and without a selected display there is no copy and no
// name.
TEST_F(ChooserLogic, DuplicateNamesTheFirstFreeCopy) {
    writeDisplays({{"Lobby"}, {"Copy of Lobby"}, {"COPY (2) OF LOBBY"}});
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    DisplayListCommands commands(list);
    EXPECT_EQ(commands.copyName("Hall"), "Copy of Hall");
    EXPECT_EQ(commands.mnuDuplicate_Click(std::string("Lobby")), "Copy (3) of Lobby");
    EXPECT_EQ(storedNames().back(), "Copy (3) of Lobby");
    EXPECT_EQ(commands.mnuDuplicate_Click(std::nullopt), std::nullopt);
}

TEST_F(ChooserLogic, DeleteAsksThenWritesThenLeavesTheGroups) {
    writeDisplays({{"Lobby"}, {"Hall"}, {"Side"}});
    DisplayGroupStore::save("G", {"Lobby", "Hall", "Side"}, 0);
    DisplayGroupStore::save("H", {"Hall"}, 0);
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    DisplayListCommands commands(list);
    ScopedScriptedMessageBoxes boxes;
    // Answers are queued before the call that asks, since the scripted box replies at once. After
    // No the display must survive, which the later deletion of the same Hall depends on.
    boxes->answer(vbNo);
    EXPECT_FALSE(commands.mnuEditDelete_Click(std::string("Hall")));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Are you sure you want to delete existing Display Configuration?");
    EXPECT_EQ(boxes->shown()[0].title, "Display Notification");
    EXPECT_EQ(boxes->shown()[0].style, vbYesNo + vbCritical);
    boxes->answer(vbYes);
    // The display is found without case, but group members are removed by exact spelling, so the
    // deletion has to pass on the stored "Hall" and not the given "hall". G shrinks to two members
    // and H, which held only Hall, disappears.
    EXPECT_TRUE(commands.mnuEditDelete_Click(std::string("hall")));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Lobby", "Side"}));
    EXPECT_EQ(groupsText(), "G=2:Lobby,Side;");
    // The last display: the list holds none afterwards.
    boxes->answer(vbYes);
    EXPECT_TRUE(commands.mnuEditDelete_Click(std::string("Lobby")));
    boxes->answer(vbYes);
    EXPECT_TRUE(commands.mnuEditDelete_Click(std::string("Side")));
    EXPECT_TRUE(storedNames().empty());
    EXPECT_EQ(groupsText(), "");
}

TEST_F(ChooserLogic, EditAndQueryOpenTheInformationDialogsOnTheDisplay) {
    writeDisplays({{"Lobby"}, {"Hall"}});
    DisplayDatabaseClass list;
    ASSERT_TRUE(list.RetrieveAllDisplayInfoFromDisk());
    std::vector<std::string> opened;
    // The dialog hooks are shared by the whole program, so the old ones are kept and put back at
    // the end. The lambdas refer to the local list "opened"; left installed, they would point at a
    // variable that is gone once the test ends.
    DisplayInfoDialogs saved = displayInfoDialogs();
    displayInfoDialogs().editOptions = [&](DisplayDatabaseClass& d) {
        opened.push_back("edit " + d.DisplayName());
        d.DisplayWidth(200);
    };
    displayInfoDialogs().queryDisplay = [&](DisplayDatabaseClass& d) {
        opened.push_back("query " + d.DisplayName());
    };
    DisplayListCommands commands(list);
    // The edit returns the display's number, counted from 1, so Hall is 2. Without a selection it
    // returns -1 and opens nothing, which is why "opened" holds just two entries at the end.
    EXPECT_EQ(commands.mnuEdit_Edit_Click(std::string("hall")), 2);
    commands.mnuEdit_QueryDisplay_Click(std::string("LOBBY"));
    EXPECT_EQ(commands.mnuEdit_Edit_Click(std::nullopt), -1);
    displayInfoDialogs() = saved;
    EXPECT_EQ(opened, (std::vector<std::string>{"edit Hall", "query Lobby"}));
}

// Twenty-two rows are the smallest list that brings a second header: rows 1 to 21 follow the first
// one, and row 22 comes after the repeat.
TEST(PrintAll, HeaderBeforeThe22ndRowAndTabs) {
    std::vector<DisplayRowTexts> rows;
    for (int i = 1; i <= 22; ++i)
        rows.push_back({"D" + std::to_string(i), i == 1 ? "Herald Single Color" : "Gridon", "16",
                        "96", "Direct Connect", "/dev/ttyS0:19200", "1,2"});
    // A text is 100 twips a character.
    const auto runs = DisplayListCommands::PrintAllText(
        rows, [](const std::string& t) { return static_cast<int>(t.size()) * 100; });
    const std::string text = DisplayListCommands::plainText(runs);
    const std::string header =
        "Display Name/Display Type\tHeight\tWidth\tConnection Method\tID\tConnection Info\t\n" +
        std::string(82, '=') + "\n\n";
    // rfind with position 0 can match only at the very start, so this says that the text begins
    // with the header.
    EXPECT_EQ(text.rfind(header, 0), 0u);
    // "Herald Single Color": 1900 twips, 3 - 3 = 0 more tabs; "Gridon": 600, 2 more;
    // "Direct Connect": 1400 twips, 2 - 2 = 0 more.
    EXPECT_NE(
        text.find("D1\t\nHerald Single Color\t16\t96\tDirect Connect\t1,2\t/dev/ttyS0:19200\t\n\n"),
        std::string::npos);
    EXPECT_NE(text.find("D2\t\nGridon\t\t\t16\t96\tDirect Connect\t1,2\t/dev/ttyS0:19200\t\n\n"),
              std::string::npos);
    // Searching from position 1 skips the header at the start. The repeat is preceded by a
    // newline, and the search for newline, header and D22 finds that newline, one position before
    // the header itself, hence second - 1.
    const auto second = text.find(header, 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(text.find("D21\t"), second);
    EXPECT_EQ(text.find("\n" + header + "D22\t"), second - 1);
    EXPECT_EQ(text.find(header, second + 1), std::string::npos);
    // Names are bold, nothing else.
    for (const PrintRun& r : runs)
        EXPECT_EQ(r.bold, r.text.size() > 1 && r.text[0] == 'D' && r.text.back() == '\t' &&
                              r.text.find('\n') == std::string::npos)
            << r.text;
    // An empty list still prints the header, once.
    EXPECT_EQ(DisplayListCommands::plainText(
                  DisplayListCommands::PrintAllText({}, [](const std::string&) { return 0; })),
              header);
}

TEST(SortState, NewColumnAscendsSameColumnFlips) {
    SortState s;
    s.ColumnClick(2);
    EXPECT_EQ(s.column, 2);
    EXPECT_TRUE(s.ascending);
    s.ColumnClick(2);
    EXPECT_FALSE(s.ascending);
    // Column 2 is descending at this point, so this shows that a new column does not inherit the
    // direction of the old one.
    s.ColumnClick(3);
    EXPECT_TRUE(s.ascending);
}

// ---- multiple-display chooser --------------------------------------------------------

TEST_F(ChooserLogic, SelectionLineAndModeFilters) {
    // The four displays are chosen so that each filter leaves a different set. The RZ4 filter
    // keeps the ones whose second value is 164 or 161. RemoveGroupAddresses drops Lobby, whose
    // address is 205 alone, but keeps Hall, whose "1,205" holds another address as well. With both
    // filters against them, only Side remains.
    writeDisplays({{"Lobby", "48", "205"},
                   {"Hall", "164", "1,205"},
                   {"Side", "48", ""},
                   {"Roof", "161", "1"}});
    struct Case {
        MultiMode mode;
        std::vector<std::string> rows;
    } cases[] = {{MultiMode::All, {"Lobby", "Hall", "Side", "Roof"}},
                 {MultiMode::NoGroup, {"Hall", "Side", "Roof"}},
                 {MultiMode::RZ4Only, {"Hall", "Roof"}},
                 {MultiMode::NoGroupNoRZ4, {"Side"}}};
    for (const Case& c : cases) {
        // The names of an earlier choice are separated by character 255. "lobby" ticks Lobby
        // despite its case, and "Nowhere" matches no row and is ignored.
        MultiDisplayChooser chooser(nullptr, std::string("lobby") + char(255) + "Nowhere");
        chooser.LoadDisplayList(c.mode == MultiMode::RZ4Only, c.mode == MultiMode::NoGroupNoRZ4);
        // The group addresses are taken out of the rows already loaded, so this call has to follow
        // LoadDisplayList.
        if (c.mode == MultiMode::NoGroup || c.mode == MultiMode::NoGroupNoRZ4)
            chooser.RemoveGroupAddresses();
        std::vector<std::string> names;
        for (const auto& r : chooser.rows()) names.push_back(r.texts[0]);
        EXPECT_EQ(names, c.rows) << static_cast<int>(c.mode);
        // Lobby is the only name that can be ticked, and the other three modes hide it, so their
        // line must report no selection rather than count a hidden display.
        if (c.mode == MultiMode::All) {
            EXPECT_EQ(chooser.selectionLine(), "You have one display selected");
            EXPECT_TRUE(chooser.rows()[0].ticked);
        } else {
            EXPECT_EQ(chooser.selectionLine(), "You do not have any displays selected!");
        }
    }
    MultiDisplayChooser chooser(nullptr, "");
    chooser.LoadDisplayList(false, false);
    chooser.tickDisplay(1, true);
    chooser.tickDisplay(2, true);
    EXPECT_EQ(chooser.selectionLine(), "You have 2 displays selected");
    chooser.SelectAll(true);
    EXPECT_EQ(chooser.selectionLine(), "All of the display(s) are selected");
    chooser.SelectAll(false);
    ScopedScriptedMessageBoxes boxes;
    // With nothing ticked, OK gives no result and says why; the chooser stays usable, and the
    // ticks below are made on the same object.
    EXPECT_EQ(chooser.OK(), std::nullopt);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You must select a Display for Transmission!");
    // Roof is ticked before Lobby on purpose: the result follows the order of the list, not of the
    // clicks. It is joined with commas for the caller but stored with character 255 between the
    // names.
    chooser.tickDisplay(3, true);
    chooser.tickDisplay(0, true);
    EXPECT_EQ(chooser.OK(), "Lobby,Roof");
    EXPECT_EQ(GetRegValue("LumicueLite", "Display", "Recent", ""),
              std::string("Lobby") + char(255) + "Roof");
    // The stored choice ticks the next opening, a comma list ticks nothing.
    MultiDisplayChooser again(nullptr, "");
    again.LoadDisplayList(false, false);
    EXPECT_EQ(again.selectionLine(), "You have 2 displays selected");
    // A comma does not separate names here, so "Lobby,Roof" is looked up as one name that no
    // display has.
    MultiDisplayChooser commas(nullptr, "Lobby,Roof");
    commas.LoadDisplayList(false, false);
    EXPECT_EQ(commas.selectionLine(), "You do not have any displays selected!");
}

TEST_F(ChooserLogic, GroupTicksUnionAndHiddenMembers) {
    writeDisplays({{"Lobby"}, {"Hall"}, {"Side"}, {"Roof", "164"}});
    DisplayGroupStore::save("Front", {"Lobby", "Hall"}, 0);
    DisplayGroupStore::save("Back", {"Side", "Roof"}, 0);
    DisplayGroupStore::save("Top", {"Roof"}, 0);
    MultiDisplayChooser chooser(nullptr, "");
    chooser.LoadDisplayList(false, true);  // Roof hidden
    ASSERT_EQ(chooser.groups().size(), 3u);
    for (const auto& g : chooser.groups()) EXPECT_FALSE(g.ticked);
    // Writes the ticks as digits, displays before the slash and groups after it: "110/100" means
    // Lobby and Hall ticked, and of the groups only Front.
    auto ticks = [&] {
        std::string t;
        for (const auto& r : chooser.rows()) t += r.ticked ? '1' : '0';
        t += '/';
        for (const auto& g : chooser.groups()) t += g.ticked ? '1' : '0';
        return t;
    };
    chooser.tickGroup(0, true);  // Front
    EXPECT_EQ(ticks(), "110/100");
    chooser.tickGroup(1, true);  // Back: Side, and Roof is not listed
    EXPECT_EQ(ticks(), "111/110");
    // Unticking Front leaves what the groups still ticked ask for, here only Side from Back.
    chooser.tickGroup(0, false);
    EXPECT_EQ(ticks(), "001/010");
    // A hand tick brings the group ticks up to date: Top has no listed member.
    chooser.tickDisplay(0, true);
    // Each group is now judged by its listed members. Front lacks Hall and is off; Back has only
    // Side in the list and is on; Top has none listed, so nothing is missing and it counts as
    // ticked. Ticking groups above did not do this, which is why Top was still 0 there.
    EXPECT_EQ(ticks(), "101/011");
    chooser.tickDisplay(1, true);
    EXPECT_EQ(ticks(), "111/111");
}

TEST_F(ChooserLogic, SavingAGroupOverAnotherLeavesNoSurplus) {
    writeDisplays({{"Lobby"}, {"Hall"}, {"Side"}});
    MultiDisplayChooser chooser(nullptr, "");
    chooser.LoadDisplayList(false, false);
    ScopedScriptedMessageBoxes boxes;
    // The callback stands for the name dialog and returns the group name and the member count it
    // had before. With no display ticked the message comes instead, and the group "Never" must not
    // appear in the store, as the next comparison shows.
    chooser.SaveGroup([] { return std::make_pair(std::string("Never"), 0); });
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "You do not have any displays selected!");
    chooser.SelectAll(true);
    chooser.SaveGroup([] { return std::make_pair(std::string("All"), 0); });
    EXPECT_EQ(groupsText(), "All=3:Lobby,Hall,Side;");
    EXPECT_TRUE(chooser.groups()[0].ticked);
    chooser.tickDisplay(0, false);
    // The old count 3 goes along with the name, so the third member value is cleared when only
    // Hall and Side are saved.
    chooser.SaveGroup([] { return std::make_pair(std::string("All"), 3); });
    EXPECT_EQ(groupsText(), "All=2:Hall,Side;");
    // An empty name means that nothing is to be saved; the stored group stays as it was.
    chooser.SaveGroup([] { return std::make_pair(std::string(), 0); });
    EXPECT_EQ(groupsText(), "All=2:Hall,Side;");
    EXPECT_FALSE(chooser.RenameGroup(0, ""));
    EXPECT_EQ(chooser.groups()[0].group.name, "All");
    EXPECT_TRUE(chooser.RenameGroup(0, "Pair"));
    EXPECT_EQ(groupsText(), "Pair=2:Hall,Side;");
    boxes->answer(vbYes);
    chooser.DeleteGroups({0});
    EXPECT_EQ(groupsText(), "");
    // Deleting a group removes only the grouping, and all three displays stay in the file.
    EXPECT_EQ(storedNames().size(), 3u);
}

// ---- the display chooser ----------------------------------------------------------------

// A host whose dialog acts through a script and whose wizard adds displays.
struct ScriptedHost : DisplayChooserHost {
    // Has to be set before each run: calling an empty std::function throws.
    std::function<void(DisplayChooser&)> dialog;
    // True stands for a cancelled wizard. A run beyond the end of this list makes at() throw, so a
    // loop that starts the wizard too often fails instead of going on.
    std::vector<bool> wizardCancels;  // one per run
    int shows = 0, unloads = 0, wizards = 0;
    // Plays the part of the window's lifetime. Load runs on the first show and again only after an
    // unload, so a chooser that is merely shown again keeps its old rows.
    bool loaded = false;
    void showDialog(DisplayChooser& c, int) override {
        ++shows;
        if (!loaded) c.Load({});
        loaded = true;
        dialog(c);
    }
    void unloadDialog() override {
        ++unloads;
        loaded = false;
    }
    bool runWizard() override {
        // The counter is raised after its use as an index, so the first run reads entry 0 but
        // names its display New1.
        const bool cancel = wizardCancels.at(static_cast<std::size_t>(wizards++));
        if (!cancel) {
            // A fresh list is read from disk for each run, so New2 is added behind New1 instead of
            // replacing it.
            DisplayDatabaseClass db;
            (void)db.RetrieveAllDisplayInfoFromDisk();
            const std::string name = "New" + std::to_string(wizards);
            (void)db.AddNewDisplay(name);
            std::string file = "Displays.dat";
            EXPECT_TRUE(db.WriteAllDisplaysToDisk(file));
            // Remembering the new display is what makes the reloaded chooser preselect it.
            DisplayChooser::SetLastDisplay(name);
        }
        return cancel;
    }
};

// The shortcut needs both the stored choice not to show the dialog and CheckForShowNextTime on the
// chooser, plus a last display that still exists. The display is found without case, and the
// result carries the name as it was remembered, "HALL".
TEST_F(ChooserLogic, ShortcutTakesTheLastDisplayWithoutAWindow) {
    writeDisplays({{"Lobby"}, {"Hall"}});
    DisplayChooser::SetLastDisplay("HALL");
    DisplayChooser::SetShowNextTime(false);
    DisplayChooser chooser;
    chooser.CheckForShowNextTime(true);
    ScriptedHost host;
    host.dialog = [](DisplayChooser&) { FAIL() << "no window expected"; };
    auto r = RunDisplayChooser(chooser, host, 1, false);
    EXPECT_TRUE(r.displayChosen);
    EXPECT_EQ(r.chosenDisplayName, "HALL");
    EXPECT_FALSE(chooser.Cancelled());
    // A last display that is gone: the dialog opens, its first row preselected,
    // and its activation takes it.
    DisplayChooser::SetLastDisplay("Gone");
    // The first row is only a stand-by selection and not marked as current, since the remembered
    // display is missing. Form_Activate answering true tells the window to press OK for the user.
    host.dialog = [](DisplayChooser& c) {
        EXPECT_EQ(c.selectedRow(), 0);
        EXPECT_FALSE(c.rows()[0].current);
        ASSERT_TRUE(c.Form_Activate(true));
        EXPECT_TRUE(c.OKButton_Click(c.rows()[c.selectedRow()].texts[0]));
    };
    r = RunDisplayChooser(chooser, host, 1, false);
    EXPECT_EQ(r.chosenDisplayName, "Lobby");
    EXPECT_EQ(DisplayChooser::GetLastDisplay(), "Lobby");
    // Without CheckForShowNextTime the dialog always opens and waits.
    DisplayChooser plain;
    host.dialog = [](DisplayChooser& c) { EXPECT_FALSE(c.Form_Activate(true)); };
    // The host still counts its window as loaded from the run before. Without this, showDialog
    // would skip Load and the new chooser would have no rows.
    host.loaded = false;
    (void)RunDisplayChooser(plain, host, 1, false);
}

TEST_F(ChooserLogic, OkAndCancelFallbacks) {
    writeDisplays({{"Lobby"}, {"Hall"}});
    ScopedScriptedMessageBoxes boxes;
    DisplayChooser c;
    c.Load({});
    // No selection and a selected row with an empty name are two different refusals with their own
    // messages, and neither may mark a display as chosen.
    EXPECT_FALSE(c.OKButton_Click(std::nullopt));
    EXPECT_EQ(boxes->shown().back().prompt, "Nothing is Selected!");
    EXPECT_EQ(boxes->shown().back().title, "Display Selection Error!");
    EXPECT_FALSE(c.OKButton_Click(std::string()));
    EXPECT_EQ(boxes->shown().back().prompt, "Selection invalid!");
    EXPECT_FALSE(c.DisplayChosen());
    // Cancel with the preselected display in the list: cancelled.
    c.CurrentDisplay("Hall");
    c.CancelButton_Click(std::string("Lobby"), true);
    EXPECT_TRUE(c.Cancelled());
    // Cancel after the preselected display went away: the selected row is the choice.
    c.CurrentDisplay("Gone");
    c.CancelButton_Click(std::string("Lobby"), true);
    EXPECT_FALSE(c.Cancelled());
    EXPECT_TRUE(c.DisplayChosen());
    EXPECT_EQ(c.ChosenDisplayName(), "Lobby");
    EXPECT_EQ(DisplayChooser::GetLastDisplay(), "Lobby");
    // An empty list: cancelled.
    writeDisplays({});
    DisplayChooser empty;
    empty.Load({});
    EXPECT_TRUE(empty.rows().empty());
    empty.CancelButton_Click(std::nullopt, false);
    EXPECT_TRUE(empty.Cancelled());
}

TEST_F(ChooserLogic, WizardLoopAddsAnotherAndReloads) {
    writeDisplays({{"Lobby"}});
    ScopedScriptedMessageBoxes boxes;
    // Yes after the first wizard starts a second, No after that one ends the loop. Together with
    // wizardCancels this fixes the run at two wizards and two questions.
    boxes->answer(vbYes);
    boxes->answer(vbNo);
    DisplayChooser chooser;
    ScriptedHost host;
    host.wizardCancels = {false, false};
    int pass = 0;
    host.dialog = [&](DisplayChooser& c) {
        if (++pass == 1) {
            // After a request for a new display, OK closes the dialog even without a selection,
            // which it otherwise refuses. This is how the dialog hands control to the wizard.
            ASSERT_TRUE(c.AddNewDisplay_Request());
            EXPECT_TRUE(c.OKButton_Click(std::nullopt));
            return;
        }
        std::vector<std::string> names;
        for (const auto& r : c.rows()) names.push_back(r.texts[0]);
        // The rows hold both new displays only because the chooser was unloaded once after the
        // wizards and loaded again for this second pass.
        EXPECT_EQ(names, (std::vector<std::string>{"Lobby", "New1", "New2"}));
        EXPECT_EQ(c.rows()[c.selectedRow()].texts[0], "New2");
        EXPECT_TRUE(c.rows()[2].current);
        c.CancelButton_Click(std::string("New2"), true);
    };
    const auto r = RunDisplayChooser(chooser, host, 1, false);
    EXPECT_EQ(host.unloads, 1);
    EXPECT_EQ(host.wizards, 2);
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Would you like to add another display?");
    EXPECT_EQ(boxes->shown()[0].title, "Choose New Display Wizard");
    // The dialog ended in a cancel, yet the result reports displayChosen, with an empty name. So
    // displayChosen alone does not tell that a display was picked; the name and Cancelled() belong
    // to the answer.
    EXPECT_TRUE(r.displayAddRemove);
    EXPECT_TRUE(chooser.Cancelled());
    EXPECT_TRUE(r.displayChosen);
    EXPECT_EQ(r.chosenDisplayName, "");

    // A wizard cancelled at once asks nothing.
    boxes->clear();
    DisplayChooser second;
    ScriptedHost h2;
    h2.wizardCancels = {true};
    // The script below counts passes in the same variable, so it has to start again at the request
    // for a new display.
    pass = 0;
    h2.dialog = [&](DisplayChooser& c) {
        if (++pass == 1) {
            ASSERT_TRUE(c.AddNewDisplay_Request());
            EXPECT_TRUE(c.OKButton_Click(std::nullopt));
        } else {
            EXPECT_TRUE(c.OKButton_Click(std::string("Lobby")));
        }
    };
    const auto r2 = RunDisplayChooser(second, h2, 1, false);
    EXPECT_TRUE(boxes->shown().empty());
    // The cancelled wizard added nothing, so no change is reported, and the dialog comes back for
    // an ordinary choice.
    EXPECT_FALSE(r2.displayAddRemove);
    EXPECT_EQ(r2.chosenDisplayName, "Lobby");
}

// ---- new/open playfile ----------------------------------------------------------------

TEST_F(ChooserLogic, NewOpenShortcutAndFirstActivationOnly) {
    // The shortcut goes straight to a new playfile, so it is refused when only the open pages are
    // wanted, even with both conditions met.
    NewOpenPlayfile::SetShowNextTime(false);
    NewOpenPlayfile p;
    p.CheckForShowNextTime = true;
    EXPECT_TRUE(p.takeShortcut());
    p.JustShowOpen = true;
    EXPECT_FALSE(p.takeShortcut());
    p.JustShowOpen = false;
    // Loading sets the dialog to cancelled from the start, so closing the window without a choice
    // counts as a cancel.
    p.Form_Load();
    EXPECT_TRUE(p.Cancelled());
    // Only the first activation may take the shortcut. When the window merely becomes active
    // again, it must not create a new file on its own.
    EXPECT_FALSE(p.Form_Activate(false));  // after the search window closed
    EXPECT_TRUE(p.Cancelled());
    EXPECT_TRUE(p.Form_Activate(true));
    EXPECT_TRUE(p.DoNewFile());
    EXPECT_FALSE(p.Cancelled());
}

TEST_F(ChooserLogic, NewOpenPagesAndLastSearch) {
    NewOpenPlayfile onlyNew;
    onlyNew.JustShowNew = true;
    onlyNew.Form_Load();
    EXPECT_FALSE(onlyNew.pageVisible(PlayfilePage::Recent));
    EXPECT_TRUE(onlyNew.searchList().empty());
    NewOpenPlayfile open;
    open.JustShowOpen = true;
    SetRegValue("Lumicue3", "OpenSave", "AutoViewDir", "False");
    // Files and folders are paired by position before the empty entry is skipped: a is first and
    // gets /x, the empty second name uses up /y, b is third and gets /z, and c is fourth with no
    // folder left. Skipping first would give b the folder /y. A trailing slash is dropped.
    SetRegValue("Lumicue3", "OpenSave", "LastSearchResult", "a.LQ3;;b.LQ3;c.LQ3");
    SetRegValue("Lumicue3", "OpenSave", "LastSearchResultPath", "/x/;/y;/z/");
    open.Form_Load();
    EXPECT_EQ(open.page(), PlayfilePage::Existing);
    EXPECT_FALSE(open.pageVisible(PlayfilePage::New));
    ASSERT_EQ(open.searchList().size(), 3u);
    EXPECT_EQ(open.searchList()[0].folder, "/x");
    EXPECT_EQ(open.searchList()[1].folder, "/z");
    EXPECT_EQ(open.searchList()[2].folder, "");
    ScopedScriptedMessageBoxes boxes;
    EXPECT_FALSE(open.OKButton_Click(false, -1));
    EXPECT_EQ(boxes->shown().back().prompt, "Nothing has been selected!");
    // The click fills the file name from folder and name. That is enough for OK to succeed with
    // the same arguments it refused two lines earlier.
    open.lstvFileSearch_ItemClick(0);
    EXPECT_EQ(open.txtFileName(), "/x/a.LQ3");
    EXPECT_TRUE(open.OKButton_Click(false, -1));
    EXPECT_EQ(open.OpenFile(), "/x/a.LQ3");
    // Opening a playfile also puts it at the head of the recently used list, seen here through a
    // separate object.
    EXPECT_EQ(MostRecentlyUsed().GetFirstFileName(), "/x/a.LQ3");
    open.Form_Unload();
    EXPECT_EQ(GetRegValue("Lumicue3", "OpenSave", "AutoViewDir", ""), "False");
    // Recent: a playfile in the root folder of a drive comes back whole.
    MostRecentlyUsed().AddFileToMostRecentlyUsedList("C:\\Root.LQ3");
    NewOpenPlayfile recent;
    recent.Form_Load();
    recent.page(PlayfilePage::Recent);
    ASSERT_FALSE(recent.recent().empty());
    // The folder is listed without its backslash, so the full path has to be put together with one
    // again; "C:Root.LQ3" would be a different path on Windows.
    EXPECT_EQ(recent.recent()[0].folder, "C:");
    EXPECT_TRUE(recent.OKButton_Click(false, 0));
    EXPECT_EQ(recent.OpenFile(), "C:\\Root.LQ3");

    // LoadNew reads the lists again: a file used meanwhile, the view choice.
    NewOpenPlayfile again;
    again.JustShowNew = true;
    again.Form_Load();
    EXPECT_TRUE(again.recent().empty());
    MostRecentlyUsed().AddFileToMostRecentlyUsedList("/shows/Later.LQ3");
    SetRegValue("Lumicue3", "OpenSave", "AutoViewDir", "False");
    // The value in memory is deliberately set against the stored "False", so the check below shows
    // that LoadNew takes the stored one and does not keep its own.
    again.AutoViewLastDirectory(true);
    again.LoadNew();
    ASSERT_FALSE(again.recent().empty());
    EXPECT_EQ(again.recent()[0].text, "Later.LQ3");
    EXPECT_FALSE(again.AutoViewLastDirectory());
    EXPECT_EQ(again.searchList().size(), 3u);  // the last search shows
}

}  // namespace
}  // namespace lumi
