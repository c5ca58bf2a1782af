#include "transmission/control/tests/FrameRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi::test {

namespace {

constexpr char DLE = 0x10, STX = 0x02, ETX = 0x03, ACK = 0x06, NAK = 0x15, ENQ = 0x05;

bool sendAll(int fd, std::string_view b) {
    while (!b.empty()) {
        ssize_t w = ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
        if (w < 0 && errno == ENOTSOCK) w = ::write(fd, b.data(), b.size());
        if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
            continue;
        }
        if (w <= 0) return false;
        b.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

}  // namespace

FrameRelay::FrameRelay(int target) : target_(target) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

static void makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return;
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
}

FrameRelay::FrameRelay(const std::string& displayDevice) : displayDevice_(displayDevice) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (!name) return;
    hostDevice_ = name;
    // Held open, so that the master end reads no hang-up between host opens.
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ >= 0) makeRaw(slave_);
    thread_ = std::thread([this] { runSerial(); });
}

void FrameRelay::runSerial() {
    const int display = ::open(displayDevice_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (display < 0) return;
    makeRaw(display);
    relay(master_, display);
    ::close(display);
}

FrameRelay::~FrameRelay() {
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void FrameRelay::setFilter(Filter f) {
    std::lock_guard<std::mutex> l(m_);
    filter_ = std::move(f);
}

void FrameRelay::setWritten(Written w) {
    std::lock_guard<std::mutex> l(m_);
    written_ = std::move(w);
}

bool FrameRelay::isFrame(const std::string& unit) {
    return unit.size() >= 5 && unit[0] == DLE && unit[1] == STX;
}

std::string FrameRelay::body(const std::string& frame) {
    std::string out;
    if (!isFrame(frame)) return out;
    const std::size_t end = frame.size() - 3;  // DLE ETX check
    for (std::size_t i = 2; i < end; ++i) {
        if (frame[i] == DLE && i + 1 < end) ++i;
        out += frame[i];
    }
    return out;
}

std::uint16_t FrameRelay::number(const std::string& frame) {
    const std::string b = body(frame);
    if (b.size() < 6) return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[4]) |
                                      (static_cast<std::uint8_t>(b[5]) << 8));
}

std::string FrameRelay::renumbered(const std::string& frame, std::uint16_t n) {
    std::string b = body(frame);
    if (b.size() < 7) return frame;
    const bool newMode = CalcBCC(b, false) != static_cast<std::uint8_t>(frame.back());
    b[4] = static_cast<char>(n & 0xFF);
    b[5] = static_cast<char>(n >> 8);
    std::string out{DLE, STX};
    out += StuffDle(b);
    out += DLE;
    out += ETX;
    out += static_cast<char>(CalcBCC(b, newMode));
    return out;
}

void FrameRelay::Parser::feed(char c, std::vector<std::string>& units) {
    auto finish = [&] {
        units.push_back(std::move(cur));
        cur.clear();
        state = 0;
    };
    cur += c;
    switch (state) {
        case 0:  // between units
            if (c == DLE)
                state = 1;
            else
                finish();
            break;
        case 1:  // after DLE
            if (c == STX)
                state = 2;
            else if (c == ENQ)
                state = 5;
            else
                finish();  // ACK, NAK or a stray pair
            break;
        case 2:  // in a frame
            if (c == DLE) state = 3;
            break;
        case 3:  // DLE in a frame
            state = c == ETX ? 4 : 2;
            break;
        case 4:  // the check byte
            finish();
            break;
        case 5:  // the node asked for
            state = c == DLE ? 6 : 7;
            break;
        case 6:  // a stuffed node
            if (c == DLE)
                state = 7;
            else
                finish();
            break;
        case 7:  // the node's complement
            finish();
            break;
        default:
            finish();
    }
    (void)ACK;
    (void)NAK;
}

bool FrameRelay::take(Dir dir, const char* bytes, std::size_t n, Parser& p, std::vector<Pending>& q,
                      std::vector<Pending>& back) {
    std::vector<std::string> units;
    for (std::size_t i = 0; i < n; ++i) p.feed(bytes[i], units);
    if (units.empty()) return false;
    bool cut = false;
    Filter f;
    {
        std::lock_guard<std::mutex> l(m_);
        f = filter_;
    }
    const auto now = std::chrono::steady_clock::now();
    for (const auto& u : units) {
        Out out;
        if (f)
            f(dir, u, out);
        else
            out.send(u);
        for (auto& [b, delay] : out.items)
            q.push_back(
                {now + std::chrono::milliseconds(std::max(0, delay)), seq_++, std::move(b)});
        for (auto& [b, delay] : out.back)
            back.push_back(
                {now + std::chrono::milliseconds(std::max(0, delay)), seq_++, std::move(b)});
        cut = cut || out.cutAfter;
    }
    return cut;
}

void FrameRelay::run() {
    while (true) {
        {
            std::lock_guard<std::mutex> l(m_);
            if (stop_) return;
        }
        pollfd l{listener_, POLLIN, 0};
        if (::poll(&l, 1, 50) <= 0) continue;
        const int host = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (host < 0) continue;
        const int display = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(target_);
        if (::connect(display, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const int one = 1;
            ::setsockopt(host, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            ::setsockopt(display, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            relay(host, display);
        }
        ::close(host);
        ::close(display);
    }
}

void FrameRelay::relay(int host, int display) {
    Parser fromHost, fromDisplay;
    std::vector<Pending> toDisplay, toHost;
    char buf[65536];
    auto flush = [this, display](int fd, std::vector<Pending>& q) {
        const auto now = std::chrono::steady_clock::now();
        std::stable_sort(q.begin(), q.end(), [](const Pending& x, const Pending& y) {
            return x.due != y.due ? x.due < y.due : x.seq < y.seq;
        });
        Written told;
        if (!q.empty() && q.front().due <= now) {
            std::lock_guard<std::mutex> l(m_);
            told = written_;
        }
        std::size_t k = 0;
        for (; k < q.size() && q[k].due <= now; ++k) {
            if (told) told(fd == display ? Dir::ToDisplay : Dir::ToHost, q[k].bytes);
            if (!sendAll(fd, q[k].bytes)) return false;
        }
        q.erase(q.begin(), q.begin() + static_cast<long>(k));
        return true;
    };
    while (true) {
        {
            std::lock_guard<std::mutex> l(m_);
            if (stop_) return;
        }
        if (!flush(display, toDisplay) || !flush(host, toHost)) return;
        int wait = 20;
        const auto now = std::chrono::steady_clock::now();
        for (const auto* q : {&toDisplay, &toHost})
            for (const auto& p : *q)
                wait = std::min<int>(
                    wait, static_cast<int>(std::max<long>(
                              0, std::chrono::duration_cast<std::chrono::milliseconds>(p.due - now)
                                     .count())));
        pollfd p[2] = {{host, POLLIN, 0}, {display, POLLIN, 0}};
        if (::poll(p, 2, wait) <= 0) continue;
        if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(host, buf, sizeof buf);
            if (n <= 0) return;
            if (take(Dir::ToDisplay, buf, static_cast<std::size_t>(n), fromHost, toDisplay,
                     toHost)) {
                (void)flush(display, toDisplay);
                return;
            }
        }
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::read(display, buf, sizeof buf);
            if (n <= 0) return;
            if (take(Dir::ToHost, buf, static_cast<std::size_t>(n), fromDisplay, toHost,
                     toDisplay)) {
                (void)flush(host, toHost);
                return;
            }
        }
    }
}

}  // namespace lumi::test
