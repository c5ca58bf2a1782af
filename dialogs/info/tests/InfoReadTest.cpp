// The display read against the PC display player (ZQX) over loopback TCP and
// a pseudo-terminal pair after a transmission gave it files, and against
// scripted displays where the player cannot give the case: a "Z" board whose
// size differs from its record, and a display that sends no statistics.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/info/InfoReport.h"
#include "dialogs/info/tests/InfoTestSupport.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/tests/NodeLine.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/TeamFolder.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Reads a display through DisplayInfoReader and checks three results: the view it fills, the
// display record it may update and the files it leaves. ReadPlayer runs over TCP and over a
// pseudo-terminal against a player that has already received a playfile; the fixtures on
// ScriptedRead answer from a NodeLine keyed by command and function number. The fixture's
// DisplayDatabaseClass both tells the reader how to reach the display and receives the update, so
// a test must set its starting values before calling GetDisplayInfo. That call returns when the
// read is over, and the callbacks changed and wait run inside it.
enum class InfoLink { Tcp, Pty };

// The first row of that name wins. A null result means the row is absent, which differs from a row
// with an empty value, so callers assert on the pointer before they dereference it.
const std::string* rowValue(const DisplayInfoView& v, const std::string& name) {
    for (const InfoRow& r : v.advanced.rows())
        if (r.name == name) return &r.value;
    return nullptr;
}

// No separator is added here, so GetAppPath has to bring its own.
std::string displaysFile() { return GetAppPath() + "Displays.dat"; }

// PlayerWithFiles keeps a reference to the display list, so displays is declared before player and
// outlives it.
class ReadPlayer : public ::testing::TestWithParam<InfoLink> {
  protected:
    void SetUp() override {
        player = std::make_unique<PlayerWithFiles>("info", GetParam() == InfoLink::Pty, displays);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use
        // player and base unchecked.
        ASSERT_TRUE(player->ready());
        base = player->base;
        // The level has to be in the record before the transmission, which sends the display's
        // options; later reads expect the player to report this 5.
        displays.BrightnessLevel(5);
        std::string log;
        ASSERT_TRUE(player->send(&log)) << log;
        // A display file left from before the read would make the later existence checks
        // meaningless.
        fs::remove(displaysFile());
        // These two values differ from what the player reports (a text starting with ZQX, and a
        // pause of 1), so a test can tell an updated record from an untouched one.
        displays.AppDesc("before");
        displays.ScrollPauseDelay(7);
    }
    void TearDown() override { player.reset(); }

    DisplayDatabaseClass displays;
    std::unique_ptr<PlayerWithFiles> player;
    fs::path base;
};

// Follows one complete read with updating switched on, from the view through the record and the
// display file to the saved report.
TEST_P(ReadPlayer, EverythingIsReadTheRecordUpdatedAndTheReportSaved) {
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    r.UpdateDisplayData = true;
    std::vector<std::string> statuses;
    // The callback runs many times with the same status, so only a change from the last one is
    // kept. Passing statuses can be seen only this way, since the view ends with the final one.
    r.changed = [&] {
        if (statuses.empty() || statuses.back() != r.view().status)
            statuses.push_back(r.view().status);
    };
    r.GetDisplayInfo();
    const DisplayInfoView& v = r.view();
    EXPECT_EQ(v.status, "Info Retrieved");
    EXPECT_EQ(v.okCaption, "Close");
    EXPECT_TRUE(v.getSignInfoVisible);
    EXPECT_TRUE(v.txtIDVisible);
    EXPECT_EQ(v.txtID, "1");
    EXPECT_EQ(v.lblID, "ID: 1");
    EXPECT_EQ(v.label("lblSignTypeTYPE"), "Display Type: 164- Zantor-HD");
    // rfind with position 0 can match only at the start, which makes it a prefix test; the rest of
    // the description is left open.
    EXPECT_EQ(v.label("lblSignTypeAppDesc").rfind("App Desc: ZQX", 0), 0u);
    EXPECT_EQ(v.label("lblSignTypeCurLevel"), "Current Level: 5");
    // Advanced rows, the play counter row, the play order and the directory.
    ASSERT_NE(rowValue(v, "App Name"), nullptr);
    EXPECT_EQ(rowValue(v, "App Name")->rfind("ZQX", 0), 0u);
    ASSERT_NE(rowValue(v, "Play Counter FNC="), nullptr);
    EXPECT_NE(*rowValue(v, "Play Counter FNC="), "-1");
    // The play counter row is added after the advanced rows, so it must be the last one.
    EXPECT_EQ(v.advanced.rows().back().name, "Play Counter FNC=");
    // The playfile sent in SetUp has three frames, hence at least three entries.
    ASSERT_GE(v.playOrder.size(), 3u);
    EXPECT_EQ(v.playEntries, "(" + std::to_string(v.playOrder.size()) + ") Entries in display");
    for (const FileRow& row : v.playOrder) {
        EXPECT_FALSE(row.columns[0].empty());
        // The appear mode is padded to 25 characters, which keeps the report's columns in line.
        EXPECT_EQ(row.columns[2].size(), 25u) << row.columns[2];
        EXPECT_EQ(row.columns[1].substr(row.columns[1].size() - 2), "ms");
    }
    ASSERT_GE(v.files.size(), 4u);
    // The last row holds the total and is no file, so four rows give "(3) Entries".
    EXPECT_EQ(v.dirNum, "(" + std::to_string(v.files.size() - 1) + ") Entries");
    EXPECT_EQ(v.files.back().columns[0], "Total Size=");
    EXPECT_EQ(v.files.back().icon, "SUM");
    EXPECT_NE(
        std::find(statuses.begin(), statuses.end(), "Getting Playorder - May take a long time!"),
        statuses.end());
    // The record and the display file.
    EXPECT_EQ(displays.AppDesc().rfind("ZQX", 0), 0u);
    // SetUp left 7 here; the update writes 1.
    EXPECT_EQ(displays.ScrollPauseDelay(), 1);
    EXPECT_EQ(displays.DisplayType(), "164");
    EXPECT_TRUE(fs::exists(displaysFile()));
    // A second database loaded from disk shows that the values were saved and not merely changed
    // in memory.
    DisplayDatabaseClass back;
    std::string file = "Displays.dat";
    ASSERT_TRUE(back.RetrieveAllDisplayInfoFromDisk(file));
    // The accessors work on the current display, so one must be selected after loading.
    back.CurrentDisplayNumber(1);
    EXPECT_EQ(back.ScrollPauseDelay(), 1);
    // The header and the saved report.
    EXPECT_EQ(r.sInfoHeader().rfind("Player\r\n", 0), 0u);
    EXPECT_NE(r.sInfoHeader().find("Display ID=1\r\n\r\n"), std::string::npos);
    const fs::path report = base / "report.txt";
    ASSERT_TRUE(WriteInfoReport(report.string(), v, r.sInfoHeader()));
    // Binary mode leaves the \r\n pairs as written, and the checks below compare them.
    std::ifstream in(report, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.rfind("Display Info 4.0\r\nPlayer\r\n", 0), 0u);
    EXPECT_NE(text.find("Status=Info Retrieved\r\n"), std::string::npos);
    EXPECT_NE(text.find(std::to_string(v.playOrder.size()) + " Entry(s)"), std::string::npos);
    EXPECT_NE(text.find("Total Size="), std::string::npos);
}

// "Save to File" in a process whose disk fills up half-way: the report says
// why, and the file of that name stays as it was.
TEST(InfoReportFile, AReportThatCannotBeWrittenWholeLeavesTheOldFile) {
    const fs::path report = test::makeTempDir("info-report") / "report.txt";
    test::writeBytes(report, "the last report");
    DisplayInfoView v;
    // Forty empty rows serve only to make the report longer than the limit of 64 bytes.
    v.files.resize(40);
    const std::string text = InfoReportText(v, "Lobby\r\n");
    // With a shorter text the child's write would fit the limit and the case would test nothing.
    ASSERT_GT(text.size(), 64u);
    // The limit holds in a child process, so this one can still write its own files and test
    // output.
    const pid_t pid = test::startWithFileSizeLimit(64, [&] {
        std::string why;
        // The condition binds looser than &&, so the exit code is 0 only if the write failed and
        // also gave a reason; a success or a silent failure gives 1.
        return !WriteInfoReport(report.string(), v, "Lobby\r\n", &why) && !why.empty() ? 0 : 1;
    });
    EXPECT_EQ(test::exitCodeOf(pid), 0) << "a report that could not be written was reported done";
    EXPECT_EQ(test::readBytes(report), "the last report");
}

TEST_P(ReadPlayer, ReadManyTimesEveryReadGivesWhatThePlayerHolds) {
    nyxDispTrans ctl;
    size_t playOrder = 0, files = 0;
    // The control object is shared by all rounds while the reader is new in each, so anything a
    // read leaves behind in the control would show in the next one.
    for (int round = 0; round < 25; ++round) {
        DisplayInfoReader r(displays, ctl);
        r.GetDisplayInfo();
        const DisplayInfoView& v = r.view();
        ASSERT_EQ(v.status, "Info Retrieved") << "round " << round;
        // The first round sets the counts that the others are compared with. The minimum of three
        // stops an empty result from agreeing with itself 25 times.
        if (round == 0) {
            playOrder = v.playOrder.size();
            files = v.files.size();
            ASSERT_GE(playOrder, 3u);
        }
        EXPECT_EQ(v.playOrder.size(), playOrder) << "round " << round;
        EXPECT_EQ(v.files.size(), files) << "round " << round;
    }
}

TEST_P(ReadPlayer, OptionsGoOutFirstAndTheLevelLabelShowsWhatWasSet) {
    // This flag makes the read transmit the display's options before it asks for information.
    displays.ResetOnGetParameters(true);
    displays.BrightnessLevel(3);
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    int waited = -1;
    // Replacing wait records the requested seconds without spending them; -1 would mean it was
    // never called.
    r.wait = [&](int s) { waited = s; };
    r.GetDisplayInfo();
    EXPECT_EQ(waited, 5);
    // The 5 is the level SetUp transmitted, the 3 is the one set above.
    EXPECT_EQ(r.view().label("lblSignTypeCurLevel"), "Current Level: 5 [SET --> 3 ] [NEW --> 3 ]");
    EXPECT_EQ(r.view().status, "Info Retrieved");
    // Not asked to update: the record and the file stay.
    EXPECT_EQ(displays.AppDesc(), "before");
    EXPECT_FALSE(fs::exists(displaysFile()));
}

// Presses the button from inside the changed callback, because GetDisplayInfo does not return
// until the read has ended.
TEST_P(ReadPlayer, CancelDuringThePlayOrderSkipsTheRestAndLeavesTheRecord) {
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    r.UpdateDisplayData = true;
    bool pressed = false;
    r.changed = [&] {
        if (!pressed && r.view().status == "Getting Playorder - May take a long time!") {
            // Set before the press, since the press changes the view and may bring this callback
            // back in.
            pressed = true;
            // False tells the window to stay open, as the read still has to wind down; the press
            // after the end returns true.
            EXPECT_FALSE(r.cmdOK_Click());
            EXPECT_EQ(r.view().okCaption, "Cancelling");
            EXPECT_FALSE(r.view().okEnabled);
            EXPECT_FALSE(r.cmdOK_Click());  // a second press does nothing
        }
    };
    r.GetDisplayInfo();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(r.view().status, "Process cancelled!");
    EXPECT_EQ(r.view().okCaption, "Close");
    EXPECT_TRUE(r.view().okEnabled);
    // The directory is read after the play order, so a cancel in the play order leaves it empty.
    EXPECT_TRUE(r.view().files.empty());
    EXPECT_EQ(displays.AppDesc(), "before");
    EXPECT_EQ(displays.ScrollPauseDelay(), 7);
    EXPECT_FALSE(fs::exists(displaysFile()));
    EXPECT_TRUE(r.cmdOK_Click());  // "Close"
}

TEST_P(ReadPlayer, AnotherNodeTypedIsReadWithoutChangingTheRecord) {
    if (GetParam() == InfoLink::Pty)
        GTEST_SKIP() << "the node is the link's business, not the line's";
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    // A typed ID applies to this read alone: label and header show 12 while the record keeps 1.
    r.txtID("12");
    r.GetDisplayInfo();
    EXPECT_EQ(r.view().lblID, "ID: 12");
    EXPECT_NE(r.sInfoHeader().find("Display ID=12"), std::string::npos);
    EXPECT_EQ(displays.DisplayIDs(), "1");
    // The default is an empty text, so a setting that was never written fails here too.
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "SignTypeModem", ""), "False");
}

INSTANTIATE_TEST_SUITE_P(Links, ReadPlayer, ::testing::Values(InfoLink::Tcp, InfoLink::Pty),
                         [](const auto& p) {
                             return p.param == InfoLink::Tcp ? std::string("Tcp")
                                                             : std::string("Pty");
                         });

// ---- scripted displays -------------------------------------------------------

std::string info16(int v) {
    // Low byte first: 120 becomes 0x78 0x00 and 512 becomes 0x00 0x02. The braces build the string
    // from two characters, so a zero byte does not end it.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The scripted displays answer this command by function number: 2 is the type, 21 the statistics,
// 16 the soft switches.
constexpr int kInfoDiag = 0;

// A type reply of a "Z" board of type 20 and 48 by 120.
std::string zTypeReply() {
    std::string d(76, '\0');
    d[0] = 20;
    d.replace(1, 2, info16(120));
    // Two bytes replace two, so the offsets after them stay put. This 48 agrees with the record;
    // the size that differs comes from the statistics.
    d.replace(3, 2, info16(48));
    d[8] = 9;  // sw_2
    d[9] = 8;  // sw_1
    d.replace(10, 5, "Q5 Z");
    d[71] = 'Z';
    return d;
}

// Each replace puts in as many bytes as it takes out, so the reply keeps its 445 bytes and its
// offsets. A height of 32 lands at 63 as 0x20 0x00.
std::string zStatsReply(int high, int wide) {
    std::string d(445, '\0');
    d.replace(0, 6, "Q5 APP");
    d.replace(61, 2, info16(wide));
    d.replace(63, 2, info16(high));
    d.replace(71, 2, info16(512));
    // 224 does not fit a signed char, hence the cast; the plan turns this switch value into 225.
    d[73] = static_cast<char>(224);
    d[75] = 3;
    d[78] = 0;  // soft switches off
    return d;
}

// Message boxes are recorded and answered from a script, so a question during a read neither
// blocks nor needs a user.
class ScriptedRead : public ::testing::Test {
  protected:
    void SetUp() override {
        quickLinkSettings();
        fs::remove(displaysFile());
    }
    DisplayDatabaseClass displays;
    ScopedScriptedMessageBoxes boxes;
};

// One answer to the size question, with whether the soft switches are then expected to go out.
struct ZCase {
    const char* name;
    int answer;
    bool sent;
};

// WithParamInterface adds the parameter without a second Test base, which TestWithParam would
// bring in beside the fixture.
class ZBoard : public ScriptedRead, public ::testing::WithParamInterface<ZCase> {};

TEST_P(ZBoard, SizeQuestionDecidesWhetherSoftSwitchesGoOut) {
    // Other commands get a plain ok, so the read runs to its end, and line.seen keeps what was
    // sent for the checks below.
    NodeLine line([](int, int cmd, int fnc) {
        if (cmd == kInfoDiag && fnc == 2) return Answer::ok(zTypeReply());
        // The board reports a height of 32 where the record says 48, and that difference raises
        // the question.
        if (cmd == kInfoDiag && fnc == 21) return Answer::ok(zStatsReply(32, 120));
        return Answer::ok();
    });
    // The peer calls into line by reference, so it is declared later and destroyed first.
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    addDirectDisplay(displays, "Wall", peer.devicePath(), "1", "20");
    displays.DisplayHeight(48);
    displays.DisplayWidth(120);
    // The answer must be queued before the read, because the box appears in the middle of it.
    boxes->answer(GetParam().answer);
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    r.UpdateDisplayData = true;
    int waited = -1;
    r.wait = [&](int s) { waited = s; };
    r.GetDisplayInfo();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("Display Size Differs from Configuration\r\n", 0), 0u);
    EXPECT_EQ(boxes->shown()[0].style, vbYesNo + vbCritical);
    bool softSent = false;
    for (const auto& s : line.seen) softSent |= s.cmd == kInfoDiag && s.fnc == 16;
    EXPECT_EQ(softSent, GetParam().sent);
    EXPECT_EQ(r.softSwitchesSent(), GetParam().sent);
    // The 30 second wait follows a transmission of the switches; after a No, wait is not called
    // and -1 stays.
    EXPECT_EQ(waited, GetParam().sent ? 30 : -1);
    EXPECT_EQ(r.bSkipSoftSwitches(), !GetParam().sent);
    ASSERT_TRUE(r.mySoftSwitches());
    // The switches are worked out for both answers; the answer decides only whether they are sent.
    EXPECT_EQ(r.mySoftSwitches()->switch1byte(), 225);
    EXPECT_EQ(r.mySoftSwitches()->switch2byte(), 34);
    EXPECT_EQ(r.mySoftSwitches()->switch3byte(), 3);
    // The record: the reported type; sizes and switches only without a change pending.
    EXPECT_EQ(displays.DisplayType(), "20");
    EXPECT_EQ(displays.AppDesc(), "Q5 APP");
    EXPECT_EQ(displays.FrameSize(), 512);
    // After a Yes the board is being changed to the record's 48, so the record stays. After a No
    // the record takes the reported 32, and Switch1 the 8 from the type reply.
    EXPECT_EQ(displays.DisplayHeight(), GetParam().sent ? 48 : 32);
    EXPECT_EQ(displays.Switch1(), GetParam().sent ? 0 : 8);
    EXPECT_TRUE(fs::exists(displaysFile()));
    // The soft-switch log.
    std::ifstream log(GetAppPath() + "bin/SetQ5.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("Switch 1 will be set to 225"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Answers, ZBoard,
                         ::testing::Values(ZCase{"Yes", vbYes, true}, ZCase{"No", vbNo, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ScriptedRead, NoStatisticsGivesTheFailureRowsAndNoSoftSwitches) {
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "3000");
    NodeLine line([](int, int cmd, int fnc) {
        if (cmd == kInfoDiag && fnc == 2) return Answer::ok(zTypeReply());
        // The type reply still arrives, so the read has a sign type but no statistics.
        if (cmd == kInfoDiag && fnc == 21) return Answer::silent();
        return Answer::ok();
    });
    PtyPeer peer([&](std::string_view in) { return line.onBytes(in); });
    addDirectDisplay(displays, "Wall", peer.devicePath(), "1", "20");
    displays.DisplayHeight(48);
    displays.DisplayWidth(120);
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    r.UpdateDisplayData = true;
    r.GetDisplayInfo();
    const auto& rows = r.view().advanced.rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], (InfoRow{"ERROR", "Failed to retrieve display information."}));
    EXPECT_EQ(rows[2].value, "Message Response Time (3000) might be too short");
    // Without statistics there is no reported size to compare, so no question is asked.
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_FALSE(r.softSwitchesSent());
    for (const auto& s : line.seen) EXPECT_FALSE(s.cmd == kInfoDiag && s.fnc == 16);
    // A "Z" board whose soft switches were not declined keeps its size and
    // switches; the type and the pause are written.
    EXPECT_EQ(displays.DisplayType(), "20");
    EXPECT_EQ(displays.DisplayHeight(), 48);
    EXPECT_EQ(displays.Switch1(), 0);
    EXPECT_EQ(displays.ScrollPauseDelay(), 1);
}

TEST_F(ScriptedRead, NoLinkSaysConnectErrorAndClosesUp) {
    addNetworkDisplay(displays, "Gone", deadLoopbackPort());
    displays.ConnectionMethod(0);
    nyxDispTrans ctl;
    DisplayInfoReader r(displays, ctl);
    r.GetDisplayInfo();
    EXPECT_EQ(r.view().status.rfind("Connect Error - ", 0), 0u);
    EXPECT_EQ(r.view().okCaption, "Close");
    // The header gains its "Connected" text only with a link, so it must be missing here.
    EXPECT_EQ(r.sInfoHeader().find("Connected"), std::string::npos);
}

}  // namespace
}  // namespace lumi::test
