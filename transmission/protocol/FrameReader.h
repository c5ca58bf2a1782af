#pragma once

// Reads one reply frame out of a byte stream, one byte at a time: bytes and
// pairs before DLE STX are skipped, DLE DLE inside the frame stays doubled
// until the frame is complete, DLE ETX makes the next byte the check byte.
// Pure: no I/O, no clock.

#include <cstddef>
#include <string>

namespace lumi {

// Most stuffed bytes one frame read takes, skipped noise included: room for
// a 16000-byte file block with every byte doubled.
inline constexpr std::size_t kMaxReplyFrameBytes = 40000;

class FrameReader {
  public:
    enum class Step { More, Complete, TooLong };

    explicit FrameReader(std::size_t maxBytes = kMaxReplyFrameBytes) : maxBytes_(maxBytes) {}

    // Continues a frame whose DLE STX an acknowledgement read already took.
    void startInFrame();
    Step feed(char byte);

    bool complete() const { return state_ == State::Complete; }
    bool inFrame() const { return state_ != State::Outside && state_ != State::OutsideDle; }
    // The bytes held so far, as received (stuffed).
    const std::string& held() const { return held_; }
    // The frame with its stuffing undone; empty until complete.
    std::string frame() const;

  private:
    enum class State { Outside, OutsideDle, Inside, InsideDle, CheckNext, Complete, TooLong };
    State state_ = State::Outside;
    std::string held_;
    std::size_t taken_ = 0;
    std::size_t maxBytes_;
};

}  // namespace lumi
