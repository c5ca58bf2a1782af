/*
 * Reads and writes the plug-in's settings as text values of one key, PrevFiles, under the
 * application's per-user settings. Both methods go through store, which builds a new accessor for
 * each call, and both return early on an empty name, before the registry is touched.
 */
#include "plugins/nyxWinFontGraphPlugin/clsSaveReg.h"

#include "platform/RegistryRoutines.h"
#include "platform/RegistryStore.h"
#include "platform/Variant.h"

namespace lumi::winfont {

namespace {

// Where the runtime keeps an application's per-user settings.
constexpr const char* kApp = "Software\\VB and VBA Program Settings\\nyxWinFontGraphPlugin";

RegistryRoutines store(const std::string& section = "\\PrevFiles") {
    RegistryRoutines r;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(kApp + section);
    return r;
}

}  // namespace

// Creates PrevFiles from its parent key before writing, so that the value has a key to go into.
void clsSaveReg::SaveRegSetting(const std::string& sKey, const std::string& sData) {
    if (sKey.empty()) return;
    (void)store("").CreateKey("PrevFiles");
    const RegistryRoutines r = store();
    (void)r.SetRegistryValue(sKey, Variant(sData), 1);
}

std::string clsSaveReg::GetRegSetting(const std::string& sKey, const std::string& sDefault) {
    if (sKey.empty()) return sDefault;
    const Variant v = store().GetRegistryValue(sKey, Variant(sDefault));
    return v.toString();
}

}  // namespace lumi::winfont
