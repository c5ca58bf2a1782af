/*
 * Reads and writes the suite's text settings and derives the program folder from one of them.
 * Single settings go through a RegistryRoutines object whose KeyRoot holds the full path and whose
 * Subkey stays empty; SetRegValues edits the store directly to make one change of many. GetAppPath
 * builds on GetRegValue and fills the folder with resources on first use.
 */
#include "platform/RegAccess.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "platform/Paths.h"
#include "platform/RegistryRoutines.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"

namespace lumi {
namespace {
constexpr const char* kVornex = "Software\\Vornex\\";
}  // namespace

std::string GetRegValue(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& defaultText) {
    RegistryRoutines reg;
    reg.hKey(HKEY_LOCAL_MACHINE);
    reg.KeyRoot(kVornex + app + "\\" + section);
    Variant v = reg.GetRegistryValue(key, defaultText);
    if (v.isBytes()) return defaultText;  // a binary value has no text
    return v.toString();
}

void SetRegValue(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value) {
    RegistryRoutines reg;
    reg.hKey(HKEY_LOCAL_MACHINE);
    reg.KeyRoot(kVornex + app);
    // SetRegistryValue does not create keys, so the section must exist before KeyRoot is moved
    // down to it.
    if (reg.CreateKey(section).empty()) return;
    reg.KeyRoot(kVornex + app + "\\" + section);
    (void)reg.SetRegistryValue(key, value, REG_SZ);
}

void SetRegValues(const std::string& app, const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& values) {
    (void)RegistryStore::instance().editValues(
        HKEY_LOCAL_MACHINE, kVornex + app + "\\" + section,
        [&](std::vector<std::pair<std::string, RegValue>>& stored) {
            for (const auto& entry : values) {
                const std::string& name = entry.first;
                // The stored text carries a closing zero, because reading a REG_SZ value drops its
                // last byte.
                RegValue value{REG_SZ, entry.second + '\0'};
                // Names match without regard to letter case, and a match is replaced where it
                // stands. If `values` repeats a name, the later entry wins.
                auto it = std::find_if(stored.begin(), stored.end(),
                                       [&](const auto& s) { return iequals(s.first, name); });
                if (it != stored.end()) {
                    it->second = value;
                } else {
                    stored.emplace_back(name, value);
                }
            }
            return true;
        });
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
    // insert reports true only for the first call with a given path, so resources are copied once
    // per path and process. The lock is held during the copy, so another thread does not get the
    // folder half filled.
    if (installed.insert(path).second) installResources(path);
    return path;
}

}  // namespace lumi
