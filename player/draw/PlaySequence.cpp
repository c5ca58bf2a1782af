/*
 * Converts play-order entries between comma-separated text lines and 21-byte records, and sorts
 * files into kinds by their extension. Effects have three forms: a name in the text, a code that
 * is the name's position in kEffects, and a protocol value from 0 down to -29; both conversions go
 * through the code. BuildPlayOrderLine writes lines that ParsePlayEntry can read back, and
 * BuildProtocolEntry uses that parser for the opposite direction. PlayOrderBuffer holds the whole
 * text below a fixed size, and the offset from its findSection is a place from which ReadTextLine
 * can go on.
 */
#include "player/draw/PlaySequence.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Text.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {

// The position is the effect code, so entries must not be moved. Order also matters to
// parseEffect, which takes the first name contained in the field: "line_drop_on" (11) contains
// "drop_on" (22) and has to come first.
const char* const kEffects[41] = {
    "none",          "jump_on",      "jump_off",     "curtain_on",   "curtain_off",  "twinkle_on",
    "twinkle_off",   "reserved1",    "reserved2",    "dim_on",       "dim_off",      "line_drop_on",
    "line_drop_off", "wipe_lr",      "shift_lr",     "shift_rl",     "shift_tb",     "shift_bt",
    "wipe_rl",       "overlay_text", "dissolve_on",  "dissolve_off", "drop_on",      "drop_off",
    "scan_horz",     "open",         "linewipe",     "checkers",     "paint",        "jaws",
    "shoot",         "venetian_on",  "venetian_off", "vertical_on",  "vertical_off", "scan_vert",
    "pulse",         "marquee",      "border",       "barrelv",      "barrelh"};

// Entry and exit codes for one protocol value; the table index is the value negated. Value -1
// gives 3 on entry and 4 on exit, curtain_on and curtain_off.
struct EffectPair {
    int entry, exit;
};
// Protocol values 0, -1 .. -29.
const EffectPair kProtocol[30] = {{0, 0},   {3, 4},   {5, 6},   {1, 2},   {13, 2},  {9, 10},
                                  {11, 12}, {13, 13}, {14, 14}, {15, 15}, {16, 16}, {17, 17},
                                  {1, 2},   {19, 2},  {27, 27}, {22, 23}, {25, 25}, {29, 29},
                                  {24, 24}, {28, 28}, {30, 30}, {31, 32}, {33, 34}, {35, 35},
                                  {36, 36}, {37, 37}, {26, 26}, {38, 38}, {39, 39}, {40, 40}};

// Control characters and bytes from 128 up count as blank too, not only spaces.
bool isBlank(unsigned char c) { return c <= 32 || c >= 128; }

// Looks for a full effect name anywhere in the field, case-sensitively, and only then for the
// short words. "linewipe" is thus found as 26 before "wipe" could make it 13.
int parseEffect(std::string_view field, bool entry) {
    for (int i = 0; i < 41; ++i)
        if (field.find(kEffects[i]) != std::string_view::npos) return i;
    static const struct {
        const char* word;
        int entry, exit;
    } words[] = {{"curtain", 3, 4},     {"twinkle", 5, 6},     {"dim", 9, 10},
                 {"line_drop", 11, 12}, {"line drop", 11, 12}, {"linedrop", 11, 12},
                 {"wipe", 13, 13}};
    // A short word leaves the direction open, so the caller's side decides: "curtain" is 3 on
    // entry and 4 on exit.
    for (const auto& w : words)
        if (field.find(w.word) != std::string_view::npos) return entry ? w.entry : w.exit;
    // An unknown entry effect becomes overlay_text, an unknown exit effect none.
    return entry ? 19 : 0;
}

// Reads a signed decimal after spaces and tabs and stops at the first other character, so " 2500
// ms" gives 2500 and a field without digits gives 0.
long leadingNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i++] - '0');
        // Capping keeps a long row of digits from overflowing v.
        if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
    }
    // Values above the signed range wrap: 3000000000 becomes -1294967296. BuildProtocolEntry casts
    // back to unsigned and so regains the delay that BuildPlayOrderLine wrote.
    return static_cast<long>(static_cast<std::int32_t>(neg ? -v : v));
}

}  // namespace

// A code outside the table gives an empty name instead of reading past its end.
std::string_view EffectName(int code) {
    return code >= 0 && code < 41 ? std::string_view(kEffects[code]) : std::string_view();
}
int ParseEntryEffect(std::string_view f) { return parseEffect(f, true); }
int ParseExitEffect(std::string_view f) { return parseEffect(f, false); }

// Values outside 0 to -29 fall back to codes 1 and 2, jump_on here and jump_off for the exit.
int EntryCodeOfProtocolEffect(int v) { return v <= 0 && v >= -29 ? kProtocol[-v].entry : 1; }
int ExitCodeOfProtocolEffect(int v) { return v <= 0 && v >= -29 ? kProtocol[-v].exit : 2; }

// Both codes of an on/off pair give the same value, since the protocol field's position tells
// entry from exit. Codes without a case, such as 1, 2, 20 and 21, become -12. A protocol value of
// -3 therefore returns as -12, which stands for the same pair of codes.
int ProtocolEffectOfCode(int code) {
    switch (code) {
        case 0:
            return 0;
        case 3:
        case 4:
            return -1;
        case 5:
        case 6:
            return -2;
        case 7:
        case 8:
            return -3;
        case 9:
        case 10:
            return -5;
        case 11:
        case 12:
            return -6;
        case 13:
            return -7;
        case 14:
            return -8;
        case 15:
            return -9;
        case 16:
            return -10;
        case 17:
            return -11;
        case 18:
            return -4;
        case 19:
            return -13;
        case 22:
        case 23:
            return -15;
        case 24:
            return -18;
        case 25:
            return -16;
        case 26:
            return -26;
        case 27:
            return -14;
        case 28:
            return -19;
        case 29:
            return -17;
        case 30:
            return -20;
        case 31:
        case 32:
            return -21;
        case 33:
        case 34:
            return -22;
        case 35:
            return -23;
        case 36:
            return -24;
        case 37:
            return -25;
        case 38:
            return -27;
        case 39:
            return -28;
        case 40:
            return -29;
        default:
            return -12;
    }
}

// Only the ends are trimmed; blanks inside the text stay, and an all-blank text becomes empty.
std::string TrimBlanks(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && isBlank(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && isBlank(static_cast<unsigned char>(s[b - 1]))) --b;
    return std::string(s.substr(a, b - a));
}

// Returns the offset of the next line, or -1 when pos is negative or at the end. The line keeps
// its newline: "AB\nCD" read from 0 gives "AB\n" and 3, then "CD" and 5, then -1.
long ReadTextLine(std::string_view text, long pos, std::string& line, std::size_t limit) {
    line.clear();
    if (pos < 0 || static_cast<std::size_t>(pos) >= text.size()) return -1;
    const std::size_t lf = text.find('\n', static_cast<std::size_t>(pos));
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    const std::size_t n = end - static_cast<std::size_t>(pos);
    // At most limit - 1 characters are stored, but the returned offset still passes the whole
    // line, so the rest of a long line never turns up as a line of its own.
    line.assign(text.substr(static_cast<std::size_t>(pos), std::min(n, limit > 0 ? limit - 1 : 0)));
    return static_cast<long>(end);
}

// The brackets may stand anywhere in the line, as long as a closing one follows the first opening
// one.
bool IsSectionLine(std::string_view line) {
    const auto open = line.find('[');
    return open != std::string_view::npos && line.find(']', open + 1) != std::string_view::npos;
}

// A blank record has a name of twelve spaces, not an empty one; the zero in byte 12 ends it.
void CurrentEntry::blank() {
    bytes.fill(0);
    std::memset(bytes.data(), ' ', 12);
}

// The length is bounded by the 13-byte name field, so a name without a terminator does not run
// into the delay.
std::string CurrentEntry::name() const {
    const char* p = reinterpret_cast<const char*>(bytes.data());
    return std::string(p, strnlen(p, 13));
}

// The number of fields decides the form: a file; a file and a delay; or entry effect, file, delay
// and exit effect. Any other number returns false and changes nothing. Effect codes that the line
// does not give keep the values entry came in with. An empty line is one empty field and succeeds
// with an empty file name.
bool ParsePlayEntry(std::string_view line, PlayEntry& entry, CurrentEntry* record) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const auto comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    std::string_view file;
    if (fields.size() == 1) {
        file = fields[0];
    } else if (fields.size() == 2) {
        file = fields[0];
        entry.delay = static_cast<std::int32_t>(leadingNumber(fields[1]));
    } else if (fields.size() == 4) {
        entry.entryCode = ParseEntryEffect(fields[0]);
        entry.delay = static_cast<std::int32_t>(leadingNumber(fields[2]));
        entry.exitCode = ParseExitEffect(fields[3]);
        file = fields[1];
    } else {
        return false;
    }
    if (fields.size() == 1) entry.delay = 0;
    entry.file = TrimBlanks(file);
    if (record) {
        std::string base = CopyBaseName(entry.file);
        // A name without an extension is stored with a dot at its end, so BLANK becomes "BLANK.".
        if (base.find('.') == std::string::npos) base += '.';
        auto& b = record->bytes;
        b.fill(0);
        // Copying no more than 12 characters leaves byte 12 zero as the terminator.
        std::memcpy(b.data(), base.data(), std::min<std::size_t>(base.size(), 12));
        // The field is four bytes wide but receives only the low 16 bits of the delay: 70000 is
        // stored as 4464. entry.delay keeps the full value.
        putU32(&b[13], static_cast<std::uint32_t>(entry.delay) & 0xFFFF);
        putU16(&b[17], static_cast<std::uint32_t>(entry.entryCode));
        putU16(&b[19], static_cast<std::uint32_t>(entry.exitCode));
    }
    return true;
}

// Returns the kind number that PlayEntry and the folder choices switch on. A blank name gives -2,
// and a missing or unknown extension gives -1.
int FileKindOfName(std::string_view name) {
    // The whole base name: a name longer than the 12 characters of a stored
    // entry is still known by its extension.
    const auto slash = name.find_last_of("\\/");
    const std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    if (TrimBlanks(name).empty()) return -2;
    const auto dot = base.rfind('.');
    const std::string ext =
        dot == std::string::npos ? std::string() : toUpper(base.substr(dot + 1));
    if (ext == "BMP") return 0;
    if (ext == "AVI") return 1;
    if (ext == "TXT") return 2;
    if (ext == "SCR") return 3;
    if (ext == "CMD") return 4;
    if (ext == "DBM" || ext == "BSP") return 5;
    if (ext == "FST") return 6;
    if (ext == "DFT") return 7;
    if (ext == "CFF" || ext == "FNT") return 8;
    if (ext == "WAV") return 9;
    if (ext == "INI" || ext == "DAT") return 10;
    return -1;
}

// Splits a wait into parts of at most 30 seconds and drops fractions of a second: 95500 gives
// 30000, 30000, 30000 and 5000. There is at least one part, even for zero or negative delays, and
// PlayEntry relies on that when it takes the last one.
std::vector<std::int64_t> LiveFieldHoldParts(std::int64_t delayMs) {
    std::vector<std::int64_t> parts;
    std::int64_t secs = std::max<std::int64_t>(delayMs, 0) / 1000;
    for (; secs > 30; secs -= 30) parts.push_back(30000);
    parts.push_back(secs * 1000);
    return parts;
}

// Adds one rule to FileKindOfName: an unknown extension of exactly three digits is kind 5, so
// LOGO.001 plays as a frame file.
int PlayKindOfName(std::string_view name) {
    const int kind = FileKindOfName(name);
    const auto slash = name.find_last_of("\\/");
    const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const auto dot = base.rfind('.');
    if (kind != -1 || dot == std::string_view::npos || base.size() - dot != 4) return kind;
    for (std::size_t i = dot + 1; i < base.size(); ++i)
        if (base[i] < '0' || base[i] > '9') return kind;
    return 5;
}

// Unknown extensions share the picture folder, and kinds outside the list give an empty name.
// BuildPlayOrderLine makes its own choice and puts kinds 5 and 7 under BMP, not under DBM and DFT.
std::string_view FolderNameOfKind(int kind) {
    switch (kind) {
        case -1:
        case 0:
            return "BMP";
        case 1:
            return "AVI";
        case 2:
            return "TEXT";
        case 3:
            return "SCROLL";
        case 4:
            return "CMD";
        case 5:
            return "DBM";
        case 6:
            return "FTEXT";
        case 7:
            return "DFT";
        case 8:
            return "FONT";
        case 9:
            return "WAV";
        case 10:
            return "PLAY";
        default:
            return {};
    }
}

void PlayOrderBuffer::reset() {
    text_.assign(kEmptyPlayOrder);
    first_ = 12;
    entryCount = 0;
}

void PlayOrderBuffer::setText(std::string t) {
    // Text that is too long is cut to one byte below the room, whereas insert refuses it.
    if (t.size() >= kPlayOrderRoom) t.resize(kPlayOrderRoom - 1);
    text_ = std::move(t);
}

// Inserts all of s or nothing, and a position beyond the end appends.
bool PlayOrderBuffer::insert(std::size_t pos, std::string_view s) {
    if (text_.size() + s.size() >= kPlayOrderRoom) return false;
    text_.insert(std::min(pos, text_.size()), s);
    return true;
}

// Returns the offset just after the section's header line, so a header "[PLAYSEQ2]" with its
// newline at the very start gives 11. Zero can mean "not found" because a header always takes up
// some characters.
std::size_t PlayOrderBuffer::findSection(int section) const {
    if (section > 30) return 0;
    char header[32];
    std::snprintf(header, sizeof header, "[PLAYSEQ%d]", section);
    const std::size_t hl = std::strlen(header);
    long pos = 0;
    std::string line;
    while (true) {
        const long next = ReadTextLine(text_, pos, line, 512);
        if (next < 0) return 0;
        // Trimming accepts an indented header, and text after the bracket is ignored. The closing
        // bracket is part of the comparison, so section 1 does not match "[PLAYSEQ12]".
        if (TrimBlanks(line).compare(0, hl, header) == 0) return static_cast<std::size_t>(next);
        pos = next;
    }
}

// The caller must supply 21 readable bytes: name in 0 to 12, delay at 13, effects at 17 and 19.
// The casts restore the sign, so FF FF reads as -1.
ProtocolEntry ProtocolEntry::fromBytes(const std::uint8_t* p) {
    ProtocolEntry e;
    e.name.assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 13));
    e.delay = getU32(p + 13);
    e.prefix = static_cast<std::int16_t>(getU16(p + 17));
    e.suffix = static_cast<std::int16_t>(getU16(p + 19));
    return e;
}

// The inverse of fromBytes; a longer name is cut to 12 characters, and the zeroed array supplies
// its terminator.
std::array<std::uint8_t, 21> ProtocolEntry::toBytes() const {
    std::array<std::uint8_t, 21> b{};
    std::memcpy(b.data(), name.data(), std::min<std::size_t>(name.size(), 12));
    putU32(&b[13], delay);
    putU16(&b[17], static_cast<std::uint16_t>(prefix));
    putU16(&b[19], static_cast<std::uint16_t>(suffix));
    return b;
}

// The limit of 12 can cost the extension: LONGPICTURE.BMP becomes "LONGPICTURE.". Determine the
// kind from the full name, before this cut.
std::string CopyBaseName(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(base.substr(0, 12));
}

// Writes the form each kind needs: a movie has file and delay, a sound or font the file alone, the
// rest four fields. With folder "/d/", A.TXT, delay 5000 and both effects -1 give "curtain_on,
// /d/TEXT/A.TXT, 5000, curtain_off".
std::string BuildPlayOrderLine(const ProtocolEntry& e, const std::string& folder) {
    const int kind = FileKindOfName(e.name);
    auto path = [&](std::string_view sub) { return folder + std::string(sub) + "/" + e.name; };
    const std::string E(EffectName(EntryCodeOfProtocolEffect(e.prefix)));
    std::string X(EffectName(ExitCodeOfProtocolEffect(e.suffix)));
    const std::string delay = std::to_string(e.delay);
    switch (kind) {
        case 1:
            return path("AVI") + ", " + delay;
        case 9:
            return path("WAV");
        case 8:
            return path("FONT");
        case 2:
            return E + ", " + path("TEXT") + ", " + delay + ", " + X;
        case 3:
            return E + ", " + path("SCROLL") + ", " + delay + ", " + X;
        case 6:
            return E + ", " + path("FTEXT") + ", " + delay + ", " + X;
        case -1:
        case 0:
        case 5:
        case 7:
            // For pictures a suffix above 1000 means no exit effect; without this line it would
            // become jump_off like other values outside the table.
            if (e.suffix > 1000) X = "none";
            return E + ", " + path("BMP") + ", " + delay + ", " + X;
        default:
            return E + ", " + path("CMD") + ", " + delay + ", " + X;
    }
}

// A line that does not parse gives a default entry and no error, so the caller has to recognise
// that from its contents.
ProtocolEntry BuildProtocolEntry(std::string_view line) {
    PlayEntry p;
    ProtocolEntry e;
    if (!ParsePlayEntry(TrimBlanks(line), p, nullptr)) return e;
    e.delay = static_cast<std::uint32_t>(p.delay);
    e.prefix = static_cast<std::int16_t>(ProtocolEffectOfCode(p.entryCode));
    e.suffix = static_cast<std::int16_t>(ProtocolEffectOfCode(p.exitCode));
    e.name = CopyBaseName(p.file);
    return e;
}

}  // namespace lumi::player
