#pragma once

// The play order a conversion gives: one entry per output file, in the order
// the display receives and plays them, with the display's effect codes, the
// delay and flags. Entries count from 1. The list also writes the play-order
// file that the card-reading display family reads ("[PLAYSEQ1]").
//
// Entries made by the converter hold a path whose file-name part is upper
// case (the name the display sees; the converter writes its files under
// these names); custom-font entries hold the bare name. A file that exists
// under another letter case and that the converter did not write (the
// big-font file, extended fonts) keeps its name on disk.
// Reading or writing an entry outside 1..num_entries throws VbError(9).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

using TimeStamp = std::chrono::system_clock::time_point;

// The marker date callers pass for an unknown time stamp (18 March 1980,
// local midnight); AddPlayOrderEntry replaces it with the time of the call.
TimeStamp UnknownTimeStamp();

// Editor effect identifiers to display codes, and display codes to the words
// of the play-order file.
int16_t PrefixCodeForEffect(int16_t editorId);
int16_t SuffixCodeForEffect(int16_t editorId);
// A scrolling text's entry effect that goes in the play order alone (a
// loop's count, 20000), not in the scroll's own codes.
bool ScrollEntryInThePlayOrderAlone(int16_t editorId);
std::string PrefixEffectName(int16_t code);
std::string SuffixEffectName(int16_t code);

// The path with only its file-name part upper-cased.
std::string UpperFileName(const std::string& path);

class classPlayOrderList {
  public:
    int16_t num_entries() const { return static_cast<int16_t>(entries_.size()); }
    // Resizes every field to n entries, keeping those that remain.
    void num_entries(int16_t n);

    int16_t Prefix(int16_t iINdex) const { return at(iINdex).prefix; }
    void Prefix(int16_t iINdex, int16_t v) { at(iINdex).prefix = v; }
    int16_t Suffix(int16_t iINdex) const { return at(iINdex).suffix; }
    void Suffix(int16_t iINdex, int16_t v) { at(iINdex).suffix = v; }
    int32_t Delay(int16_t iINdex) const { return at(iINdex).delay; }
    void Delay(int16_t iINdex, int32_t v) { at(iINdex).delay = v; }
    std::string FileName(int16_t EntryNum) const { return at(EntryNum).fileName; }
    void FileName(int16_t EntryNum, const std::string& v) { at(EntryNum).fileName = v; }
    bool UploadOnly(int16_t EntryNum) const { return at(EntryNum).uploadOnly; }
    void UploadOnly(int16_t EntryNum, bool v) { at(EntryNum).uploadOnly = v; }
    bool AddToPlayorderOnly(int16_t EntryNum) const { return at(EntryNum).addToPlayorderOnly; }
    void AddToPlayorderOnly(int16_t EntryNum, bool v) { at(EntryNum).addToPlayorderOnly = v; }
    bool IsGraphicFrame(int16_t EntryNum) const { return at(EntryNum).isGraphicFrame; }
    void IsGraphicFrame(int16_t EntryNum, bool v) { at(EntryNum).isGraphicFrame = v; }
    TimeStamp OriginalTimeStamp(int16_t EntryNum) const { return at(EntryNum).originalTimeStamp; }
    void OriginalTimeStamp(int16_t EntryNum, TimeStamp v) { at(EntryNum).originalTimeStamp = v; }
    // The converter wrote the file for this conversion under a numbered name
    // (a command file), so a display file of that name, size and time may
    // hold other content: the file is always sent.
    bool WrittenFresh(int16_t EntryNum) const { return at(EntryNum).writtenFresh; }
    void WrittenFresh(int16_t EntryNum, bool v) { at(EntryNum).writtenFresh = v; }

    // Where each entry's file lies on a card and the line the play-order file
    // gives it: the source file (custom fonts found in the program's
    // CustomFonts folder), the card folder ("BMP\\", empty for entries the
    // file does not list) and the name the display knows it by.
    struct CardFile {
        std::string source;
        std::string folder;
        std::string name;
        std::string line;  // empty when the file lists no line for the entry
    };
    std::vector<CardFile> RZ4CardFiles() const;
    // The play-order text that lists these card files.
    static std::string RZ4PlayorderTextOf(const std::vector<CardFile>& files);

    // Writes the play-order file (created or truncated). False when it could
    // not be written.
    [[nodiscard]] bool CreateRZ4PlayorderFile(const std::string& sFileName) const;
    // The text the file gets.
    std::string RZ4PlayorderText() const;

    // ---- What the converter appends -------------------------------------
    // Appends an entry: name with its file-name part upper-cased, editor
    // effects mapped to display codes. Returns the new entry's number.
    int16_t AddPlayOrderEntry(const std::string& name, int32_t delay, int16_t editorPrefix,
                              int16_t editorSuffix, bool uploadOnly, bool addToPlayorderOnly,
                              bool isGraphicFrame, TimeStamp stamp);
    // Lists a custom-font file once (fonts stand before every other entry)
    // and returns its custom-font number; 0 when the file is found nowhere.
    int AddFontFileToPlayOrder(const std::string& path, int16_t displayType);

  private:
    struct Entry {
        int16_t prefix = 0;
        int16_t suffix = 0;
        int32_t delay = 0;
        std::string fileName;
        bool uploadOnly = false;
        bool addToPlayorderOnly = false;
        bool isGraphicFrame = false;
        bool writtenFresh = false;
        TimeStamp originalTimeStamp{};
    };
    Entry& at(int16_t i);
    const Entry& at(int16_t i) const;

    std::vector<Entry> entries_;
};

}  // namespace lumi
