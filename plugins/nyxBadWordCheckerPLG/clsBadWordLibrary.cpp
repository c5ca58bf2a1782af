/*
 * Keeps the restricted words in memory in list order, moves them between that list and a quoted
 * text file, and overwrites whole-word matches in a text with asterisks. Reading goes from the
 * resolved path through badWordFileItems to AddWord, so file words pass the same check as typed
 * ones. Saving formats the list with badWordFileText and records the path only after the write
 * succeeded. The on/off switch takes another way: it is loaded from the settings at construction
 * and written back at destruction if it changed. The fallback folder is shared by all objects and
 * has to be set before a default path is needed.
 */
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"

#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr const char* kApp = "Lumicue3";
constexpr const char* kSection = "BadWordPlugin";

// One folder for the whole process, created empty on first use, so it can be set before any
// library object exists.
std::string& libraryFolder() {
    static std::string folder;
    return folder;
}

// The file format has no escape for a double quote: a quote inside a word would end the item early
// and the word would not read back whole.
bool storable(const std::string& word) {
    return !word.empty() && word.find('"') == std::string::npos;
}

// Letters (Windows-1252 included) and digits.
bool isWordChar(unsigned char c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    switch (c) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            // From 0xC0 up Windows-1252 holds letters except for the multiplication sign 0xD7 and
            // the division sign 0xF7.
            return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

}  // namespace

clsBadWordLibrary::clsBadWordLibrary() {
    // A missing setting counts as on. Any stored value other than TRUE, in whatever letter case,
    // counts as off.
    enabled_ = toUpper(GetRegValue(kApp, kSection, "Enabled", "TRUE")) == "TRUE";
    enabledRead_ = enabled_;
}

clsBadWordLibrary::~clsBadWordLibrary() {
    // Writing without this test would overwrite a switch that another object changed while this
    // one was alive.
    if (enabled_ != enabledRead_)
        SetRegValue(kApp, kSection, "Enabled", enabled_ ? "TRUE" : "False");
}

void clsBadWordLibrary::setLibraryFolder(std::string folder) {
    libraryFolder() = std::move(folder);
}

std::string clsBadWordLibrary::defaultFile() {
    return GetRegValue(kApp, kSection, "DatDir", joinPath(libraryFolder(), "badwords.dat"));
}

std::string clsBadWordLibrary::resolve(const std::string& sFile) const {
    return sFile == kDefaultFile ? defaultFile() : sFile;
}

std::string clsBadWordLibrary::BadWord(int16_t iIndex) const {
    if (iIndex < 1 || iIndex > TotalWords()) throw VbError(1, "Index out of range");
    return words_[static_cast<size_t>(iIndex - 1)];
}

void clsBadWordLibrary::BadWord(int16_t iIndex, const std::string& word) {
    if (iIndex < 1 || iIndex > TotalWords()) throw VbError(1, "Index out of range");
    // A word that cannot be stored leaves the old entry in place and raises no error, unlike a bad
    // index.
    if (storable(word)) words_[static_cast<size_t>(iIndex - 1)] = word;
}

void clsBadWordLibrary::AddWord(const std::string& sWord) {
    if (storable(sWord)) words_.push_back(sWord);
}

void clsBadWordLibrary::RemoveWord(const std::string& sWord) {
    std::erase_if(words_, [&](const std::string& w) { return w.empty() || iequals(w, sWord); });
}

// Splits in one pass. "#TRUE#\r\nrats, blast\r\n" gives #TRUE#, rats and blast, while a quoted "a,
// b" stays one item because its comma lies before the closing quote. After an item, i stands on a
// separator or at the end, so each round moves forward.
std::vector<std::string> badWordFileItems(const std::string& text) {
    std::vector<std::string> items;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        // Blanks before an item.
        while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= n) break;
        std::string item;
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                item = text.substr(i + 1);  // an unclosed quote runs to the end
                i = n;
            } else {
                item = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            // Anything up to the separator belongs to no item.
            while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') ++i;
        } else {
            size_t end = i;
            while (end < n && text[end] != ',' && text[end] != '\r' && text[end] != '\n') ++end;
            item = trim(text.substr(i, end - i));
            while (!item.empty() && item.back() == '\t') item.pop_back();
            i = end;
        }
        if (!item.empty()) items.push_back(item);
        // One separator: a comma, or a line end (CR LF, CR or LF).
        if (i < n && text[i] == ',') {
            ++i;
        } else if (i < n && text[i] == '\r') {
            ++i;
            if (i < n && text[i] == '\n') ++i;
        } else if (i < n && text[i] == '\n') {
            ++i;
        }
    }
    return items;
}

std::string badWordFileText(const std::vector<std::string>& words, bool enabled) {
    std::string text = enabled ? "#TRUE#\r\n" : "#FALSE#\r\n";
    for (const std::string& w : words) text += "\"" + w + "\"\r\n";
    return text;
}

void clsBadWordLibrary::ReadFile(const std::string& sFile) {
    // Clearing comes first, so a missing, unreadable or empty file leaves an empty list and not
    // the former words.
    words_.clear();
    const auto path = findFile(resolve(sFile));
    if (!path) return;
    const auto text = loadFile(*path);
    if (!text || text->empty()) return;
    std::vector<std::string> items = badWordFileItems(*text);
    // Item 0 is the place of the switch and is passed over whatever it holds; enabled_ stays as it
    // was.
    for (size_t i = 1; i < items.size(); ++i) AddWord(items[i]);
}

bool clsBadWordLibrary::SaveFile(const std::string& sFile) {
    const std::string file = resolve(sFile);
    std::string error;
    if (!saveFileAtomically(toLocalPath(file), badWordFileText(words_, enabled_), &error)) {
        MsgBox(error.empty() ? "The word list could not be written." : error, vbOKOnly);
        return false;
    }
    // Reached only after a successful write, so a failed save leaves the setting on the previous
    // file.
    SetRegValue(kApp, kSection, "DatDir", file);
    return true;
}

int ReplaceRestrictedWords(RichText& buffer, const clsBadWordLibrary& words,
                           const std::function<void()>& idle) {
    std::string& text = buffer.text;
    if (text.empty()) return 0;
    // The length can be taken once, because each replacement writes as many characters as it
    // covers. That also keeps buffer.colors in step with the text.
    const size_t length = text.size();
    int hits = 0;
    // List order affects the result: with "cat" before "the cat", the text "the cat" becomes "the
    // ***", and the second word no longer matches.
    for (const std::string& word : words.words()) {
        if (word.size() > length || word.empty()) {
            if (idle) idle();
            continue;
        }
        size_t from = 0;
        while ((from = ifind(text, word, from)) != std::string::npos) {
            const size_t end = from + word.size();
            const bool startOk =
                from == 0 || !isWordChar(static_cast<unsigned char>(text[from - 1]));
            const bool endOk =
                end >= text.size() || !isWordChar(static_cast<unsigned char>(text[end]));
            if (startOk && endOk) {
                std::fill(text.begin() + static_cast<std::ptrdiff_t>(from),
                          text.begin() + static_cast<std::ptrdiff_t>(end), '*');
                ++hits;
                // Searching again from the same place would loop forever for the word "*", which
                // matches its own replacement.
                from = end;  // go on after the replaced characters
            } else {
                // A rejected match moves on by one character only, since a valid one may begin
                // inside it.
                ++from;
            }
        }
        if (idle) idle();
    }
    return hits;
}

}  // namespace lumi
