// libFuzzer target: the frame and acknowledgement readers and the reply
// judgement fed arbitrary bytes from a display.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transmission/link/DTFileRoutines.h"
#include "transmission/protocol/AckReader.h"
#include "transmission/protocol/FrameReader.h"
#include "transmission/protocol/ProtocolFrame.h"
#include "transmission/protocol/TransHelpers.h"

// Takes a command, a function and a mode bit from the first three bytes and feeds the rest to the
// readers: to a FrameReader from a fresh start and again after startInFrame, to an AckReader, and
// whole to judgeReply and the text helpers. A broken expectation aborts, which libFuzzer reports
// as a crash. Results cast to void are dropped, so those calls are there to show crashes and
// sanitizer errors.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    if (size < 3) return 0;
    const auto cmd = data[0];
    const auto fnc = data[1];
    const bool newMode = (data[2] & 1) != 0;
    const std::string input(reinterpret_cast<const char*>(data) + 3, size - 3);

    for (const bool continued : {false, true}) {
        FrameReader reader(4096);
        if (continued) reader.startInFrame();
        for (char b : input) {
            const auto step = reader.feed(b);
            if (step == FrameReader::Step::TooLong) break;
            if (step == FrameReader::Step::Complete) {
                const std::string frame = reader.frame();
                const std::size_t n = frame.size();
                // The size test has to come first, since n - 3 would wrap for a shorter frame.
                // Five bytes are DLE STX, DLE ETX and one check byte around an empty body.
                if (n < 5 || frame[0] != kDLE || frame[1] != kSTX || frame[n - 3] != kDLE ||
                    frame[n - 2] != kETX)
                    std::abort();
                (void)judgeReply(cmd, fnc, frame, newMode);
                (void)replyTransactionNumber(frame);
                (void)AnnotatePacket(frame);
                // The fresh reader starts outside a frame, so in the continued pass startInFrame
                // affects just the first frame.
                reader = FrameReader(4096);
            }
        }
    }

    AckReader ack(64);
    for (char b : input)
        if (ack.feed(b) != AckReader::Step::More) break;
    if (ack.held().size() > 2) std::abort();

    const ReplyVerdict v = judgeReply(cmd, fnc, input, newMode);
    if (v.good && !v.message.empty()) std::abort();
    if (UnstuffDle(StuffDle(input)) != input) std::abort();
    (void)AnnotatePacket(input);
    (void)IsAck(input);
    (void)IsReplyOK(input);
    (void)TrimAtNul(input);
    return 0;
}
