/*
 * Turns address text and raw device bytes into values a sweep can act on. The free functions keep
 * no state; the telnet dialogue keeps a buffer and a state number between calls, so a phrase split
 * over two reads can still be matched. Each feed appends its data, searches the whole buffer for
 * the text its state waits for and returns what to send. Once finished, it ignores data until
 * reset.
 */
#include "controls/nyxLantronixControls2/LanReplies.h"

#include <cstdio>
#include <vector>

namespace lumi {

namespace {

// Empty parts are kept, so there is one part more than there are dots: "1..2" gives "1", "" and
// "2". The IPv4 test relies on this to reject doubled or trailing dots.
std::vector<std::string> splitDots(std::string_view s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        parts.emplace_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts;
}

std::string trim(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string normaliseBaseAddress(std::string_view base) {
    std::vector<std::string> parts = splitDots(base);
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "." : "") + parts[i];
    // A single part takes two rounds, so "10" becomes "10.0.0".
    for (size_t n = parts.size(); n < 3; ++n) out += ".0";
    return out;
}

std::string baseOfAddress(std::string_view address) {
    size_t dot = address.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(address.substr(0, dot));
}

bool isIPv4Literal(std::string_view address) {
    std::vector<std::string> parts = splitDots(address);
    if (parts.size() != 4) return false;
    for (const std::string& p : parts) {
        if (p.empty() || p.size() > 3) return false;
        for (char c : p)
            if (c < '0' || c > '9') return false;
        // The checks above leave one to three digits, so stoi cannot throw.
        if (std::stoi(p) > 255) return false;
    }
    return true;
}

bool looksLikeHardwareAddress(std::string_view text) {
    int digits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isHex(c)) {
            ++digits;
        } else if (c == '-' || c == ':' || c == ' ') {
            // An odd count means the separator cuts a pair: "00-8-" fails at its second dash, with
            // three digits counted.
            if (digits % 2 != 0 || digits == 0) return false;  // separators only between pairs
        } else {
            return false;
        }
    }
    return digits == 12;
}

void TelnetDialogue::reset() { *this = TelnetDialogue(); }

size_t TelnetDialogue::find(std::string_view what) const {
    size_t p = buffer_.find(what);
    // A match on the very first character does not count, as the dialogue has always read it.
    if (p == 0) p = buffer_.find(what, 1);
    return p;
}

TelnetDialogue::Step TelnetDialogue::feed(std::string_view data) {
    Step step;
    if (finished_) return step;
    // This cannot wrap below zero, since data that would pass the limit are refused before being
    // appended.
    const size_t room = kMaxBuffer - buffer_.size();
    if (data.size() > room) {
        overflowed_ = finished_ = true;
        step.close = true;
        step.note = "more than " + std::to_string(kMaxBuffer) + " bytes without identification";
        return step;
    }
    buffer_.append(data);
    const size_t npos = std::string::npos;
    switch (state_) {
        case 0: {
            const size_t p = find("MAC address");
            if (p != npos) {
                const size_t q = find("Software version");
                if (q == npos) return step;  // the banner is still arriving
                const size_t start = p + 11;
                // q may lie before p, so these tests keep the unsigned subtractions from wrapping.
                // The text runs from the end of "MAC address" (11 characters) to two characters
                // before q: with p = 2 and q = 28, characters 13 to 25 are taken.
                if (q >= 3 && p + 3 < q && q - 2 > start) {
                    std::string mac = trim(buffer_.substr(start, q - 2 - start));
                    if (looksLikeHardwareAddress(mac)) {
                        result_ = mac;
                        finished_ = true;
                        step.send = "8\r";
                        step.close = true;
                        step.note = "banner names " + mac;
                        return step;
                    }
                }
                finished_ = true;
                step.close = true;
                step.note = "banner names no hardware address";
                return step;
            }
            // The buffer survives the change of state, and the next state's text is looked for at
            // the next feed.
            if (find("Username") != npos) {
                state_ = 1;
                step.send = "USER_NAME\r";
                step.note = "login prompt";
            }
            return step;
        }
        case 1:
            if (find("\r\nLocal") != npos) {
                state_ = 2;
                step.send = "SHOW SERVER\r";
                step.note = "command prompt";
            }
            return step;
        default: {
            if (find("Name/") == npos) return step;
            const size_t h = find("Hardware Addr:");
            const size_t n = find("Name/Node");
            // The label has 14 characters and cannot overlap "Name/Node", so h < n keeps the
            // length from wrapping. Without both labels in this order the result is just ":MSS".
            if (h != npos && n != npos && h < n) result_ = trim(buffer_.substr(h + 14, n - h - 14));
            result_ += ":MSS";
            finished_ = true;
            step.close = true;
            step.note = "server answer " + result_;
            return step;
        }
    }
}

// The explicit length is needed because the first byte is zero and would otherwise end the string
// at once.
std::string deviceQuery() { return std::string("\x00\x00\x00\xF6", 4); }

std::optional<QueryReply> parseQueryReply(std::string_view r) {
    if (r.size() < 30) return std::nullopt;
    QueryReply out;
    char buf[4];
    for (size_t i = 24; i < 30; ++i) {
        // Without the cast a negative char would be widened with its sign: F6 would print as
        // FFFFFFF6, cut to "FFF" by the buffer.
        std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(r[i]));
        if (i > 24) out.result += '-';
        out.result += buf;
    }
    if (r[8] == 'X') {
        out.isXPort = true;
        out.result += ":XPort_";
        out.result += r[9];
    } else if (r[8] == '3') {
        out.result += ":UDS";
    }
    return out;
}

}  // namespace lumi
