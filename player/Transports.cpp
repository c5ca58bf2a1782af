/*
 * Carries bytes between the player and its host over a TCP socket or a serial line. Each transport
 * has a reader thread that waits in poll and appends what arrives to the LinkBuffer, while send()
 * and write() work on the caller's thread. The reader also polls a wake pipe: stopping sets stop_,
 * writes a byte to the pipe and joins the thread before the pipe is closed. The TCP client's
 * descriptor is shared between the threads under clientM_, and the reader thread is the one that
 * closes it.
 */
#include "player/Transports.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "player/LinkBuffer.h"
#include "player/PlayerLog.h"
#include "player/SerialSpeed.h"

namespace lumi::player {

namespace {

constexpr std::size_t kChunk = 32768;

// Non-blocking ends keep poke() from hanging on a full pipe; close-on-exec keeps them out of
// started programs.
bool makePipe(int& r, int& w) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    r = p[0];
    w = p[1];
    return true;
}

// The -1 makes a second call harmless: it cannot close a number the system has since given out
// again.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The byte is never read out, so the pipe stays readable and whichever poll the thread reaches
// next returns at once.
void poke(int fd) {
    if (fd >= 0) {
        const char c = 1;
        [[maybe_unused]] auto n = ::write(fd, &c, 1);
    }
}

}  // namespace

// Only the low three bits count, so the index stays in the table: code 13 masks to 5 and gives
// 19200.
int baudOfCode(int code) {
    static const int table[8] = {115200, 230400, 4800, 9600, 14400, 19200, 38400, 57600};
    return table[code & 7];
}

// ---------------------------------------------------------------- TCP

TcpListener::TcpListener(LinkBuffer& buffer, PlayerLog& log) : buffer_(buffer), log_(log) {}

TcpListener::~TcpListener() { stop(); }

// True means that the thread runs, not that it listens yet. While it runs, a further call changes
// nothing and the first port and address stay.
bool TcpListener::start(std::uint16_t port, const std::string& bindAddress) {
    log_.write("NP_Open");
    if (thread_.joinable()) return true;
    if (!makePipe(wakeRead_, wakeWrite_)) return false;
    wantedPort_ = port;
    bind_ = bindAddress;
    stop_ = false;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        log_.logf("CreateThread failed for client thread ( GetLastError=%d )", errno);
        return false;
    }
    return true;
}

// stop_ is set before the wake byte, so a thread roused from the retry pause finds it set. The
// pipe is closed after the join because the thread polls it to the end.
void TcpListener::stop() {
    if (!thread_.joinable()) return;
    stop_ = true;
    poke(wakeWrite_);
    {
        // The lock keeps the reader from closing client_ between the test and the shutdown; the
        // closing itself is left to serveClient().
        std::lock_guard lock(clientM_);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    }
    thread_.join();
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
}

std::uint16_t TcpListener::waitListening(int ms) {
    std::unique_lock lock(readyM_);
    // The flag is tested under readyM_, so a listen that succeeded before this call is not missed.
    readyCv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return everListened_; });
    return port_.load();
}

bool TcpListener::clientConnected() const {
    std::lock_guard lock(clientM_);
    return client_ >= 0;
}

int TcpListener::makeListener() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log_.logf("socket failed ( WSAGetLastError=%d )", errno);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // A port once bound is kept: after start(0) the system may choose 40123, and if an accept
    // fails later the new listener asks for 40123 again, so clients still find it.
    addr.sin_port = htons(port_.load() ? port_.load() : wantedPort_);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!bind_.empty() && ::inet_pton(AF_INET, bind_.c_str(), &addr.sin_addr) != 1) {
        log_.logf("getaddrinfo failed ( Result=%d )", EINVAL);
        ::close(fd);
        return -1;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        log_.logf("bind failed ( WSAGetLastError=%d )", errno);
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    log_.logf("Listening on port %d", ntohs(addr.sin_port));
    // Clients that come together wait in the queue and are served or turned
    // away in turn.
    if (::listen(fd, 16) != 0) {
        log_.logf("listen failed ( WSAGetLastError=%d )", errno);
        ::close(fd);
        return -1;
    }
    // Stored before everListened_ is set, so a waiter that sees the flag also reads the port.
    port_ = ntohs(addr.sin_port);
    {
        std::lock_guard lock(readyM_);
        everListened_ = true;
    }
    readyCv_.notify_all();
    return fd;
}

void TcpListener::run() {
    int listener = -1;
    while (!stop_) {
        if (listener < 0) listener = makeListener();
        if (listener < 0) {
            // The pause is a poll on the wake pipe rather than a sleep, so stop() need not wait
            // out retryPauseMs.
            pollfd p{wakeRead_, POLLIN, 0};
            ::poll(&p, 1, retryPauseMs);
            continue;
        }
        pollfd p[2] = {{listener, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
        if (p[1].revents) break;
        if (!(p[0].revents & POLLIN)) continue;
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // These errors concern one connection or an interrupted call, and the listener is
            // still usable. Any other error drops it, and the next turn builds a new one.
            if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
            log_.logf("accept failed ( WSAGetLastError=%d )", errno);
            ::close(listener);
            listener = -1;
            continue;
        }
        serveClient(client, listener);
    }
    if (listener >= 0) ::close(listener);
}

// The newcomer's socket is non-blocking, so the drain takes only what has already come, at most 16
// reads of 4096 bytes, and does not hold up the connected client. Closing with unread bytes would
// make TCP send a reset.
void TcpListener::turnAway(int listener) {
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ++turnedAway_;
    log_.write("Connection refused: a client is connected");
    // An orderly end: the client reads the end of the stream, not a reset.
    ::shutdown(fd, SHUT_WR);
    char sink[4096];
    for (int i = 0; i < 16 && ::recv(fd, sink, sizeof sink, 0) > 0; ++i) {
    }
    ::close(fd);
}

void TcpListener::serveClient(int fd, int listener) {
    log_.write("Accepted socket connection");
    ++accepted_;
    // The client's address (not its port): a host that reconnects is the same host.
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    char text[INET6_ADDRSTRLEN] = {};
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) {
        if (sa.ss_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&sa)->sin_addr, text, sizeof text);
        else if (sa.ss_family == AF_INET6)
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&sa)->sin6_addr, text,
                        sizeof text);
    }
    buffer_.newClient(text);
    int one = 1;
    if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
        log_.logf("setsockopt failed ( WSAGetLastError=%d )", errno);
    {
        // From here send() and stop() can reach the client. If stop() took the lock earlier and
        // found none, the stop_ test of the loop ends the service.
        std::lock_guard lock(clientM_);
        client_ = fd;
    }
    std::vector<std::uint8_t> chunk(kChunk);
    // One receive per burst; stop() shuts the socket down to end the wait.
    auto lastHeard = std::chrono::steady_clock::now();
    while (!stop_) {
        int timeout = -1;
        // Only received bytes move lastHeard; what the player sends does not count. The remaining
        // time is worked out anew each turn and waited for in pieces: with 300000 ms, a silent
        // client is closed after about five waits of 60000 ms.
        if (idleCloseMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  lastHeard + std::chrono::milliseconds(idleCloseMs) -
                                  std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                log_.write("Connection closed: client idle");
                break;
            }
            timeout = static_cast<int>(std::min<long long>(left, 60000));
        }
        pollfd p[3] = {{fd, POLLIN, 0}, {listener, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        const int ready = ::poll(p, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            log_.logf("poll failed ( WSAGetLastError=%d )", errno);
            break;
        }
        if (p[2].revents) break;
        // The client's bytes first, up to what is there now: a client that
        // left just before the next one came has its end seen before the
        // next one is judged.
        bool ended = false;
        const bool newcomer = p[1].revents & POLLIN;
        // Without a newcomer there is one receive, and poll reports any bytes left over again.
        // With one, the client is read until nothing is left, then looked at once more after up to
        // 50 ms. If its end shows, the newcomer stays in the queue and run() accepts it as the
        // next client; otherwise it is turned away.
        for (int look = 0; look < (newcomer ? 2 : 1) && !ended && (p[0].revents || newcomer);
             ++look) {
            if (look == 1) {
                // A client's end may reach us just after its successor's
                // connection: give it a moment before the newcomer is turned away.
                pollfd c{fd, POLLIN | POLLRDHUP, 0};
                if (::poll(&c, 1, 50) <= 0) break;
            }
            for (;;) {
                // The socket itself is blocking, so that send() can wait for room; MSG_DONTWAIT
                // keeps just this call from waiting.
                const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
                if (n == 0) {
                    log_.write("Connection closed");
                    ended = true;
                    break;
                }
                if (n < 0) {
                    if (errno == EINTR) continue;
                    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
                    log_.logf("recv failed ( WSAGetLastError=%d )", errno);
                    ended = true;
                    break;
                }
                lastHeard = std::chrono::steady_clock::now();
                buffer_.append(chunk.data(), static_cast<std::size_t>(n), LinkSource::Tcp);
                if (!newcomer) break;
            }
        }
        if (ended) break;
        if (newcomer) turnAway(listener);
    }
    // Held until client_ is -1, so send() cannot write to a closed or reused descriptor; a sender
    // waiting for the lock then finds no client.
    std::lock_guard lock(clientM_);
    // What the client sent and the player has not read goes with it.
    buffer_.endTcpClient();
    if (::shutdown(fd, SHUT_WR) != 0 && errno != ENOTCONN)
        log_.logf("shutdown failed ( WSAGetLastError=%d )", errno);
    ::close(fd);
    client_ = -1;
}

void TcpListener::send(std::string_view bytes) {
    std::lock_guard lock(clientM_);
    if (client_ < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The system may take only part of the bytes, so the loop goes on from done. MSG_NOSIGNAL
        // turns a write to a departed client into an error instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log_.logf("send failed ( WSAGetLastError=%d )", errno);
            // The reader thread sees the shut-down socket, closes it and
            // listens again; other clients and the serial side go on.
            ::shutdown(client_, SHUT_RDWR);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// ---------------------------------------------------------------- serial

namespace {
speed_t speedOf(int baud) {
    switch (baud) {
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;  // no constant: set through SetLineSpeed
    }
}
}  // namespace

SerialLink::SerialLink(LinkBuffer& buffer, PlayerLog& log) : buffer_(buffer), log_(log) {}

SerialLink::~SerialLink() { close(); }

bool SerialLink::open(const std::string& device, int baud) {
    log_.write("SP_Open");
    close();
    stop_ = false;
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        log_.write("   CreateFile failed");
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        log_.write("   GetCommState failed");
        closeFd(fd_);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    const speed_t speed = speedOf(baud);
    ::cfsetispeed(&tio, speed == B0 ? B19200 : speed);
    ::cfsetospeed(&tio, speed == B0 ? B19200 : speed);
    // A rate without a constant needs two steps, in this order. For 14400 speedOf() gives B0,
    // tcsetattr applies the raw mode with 19200 as a placeholder, and SetLineSpeed() then asks for
    // 14400; the other way round the placeholder would win.
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0 || (speed == B0 && !SetLineSpeed(fd_, baud))) {
        log_.write("   SetCommState failed");
        closeFd(fd_);
        return false;
    }
    rtsHandshake_ = false;
    if (!makePipe(wakeRead_, wakeWrite_)) {
        log_.write("   CreateThread failed");
        closeFd(fd_);
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

void SerialLink::close() {
    if (thread_.joinable()) {
        log_.write("SP_Close");
        stop_ = true;
        poke(wakeWrite_);
        // The reader polls and reads fd_, so it must have ended before fd_ is closed.
        thread_.join();
    }
    closeFd(wakeRead_);
    closeFd(wakeWrite_);
    closeFd(fd_);
}

void SerialLink::run() {
    std::vector<std::uint8_t> chunk(kChunk);
    while (!stop_) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (p[1].revents) break;
        const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
        if (n > 0) {
            buffer_.append(chunk.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // A pseudo-terminal whose other end is closed reports EIO until
            // it is opened again: wait for that without spinning.
            pollfd w{wakeRead_, POLLIN, 0};
            ::poll(&w, 1, 100);
        }
    }
}

bool SerialLink::setBaudRate(int baud) {
    if (fd_ < 0) return false;
    const speed_t speed = speedOf(baud);
    if (speed == B0) {
        if (!SetLineSpeed(fd_, baud)) return false;
    } else {
        // The present settings are read first and only the speed is changed, so the raw mode set
        // by open() stays.
        termios tio{};
        if (::tcgetattr(fd_, &tio) != 0) return false;
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
        if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    }
    log_.logf("Baud rate=%d", baud);
    return true;
}

int SerialLink::baudRate() const { return LineSpeed(fd_); }

bool SerialLink::setRtsHandshake(bool on) {
    if (fd_ < 0) return false;
    // The line's RTS follows the room in the receive buffer, which never
    // runs out here: it stays raised, and the writers' own RTS changes are
    // left out. Output does not wait for CTS.
    rtsHandshake_ = on;
    if (on) {
        int bits = TIOCM_RTS;
        (void)::ioctl(fd_, TIOCMBIS, &bits);  // a pseudo-terminal has no modem lines
    }
    log_.write(on ? "RTS Control = ON" : "RTS Control = OFF");
    return true;
}

bool SerialLink::setRts(bool on) {
    if (fd_ < 0) return false;
    // Reports success without touching the line, so callers need not know whether the handshake is
    // on.
    if (rtsHandshake_) return true;
    int bits = TIOCM_RTS;
    return ::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

int SerialLink::write(std::string_view bytes) {
    if (fd_ < 0) return 0;
    std::size_t done = 0;
    int stalls = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            // Progress clears the count. Only the 21st failed wait in a row, each up to 100 ms,
            // gives up, so a line that no longer drains cannot hold the caller for good.
            stalls = 0;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return 1;
        // Output queue full: wait until it drains, at most about 2 s in all.
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0 && ++stalls > 20) return 1;
    }
    return 1;
}

}  // namespace lumi::player
