// The setup console over a pseudo-terminal, the firmware loader frames over
// TCP, signed upgrades, the launcher and the modem set-up.

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <fstream>
#include <memory>
#include <thread>

#include "player/FirmwareLoader.h"
#include "player/Settings.h"
#include "player/SetupConsole.h"
#include "player/draw/LeBytes.h"
#include "player/tests/PlayerPeers.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/protocol/FirmwareDLRZ4.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::player {
namespace {

namespace fs = std::filesystem;
using test::RawLink;

// The unnamed stream is closed at the end of the statement, so the text is complete on disk before
// the caller changes the file's mode, runs it or reads it back. An existing file is replaced, and
// a failed write is not reported here.
void writeText(const fs::path& p, const std::string& s) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << s;
}

// ---------------------------------------------------------------- console

// The console in-process, with scripted input and its output collected.
struct ConsoleRun {
    // Saves a full default record in the folder first, so every command edits known values and a
    // second PlayerSettings on the same folder finds a file to load.
    explicit ConsoleRun(const fs::path& folder) : settings(folder, log) {
        settings.SetDefaultSettings();
        settings.BuildSettingsRecord();
        (void)settings.SaveSettingsNow();
    }
    // Runs the console to its end on the scripted bytes. Once they are used up each read gives -1
    // at once, whatever wait was asked for, and sleeps do nothing, so the idle path takes no real
    // time. Output is appended to out, so a second run on the same object would return both texts.
    std::string run(const std::string& input) {
        std::deque<int> in(input.begin(), input.end());
        SetupConsole::Io io;
        io.readByte = [&](int) {
            if (in.empty()) return -1;
            // The cast keeps data apart from the -1 for no byte: where char is signed a byte 0xFF
            // sits in the queue as -1, and the cast turns it into 255.
            const int b = static_cast<unsigned char>(in.front());
            in.pop_front();
            return b;
        };
        io.write = [&](std::string_view t) { out += t; };
        io.sleep = [](int) {};
        SetupConsole c(settings, io, "ZQX (2.18)");
        c.run();
        return out;
    }
    // Must stay ahead of settings: members are built in the order of their declaration, and the
    // constructor of settings is given this log.
    PlayerLog log;
    PlayerSettings settings;
    std::string out;
};

// Output of one command line, between its echo and the next prompt.
std::string answer(const std::string& out, const std::string& line) {
    // The echo is looked up with its line end, so "b 96" is not found inside the echo of "b 9600".
    // From "b 9600\r\nChanged\r\n>" the function returns "Changed"; a command without a message
    // has "\r\n>" straight after its echo and returns an empty string.
    const std::string echo = line + "\r\n";
    const auto at = out.find(echo);
    if (at == std::string::npos) return "<no echo>";
    const auto from = at + echo.size();
    // With no later prompt, find gives npos and the count becomes huge; substr cuts it to the
    // length of the text, so the rest of the output is returned.
    return out.substr(from, out.find("\r\n>", from) - from);
}

// One row of the command table. The reply is compared exactly, so an empty one asserts that the
// command prints nothing at all, not that its output is left unchecked.
struct ConsoleCase {
    const char* name;
    const char* line;
    const char* reply;
};

class ConsoleLines : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleLines, Answer) {
    ConsoleRun c(lumi::test::makeTempDir("zqxcon"));
    // The added g command ends the console, so the run does not depend on the idle restart; its
    // prompt also closes off the reply that answer cuts out.
    const std::string out = c.run(std::string(GetParam().line) + "\rg\r");
    EXPECT_EQ(answer(out, GetParam().line), GetParam().reply);
}

// The port rows show 16-bit wrapping: 65537 becomes 1 and is accepted, while 65536 becomes 0 and
// is refused. Node IDs do not wrap, as 256 is out of range. Row names become part of the test
// names, where gtest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleLines,
    ::testing::Values(ConsoleCase{"BaudChanged", "b 9600", "Changed"},
                      ConsoleCase{"BaudNotInTable", "b 9601", "NOT Changed"},
                      ConsoleCase{"BaudTooShort", "b 96", ""},
                      ConsoleCase{"WidthOutOfRange", "s 50 10", "Width not in range ( 1 - 40 )"},
                      ConsoleCase{"HeightOutOfRange", "s 10 40", "Height not in range ( 1 - 30 )"},
                      ConsoleCase{"NodeZero", "n 0", "Node ID out of range"},
                      ConsoleCase{"Node256", "n 256", "Node ID out of range"},
                      ConsoleCase{"PortWraps", "e 65537", "Changed"},
                      ConsoleCase{"PortZero", "e 65536", "NOT Changed"},
                      ConsoleCase{"SpeedTable", "jd 30 1 400 20", "2 speed(s) set."},
                      ConsoleCase{"RotateOn", "y on", "Rotate On\r\nChanged"},
                      ConsoleCase{"TestOff", "z off", "Test Off"},
                      ConsoleCase{"LoggingBad", "l maybe", "NOT Changed"},
                      ConsoleCase{"VideoChip", "v 5026", "Changed"},
                      ConsoleCase{"VideoChipBad", "v 5000", "Video Chip not valid"},
                      ConsoleCase{"UnknownLetter", "x", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Console, SettingsReachTheRecordAndPrint) {
    const fs::path folder = lumi::test::makeTempDir("zqxcon");
    ConsoleRun c(folder);
    // The print command must come before g, which ends the console. It shows the values as edited
    // in this session, while the checks on the record below look at what was saved.
    const std::string out = c.run("b 9600\rs 10 40\re 65537\rjd 30 1 400 20\rp\rg\r");
    PlayerLog log;
    // A second settings object on the same folder proves that the edits reached the file and not
    // just the memory of the console's own object.
    PlayerSettings s(folder, log);
    ASSERT_EQ(s.load_psettings(), 0);
    s.ApplySettingsRecord();
    // Only the low three bits carry the baud rate, as a code and not as a number: 9600 is stored
    // as 3. The mask keeps the other bits of the switch out of the comparison.
    EXPECT_EQ(s.work.DIP_SW5 & 7, 3);
    EXPECT_EQ(s.work.DIP_SW2 & 31, 10);  // the width stays though the height was refused
    // 65537 modulo 65536 is 1.
    EXPECT_EQ(s.work.NetworkPort, 1);
    EXPECT_EQ(s.rec[so::scroll_table], 20);
    EXPECT_EQ(s.rec[so::scroll_table + 1], 209);
    // The name starts at byte 2 of the record and is read as a C string, so this also needs a zero
    // byte after it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.rec.data() + 2)), "NORMALAPP");
    EXPECT_NE(out.find("\r\nApp: ZQX (2.18)\r\nBaud Rate: 9600\r\nConnect: Modem"),
              std::string::npos);
    // The typed width 10 gives 10 x 8 = 80. The height 40 was refused, so the earlier 4 is still
    // printed, as 4 x 8 = 32.
    EXPECT_NE(out.find("\r\nWidth: 10 x 8 = 80\r\nHeight: 4 x 8 = 32"), std::string::npos);
    EXPECT_NE(out.find("\r\nNetwork Port: 1\r\n"), std::string::npos);
}

TEST(Console, EditingBellOverlongLineAndIdleRestart) {
    ConsoleRun c(lumi::test::makeTempDir("zqxcon"));
    const std::string out = c.run("n\b\b" + std::string(42, 'q') + "\r");
    // The first backspace rubs out the n by stepping back, writing a blank and stepping back
    // again. The second finds the line empty and only rings the bell.
    EXPECT_NE(out.find("n\b \b\a"), std::string::npos);
    // The 42nd character dropped the line: the CR only prompts again.
    EXPECT_NE(out.find(std::string(41, 'q') + "\r\n>"), std::string::npos);
    // The script has no g, so the console runs out of input and restarts by itself. The tail is 25
    // characters: 3 for the prompt, 2 for the line end, 10 for the word and 10 dots.
    EXPECT_EQ(out.substr(out.size() - 25), "\r\n>\r\nrestarting..........");
}

// Terminals end their lines with CR, LF, CR LF or CR NUL (telnet): each is
// one line end, and every command of the input runs.
struct LineEndCase {
    const char* name;
    const char* end;
    // The size has to be given, since the CR NUL case holds a zero byte at which a length taken
    // from the C string would stop at 1.
    std::size_t endSize;
};
class ConsoleLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ConsoleLineEnds, EveryCommandRuns) {
    const fs::path folder = lumi::test::makeTempDir("zqxcon");
    ConsoleRun c(folder);
    const std::string end(GetParam().end, GetParam().endSize);
    const std::string out = c.run("n 7" + end + "v 5026" + end + "e 4000" + end + "g" + end);
    // Each prompt must be followed directly by the next command. If the second byte of CR LF or CR
    // NUL counted as another line end, an empty line would put one more "\r\n>" between "Changed"
    // and the next echo.
    EXPECT_NE(out.find(">n 7\r\nChanged\r\n>v 5026\r\nChanged\r\n>e 4000\r\nChanged\r\n>g\r\n"),
              std::string::npos)
        << out;
    PlayerLog log;
    PlayerSettings s(folder, log);
    ASSERT_EQ(s.load_psettings(), 0);
    s.ApplySettingsRecord();
    EXPECT_EQ(s.work.DIP_SW3, 7);
    EXPECT_EQ(s.work.VideoChip, 5026);
    EXPECT_EQ(s.work.NetworkPort, 4000);
}

INSTANTIATE_TEST_SUITE_P(Table, ConsoleLineEnds,
                         ::testing::Values(LineEndCase{"Cr", "\r", 1}, LineEndCase{"Lf", "\n", 1},
                                           LineEndCase{"CrLf", "\r\n", 2},
                                           LineEndCase{"CrNul", "\r\0", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that grows past 41 characters is dropped whole: what follows its
// 42nd character up to the line end does not run as a command.
TEST(Console, OverlongLineIsDroppedWhole) {
    const fs::path folder = lumi::test::makeTempDir("zqxcon");
    ConsoleRun c(folder);
    // The x is the 42nd character, so "n 9" is the remainder that has to be swallowed up to the
    // line end. The next line then shows that the console takes commands again.
    const std::string out = c.run(std::string(41, 'q') + "xn 9\r\nn 8\r\ng\r\n");
    // The dropped remainder is not even echoed, so its text appears nowhere in the output.
    EXPECT_EQ(out.find("n 9"), std::string::npos);
    EXPECT_NE(out.find(">n 8\r\nChanged"), std::string::npos);
    PlayerLog log;
    PlayerSettings s(folder, log);
    ASSERT_EQ(s.load_psettings(), 0);
    s.ApplySettingsRecord();
    EXPECT_EQ(s.work.DIP_SW3, 8);
}

// The console of the running program, entered with a blank in its first
// seconds on its serial line; command G starts the folder's launcher.
TEST(ConsoleOverPty, BannerCommandsAndRestart) {
    const fs::path folder = lumi::test::makeTempDir("zqxpty");
    // This launcher only writes its arguments to a file beside itself, which lets the test see
    // both that it was started and how.
    writeText(folder / "Launcher", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/launched\"\n");
    fs::permissions(folder / "Launcher", fs::perms::owner_all);
    auto pty = RawLink::pty();
    ASSERT_TRUE(pty->isOpen());
    // Written by the test and polled by the sending thread, hence atomic.
    std::atomic<bool> entered{false};
    std::thread blanks([&] {
        // A blank every 100 ms for up to 60 seconds hits the entry window however long the program
        // takes to start. The loop ends early once the menu has been seen.
        for (int i = 0; i < 600 && !entered; ++i) {
            pty->send(" ");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::string out;
    {
        test::ZqxProcess zqx(folder, {"--serial", pty->slavePath(), "--console-window"});
        out = pty->readUntil(
            [](const std::string& s) { return s.find("V-Video Chip") != std::string::npos; },
            15000);
        // The flag is set before the join, or the join would wait for all 600 blanks. The thread
        // must also be joined before the ASSERT below: a failed ASSERT returns from the test, and
        // destroying a std::thread that is still joinable terminates the process.
        entered = true;
        blanks.join();
        ASSERT_NE(out.find("\r\nVORNEX ZQX (2.18) Setup\r\n\r\nM-Menu\r\nP-Print"),
                  std::string::npos);
        pty->readFor(300);
        // Blanks sent after the console opened may already stand on the command line. This CR ends
        // that line, so "n 7" starts on an empty one.
        pty->send("\r");
        pty->readFor(200);
        pty->send("n 7\r");
        out = pty->readUntil(
            [](const std::string& s) { return s.find("Changed\r\n>") != std::string::npos; });
        EXPECT_NE(out.find("n 7\r\nChanged\r\n>"), std::string::npos);
        pty->send("g\r");
        // Polls for up to 5 seconds because the program needs time to end after g; the check that
        // follows reports the case where it did not.
        lumi::test::eventually([&] { return !zqx.running(); }, std::chrono::seconds(5),
                               std::chrono::milliseconds(50));
        EXPECT_FALSE(zqx.running());
    }
    // The launcher is a process of its own and may write its file after the player has gone, so
    // the file is waited for as well.
    lumi::test::eventually([&] { return fs::exists(folder / "launched"); }, std::chrono::seconds(5),
                           std::chrono::milliseconds(50));
    const std::string args = test::fileOrEmpty(folder / "launched");
    // The launcher gets the pid of the player to wait for and, after "--", the command line to
    // start. UPGRADE must be missing, since no new program was downloaded.
    EXPECT_NE(args.find("--pid "), std::string::npos);
    EXPECT_EQ(args.find("UPGRADE"), std::string::npos);
    EXPECT_NE(args.find("-- "), std::string::npos);
    PlayerLog log;
    PlayerSettings s(folder, log);
    ASSERT_EQ(s.load_psettings(), 0);
    s.ApplySettingsRecord();
    EXPECT_EQ(s.work.DIP_SW3, 7);
}

// A terminal on the serial line that ends its lines with CR NUL (telnet)
// and one on TCP with CR LF: each of their commands runs.
TEST(ConsoleOverPty, CrNulLinesEachRun) {
    const fs::path folder = lumi::test::makeTempDir("zqxpty");
    writeText(folder / "Launcher", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/launched\"\n");
    fs::permissions(folder / "Launcher", fs::perms::owner_all);
    auto pty = RawLink::pty();
    ASSERT_TRUE(pty->isOpen());
    std::atomic<bool> entered{false};
    std::thread blanks([&] {
        for (int i = 0; i < 600 && !entered; ++i) {
            pty->send(" ");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    {
        test::ZqxProcess zqx(folder, {"--serial", pty->slavePath(), "--console-window"});
        const std::string banner = pty->readUntil(
            [](const std::string& s) { return s.find("V-Video Chip") != std::string::npos; },
            60000);
        entered = true;
        // Joined before the ASSERT for the same reason as in the test above, and before any
        // command so that no blank lands inside one.
        blanks.join();
        ASSERT_NE(banner.find("V-Video Chip"), std::string::npos);
        pty->readFor(300);
        pty->send(std::string("\r\0", 2));
        pty->readFor(200);
        // Both commands go out in one send, so the NUL after the first CR arrives directly in
        // front of the v. Were it taken as a character of the next line, the second command would
        // not be recognised.
        pty->send(std::string("n 7\r\0v 5026\r\0", 12));
        const std::string out = pty->readUntil(
            [](const std::string& s) {
                return s.find("v 5026\r\nChanged\r\n>") != std::string::npos;
            },
            60000);
        EXPECT_NE(out.find("n 7\r\nChanged\r\n>v 5026\r\nChanged\r\n>"), std::string::npos) << out;
        pty->send(std::string("g\r\0", 3));
        lumi::test::eventually([&] { return !zqx.running(); }, std::chrono::seconds(60),
                               std::chrono::milliseconds(50));
        EXPECT_FALSE(zqx.running());
    }
    PlayerLog log;
    PlayerSettings s(folder, log);
    ASSERT_EQ(s.load_psettings(), 0);
    s.ApplySettingsRecord();
    EXPECT_EQ(s.work.DIP_SW3, 7);
    EXPECT_EQ(s.work.VideoChip, 5026);
}

TEST(ConsoleOverTcp, CrLfLinesEachRun) {
    const fs::path folder = lumi::test::makeTempDir("zqxcrlf");
    // Declared outside the block so that it outlives the player, whose shouldEnd reads it through
    // a reference.
    std::atomic<bool> ending{false};
    {
        test::RunningPlayer player(test::tcpOptions(folder),
                                   [&](Player& p) { p.shouldEnd = [&] { return ending.load(); }; });
        auto link = RawLink::tcp(player.player().tcpPort());
        ASSERT_TRUE(link->isOpen());
        // Command 170 switches this link from the protocol to the console. Its reply still comes
        // as a protocol frame, with the console's banner behind it.
        EXPECT_FALSE(RawLink::replyOf(link->exchange(test::request(1, 0, 170, 7))).empty());
        const std::string banner = link->readUntil(
            [](const std::string& s) { return s.find("V-Video Chip") != std::string::npos; },
            60000);
        ASSERT_NE(banner.find("V-Video Chip"), std::string::npos);
        link->send("n 7\r\nv 5026\r\np\r\n");
        // "Video Chip: 5026" comes only from the print command, as the typed line echoes as "v
        // 5026". Seeing it means all three lines have run.
        const std::string out = link->readUntil(
            [](const std::string& s) { return s.find("Video Chip: 5026") != std::string::npos; },
            60000);
        // The prompt after the banner may come in the banner's own read.
        const std::string seen = banner + out;
        EXPECT_NE(seen.find(">n 7\r\nChanged\r\n>v 5026\r\nChanged\r\n>p\r\n"), std::string::npos)
            << seen;
        EXPECT_NE(out.find("\r\nNodeID: 7"), std::string::npos);
        // The console is still open here, without a g command, so the flag is what lets the player
        // end as the block closes. The settings are then read back from the folder.
        ending = true;
    }
    PlayerLog log;
    PlayerSettings s(folder, log);
    ASSERT_EQ(s.load_psettings(), 0);
    s.ApplySettingsRecord();
    EXPECT_EQ(s.work.DIP_SW3, 7);
    EXPECT_EQ(s.work.VideoChip, 5026);
}

// A reset enters the console; a stop request there ends the program without
// starting the launcher, so nothing outlives the request.
TEST(ConsoleOverTcp, StopRequestEndsWithoutRestart) {
    const fs::path folder = lumi::test::makeTempDir("zqxstop");
    // A working launcher is put in place so that a missing "launched" file means it was not
    // started, rather than that there was nothing to start.
    writeText(folder / "Launcher", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/launched\"\n");
    fs::permissions(folder / "Launcher", fs::perms::owner_all);
    std::atomic<bool> ending{false};
    {
        test::RunningPlayer player(test::tcpOptions(folder),
                                   [&](Player& p) { p.shouldEnd = [&] { return ending.load(); }; });
        auto link = RawLink::tcp(player.player().tcpPort());
        ASSERT_TRUE(link->isOpen());
        EXPECT_FALSE(RawLink::replyOf(link->exchange(test::request(1, 0, 170, 7))).empty());
        // Gives the player time to enter the console, so that the stop request reaches it there
        // and not in normal play.
        link->readFor(300);
        ending = true;
    }
    EXPECT_FALSE(fs::exists(folder / "launched"));
}

// ---------------------------------------------------------------- loader

TEST(DownloadCrc, KnownValue) {
    EXPECT_EQ(DownloadCrc(reinterpret_cast<const std::uint8_t*>("abc"), 3), 0xF76D);
}

// The host's loader frame (the suite's transmission record).
std::string loaderFrame(std::uint8_t cmd, const std::string& data = {}) {
    // The length is taken from the data itself, so the two always agree; a command without data
    // becomes a frame of length 0.
    FirmwareDLRZ4 f;
    f.NewCMD();
    f.Command(cmd);
    f.Length(static_cast<std::int32_t>(data.size()));
    f.Data(data);
    return f.GetStreamData();
}

// Each test starts with a fresh folder and a player already switched to the loader, so it can send
// loader frames at once over link.
class Loader : public ::testing::Test {
  protected:
    void SetUp() override {
        // sodium_init returns 0 the first time, 1 when already done and a negative value on
        // failure, so repeated calls from several tests pass.
        ASSERT_EQ(sodium_init() >= 0, true);
        folder = lumi::test::makeTempDir("zqxdl");
        player = std::make_unique<test::RunningPlayer>(test::tcpOptions(folder), [this](Player& p) {
            p.shouldEnd = [this] { return ending.load(); };
        });
        link = RawLink::tcp(player->player().tcpPort());
        ASSERT_TRUE(link->isOpen());
        // Command 171 hands the link to the loader. Its protocol reply is awaited first, so that
        // it is not mistaken for the answer to the first loader frame.
        const std::string out = link->exchange(test::request(1, 0, 171, 7));
        ASSERT_FALSE(RawLink::replyOf(out).empty());
    }
    void TearDown() override {
        // The stop flag comes first, since the player checks it from within the loader too. Then
        // the link is closed, and the player is destroyed last.
        ending = true;
        link.reset();
        player.reset();
    }
    // Sends a frame and reads one reply frame (or nothing within 1.5 s).
    std::string ask(const std::string& frame) {
        link->send(frame);
        return link->readUntil(
            [](const std::string& s) {
                // A reply is complete at 11 bytes plus the 16-bit length stored at offset 3; the
                // query's 12 data bytes make 23. The first size test also guards the read at
                // offset 3 while only part of the frame has come in.
                return s.size() >= 11 &&
                       s.size() >=
                           11u + getU16(reinterpret_cast<const std::uint8_t*>(s.data()) + 3);
            },
            1500);
    }
    // Byte 2 of a reply is its status. A missing or cut reply gives -1, which no byte value can
    // equal.
    static int status(const std::string& r) {
        return r.size() > 2 ? static_cast<std::uint8_t>(r[2]) : -1;
    }

    fs::path folder;
    std::atomic<bool> ending{false};
    std::unique_ptr<test::RunningPlayer> player;
    std::unique_ptr<RawLink> link;
};

TEST_F(Loader, QueryLoaderSizeAndRefusals) {
    const std::string q = ask(loaderFrame(1));
    ASSERT_EQ(q.size(), 11u + 12u);
    EXPECT_EQ(status(q), 1);
    EXPECT_EQ(getU32(reinterpret_cast<const std::uint8_t*>(q.data()) + 5), 1200u);
    // The text has 11 characters and its closing zero is sent too, hence 12 bytes, starting at
    // offset 9.
    EXPECT_EQ(q.substr(9, 12), std::string("ZQX-ID: 001\0", 12));
    // The check word covers everything before it: 9 bytes of head and 12 of data, 21 in all, with
    // the word itself at offset 21.
    EXPECT_EQ(DownloadCrc(reinterpret_cast<const std::uint8_t*>(q.data()), 9 + 12),
              getU16(reinterpret_cast<const std::uint8_t*>(q.data()) + 21));
    EXPECT_EQ(status(ask(loaderFrame(2))), 4);
    // A flash block or a reboot before the run frame is refused.
    EXPECT_EQ(status(ask(loaderFrame(4, "abcd"))), 7);
    EXPECT_EQ(status(ask(loaderFrame(6))), 8);
    // The RAM-size frame is acknowledged at the next step.
    EXPECT_EQ(status(ask(loaderFrame(3))), 6);
    // A frame whose check word is off by one bit is ignored.
    std::string bad = loaderFrame(1);
    // Flipping the lowest bit of the last byte spoils only the check word. The loader sends no
    // refusal, so ask waits out its 1.5 seconds and returns an empty string.
    bad.back() = static_cast<char>(bad.back() ^ 1);
    EXPECT_EQ(ask(bad), "");
    // None of the frames above was a run frame, and without one the program file is not created.
    EXPECT_FALSE(fs::exists(folder / "ZQX.new"));
}

TEST_F(Loader, UnsignedProgramIsDroppedAndPlayGoesOn) {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    // With a valid key in the folder, the program below is dropped because it carries no signature
    // and not because there is no key to check it with.
    writeText(folder / "UPGRADE.KEY", hex);
    // The run frame gets no reply. Its effect shows in the next line, where a block is taken with
    // status 6 that the test above saw refused with 7.
    EXPECT_EQ(ask(loaderFrame(5)), "");
    EXPECT_EQ(status(ask(loaderFrame(4, "#!/bin/sh\n"))), 6);
    // The block is already readable in the file by the time its acknowledgement arrives.
    EXPECT_EQ(test::fileOrEmpty(folder / "ZQX.new"), "#!/bin/sh\n");
    EXPECT_EQ(status(ask(loaderFrame(6))), 5);
    // The reboot frame is answered before the file is checked and removed, so the removal is
    // polled for instead of expected at once.
    lumi::test::eventually([&] { return !fs::exists(folder / "ZQX.new"); }, std::chrono::seconds(2),
                           std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(folder / "ZQX.new"));
    // The player answers the protocol again.
    EXPECT_FALSE(RawLink::replyOf(link->exchange(test::request(1, 0, 5, 9))).empty());
}

// Open descriptors of this process on `file`.
int loaderDescriptorsOn(const fs::path& file) {
    // Counts the links under /proc/self/fd that point at the file, which ties this helper to
    // Linux. A descriptor closed between listing and reading gives an error and an empty path, so
    // it is not counted and read_symlink does not throw.
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        std::error_code lec;
        if (fs::read_symlink(e.path(), lec) == file) ++n;
    }
    return n;
}

// Downloads cut short (no reboot frame) one after another: each leaves the
// program file closed.
TEST(LoaderAlone, ADownloadWithoutARebootLeavesNoDescriptorOpen) {
    const fs::path dir = lumi::test::makeTempDir("zqxfd");
    // The links in /proc show resolved paths. If the temporary folder were reached through a
    // symbolic link, the unresolved name would never match and every count would be 0.
    const fs::path file = fs::weakly_canonical(dir) / "ZQX.new";
    for (int round = 0; round < 3; ++round) {
        // A run frame and one block, without the reboot frame that would complete the download.
        std::string in = loaderFrame(5) + loaderFrame(4, "part"), out;
        LinkIo io;
        io.hasByte = [&] { return !in.empty(); };
        // Hands out at most count bytes and never waits, so a read past the end of the script
        // comes back short, like a link that has gone quiet.
        io.read = [&](std::size_t count, int) {
            const std::string taken = in.substr(0, count);
            in.erase(0, taken.size());
            return taken;
        };
        io.dropWaiting = [&] { in.clear(); };
        io.write = [&](std::string_view b) { out += b; };
        {
            DownloadManager dm(io, file);
            dm.StartDownloadManager("t");
            while (!in.empty()) dm.DownloadManagerStep();
            // The count of 1 while the manager exists shows that the helper does see the open
            // file; without it the 0 below would prove nothing.
            EXPECT_EQ(loaderDescriptorsOn(file), 1);
        }
        // Taken after the block, because it is the manager's destruction that has to close the
        // file.
        EXPECT_EQ(loaderDescriptorsOn(file), 0) << "round " << round;
        // Still "part" and not "partpart" in later rounds: a new download replaces what the last
        // one left in the file.
        EXPECT_EQ(test::fileOrEmpty(file), "part");
    }
}

// ---------------------------------------------------------------- signatures and launcher

TEST(Upgrade, SignatureChecks) {
    ASSERT_GE(sodium_init(), 0);
    std::string pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    const fs::path dir = lumi::test::makeTempDir("zqxsig");
    const std::string file = SignUpgrade("program bytes", sk);
    writeText(dir / "ZQX.new", file);
    // The returned program is the bare content, with the signature taken off again.
    EXPECT_EQ(UpgradeProgram(dir / "ZQX.new", pk).value_or(""), "program bytes");
    std::string tampered = file;
    // One changed bit is enough to make the check fail.
    tampered[3] ^= 1;
    writeText(dir / "T.new", tampered);
    EXPECT_FALSE(VerifyUpgradeFile(dir / "T.new", pk));
    writeText(dir / "U.new", "program bytes");
    EXPECT_FALSE(VerifyUpgradeFile(dir / "U.new", pk));
    std::string other(crypto_sign_PUBLICKEYBYTES, '\0'), osk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(other.data()),
                        reinterpret_cast<unsigned char*>(osk.data()));
    // The same untouched file that passed above fails under another public key, so the result
    // depends on the key as well as on the content.
    EXPECT_FALSE(VerifyUpgradeFile(dir / "ZQX.new", other));
    // No UPGRADE.KEY was written to this folder, and the missing file reads as an empty key
    // instead of raising an error.
    EXPECT_TRUE(ReadUpgradeKey(dir).empty());
}

// The launcher waits for the player to end, installs a verified program
// and starts it; a program that does not verify is never installed.
TEST(Upgrade, LauncherInstallsOnlyVerifiedPrograms) {
    ASSERT_GE(sodium_init(), 0);
    const fs::path dir = lumi::test::makeTempDir("zqxlaunch");
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    std::string sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(pk, reinterpret_cast<unsigned char*>(sk.data()));
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
    writeText(dir / "UPGRADE.KEY", hex);
    const fs::path prog = dir / "prog";
    // The program writes a fixed word to the file named by its first argument, so the content of
    // "ran" tells which version was started.
    writeText(prog, "#!/bin/sh\necho old > \"$1\"\n");
    fs::permissions(prog, fs::perms::owner_all);
    // Puts the given bytes in place as the downloaded file, runs the real launcher to its end and
    // returns what the started program wrote.
    auto launch = [&](const std::string& upgradeFile) {
        writeText(dir / "ZQX.new", upgradeFile);
        // This child plays the part of the running player: it lives for 200 ms, so the launcher is
        // given a pid that is normally still alive.
        const pid_t victim = ::fork();
        if (victim == 0) {
            ::usleep(200000);
            ::_exit(0);
        }
        const pid_t l = ::fork();
        if (l == 0) {
            const std::string pid = std::to_string(victim), out = (dir / "ran").string();
            ::execl(ZQX_LAUNCHER, ZQX_LAUNCHER, "--pid", pid.c_str(), "--folder", dir.c_str(),
                    "UPGRADE", "--", prog.c_str(), out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // An ended child keeps its pid until its parent reaps it. The victim is therefore reaped
        // before the launcher is waited for, or the launcher could go on seeing that pid as
        // present.
        int st = 0;
        ::waitpid(victim, &st, 0);
        ::waitpid(l, &st, 0);
        return test::fileOrEmpty(dir / "ran");
    };
    // The unsigned script is not installed, yet the old program is still started, so a refused
    // upgrade does not leave the player down. The refused file is removed as well.
    EXPECT_EQ(launch("#!/bin/sh\necho evil > \"$1\"\n"), "old\n");
    EXPECT_FALSE(fs::exists(dir / "ZQX.new"));
    // "new" shows that the script was installed without its signature and can be executed. The
    // program it replaced is kept as prog.old.
    EXPECT_EQ(launch(SignUpgrade("#!/bin/sh\necho new > \"$1\"\n", sk)), "new\n");
    EXPECT_TRUE(fs::exists(dir / "prog.old"));
}

// ---------------------------------------------------------------- modem

// A scripted modem: each command written gets the next answer lines.
struct FakeModem {
    std::deque<std::string> answers;
    std::string written, pending;
    // The callbacks hold a pointer to this object, so it must outlive the LinkIo made here and
    // must not be moved.
    LinkIo io() {
        LinkIo l;
        // One write takes one answer, however long the text is. When the answers run out the modem
        // stays silent, which is how the tests provoke a failure.
        l.write = [this](std::string_view t) {
            written += t;
            if (!answers.empty()) {
                pending += answers.front();
                answers.pop_front();
            }
        };
        l.read = [this](std::size_t n, int) {
            std::string s = pending.substr(0, n);
            pending.erase(0, s.size());
            return s;
        };
        l.hasByte = [this] { return !pending.empty(); };
        l.dropWaiting = [this] { pending.clear(); };
        return l;
    }
};

TEST(Modem, EchoedCommandStillGivesTheNumberAndSilenceFails) {
    FakeModem m;
    // The echo line itself contains a 0, so the result has to come from the line after it.
    m.answers = {"AT\\Q0\r\n0\r"};
    Modem modem(m.io());
    EXPECT_EQ(modem.SendModemCommand("AT\\Q0\r"), 0);
    // The digits arrive but the line is never finished, so the command counts as failed with 255
    // and does not return 12.
    m.answers = {"12"};  // no CR: the line never ends
    EXPECT_EQ(modem.SendModemCommand("ATZ\r"), 255);
    // Getting 4 back takes the fifth answer, so the set-up has to go through the four zeros first.
    m.answers = {"0\r", "0\r", "0\r", "0\r", "4\r"};
    // Clears the commands sent above, so the set-up string is searched for only in what InitModem
    // writes.
    m.written.clear();
    EXPECT_EQ(modem.InitModem(), 4);
    EXPECT_NE(m.written.find("ATE0S0=1S7=20S9=50S10=50M0Q0V0X4B0&B1&N0&K0\r"), std::string::npos);
    m.answers = {};
    EXPECT_EQ(modem.InitModem(), 255);
}

}  // namespace
}  // namespace lumi::player

namespace lumi::player {
namespace {

// A text message and a scroll message from the link draw into the frames.
TEST(LinkText, MessageAndScrollAreDrawn) {
    const fs::path folder = lumi::test::makeTempDir("zqxtext");
    test::RunningPlayer rp(test::tcpOptions(folder));
    auto link = RawLink::tcp(rp.player().tcpPort());
    ASSERT_TRUE(link->isOpen());
    // Counts the pixels of exactly one colour, stored as blue, green, red. The frame is read on
    // the player's own thread, so it cannot be redrawn halfway through the count.
    auto lit = [&](std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        int n = 0;
        rp.onPlayerThread([&](Player& p) {
            const Frame& f = p.screenFrame();
            for (std::size_t i = 0; i + 2 < f.size(); i += 3)
                n += f[i] == b && f[i + 1] == g && f[i + 2] == r;
        });
        return n;
    };
    const std::string out =
        link->exchange(test::request(1, 1, 0, 5, std::string("\0\0\0\x12HI", 6)));
    EXPECT_FALSE(RawLink::replyOf(out).empty());
    EXPECT_GT(lit(0, 0, 255), 8);
    // Blank code 1E 0C "2" over the shown text: sign type 164 blanks, 160 does not.
    const std::string blankOver(
        "\0\0\0\x1E\x01\x1E\x0C"
        "2",
        8);
    EXPECT_FALSE(RawLink::replyOf(link->exchange(test::request(1, 1, 0, 8, blankOver))).empty());
    EXPECT_EQ(lit(0, 0, 255), 0);
    // Only the sign type changes. The text has to be sent again afterwards because the first blank
    // code removed it, and this time the same code must leave it standing.
    rp.onPlayerThread([](Player& p) { p.settings().work.signtype = 160; });
    link->exchange(test::request(1, 1, 0, 9, std::string("\0\0\0\x12HI", 6)));
    EXPECT_FALSE(RawLink::replyOf(link->exchange(test::request(1, 1, 0, 10, blankOver))).empty());
    EXPECT_GT(lit(0, 0, 255), 8);
    // A scroll of "AB" along the top line: the reply comes when it has run.
    const std::string s = link->exchange(test::request(1, 1, 1, 6,
                                                       "\x1B"
                                                       "000004"
                                                       "\x07"
                                                       "AB"),
                                         true, 15000);
    EXPECT_FALSE(RawLink::replyOf(s).empty());
    // The host's record form: row, column, length and mode bytes, then the text.
    auto code = [](const std::string& reply) {
        // Byte 2 of the unstuffed body is the result code. Doubled bytes have to be undone first,
        // or they would shift that offset. A missing or short reply gives 0, which matches neither
        // 0xF0 nor 0xF1.
        const std::string r = RawLink::replyOf(reply);
        if (r.size() < 12) return 0;
        const std::string body = UnstuffDle(r.substr(2, r.size() - 5));
        return body.size() > 2 ? static_cast<std::uint8_t>(body[2]) : 0;
    };
    // The hook below stays installed until the player ends, and rp, being declared earlier, is
    // destroyed after this variable. Shared ownership keeps the counter alive for it, and the
    // atomic lets both threads use it.
    auto most = std::make_shared<std::atomic<int>>(0);
    rp.onPlayerThread([&](Player& p) {
        // The earlier hook is kept and called first, so measuring does not switch off what was
        // there before.
        auto before = p.present;
        p.present = [most, before](const Frame& f) {
            if (before) before(f);
            int n = 0;
            for (std::size_t i = 0; i + 2 < f.size(); i += 3)
                n += f[i] == 0 && f[i + 1] == 255 && f[i + 2] == 0;
            // The highest count is kept because the text moves through the picture: by the time
            // the reply arrives it may have left the last frame.
            if (n > *most) *most = n;
        };
    });
    // The literal is split after \x07 because A and B are hexadecimal digits and would otherwise
    // be read as part of the escape. The size 7 is given because the record contains zero bytes.
    const std::string rec = link->exchange(test::request(1, 1, 1, 11,
                                                         std::string("\0\0\x04\0\x07"
                                                                     "AB",
                                                                     7)),
                                           true, 15000);
    EXPECT_EQ(code(rec), 0xF0);
    EXPECT_GT(most->load(), 8);
    // ESC with a zero in the column's first digit clears the scroll text.
    EXPECT_EQ(code(link->exchange(test::request(1, 1, 1, 12,
                                                std::string("\x1B"
                                                            "00\0",
                                                            4)))),
              0xF0);
    // The scroll text belongs to the player, so it is looked at on the player's thread.
    rp.onPlayerThread([](Player& p) { EXPECT_TRUE(p.renderer().scrollText().empty()); });
    // A record whose row, column or length is past 99 is refused.
    const std::string bad = link->exchange(test::request(1, 1, 1, 7, "x0000"));
    // The first byte is not ESC, so the bytes are taken as a plain record whose row is the code of
    // x, 120, which is past 99.
    EXPECT_EQ(code(bad), 0xF1);
}

}  // namespace
}  // namespace lumi::player
