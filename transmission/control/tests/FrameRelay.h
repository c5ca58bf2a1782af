#pragma once

// A loopback TCP relay between a host and a display (the PC display player)
// that cuts both byte streams into protocol units (request and reply frames,
// handshakes, inquiries, stray bytes) and hands each unit to a filter, which
// forwards it, drops it, sends it twice, delays it or rewrites it. Units sent
// with delays go out in the order of their due times, so delays reorder them.
// One host connection at a time; each gets a new connection to the display.

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumi::test {

class FrameRelay {
  public:
    enum class Dir { ToDisplay, ToHost };
    // What the filter sends for one unit.
    class Out {
      public:
        void send(std::string bytes, int delayMs = 0) {
            items.emplace_back(std::move(bytes), delayMs);
        }
        // Goes the other way, back to the unit's sender.
        void sendBack(std::string bytes, int delayMs = 0) {
            back.emplace_back(std::move(bytes), delayMs);
        }
        // Ends the connection once what is due now has gone (TCP only).
        void cut() { cutAfter = true; }
        std::vector<std::pair<std::string, int>> items, back;
        bool cutAfter = false;
    };
    using Filter = std::function<void(Dir, const std::string& unit, Out&)>;

    // Relays to the display listening on loopback port `target`.
    explicit FrameRelay(int target);
    // Relays a serial line: the host opens hostDevice(), a pseudo-terminal
    // of the relay's; the display is reached through the terminal `displayDevice`.
    explicit FrameRelay(const std::string& displayDevice);
    const std::string& hostDevice() const { return hostDevice_; }
    ~FrameRelay();
    FrameRelay(const FrameRelay&) = delete;
    FrameRelay& operator=(const FrameRelay&) = delete;

    int port() const { return port_; }
    // No filter forwards every unit at once. Runs on the relay's thread.
    void setFilter(Filter f);
    // Told of each unit as it is written on (units still held when their
    // connection ends never are). Runs on the relay's thread.
    using Written = std::function<void(Dir, const std::string& unit)>;
    void setWritten(Written w);

    // A unit that is a whole frame (DLE STX ... DLE ETX check).
    static bool isFrame(const std::string& unit);
    // The unstuffed body of a frame: DST, SRC, CMD or code, STS, TNL, TNH, FNC, data.
    static std::string body(const std::string& frame);
    // The transaction number of a frame.
    static std::uint16_t number(const std::string& frame);
    // The frame with another transaction number, its check byte made anew
    // in the check mode the frame was in.
    static std::string renumbered(const std::string& frame, std::uint16_t n);

  private:
    struct Pending {
        std::chrono::steady_clock::time_point due;
        std::uint64_t seq;
        std::string bytes;
    };
    struct Parser {
        int state = 0;
        std::string cur;
        // Feeds one byte; a whole unit is appended to `units`.
        void feed(char c, std::vector<std::string>& units);
    };
    void run();
    void runSerial();
    void relay(int host, int display);
    // True when the filter cut the connection.
    bool take(Dir dir, const char* bytes, std::size_t n, Parser& p, std::vector<Pending>& q,
              std::vector<Pending>& back);

    int target_ = 0;
    std::string displayDevice_, hostDevice_;
    int master_ = -1, slave_ = -1;
    int listener_ = -1;
    int port_ = 0;
    std::mutex m_;
    Filter filter_;
    Written written_;
    std::uint64_t seq_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace lumi::test
