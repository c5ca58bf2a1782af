// Names of the appear and disappear effect codes.

#include <array>
#include <cmath>
#include <string_view>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace lumi {

namespace {

// Translates effect codes into names and names back into codes, separately for the appear (prefix)
// and disappear (suffix) side. Both directions search the one table kEffects, which keeps the
// names shown apart from the names accepted. Loop starts are not in the table: the prefix
// functions compute them from a repeat count added to a base code.
struct EffectName {
    int16_t code;
    const char* appear;          // name shown for the appear code, or nullptr
    const char* disappear;       // name shown for the disappear code, or nullptr
    // The accepted name can differ from the one shown: code 115 shows "Drop On" on the appear side
    // and accepts "Drop".
    const char* appearAccepted;  // name accepted back on the appear side, or nullptr
    const char* disappearAccepted;
};

// A nullptr means the code has no name in that column, so 5 exists only for appearing and 10 only
// for disappearing. Searches return the first match, so codes, and accepted names within a column,
// must stay unique.
constexpr std::array<EffectName, 31> kEffects{{
    {0, "No Effects", "No Effects", "No Effects", "No Effects"},
    {5, "Reveal from Middle", nullptr, "Reveal from Middle", nullptr},
    {10, nullptr, "Reveal to Middle", nullptr, "Reveal to Middle"},
    {15, "Overlay Frame with Text", nullptr, "Overlay Frame with Text", nullptr},
    {114, "Checker Board On", "Checker Board", "Checker Board", "Checker Board"},
    {115, "Drop On", "Drop Off", "Drop", "Drop"},
    {116, "Open from Middle On", "Open from Middle Off", "Open", "Open"},
    {117, "Jaws On", "Jaws Off", "Jaws", "Jaws"},
    {118, "Scan Horizontal On", "Scan Horizontal Off", "Scan Horizontal", "Scan Horizontal"},
    {119, "Paint On", "Paint Off", "Paint", "Paint"},
    {120, "Shoot On", "Shoot Off", "Shoot", "Shoot"},
    {121, "Venetian Blinds On", "Venetian Blinds Off", "Venetian Blinds", "Venetian Blinds"},
    {122, "Vertical Blinds On", "Vertical Blinds Off", "Vertical Blinds", "Vertical Blinds"},
    {123, "Scan Vertical On", "Scan Vertical Off", "Scan Vertical", "Scan Vertical"},
    {124, "Pulse On", "Pulse Off", "Pulse", "Pulse"},
    {125, "Marquee Border On", "Marquee Border Off", "Marquee Border", "Marquee Border"},
    {126, "Line Wipe On", "Line Wipe Off", "Line Wipe", "Line Wipe"},
    {127, "Border On", "Border Off", "Border", "Border"},
    {128, "Barrel Vertical On", "Barrel Vertical Off", "Barrel Vertical", "Barrel Vertical"},
    {129, "Barrel Horizontal On", "Barrel Horizontal Off", "Barrel Horizontal",
     "Barrel Horizontal"},
    {1000, "Jump On", "Jump Off", "Jump On", "Jump Off"},
    {2000, "Wipe On", "Wipe Off", "Wipe On", "Wipe Off"},
    {5000, "Scroll Right to Left", "Scroll Right to Left", "Scroll Right to Left",
     "Scroll Right to Left"},
    {5001, "Scroll Left to Right", "Scroll Left to Right", "Scroll Left to Right",
     "Scroll Left to Right"},
    {5002, "Scroll Bottom to Top", "Scroll Bottom to Top", "Scroll Bottom to Top",
     "Scroll Bottom to Top"},
    {5003, "Scroll Top to Bottom", "Scroll Top to Bottom", "Scroll Top to Bottom",
     "Scroll Top to Bottom"},
    {9999, "PhotoRealistic", "PhotoRealistic", nullptr, nullptr},
    {10000, "Horizontal Line Drop", "Horizontal Line Drop", "Horizontal Line Drop",
     "Horizontal Line Drop"},
    {11006, "Fade In", "Fade Out", "Fade In", "Fade Out"},
    {12005, "Twinkle On", "Twinkle Off", "Twinkle On", "Twinkle Off"},
    {20001, nullptr, "End Loop", nullptr, "End Loop"},
}};

// Added to the repeat count, which gives the loop codes 20001 to 20099.
constexpr int16_t kLoopStart = 20000;
constexpr int kMaxLoopCount = 99;

// The result points into the constant table and stays valid; an unknown code gives nullptr.
const EffectName* findCode(int16_t code) {
    for (const auto& e : kEffects)
        if (e.code == code) return &e;
    return nullptr;
}

}  // namespace

// The table is tried first, then the loop range. Code 20001 has a row but no appear name, so it
// falls through and becomes "Start Loop [1] times". A code that fits neither, such as 10, gives an
// empty string.
std::string FrameInfoClass::ConvertPrefixCodeToString(int16_t code) {
    if (const auto* e = findCode(code); e && e->appear) return e->appear;
    if (code > kLoopStart && code <= kLoopStart + kMaxLoopCount)
        return "Start Loop [" + std::to_string(code - kLoopStart) + "] times";
    return {};
}

// There is no loop range on this side: 20001 is "End Loop" from the table, and 20002 gives an
// empty string.
std::string FrameInfoClass::ConvertSuffixCodeToString(int16_t code) {
    if (const auto* e = findCode(code); e && e->disappear) return e->disappear;
    return {};
}

// Names must match exactly, including case. What the table does not accept is then tried as a loop
// start.
int16_t FrameInfoClass::ConvertPrefixStringToCode(const std::string& name) {
    return trapped(
        "FrameInfoClass.Function ConvertPrefixStringToCode", int16_t{0}, [&]() -> int16_t {
            for (const auto& e : kEffects)
                if (e.appearAccepted && name == e.appearAccepted) return e.code;
            // The loop rule: the count between "[" and "]".
            const auto open = name.find('[');
            const auto close = name.find(']');
            // Positions count from 1, with 0 for a missing bracket. In "Start Loop [12] times" p1
            // is 12 and p2 is 15, so the piece taken is "12]", and the result relies on Val
            // stopping at the bracket.
            const long p1 = open == std::string::npos ? 0 : static_cast<long>(open) + 1;
            const long p2 = close == std::string::npos ? 0 : static_cast<long>(close) + 1;
            const long count = p2 - p1;
            // Negative when "]" is missing after a "[" or stands before it. With neither bracket
            // the count is 0 and the piece is empty.
            if (count < 0) throw VbError(kErrInvalidCall);
            const std::string_view inner =
                std::string_view(name).substr(static_cast<size_t>(p1), static_cast<size_t>(count));
            const int16_t n = toInt16(Val(inner));
            // Counts above 99 have no name and are refused.
            if (n <= 0 || n > kMaxLoopCount) return 0;
            return static_cast<int16_t>(kLoopStart + n);
        });
}

// An unknown name gives 0, the same code as "No Effects".
int16_t FrameInfoClass::ConvertSuffixStringToCode(const std::string& name) {
    for (const auto& e : kEffects)
        if (e.disappearAccepted && name == e.disappearAccepted) return e.code;
    return 0;
}

}  // namespace lumi
