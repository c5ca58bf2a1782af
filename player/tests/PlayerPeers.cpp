/*
 * Gives the tests the peers that talk to a Player: hex and frame builders, a player stepped on its
 * own thread, a child process, and raw byte links over TCP or a pseudo-terminal. A test writes
 * settings, starts a player, opens a link and calls exchange(), which sends a frame, gathers bytes
 * through readUntil() until hasReply() finds a whole frame, and acknowledges it. replyOf() then
 * cuts that frame out, ready to compare with what replyFrame() builds. Work on a running Player
 * goes through onPlayerThread(), because another thread is stepping it.
 */
#include "player/tests/PlayerPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/Eventually.h"
#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

extern char** environ;

namespace lumi::player::test {

// Tokens are split at blanks and read as base 16, so "10 2" gives the two bytes 10h and 02h. An
// empty text gives an empty string; a token that is no number makes std::stoi throw.
std::string bytes(const std::string& h) {
    std::string out;
    std::istringstream in(h);
    std::string tok;
    while (in >> tok) out += static_cast<char>(std::stoi(tok, nullptr, 16));
    return out;
}

std::string hex(const std::string& b) {
    std::string s;
    // Two digits, a blank and the terminating zero fill the four bytes exactly.
    char buf[4];
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        s += buf;
    }
    if (!s.empty()) s.pop_back();
    return s;
}

std::string request(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc, std::uint16_t tn,
                    const std::string& data, bool newMode) {
    return buildRequestFrame(dst, cmd, fnc, tn, data, newMode);
}

std::string replyFrame(std::uint8_t node, std::uint8_t code, std::uint16_t tn, std::uint8_t fnc,
                       const std::string& data, bool newMode) {
    // The check byte is computed over the unstuffed body, while the body sent between the markers
    // is stuffed. The number goes low byte first: tn 0x1234 is sent as 34 12.
    std::string body;
    body += '\0';
    body += static_cast<char>(node);
    body += static_cast<char>(code);
    body += '\0';
    body += static_cast<char>(tn & 0xFF);
    body += static_cast<char>(tn >> 8);
    body += static_cast<char>(fnc);
    body += data;
    return std::string("\x10\x02") + StuffDle(body) + "\x10\x03" +
           static_cast<char>(CalcBCC(body, newMode));
}

// ---------------------------------------------------------------- in-process

std::string fileOrEmpty(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool writeSettings(const std::filesystem::path& folder,
                   const std::function<void(WorkingSettings&)>& change) {
    std::filesystem::create_directories(folder);
    PlayerLog log;
    PlayerSettings s(folder, log);
    s.SetDefaultSettings();
    // The change must come after the defaults, which would overwrite it, and before
    // BuildSettingsRecord(), which fills the record that is saved.
    change(s.work);
    s.BuildSettingsRecord();
    return s.SaveSettingsNow();
}

PlayerOptions tcpOptions(const std::filesystem::path& folder) {
    PlayerOptions o;
    o.folder = folder;
    o.headless = true;
    // Port 0 lets the system pick a free port, so tests can run side by side.
    o.tcpPort = 0;
    o.bindAddress = "127.0.0.1";
    o.serialDevice = "none";
    o.echoLog = std::getenv("ZQX_ECHO") != nullptr;
    return o;
}

RunningPlayer::RunningPlayer(PlayerOptions o, const std::function<void(Player&)>& beforeStart) {
    player_ = std::make_unique<Player>(std::move(o));
    // Runs on the caller's thread before start() and before the stepping thread exists, so it
    // needs no lock.
    if (beforeStart) beforeStart(*player_);
    player_->start();
    thread_ = std::thread([this] {
        while (!stop_) {
            player_->step(std::chrono::milliseconds(20));
            std::function<void(Player&)> job;
            {
                std::lock_guard lock(m_);
                job = std::move(job_);
                // A moved-from std::function has an unspecified value; without this reset the same
                // job could run again in the next round.
                job_ = nullptr;
            }
            // The job runs after the lock is released, so a long job does not block a caller that
            // is storing the next one.
            if (job) {
                job(*player_);
                jobDone_ = true;
            }
        }
    });
}

RunningPlayer::~RunningPlayer() {
    // The order matters: set the flag, wake the loop, join the thread, and stop the player once no
    // other thread steps it.
    stop_ = true;
    player_->linkBuffer().wake();
    thread_.join();
    player_->stop();
}

void RunningPlayer::onPlayerThread(const std::function<void(Player&)>& fn) {
    // Cleared before the job is stored. Cleared afterwards, it could wipe out the mark of a job
    // that had already finished. There is one slot, so calls must come one after another, and not
    // from the player's own thread.
    jobDone_ = false;
    {
        std::lock_guard lock(m_);
        job_ = fn;
    }
    player_->linkBuffer().wake();
    lumi::test::eventually([this] { return jobDone_.load(); }, std::chrono::seconds(10));
}

// ---------------------------------------------------------------- process

ZqxProcess::ZqxProcess(const std::filesystem::path& folder, const std::vector<std::string>& extra)
    : ZqxLauncher(ZQX_PROGRAM, folder, Options{false, {}, extra}) {}

// ---------------------------------------------------------------- raw links

std::unique_ptr<RawLink> RawLink::tcp(int port, const std::string& from) {
    auto l = std::unique_ptr<RawLink>(new RawLink);
    l->fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding to a chosen source address with port 0 lets a test appear as a different loopback
    // host. A failure here or in connect() returns a link with fd_ at -1, so callers check
    // isOpen(), not the pointer.
    if (!from.empty()) {
        sockaddr_in src{};
        src.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from.c_str(), &src.sin_addr) != 1 ||
            ::bind(l->fd_, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0) {
            ::close(l->fd_);
            l->fd_ = -1;
            return l;
        }
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(l->fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(l->fd_);
        l->fd_ = -1;
    } else {
        // Without Nagle's delay, small pieces of a frame leave as soon as they are sent.
        int one = 1;
        ::setsockopt(l->fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return l;
}

std::unique_ptr<RawLink> RawLink::pty() {
    auto l = std::unique_ptr<RawLink>(new RawLink);
    l->fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(l->fd_);
    ::unlockpt(l->fd_);
    // ptsname() may return a static buffer, so the name is copied at once.
    l->slave_ = ::ptsname(l->fd_);
    // Raw mode turns off echo and line-end translation, which would otherwise alter binary frames.
    termios t{};
    ::tcgetattr(l->fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(l->fd_, TCSANOW, &t);
    return l;
}

RawLink::~RawLink() {
    if (fd_ >= 0) ::close(fd_);
}

bool RawLink::send(const std::string& b) {
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::send(fd_, b.data() + done, b.size() - done, MSG_NOSIGNAL);
        // A pty is no socket, so send() fails with ENOTSOCK and write() takes over. Both paths
        // continue after a partial write; MSG_NOSIGNAL turns a closed peer into an error instead
        // of SIGPIPE.
        if (n < 0 && errno == ENOTSOCK) {
            const ssize_t w = ::write(fd_, b.data() + done, b.size() - done);
            if (w <= 0) return false;
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawLink::readUntil(const std::function<bool(const std::string&)>& done, int ms) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested on the empty string first. The remaining time is worked out anew
    // each round, so `ms` limits the whole call; on a timeout or a close the bytes so far are
    // returned.
    while (!done(got)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        char buf[65536];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::string RawLink::readFor(int ms) {
    return readUntil([](const std::string&) { return false; }, ms);
}

bool RawLink::closedWithin(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        pollfd p{fd_, POLLIN, 0};
        // Waits in slices of 50 ms and throws away data that arrives before the close.
        if (::poll(&p, 1, 50) > 0) {
            char buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return true;
        }
    }
    return false;
}

bool hasReply(const std::string& b) {
    const auto stx = b.find("\x10\x02");
    if (stx == std::string::npos) return false;
    for (std::size_t i = stx + 2; i + 1 < b.size(); ++i) {
        if (b[i] != '\x10') continue;
        // A doubled 10h is data, so both bytes are skipped. In 10 02 41 10 10 03 10 03 5A the
        // first 03 therefore does not end the frame, and the last byte is the check byte.
        if (b[i + 1] == '\x10') {
            ++i;
            continue;
        }
        if (b[i + 1] == '\x03') return i + 2 < b.size();
    }
    return false;
}

std::string RawLink::replyOf(const std::string& out) {
    const auto stx = out.find("\x10\x02");
    if (stx == std::string::npos) return {};
    for (std::size_t i = stx + 2; i + 1 < out.size(); ++i) {
        if (out[i] != '\x10') continue;
        if (out[i + 1] == '\x10') {
            ++i;
            continue;
        }
        // For 10 06 10 02 41 10 03 5A, stx is 2 and i is 5, so six bytes are cut: DLE STX through
        // the check byte.
        if (out[i + 1] == '\x03' && i + 2 < out.size()) return out.substr(stx, i + 3 - stx);
    }
    return {};
}

std::string RawLink::exchange(const std::string& frame, bool expectReply, int ms) {
    send(frame);
    std::string out;
    if (expectReply) {
        out = readUntil(hasReply, ms);
        // A reply that is still incomplete at the timeout is returned without an acknowledgement.
        if (hasReply(out)) send(std::string("\x10\x06", 2));
    } else {
        out = readUntil([](const std::string& b) { return b.size() >= 2; }, ms);
    }
    return out;
}

}  // namespace lumi::player::test
