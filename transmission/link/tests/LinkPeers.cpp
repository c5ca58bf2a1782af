/*
 * Each peer is one thread that polls its descriptor for 5 ms at a time: bytes that arrive go to
 * the handler and its reply goes back, and a quiet poll gives the talker its turn. Handler and
 * talker therefore do not overlap within a peer. Other threads steer a peer through atomics, or
 * through talkerMutex_ to replace the talker. The destructors set stop_ and join the thread before
 * they close what it uses. The clock stands apart and reports real time plus the sleep it has
 * skipped.
 */
#include "transmission/link/tests/LinkPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace lumi::test {

std::chrono::system_clock::time_point SkippingClock::now() const {
    return std::chrono::system_clock::now() + std::chrono::milliseconds(skippedMs_.load());
}
std::chrono::steady_clock::time_point SkippingClock::steadyNow() const {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(skippedMs_.load());
}
// Skipped sleep is added to both clock readings, so a 500 ms pause returns at once yet counts
// towards deadlines. Below 10 ms the sleep is real, which gives the peer threads time to answer.
void SkippingClock::sleepFor(std::chrono::milliseconds d) {
    if (d >= std::chrono::milliseconds(10)) {
        skippedMs_ += d.count();
    } else {
        std::this_thread::sleep_for(d);
    }
}

PtyPeer::PtyPeer(ByteHandler handler) : handler_(std::move(handler)) {
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0)
        throw std::runtime_error("no pseudo-terminal");
    slave_ = ::ptsname(fd);
    // Raw mode keeps the terminal from echoing or translating bytes, or acting on control
    // characters, so binary frames arrive as sent.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    master_ = fd;
    thread_ = std::thread([this] { run(); });
}

PtyPeer::~PtyPeer() {
    stop_ = true;
    thread_.join();
    hangUp();
}

void PtyPeer::hangUp() {
    // The exchange hands the descriptor to one caller only: the destructor after an earlier
    // hang-up finds -1 and does not close it twice.
    const int fd = master_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

void PtyPeer::setTalker(Talker talker) {
    std::lock_guard l(talkerMutex_);
    talker_ = std::move(talker);
}

void PtyPeer::talk(int fd) {
    std::string bytes;
    {
        std::lock_guard l(talkerMutex_);
        if (talker_) bytes = talker_();
    }
    if (bytes.empty()) return;
    // A full terminal must not stall the peer's thread, so the write is made non-blocking and the
    // flags are put back afterwards.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    (void)!::write(fd, bytes.data(), bytes.size());
    ::fcntl(fd, F_SETFL, flags);
}

void PtyPeer::run() {
    char buf[4096];
    while (!stop_) {
        const int fd = master_.load();
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) {
            // Until the host opens its end the terminal reports a hang-up.
            if (p.revents & (POLLHUP | POLLERR)) {
                // A hung-up terminal makes poll return at once, so without this pause the loop
                // would spin.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            } else {
                talk(fd);
            }
            continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) continue;
        const std::string reply = handler_(std::string_view(buf, static_cast<std::size_t>(n)));
        // hangUp may have run during the handler; the reply is then dropped.
        if (!reply.empty() && master_.load() == fd) writeUntilStopped(fd, reply);
    }
}

// A reply larger than the terminal holds waits for the host to read it, but
// never past the peer's end: a host that has given up reads nothing more.
void PtyPeer::writeUntilStopped(int fd, const std::string& bytes) {
    // Non-blocking, with waits for room of at most 10 ms, so that stop_ is seen soon; a blocking
    // write could hold up the destructor's join.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    std::size_t off = 0;
    while (off < bytes.size() && !stop_) {
        const ssize_t n = ::write(fd, bytes.data() + off, bytes.size() - off);
        if (n > 0) {
            off += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        pollfd p{fd, POLLOUT, 0};
        (void)::poll(&p, 1, 10);
    }
    ::fcntl(fd, F_SETFL, flags);
}

TcpPeer::TcpPeer(ByteHandler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the kernel picks a free one, which getsockname then reports.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 4) != 0)
        throw std::runtime_error("no loopback listener");
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpPeer::~TcpPeer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
}

void TcpPeer::dropConnection() {
    dropRequested_ = true;
    // Only the peer's thread clears the flag, so a call from the handler or talker would be
    // waiting for itself.
    eventually([this] { return !dropRequested_.load(); });
}

void TcpPeer::setTalker(Talker talker) {
    std::lock_guard l(talkerMutex_);
    talker_ = std::move(talker);
}

void TcpPeer::talk(int fd) {
    std::string bytes;
    {
        std::lock_guard l(talkerMutex_);
        if (talker_) bytes = talker_();
    }
    // Without MSG_NOSIGNAL, sending to a host that has closed could raise SIGPIPE and end the test
    // process.
    if (!bytes.empty()) (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void TcpPeer::run() {
    int client = -1;
    char buf[4096];
    while (!stop_) {
        // Looked at between turns, so a drop requested in the handler follows that turn's reply.
        // The flag is cleared even with no client, which lets dropConnection return.
        if (dropRequested_) {
            if (client >= 0) ::close(client);
            client = -1;
            dropRequested_ = false;
        }
        if (client < 0) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) {
                client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) ++accepted_;
            }
            continue;
        }
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 5) <= 0) {
            talk(client);
            continue;
        }
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(client);
            client = -1;
            continue;
        }
        const std::string reply = handler_(std::string_view(buf, static_cast<std::size_t>(n)));
        if (!reply.empty()) ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    if (client >= 0) ::close(client);
}

}  // namespace lumi::test
