/*
 * Treats an ini file as a list of lines, each with its own line end, and parses a line afresh
 * whenever a header or key is looked for. Lookups go from a section name to its header's index,
 * then to a key line before the next header, and edits work on the same indices. Joining the lines
 * gives untouched text back byte for byte. The profile functions at the end build a temporary
 * IniFile per call, the writing one under a file lock.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {
namespace {

std::string trimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return std::string(s.substr(b, e - b));
}

// "[Name]" -> Name; nullopt for other lines.
std::optional<std::string> headerName(const std::string& line) {
    std::string t = trimBlanks(line);
    if (t.size() < 2 || t.front() != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    // Text after the bracket is ignored and blanks inside it are dropped: "[ Main ] x" gives
    // "Main".
    return trimBlanks(std::string_view(t).substr(1, close - 1));
}

// The key of a "key=value" line; nullopt for comments and other lines.
std::optional<std::string> keyName(const std::string& line) {
    std::string t = trimBlanks(line);
    // Tested before looking for '=', so that ";a=1" and "[a=b]" do not count as keys.
    if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trimBlanks(std::string_view(t).substr(0, eq));
}

}  // namespace

bool IniFile::load(std::string* error) {
    lines_.clear();
    std::string err;
    auto bytes = loadFile(findFile(file_.string()).value_or(file_), &err);
    if (!bytes) {
        if (error) *error = err;
        return false;
    }
    loadFromString(*bytes);
    return true;
}

void IniFile::loadFromString(std::string_view text) {
    lines_.clear();
    // CR LF, a lone LF and a lone CR all end a line; each line keeps its own.
    size_t pos = 0;
    // A text that finishes with a line end adds no empty line after it. A last line without one
    // keeps an empty eol, which tells set that an end must be added before anything follows.
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        Line l;
        if (end == std::string_view::npos) {
            l.text = std::string(text.substr(pos));
            pos = text.size();
        } else {
            l.text = std::string(text.substr(pos, end - pos));
            size_t eolLen =
                (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
            l.eol = std::string(text.substr(end, eolLen));
            pos = end + eolLen;
        }
        lines_.push_back(std::move(l));
    }
}

std::string IniFile::toString() const {
    std::string out;
    for (const auto& l : lines_) out += l.text + l.eol;
    return out;
}

bool IniFile::save(std::string* error) const {
    return saveFileAtomically(file_, toString(), error);
}

// The first matching header wins, so get, set and removeKey do not reach a repeated section
// further down.
int IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto h = headerName(lines_[i].text);
        if (h && iequals(*h, section)) return static_cast<int>(i);
    }
    return -1;
}

// One past the section's last line: the next header's index, or lines_.size() for the last
// section. `s` must be a real header index; callers test for -1 first.
int IniFile::sectionEnd(int s) const {
    size_t i = static_cast<size_t>(s) + 1;
    while (i < lines_.size() && !headerName(lines_[i].text)) ++i;
    return static_cast<int>(i);
}

int IniFile::findKey(int s, std::string_view key) const {
    int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        auto k = keyName(lines_[static_cast<size_t>(i)].text);
        if (k && iequals(*k, key)) return i;
    }
    return -1;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    int s = findSection(section);
    if (s < 0) return std::nullopt;
    int k = findKey(s, key);
    if (k < 0) return std::nullopt;
    const std::string& t = lines_[static_cast<size_t>(k)].text;
    std::string v = trimBlanks(std::string_view(t).substr(t.find('=') + 1));
    // Blanks were trimmed before the quotes go, so blanks inside them stay: `a = " x "` gives " x
    // ". A single quote character alone is no pair and is kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string IniFile::getString(std::string_view section, std::string_view key,
                               std::string_view def) const {
    auto v = get(section, key);
    return v ? *v : std::string(def);
}

void IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    std::string eol = "\r\n";
    // New lines copy the first line's end, so a file with LF ends gets LF.
    if (!lines_.empty() && !lines_.front().eol.empty()) eol = lines_.front().eol;
    std::string entry = std::string(key) + "=" + std::string(value);
    int s = findSection(section);
    if (s < 0) {
        if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = eol;
        lines_.push_back({"[" + std::string(section) + "]", eol});
        lines_.push_back({entry, eol});
        return;
    }
    int k = findKey(s, key);
    if (k >= 0) {
        // The whole line becomes key=value in the caller's spelling, without the blanks or quotes
        // it had; its line end stays.
        lines_[static_cast<size_t>(k)].text = entry;
        return;
    }
    // After the section's last non-blank line.
    int end = sectionEnd(s);
    // For the lines "[A]", "a=1", a blank one and "[B]", end is 3 and at steps back to 2, so the
    // new key lands before the blank line. Stopping at s + 1 keeps it below the header.
    int at = end;
    while (at > s + 1 && trimBlanks(lines_[static_cast<size_t>(at - 1)].text).empty()) --at;
    // Without a line end here the new entry would run on from the old last line.
    if (at > 0 && lines_[static_cast<size_t>(at - 1)].eol.empty())
        lines_[static_cast<size_t>(at - 1)].eol = eol;
    lines_.insert(lines_.begin() + at, Line{entry, eol});
}

bool IniFile::removeKey(std::string_view section, std::string_view key) {
    int s = findSection(section);
    if (s < 0) return false;
    int k = findKey(s, key);
    if (k < 0) return false;
    lines_.erase(lines_.begin() + k);
    return true;
}

bool IniFile::removeSection(std::string_view section) {
    int s = findSection(section);
    if (s < 0) return false;
    // Comments and blank lines up to the next header go with the section.
    lines_.erase(lines_.begin() + s, lines_.begin() + sectionEnd(s));
    return true;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (auto h = headerName(l.text)) out.push_back(*h);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    int s = findSection(section);
    if (s < 0) return out;
    int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (auto k = keyName(lines_[static_cast<size_t>(i)].text)) out.push_back(*k);
    return out;
}

bool IniFile::hasSection(std::string_view section) const { return findSection(section) >= 0; }

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::filesystem::path& file,
                                    size_t maxChars) {
    IniFile ini(file);
    static_cast<void>(ini.load());  // a missing or unreadable file reads as empty
    std::string v = ini.getString(section, key, def);
    if (v.size() > maxChars) v.resize(maxChars);
    return v;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& file) {
    // Other programs of the suite write the same files: the whole
    // read-change-write runs under the file's lock so no key is lost.
    std::filesystem::path target = findFile(file.string()).value_or(file);
    // Taken before the load: locking only the save would let another writer's change made in
    // between be overwritten.
    FileLock lock = FileLock::forFile(target, true);
    if (!lock.ok()) return false;
    IniFile ini(target);
    std::string error;
    // A missing file goes on with no lines and is created by the save. One that exists but cannot
    // be read must stop here, or the save would replace its content with this single key.
    if (!ini.load(&error) && std::filesystem::exists(target)) return false;
    ini.set(section, key, value);
    return ini.save();
}

}  // namespace lumi
