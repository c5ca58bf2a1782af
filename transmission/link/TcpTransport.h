#pragma once

// A TCP connection over POSIX sockets. Connecting runs in the background:
// start() begins it and state() tells how it goes; the link layer polls.

#include <memory>
#include <string>

#include "transmission/link/Transport.h"

namespace lumi {

class TcpTransport : public Transport {
  public:
    enum class State { Connecting, Connected, Closed, Failed };

    // Resolves `host` and begins connecting to `port`. Null when the address
    // cannot be resolved or no socket can be made; *error then says why.
    static std::unique_ptr<TcpTransport> start(const std::string& host, int port,
                                               std::string* error);
    ~TcpTransport() override;

    // Advances a connect in progress and reports the state.
    State state();

    bool isOpen() const override { return state_ == State::Connected; }
    std::string lastError() const override { return error_; }
    // The system's error number of the last failure; 0 after a plain close.
    int errorNumber() const { return errno_; }
    // True when the peer closed the connection in an orderly way.
    bool peerClosed() const { return peerClosed_; }

    std::size_t bytesAvailable() override;
    std::string read(std::size_t max) override;
    std::size_t buffered() const override { return held(); }
    bool waitForInput(std::chrono::milliseconds max) override;
    long send(std::string_view bytes) override;
    void close() override;

  private:
    explicit TcpTransport(int fd) : fd_(fd) {}
    void fail(int err);

    int fd_ = -1;
    State state_ = State::Connecting;
    std::string input_;  // received bytes; those before head_ are taken
    std::size_t head_ = 0;
    std::size_t held() const { return input_.size() - head_; }
    std::string error_;
    int errno_ = 0;
    bool peerClosed_ = false;
};

}  // namespace lumi
