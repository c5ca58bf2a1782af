#pragma once

// Finds the next two-byte DLE sequence in a byte stream (DLE ACK, DLE NAK, or
// DLE STX when a reply comes without its acknowledgement): a DLE DLE pair is
// dropped, other bytes before a DLE are dropped. Pure: no I/O, no clock.

#include <cstddef>
#include <string>

namespace lumi {

class AckReader {
  public:
    enum class Step { More, Complete, TooLong };

    // `maxBytes`: most bytes dropped before giving up.
    explicit AckReader(std::size_t maxBytes = 4096) : maxBytes_(maxBytes) {}

    Step feed(char byte);
    // What is held: empty, DLE, or the complete pair.
    const std::string& held() const { return held_; }

  private:
    std::string held_;
    std::size_t taken_ = 0;
    std::size_t maxBytes_;
    bool done_ = false;
};

}  // namespace lumi
