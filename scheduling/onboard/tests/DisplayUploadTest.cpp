/*
 * Checks the upload of a schedule to a running player, and the step tree that plans and records
 * it. The fixture stores four Lobby entries; a test then adds a display record that points at a
 * player started by ZqxLauncher, or at a port where nobody listens. A DisplayUpload run follows,
 * and its outcome is read from the tree's marks and log, the files in the player's folder and the
 * status codes in the store. The player has to be started first, because its port or device goes
 * into the display record. The last tests need no player and check the step plans, their keys and
 * the card's folder rules.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "OnBoardFixtures.h"
#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "scheduling/onboard/CardLayout.h"
#include "scheduling/onboard/DisplayUpload.h"
#include "scheduling/onboard/UploadTree.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "tests/support/DeadPort.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"

using namespace lumi;
using namespace lumi::onboard;
namespace fs = std::filesystem;

namespace {

// The four rows are the cases an upload must tell apart: 1 is active, 2 cancelled, 3 already
// loaded and 4 active but past its stop. Only rows 1 and 3 go into SCHEDULE.DAT. Tests address
// rows by these numbers, so a new fixture row belongs at the end, and the tests that add a fifth
// row would then need new numbers.
class DisplayUploadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Written before each test, because the settings outlast the fixture and several tests
        // change them.
        for (auto [k, v] :
             {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
              std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"},
              std::pair{"BufferedXmit", "False"}, std::pair{"SearchFileRZ4", "Default"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        base = dir.path().toStdString();
        database = onboard::test::freshScheduleDatabase(joinPath(base, "db"));
        store.DisplayDatabaseLocation(database);
        const std::string a = joinPath(base, "Morning.LQ3"), b = joinPath(base, "Evening.LQ3");
        onboard::test::writePicturePlayfile(a, joinPath(base, "green.png"), "HELLO");
        onboard::test::writePicturePlayfile(b, joinPath(base, "blue.png"), "BYE");
        // Dates count in days, so the entries run from yesterday to 30 days ahead and are current
        // at whatever hour the test starts.
        const Date from = nowDate() - 1, to = nowDate() + 30;
        onboard::test::addEntry(store, {"Lobby", a, from, to, kPatternWeekly, 127, Status_Active});
        onboard::test::addEntry(store,
                                {"Lobby", b, from, to, kPatternWeekly, 127, Status_Canceled});
        onboard::test::addEntry(store, {"Lobby", a, from, to, kPatternDaily, 0, Status_Loaded});
        // Its stop has passed: left out of this run.
        onboard::test::addEntry(store,
                                {"Lobby", b, from - 3, from - 2, kPatternDaily, 0, Status_Active});
    }
    void TearDown() override { SetRegValue("Lumicue3", "Settings", "SearchFileRZ4", "Default"); }

    // ids is a comma-separated list of addresses, such as "1,7". The connection by method 2 uses
    // the IP address and port; the pseudo-terminal test uses method 1 with a device name instead.
    void addDisplay(int port, const std::string& ids = "1") {
        // The new display is made current first, since the setters below carry no display number
        // and act on the current one.
        displays.CurrentDisplayNumber(displays.AddNewDisplay("Lobby"));
        displays.DisplayType("164");
        displays.DisplayIDs(ids);
        displays.DisplayWidth(96);
        displays.DisplayHeight(16);
        displays.ConnectionMethod(2);
        displays.IPAddress("127.0.0.1");
        displays.CommPort(std::to_string(port));
    }
    // Makes a new control and converter for each run, so a second upload shares only the store,
    // the display records and the player's files with the first. The root node is added before the
    // run, which places its steps beneath it.
    bool upload(UploadTree& tree) {
        nyxDispTrans control;
        classPFConstructor converter;
        DisplayUpload run(store, displays, control, converter, tree);
        tree.addNode("Lobby", "", "Lobby");
        return run.UploadToDisplay("Lobby");
    }
    // Counts the log lines that contain the text; a line that holds it twice counts once.
    static int logLines(const UploadTree& tree, const std::string& part) {
        return static_cast<int>(
            std::count_if(tree.log().begin(), tree.log().end(),
                          [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    // Declared first and so destroyed last, after the store whose database lies in this folder.
    QTemporaryDir dir;
    std::string base, database;
    ScopedScriptedMessageBoxes boxes;
    clsScheduleAccess store;
    DisplayDatabaseClass displays;
};

}  // namespace

TEST_F(DisplayUploadTest, UploadsToThePlayerAndSkipsUnchangedFilesNextTime) {
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player",
                                lumi::test::ZqxLauncher::Options{});
    ASSERT_TRUE(zqx.ready());
    ASSERT_NE(zqx.port(), 3001);
    addDisplay(zqx.port());
    UploadTree tree;
    ASSERT_TRUE(upload(tree));
    // Every node is checked and named on failure, so a step that was passed over and kept its
    // Unknown mark fails here too.
    for (const StepNode* n : tree.ordered()) EXPECT_EQ(n->picture, NodePicture::Success) << n->key;
    const fs::path play = fs::path(base) / "player" / "PLAY";
    const std::vector<std::string> played = onboard::test::filesIn(play);
    for (const char* file : {"PO00000.INI", "SCHEDULE.DAT"})
        EXPECT_NE(std::find(played.begin(), played.end(), file), played.end()) << file;
    // Rows 1 and 3 share the Morning playfile with the green picture. The blue one belongs to rows
    // 2 and 4, which are not sent, so a single picture arrives.
    EXPECT_EQ(onboard::test::filesIn(fs::path(base) / "player" / "BMP").size(), 1u);
    const std::string schedule = onboard::test::fileOrEmpty(play / "SCHEDULE.DAT");
    EXPECT_NE(schedule.find("PO00000.INI,"), std::string::npos);
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), '\n'), 3);  // two entries, the end

    store.CurrentDisplay("Lobby");
    ASSERT_EQ(store.TotalScheduleEntries(), 4);
    EXPECT_EQ(store.StatusCode(1), Status_Loaded);
    // A cancelled row does not become loaded: it moves to a status of its own, which tells that
    // the display has been brought up to date without it.
    EXPECT_EQ(store.StatusCode(2), Status_Cancel_Loaded);
    EXPECT_EQ(store.PlayOrderFileName(1), "PO00000.INI");
    // Logged once, for row 4.
    EXPECT_EQ(logLines(tree, "Left out, its stop has passed"), 1);

    // Again, in each search mode: the picture is found unchanged on the player.
    for (const char* mode : {"Default", "File", "Directory"}) {
        SetRegValue("Lumicue3", "Settings", "SearchFileRZ4", mode);
        UploadTree again;
        ASSERT_TRUE(upload(again)) << mode;
        // One skip in each round, for the picture; the search mode may change how the player's
        // copy is looked up but not the result.
        EXPECT_EQ(logLines(again, "Skipping "), 1) << mode;
        // Only the Directory mode fetches the player's listing, so the line is expected once there
        // and not at all in the other two.
        EXPECT_EQ(logLines(again, "Getting Display Directory COMPLETED"),
                  std::string(mode) == "Directory" ? 1 : 0);
    }
    // The search mode is still Directory here, left by the last round of the loop, so buffered
    // sending is tried together with it.
    SetRegValue("Lumicue3", "Settings", "BufferedXmit", "True");
    UploadTree buffered;
    ASSERT_TRUE(upload(buffered));
    EXPECT_EQ(logLines(buffered, "Skipping "), 1);
    EXPECT_GE(logLines(buffered, " to buffer"), 1);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(DisplayUploadTest, ThePlayerPlaysTheEntryInsideItsWindow) {
    // The player is told to write its frames into this folder, which lets the test see what is
    // shown and not merely what was received.
    const fs::path dump = fs::path(base) / "dump";
    fs::create_directories(dump);
    lumi::test::ZqxLauncher::Options options;
    options.extra = {"--frame-dump", dump.string()};
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player", options);
    ASSERT_TRUE(zqx.ready());
    // Only a whole-day entry for this display: red picture and a text.
    ASSERT_TRUE(store.Execute("DELETE FROM Schedules"));
    const std::string red = joinPath(base, "Red.LQ3");
    onboard::test::writePicturePlayfile(red, joinPath(base, "red.png"), "RED");
    {
        // Saved before the upload converts the playfile, so the run finds a plain red picture of
        // 24 by 16 pixels under that path.
        QImage img(24, 16, QImage::Format_RGB32);
        img.fill(qRgb(255, 0, 0));
        ASSERT_TRUE(img.save(QString::fromStdString(joinPath(base, "red.png"))));
    }
    const Date today = dayOf(nowDate());
    // 86399 / 86400 is a day less one second, so the stop is 23:59:59 on the fifth day from today
    // and the start is midnight yesterday. The daily window thus covers the whole day, and the
    // test does not depend on the hour it runs at.
    onboard::test::addEntry(
        store, {"Lobby", red, today - 1, today + 5 + 86399.0 / 86400, kPatternWeekly, 127});
    addDisplay(zqx.port());
    UploadTree tree;
    ASSERT_TRUE(upload(tree));
    // Reads the whole folder again at each call, as frames keep arriving. A frame that cannot be
    // read yet gives an image of size zero, so its loops do not run and a later call can try
    // again.
    const auto redShown = [&] {
        for (const std::string& name : onboard::test::filesIn(dump)) {
            const QImage frame(QString::fromStdString((dump / name).string()));
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x) {
                    const QColor c = frame.pixelColor(x, y);
                    // The limits leave room for shades the player changes slightly, yet white does
                    // not pass: its red is 255, but so are its green and blue.
                    if (c.red() > 180 && c.green() < 80 && c.blue() < 80) return true;
                }
        }
        return false;
    };
    // Polled, since the player starts the entry in its own time after the upload has returned.
    EXPECT_TRUE(onboard::test::eventuallyTrue(redShown, 15000))
        << onboard::test::filesIn(dump).size() << " frames";
}

// Repeats the upload over a serial line; the fixture's addDisplay is not used because it sets up a
// network connection.
TEST_F(DisplayUploadTest, UploadsOverAPseudoTerminal) {
    lumi::test::ZqxLauncher::Options serial;
    serial.serial = true;
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player", serial);
    ASSERT_TRUE(zqx.ready());
    displays.CurrentDisplayNumber(displays.AddNewDisplay("Lobby"));
    displays.DisplayType("164");
    displays.DisplayIDs("1");
    displays.ConnectionMethod(1);
    // With method 1 this field takes the device name the launcher reports, not a port number.
    displays.CommPort(zqx.hostDevice());
    displays.BaudRate("115200");
    UploadTree tree;
    ASSERT_TRUE(upload(tree));
    for (const StepNode* n : tree.ordered()) EXPECT_EQ(n->picture, NodePicture::Success) << n->key;
    EXPECT_FALSE(
        onboard::test::fileOrEmpty(fs::path(base) / "player" / "PLAY" / "SCHEDULE.DAT").empty());
}

// Does not go through upload(), because the test needs the run and its converter at hand to
// connect them.
TEST_F(DisplayUploadTest, AbortDuringAConversion) {
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player",
                                lumi::test::ZqxLauncher::Options{});
    ASSERT_TRUE(zqx.ready());
    addDisplay(zqx.port());
    UploadTree tree;
    nyxDispTrans control;
    classPFConstructor converter;
    DisplayUpload run(store, displays, control, converter, tree);
    // Abort is called from inside the conversion, at the first file the converter reports, so the
    // run has to stop with work half done. Naming run as the context ends the connection when run
    // is destroyed, which happens before the converter goes.
    QObject::connect(&converter, &classPFConstructor::CurrentFile, &run, [&] { run.Abort(); });
    tree.addNode("Lobby", "", "Lobby");
    EXPECT_FALSE(run.UploadToDisplay("Lobby"));
    EXPECT_EQ(tree.panel(1), "Command Aborted");
    EXPECT_EQ(tree.panel(3), "Aborted by User");
    EXPECT_EQ(tree.find(addressKey("Lobby", "1") + "ID")->picture, NodePicture::Fail);
    // The address is marked as failed, but the display itself gets Sign, which sets an abort by
    // the user apart from a failed upload, where the display is marked Fail.
    EXPECT_EQ(tree.find("Lobby")->picture, NodePicture::Sign);
    // The close step keeps its first mark, as the abort does not carry it out as a step; even so
    // no transfer may be left busy.
    EXPECT_EQ(tree.find(displayStepKey("Lobby", "CLOSECONNECTION"))->picture, NodePicture::Unknown);
    EXPECT_FALSE(run.transferBusy());
    store.CurrentDisplay("Lobby");
    // Statuses are written only for a finished upload, so row 1 is still active and will be sent
    // next time.
    EXPECT_EQ(store.StatusCode(1), Status_Active);  // nothing written back
}

TEST_F(DisplayUploadTest, SecondAddressNotThePlayersFailsThereAndMissingPlayfilesAreLeftOut) {
    // Nobody answers at address 7, so the test would wait out each reply. A shorter time and no
    // retries keep that wait small; both values are put back at the end.
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "1500");
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "0");
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player",
                                lumi::test::ZqxLauncher::Options{});
    ASSERT_TRUE(zqx.ready());
    // Becomes row 5. Its playfile is never written, so the run has to leave it out and still
    // finish for address 1.
    onboard::test::addEntry(store, {"Lobby", joinPath(base, "Gone.LQ3"), nowDate() - 1,
                                    nowDate() + 3, kPatternWeekly, 127});
    // The player answers as 1 only; 7 shares the connection but gets no reply.
    addDisplay(zqx.port(), "1,7");
    UploadTree tree;
    EXPECT_FALSE(upload(tree));
    EXPECT_EQ(tree.find(addressKey("Lobby", "1") + "ID")->picture, NodePicture::Success);
    EXPECT_EQ(tree.find(addressKey("Lobby", "7") + "ID")->picture, NodePicture::Fail);
    // STOPPLAY is the first step after the address node, so the silence shows there, and a later
    // step such as CREATEPF is not reached.
    EXPECT_EQ(tree.find(addressKey("Lobby", "7") + "STOPPLAY")->picture, NodePicture::Fail);
    EXPECT_EQ(tree.find(addressKey("Lobby", "7") + "CREATEPF")->picture, NodePicture::Unknown);
    // The connection serves both addresses and is closed as a step of its own even though one of
    // them failed.
    EXPECT_EQ(tree.find(displayStepKey("Lobby", "CLOSECONNECTION"))->picture, NodePicture::Success);
    // One failed address is enough to fail the display, although address 1 was served in full.
    EXPECT_EQ(tree.find("Lobby")->picture, NodePicture::Fail);
    EXPECT_EQ(logLines(tree, "Left out, its playfile is missing: "), 1);
    const std::string schedule =
        onboard::test::fileOrEmpty(fs::path(base) / "player" / "PLAY" / "SCHEDULE.DAT");
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), '\n'), 3);  // not the missing one
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "3000");
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "2");
}

// Only the entries SCHEDULE.DAT carried are marked as on the display: one
// whose playfile is missing and one whose stop has passed stay as they were.
// The display record's schedule times are the wizard's date-times.
TEST_F(DisplayUploadTest, OnlyEntriesTheScheduleFileCarriesAreMarkedLoaded) {
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, fs::path(base) / "player",
                                lumi::test::ZqxLauncher::Options{});
    ASSERT_TRUE(zqx.ready());
    // Added as active, so a wrong write-back would show: a run that marked all rows would turn row
    // 5 into loaded.
    onboard::test::addEntry(store, {"Lobby", joinPath(base, "Gone.LQ3"), nowDate() - 1,
                                    nowDate() + 3, kPatternWeekly, 127, Status_Active});
    addDisplay(zqx.port());
    displays.BrightnessLevel(21);
    // Fills four brightness slots: k = 1 runs from 6:00 to 6:30 AM at level 4, and k = 4 from 9:00
    // to 9:30 AM at level 7. The slot number is set first in each round, since the setters that
    // follow act on the current slot.
    for (std::int16_t k = 1; k <= 4; ++k) {
        displays.CurrentBrightnessScheduleNumber(k);
        displays.BrightnessScheduleXStartTime("4/8/2005 " + std::to_string(k + 5) + ":00:00 AM");
        displays.BrightnessScheduleXStopTime("4/8/2005 " + std::to_string(k + 5) + ":30:00 AM");
        displays.BrightnessScheduleXBrightnessLevel(static_cast<std::int16_t>(k + 3));
    }
    UploadTree tree;
    ASSERT_TRUE(upload(tree));
    EXPECT_EQ(tree.find(addressKey("Lobby", "1") + "SETCLOCK")->picture, NodePicture::Success);
    EXPECT_EQ(logLines(tree, "Left out, its playfile is missing: "), 1);
    const std::string schedule =
        onboard::test::fileOrEmpty(fs::path(base) / "player" / "PLAY" / "SCHEDULE.DAT");
    EXPECT_EQ(std::count(schedule.begin(), schedule.end(), '\n'), 3);  // two entries, the end
    store.CurrentDisplay("Lobby");
    // The fixture's four rows and the one added above; the checks below rely on that order.
    ASSERT_EQ(store.TotalScheduleEntries(), 5);
    EXPECT_EQ(store.StatusCode(1), Status_Loaded);
    EXPECT_EQ(store.StatusCode(2), Status_Cancel_Loaded);
    // Was loaded before the run and was sent again, so it keeps its status.
    EXPECT_EQ(store.StatusCode(3), Status_Loaded);
    EXPECT_EQ(store.StatusCode(4), Status_Active) << "its stop has passed: not sent";
    EXPECT_EQ(store.StatusCode(5), Status_Active) << "its playfile is missing: not sent";
}

TEST_F(DisplayUploadTest, NobodyListening) {
    const lumi::test::DeadLoopbackPort nobody;
    // Without the hold on the port another program could listen there, and the test would prove
    // nothing.
    ASSERT_TRUE(nobody.held());
    addDisplay(nobody.port());
    UploadTree tree;
    EXPECT_FALSE(upload(tree));
    EXPECT_EQ(tree.find(displayStepKey("Lobby", "OPENCONNECTION"))->picture, NodePicture::Fail);
    EXPECT_EQ(tree.find("Lobby")->picture, NodePicture::Fail);
    // Closing succeeds even though nothing was opened, so this mark does not tell whether there
    // was a connection.
    EXPECT_EQ(tree.find(displayStepKey("Lobby", "CLOSECONNECTION"))->picture, NodePicture::Success);
    // Without a connection no address is tried, so its steps keep the mark they were planned with.
    EXPECT_EQ(tree.find(addressKey("Lobby", "1") + "ID")->picture, NodePicture::Unknown);
    EXPECT_EQ(logLines(tree, "Connection Open = False"), 1);
}

// A repeated address would give two nodes the same key, so the run fails before a connection
// matters; the dead port makes sure no player is involved.
TEST_F(DisplayUploadTest, RepeatedAddressFailsTheDisplayOnly) {
    const lumi::test::DeadLoopbackPort nobody;
    ASSERT_TRUE(nobody.held());
    addDisplay(nobody.port(), "1,1");
    UploadTree tree;
    EXPECT_FALSE(upload(tree));
    EXPECT_EQ(tree.find("Lobby")->picture, NodePicture::Fail);
    // Only the root node is there: no half-built plan stays in the tree.
    EXPECT_EQ(tree.ordered().size(), 1u);
}

// Pins down the order, keys and parents of both plans; the uploads look up their marks by these
// keys.
TEST(UploadTree, StepPlans) {
    UploadTree tree;
    tree.addNode("S", "", "S");
    ASSERT_TRUE(tree.BuildDisplayUploadTree("S", {"1", "2"}));
    std::vector<std::string> keys;
    for (const StepNode* n : tree.ordered()) keys.push_back(n->key);
    const std::vector<std::string> perId = {"ID",
                                            "STOPPLAY",
                                            "SETCLOCK",
                                            "SETOPTIONS",
                                            "SETOPTIONS_BRIGHTNESS",
                                            "SETOPTIONS_SCROLLSPEED",
                                            "GETSIGNTYPE",
                                            "CREATEPF",
                                            "CREATEPO",
                                            "CREATESCHED",
                                            "PREPAREFILES",
                                            "PREPAREFILES_DOWNLOADDIRECTORY",
                                            "PREPAREFILES_COMPARE",
                                            "TRANSFERFILES",
                                            "RESTARTPLAY"};
    // One root, one opening step, fifteen steps for each of the two addresses and one closing step
    // make 33 nodes. The addresses follow each other in full and are not interleaved.
    std::vector<std::string> expected = {"S", displayStepKey("S", "OPENCONNECTION")};
    for (const char* id : {"1", "2"})
        for (const std::string& step : perId) expected.push_back(addressKey("S", id) + step);
    expected.push_back(displayStepKey("S", "CLOSECONNECTION"));
    EXPECT_EQ(keys, expected);
    // A step named with an underscore hangs beneath the step named before it, not beneath the
    // address.
    EXPECT_EQ(tree.find(addressKey("S", "2") + "SETOPTIONS_SCROLLSPEED")->parent,
              addressKey("S", "2") + "SETOPTIONS");
    EXPECT_EQ(tree.find(addressKey("S", "1") + "ID")->text, "ID: 1");

    // Building again under the same root replaces the earlier steps. Without addresses three nodes
    // are left: the root, the opening and the closing step.
    ASSERT_TRUE(tree.BuildDisplayUploadTree("S", {}));
    EXPECT_EQ(tree.ordered().size(), 3u);
    ASSERT_TRUE(tree.BuildFlashCardTree("S", {"7"}));
    keys.clear();
    // Key and text are joined so that one comparison covers both.
    for (const StepNode* n : tree.ordered()) keys.push_back(n->key + "|" + n->text);
    const std::string s7 = addressKey("S", "7");
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "S|S", displayStepKey("S", "PREPFLASHCARD") + "|Preparing Flash Card/Media",
                  s7 + "ID|ID: 7", s7 + "CREATEPF|Create Playfiles",
                  s7 + "CREATEPO|Create Playorder Files", s7 + "CREATESCHED|Create Schedule Files",
                  s7 + "PREPAREFILES|Prepare Files for Transfer",
                  s7 + "PREPAREFILES_COMPARE|Compare Files", s7 + "TRANSFERFILES|Copying Files",
                  displayStepKey("S", "DONE") + "|Done"}));
    // Refused because the two addresses would need the same keys.
    EXPECT_FALSE(tree.BuildFlashCardTree("S", {"7", "7"}));
}

TEST(UploadTree, KeysOfTwoDisplaysNeverMeet) {
    // Pairs whose joined keys would meet without a separator.
    const std::pair<const char*, const char*> pairs[][2] = {
        {{"A", "11"}, {"A1", "1"}},
        {{"AB", "1"}, {"A", "B1"}},
        {{"X", "OPENCONNECTION"}, {"XOPENCONNECTION", "1"}},
    };
    // Joined without a separator, the first pair would give "A11" twice and the second "AB1"
    // twice, so a mark meant for one display would land on the other.
    for (const auto& p : pairs) {
        UploadTree tree;
        std::size_t expected = 0;
        for (const auto& [display, id] : p) {
            ASSERT_TRUE(tree.addNode(display, "", display));
            ASSERT_TRUE(tree.BuildDisplayUploadTree(display, {id}));
            // The root, two connection steps and fifteen address steps: 18 nodes after the first
            // display and 36 after the second. A shared key would leave the count short.
            expected += 1 + 2 + 15;
            EXPECT_EQ(tree.ordered().size(), expected) << display << " at " << id;
        }
        // A mark on the second display's address leaves the first alone.
        ASSERT_TRUE(tree.mark(addressKey(p[1].first, p[1].second) + "ID", NodePicture::Fail));
        EXPECT_EQ(tree.find(addressKey(p[0].first, p[0].second) + "ID")->picture,
                  NodePicture::Unknown);
    }
}

TEST(CardLayout, TargetDirectories) {
    const std::pair<const char*, const char*> cases[] = {
        {"SCHEDULE.DAT", "PLAY\\"},  {"schedule.dat", "\\"},   {"PO00000.INI", "PLAY\\"},
        {"C:\\A.B\\NAME", "\\"},     {"NAME.", "\\"},          {"README", "\\"},
        {"/x/FNT4X8.CFF", "FONT\\"}, {"E.FNT", "FONT\\"},      {"A.TXT", "TEXT\\"},
        {"A.FST", "FTEXT\\"},        {"STRB_ON.CMD", "CMD\\"}, {"P.BMP", "BMP\\"},
        {"M.AVI", "AVI\\"},          {"S.SCR", "SCROLL\\"},    {"W.WAV", "WAV\\"}};
    // SCHEDULE.DAT goes to PLAY by its exact name, as the lower-case form gets no folder. Other
    // files go by extension, so FNT and CFF both lead to FONT. The dot in "A.B" belongs to a
    // folder and must not be taken for the start of an extension, and "NAME." has an empty one.
    for (const auto& [file, folder] : cases) EXPECT_EQ(GetTargetDirectory(file), folder) << file;

    QTemporaryDir dir;
    const std::string root = dir.path().toStdString() + "/";
    // PLAY exists beforehand with a file in it, to show that CreateDirectories adds what is absent
    // and leaves an existing folder and its contents alone.
    fs::create_directory(root + "PLAY");
    { std::ofstream(root + "PLAY/keep.txt") << "x"; }
    CreateDirectories(root);
    EXPECT_EQ(onboard::test::filesIn(root),
              (std::vector<std::string>{"AVI", "BMP", "CMD", "FONT", "FTEXT", "PLAY", "SCROLL",
                                        "TEXT", "WAV"}));
    EXPECT_TRUE(fs::exists(root + "PLAY/keep.txt"));
}
