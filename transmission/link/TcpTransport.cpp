/*
 * Runs a non-blocking socket as a small state machine. start() leaves it Connecting, Connected or
 * Failed, and state() must be polled to move a pending connect on. Once connected,
 * bytesAvailable() moves bytes from the socket into input_ and read() takes them from there by
 * advancing head_. The descriptor is closed and set to -1 on each way out of the connected state,
 * while bytes already held stay readable.
 */
#include "transmission/link/TcpTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lumi {

// Most bytes held unread; a peer that sends more than this without being
// read has its surplus left in the socket.
constexpr std::size_t kMaxHeldTcpInput = 1 << 20;

std::unique_ptr<TcpTransport> TcpTransport::start(const std::string& host, int port,
                                                  std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0 || !found) {
        if (error) *error = std::string("Host not found: ") + ::gai_strerror(rc);
        return nullptr;
    }
    // A non-blocking socket makes connect() return at once, usually with EINPROGRESS. The first
    // address found is the one used.
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            found->ai_protocol);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        ::freeaddrinfo(found);
        return nullptr;
    }
    // Without this a small frame could be held back until the peer acknowledges earlier data.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::unique_ptr<TcpTransport> t(new TcpTransport(fd));
    // A connect refused at once still returns an object, in state Failed, so a non-null result
    // does not mean connected.
    if (::connect(fd, found->ai_addr, found->ai_addrlen) == 0) {
        t->state_ = State::Connected;
    } else if (errno != EINPROGRESS) {
        t->fail(errno);
    }
    ::freeaddrinfo(found);
    return t;
}

TcpTransport::~TcpTransport() { close(); }

void TcpTransport::fail(int err) {
    errno_ = err;
    error_ = std::strerror(err);
    state_ = State::Failed;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

TcpTransport::State TcpTransport::state() {
    if (state_ == State::Connecting) {
        pollfd p{fd_, POLLOUT, 0};
        // A finished connect makes the socket ready whether it worked or not; SO_ERROR tells
        // which.
        if (::poll(&p, 1, 0) > 0) {
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
            if (err == 0) {
                state_ = State::Connected;
            } else {
                fail(err);
            }
        }
    } else if (state_ == State::Connected) {
        // Reading here notices a hang-up even when nobody is asking for input.
        bytesAvailable();
    }
    return state_;
}

std::size_t TcpTransport::bytesAvailable() {
    // Reads until the socket is empty or the limit is reached. The length asked for is never zero,
    // so a result of 0 can only mean the peer has closed.
    while (state_ == State::Connected && held() < kMaxHeldTcpInput) {
        char buf[4096];
        const ssize_t n =
            ::recv(fd_, buf, std::min(sizeof buf, kMaxHeldTcpInput - held()), MSG_DONTWAIT);
        if (n > 0) {
            input_.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) {
            peerClosed_ = true;
            state_ = State::Closed;
            ::close(fd_);
            fd_ = -1;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            fail(errno);
        }
        break;
    }
    return held();
}

std::string TcpTransport::read(std::size_t max) {
    if (held() < max) bytesAvailable();
    const std::size_t n = std::min(max, held());
    std::string out = input_.substr(head_, n);
    head_ += n;
    // Taken bytes are dropped in bulk, so reading a burst a byte at a time
    // costs in proportion to its size.
    if (head_ == input_.size()) {
        input_.clear();
        head_ = 0;
    } else if (head_ >= 65536 && head_ * 2 >= input_.size()) {
        // With 1,000,000 bytes stored, the taken part is erased once it reaches 500,000. At least
        // half the string is dropped each time, so the bytes moved never exceed those already
        // read.
        input_.erase(0, head_);
        head_ = 0;
    }
    return out;
}

bool TcpTransport::waitForInput(std::chrono::milliseconds max) {
    // A false result sends the caller to its own sleep. True covers a time-out as well, so the
    // caller must still look for input.
    if (state_ != State::Connected) return false;
    if (held() > 0) return true;
    // A negative wait is raised to 0, since poll() would take it as no limit.
    pollfd p{fd_, POLLIN, 0};
    (void)::poll(&p, 1, static_cast<int>(std::max<long long>(0, max.count())));
    return true;
}

long TcpTransport::send(std::string_view bytes) {
    if (state_ != State::Connected) return -1;
    if (bytes.empty()) return 0;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE, which would
    // end the process by default.
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n >= 0) return static_cast<long>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    fail(errno);
    return -1;
}

void TcpTransport::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // A Failed state is kept, so the reason can still be told after a close.
    if (state_ == State::Connected || state_ == State::Connecting) state_ = State::Closed;
}

}  // namespace lumi
