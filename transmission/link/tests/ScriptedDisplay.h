#pragma once

// A display that answers the host's frames from a script, byte-exact as a
// controller does: acknowledgement, reply frame, refusals, silence. It sees
// only bytes, so one script runs over the in-memory pipe, a pseudo-terminal
// or a TCP connection.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::test {

struct Answer {
    enum Kind { Reply, Nak, Silent, AckOnly, ReplyWithoutAck };
    Kind kind = Reply;
    int code = 0xF0;  // reply code; -1 echoes the request's CMD
    int fnc = -1;     // FNC or error code; -1 echoes the request's FNC
    std::string data;
    std::uint8_t dst = 0;  // the reply's DST (0 is the host)
    int transDelta = 0;    // added to the request's transaction number
    int transFixed = -1;   // the reply's transaction number whatever the request's (-1: none)
    bool badCheck = false;
    std::string before;  // bytes sent ahead of the answer

    static Answer ok(std::string data = "") {
        Answer a;
        a.data = std::move(data);
        return a;
    }
    static Answer echo(std::string data) {
        Answer a;
        a.code = -1;
        a.data = std::move(data);
        return a;
    }
    static Answer refuse(int error) {
        Answer a;
        a.code = 0xF1;
        a.fnc = error;
        return a;
    }
    static Answer nak() {
        Answer a;
        a.kind = Nak;
        return a;
    }
    static Answer silent() {
        Answer a;
        a.kind = Silent;
        return a;
    }
};

class ScriptedDisplay {
  public:
    explicit ScriptedDisplay(std::uint8_t node = 1) : node_(node) {}

    // Answers for the coming frames, in order; once used up, every frame
    // gets Answer::ok().
    void script(std::vector<Answer> answers);
    // Feeds bytes the host sent; returns the bytes the display sends back.
    std::string onBytes(std::string_view in);

    struct Frame {
        std::string body;  // DST..data, unstuffed
        std::uint8_t check = 0;
        std::uint8_t cmd() const { return static_cast<std::uint8_t>(body[2]); }
        std::uint16_t transNum() const {
            return static_cast<std::uint16_t>(static_cast<std::uint8_t>(body[4]) |
                                              (static_cast<std::uint8_t>(body[5]) << 8));
        }
    };
    std::vector<Frame> frames() const;
    std::vector<std::string> inquiries() const;
    int acks() const;
    int naks() const;
    std::string received() const;

    // A reply frame as this display builds it.
    static std::string replyFrame(std::uint8_t dst, std::uint8_t src, std::uint8_t code,
                                  std::uint8_t sts, std::uint16_t transNum, std::uint8_t fnc,
                                  const std::string& data, bool badCheck);

  private:
    std::string answer(const Frame& f);

    enum class St { Idle, AfterDle, Frame, FrameDle, Check, InquiryNode, InquiryCheck };
    mutable std::mutex m_;
    std::uint8_t node_;
    St st_ = St::Idle;
    std::string body_;
    std::string inquiry_;
    std::deque<Answer> script_;
    std::vector<Frame> frames_;
    std::vector<std::string> inquiries_;
    std::string lastHandshake_;
    std::string received_;
    int acks_ = 0;
    int naks_ = 0;
};

}  // namespace lumi::test
