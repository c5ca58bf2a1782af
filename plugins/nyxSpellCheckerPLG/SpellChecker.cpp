/*
 * Checks the text of a playfile's frames against a Hunspell dictionary and asks the caller's
 * prompt what to do with each unknown word. SpellCheckPlayfile loads one frame after another into
 * the text box, lets CheckBox walk through its words and saves the frame. CheckBox leaves out
 * words the settings skip, then asks SpellDictionary, which holds the engine, the words ignored so
 * far and the path of the user's own word list. Text is Windows-1252 on this side and is converted
 * only on its way into and out of the engine.
 */
#include "plugins/nyxSpellCheckerPLG/SpellChecker.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <hunspell/hunspell.hxx>

#include "core/controldata/RichTextBoxData.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryRoutines.h"
#include "platform/Text.h"
#include "plugins/frametext/FrameTextModel.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// The branch where Visual Basic's SaveSetting keeps a program's values.
constexpr const char* kUserKey = "Software\\VB and VBA Program Settings\\Lumicue3\\SpellChecker";

RegistryRoutines userKey() {
    RegistryRoutines r;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(kUserKey);
    return r;
}

// A missing value counts as off, and so does any text other than exactly "True", such as "true" or
// "1".
bool readFlag(const char* name) {
    const Variant v = userKey().GetRegistryValue(name, Variant(std::string("False")));
    return v.toString() == "True";
}

bool isLetter(unsigned char c) { return std::isalpha(c) || c >= 0xC0; }
// In Windows-1252 the accented capitals run from 0xC0 to 0xDE and the small letters from 0xDF.
// 0xD7 and 0xF7 are the multiplication and division signs, so they have no case.
bool isUpper(unsigned char c) { return std::isupper(c) || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool isLower(unsigned char c) { return std::islower(c) || (c >= 0xDF && c != 0xF7); }
// The apostrophe keeps "don't" in one piece, and digits belong to a word so that IsWordSkipped can
// see them.
bool isWordByte(unsigned char c) { return isLetter(c) || std::isdigit(c) || c == '\''; }

}  // namespace

void clsSpellChkSettings::SaveSettings() const {
    RegistryRoutines r = userKey();
    (void)r.CreateKey("");
    // Flags are stored as the words "True" and "False", the form readFlag compares with.
    const auto put = [&](const char* name, bool value) {
        (void)r.SetRegistryValue(name, Variant(std::string(value ? "True" : "False")), REG_SZ);
    };
    put("IgnoreMixedCase", bIgnoreMixedCase);
    put("IgnoreUpperCase", bIgnoreUpperCase);
    put("IgnoreNumbers", bIgnoreNumbers);
}

void clsSpellChkSettings::GetSettings() {
    bIgnoreMixedCase = readFlag("IgnoreMixedCase");
    bIgnoreUpperCase = readFlag("IgnoreUpperCase");
    // Set without asking the registry, so after a load words with digits are skipped.
    bIgnoreNumbers = true;
}

// One pass notes which kinds of character occur, then each setting tests its own pattern. "USA"
// has capitals only; "iPhone" and "McDonald" have a capital after a small letter and count as
// mixed; "Hello" does not, as its capital comes first.
bool IsWordSkipped(const std::string& word, const clsSpellChkSettings& settings) {
    bool digit = false, lower = false, upper = false, upperAfterLower = false;
    for (unsigned char c : word) {
        if (std::isdigit(c)) digit = true;
        if (isLower(c)) lower = true;
        if (isUpper(c)) {
            if (lower) upperAfterLower = true;
            upper = true;
        }
    }
    if (settings.bIgnoreNumbers && digit) return true;
    if (settings.bIgnoreUpperCase && upper && !lower) return true;
    if (settings.bIgnoreMixedCase && upperAfterLower) return true;
    return false;
}

SpellDictionary::SpellDictionary(const std::string& folder, const std::string& systemWords,
                                 const std::string& systemAffix) {
    const std::string own = joinPath(folder, "LQ3Dictionary.DCT");
    customPath_ = joinPath(folder, "LQ3Custom.DCT");
    searched_ = {own, systemWords};
    // A dictionary in the given folder wins over the system's, which is used only when that file
    // does not exist.
    if (fileExists(own)) {
        mainPath_ = own;
        const std::string ownAffix = joinPath(folder, "LQ3Dictionary.aff");
        if (fileExists(ownAffix)) {
            affixPath_ = ownAffix;
        } else {
            // A word list without affixes: an affix file that only names the
            // encoding, in a folder only this user can reach.
            std::string pattern = (fs::temp_directory_path() / "lumi-spell-XXXXXX").string();
            // mkdtemp writes the final name over the X characters in place, so pattern holds the
            // real folder afterwards.
            if (::mkdtemp(pattern.data())) {
                privateFolder_ = pattern;
                const fs::path file = privateFolder_ / "words.aff";
                const int fd = ::open(file.c_str(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
                if (fd >= 0) {
                    static constexpr char kText[] = "SET UTF-8\n";
                    // sizeof counts the closing zero byte, hence the - 1. A short write counts as
                    // a failure, since half a line would not name the encoding.
                    const bool written = ::write(fd, kText, sizeof kText - 1) == sizeof kText - 1;
                    // close stands first in the condition so that it runs even after a failed
                    // write.
                    if (::close(fd) == 0 && written) affixPath_ = file.string();
                }
            }
            // Without an affix file the word list is given up as well; the empty path then means
            // no engine is made.
            if (affixPath_.empty()) mainPath_.clear();
        }
    } else if (fileExists(systemWords)) {
        mainPath_ = systemWords;
        affixPath_ = systemAffix;
    }
    if (mainPath_.empty()) return;
    engine_ = std::make_unique<Hunspell>(affixPath_.c_str(), mainPath_.c_str());
    // Must be known before the custom words are read, because toEngine depends on it.
    utf8_ = engine_->get_dict_encoding() == "UTF-8";
    std::ifstream custom(toLocalPath(customPath_));
    std::string word;
    while (std::getline(custom, word)) {
        // The list's lines end in CR LF and getline removes only the LF; a CR left on would make
        // each word a different one.
        if (!word.empty() && word.back() == '\r') word.pop_back();
        if (!word.empty()) engine_->add(toEngine(word));
    }
}

SpellDictionary::~SpellDictionary() {
    if (!privateFolder_.empty()) {
        // The error code keeps remove_all from throwing out of the destructor; a folder that
        // cannot be removed is left behind.
        std::error_code ec;
        fs::remove_all(privateFolder_, ec);
    }
}

std::string SpellDictionary::missingText() const {
    std::string places;
    for (const std::string& p : searched_) places += "\r\n" + p;
    return "No spelling dictionary was found, so no word can be checked. These places were "
           "searched:" +
           places;
}

std::string SpellDictionary::toEngine(const std::string& word) const {
    return utf8_ ? cp1252ToUtf8(word) : word;
}

std::string SpellDictionary::fromEngine(const std::string& word) const {
    return utf8_ ? utf8ToCp1252(word) : word;
}

bool SpellDictionary::Check(const std::string& word) const {
    // Without an engine every word passes, so nothing would be reported; SpellCheckPlayfile
    // therefore tests ok() first.
    if (!engine_) return true;
    // The comparison is exact: ignoring "Foo" does not cover "foo".
    if (std::find(ignored_.begin(), ignored_.end(), word) != ignored_.end()) return true;
    return engine_->spell(toEngine(word));
}

std::vector<std::string> SpellDictionary::Suggest(const std::string& word) const {
    std::vector<std::string> out;
    if (!engine_) return out;
    for (const std::string& s : engine_->suggest(toEngine(word))) out.push_back(fromEngine(s));
    return out;
}

bool SpellDictionary::Add(const std::string& word) {
    // The engine learns the word before the file is touched, so it is known for this run even if
    // saving fails.
    if (engine_) engine_->add(toEngine(word));
    // The file is shared: its words and this one are written whole, under
    // its lock, or the old file stays.
    const fs::path file = toLocalPath(customPath_);
    std::string why;
    // Held until the method returns, so no other holder of the lock can write between the reading
    // and the saving.
    FileLock lock = FileLock::forFile(file, true);
    if (!lock.ok()) {
        why = "cannot lock " + FileLock::lockFileFor(file).string() + ": " +
              std::strerror(lock.error());
    } else {
        std::error_code ec;
        // A file that does not exist yet counts as an empty list. One that cannot be read gives no
        // value and skips the saving, so its words are not replaced by this one alone.
        std::optional<std::string> words =
            fs::exists(file, ec) ? loadFile(file, &why) : std::optional<std::string>("");
        if (words) {
            // Ends an unfinished last line first; otherwise "foo" and a new "bar" would become
            // "foobar".
            if (!words->empty() && words->back() != '\n') *words += "\r\n";
            if (saveFileAtomically(file, *words + word + "\r\n", &why)) return true;
        }
    }
    ErrorReport::report("SpellDictionary.Add", kErrPathFileAccess,
                        "The word \"" + word + "\" was not added to " + customPath_ + ": " + why);
    return false;
}

void SpellDictionary::Ignore(const std::string& word) { ignored_.push_back(word); }

bool CheckBox(RichTextBoxData& box, SpellDictionary& dictionary,
              const clsSpellChkSettings& settings, const SpellPrompt& prompt) {
    std::vector<std::pair<std::string, std::string>> changeAll;
    size_t pos = 0;
    for (;;) {
        // Read again for each word, because a replacement changes the text and its length.
        const std::string text = box.Text();
        while (pos < text.size() && !isWordByte(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos >= text.size()) return true;
        size_t end = pos;
        while (end < text.size() && isWordByte(static_cast<unsigned char>(text[end]))) ++end;
        // Quotes around a word are not part of it.
        size_t first = pos, last = end;
        while (first < last && text[first] == '\'') ++first;
        while (last > first && text[last - 1] == '\'') --last;
        const std::string word = text.substr(first, last - first);
        // A run made only of quotes is empty by now and is passed over like a known word.
        if (word.empty() || IsWordSkipped(word, settings) || dictionary.Check(word)) {
            pos = end;
            continue;
        }
        // The selection shows the user the word and is also what SelText replaces below, so it
        // excludes the surrounding quotes.
        box.SelStart(static_cast<int>(first));
        box.SelLength(static_cast<int>(word.size()));
        // Later places of a "change all" word are corrected as the walk reaches them, without
        // asking again. The word must match exactly, so "Teh" is not covered by "teh".
        const auto known = std::find_if(changeAll.begin(), changeAll.end(),
                                        [&](const auto& p) { return p.first == word; });
        SpellAnswer answer;
        if (known != changeAll.end()) {
            answer.action = SpellAnswer::Change;
            answer.replacement = known->second;
        } else {
            answer = prompt(word, dictionary.Suggest(word));
        }
        switch (answer.action) {
            case SpellAnswer::ChangeAll:
                // Remembers the pair for later, then falls through to change this place too.
                changeAll.emplace_back(word, answer.replacement);
                [[fallthrough]];
            case SpellAnswer::Change:
                box.SelText(answer.replacement);
                // Goes on behind the new text, so the replacement is not checked itself and cannot
                // bring up the same prompt for ever. With "teh" at 4 replaced by "then", the walk
                // continues at 8.
                pos = first + answer.replacement.size();
                break;
            case SpellAnswer::IgnoreAll:
                dictionary.Ignore(word);
                pos = end;
                break;
            case SpellAnswer::Add:
                (void)dictionary.Add(word);
                pos = end;
                break;
            case SpellAnswer::Ignore:
                pos = end;
                break;
            case SpellAnswer::Cancel:
                // Changes already made in the box stay; false only tells the caller to stop
                // checking.
                return false;
        }
    }
}

void SpellCheckPlayfile(FrameTextModel& frames, SpellDictionary& dictionary,
                        const clsSpellChkSettings& settings, const SpellPrompt& prompt,
                        const std::string& title) {
    if (!dictionary.ok()) {
        MsgBox(dictionary.missingText(), vbOKOnly | vbExclamation, title);
        return;
    }
    const int16_t n = frames.playfile().TotalFrames();
    bool cancelled = false;
    for (int16_t i = 1; i <= n; ++i) {
        frames.ChangeToFrame(i);
        // After a cancel, no further box is checked, but the loop still visits and saves the
        // remaining frames.
        if (!cancelled) cancelled = !CheckBox(frames.txtLineText(), dictionary, settings, prompt);
        // The box holds one frame at a time, so its corrections are saved before the next frame is
        // loaded.
        frames.SaveCurrentFrame();
    }
    MsgBox("Spell Check Complete", vbOKOnly, title);
}

}  // namespace lumi
