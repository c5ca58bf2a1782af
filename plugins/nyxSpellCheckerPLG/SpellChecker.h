#pragma once

// Spelling without windows: the options kept per user, the dictionaries
// (Hunspell), the word filters and the check of the frame text box, word by
// word, with a question for every unknown word.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace lumi {

class FrameTextModel;
class RichTextBoxData;

// The three options, kept per user under "Lumicue3"/"SpellChecker".
class clsSpellChkSettings {
  public:
    bool bIgnoreMixedCase = false;
    bool bIgnoreNumbers = false;
    bool bIgnoreUpperCase = false;
    void SaveSettings() const;
    // Reads the two case options; "ignore numbers" is always on afterwards.
    void GetSettings();
};

// True when the options leave the word unchecked.
bool IsWordSkipped(const std::string& word, const clsSpellChkSettings& settings);

// The dictionaries: "LQ3Dictionary.DCT" (Hunspell's word list, with
// "LQ3Dictionary.aff" beside it when there is one) in `folder`, else the
// system's en_US dictionary; "LQ3Custom.DCT" in `folder`, one word a line,
// taking the words added.
class SpellDictionary {
  public:
    // The program's own dictionary in `folder`, else the system's word list
    // and affix file.
    explicit SpellDictionary(const std::string& folder,
                             const std::string& systemWords = "/usr/share/hunspell/en_US.dic",
                             const std::string& systemAffix = "/usr/share/hunspell/en_US.aff");
    ~SpellDictionary();
    SpellDictionary(const SpellDictionary&) = delete;
    SpellDictionary& operator=(const SpellDictionary&) = delete;

    // False when no dictionary could be opened (every word is then taken).
    bool ok() const { return static_cast<bool>(engine_); }
    bool Check(const std::string& word) const;
    std::vector<std::string> Suggest(const std::string& word) const;
    // Adds the word to the custom dictionary file and to this object; false,
    // reported, when the file could not be written (it then stays whole).
    bool Add(const std::string& word);
    // Words taken for this run only.
    void Ignore(const std::string& word);

    const std::string& mainPath() const { return mainPath_; }
    const std::string& customPath() const { return customPath_; }
    // The affix file the engine reads: the dictionary's own, the system's, or
    // one made for this object in a folder of its own (removed with it).
    const std::string& affixPath() const { return affixPath_; }
    // Without a dictionary: what the user is told, naming the places searched.
    std::string missingText() const;

  private:
    std::string toEngine(const std::string& word) const;
    std::string fromEngine(const std::string& word) const;

    std::unique_ptr<Hunspell> engine_;
    bool utf8_ = false;
    std::string mainPath_;
    std::string customPath_;
    std::vector<std::string> ignored_;
    std::string affixPath_;
    std::vector<std::string> searched_;
    std::filesystem::path privateFolder_;
};

// What the user answers about an unknown word.
struct SpellAnswer {
    enum Action { Change, ChangeAll, Ignore, IgnoreAll, Add, Cancel } action = Ignore;
    std::string replacement;  // for Change and ChangeAll
};
using SpellPrompt = std::function<SpellAnswer(const std::string& word,
                                              const std::vector<std::string>& suggestions)>;

// Checks the box's text word by word; every change keeps the colours.
// False when the user cancelled.
bool CheckBox(RichTextBoxData& box, SpellDictionary& dictionary,
              const clsSpellChkSettings& settings, const SpellPrompt& prompt);

// "Begin Spell Check": every frame shown and checked in turn, written back,
// then "Spell Check Complete". A cancel leaves the remaining frames unchecked.
// Without a dictionary nothing is checked: the user is told which places were
// searched.
void SpellCheckPlayfile(FrameTextModel& frames, SpellDictionary& dictionary,
                        const clsSpellChkSettings& settings, const SpellPrompt& prompt,
                        const std::string& title);

}  // namespace lumi
