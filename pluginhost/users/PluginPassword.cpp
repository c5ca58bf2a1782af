#include "pluginhost/users/PluginPassword.h"

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"
#include "pluginhost/users/PasswordHash.h"

namespace lumi {
namespace {

constexpr const char* kApp = "LumicueLite";

bool stored(const std::string& section) {
    RegValue v;
    return RegistryStore::instance().getValue(
               HKEY_LOCAL_MACHINE, std::string("Software\\Vornex\\") + kApp + "\\" + section, "PWD",
               v) == kRegOk;
}

// `password` as typed (UTF-8); a stored text holds Windows-1252.
bool matches(const std::string& password, const std::string& value) {
    if (isPasswordHash(value)) return verifyTypedPassword(password, value);
    auto cp = typedAsCp1252(password);
    return cp && toUpper(value) == toUpper(*cp);
}

}  // namespace

std::string GetPassword(const std::string& section) {
    return GetRegValue(kApp, section, "PWD", "");
}

void SavePassword(const std::string& newPassword, const std::string& section) {
    std::string hash = hashTypedPassword(newPassword);
    if (!hash.empty()) SetRegValue(kApp, section, "PWD", hash);
}

bool IsPasswordCorrect(const std::string& password, const std::string& section) {
    if (!stored(section))
        return matches(password, GetRegValue(kApp, kPluginPasswordSection, "DefaultPluginPassword",
                                             "klimfoty"));
    std::string value = GetPassword(section);
    if (!matches(password, value)) return false;
    if (!isTypedPasswordHash(value)) SavePassword(password, section);
    return true;
}

bool ChangePassword(const std::string& oldPassword, const std::string& newPassword,
                    const std::string& section) {
    if (!IsPasswordCorrect(oldPassword, section)) return false;
    SavePassword(newPassword, section);
    return true;
}

}  // namespace lumi
