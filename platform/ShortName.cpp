#include "platform/ShortName.h"

#include <algorithm>
#include <set>
#include <vector>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace lumi {

namespace {

// Characters a short name may hold besides letters and digits. Bytes above
// 127 are left out: on this system they are parts of UTF-8 sequences, which a
// display would show as garbage.
bool isShortChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    static constexpr std::string_view kExtra = "!#$%&'()-@^_`{}~";
    return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

bool allShortChars(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return isShortChar(static_cast<unsigned char>(c)); });
}

std::string cleaned(std::string_view s, size_t max) {
    std::string out;
    for (char c : s) {
        if (out.size() >= max) break;
        if (isShortChar(static_cast<unsigned char>(c))) out += toUpper(c);
    }
    return out;
}

// The base and extension of a long name: the extension follows the last dot
// that is not the name's first character.
struct Parts {
    std::string base;  // cleaned, upper-cased, whole
    std::string ext;   // cleaned, upper-cased, at most three characters
};

Parts partsOf(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos) return {cleaned(name, name.size()), {}};
    return {cleaned(name.substr(0, dot), dot), cleaned(name.substr(dot + 1), 3)};
}

std::string candidate(const Parts& p, int n) {
    std::string tail = "~" + std::to_string(n);
    std::string name = p.base.substr(0, 8 - std::min<size_t>(8, tail.size())) + tail;
    if (!p.ext.empty()) name += "." + p.ext;
    return name;
}

// The smallest free number for `p`; the name it gives is added to `taken`.
std::string claim(const Parts& p, std::set<std::string>& taken) {
    for (int n = 1;; ++n) {
        std::string name = candidate(p, n);
        if (n >= 9999999 || taken.insert(name).second) return name;
    }
}

}  // namespace

bool isShortName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || !allShortChars(base)) return false;
    if (dot == std::string_view::npos) return true;
    return !ext.empty() && ext.size() <= 3 && allShortChars(ext);
}

std::string shortName(const fs::path& folder, std::string_view longName) {
    if (isShortName(longName)) return toUpper(longName);
    Parts mine = partsOf(longName);
    if (folder.empty()) return candidate(mine, 1);

    // The folder's other files keep their names: short ones as they are, long
    // ones numbered in name order. The asked name then takes the first free
    // number, or its own place in that order when it is one of them.
    std::vector<std::string> longOnes;
    std::set<std::string> taken;
    bool present = false;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name == longName) {
            present = true;
        } else if (iequals(name, longName)) {
            continue;
        } else if (isShortName(name)) {
            taken.insert(toUpper(name));
        } else if (partsOf(name).ext == mine.ext) {  // other extensions cannot collide
            longOnes.push_back(std::move(name));
        }
    }
    if (present) longOnes.emplace_back(longName);
    std::sort(longOnes.begin(), longOnes.end(), [](const std::string& a, const std::string& b) {
        int c = icompare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    for (const auto& name : longOnes) {
        std::string s = claim(partsOf(name), taken);
        if (name == longName) return s;
    }
    return claim(mine, taken);
}

std::optional<std::string> shortPath(const fs::path& path) {
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec)) return std::nullopt;
    fs::path cur = path.root_path();
    std::string out = cur.string();
    for (const auto& part : path.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        if (!out.empty() && out.back() != '/') out += '/';
        out += name == ".." ? name : shortName(cur.empty() ? fs::path(".") : cur, name);
        cur /= part;
    }
    return out;
}

}  // namespace lumi
