#pragma once

// The display protocol's frames, pure: building a request frame and an
// inquiry, judging a reply, and the texts of the reply and error codes. No
// I/O, no clock, no logging.
//
// Request frame: DLE STX, the stuffed body (DST, SRC 00h, CMD, STS, TNL, TNH,
// FNC, data), DLE ETX, check byte. STS is AAh in the new check mode (every 00h
// counts as 1 in the check byte), else 00h. Positions in received frames count
// from 1 in the unstuffed frame: 3 DST, 4 SRC, 5 reply code, 7 TNL, 8 TNH,
// 9 FNC or error code, 10 first data byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumi {

inline constexpr std::uint8_t kBroadcastNode = 255;
inline constexpr std::uint8_t kReplyDone = 0xF0;
inline constexpr std::uint8_t kReplyRefused = 0xF1;
inline constexpr std::uint8_t kNewModeStatus = 0xAA;
// A complete reply: 9 header bytes, DLE ETX and the check byte.
inline constexpr std::size_t kMinReplyBytes = 12;

// The unstuffed body DST, 00h, CMD, STS, TNL, TNH, FNC, data.
std::string requestBody(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                        std::uint16_t transNum, std::string_view data, bool newMode);

// The whole request frame as it goes on the wire. DLE STX, DLE ETX and the
// check byte are never stuffed.
std::string buildRequestFrame(std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                              std::uint16_t transNum, std::string_view data, bool newMode);
// The same frame written into `out` (its room is kept from call to call).
void writeRequestFrame(std::string& out, std::uint8_t dst, std::uint8_t cmd, std::uint8_t fnc,
                       std::uint16_t transNum, std::string_view data, bool newMode);

// DLE ENQ, DST and the check byte of the single DST byte.
std::string buildInquiry(std::uint8_t dst, bool newMode);

// Texts of a reply code and of a function or error code.
std::string LookUpCommandErrorCode(std::uint8_t code);
std::string LookUpFunctionErrorCode(std::uint8_t code);

// The judgement of one unstuffed reply against the request's CMD and FNC.
struct ReplyVerdict {
    bool good = false;
    std::uint8_t lastCmd = 0;  // F0h after a good reply, else the code seen
    std::uint8_t lastFnc = 0;  // 0 after a good reply, else the FNC seen
    std::string message;       // empty when good or when the reply was too short
};
ReplyVerdict judgeReply(std::uint8_t cmd, std::uint8_t fnc, std::string_view packet, bool newMode);

// The reply's transaction number (TNL at position 7, TNH at 8), or nullopt
// when the frame is too short to carry one.
std::optional<std::uint16_t> replyTransactionNumber(std::string_view frame);

// The text for a display's F1h refusal of a request.
std::string displayReportedError(std::uint8_t code, std::uint8_t fnc, std::uint8_t requestCmd,
                                 std::uint8_t requestFnc);

}  // namespace lumi
