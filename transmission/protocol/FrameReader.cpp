/*
 * Runs a state machine that finds one reply in a byte stream and collects its stuffed bytes. Each
 * call of feed moves the state on by one byte, and frame() unstuffs the result once the check byte
 * is in. Feeding cannot leave Complete or TooLong.
 */
#include "transmission/protocol/FrameReader.h"

#include "transmission/protocol/TransHelpers.h"

namespace lumi {

void FrameReader::startInFrame() {
    held_ = {kDLE, kSTX};
    state_ = State::Inside;
}

FrameReader::Step FrameReader::feed(char b) {
    if (state_ == State::Complete) return Step::Complete;
    if (state_ == State::TooLong || ++taken_ > maxBytes_) {
        state_ = State::TooLong;
        return Step::TooLong;
    }
    switch (state_) {
        case State::Outside:
            if (b == kDLE) state_ = State::OutsideDle;
            break;
        case State::OutsideDle:
            // A pair outside a frame: DLE STX starts one, any other is skipped.
            if (b == kSTX) {
                startInFrame();
            } else {
                // DLE DLE STX starts nothing, because the second DLE is used up by the first pair.
                state_ = State::Outside;
            }
            break;
        case State::Inside:
            held_ += b;
            if (b == kDLE) state_ = State::InsideDle;
            break;
        case State::InsideDle:
            held_ += b;
            state_ = (b == kETX) ? State::CheckNext : State::Inside;
            break;
        case State::CheckNext:
            // Taken whatever its value, so a check byte equal to DLE opens no new pair.
            held_ += b;
            state_ = State::Complete;
            return Step::Complete;
        case State::Complete:
        case State::TooLong:
            break;
    }
    return Step::More;
}

std::string FrameReader::frame() const { return complete() ? UnstuffDle(held_) : std::string(); }

}  // namespace lumi
