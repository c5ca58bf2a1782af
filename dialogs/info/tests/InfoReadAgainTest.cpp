// The display read done again and again, and stopped: Cancel against displays
// that never answer or answer slowly (over TCP and a pseudo-terminal), and
// repeated reads of the PC display player (ZQX) under the conditions that can
// spoil a read: the player just started, busy playing, under CPU load, after
// a cancelled read, with another client holding its TCP link.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/info/DisplayInfoReader.h"
#include "dialogs/info/clsFrm_Get_Disp_Info.h"
#include "dialogs/info/dlgGetDisplayInfo.h"
#include "dialogs/info/tests/InfoTestSupport.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/control/tests/ZqxPeer.h"
#include "transmission/link/tests/LinkPeers.h"
#include "transmission/link/tests/ScriptedDisplay.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using std::chrono::steady_clock;

// Waits run the window's events, as in the programs.
class WindowsAlive {
  public:
    WindowsAlive() {
        setIdleHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
    }
    ~WindowsAlive() { setIdleHook({}); }
    WindowsAlive(const WindowsAlive&) = delete;
    WindowsAlive& operator=(const WindowsAlive&) = delete;
};

// ---- Cancel -------------------------------------------------------------------

enum class Peer { Silent, AcksThenTrickles, PlayerStopsMidRead };

struct CancelCase {
    const char* name;
    bool pty;
    Peer peer;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class CancelRead : public ::testing::TestWithParam<CancelCase> {};

// A minute to wait for every reply: a read that does not stop on Cancel
// runs far past the cap below.
LinkSettings patientSettings() {
    LinkSettings s;
    s.messageResponseTime = 60000;
    s.responseLongestWait = 60000;
    s.transmitRetry = 3;
    s.connectTimeOut = 3000;
    return s;
}

// Cancel pressed while the read waits for a display that never answers (a
// scripted one from the first request on, or the player paused while its
// play order is read) or that answers slowly (an acknowledgement, then a
// reply a byte at a time that never ends).
TEST_P(CancelRead, CancelEndsTheReadPromptly) {
    const CancelCase& c = GetParam();
    DisplayDatabaseClass displays;
    ScriptedDisplay display;
    Answer first = c.peer == Peer::Silent ? Answer::silent() : Answer{};
    if (c.peer == Peer::AcksThenTrickles) first.kind = Answer::AckOnly;
    display.script(std::vector<Answer>(40, first));
    std::atomic<bool> trickling{false};
    std::atomic<int> sent{0};
    auto handler = [&](std::string_view in) {
        std::string out = display.onBytes(in);
        if (c.peer == Peer::AcksThenTrickles && !display.frames().empty()) trickling = true;
        return out;
    };
    auto talker = [&]() -> std::string {
        if (!trickling) return {};
        return sent++ == 0 ? std::string("\x10\x02", 2) : std::string("A");
    };
    std::unique_ptr<TcpPeer> tcp;
    std::unique_ptr<PtyPeer> pty;
    std::unique_ptr<PlayerWithFiles> player;
    if (c.peer == Peer::PlayerStopsMidRead) {
        player = std::make_unique<PlayerWithFiles>("stopped", c.pty, displays);
        ASSERT_TRUE(player->ready());
        std::string log;
        ASSERT_TRUE(player->send(&log)) << log;
    } else if (c.pty) {
        pty = std::make_unique<PtyPeer>(handler);
        pty->setTalker(talker);
        addDirectDisplay(displays, "Slow", pty->devicePath());
    } else {
        tcp = std::make_unique<TcpPeer>(handler);
        tcp->setTalker(talker);
        addNetworkDisplay(displays, "Slow", tcp->port());
    }

    WindowsAlive alive;
    nyxDispTrans ctl(patientSettings());
    ctl.TransmitTimeOut(60000);
    DisplayInfoReader r(displays, ctl);
    bool pressed = false, paused = false;
    steady_clock::time_point pressedAt;
    auto pressSoon = [&] {
        pressed = true;
        // The user presses Cancel a moment later, while the read waits.
        QTimer::singleShot(300, &ctl, [&] {
            pressedAt = steady_clock::now();
            EXPECT_FALSE(r.cmdOK_Click());
        });
    };
    if (player) {
        r.changed = [&] {
            if (pressed || r.view().status != "Getting Playorder - May take a long time!") return;
            paused = ::kill(player->zqx->pid(), SIGSTOP) == 0;
            pressSoon();
        };
    } else {
        QObject::connect(&ctl, &nyxDispTrans::PacketSent, &ctl, [&](std::int16_t, std::int16_t) {
            if (!pressed) pressSoon();
        });
    }
    r.GetDisplayInfo();
    if (paused) ::kill(player->zqx->pid(), SIGCONT);
    ASSERT_TRUE(pressed);
    ASSERT_NE(pressedAt, steady_clock::time_point{}) << "Cancel was never handled";
    EXPECT_LT(steady_clock::now() - pressedAt, seconds(15));
    EXPECT_FALSE(r.running());
    EXPECT_EQ(r.view().status, "Process cancelled!");
    EXPECT_EQ(r.view().okCaption, "Close");
    EXPECT_TRUE(r.view().okEnabled);
    EXPECT_TRUE(r.view().files.empty());  // the directory is not read
}

INSTANTIATE_TEST_SUITE_P(
    Peers, CancelRead,
    ::testing::Values(CancelCase{"TcpSilent", false, Peer::Silent},
                      CancelCase{"TcpAcksThenTrickles", false, Peer::AcksThenTrickles},
                      CancelCase{"PtySilent", true, Peer::Silent},
                      CancelCase{"PtyAcksThenTrickles", true, Peer::AcksThenTrickles},
                      CancelCase{"TcpPlayerStopsMidRead", false, Peer::PlayerStopsMidRead},
                      CancelCase{"PtyPlayerStopsMidRead", true, Peer::PlayerStopsMidRead}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Escape and the close box of the window -------------------------------------

// Counts the reads a window starts (each begins with "WORKING...") in the
// window's property "reads".
void countReads(dlgGetDisplayInfo& w) {
    w.setProperty("reads", 0);
    auto shown = w.reader().changed;
    auto last = std::make_shared<std::string>();
    w.reader().changed = [&w, shown, last] {
        const std::string& now = w.reader().view().status;
        if (now == "WORKING..." && *last != now)
            w.setProperty("reads", w.property("reads").toInt() + 1);
        *last = now;
        if (shown) shown();
    };
}

// A display that answers every request with an empty OK: the read opens the
// link, finds no type record and ends with "Connect Error".
TEST(InfoWindowClose, EscapeTheCloseBoxAndCloseEndTheWindowAlikeAndStartNoRead) {
    ScriptedDisplay display;
    TcpPeer peer([&](std::string_view in) { return display.onBytes(in); });
    DisplayDatabaseClass displays;
    addNetworkDisplay(displays, "Quiet", peer.port());
    CloseCase c;
    c.name = "Display Information after a read";
    c.open = [&displays]() -> std::unique_ptr<QDialog> {
        auto w = std::make_unique<dlgGetDisplayInfo>(displays);
        countReads(*w);
        return w;
    };
    c.effects = [](QDialog& d) {
        auto& w = static_cast<dlgGetDisplayInfo&>(d);
        EXPECT_FALSE(w.reader().running());
        return "reads=" + std::to_string(w.property("reads").toInt()) +
               " caption=" + w.reader().view().okCaption;
    };
    c.cancel = "cmdOK";  // "Close" once the read has ended
    c.expected = "reads=1 caption=Close";
    expectOneWayOut(c);
}

class InfoWindowAgain : public ::testing::Test {
  protected:
    void SetUp() override {
        player = std::make_unique<PlayerWithFiles>("infoesc", false, displays);
        ASSERT_TRUE(player->ready());
        std::string log;
        ASSERT_TRUE(player->send(&log)) << log;
        displays.AppDesc("before");
    }
    void TearDown() override { player.reset(); }
    DisplayDatabaseClass displays;
    std::unique_ptr<PlayerWithFiles> player;
};

TEST_F(InfoWindowAgain, EscapeDuringAReadCancelsItAndClosesOnceItHasEnded) {
    WindowsAlive alive;
    clsFrm_Get_Disp_Info info;
    info.DispData(&displays);
    info.UpdateDisplayData(true);
    bool pressed = false, finished = false;
    int reads = -1;
    info.onShown = [&](dlgGetDisplayInfo& w) {
        countReads(w);
        QTimer::singleShot(60000, &w, [&w] { w.done(QDialog::Rejected); });  // a hung test ends
        QObject::connect(&w.control(), &nyxDispTrans::Message, &w, [&](const std::string&) {
            if (pressed || ifind(w.reader().view().status, "playorder") == std::string::npos)
                return;
            pressed = true;
            QWidget* target = w.focusWidget();
            QTest::keyClick(target ? target : &w, Qt::Key_Escape);
            EXPECT_TRUE(w.isVisible());  // open until the read has ended
            EXPECT_EQ(w.reader().view().okCaption, "Cancelling");
        });
        QObject::connect(&w, &QDialog::finished, &w, [&] {
            finished = true;
            reads = w.property("reads").toInt();
            EXPECT_FALSE(w.reader().running());
            EXPECT_EQ(w.reader().view().status, "Process cancelled!");
        });
    };
    info.Show(1);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(finished);
    EXPECT_EQ(reads, 1);  // Escape started no read
    EXPECT_EQ(displays.AppDesc(), "before");
}

// ---- the player read again and again -------------------------------------------

// Busy threads, one for every core, while they live (ctest runs other test
// programs beside this one, so the cores are oversubscribed).
class CpuLoad {
  public:
    CpuLoad() {
        const unsigned n = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                // Each turn reads the flag: the loop cannot be optimised away.
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~CpuLoad() {
        stop_ = true;
        for (auto& t : threads_) t.join();
    }
    CpuLoad(const CpuLoad&) = delete;
    CpuLoad& operator=(const CpuLoad&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

enum class Condition { Playing, CpuLoad, AfterACancelledRead, JustRestarted };

struct RepeatCase {
    const char* name;
    bool pty;
    Condition condition;
    int rounds;
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

class ReadAgain : public ::testing::TestWithParam<RepeatCase> {};

// The names of the play order the player keeps in its folder, in order.
std::vector<std::string> storedPlayOrder(const fs::path& folder) {
    std::ifstream in(folder / "PLAY" / "PLAYLIST.INI", std::ios::binary);
    std::vector<std::string> names;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('[') != std::string::npos) {
            if (inSection) break;
            inSection = true;
            continue;
        }
        if (!inSection || trim(line).empty()) continue;
        // "effect, path, delay, effect" or "path[, delay]": the path's base name.
        const std::vector<std::string> fields = split(line, ',');
        std::string path = trim(fields.size() == 4 ? fields[1] : fields[0]);
        const auto slash = path.find_last_of("\\/");
        names.push_back(toUpper(slash == std::string::npos ? path : path.substr(slash + 1)));
    }
    return names;
}

TEST_P(ReadAgain, EveryReadListsThePlayOrderThePlayerHolds) {
    const RepeatCase& c = GetParam();
    DisplayDatabaseClass displays;
    PlayerWithFiles player("again", c.pty, displays);
    ASSERT_TRUE(player.ready());
    std::string log;
    ASSERT_TRUE(player.send(&log)) << log;
    const std::vector<std::string> held = storedPlayOrder(player.zqx->folder());
    ASSERT_GE(held.size(), 3u);
    std::unique_ptr<CpuLoad> load;
    if (c.condition == Condition::CpuLoad) load = std::make_unique<CpuLoad>();
    nyxDispTrans ctl;
    for (int round = 0; round < c.rounds; ++round) {
        if (c.condition == Condition::JustRestarted) {
            // The same folder, so the player starts with the play order it kept.
            const fs::path folder = player.zqx->folder();
            player.zqx.reset();
            player.zqx = std::make_unique<ZqxPeer>(folder, c.pty);
            ASSERT_TRUE(player.zqx->ready()) << "round " << round;
            if (c.pty) {
                displays.CommPort(player.zqx->hostDevice());
            } else {
                displays.CommPort(std::to_string(player.zqx->port()));
            }
        }
        DisplayInfoReader r(displays, ctl);
        if (c.condition == Condition::AfterACancelledRead) {
            bool pressed = false;
            r.changed = [&] {
                if (!pressed && r.view().status == "Getting Playorder - May take a long time!") {
                    pressed = true;
                    (void)r.cmdOK_Click();
                }
            };
            r.GetDisplayInfo();
            ASSERT_TRUE(pressed) << "round " << round;
            ASSERT_EQ(r.view().status, "Process cancelled!") << "round " << round;
            r.changed = nullptr;
        }
        r.cmdGetSignInfo_Click();
        const DisplayInfoView& v = r.view();
        ASSERT_EQ(v.status, "Info Retrieved") << "round " << round;
        std::vector<std::string> shown;
        for (const FileRow& row : v.playOrder) shown.push_back(toUpper(row.columns[0]));
        EXPECT_EQ(shown, held) << "round " << round;
        EXPECT_EQ(v.playEntries, "(" + std::to_string(held.size()) + ") Entries in display")
            << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, ReadAgain,
    ::testing::Values(RepeatCase{"TcpPlaying", false, Condition::Playing, 6},
                      RepeatCase{"PtyPlaying", true, Condition::Playing, 6},
                      RepeatCase{"TcpUnderCpuLoad", false, Condition::CpuLoad, 4},
                      RepeatCase{"PtyUnderCpuLoad", true, Condition::CpuLoad, 4},
                      RepeatCase{"TcpAfterACancelledRead", false, Condition::AfterACancelledRead,
                                 3},
                      RepeatCase{"PtyAfterACancelledRead", true, Condition::AfterACancelledRead, 3},
                      RepeatCase{"TcpJustRestarted", false, Condition::JustRestarted, 2},
                      RepeatCase{"PtyJustRestarted", true, Condition::JustRestarted, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// The player serves one TCP client at a time: while another holds it, a read
// is turned away and ends with "Connect Error" (it lists nothing); once the
// other client has gone, the next read lists the whole play order.
TEST(ReadAgainAlone, AnotherClientHoldingThePlayerFailsTheReadUntilItLeaves) {
    DisplayDatabaseClass displays;
    PlayerWithFiles player("held", false, displays);
    ASSERT_TRUE(player.ready());
    std::string log;
    ASSERT_TRUE(player.send(&log)) << log;
    const std::vector<std::string> held = storedPlayOrder(player.zqx->folder());
    const int other = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(player.zqx->port()));
    ASSERT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    nyxDispTrans ctl;
    {
        DisplayInfoReader r(displays, ctl);
        r.GetDisplayInfo();
        EXPECT_EQ(r.view().status.rfind("Connect Error - ", 0), 0u) << r.view().status;
        EXPECT_TRUE(r.view().playOrder.empty());
        EXPECT_EQ(r.view().playEntries, "");
    }
    ::close(other);
    DisplayInfoReader r(displays, ctl);
    EXPECT_TRUE(eventually(
        [&] {
            r.cmdGetSignInfo_Click();
            return r.view().status == "Info Retrieved";
        },
        seconds(30)))
        << r.view().status;
    std::vector<std::string> shown;
    for (const FileRow& row : r.view().playOrder) shown.push_back(toUpper(row.columns[0]));
    EXPECT_EQ(shown, held);
}

}  // namespace
}  // namespace lumi::test
