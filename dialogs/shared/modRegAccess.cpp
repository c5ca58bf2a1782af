/*
 * Both calls build the same section path and use a RegistryRoutines object of their own. Listing
 * passes root and path as arguments; deleting must first set them on the object, since DeleteValue
 * takes only the value's name.
 */
#include "dialogs/shared/modRegAccess.h"

namespace lumi {
namespace {
std::string sectionPath(const std::string& app, const std::string& section) {
    return "Software\\Vornex\\" + app + "\\" + section;
}
}  // namespace

std::vector<RegistryRoutines::ValueItem> EnumSettings(const std::string& app,
                                                      const std::string& section) {
    RegistryRoutines reg;
    return reg.EnumRegistryValues(HKEY_LOCAL_MACHINE, sectionPath(app, section));
}

void DeleteSetting(const std::string& app, const std::string& section,
                   const std::string& valueName) {
    RegistryRoutines reg;
    reg.hKey(HKEY_LOCAL_MACHINE);
    reg.KeyRoot(sectionPath(app, section));
    (void)reg.DeleteValue(valueName);
}

}  // namespace lumi
