// Every command group against the real PC display player (ZQX), over
// loopback TCP and over a pair of linked pseudo-terminals: files arrive byte
// for byte in the player's folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/RegAccess.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;

// Transport for a test run. Both suites are instantiated with the two values, so each test body
// runs once over TCP and once over a pseudo-terminal. SetUp alone acts on the value, so the bodies
// hold nothing that depends on the link.
enum class Link { Tcp, Pty };

class AgainstPlayer : public ::testing::TestWithParam<Link> {
  protected:
    void SetUp() override {
        // These settings are stored before the control is constructed and opened further down, so
        // they are in place whenever it reads them.
        for (auto [k, v] :
             {std::pair{"MessageResponseTime", "3000"}, std::pair{"TransmitRetry", "2"},
              std::pair{"ConnectTimeOut", "3000"}, std::pair{"DebugMode", "Off"}})
            SetRegValue("Lumicue3", "Settings", k, v);
        // The folder has to exist before the next line, because program() is virtual and
        // FirmwareToPlayer's version copies the player into it.
        base = makeTempDir("zqxpeer");
        zqx = std::make_unique<ZqxLauncher>(program(), base / "player",
                                            ZqxLauncher::Options{GetParam() == Link::Pty, {}, {}});
        // A fatal failure here leaves SetUp at once and skips the test body, but TearDown still
        // runs, with ctl still null.
        ASSERT_TRUE(zqx->ready());
        ctl = std::make_unique<nyxDispTrans>();
        classCONNECTION_METHOD m;
        m.dispID(1);
        if (GetParam() == Link::Tcp) {
            m.HowToConnect(NetworkConnect);
            m.IPAddress("127.0.0.1");
            // CommPort takes text for both kinds of link: the TCP port number here, the terminal's
            // device path in the other branch.
            m.CommPort(std::to_string(zqx->port()));
        } else {
            m.HowToConnect(DirectConnect);
            m.CommPort(zqx->hostDevice());
            m.BaudRate("115200");
        }
        ASSERT_TRUE(ctl->OpenConnectionToDisplay(m)) << ctl->LastErrorMessage();
    }
    void TearDown() override {
        // The order matters: the connection is closed while the player still runs, then control
        // and player go, and only then the folder that holds the player's files. The null check
        // covers a SetUp that stopped before the control was made.
        if (ctl) ctl->CloseConnectionToDisplay();
        ctl.reset();
        zqx.reset();
        fs::remove_all(base);
    }
    std::string makeFile(const std::string& name, std::size_t size) {
        const fs::path p = base / name;
        std::string b(size, '\0');
        // Multiplying by 31 alone would repeat every 256 bytes; adding k / 253 shifts the pattern
        // as it goes, so a repeated or misplaced block changes the content. Byte 0 is 0, while
        // byte 16000, where a second 16000-byte block would start, is (128 + 63) & 0xFF = 191.
        for (std::size_t k = 0; k < size; ++k) b[k] = static_cast<char>((k * 31 + k / 253) & 0xFF);
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before its path is returned.
        std::ofstream(p, std::ios::binary) << b;
        return p.string();
    }
    std::string stored(const std::string& kind, const std::string& name) const {
        // A missing file gives a marker text instead of a read error, so the comparison fails with
        // a readable message. The name must be in the player's upper-case form, since a.bmp is
        // stored as A.BMP.
        return fs::exists(zqx->folder() / kind / name) ? readBytes(zqx->folder() / kind / name)
                                                       : std::string("<missing>");
    }

    // The player program the test runs.
    virtual std::string program() { return ZQX_PROGRAM; }

    fs::path base;
    std::unique_ptr<ZqxLauncher> zqx;
    std::unique_ptr<nyxDispTrans> ctl;
};

TEST_P(AgainstPlayer, TypeVersionStatisticsClockAndBrightness) {
    EXPECT_EQ(ctl->FileBlockSizeOf(), 16000);
    EXPECT_EQ(ctl->GetDisplayType().signtype(), 164);
    EXPECT_EQ(ctl->GetDisplayVersion().version(), 217);
    // Only the first ten characters, exactly the length of the expected text, are compared;
    // whatever follows them in the name is ignored.
    EXPECT_EQ(ctl->GetDisplayStats().appl_name().substr(0, 10), "ZQX (2.18)");

    classDIAG_STIME t;
    t.hour(10);
    t.min(20);
    t.sec(30);
    t.mday(6);
    t.mon(5);
    t.year(31);
    t.wday(2);
    EXPECT_TRUE(ctl->SetDisplayTime(t)) << ctl->LastErrorMessage();
    const classDIAG_GTIME got = ctl->GetDisplayTime();
    // The player's clock runs on after it is set, so the seconds are not compared. Starting at
    // 10:20:30 leaves about half a minute before the minute check could fail.
    EXPECT_EQ(got.hour(), 10);
    EXPECT_EQ(got.min(), 20);
    EXPECT_EQ(got.mon(), 5);
    EXPECT_TRUE(ctl->SetDisplayToCurrentTime(0));

    classDIAG_BRIGHTNESS b;
    b.dimlevel(4);
    EXPECT_TRUE(ctl->SetDisplayBrightness(b));
    // The level set just before is read back through the type reply, which carries the current
    // brightness.
    EXPECT_EQ(ctl->GetDisplayType().cur_level(), 4);
    classDIAG_BRIGHTNESS_RANGE r;
    r.low_level(2);
    r.hi_level(9);
    EXPECT_TRUE(ctl->SetDisplayBrightnessRange(r));
    EXPECT_TRUE(ctl->SetDisplayDST(true));
    EXPECT_TRUE(ctl->ClearDisplay_RXTX_Counts());
    std::int16_t code = 0, fnc = 0;
    // This reports on the latest command, here the clearing of the counts, so no other command may
    // come between the two.
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(ctl->LookupDispCommandCode(code), "MESSAGE OK");
}

TEST_P(AgainstPlayer, FilesByEveryPathArriveWhole) {
    // The sizes fall on both sides of the 16000-byte block: 40000 bytes need more than two blocks,
    // while 900 and 15000 stay below one.
    const std::string a = makeFile("a.bmp", 40000);
    const std::string b = makeFile("b.bmp", 40000);
    const std::string c = makeFile("c.bmp", 900);
    const std::string d = makeFile("d.bmp", 15000);
    EXPECT_TRUE(ctl->TransferFileToDisplay(a)) << ctl->LastErrorMessage();
    EXPECT_TRUE(ctl->TransferGraphicFileToDisplayByFileName(b)) << ctl->LastErrorMessage();
    EXPECT_FALSE(ctl->AddFileToBuffer(c).empty());
    EXPECT_FALSE(ctl->AddFileToBuffer(d).empty());
    // One call sends both queued files and leaves the buffer empty; C.BMP and D.BMP are both
    // looked for below.
    EXPECT_TRUE(ctl->TransferBufferedFile("", 0)) << ctl->LastErrorMessage();
    EXPECT_EQ(ctl->BufferSize(), 0);
    EXPECT_EQ(stored("BMP", "A.BMP"), readBytes(a));
    EXPECT_EQ(stored("BMP", "B.BMP"), readBytes(b));
    EXPECT_EQ(stored("BMP", "C.BMP"), readBytes(c));
    EXPECT_EQ(stored("BMP", "D.BMP"), readBytes(d));

    const classDIR_ALL dir = ctl->GetAllDisplayDirInfo();
    std::vector<std::string> names;
    // Directory entries count from 1, and each name is cut at its NUL before it is compared.
    for (std::int16_t k = 1; k <= dir.num_entries(); ++k) names.push_back(TrimAtNul(dir.fname(k)));
    for (const char* n : {"A.BMP", "B.BMP", "C.BMP", "D.BMP"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    // 40000 is above the signed 16-bit limit of 32767, so a size narrowed to that type would show
    // as -25536 and fail.
    EXPECT_EQ(ctl->GetDisplayDirInfo("B.BMP").size(), 40000);

    classGRAPHIC_DEL del;
    // The lower-case name must remove the file stored as B.BMP.
    del.FileName("b.bmp");
    EXPECT_TRUE(ctl->DeleteFileFromDisplay(del));
    EXPECT_FALSE(fs::exists(zqx->folder() / "BMP" / "B.BMP"));
    // Fetching a file from the player is expected to fail, and the failed attempt must leave no
    // local file behind.
    EXPECT_FALSE(ctl->GetFileFromSignByFileName("A.BMP", (base / "back.bmp").string()));
    EXPECT_FALSE(fs::exists(base / "back.bmp"));
}

TEST_P(AgainstPlayer, PlayOrderAndPlayback) {
    classPLAY_ORDER p;
    p.num_entries(45);
    for (std::int16_t k = 1; k <= 45; ++k) {
        p.FileName(k, "F" + std::to_string(k) + ".BMP");
        // Each delay is tied to its position, so a shifted entry shows up on reading back: entry
        // 41 must return 100 + 41 = 141.
        p.delay(k, 100 + k);
        p.prefix(k, -1);
        p.suffix(k, -1);
    }
    EXPECT_TRUE(ctl->TransmitDisplayPlayOrder(p)) << ctl->LastErrorMessage();
    // Sending must leave the caller's object as it was, with all 45 entries.
    EXPECT_EQ(p.num_entries(), 45);
    const classPLAY_GET_NEXT back = ctl->GetDisplayPlayOrder();
    // Fatal on purpose, since the lines below index entries 45 and 41.
    ASSERT_EQ(back.num_entries(), 45);
    EXPECT_EQ(back.FileName(45), "F45.BMP");
    EXPECT_EQ(back.delay(41), 141);

    EXPECT_TRUE(ctl->StopPlayOnDisplay());
    EXPECT_TRUE(ctl->ResumePlayOnDisplay());
    EXPECT_TRUE(ctl->SetAutoPlayOnDisplay(true));
    EXPECT_TRUE(ctl->PlayCountClear());
    // Playback was resumed above, so the count may have moved since it was cleared; only its sign
    // can be checked.
    EXPECT_GE(ctl->PlayCountRead(), 0);
    (void)ctl->PollPlayOnDisplay();
    EXPECT_TRUE(ctl->ClearDisplayAndPlayOrder()) << ctl->LastErrorMessage();
    EXPECT_EQ(ctl->GetDisplayPlayOrder().num_entries(), 0);
    // Clearing an order that is already empty still counts as success.
    EXPECT_TRUE(ctl->ClearDisplayPlayOrder());
}

TEST_P(AgainstPlayer, TextsAndDisplayOptionsInOneWrite) {
    classTEXT_MSG m;
    m.msg("HELLO");
    EXPECT_TRUE(ctl->SetDisplayTextMessage(m)) << ctl->LastErrorMessage();
    classTEXT_SCRSPEED speed;
    speed.speed(3);
    EXPECT_TRUE(ctl->SetDisplayScrollSpeed(speed));
    EXPECT_TRUE(ctl->ClearDisplay());

    classDIAG_BRIGHTNESS level;
    level.dimlevel(5);
    classDIAG_BRIGHTNESS_RANGE range;
    range.low_level(2);
    range.hi_level(9);
    classDIAG_BRIGHTNESS_SCHEDULE schedule;
    classDIAG_TEMP_CALIBRATION temp;
    EXPECT_TRUE(ctl->SetDisplayInfo(0, level, range, schedule, temp, false, speed))
        << ctl->LastErrorMessage();
    // Of the options sent together, only the brightness range is read back, through the
    // statistics; the others are covered by the call's result alone.
    const classDIAG_STATS stats = ctl->GetDisplayStats();
    EXPECT_EQ(stats.dim_lowrange(), 2);
    EXPECT_EQ(stats.dim_highrange(), 9);
}

TEST_P(AgainstPlayer, VariablesAndCounters) {
    classVARIABLE_WRITE w;
    w.variable_num(3);
    w.text_variable("HELLO");
    EXPECT_TRUE(ctl->SetDisplayVariable(w)) << ctl->LastErrorMessage();
    classVARIABLE_READ_Req r;
    r.variable_num(3);
    EXPECT_EQ(ctl->GetDisplayVariable(r).text_variable(), "HELLO");

    classVARIABLE_MULTIWRITE many;
    many.num_vars(12);
    for (std::int16_t k = 1; k <= 12; ++k) {
        many.X(k, k);
        many.Length(k, 95);
        // Twelve texts of 95 characters make 1140 in all, each filled with its own letter: 'B' for
        // the first, 'M' for the twelfth. Reading the last one back shows that the write got to
        // its end.
        many.variable(k, std::string(95, static_cast<char>('A' + k)));
    }
    EXPECT_TRUE(ctl->SetDisplayMultipleVariablesAutoProcess(many)) << ctl->LastErrorMessage();
    r.variable_num(12);
    EXPECT_EQ(ctl->GetDisplayVariable(r).text_variable(), std::string(95, 'A' + 12));
    EXPECT_TRUE(ctl->ClearDisplayVariable());

    classCOUNTER_DEFINE def;
    def.counter_num(2);
    def.start_value(5);
    def.stop_value(500);
    def.incdec_value(1);
    EXPECT_TRUE(ctl->DefineDisplayCounter(def)) << ctl->LastErrorMessage();
    classCOUNTER_READ_Req cr;
    cr.counter_num(2);
    const classCOUNTER_READ_Res counter = ctl->GetDisplayCounter(cr);
    EXPECT_EQ(counter.counter_num(), 2);
    EXPECT_EQ(counter.stop_value(), 500);
    classCOUNTER_CONTROL cc;
    cc.counter_num(2);
    EXPECT_TRUE(ctl->ControlDisplayCounter(cc));
    EXPECT_TRUE(ctl->ClearDisplayCounters());
}

TEST_P(AgainstPlayer, CommandsThePlayerDoesNotCarryAreRefused) {
    EXPECT_FALSE(ctl->SetDefaultMessageOnDisplay(classDEFMSG_MSG{}));
    std::int16_t code = 0, fnc = 0;
    // The codes have to be read before the next command replaces them.
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    EXPECT_FALSE(ctl->ClearDisplayScheduledMessages());
    EXPECT_FALSE(ctl->StartStopPagedTextMessageOnDisplay(true));
    // The link stays usable.
    EXPECT_EQ(ctl->GetDisplayVersion().version(), 217);
}

// A copy of the player with its launcher beside it, which an upgrade may replace.
class FirmwareToPlayer : public AgainstPlayer {
  protected:
    // Called from SetUp once base is set. The player runs from this copy, so the upgrade replaces
    // the file under base/bin and leaves the built program alone.
    std::string program() override {
        const fs::path bin = base / "bin";
        fs::create_directories(bin);
        fs::copy_file(ZQX_PROGRAM, bin / "ZQX");
        fs::copy_file(ZQX_LAUNCHER, bin / "zqx-launcher");
        return (bin / "ZQX").string();
    }
};

// The RZ4 firmware road to the player: the download command, the loader
// (which the player needs not and answers with FST_NO_MEMORY), the signed
// program, the reboot; then the player's launcher installs the program in
// the player's place and starts it with the player's arguments.
TEST_P(FirmwareToPlayer, DownloadEndsWithTheNewProgramRunning) {
    const std::string pub = (base / "pub.key").string(), sec = (base / "sec.key").string();
    const fs::path ran = base / "ran";
    const std::string program = (base / "program").string();
    std::ofstream(program) << "#!/bin/sh\necho \"$@\" > " << ran.string() << "\n";
    const std::string signedProgram = (base / "program.signed").string();
    ASSERT_EQ(std::system((std::string(ZQX_SIGN) + " keygen " + pub + " " + sec).c_str()), 0);
    ASSERT_EQ(
        std::system(
            (std::string(ZQX_SIGN) + " sign " + sec + " " + program + " " + signedProgram).c_str()),
        0);
    // The public key is put in the player's folder before the download starts, so it is there when
    // the program signed with the secret key arrives.
    fs::copy_file(pub, zqx->folder() / "UPGRADE.KEY");

    std::vector<std::string> statuses;
    // The slot runs directly in the emitting call, so the statuses are complete when the transmit
    // call returns.
    QObject::connect(ctl.get(), &nyxDispTrans::FirmwareStatus,
                     [&](const std::string& t) { statuses.push_back(t); });
    ASSERT_TRUE(ctl->PrepareForDownload()) << ctl->LastErrorMessage();
    EXPECT_TRUE(ctl->TransmitRZ4Firmware(signedProgram, makeFile("loader.bin", 2500)))
        << (statuses.empty() ? std::string() : statuses.back());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Found: ZQX-ID: 001"), statuses.end());
    // Progress counts the bytes sent, signature included, so the size is that of the signed file
    // and not of the bare script.
    const std::string size = std::to_string(fs::file_size(signedProgram));
    EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                        "Sending Flash: Sent " + size + " out of " + size),
              statuses.end());
    // The new program runs in the player's place, with its arguments.
    std::string args;
    // Installation and restart go on after the transmit call has returned, hence the polling for
    // up to 60 seconds.
    EXPECT_TRUE(eventually(
        [&] {
            args = fs::exists(ran) ? readBytes(ran) : std::string();
            // The shell creates the file before echo writes to it, so an empty file means the
            // script is not done yet.
            return !args.empty();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(50)));
    EXPECT_NE(args.find(zqx->folder().string()), std::string::npos) << args;
    // The installed file equals the unsigned script, so the signature was taken off on the way.
    // The replaced player stays beside it as ZQX.old, and no ZQX.new remains in the player's
    // folder.
    EXPECT_EQ(readBytes(base / "bin" / "ZQX"), readBytes(program));
    EXPECT_TRUE(fs::exists(base / "bin" / "ZQX.old"));
    EXPECT_FALSE(fs::exists(zqx->folder() / "ZQX.new"));
}

// The derived fixture needs its own instantiation, because parameters given to AgainstPlayer do
// not reach it. The lambda ends the test names in Tcp or Pty instead of an index.
INSTANTIATE_TEST_SUITE_P(Zqx, FirmwareToPlayer, ::testing::Values(Link::Tcp, Link::Pty),
                         [](const auto& info) { return info.param == Link::Tcp ? "Tcp" : "Pty"; });

INSTANTIATE_TEST_SUITE_P(Zqx, AgainstPlayer, ::testing::Values(Link::Tcp, Link::Pty),
                         [](const auto& info) { return info.param == Link::Tcp ? "Tcp" : "Pty"; });

}  // namespace
}  // namespace lumi::test
