// libFuzzer target: a stored user whose password form ("EncType") and "Pwd"
// bytes come from the input, and a typed password checked against them. The
// login decides without a crash; an accepted password is accepted again
// (once stored in the typed form) and a store read as unreadable refuses.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/RegistryStore.h"
#include "pluginhost/users/LoginRules.h"
#include "pluginhost/users/PasswordHash.h"
#include "pluginhost/users/UserStore.h"
#include "tests/support/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    static const std::filesystem::path work = [] {
        setPasswordHashCost({1, 8192});
        return fuzz::setUpFuzzEnvironment();
    }();
    (void)work;
    // Fields: form selector, then "Pwd" and the typed password split at the first 0 byte.
    if (size < 1) return 0;
    static const char* const kForms[] = {"", "Enc1", "Enc2", "Argon2id", "Other"};
    const char* form = kForms[data[0] % 5];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\0');
    const std::string pwd = rest.substr(0, cut);
    const std::string typed = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
    // Hash strings from outside keep their own cost: the fuzzer skips the costly ones.
    if (pwd.find("$argon2") != std::string::npos) return 0;

    (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                              "Software\\Vornex\\WAuthentication");
    WriteUserString("Fuzz", "FullName", "Fuzz");
    WriteUserString("Fuzz", "Type", "0");
    WriteUserString("Fuzz", "Group", "Guest");
    if (!StoreUserPassword("Fuzz", pwd, form)) return 0;
    const LoginVerdict first = VerifyLogin("Fuzz", typed, false);
    fuzz::require(first != LoginVerdict::StoreUnreadable, "a readable store is read");
    if (first == LoginVerdict::Accepted)
        fuzz::require(VerifyLogin("Fuzz", typed, false) == LoginVerdict::Accepted,
                      "an accepted password is accepted again");
    return 0;
}
