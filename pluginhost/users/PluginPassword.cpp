/*
 * Checks and replaces the password kept as value "PWD" under the registry key of a settings
 * section. A check first asks the store whether the value can be read, then compares the typed
 * text with the stored value, or with the configured default when there is none. A correct check
 * may itself write, because it moves an older form to the current hash. A change runs that check
 * first and saves only when it passes.
 */
#include "pluginhost/users/PluginPassword.h"

#include <algorithm>

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"
#include "pluginhost/users/PasswordHash.h"

namespace lumi {
namespace {

constexpr const char* kApp = "LumicueLite";

std::string keyOf(const std::string& section) {
    return std::string("Software\\Vornex\\") + kApp + "\\" + section;
}

std::string storeReason(const std::string& what) {
    const std::string why = RegistryStore::instance().lastError();
    return what + (why.empty() ? std::string() : ": " + why);
}

// Missing and unreadable are kept apart because only a missing value may fall back to the default
// password; a damaged store taken for a missing value would let the default in.
enum class Stored { Yes, No, Unreadable };

Stored stored(const std::string& section) {
    RegValue v;
    const long rc =
        RegistryStore::instance().getValue(HKEY_LOCAL_MACHINE, keyOf(section), "PWD", v);
    if (rc == kRegOk) return Stored::Yes;
    if (rc == kRegNotFound) return Stored::No;
    return Stored::Unreadable;
}

// `password` as typed (UTF-8); a stored text holds Windows-1252.
bool matches(const std::string& password, const std::string& value) {
    // Only a value in the form of a hash string is verified as one; any other value is compared as
    // plain text, and typed text that does not fit Windows-1252 then never matches.
    if (isPasswordHash(value)) return verifyTypedPassword(password, value);
    auto cp = typedAsCp1252(password);
    return cp && toUpper(value) == toUpper(*cp);
}

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string PluginPasswordStoreDamagedMessage(const std::string& reason) {
    return "The settings store is damaged and cannot be read, so the password cannot be checked "
           "until it is repaired.\r\n\r\n" +
           reason;
}

std::string GetPassword(const std::string& section) {
    return GetRegValue(kApp, section, "PWD", "");
}

bool SavePassword(const std::string& newPassword, const std::string& section, std::string* error) {
    setError(error, "");
    const std::string hash = hashTypedPassword(newPassword);
    // Tested before the store is touched, so a failed hash leaves the old password in place.
    if (hash.empty()) {
        setError(error, "The new password could not be saved: it could not be hashed.");
        return false;
    }
    const long rc = RegistryStore::instance().editValues(
        HKEY_LOCAL_MACHINE, keyOf(section),
        [&](std::vector<std::pair<std::string, RegValue>>& values) {
            const RegValue value{REG_SZ, hash + '\0'};
            // The value name is matched without regard to case, so a stored "pwd" is replaced
            // instead of gaining a second entry beside it.
            auto it = std::find_if(values.begin(), values.end(),
                                   [](const auto& v) { return iequals(v.first, "PWD"); });
            if (it != values.end())
                it->second = value;
            else
                values.emplace_back("PWD", value);
            return true;
        });
    if (rc == kRegOk) return true;
    setError(error, storeReason("The new password could not be saved"));
    return false;
}

bool IsPasswordCorrect(const std::string& password, const std::string& section,
                       std::string* error) {
    setError(error, "");
    switch (stored(section)) {
        case Stored::Unreadable:
            setError(error, PluginPasswordStoreDamagedMessage(
                                storeReason("The settings store cannot be read")));
            return false;
        case Stored::No:
            return matches(password, GetRegValue(kApp, kPluginPasswordSection,
                                                 "DefaultPluginPassword", "klimfoty"));
        case Stored::Yes:
            break;
    }
    std::string value = GetPassword(section);
    if (!matches(password, value)) return false;
    // A password still stored in an older form gets the current hash; the
    // check stands when that cannot be written.
    if (!isTypedPasswordHash(value)) (void)SavePassword(password, section);
    // The save above is called without `error`, so a failed rewrite leaves *error empty and the
    // old form is tried again at the next correct check.
    return true;
}

bool ChangePassword(const std::string& oldPassword, const std::string& newPassword,
                    const std::string& section, std::string* error) {
    // When the old password was in an older form, this check has already tried to store its
    // current hash; the save below then replaces that value.
    if (!IsPasswordCorrect(oldPassword, section, error)) return false;
    return SavePassword(newPassword, section, error);
}

}  // namespace lumi
