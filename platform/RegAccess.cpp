#include "platform/RegAccess.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>

#include "platform/Paths.h"
#include "platform/RegistryStore.h"

namespace lumi {
namespace {

std::string keyPath(const std::string& app, const std::string& section) {
    return "Software\\Vornex\\" + app + "\\" + section;
}

// %NAME% references replaced by the environment's values.
std::string expandEnvironment(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t a = s.find('%', i);
        size_t b = a == std::string::npos ? a : s.find('%', a + 1);
        if (b == std::string::npos) {
            out += s.substr(i);
            break;
        }
        out += s.substr(i, a - i);
        std::string name = s.substr(a + 1, b - a - 1);
        const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
        out += v ? std::string(v) : s.substr(a, b - a + 1);
        i = b + 1;
    }
    return out;
}

}  // namespace

std::string GetRegValue(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& defaultText) {
    RegValue v;
    if (RegistryStore::instance().getValue(HKEY_LOCAL_MACHINE, keyPath(app, section), key, v) != kRegOk)
        return defaultText;
    switch (v.type) {
        case REG_SZ:
        case REG_MULTI_SZ: {
            if (v.data.empty()) return defaultText;
            std::string t = v.data;
            if (!t.empty() && t.back() == '\0') t.pop_back();
            return t;
        }
        case REG_EXPAND_SZ: {
            if (v.data.empty()) return defaultText;
            std::string t = v.data.substr(0, v.data.find('\0'));
            return expandEnvironment(t);
        }
        case REG_DWORD: {
            if (v.data.size() < 4) return defaultText;
            uint32_t u = 0;
            for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
            return std::to_string(static_cast<int32_t>(u));
        }
        default:
            return defaultText;
    }
}

void SetRegValue(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    auto& store = RegistryStore::instance();
    if (store.createKey(HKEY_LOCAL_MACHINE, keyPath(app, section)) != kRegOk) return;
    RegValue v{REG_SZ, value + std::string(1, '\0')};
    (void)store.setValue(HKEY_LOCAL_MACHINE, keyPath(app, section), key, v);
}

std::string GetAppPath() {
    std::string fallback = defaultAppFolder();
    std::string path = GetRegValue("Lumicue3", "Settings", "AppPath", fallback);
    if (path.empty()) path = fallback;  // an empty value would name the file-system root
    path = toLocalPath(path);
    if (path.back() != '/') path += '/';
    static std::mutex m;
    static std::set<std::string> installed;
    std::lock_guard l(m);
    if (installed.insert(path).second) installResources(path);
    return path;
}

}  // namespace lumi
