#include "platform/RegistryStore.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace lumi {

namespace {
struct ILess {
    bool operator()(const std::string& a, const std::string& b) const { return icompare(a, b) < 0; }
};
constexpr const char* kHeader = "LUMICUE-REGISTRY 1";
}  // namespace

struct RegistryStore::Key {
    std::string name;
    std::vector<std::pair<std::string, RegValue>> values;
    std::map<std::string, std::unique_ptr<Key>, ILess> subkeys;

    Key* child(std::string_view n) {
        auto it = subkeys.find(std::string(n));
        return it == subkeys.end() ? nullptr : it->second.get();
    }
    Key* makeChild(std::string_view n) {
        if (Key* k = child(n)) return k;
        auto k = std::make_unique<Key>();
        k->name = std::string(n);
        Key* raw = k.get();
        subkeys.emplace(k->name, std::move(k));
        return raw;
    }
    std::pair<std::string, RegValue>* value(std::string_view n) {
        for (auto& v : values)
            if (iequals(v.first, n)) return &v;
        return nullptr;
    }
};

namespace {

using Key = RegistryStore::Key;

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    for (auto& p : split(path, '\\'))
        if (!p.empty()) parts.push_back(p);
    return parts;
}

Key* walk(Key& root, std::string_view path) {
    Key* k = &root;
    for (const auto& p : splitPath(path)) {
        k = k->child(p);
        if (!k) return nullptr;
    }
    return k;
}

std::string escape(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c <= 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out.empty() ? std::string("%") : out;  // a lone '%' stands for the empty text
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescape(std::string_view s, std::string& out) {
    out.clear();
    if (s == "%") return true;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size()) return false;
        int h = hexDigit(s[i + 1]), l = hexDigit(s[i + 2]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        i += 2;
    }
    return true;
}

std::string toHex(std::string_view data) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = data.empty() ? "-" : "";
    for (unsigned char c : data) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool fromHex(std::string_view s, std::string& out) {
    out.clear();
    if (s == "-") return true;
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int h = hexDigit(s[i]), l = hexDigit(s[i + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
    }
    return true;
}

void serialise(const Key& k, const std::string& path, std::string& out, size_t& count) {
    out += "K " + escape(path) + "\n";
    ++count;
    for (const auto& [name, v] : k.values) {
        out += "V " + std::to_string(v.type) + " " + escape(name) + " " + toHex(v.data) + "\n";
        ++count;
    }
    for (const auto& [name, child] : k.subkeys)
        serialise(*child, path.empty() ? child->name : path + "\\" + child->name, out, count);
}

std::string serialise(const Key& root) {
    std::string out = std::string(kHeader) + "\n";
    size_t count = 0;
    serialise(root, "", out, count);
    out += "END " + std::to_string(count) + "\n";
    return out;
}

// False when the text is not a whole store file.
bool parse(std::string_view text, Key& root) {
    auto lines = split(text, '\n');
    if (lines.size() < 3 || lines[0] != kHeader || !lines.back().empty()) return false;
    lines.pop_back();
    const std::string& end = lines.back();
    if (!startsWith(end, "END ")) return false;
    size_t count = 0;
    Key* cur = nullptr;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        auto f = split(lines[i], ' ');
        if (f.size() == 2 && f[0] == "K") {
            std::string path;
            if (!unescape(f[1], path)) return false;
            cur = &root;
            for (const auto& p : splitPath(path)) cur = cur->makeChild(p);
        } else if (f.size() == 4 && f[0] == "V" && cur) {
            RegValue v;
            char* e = nullptr;
            unsigned long t = std::strtoul(f[1].c_str(), &e, 10);
            if (!e || *e || f[1].empty()) return false;
            v.type = static_cast<uint32_t>(t);
            std::string name;
            if (!unescape(f[2], name) || !fromHex(f[3], v.data)) return false;
            cur->values.emplace_back(std::move(name), std::move(v));
        } else {
            return false;
        }
        ++count;
    }
    return end == "END " + std::to_string(count);
}

class FileLock {
public:
    FileLock(const fs::path& file, bool exclusive) {
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

const char* rootName(uint32_t root) {
    switch (root) {
        case HKEY_CLASSES_ROOT: return "HKCR";
        case HKEY_CURRENT_USER: return "HKCU";
        case HKEY_LOCAL_MACHINE: return "HKLM";
        default: return nullptr;
    }
}

}  // namespace

RegistryStore& RegistryStore::instance() {
    static RegistryStore* store = [] {
        fs::path dir;
        if (const char* s = std::getenv("LUMI_REGISTRY_DIR"); s && *s) {
            dir = s;
        } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
            dir = fs::path(x) / "lumicue" / "registry";
        } else if (const char* h = std::getenv("HOME"); h && *h) {
            dir = fs::path(h) / ".config" / "lumicue" / "registry";
        } else {
            dir = "/tmp/lumicue-registry";
        }
        return new RegistryStore(dir);
    }();
    return *store;
}

RegistryStore::RegistryStore(fs::path folder) : folder_(std::move(folder)) {}

fs::path RegistryStore::fileFor(uint32_t root) const { return folder_ / (std::string(rootName(root)) + ".reg"); }

std::string RegistryStore::lastError() const {
    std::lock_guard l(mutex_);
    return lastError_;
}

namespace {
// Loads the root's file into `root`. A damaged file is moved aside and reported.
bool loadRoot(const fs::path& file, Key& root, std::string& error) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return true;
    std::string err;
    auto bytes = loadFile(file, &err);
    if (!bytes) {
        error = err;
        return false;
    }
    if (parse(*bytes, root)) return true;
    root = Key{};
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(std::time(nullptr));
    fs::rename(file, aside, ec);
    error = "The registry store file " + file.string() + " was damaged; it was kept as " + aside.string();
    ErrorReport::report("RegistryStore", kErrDeviceIO, error);
    return true;
}
}  // namespace

template <class F>
long RegistryStore::read(uint32_t root, F&& f) {
    if (!rootName(root)) return kRegInvalidParameter;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::path file = fileFor(root);
    Key top;
    std::string error;
    bool damaged = false;
    {
        FileLock lock(fs::path(file) += ".lock", false);
        if (!loadRoot(file, top, error)) {
            std::lock_guard l(mutex_);
            lastError_ = error;
            return kRegStoreFailure;
        }
        damaged = !error.empty();
    }
    if (damaged) {
        std::lock_guard l(mutex_);
        lastError_ = error;
    }
    return f(top);
}

template <class F>
long RegistryStore::modify(uint32_t root, F&& f) {
    if (!rootName(root)) return kRegInvalidParameter;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::path file = fileFor(root);
    FileLock lock(fs::path(file) += ".lock", true);
    if (!lock.ok()) {
        std::lock_guard l(mutex_);
        lastError_ = "cannot lock " + file.string();
        return kRegStoreFailure;
    }
    Key top;
    std::string error;
    if (!loadRoot(file, top, error)) {
        std::lock_guard l(mutex_);
        lastError_ = error;
        return kRegStoreFailure;
    }
    if (!error.empty()) {
        std::lock_guard l(mutex_);
        lastError_ = error;
    }
    bool changed = false;
    long rc = f(top, changed);
    if (rc == kRegOk && changed) {
        std::string err;
        if (!saveFileAtomically(file, serialise(top), &err, true)) {
            std::lock_guard l(mutex_);
            lastError_ = err;
            return kRegStoreFailure;
        }
    }
    return rc;
}

bool RegistryStore::keyExists(uint32_t root, std::string_view path) {
    return read(root, [&](Key& top) { return walk(top, path) ? kRegOk : kRegNotFound; }) == kRegOk;
}

long RegistryStore::createKey(uint32_t root, std::string_view path) {
    return modify(root, [&](Key& top, bool& changed) {
        Key* k = &top;
        for (const auto& p : splitPath(path)) {
            if (Key* c = k->child(p)) {
                k = c;
            } else {
                k = k->makeChild(p);
                changed = true;
            }
        }
        return kRegOk;
    });
}

long RegistryStore::deleteKey(uint32_t root, std::string_view path) {
    auto parts = splitPath(path);
    if (parts.empty()) return kRegAccessDenied;
    return modify(root, [&](Key& top, bool& changed) {
        Key* parent = &top;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            parent = parent->child(parts[i]);
            if (!parent) return kRegNotFound;
        }
        auto it = parent->subkeys.find(parts.back());
        if (it == parent->subkeys.end()) return kRegNotFound;
        parent->subkeys.erase(it);
        changed = true;
        return kRegOk;
    });
}

long RegistryStore::getValue(uint32_t root, std::string_view path, std::string_view name, RegValue& out) {
    return read(root, [&](Key& top) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        auto* v = k->value(name);
        if (!v) return kRegNotFound;
        out = v->second;
        return kRegOk;
    });
}

long RegistryStore::setValue(uint32_t root, std::string_view path, std::string_view name, const RegValue& value) {
    return modify(root, [&](Key& top, bool& changed) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        if (auto* v = k->value(name)) {
            if (v->second.type != value.type || v->second.data != value.data) {
                v->second = value;
                changed = true;
            }
        } else {
            k->values.emplace_back(std::string(name), value);
            changed = true;
        }
        return kRegOk;
    });
}

long RegistryStore::deleteValue(uint32_t root, std::string_view path, std::string_view name) {
    return modify(root, [&](Key& top, bool& changed) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        for (auto it = k->values.begin(); it != k->values.end(); ++it) {
            if (iequals(it->first, name)) {
                k->values.erase(it);
                changed = true;
                return kRegOk;
            }
        }
        return kRegNotFound;
    });
}

long RegistryStore::subkeys(uint32_t root, std::string_view path, std::vector<std::string>& out) {
    out.clear();
    return read(root, [&](Key& top) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        for (const auto& [n, c] : k->subkeys) out.push_back(c->name);
        return kRegOk;
    });
}

long RegistryStore::values(uint32_t root, std::string_view path,
                           std::vector<std::pair<std::string, RegValue>>& out) {
    out.clear();
    return read(root, [&](Key& top) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        out = k->values;
        return kRegOk;
    });
}

}  // namespace lumi
