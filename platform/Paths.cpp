/*
 * Turns stored Windows-style names into local paths and finds the files behind them, and settles
 * which folders the program uses. A stored name is split at either separator and converted piece
 * by piece by toLocalPath; findFile then tries the result as spelled and, failing that, walks it
 * one folder at a time, comparing names without regard to letter case. storedNameOf makes the way
 * back and also supplies the text that walk compares. installResources copies what resourceFolder
 * finds into the program folder. Failures come back as empty paths, nullopt or false, with no
 * shared state between calls.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace lumi {

// A variable that is set but empty counts as unset, so the search moves on to the next one.
std::string defaultAppFolder() {
    std::string dir;
    if (const char* s = std::getenv("LUMI_APP_DIR"); s && *s) {
        dir = s;
    } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
        dir = std::string(x) + "/lumicue";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dir = std::string(h) + "/.local/share/lumicue";
    } else {
        dir = "/tmp/lumicue";
    }
    // Each branch above leaves dir non-empty, which back() needs. "/opt/show" becomes
    // "/opt/show/", while a value already ending in '/' is left alone.
    if (dir.back() != '/') dir += '/';
    return dir;
}

// The folder is made first and checked afterwards, so a new folder and one left by an earlier run
// pass the same tests. The effective user id in the name keeps users of one temporary folder
// apart.
fs::path privateTempFolder(const std::string& name, std::string* error) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec || base.empty()) base = "/tmp";
    fs::path dir = base / (name + "-" + std::to_string(::geteuid()));
    auto fail = [&](const std::string& why) {
        if (error) *error = "The folder " + dir.string() + " " + why;
        return fs::path();
    };
    // An existing folder is no failure here; the checks below decide whether it can be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(std::string("cannot be made: ") + std::strerror(errno));
    struct stat st {};
    // lstat looks at the entry itself. With stat, a link to a folder would pass the folder test
    // below.
    if (::lstat(dir.c_str(), &st) != 0)
        return fail(std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return fail("is not a folder");
    if (st.st_uid != ::geteuid()) return fail("belongs to another user");
    // 077 covers all group and other bits: mode 0755 leaves 055 and is refused, 0700 leaves 0 and
    // passes.
    if ((st.st_mode & 077) != 0) return fail("is open to other users");
    return dir;
}

// The override is returned without a look at the disk, so callers must check that it is a folder.
// Otherwise the search climbs from the program's own folder: for /usr/bin/program it tries
// /usr/bin/share/lumicue, then /usr/share/lumicue. The root folder itself is not tried.
fs::path resourceFolder() {
    if (const char* s = std::getenv("LUMI_RESOURCE_DIR"); s && *s) return s;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // <prefix>/bin/program -> <prefix>/share/lumicue; build tree: <build>/<dir>/program ->
    // <build>/share/lumicue
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        fs::path cand = p / "share" / "lumicue";
        if (fs::is_directory(cand, ec)) return cand;
    }
    return {};
}

bool installResources(const fs::path& appFolder) {
    std::error_code ec;
    fs::create_directories(appFolder, ec);
    // The outcome is tested instead of the error code of the creation, so a folder that was
    // already there counts as success.
    if (!fs::is_directory(appFolder, ec)) return false;
    fs::path src = resourceFolder();
    // Having no resources to copy is not an error; false is kept for a program folder that cannot
    // be used.
    if (src.empty() || !fs::is_directory(src, ec)) return true;
    // increment(ec) sets the code anew after each entry, so one file that cannot be copied does
    // not end the walk, while a failure to advance does.
    for (auto it = fs::recursive_directory_iterator(src, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::path rel = fs::relative(it->path(), src, ec);
        fs::path dst = appFolder / rel;
        if (it->is_directory()) {
            fs::create_directories(dst, ec);
        } else if (!fs::exists(dst, ec)) {
            fs::create_directories(dst.parent_path(), ec);
            fs::copy_file(it->path(), dst, fs::copy_options::skip_existing, ec);
        }
    }
    return true;
}

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// True when the bytes are well-formed UTF-8.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one. In
        // Windows-1252 "café" the last byte, 0xE9, announces three bytes where one is left, so the
        // text is not taken for UTF-8 and gets converted.
        size_t len = c < 0x80             ? 1
                     : (c & 0xE0) == 0xC0 ? 2
                     : (c & 0xF0) == 0xE0 ? 3
                     : (c & 0xF8) == 0xF0 ? 4
                                          : 0;
        // Lead bytes 0xC0 and 0xC1 could only spell ASCII characters in two bytes, which UTF-8
        // forbids.
        if (len == 0 || i + len > s.size() || (len == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

// One component of a stored name as the file system holds it: Windows-1252
// text becomes UTF-8; a component that already is UTF-8 (a path this system
// found on disk and handed back) stays as it is.
std::string localComponent(std::string_view part) {
    if (isAscii(part) || isUtf8(part)) return std::string(part);
    return cp1252ToUtf8(part);
}

}  // namespace

// Each component is judged by itself, so a UTF-8 folder found on disk can be followed by a
// Windows-1252 name. Empty components are kept, which preserves a leading '/' and doubled
// separators: "C:\Shows\A.LQ3" gives "C:/Shows/A.LQ3".
std::string toLocalPath(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    size_t start = 0;
    while (true) {
        size_t end = stored.find_first_of("/\\", start);
        out +=
            localComponent(stored.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        out += '/';
        start = end + 1;
    }
    return out;
}

// A name whose bytes are not UTF-8 is handed back unchanged, since there is nothing to decode.
std::string storedNameOf(const std::filesystem::path& path) {
    const std::string local = path.string();
    return isUtf8(local) ? utf8ToCp1252(local) : local;
}

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string f(folder);
    while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    size_t i = 0;
    while (i < name.size() && (name[i] == '/' || name[i] == '\\')) ++i;
    // An empty folder gives the bare name, but a folder of separators alone is the root and keeps
    // its slash: "" and "x" give "x", "/" and "x" give "/x".
    if (f.empty() && folder.empty()) return std::string(name.substr(i));
    return f + "/" + std::string(name.substr(i));
}

std::optional<fs::path> findFile(std::string_view stored) {
    std::string local = toLocalPath(stored);
    if (local.empty()) return std::nullopt;
    std::error_code ec;
    // The spelling as given is tried first, so folders are listed only when it fails.
    if (fs::exists(local, ec)) return fs::path(local);
    fs::path p(local);
    // A relative path starts at "." so that there is a folder to list for its first component.
    // "C:/Shows" counts as relative here, and "C:" is looked up like any other name.
    fs::path cur = p.is_absolute() ? p.root_path() : fs::path(".");
    bool first = true;
    for (const auto& part : p.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        fs::path exact = cur / part;
        // An exact match wins at each level, even when another entry differs from it only in
        // letter case.
        if (fs::exists(exact, ec)) {
            cur = exact;
        } else {
            bool found = false;
            // If cur cannot be listed, because it is a file or unreadable, the loop does not run
            // and the component counts as not found.
            for (auto it = fs::directory_iterator(cur, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec)) {
                // Both names are brought to the stored text form before the comparison, and cur
                // takes the spelling found on disk.
                if (iequals(storedNameOf(it->path().filename()), storedNameOf(part))) {
                    cur = it->path();
                    found = true;
                    break;
                }
            }
            if (!found) return std::nullopt;
        }
        first = false;
    }
    if (first) return std::nullopt;
    // Takes off the "." the walk began with, so "data/X.bmp" can come back as "Data/x.bmp" and not
    // "./Data/x.bmp".
    if (!p.is_absolute() && cur.begin() != cur.end() && *cur.begin() == ".")
        cur = cur.lexically_relative(".");
    return cur;
}

bool fileExists(std::string_view stored) {
    auto f = findFile(stored);
    std::error_code ec;
    return f && fs::is_regular_file(*f, ec);
}

}  // namespace lumi
