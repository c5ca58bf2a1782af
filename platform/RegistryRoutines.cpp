/*
 * Translates between the registry store's raw bytes and Variant values, for one bound key or for a
 * path passed in. Public reads and writes of single values end in read and write, which hold the
 * rules for each type; the listing has its own conversions, meant for display. The remote calls
 * first check that the computer is this one and then use the same two routines. Objects keep only
 * the root and the key path, so each call goes to the store again.
 */
#include "platform/RegistryRoutines.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/Error.h"
#include "platform/Text.h"

namespace lumi {

namespace {

// Number values are stored lowest byte first, so the loop starts at the last byte: 01 02 00 00
// gives 0x0201, or 513. The data must hold at least four bytes; callers check that.
int32_t dwordOf(const std::string& data) {
    uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    return static_cast<int32_t>(u);
}

std::string hexBytes(const std::string& data) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        if (!out.empty()) out += ' ';
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// Takes off one closing zero at most, and leaves data that was stored without one whole.
std::string withoutTerminator(const std::string& data) {
    return data.empty() || data.back() != '\0' ? data : data.substr(0, data.size() - 1);
}

}  // namespace

bool isLocalComputer(const std::string& computer) {
    size_t i = 0;
    while (i < computer.size() && (computer[i] == '\\' || computer[i] == '/')) ++i;
    std::string name = trim(computer.substr(i));
    if (name.empty() || name == "." || iequals(name, "localhost") || name == "127.0.0.1")
        return true;
    // The buffer starts zeroed and gethostname is given one byte less, so the name is terminated
    // even when it is cut.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return false;
    std::string self = host;
    // The host matches by its full name or by the part before the first dot: "desk" and
    // "desk.home" both match a host called "desk.home".
    return iequals(name, self) || iequals(name, self.substr(0, self.find('.')));
}

std::string RegistryRoutines::expandEnvironment(const std::string& s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        size_t a = s.find('%', i);
        // Percent signs are paired from left to right; a last one without a partner is copied with
        // the rest of the text.
        size_t b = a == std::string::npos ? a : s.find('%', a + 1);
        if (b == std::string::npos) {
            out += s.substr(i);
            break;
        }
        out += s.substr(i, a - i);
        std::string name = s.substr(a + 1, b - a - 1);
        const char* v = name.empty() ? nullptr : std::getenv(name.c_str());
        // An unknown or empty name keeps its percent signs, so "%%" stays "%%". The search resumes
        // after the closing sign, and replaced text is not expanded again.
        out += v ? std::string(v) : s.substr(a, b - a + 1);
        i = b + 1;
    }
    return out;
}

// Changes the caller's string as well as returning a copy, so some callers ignore the result.
std::string RegistryRoutines::TrimNull(std::string& item) {
    size_t z = item.find('\0');
    if (z != std::string::npos) item.erase(z);
    return item;
}

bool RegistryRoutines::KeyExists() const { return store().keyExists(hKey_, boundKey()); }

std::string RegistryRoutines::CreateKey(const std::string& KeyName) const {
    return store().createKey(hKey_, keyRoot_ + "\\" + KeyName) == kRegOk ? "0" : "";
}

int32_t RegistryRoutines::DeleteKey(const std::string& KeyName) const {
    std::string name = KeyName;
    // Cut before the test below, so that a name starting with a zero character counts as empty.
    TrimNull(name);
    bool named = false;
    // A name made only of backslashes is treated like an empty one: it has no key name of its own
    // and would point back at KeyRoot.
    for (char c : name) named = named || c != '\\';
    if (named) (void)store().deleteKey(hKey_, keyRoot_ + "\\" + name);
    return 0;
}

int32_t RegistryRoutines::DeleteValue(const std::string& ValueName) const {
    return static_cast<int32_t>(store().deleteValue(hKey_, boundKey(), ValueName));
}

std::vector<std::string> RegistryRoutines::EnumRegistryKeys(uint32_t root,
                                                            const std::string& KeyName) const {
    std::vector<std::string> names;
    if (store().subkeys(root, KeyName, names) != kRegOk) return {};
    for (auto& n : names) TrimNull(n);
    return names;
}

std::vector<RegistryRoutines::ValueItem> RegistryRoutines::EnumRegistryValues(
    uint32_t root, const std::string& KeyName) const {
    std::vector<std::pair<std::string, RegValue>> values;
    std::vector<ValueItem> items;
    if (store().values(root, KeyName, values) != kRegOk) return items;
    for (auto& [name, v] : values) {
        const std::string& d = v.data;
        // Starts as the empty value, which is what types without a case below are listed with.
        Variant data;
        switch (v.type) {
            case REG_SZ:
                data = d.empty() ? std::string() : d.substr(0, d.size() - 1);
                break;
            case REG_EXPAND_SZ: {
                std::string t = expandEnvironment(withoutTerminator(d));
                data = TrimNull(t);
                break;
            }
            case REG_BINARY:
                data = hexBytes(d);
                break;
            case REG_DWORD:
                // Data too short for a number is listed as 0, whereas read gives the caller's
                // default for it.
                data = d.size() >= 4 ? Variant(dwordOf(d)) : Variant(0);
                break;
            case REG_MULTI_SZ: {
                // The list ends in two zeros, one for the last string and one for the list. "a",
                // 0, "b", 0, 0 loses the last two bytes and is shown as "a,b".
                std::string t = d.size() >= 2 ? d.substr(0, d.size() - 2) : std::string();
                // The zero is built with a length, because the literal "\0" would convert to an
                // empty string.
                data = replaceAll(t, std::string(1, '\0'), ",");
                break;
            }
            default:
                break;  // other types: the empty value
        }
        items.emplace_back(name, std::move(data));
    }
    return items;
}

// `result` is the fallback for whatever cannot be read: a missing key or value, a type without a
// case, or data too short for its type.
Variant RegistryRoutines::read(uint32_t root, const std::string& path, const std::string& name,
                               const Variant& result) const {
    RegValue v;
    if (store().getValue(root, path, name, v) != kRegOk) return result;
    const std::string& d = v.data;
    const size_t n = d.size();
    switch (v.type) {
        case REG_SZ:
            if (n == 0) return result;
            return d.substr(0, n - 1);
        case REG_EXPAND_SZ:
            if (n == 0) return result;
            return expandEnvironment(withoutTerminator(d));
        case REG_BINARY:
            if (n == 0) return result;
            return Variant::Bytes(d.begin(), d.end());
        case REG_DWORD:
            if (n < 4) return result;
            return dwordOf(d);
        case REG_MULTI_SZ: {
            if (n < 2) return result;
            std::string t = d.substr(0, n - 2);
            // A list whose first string is empty counts as having no content, so the fallback is
            // used.
            if (t.empty() || t[0] == '\0') return result;
            // The zeros between the strings stay in the text, unlike in the listing, so callers
            // can still split it.
            return t;
        }
        default:
            return result;
    }
}

bool RegistryRoutines::write(uint32_t root, const std::string& path, const std::string& name,
                             const Variant& value, int32_t type) const {
    RegistryStore& s = store();
    // Tested before the value is converted, so a missing key gives false even for a value that
    // would make the conversion throw.
    if (!s.keyExists(root, path)) return false;
    RegValue v;
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ:
        case REG_MULTI_SZ:
            // The conversion can throw, but it runs before setValue, so the old value is then
            // still in place.
            v = {static_cast<uint32_t>(type), value.toString() + std::string(1, '\0')};
            break;
        case REG_BINARY: {
            const auto& b = value.bytes();
            v = {REG_BINARY, std::string(b.begin(), b.end())};
            break;
        }
        case REG_DWORD: {
            auto u = static_cast<uint32_t>(value.toInt32());
            std::string bytes(4, '\0');
            // Lowest byte first, the reverse of dwordOf: 513 is stored as 01 02 00 00 and -1 as
            // four bytes of FF.
            for (size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((u >> (8 * i)) & 255);
            v = {REG_DWORD, bytes};
            break;
        }
        default:
            return false;  // a type it cannot write: nothing was written
    }
    return s.setValue(root, path, name, v) == kRegOk;
}

Variant RegistryRoutines::GetRegistryValue(const std::string& ValueName,
                                           const Variant& DefaultValue) const {
    return read(hKey_, boundKey(), ValueName, DefaultValue);
}

bool RegistryRoutines::SetRegistryValue(const std::string& ValueName, const Variant& Value,
                                        int32_t DType) const {
    return write(hKey_, boundKey(), ValueName, Value, DType);
}

// The root comes from the argument even when KeyPath is empty and the bound key's path is used;
// hKey_ plays no part. "Error!" is returned as ordinary text, so a stored value with that text
// looks the same to the caller.
Variant RegistryRoutines::ReadRemoteRegistryValue(const std::string& sRemoteComputer, uint32_t root,
                                                  const std::string& ValueName,
                                                  const std::string& KeyPath) const {
    if (!isLocalComputer(sRemoteComputer)) return std::string("Error!");
    return read(root, KeyPath.empty() ? boundKey() : KeyPath, ValueName, Variant());
}

bool RegistryRoutines::WriteRemoteRegistryValue(const std::string& sRemoteComputer, uint32_t root,
                                                const std::string& ValueName, const Variant& Value,
                                                int32_t DType, const std::string& KeyPath) const {
    if (!isLocalComputer(sRemoteComputer)) return false;
    return write(root, KeyPath.empty() ? boundKey() : KeyPath, ValueName, Value, DType);
}

}  // namespace lumi
