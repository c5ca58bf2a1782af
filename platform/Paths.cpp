#include "platform/Paths.h"

#include <cstdlib>
#include <unistd.h>

#include "platform/Text.h"

namespace fs = std::filesystem;

namespace lumi {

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
    if (dir.back() != '/') dir += '/';
    return dir;
}

fs::path resourceFolder() {
    if (const char* s = std::getenv("LUMI_RESOURCE_DIR"); s && *s) return s;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // <prefix>/bin/program -> <prefix>/share/lumicue; build tree: <build>/<dir>/program -> <build>/share/lumicue
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        fs::path cand = p / "share" / "lumicue";
        if (fs::is_directory(cand, ec)) return cand;
    }
    return {};
}

bool installResources(const fs::path& appFolder) {
    std::error_code ec;
    fs::create_directories(appFolder, ec);
    if (!fs::is_directory(appFolder, ec)) return false;
    fs::path src = resourceFolder();
    if (src.empty() || !fs::is_directory(src, ec)) return true;
    for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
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

std::string toLocalPath(std::string_view stored) { return replaceAll(stored, "\\", "/"); }

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string f(folder);
    while (!f.empty() && (f.back() == '/' || f.back() == '\\')) f.pop_back();
    size_t i = 0;
    while (i < name.size() && (name[i] == '/' || name[i] == '\\')) ++i;
    if (f.empty() && folder.empty()) return std::string(name.substr(i));
    return f + "/" + std::string(name.substr(i));
}

std::optional<fs::path> findFile(std::string_view stored) {
    std::string local = toLocalPath(stored);
    if (local.empty()) return std::nullopt;
    std::error_code ec;
    if (fs::exists(local, ec)) return fs::path(local);
    fs::path p(local);
    fs::path cur = p.is_absolute() ? p.root_path() : fs::path(".");
    bool first = true;
    for (const auto& part : p.relative_path()) {
        std::string name = part.string();
        if (name.empty() || name == ".") continue;
        fs::path exact = cur / part;
        if (fs::exists(exact, ec)) {
            cur = exact;
        } else {
            bool found = false;
            for (auto it = fs::directory_iterator(cur, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                if (iequals(it->path().filename().string(), name)) {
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
    if (!p.is_absolute() && cur.begin() != cur.end() && *cur.begin() == ".") cur = cur.lexically_relative(".");
    return cur;
}

bool fileExists(std::string_view stored) {
    auto f = findFile(stored);
    std::error_code ec;
    return f && fs::is_regular_file(*f, ec);
}

}  // namespace lumi
