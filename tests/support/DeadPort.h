#pragma once

// A TCP port on which nothing listens, kept so while the object lives: a
// socket stays bound to it without listen(), so a connection to it is
// refused and no other program (nor an outgoing connection's own end) can
// take the port meanwhile. A port picked free and closed is soon another
// test's.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace lumi::test {

class DeadLoopbackPort {
  public:
    // Any free port of `address` (port 0), or that very port.
    explicit DeadLoopbackPort(const std::string& address = "127.0.0.1", int port = 0)
        : address_(address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        if (fd_ < 0 || ::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        socklen_t len = sizeof a;
        if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
    }
    ~DeadLoopbackPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    DeadLoopbackPort(const DeadLoopbackPort&) = delete;
    DeadLoopbackPort& operator=(const DeadLoopbackPort&) = delete;

    // False when the port could not be bound (another socket holds it).
    bool held() const { return port_ != 0; }
    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    const std::string& address() const { return address_; }

  private:
    std::string address_;
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace lumi::test
