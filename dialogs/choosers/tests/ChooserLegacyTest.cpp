// The chooser's legacy import from the fixture "Lumi2000.ini" and
// "Display.ini" with its log; the display type read from the PC display
// player ZQX over loopback TCP; the firmware offer against a scripted display
// over a pseudo-terminal.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "dialogs/choosers/LegacyImporter.h"
#include "dialogs/choosers/tests/ChooserTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/DeadPort.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// The search goes on behind the inserted text, so a replacement containing the search text is not
// replaced again: "a" to "aa" turns "aba" into "aabaa" and stops. The search text must not be
// empty, or the loop would not end.
std::string replaceAll(std::string text, const std::string& find, const std::string& with) {
    for (auto at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
        text.replace(at, find.size(), with);
    return text;
}

// Gives each test a temporary legacy folder with system32 and dict below it, plus the flag file
// that asks for the import. A test fills in the ini templates with writeFixtures(), runs the load
// step with runSetup(), and then compares the returned log lines and the display read back by
// saved().
class LegacyImport : public ::testing::Test {
  protected:
    void SetUp() override {
        choosers::test::resetChooserSettings();
        // Small time and retry values limit how long a test waits for a display that does not
        // answer.
        for (auto [k, v] :
             {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
              std::pair{"ConnectTimeOut", "1500"}, std::pair{"NetworkRetryInterval", "300"},
              std::pair{"DebugMode", "Off"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        legacy = lumi::test::makeTempDir("winnt");
        fs::create_directories(legacy / "system32");
        fs::create_directories(legacy / "dict");
        // The setting names system32, but the ini file is placed one level up: the import is
        // expected to work from the parent folder, which the log reports as "WinNT Dir".
        SetRegValue("Lumicue3", "Settings", "SystemDirectory", (legacy / "system32").string());
        app = fs::path(GetAppPath());
        fs::create_directories(app / "bin");
        lumi::test::writeBytes(app / "bin" / "LoadLumi2000.flg", "");
        std::error_code ec;
        // Leftovers would spoil the results: some tests compare the whole log, one checks that no
        // display file was written, and the firmware tests count on their own files only.
        fs::remove(app / "bin" / "Lumicue.log", ec);
        fs::remove(app / "Displays.dat", ec);
        fs::remove_all(app / "bin" / "FIRMWARE", ec);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(app / "bin" / "LoadLumi2000.flg", ec);
        fs::remove(app / "Displays.dat", ec);
        SetRegValue("Lumicue3", "Settings", "SystemDirectory", "");
        choosers::test::resetChooserSettings();
    }

    // The map is taken by value because defaults are added to it. try_emplace() leaves a key alone
    // if the test has already given it, so the test's value wins. @CONNECTION@ has no default and
    // stays in the text as it is unless a test supplies it.
    void writeFixtures(std::map<std::string, std::string> values) {
        values.try_emplace("@FLUSH@", "4096");
        values.try_emplace("@IDS@", "1");
        values.try_emplace("@TCPPORT@", "3001");
        values.try_emplace("@TIMEZONE@", "10");
        values.try_emplace("@IPMARK@", "YES");
        values.try_emplace("@IPADDRESS@", "127.0.0.2");
        values.try_emplace("@PHONEMARK@", "0");
        // Assigned outright, since the folder is a new temporary one for each test.
        values["@DICT@"] = (legacy / "dict").string();
        for (const char* name : {"Lumi2000.ini", "Display.ini"}) {
            std::string text = lumi::test::readBytes(fs::path(LUMI_CHOOSER_FIXTURES) / name);
            for (const auto& [k, v] : values) text = replaceAll(text, k, v);
            // Display.ini goes into the folder that @DICT@ stands for, Lumi2000.ini directly into
            // the legacy folder.
            lumi::test::writeBytes(
                (std::string(name) == "Display.ini" ? legacy / "dict" : legacy) / name, text);
        }
    }

    // The chooser's load step on an empty list; the log's texts afterwards.
    std::vector<std::string> runSetup() {
        DisplayDatabaseClass list;
        (void)list.RetrieveAllDisplayInfoFromDisk();
        nyxDispTrans trans;
        EventLogFile log;
        RunOneTimeSetup(list, trans, log);
        std::vector<std::string> lines;
        // A second log object reads the entries back from the file, so the tests see what was
        // really written there.
        EventLogFile reader((app / "bin" / "Lumicue.log").string());
        EXPECT_TRUE(reader.ReadLog());
        for (long i = 0; i < reader.ListCount(); ++i) {
            const std::string entry = reader.List(i);
            // "general date, blank, text": the text follows the time of day.
            auto cut = entry.find(" AM ");
            // Both marks are four characters long, hence the + 4: "... 3:04:05 PM Port = 3001"
            // becomes "Port = 3001". A text that itself starts with a blank keeps it, as "
            // LoadLumi2000.flg Found" does. An entry without a mark is returned whole.
            if (cut == std::string::npos) cut = entry.find(" PM ");
            lines.push_back(cut == std::string::npos ? entry : entry.substr(cut + 4));
        }
        return lines;
    }

    // Loads the list from disk again, so the checks see what was saved and not what the import
    // held in memory. Display 1 is selected because the getters used by the tests refer to the
    // current display.
    DisplayDatabaseClass saved() {
        DisplayDatabaseClass db;
        EXPECT_TRUE(db.RetrieveAllDisplayInfoFromDisk());
        db.CurrentDisplayNumber(1);
        return db;
    }

    fs::path legacy, app;
};

// Compares whole lines, so leading and trailing blanks count, as in "Firmware Upgraded ".
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The entire log is compared: without the flag file the import must stop after this one entry.
TEST_F(LegacyImport, NoFlagOneLogLine) {
    std::error_code ec;
    fs::remove(app / "bin" / "LoadLumi2000.flg", ec);
    const auto lines = runSetup();
    EXPECT_EQ(lines, (std::vector<std::string>{" LoadLumi2000.flg  Not Found"}));
}

// Covers two early exits in a row, first with no ini file, then with one whose flush size is -1.
// The flag file has to survive the first run, or the second would report only that it is missing.
TEST_F(LegacyImport, MissingIniAndUninitialisedIniAreOnlyLogged) {
    ScopedScriptedMessageBoxes boxes;
    auto lines = runSetup();
    EXPECT_TRUE(has(lines, "Lumi2000.ini NOT FOUND"));
    writeFixtures({{"@FLUSH@", "-1"}});
    lines = runSetup();
    EXPECT_TRUE(has(lines, "FlushSize NOT FOUND in Lumi2000.ini, Might not have been initialized"));
    EXPECT_FALSE(fs::exists(app / "Displays.dat"));
    EXPECT_TRUE(boxes->shown().empty());
}

// The old port 14001 must come out as 3001, and the time zone 0 as an adjustment of -10. The
// failed connection costs one message box but not the imported display, which is already on disk
// by then.
TEST_F(LegacyImport, NetworkEntryWithTheOldPortAndAnUnreachableDisplay) {
    // The display's port, 3001, held dead on a loopback address of the test's own.
    std::unique_ptr<lumi::test::DeadLoopbackPort> nobody;
    for (int i = 2; i < 64 && !(nobody && nobody->held()); ++i)
        nobody =
            std::make_unique<lumi::test::DeadLoopbackPort>("127.0.0." + std::to_string(i), 3001);
    ASSERT_TRUE(nobody->held()) << "port 3001 is taken on every loopback address";
    const std::string ip = nobody->address();
    writeFixtures(
        {{"@CONNECTION@", "2"}, {"@TCPPORT@", "14001"}, {"@TIMEZONE@", "0"}, {"@IPADDRESS@", ip}});
    ScopedScriptedMessageBoxes boxes;
    const auto lines = runSetup();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "Attempt to Connect Failed, Please make sure your Display is On and Connected \r\n");
    EXPECT_EQ(boxes->shown()[0].title, "Automatic Display Update");
    DisplayDatabaseClass db = saved();
    EXPECT_EQ(db.TotalDisplays(), 1);
    EXPECT_EQ(db.DisplayName(), "Front Window");
    EXPECT_EQ(db.ConnectionMethod(), 2);
    EXPECT_EQ(db.CommPort(), "3001");
    EXPECT_EQ(db.IPAddress(), ip);
    EXPECT_EQ(db.TimeZoneAdjustment(), -10);
    EXPECT_EQ(db.DisplayHeight(), 16);
    EXPECT_EQ(db.DisplayWidth(), 120);
    EXPECT_EQ(db.BrightnessLevel(), 7);
    EXPECT_EQ(db.TempProbeAdjust(), -2);
    EXPECT_EQ(db.BrightnessScheduleDefaultBrightness(), 10);
    // Selects the schedule entry whose level the next line reads.
    db.CurrentBrightnessScheduleNumber(2);
    EXPECT_EQ(db.BrightnessScheduleXBrightnessLevel(), 4);
    // The order matters here: "DATA SAVED TO DISK" comes before the connection is opened, which is
    // why the display is kept although nobody answers.
    const std::vector<std::string> expected{
        " LoadLumi2000.flg Found",
        " WinNT Dir = [" + legacy.string() + "/]",
        "Lumi2000.ini FOUND",
        "Lumi2000.ini INITIALIZED",
        "Display Size OK",
        "Connection Mode OK",
        "Temperature Setting OK",
        "Brightness Setting OK",
        "Dictionary Path = [" + (legacy / "dict").string() + "\\words.dic]",
        "Display.INI = [" + (legacy / "dict" / "Display.ini").string() + "]",
        "Adding Display1 Height=[16] Width=[120]",
        "New Display Item # [1]",
        "Connection Method = NETWORK",
        "IP Address = " + ip,
        "Port = 3001",
        "DATA SAVED TO DISK",
        "Total Displays = 1",
        "Open Connection to ID=1"};
    EXPECT_EQ(lines, expected);
}

// The first import takes the entry marked YES, "Warehouse"; the second finds none marked and falls
// back to the name "Display1" with no address. The ini and the list number the connection kinds
// differently: 1 in the ini becomes 3 in the list, while 2 stays 2. SignTypeModem must follow both
// ways, from True back to False.
TEST_F(LegacyImport, MarkedModemEntryAndNoneMarked) {
    writeFixtures({{"@CONNECTION@", "1"}, {"@PHONEMARK@", "YES"}});
    ScopedScriptedMessageBoxes boxes;
    auto lines = runSetup();
    EXPECT_TRUE(has(lines, "Connection Method = MODEM"));
    EXPECT_TRUE(has(lines, "Phone # = 555-0199"));
    DisplayDatabaseClass db = saved();
    EXPECT_EQ(db.DisplayName(), "Warehouse");
    EXPECT_EQ(db.ConnectionMethod(), 3);
    EXPECT_EQ(db.PhoneNumber(), "555-0199");
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "SignTypeModem", ""), "True");
    EXPECT_EQ(boxes->shown().size(), 1u);  // the modem does not answer

    std::error_code ec;
    // The second import needs an empty list, and saved() looks at display 1, so the first result
    // has to go.
    fs::remove(app / "Displays.dat", ec);
    writeFixtures({{"@CONNECTION@", "2"}, {"@IPMARK@", "0"}});
    lines = runSetup();
    db = saved();
    EXPECT_EQ(db.DisplayName(), "Display1");
    EXPECT_EQ(db.IPAddress(), "");
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "SignTypeModem", ""), "False");
}

// The player's real port is written into the ini and must be kept, unlike 14001 in the test above,
// which is replaced.
TEST_F(LegacyImport, TypeReadFromThePlayerOverTcp) {
    lumi::test::ZqxLauncher zqx(ZQX_PROGRAM, lumi::test::makeTempDir("zqx"), {});
    ASSERT_TRUE(zqx.ready());
    writeFixtures({{"@CONNECTION@", "2"},
                   {"@TCPPORT@", std::to_string(zqx.port())},
                   {"@IPADDRESS@", "127.0.0.1"}});
    ScopedScriptedMessageBoxes boxes;
    const auto lines = runSetup();
    EXPECT_TRUE(boxes->shown().empty());
    DisplayDatabaseClass db = saved();
    EXPECT_EQ(db.DisplayType(), "164");
    EXPECT_EQ(db.CommPort(), std::to_string(zqx.port()));
    EXPECT_TRUE(has(lines, "RZ-4 Display does not support Firmware Upgrade"));
    // Nothing follows the equals sign and has() compares whole lines, so this also proves that no
    // firmware file was chosen.
    EXPECT_TRUE(has(lines, "Firmware File for Upgrade="));
}

// ---- the firmware offer over a pseudo-terminal ---------------------------------------------

std::string le16(int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Builds a reply of 76 bytes with zeros wherever nothing is set. The 16-bit fields replace two
// bytes by two, so the length stays the same. The description starts at byte 10 and has 28 bytes
// before the field at 38, which is written later and would overwrite a longer text; "HSC V2.17xx"
// needs 11.
std::string typeReply(int type, const std::string& desc) {
    std::string d(76, '\0');
    d[0] = static_cast<char>(type);
    d.replace(1, 2, le16(120));
    d.replace(3, 2, le16(16));
    d.replace(10, desc.size(), desc);
    d.replace(38, 2, le16(500));
    return d;
}

// A Herald display whose type reply names its firmware; once it has
// answered, it also plays a boot loader that cancels the file transfer.
class HeraldPeer {
  public:
    explicit HeraldPeer(std::string desc) : desc_(std::move(desc)) {}
    // A frame may be spread over several calls, so the parser state is kept in members. DLE STX
    // (10 02) opens a frame and DLE ETX (10 03) closes it. The parser only watches; the same bytes
    // then go to display_, which does the replying.
    std::string onBytes(std::string_view in) {
        std::lock_guard l(m_);
        // Find the frames these bytes complete: the type request gets its reply.
        for (char c : in) {
            if (inFrame_) {
                // Inside a frame the byte after a DLE decides: ETX ends the frame, anything else
                // is taken as data, so 10 10 adds a single 10 to the body.
                if (afterDle_) {
                    afterDle_ = false;
                    if (c == '\x03') {
                        inFrame_ = false;
                        // The length is tested first so that byte 6 exists. Other frames pass by
                        // without a scripted reply.
                        if (body_.size() > 6 && body_[2] == 0 && body_[6] == 2) {
                            // Scripted before display_ is given these bytes below, so the reply is
                            // ready when it handles this same request.
                            display_.script({lumi::test::Answer::ok(typeReply(48, desc_))});
                            answered_ = true;
                        }
                        continue;
                    }
                    body_ += c;  // a stuffed DLE
                } else if (c == '\x10') {
                    afterDle_ = true;
                } else {
                    body_ += c;
                }
            } else if (afterDle_) {
                afterDle_ = false;
                // Outside a frame, a DLE followed by anything but STX is dropped.
                if (c == '\x02') {
                    inFrame_ = true;
                    body_.clear();
                }
            } else if (c == '\x10') {
                afterDle_ = true;
            }
        }
        std::string out = display_.onBytes(in);
        // Before the type request only the scripted display replies. Afterwards the bytes are also
        // read as input to the loader: M brings its prompt, L the "C" with which an XMODEM
        // receiver asks for data, and the start of a block is met with two cancel bytes.
        if (!answered_) return out;
        for (char c : in) {
            if (c == 'M') out += "VORNEX LOADER\r\n>";
            if (c == 'L') out += "C";
            if (c == '\x01' || c == '\x02') out += "\x18\x18";  // an XMODEM block: cancelled
        }
        return out;
    }

  private:
    std::mutex m_;
    std::string desc_;
    lumi::test::ScriptedDisplay display_;
    bool answered_ = false;
    bool inFrame_ = false, afterDle_ = false;
    std::string body_;
};

// Extends the import fixture with a serial display behind a pseudo-terminal and two firmware
// files, of which the newer, HSC0301.SHX, must be the one offered.
class FirmwareOffer : public LegacyImport {
  protected:
    std::vector<std::string> runAgainst(HeraldPeer& herald) {
        // The callback holds the display by reference. The peer lives until this method returns,
        // so it can answer during the whole of runSetup().
        lumi::test::PtyPeer peer([&](std::string_view in) { return herald.onBytes(in); });
        // Links COM7, the port that the import is expected to log and store, to the
        // pseudo-terminal's path.
        SetRegValue("Lumicue3", "Settings", "SerialDevice7", peer.devicePath());
        writeFixtures({{"@CONNECTION@", "0"}});
        fs::create_directories(app / "bin" / "FIRMWARE");
        lumi::test::writeBytes(app / "bin" / "FIRMWARE" / "HSC0301.SHX", std::string(300, 'f'));
        lumi::test::writeBytes(app / "bin" / "FIRMWARE" / "HSC0250.SHX", "old");
        return runSetup();
    }
};

// The display reports V2.17 and the newer file stands for 3.01, so the upgrade is offered.
TEST_F(FirmwareOffer, RefusedIsLogged) {
    HeraldPeer herald("HSC V2.17xx");
    ScopedScriptedMessageBoxes boxes;
    // The answer is queued beforehand because the box appears in the middle of runAgainst().
    boxes->answer(vbNo);
    const auto lines = runAgainst(herald);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].title, "Automatic Display Update");
    EXPECT_EQ(boxes->shown()[0].style, vbYesNo);
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("There is a new Firmware Version available\r\n", 0),
              0u);
    EXPECT_TRUE(has(lines, "Firmware File for Upgrade=HSC0301.SHX"));
    EXPECT_TRUE(has(lines, "User did not confirm Firmware Upgraded "));
    EXPECT_TRUE(has(lines, "Connection Method = Direct Connect"));
    EXPECT_TRUE(has(lines, "CommPort = COM7"));
    DisplayDatabaseClass db = saved();
    // This is the 48 that HeraldPeer puts into the first byte of its type reply.
    EXPECT_EQ(db.DisplayType(), "48");
    EXPECT_EQ(db.CommPort(), "COM7");
}

// V3.01 in the reply matches HSC0301.SHX, so the user gets a notice and no question, and no answer
// is queued. The message shows the version without the "xx" that ends the description.
TEST_F(FirmwareOffer, UpToDateIsShown) {
    HeraldPeer herald("HSC V3.01xx");
    ScopedScriptedMessageBoxes boxes;
    const auto lines = runAgainst(herald);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Your Firmware Version is Up to Date for [HSC V3.01]");
    EXPECT_EQ(boxes->shown()[0].title, "Upgrade Information");
    EXPECT_TRUE(has(lines, "Your Firmware Version is Up to Date for [HSC V3.01]"));
}

// The user accepts, but HeraldPeer cancels the transfer, so the upgrade cannot succeed. The
// success line must be missing from the log, and the failure must be both logged and shown.
TEST_F(FirmwareOffer, AcceptedButFailedIsShownNotLoggedAsUpgraded) {
    HeraldPeer herald("HSC V2.17xx");
    ScopedScriptedMessageBoxes boxes;
    boxes->answer(vbYes);
    const auto lines = runAgainst(herald);
    EXPECT_FALSE(has(lines, "Firmware Upgraded "));
    bool failureLogged = false;
    // Only the start is compared because the cause follows it; |= keeps the result true once one
    // line has matched.
    for (const auto& l : lines) failureLogged |= l.rfind("Firmware Upgrade Failed: ", 0) == 0;
    EXPECT_TRUE(failureLogged);
    // The first box is the offer, the second the error.
    ASSERT_EQ(boxes->shown().size(), 2u);
    EXPECT_EQ(boxes->shown()[1].prompt.rfind("Firmware Upgrade Failed: ", 0), 0u);
    EXPECT_EQ(boxes->shown()[1].style, vbCritical);
}

}  // namespace
}  // namespace lumi
