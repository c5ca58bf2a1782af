/*
 * Turns signed codes into display texts. The codes for no effect and for loops are answered
 * directly, the negative ones through a table shared by the entry and exit functions. A code
 * outside the table gives a null row, which both functions turn into the same unknown text.
 */
#include "dialogs/shared/modSignCodes.h"

#include <array>

#include "core/displays/DisplayTypeFamilies.h"

namespace lumi {
namespace {

// Rows are found by position alone, so inserting or moving a row renames the effects behind it.
struct EffectName {
    const char* entry;
    const char* exit;
};

// Effect numbers -1 to -29, in that order.
constexpr std::array<EffectName, 29> kEffects{{
    {"Reveal from Middle", "Reveal to Middle"},
    {"Twinkle On", "Twinkle Off"},
    {"unused", "unused"},
    {"unused", "Wipe Off"},
    {"Fade In", "Fade Out"},
    {"Line Drop", "Line Drop"},
    {"Wipe On", "Wipe Off"},
    {"Scroll Left To Right", "Scroll Left To Right"},
    {"Scroll Right To Left", "Scroll Right To Left"},
    {"Scroll Top to Bottom", "Scroll Top to Bottom"},
    {"Scroll Bottom to Top", "Scroll Bottom to Top"},
    {"Jump On", "Jump Off"},
    {"Overlay Frame With Text", ""},
    {"Checker Board On", "Checker Border Off"},
    {"Drop On", "Drop Off"},
    {"Open from Middle On", "Open from Middle Off"},
    {"Jaws On", "Jaws Off"},
    {"Scan Horizontal On", "Scan Horizontal Off"},
    {"Paint On", "Paint Off"},
    {"Shoot On", "Shoot Off"},
    {"Venetian Blinds On", "Venetian Blinds Off"},
    {"Vertical Blinds On", "Vertical Blinds Off"},
    {"Scan Vertical On", "Scan Vertical Off"},
    {"Pulse On", "Pulse Off"},
    {"Marquee Border On", "Marquee Border Off"},
    {"Line Wipe On", "Line Wipe Off"},
    {"Border On", "Border Off"},
    {"Barrel Vertical On", "Barrel Vertical Off"},
    {"Barrel Horizontal On", "Barrel Horizontal Off"},
}};

constexpr const char* kUnknown = "Unknown Effect";

// Code -1 is row 0 and -29 is row 28; -7 gives row 6, "Wipe On" and "Wipe Off".
const EffectName* effectOf(int16_t code) {
    if (code >= -29 && code <= -1) return &kEffects[static_cast<size_t>(-code - 1)];
    return nullptr;
}

}  // namespace

std::string SignTypeName(int16_t code) { return GetSignTypeName(code); }

std::string EntryEffectName(int16_t code) {
    if (code == 0) return "No Effect";
    // 5 gives "Start Loop [5] Times"; 100 goes on to the table lookup and ends as unknown.
    if (code >= 1 && code <= 99) return "Start Loop [" + std::to_string(code) + "] Times";
    const EffectName* e = effectOf(code);
    return e ? e->entry : kUnknown;
}

std::string ExitEffectName(int16_t code) {
    if (code == 0) return "No Effect";
    // The exit side names no other positive code, so 2 is already unknown.
    if (code == 1) return "End Loop";
    const EffectName* e = effectOf(code);
    return e ? e->exit : kUnknown;
}

}  // namespace lumi
