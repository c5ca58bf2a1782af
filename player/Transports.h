#pragma once

// The player's two transports. Each runs one reader thread that appends what
// arrives to the shared LinkBuffer; writes come from the play thread.
//
// TcpListener: one client at a time. The listening socket stays open for the
// life of the thread, so a client that comes right after another left is
// served; one that comes while a client is connected is accepted and closed
// at once (it reads the end of the stream). A client that sends nothing for
// `idleCloseMs` is closed. A failed listen is retried after a pause.
//
// SerialLink: a serial device or one end of a pseudo-terminal, raw 8N1.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace lumi::player {

class LinkBuffer;
class PlayerLog;

class TcpListener {
  public:
    TcpListener(LinkBuffer& buffer, PlayerLog& log);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Starts the thread; port 0 picks a free port. `bindAddress` empty means
    // every local IPv4 address.
    bool start(std::uint16_t port, const std::string& bindAddress = {});
    void stop();

    // Waits (up to `ms`) until the first listen succeeded; the bound port,
    // or 0 when not listening.
    std::uint16_t waitListening(int ms);
    std::uint16_t port() const { return port_.load(); }
    bool clientConnected() const;
    int connectionsAccepted() const { return accepted_.load(); }

    // Sends to the connected client; a failure drops that client only.
    void send(std::string_view bytes);

    // Pause before a failed listen is tried again.
    int retryPauseMs = 1000;
    // A client silent this long is closed (0: never). Set before start().
    int idleCloseMs = 300000;
    int clientsTurnedAway() const { return turnedAway_.load(); }

  private:
    void run();
    int makeListener();
    void serveClient(int fd, int listener);
    void turnAway(int listener);

    LinkBuffer& buffer_;
    PlayerLog& log_;
    std::string bind_;
    std::atomic<std::uint16_t> port_{0};
    std::uint16_t wantedPort_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0}, turnedAway_{0};
    int wakeRead_ = -1, wakeWrite_ = -1;
    mutable std::mutex clientM_;
    int client_ = -1;
    std::mutex readyM_;
    std::condition_variable readyCv_;
    bool everListened_ = false;
    std::thread thread_;
};

class SerialLink {
  public:
    SerialLink(LinkBuffer& buffer, PlayerLog& log);
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    bool open(const std::string& device, int baud);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool setBaudRate(int baud);
    int baudRate() const;  // the line's output speed, -1 when closed
    // RTS flow control of the receive side: RTS held raised while on, and
    // setRts() then changes nothing.
    bool setRtsHandshake(bool on);
    bool rtsHandshake() const { return rtsHandshake_; }
    bool setRts(bool on);
    // 0 when the port is closed, else 1 once every byte was handed over.
    int write(std::string_view bytes);

  private:
    void run();

    LinkBuffer& buffer_;
    PlayerLog& log_;
    int fd_ = -1;
    bool rtsHandshake_ = false;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Baud rate of the baud code in DIP_SW5 bits 0-2.
int baudOfCode(int code);

}  // namespace lumi::player
