/*
 * Builds request frames and inquiries for a display and decides whether a reply answers a request.
 * Request body and request frame share one seven-byte head; the frame writer stuffs head and data
 * while it sums them, and the check byte brings that sum to zero modulo 256. A received frame must
 * be unstuffed before judgeReply or replyTransactionNumber gets it, since both go by fixed
 * positions. No state is kept between calls, so the caller supplies the transaction number and the
 * check mode.
 */
#include "transmission/protocol/ProtocolFrame.h"

#include <array>

#include "transmission/protocol/ByteRoutines.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

namespace {
char ch(std::uint8_t b) { return static_cast<char>(b); }
// pos1 counts from 1; a 0 would wrap round and read outside the text.
std::uint8_t at(std::string_view s, std::size_t pos1) {
    return static_cast<std::uint8_t>(s[pos1 - 1]);
}

std::string cmdFnc(std::uint8_t cmd, std::uint8_t fnc) {
    return "CMD:[" + hexText(cmd) + "] - FNC:[" + hexText(fnc) + "] ";
}

// DST, SRC 00h, CMD, STS, TNL, TNH, FNC.
std::array<char, 7> requestHead(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                                std::uint16_t transNum, bool newMode) {
    // Transaction number 300 (012Ch) goes out as TNL 2Ch, TNH 01h; replyTransactionNumber joins
    // the two in the same order.
    return {ch(dst),
            '\0',
            ch(cmd),
            ch(newMode ? kNewModeStatus : 0),
            ch(LoByte(transNum)),
            ch(static_cast<std::uint8_t>(transNum >> 8)),
            ch(fnc)};
}
}  // namespace

std::string requestBody(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                        std::uint16_t transNum, std::string_view data, bool newMode) {
    const auto head = requestHead(dst, cmd, fnc, transNum, newMode);
    std::string body;
    body.reserve(head.size() + data.size());
    body.append(head.data(), head.size());
    body += data;
    return body;
}

void writeRequestFrame(std::string& out, std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                       std::uint16_t transNum, std::string_view data, bool newMode) {
    const auto head = requestHead(dst, cmd, fnc, transNum, newMode);
    out.clear();
    // Room for a head with every byte doubled and for one DLE in eight data bytes; more of them
    // only make the string grow.
    out.reserve(2 + 2 * head.size() + data.size() + data.size() / 8 + 3);
    out += kDLE;
    out += kSTX;
    // One pass: stuffed as it is copied, the check byte summed over the
    // unstuffed bytes (a 00h counts as 1 in the new check mode).
    unsigned sum = 0;
    auto put = [&](std::string_view part) {
        std::size_t zeros = 0;
        for (const char c : part) {
            sum += static_cast<std::uint8_t>(c);
            zeros += c == '\0';
        }
        if (newMode) sum += static_cast<unsigned>(zeros);
        std::size_t from = 0;
        while (from < part.size()) {
            const std::size_t dle = part.find(kDLE, from);
            if (dle == std::string_view::npos) {
                out.append(part.substr(from));
                break;
            }
            // The copied run ends with the DLE itself and the next line doubles it: 41h 10h 42h
            // becomes 41h 10h 10h 42h.
            out.append(part.substr(from, dle + 1 - from));
            out += kDLE;
            from = dle + 1;
        }
    };
    // The head is stuffed too, as its bytes may equal DLE: transaction number 16 sends its low
    // byte as 10h 10h.
    put(std::string_view(head.data(), head.size()));
    put(data);
    out += kDLE;
    out += kETX;
    // With DST 1, CMD 2, FNC 3, transaction 0 and no data, the old mode sums to 6 and sends FAh.
    // The new mode adds AAh and three zeros, sums to B3h and sends 4Dh. A sum of 0 gives 256,
    // which the cast turns into 0.
    out += ch(static_cast<std::uint8_t>(256 - (sum & 0xFF)));
}

std::string buildRequestFrame(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                              std::uint16_t transNum, std::string_view data, bool newMode) {
    std::string frame;
    writeRequestFrame(frame, dst, cmd, fnc, transNum, data, newMode);
    return frame;
}

std::string buildInquiry(std::uint8_t dst, bool newMode) {
    const std::string node(1, ch(dst));
    std::string out{kDLE, kENQ};
    out += node;
    out += ch(CalcStuffedBCC(node, newMode));
    return out;
}

std::string LookUpCommandErrorCode(std::uint8_t code) {
    switch (code) {
        case 0:
            return "COMMAND ERROR";
        case 240:
            return "MESSAGE OK";
        case 255:
            return "No Command Received";
        default:
            return "";
    }
}

std::string LookUpFunctionErrorCode(std::uint8_t code) {
    switch (code) {
        case 0:
            return "Command Not Supported";
        case 1:
            return "Function Not Supported";
        case 2:
            return "Data Format Error";
        case 3:
            return "Error Writing to Memory or Memory Full";
        case 4:
            return "Message Block out of sequence";
        case 5:
            return "File Error";
        case 240:
            return "No Transfer in Progress";
        case 241:
            return "Cannot Open File";
        case 242:
            return "Cannot Write File";
        case 243:
            return "Cannot Close File";
        case 244:
            return "BAD CRC for Block";
        case 245:
            return "File Already Exist";
        case 246:
            return "Block # out of sequence";
        case 247:
            return "File Size too large";
        case 248:
            return "File Type not supported";
        case 249:
            return "File Not Found";
        default:
            return "Command Error Unknown";
    }
}

ReplyVerdict judgeReply(std::uint8_t cmd, std::uint8_t fnc, std::string_view packet, bool newMode) {
    ReplyVerdict v;
    v.lastCmd = cmd;
    v.lastFnc = fnc;
    const std::size_t n = packet.size();
    // The reads below rely on this: n - 5 cannot wrap and position 9 exists.
    if (n < kMinReplyBytes) return v;
    if (packet[0] != kDLE || packet[1] != kSTX || packet[n - 3] != kDLE || packet[n - 2] != kETX) {
        v.message = "Xmit Error - Response Incomplete for " + cmdFnc(cmd, fnc);
        return v;
    }
    // The sum runs from DST to the byte before the closing DLE, leaving out DLE STX in front and
    // the three tail bytes.
    if (at(packet, n) != CalcBCC(packet.substr(2, n - 5), newMode)) {
        v.message = "Xmit Error - Checksum Failed for " + cmdFnc(cmd, fnc);
        return v;
    }
    // Read only after framing and checksum hold; until then lastCmd and lastFnc keep the request's
    // values.
    const std::uint8_t code = at(packet, 5);
    const std::uint8_t codeFnc = at(packet, 9);
    v.lastCmd = code;
    v.lastFnc = codeFnc;
    // An echo of the request's own command counts as success just like F0h, and both are reported
    // as F0h with function 0.
    if (code == cmd || code == kReplyDone) {
        v.good = true;
        v.lastCmd = kReplyDone;
        v.lastFnc = 0;
        return v;
    }
    v.message = "Xmit Error - CMD:[" + hexText(code) + "] " + LookUpCommandErrorCode(code) +
                " - FNC:[" + hexText(codeFnc) + "] " + LookUpFunctionErrorCode(codeFnc) + " for " +
                cmdFnc(cmd, fnc);
    return v;
}

std::optional<std::uint16_t> replyTransactionNumber(std::string_view frame) {
    // TNH sits at position 8, so eight bytes are enough; framing and check byte are not tested
    // here.
    if (frame.size() < 8) return std::nullopt;
    return static_cast<std::uint16_t>(at(frame, 7) | (at(frame, 8) << 8));
}

std::string displayReportedError(std::uint8_t code, std::uint8_t fnc, std::uint8_t requestCmd,
                                 std::uint8_t requestFnc) {
    return "Display Reported Error [" + hexText(code) + "]-" + LookUpCommandErrorCode(code) + " [" +
           hexText(fnc) + "]-" + LookUpFunctionErrorCode(fnc) + " for last CMD:[" +
           hexText(requestCmd) + "] FNC:[" + hexText(requestFnc) + "]";
}

}  // namespace lumi
