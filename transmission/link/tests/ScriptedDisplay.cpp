/*
 * Plays the display's side of the protocol: host bytes go one by one through a state machine, and
 * the bytes to send back are returned. The state is kept between calls, so a frame may arrive
 * split at any point. A complete frame is recorded first and then, unless it is a broadcast, met
 * with the next scripted answer. The handshake belonging to that answer is remembered, because a
 * later inquiry asks for it again. The public members take the lock; answer() runs inside
 * onBytes() with the lock held and must not take it again.
 */
#include "transmission/link/tests/ScriptedDisplay.h"

#include "transmission/protocol/ByteRoutines.h"

namespace lumi::test {

// Replaces what is left of an earlier script. Recorded frames and counters stay, so counts run on
// from earlier exchanges.
void ScriptedDisplay::script(std::vector<Answer> answers) {
    std::lock_guard l(m_);
    script_.assign(answers.begin(), answers.end());
}

// Returns a copy made under the lock, so a test can look at it while bytes are still coming in.
std::vector<ScriptedDisplay::Frame> ScriptedDisplay::frames() const {
    std::lock_guard l(m_);
    return frames_;
}
std::vector<std::string> ScriptedDisplay::inquiries() const {
    std::lock_guard l(m_);
    return inquiries_;
}
int ScriptedDisplay::acks() const {
    std::lock_guard l(m_);
    return acks_;
}
int ScriptedDisplay::naks() const {
    std::lock_guard l(m_);
    return naks_;
}
std::string ScriptedDisplay::received() const {
    std::lock_guard l(m_);
    return received_;
}

std::string ScriptedDisplay::replyFrame(std::uint8_t dst, std::uint8_t src, std::uint8_t code,
                                        std::uint8_t sts, std::uint16_t transNum, std::uint8_t fnc,
                                        const std::string& data, bool badCheck) {
    std::string body;
    body += static_cast<char>(dst);
    body += static_cast<char>(src);
    body += static_cast<char>(code);
    body += static_cast<char>(sts);
    // Low byte first: 0x0102 goes out as 02 01.
    body += static_cast<char>(transNum & 0xFF);
    body += static_cast<char>(transNum >> 8);
    body += static_cast<char>(fnc);
    body += data;
    // Computed over the plain body, before any doubling. A status byte of 0xAA selects the other
    // check mode.
    std::uint8_t check = CalcBCC(body, sts == 0xAA);
    if (badCheck) check = static_cast<std::uint8_t>(check + 1);
    std::string out = "\x10\x02";
    for (char c : body) {
        out += c;
        // A 0x10 in the body is sent twice, so a single 10 followed by 03 can only mean the end.
        // The check byte after it is not doubled.
        if (c == '\x10') out += c;
    }
    out += "\x10\x03";
    out += static_cast<char>(check);
    return out;
}

// Needs a body of at least 7 bytes, which onBytes() ensures. A script entry is used up even when
// the frame turns out to have a bad check byte.
std::string ScriptedDisplay::answer(const Frame& f) {
    Answer a;
    if (!script_.empty()) {
        a = script_.front();
        script_.pop_front();
    }
    const bool newMode = static_cast<std::uint8_t>(f.body[3]) == 0xAA;
    const bool checkOk = CalcBCC(f.body, newMode) == f.check;
    std::string out = a.before;
    // A frame with a wrong check byte gets a NAK whatever the script says.
    if (!checkOk || a.kind == Answer::Nak) {
        lastHandshake_ = "\x10\x15";
        return out + lastHandshake_;
    }
    if (a.kind == Answer::Silent) {
        // With no handshake kept, an inquiry about this frame is met with silence too.
        lastHandshake_.clear();
        return out;
    }
    lastHandshake_ = "\x10\x06";
    // Without the ACK on the wire it is still remembered, so an inquiry would bring it out.
    if (a.kind != Answer::ReplyWithoutAck) out += lastHandshake_;
    if (a.kind == Answer::AckOnly) return out;
    const auto code = static_cast<std::uint8_t>(a.code < 0 ? f.cmd() : a.code);
    const auto fnc =
        static_cast<std::uint8_t>(a.fnc < 0 ? static_cast<std::uint8_t>(f.body[6]) : a.fnc);
    // The request's status byte is returned, so the reply uses the same check mode. A transFixed
    // of 0 or more overrides transDelta; otherwise the sum wraps at 16 bits, 65535 plus 1 giving
    // 0.
    out += replyFrame(
        a.dst, node_, code, static_cast<std::uint8_t>(f.body[3]),
        static_cast<std::uint16_t>(a.transFixed >= 0 ? a.transFixed : f.transNum() + a.transDelta),
        fnc, a.data, a.badCheck);
    return out;
}

std::string ScriptedDisplay::onBytes(std::string_view in) {
    std::lock_guard l(m_);
    received_ += in;
    std::string out;
    for (char c : in) {
        switch (st_) {
            case St::Idle:
                if (c == '\x10') st_ = St::AfterDle;
                break;
            case St::AfterDle:
                // Set first, so a 0x10 followed by an unknown code is simply dropped.
                st_ = St::Idle;
                if (c == '\x02') {
                    body_.clear();
                    st_ = St::Frame;
                } else if (c == '\x05') {
                    inquiry_ = "\x10\x05";
                    st_ = St::InquiryNode;
                } else if (c == '\x06') {
                    ++acks_;
                } else if (c == '\x15') {
                    ++naks_;
                }
                break;
            case St::Frame:
                if (c == '\x10')
                    st_ = St::FrameDle;
                else
                    body_ += c;
                break;
            case St::FrameDle:
                if (c == '\x10') {
                    body_ += c;
                    st_ = St::Frame;
                } else if (c == '\x03') {
                    st_ = St::Check;
                } else {
                    st_ = St::Idle;  // broken frame
                }
                break;
            case St::Check: {
                // The byte after 10 03 is taken as it is, even if it is 0x10.
                st_ = St::Idle;
                Frame f{body_, static_cast<std::uint8_t>(c)};
                // Too short to hold DST to FNC: neither recorded nor answered.
                if (body_.size() < 7) break;
                frames_.push_back(f);
                // Comes after the recording, so tests can see broadcasts, and before answer(), so
                // they use up no script entry.
                if (static_cast<std::uint8_t>(body_[0]) == 255) break;  // broadcasts get no answer
                out += answer(f);
                break;
            }
            case St::InquiryNode:
                inquiry_ += c;
                st_ = St::InquiryCheck;
                break;
            case St::InquiryCheck:
                inquiry_ += c;
                inquiries_.push_back(inquiry_);
                // Repeats the last handshake: 10 06, 10 15, or nothing after silence or before the
                // first answered frame. The inquiry's own check byte is stored but not tested.
                out += lastHandshake_;
                st_ = St::Idle;
                break;
        }
    }
    return out;
}

}  // namespace lumi::test
