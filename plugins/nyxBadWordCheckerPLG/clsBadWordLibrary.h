#pragma once

// The installation's list of restricted words or phrases, its file
// "badwords.dat" and the two settings that go with it ("DatDir", "Enabled" of
// "Lumicue3"/"BadWordPlugin"), and the rule that replaces every listed word
// in a text by asterisks.
//
// File: line 1 the switch as #TRUE# or #FALSE# (written for the record; the
// switch always comes from the setting), then one double-quoted word per
// line, lines ended by CR LF. Reading takes comma-or-line separated items: a
// quoted item runs to the next quote, an unquoted one to the next comma or
// line end without its outer blanks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lumi {

struct RichText;

class clsBadWordLibrary {
  public:
    // The file argument that stands for the "DatDir" setting.
    static constexpr const char* kDefaultFile = "-1";

    clsBadWordLibrary();
    // Writes "Enabled" back when this object changed it.
    ~clsBadWordLibrary();
    clsBadWordLibrary(const clsBadWordLibrary&) = delete;
    clsBadWordLibrary& operator=(const clsBadWordLibrary&) = delete;

    bool Enabled() const { return enabled_; }
    void Enabled(bool on) { enabled_ = on; }
    int16_t TotalWords() const { return static_cast<int16_t>(words_.size()); }
    // Word iIndex (1-based); VbError 1 when out of range. A word holding a
    // double quote or an empty one is not stored.
    std::string BadWord(int16_t iIndex) const;
    void BadWord(int16_t iIndex, const std::string& word);

    // Appends the word; an empty word or one holding a double quote (the file
    // cannot keep it) is ignored.
    void AddWord(const std::string& sWord);
    // Removes every word equal to sWord without regard to letter case.
    void RemoveWord(const std::string& sWord);

    // Replaces the list by the words of the file; reading stops quietly at
    // the first failure, keeping what was read.
    void ReadFile(const std::string& sFile = kDefaultFile);
    // Writes the list; "DatDir" names the file once it was written. A failure
    // shows its description in a message box and returns false.
    bool SaveFile(const std::string& sFile = kDefaultFile);

    // The file "DatDir" names, or the plug-in library's own folder + "badwords.dat".
    static std::string defaultFile();
    // The folder defaultFile() falls back to (the plug-in library's folder).
    static void setLibraryFolder(std::string folder);

    const std::vector<std::string>& words() const { return words_; }

  private:
    std::string resolve(const std::string& sFile) const;

    std::vector<std::string> words_;
    bool enabled_ = true;
    bool enabledRead_ = true;
};

// The file's text for a list (exposed for tests and tools).
std::string badWordFileText(const std::vector<std::string>& words, bool enabled);
// The items of a file's text, empty items dropped, the first item included.
std::vector<std::string> badWordFileItems(const std::string& text);

// Replaces in `buffer` every whole-word occurrence of each listed word (letter
// case ignored; the neighbours of a hit are no letters or digits) by as many
// "*" as the word has, keeping each character's colour, in list order. Words
// longer than the text are skipped; the search goes on after each
// replacement. `idle` runs after each word. Returns the number of hits.
int ReplaceRestrictedWords(RichText& buffer, const clsBadWordLibrary& words,
                           const std::function<void()>& idle = {});

}  // namespace lumi
