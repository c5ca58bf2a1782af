/*
 * Keeps texts, cells and counters in memory as the raw bytes of their files and answers field
 * lookups from them. LoadVariableFiles() fills the tables, and the save methods write a whole
 * table back. A counter's record holds its own state: ControlCounter() sets it, UpdateCounters()
 * turns passed time into steps, StepCounter() applies them and counterField() shows the result.
 * Counter changes stay in memory until saveCounters() runs.
 */
#include "player/Variables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/AtomicFile.h"
#include "player/draw/LeBytes.h"
#include "player/draw/PlayerClock.h"

namespace lumi::player {

namespace {

// Only a file of exactly the table's size is accepted. One byte more is asked for so that a longer
// file shows: for a 100-byte table, a file of 5000 gives n = 101. A missing or unfit file leaves
// the table all zero and is replaced by it.
void loadTable(const std::filesystem::path& p, std::vector<std::uint8_t>& table) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint8_t> bytes(table.size() + 1);
    std::size_t n = 0;
    if (in) {
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        n = static_cast<std::size_t>(in.gcount());
    }
    if (n == table.size()) {
        std::memcpy(table.data(), bytes.data(), n);
        return;
    }
    table.assign(table.size(), 0);
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    (void)saveFileAtomically(
        p, std::string_view(reinterpret_cast<const char*>(table.data()), table.size()));
}

bool saveTable(const std::filesystem::path& p, const std::vector<std::uint8_t>& table) {
    return saveFileAtomically(
        p, std::string_view(reinterpret_cast<const char*>(table.data()), table.size()));
}

}  // namespace

int Variables::LoadVariableFiles() {
    loadTable(folder_ / "VARIABLE" / "TEXTVARS.TXT", texts_);
    loadTable(folder_ / "VARIABLE" / "CELLVARS.TXT", cells_);
    loadTable(folder_ / "VARIABLE" / "COUNTERS.TXT", counters_);
    return 0;
}

// All three tables are cleared before the first save. The chain stops at a save that fails, and
// the files after it are then not written.
bool Variables::ResetVariableFiles() {
    clearTexts();
    clearCells();
    clearCounters();
    return saveTexts() && saveCells() && saveCounters();
}

bool Variables::saveTexts() const {
    return saveTable(folder_ / "VARIABLE" / "TEXTVARS.TXT", texts_);
}
bool Variables::saveCells() const {
    return saveTable(folder_ / "VARIABLE" / "CELLVARS.TXT", cells_);
}
bool Variables::saveCounters() const {
    return saveTable(folder_ / "VARIABLE" / "COUNTERS.TXT", counters_);
}

// index counts from 0 and must be in range. Zero for colour, blink or inverse keeps the stored
// byte. Commands 1 and 2 set state 2, started but not yet stepped; 2 and 3 put the current value
// back to the start.
void Variables::ControlCounter(int index, int colour, int blink, int command, int inverse) {
    std::uint8_t* c = &counters_[static_cast<std::size_t>(index * kCounterSize)];
    if (c[0] == 0) return;
    if (colour) c[21] = static_cast<std::uint8_t>(colour);
    if (blink) c[22] = static_cast<std::uint8_t>(blink);
    if (inverse) c[23] = static_cast<std::uint8_t>(inverse);
    switch (command) {
        case 1:
            c[20] = 2;
            break;
        case 2:
            std::memcpy(c + 16, c + 8, 4);
            c[20] = 2;
            break;
        case 3:
            std::memcpy(c + 16, c + 8, 4);
            break;
        case 4:
            break;
        default:
            c[20] = 0;
            break;
    }
}

// A stop of 0 means no limit when counting up but is a real limit when counting down. Up from 10
// to 20 by 4: 18 becomes 20, not 22, and the next call goes back to 10 if c[7] is set, else stays
// at 20. The product is 64 bits wide, so a long gap cannot overflow it.
void Variables::StepCounter(std::uint8_t* c, unsigned n) {
    const bool down = c[1] == 1;
    const std::uint32_t start = getU32(c + 8), stop = getU32(c + 12);
    std::uint32_t cur = getU32(c + 16);
    const std::uint64_t step = static_cast<std::uint64_t>(getU16(c + 4)) * n;
    if ((stop != 0 || down) && cur == stop && c[7]) {
        putU32(c + 16, start);
        return;
    }
    if (!down) {
        std::uint64_t v = cur + step;
        if (stop != 0 && v >= stop) v = stop;
        cur = static_cast<std::uint32_t>(v);
    } else if (cur >= step) {
        cur = static_cast<std::uint32_t>(cur - step);
        if (cur <= stop) cur = stop;
    } else {
        cur = stop;
    }
    putU32(c + 16, cur);
}

void Variables::UpdateCounters(const LocalTime& now) { UpdateCounters(now, SecondsSince1980(now)); }

// Counts from the time that passed since the last update (the second,
// minute and hour boundaries it crossed), so a long gap between two showings
// counts whole; day counters count the new local dates. A clock set back
// only takes the new time as the base.
void Variables::UpdateCounters(const LocalTime& now, std::int64_t seconds) {
    if (seconds == lastSeconds_) return;
    const std::int64_t day = SecondsSince1980(now) / 86400;
    const bool first = lastSeconds_ < 0 || seconds < lastSeconds_;
    const std::int64_t from = lastSeconds_, fromDay = lastDay_;
    lastSeconds_ = seconds;
    lastDay_ = day;
    // Boundaries are those of the local clock: the seconds plus the zone's
    // offset now, in whole minutes (the two clock reads may lie a second
    // apart). A daylight-saving change moves the offset by whole hours, so
    // the offset of now places the hours of the whole gap.
    constexpr std::int64_t kUnix1980 = 315532800;
    const std::int64_t offset = SecondsSince1980(now) + kUnix1980 - seconds + 30;
    // Adding 30 and rounding down gives the nearest minute. The extra -1 corrects division towards
    // zero: for one hour behind, -3570 / 60 is -59, which becomes -60 and so -3600.
    const std::int64_t zone = (offset / 60 - (offset % 60 < 0)) * 60;
    // Counts boundaries, not durations: with zone 0, going from second 119 to 121 crosses one
    // minute, while 121 to 170 crosses none.
    auto crossed = [&](std::int64_t unit) {
        return first ? std::int64_t{0} : (seconds + zone) / unit - (from + zone) / unit;
    };
    const std::int64_t days = first || day < fromDay ? 0 : day - fromDay;
    auto units = [](std::int64_t n) {
        return static_cast<unsigned>(std::min<std::int64_t>(n, 0xFFFFFFFF));
    };
    for (int i = 0; i < kCounters; ++i) {
        std::uint8_t* c = &counters_[static_cast<std::size_t>(i * kCounterSize)];
        if (c[0] == 0 || (c[20] != 1 && c[20] != 2)) continue;
        if (c[2] == 3) {
            // A day counter steps at each new day, started or running.
            if (days > 0) StepCounter(c, units(days));
            continue;
        }
        if (c[2] > 2) continue;
        const std::int64_t n = crossed(c[2] == 0 ? 1 : c[2] == 1 ? 60 : 3600);
        // A counter just started takes its first step at its first showing.
        if (c[20] == 2 && (n > 0 || first)) {
            // One step whatever n is, because the gap may reach back to before the start.
            StepCounter(c, 1);
            c[20] = 1;
        } else if (c[20] == 1 && n > 0) {
            StepCounter(c, units(n));
        }
    }
}

void Variables::ResetCountersToStart() {
    for (int i = 0; i < kCounters; ++i) {
        std::uint8_t* c = &counters_[static_cast<std::size_t>(i * kCounterSize)];
        // A nonzero c[3] lets the counter keep its value.
        if (c[3] == 0) std::memcpy(c + 16, c + 8, 4);
    }
}

std::string Variables::textField(int n) const {
    if (n < 1 || n > kTexts) return {};
    const char* p =
        reinterpret_cast<const char*>(&texts_[static_cast<std::size_t>((n - 1) * kTextSize + 3)]);
    // The bound lets a text fill its field without a closing zero.
    return std::string(p, strnlen(p, 253));
}

std::optional<std::string> Variables::cellField(int n, const Meter& meter, int dimlevel,
                                                bool autodim) const {
    // Cells count from 0, unlike texts and counters. Numbers 160 and 161 are built from the
    // arguments: sample 80 and level 5 give "r80 a5".
    if (n < 0 || n > 161) return std::nullopt;
    if (n == 160) {
        if (!meter.enabled) return std::string("no dimmer");
        char text[32];
        std::snprintf(text, sizeof text, "r%d a%d", meter.lastSample, meter.level);
        return std::string(text);
    }
    if (n == 161) {
        char text[32];
        std::snprintf(text, sizeof text, "br=%d%s", dimlevel, autodim ? " a" : " m");
        return std::string(text);
    }
    const char* p =
        reinterpret_cast<const char*>(&cells_[static_cast<std::size_t>(n * kCellSize + 3)]);
    return std::string(p, strnlen(p, 61));
}

std::string Variables::counterField(int n) const {
    if (n < 1 || n > kCounters) return {};
    const std::uint8_t* c = &counters_[static_cast<std::size_t>((n - 1) * kCounterSize)];
    if (c[0] == 0) return {};
    return std::to_string(getU32(c + 16));
}

}  // namespace lumi::player
