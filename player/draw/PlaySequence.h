#pragma once

// Play orders as the player reads them: the text routines, the effect names,
// the entry-line parser and the 21-byte current-entry record; the play-order
// buffer with its bookkeeping; the link's 21-byte entries turned into lines
// and back.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::player {

inline constexpr std::size_t kPlayOrderRoom = 30000;
inline constexpr std::string_view kEmptyPlayOrder = "[PLAYSEQ1]\r\n[END PLAYSEQ1]";

// The name of an effect code, or empty for codes without a name.
std::string_view EffectName(int code);
int ParseEntryEffect(std::string_view field);
int ParseExitEffect(std::string_view field);
int EntryCodeOfProtocolEffect(int value);
int ExitCodeOfProtocolEffect(int value);
int ProtocolEffectOfCode(int code);

// Characters up to 32 and 128..255 removed at both ends.
std::string TrimBlanks(std::string_view s);
// The line from `pos` up to and including the next LF, cut to limit - 1
// characters (the rest of a long line is skipped); -1 at or past the end.
long ReadTextLine(std::string_view text, long pos, std::string& line, std::size_t limit);
// True when the line holds "[" with a "]" behind it.
bool IsSectionLine(std::string_view line);

struct PlayEntry {
    std::string file;
    std::int32_t delay = 0;
    int entryCode = 0, exitCode = 0;
};

// The 21-byte record of the entry playing: name (13), delay (4), codes (2, 2).
struct CurrentEntry {
    std::array<std::uint8_t, 21> bytes{};
    void blank();
    std::string name() const;
};

// Parses an entry line; false when it is not an entry (3 or 5+ fields).
// One- and two-field lines keep the codes passed in. Fills `record` when given.
bool ParsePlayEntry(std::string_view line, PlayEntry& entry, CurrentEntry* record);

// File kind by extension: .BMP 0, .AVI 1, .TXT 2, .SCR 3, .CMD 4, .DBM/.BSP 5,
// .FST 6, .DFT 7, .CFF/.FNT 8, .WAV 9, .INI/.DAT 10, other -1, empty name -2.
int FileKindOfName(std::string_view name);
// The kind an entry plays as: a native movie picture (a movie sent as
// pictures, named after it with a numbered extension, .000 to .999) plays as
// a native frame file (5); any other name as FileKindOfName says.
int PlayKindOfName(std::string_view name);
// The hold of a text entry with live fields, as the waits in order: the
// delay in whole seconds, split so that the text is drawn again after every
// 30 s while more than 30 s remain (after every wait but the last).
std::vector<std::int64_t> LiveFieldHoldParts(std::int64_t delayMs);
// Sub-folder of a kind ("BMP", ...), empty for a kind without folder.
std::string_view FolderNameOfKind(int kind);

// The play order in memory.
class PlayOrderBuffer {
  public:
    PlayOrderBuffer() { reset(); }
    void reset();
    const std::string& text() const { return text_; }
    void setText(std::string t);
    std::size_t firstEntry() const { return first_; }
    void setFirstEntry(std::size_t p) { first_ = p; }
    // Inserts at `pos`; false (and nothing changed) when it would not fit.
    [[nodiscard]] bool insert(std::size_t pos, std::string_view s);
    // Position after "[PLAYSEQ1]"'s line; 0 when not found.
    std::size_t findSection(int section = 1) const;

    std::uint32_t entryCount = 0;
    std::size_t readBack = 0;  // next line reported to the host
    bool saved = true;

  private:
    std::string text_;
    std::size_t first_ = 12;
};

// The 21-byte link entry.
struct ProtocolEntry {
    std::string name;  // up to 12 characters
    std::uint32_t delay = 0;
    std::int16_t prefix = 0, suffix = 0;

    static ProtocolEntry fromBytes(const std::uint8_t* p);
    std::array<std::uint8_t, 21> toBytes() const;
};

// The play-order line for an entry; folders are under `playerFolder`.
std::string BuildPlayOrderLine(const ProtocolEntry& e, const std::string& playerFolder);
ProtocolEntry BuildProtocolEntry(std::string_view line);
// Text behind the last '\' or '/', at most 12 characters.
std::string CopyBaseName(std::string_view path);

}  // namespace lumi::player
