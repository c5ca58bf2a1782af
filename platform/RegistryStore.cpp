/*
 * Holds each root's key tree in memory and mirrors it in a line-based text file guarded by a lock
 * file. Public calls hand a lambda to read() or modify(), which check the root handle, take
 * opMutex_ and then the file lock, and run the lambda on the cached tree. current() compares
 * stamps to decide whether that tree still matches the file, and reloads it through loadRoot() and
 * parse() when it does not. change() writes an altered tree back by raising the lock file's change
 * count first and replacing the file second. Damage is reported after both locks are released.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/FileLock.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace lumi {

namespace {
// Ordering by icompare makes the map treat "Foo" and "foo" as one key, and sets the order in which
// subkeys are listed and written.
struct ILess {
    bool operator()(const std::string& a, const std::string& b) const { return icompare(a, b) < 0; }
};
// parse() wants exactly this text followed by a line feed, so changing it makes existing files
// count as damaged.
constexpr const char* kHeader = "LUMICUE-REGISTRY 1";
}  // namespace

// A key owns its subkeys through the map, so erasing one entry frees the whole subtree. Values sit
// in a vector because their order of insertion has to be kept; names are matched by search
// instead.
struct RegistryStore::Key {
    std::string name;
    std::vector<std::pair<std::string, RegValue>> values;
    std::map<std::string, std::unique_ptr<Key>, ILess> subkeys;

    Key* child(std::string_view n) {
        auto it = subkeys.find(std::string(n));
        return it == subkeys.end() ? nullptr : it->second.get();
    }
    Key* makeChild(std::string_view n) {
        // An existing child wins and keeps its first spelling: asking for "FOO" when "foo" is
        // there returns "foo" unchanged.
        if (Key* k = child(n)) return k;
        auto k = std::make_unique<Key>();
        k->name = std::string(n);
        // The plain pointer is taken before the move; the map then owns the same heap object, so
        // the pointer stays good until that entry is erased.
        Key* raw = k.get();
        subkeys.emplace(k->name, std::move(k));
        return raw;
    }
    // The pointer leads into the vector, so it is good only until a value is added or removed. The
    // first match wins.
    std::pair<std::string, RegValue>* value(std::string_view n) {
        for (auto& v : values)
            if (iequals(v.first, n)) return &v;
        return nullptr;
    }
};

namespace {

using Key = RegistryStore::Key;

// Empty parts are dropped, so "\A\\B\" gives A and B just as "A\B" does. An empty path gives no
// parts and therefore means the root key itself.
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

const char* const kHexDigits = "0123456789ABCDEF";

// Appends `s` with blanks, controls and '%' as %XX; a lone '%' stands for the empty text.
void appendEscaped(std::string& out, std::string_view s) {
    if (s.empty()) {
        out += '%';
        return;
    }
    // Blanks separate the fields of a line and a line feed ends it, so neither may appear raw in a
    // name. The text "a b%" becomes "a%20b%25". The loop variable is unsigned so that bytes from
    // 0x80 up compare as large numbers and pass through as they are.
    for (unsigned char c : s) {
        if (c <= 0x20 || c == '%' || c == 0x7F) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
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
        // Two digits must follow the '%'. For "%4" the test is 2 >= 2 and fails the text; "%41"
        // has size 3, passes, and yields 'A'.
        if (i + 2 >= s.size()) return false;
        int h = hexDigit(s[i + 1]), l = hexDigit(s[i + 2]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
        i += 2;
    }
    return true;
}

// Appends the bytes as hexadecimal digits; "-" stands for no bytes.
void appendHex(std::string& out, std::string_view data) {
    if (data.empty()) out += '-';
    for (unsigned char c : data) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
}

bool fromHex(std::string_view s, std::string& out) {
    out.clear();
    if (s == "-") return true;
    // Each byte takes two digits, so an odd length means a digit was lost.
    if (s.size() % 2) return false;
    for (size_t i = 0; i < s.size(); i += 2) {
        int h = hexDigit(s[i]), l = hexDigit(s[i + 1]);
        if (h < 0 || l < 0) return false;
        out += static_cast<char>(h * 16 + l);
    }
    return true;
}

// Writes the key, then its values, then its subkeys, and counts each K and V line for the END
// line. The V lines belong to the K line before them, so a key's values must be written before the
// recursion starts. The root's empty path is written as "K %", and a first-level path gets no
// leading backslash.
void serialise(const Key& k, const std::string& path, std::string& out, size_t& count) {
    out += "K ";
    appendEscaped(out, path);
    out += '\n';
    ++count;
    for (const auto& [name, v] : k.values) {
        out += "V ";
        out += std::to_string(v.type);
        out += ' ';
        appendEscaped(out, name);
        out += ' ';
        appendHex(out, v.data);
        out += '\n';
        ++count;
    }
    for (const auto& [name, child] : k.subkeys)
        serialise(*child, path.empty() ? child->name : path + "\\" + child->name, out, count);
}

// The hint is the size of the earlier text; with some room added it spares repeated growth of the
// string. An empty tree gives the header, "K %" and "END 1".
std::string serialise(const Key& root, size_t sizeHint) {
    std::string out;
    out.reserve(sizeHint + 4096);
    out += kHeader;
    out += '\n';
    size_t count = 0;
    serialise(root, "", out, count);
    out += "END " + std::to_string(count) + "\n";
    return out;
}

// False when the text is not a whole store file.
bool parse(std::string_view text, Key& root) {
    const std::string_view header = kHeader;
    // Besides the header, the text must end in a line feed. That rejects a file cut in mid-line
    // and lets the loop below rely on finding a line end each time.
    if (text.size() < header.size() + 1 || text.substr(0, header.size()) != header ||
        text[header.size()] != '\n' || text.back() != '\n')
        return false;
    size_t pos = header.size() + 1;
    size_t count = 0;
    Key* cur = nullptr;
    std::string name, data;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);  // found: the text ends in '\n'
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.substr(0, 4) == "END ") {
            // the count line is the last line and matches what came before it
            return pos == text.size() && line.substr(4) == std::to_string(count);
        }
        // Missing parents are made on the way and a repeated path leads back to the same key, so K
        // lines may come in any order. "%" unescapes to the empty path, which leaves cur at the
        // root.
        if (line.substr(0, 2) == "K ") {
            std::string path;
            std::string_view f = line.substr(2);
            // A raw blank cannot come from appendEscaped(), so it marks the line as damaged.
            if (f.find(' ') != std::string_view::npos || !unescape(f, path)) return false;
            cur = &root;
            for (const auto& part : splitPath(path)) cur = cur->makeChild(part);
        } else if (line.substr(0, 2) == "V " && cur) {
            std::string_view rest = line.substr(2);
            size_t a = rest.find(' ');
            // When the first blank is missing, b takes over npos from a, and the one test below
            // covers both cases. A V line has exactly three fields, so a third blank is refused
            // too.
            size_t b = a == std::string_view::npos ? a : rest.find(' ', a + 1);
            if (b == std::string_view::npos || rest.find(' ', b + 1) != std::string_view::npos)
                return false;
            std::string_view type = rest.substr(0, a);
            // UINT32_MAX, 4294967295, has ten digits. Ten digits at most keep t far inside 64
            // bits, so the range check after the loop sees the true number.
            if (type.empty() || type.size() > 10) return false;
            uint64_t t = 0;
            for (char c : type) {
                if (c < '0' || c > '9') return false;
                t = t * 10 + static_cast<uint64_t>(c - '0');
            }
            if (t > UINT32_MAX) return false;
            if (!unescape(rest.substr(a + 1, b - a - 1), name) ||
                !fromHex(rest.substr(b + 1), data))
                return false;
            // Values are appended in file order, which is how the order of first writing survives
            // a reload.
            cur->values.emplace_back(name, RegValue{static_cast<uint32_t>(t), data});
        } else {
            return false;
        }
        ++count;
    }
    return false;  // no count line
}

// What identifies one version of a store file: the change count of its lock
// file, and its inode, size, modification time and owner (which also catch
// changes made by hand).
struct Stamp {
    uint64_t generation = 0;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    uid_t owner = 0;

    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const fs::path& file, const FileLock& lock) {
    Stamp s;
    s.generation = lock.generation();
    struct stat st {};
    // stat follows links, so the stamp describes the file a link leads to and not the link.
    if (::stat(file.c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.owner = st.st_uid;
    }
    return s;
}

// Null marks an unknown handle. read() and modify() test for it first, because fileFor() makes a
// string from the result and rootIndex() would give an index outside the arrays.
const char* rootName(uint32_t root) {
    switch (root) {
        case HKEY_CLASSES_ROOT:
            return "HKCR";
        case HKEY_CURRENT_USER:
            return "HKCU";
        case HKEY_LOCAL_MACHINE:
            return "HKLM";
        default:
            return nullptr;
    }
}

// The handles are consecutive, so HKEY_LOCAL_MACHINE, 0x80000002, gives index 2.
int rootIndex(uint32_t root) { return static_cast<int>(root - HKEY_CLASSES_ROOT); }

}  // namespace

// The last state read or written of one root's file, and the stamp it had.
struct RegistryStore::Cached {
    bool valid = false;
    Stamp stamp;
    Key top;
    bool failed = false;  // the file at `failedStamp` could not be read
    Stamp failedStamp;
    std::string failure;
};

RegistryStore& RegistryStore::instance() {
    // release() gives up ownership, so the store is not destroyed at exit and other objects'
    // destructors can still use it. The local static is initialised once even when several threads
    // arrive together.
    static RegistryStore* store = openDefault().release();
    return *store;
}

std::unique_ptr<RegistryStore> RegistryStore::openDefault() {
    fs::path dir;
    // A variable that is set but empty counts as unset, here and in the two branches below.
    if (const char* s = std::getenv("LUMI_REGISTRY_DIR"); s && *s) {
        dir = s;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        dir = fs::path(x) / "lumicue" / "registry";
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dir = fs::path(h) / ".config" / "lumicue" / "registry";
    } else {
        std::string error;
        dir = privateTempFolder("lumicue-registry", &error);
        if (dir.empty()) {
            std::error_code ec;
            auto store =
                std::make_unique<RegistryStore>(fs::temp_directory_path(ec) / "lumicue-registry");
            // With this text set, read() and modify() fail before they touch the folder; the path
            // given above just fills folder().
            store->unusable_ = error + "; the registry store is not kept there";
            return store;
        }
    }
    return std::make_unique<RegistryStore>(dir);
}

RegistryStore::RegistryStore(fs::path folder) : folder_(std::move(folder)) {
    // Each slot is filled here, so the rest of the class dereferences cache_ without a null check.
    for (auto& c : cache_) c = std::make_unique<Cached>();
}

RegistryStore::~RegistryStore() {
    for (int fd : countFd_)
        if (fd >= 0) ::close(fd);
}

std::optional<std::string> normaliseRegistryStoreText(std::string_view text) {
    RegistryStore::Key root;
    if (!parse(text, root)) return std::nullopt;
    // The result can differ from the input in order and count. Lines "K B", "K A", "END 2" come
    // back as "K %", "K A", "K B", "END 3".
    return serialise(root, text.size());
}

fs::path RegistryStore::fileFor(uint32_t root) const {
    return folder_ / (std::string(rootName(root)) + ".reg");
}

std::string RegistryStore::lastError() const {
    // mutex_ guards this text alone and is separate from opMutex_, so setError() can be called
    // while an operation holds opMutex_. The text is returned as a copy.
    std::lock_guard l(mutex_);
    return lastError_;
}

void RegistryStore::setError(const std::string& error) {
    std::lock_guard l(mutex_);
    lastError_ = error;
}

namespace {
// Loads the root's file into `root`; false with `error` set when the file is
// there but cannot be used. A damaged file stays where it is, untouched, for
// repair; `damaged` then says so, for a report once the locks are released
// (the report itself may read the store).
bool loadRoot(const fs::path& file, Key& root, std::string& error, std::string& damaged) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // A missing file is an empty store: the tree stays as the caller passed it, which is
        // empty.
        if (errno == ENOENT) return true;
        error =
            "The registry store file " + file.string() + " cannot be read: " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "The registry store file " + file.string() + " is not a file";
        return false;
    }
    // A store shared through this user's own link may belong to a teammate.
    struct stat lst {};
    // lstat looks at the link itself while the stat above looked at its target, so the two owners
    // can differ.
    const bool ownLink =
        ::lstat(file.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && lst.st_uid == ::geteuid();
    if (st.st_uid != ::geteuid() && st.st_uid != 0 && !ownLink) {
        error =
            "The registry store file " + file.string() + " belongs to another user and is not used";
        return false;
    }
    std::string err;
    auto bytes = loadFile(file, &err);
    if (!bytes) {
        error = "The registry store file " + file.string() + " cannot be read: " + err;
        return false;
    }
    if (parse(*bytes, root)) return true;
    // parse() may have built part of the tree before it met the bad line; those keys must not be
    // taken for the store's content.
    root = Key{};
    // Only a failed parse fills damaged. The other failures set error alone and reach the caller
    // through lastError().
    error = damaged = "The registry store file " + file.string() +
                      " is damaged; it is kept as it is for repair, and the store cannot be "
                      "used until it is repaired or removed";
    return false;
}
}  // namespace

// The current state of the root's file, read again only when the file changed
// since it was last read or written here. Called with the file lock held.
RegistryStore::Cached* RegistryStore::current(uint32_t root, const void* lockPtr,
                                              std::string& damaged) {
    // Both callers pass the address of a FileLock; any other pointer would break this cast.
    const auto& lock = *static_cast<const FileLock*>(lockPtr);
    fs::path file = fileFor(root);
    Cached& c = *cache_[rootIndex(root)];
    // Taken before the load, so an edit by hand during the load leaves an older stamp behind and
    // the next call reads again.
    Stamp now = stampOf(file, lock);
    if (c.valid && c.stamp == now) return &c;
    if (c.failed && c.failedStamp == now) {  // the same unusable file: reported already
        // The text is set again because another failure may have replaced it; damaged stays empty,
        // so no second report goes out.
        setError(c.failure);
        return nullptr;
    }
    c.valid = false;
    c.failed = false;
    // parse() adds to the tree it is given, so old keys would mix with the new ones if the tree
    // were not emptied first.
    c.top = Key{};
    std::string error;
    if (!loadRoot(file, c.top, error, damaged)) {
        c.failed = true;
        c.failedStamp = now;
        c.failure = error;
        setError(error);
        return nullptr;
    }
    c.stamp = now;
    c.valid = true;
    return &c;
}

void RegistryStore::reportDamage(const std::string& damaged) {
    if (!damaged.empty()) ErrorReport::report("RegistryStore", kErrDeviceIO, damaged);
}

// The stamp of the root's file now, taken without the lock: the change count
// is read first, and a writer moves it before it renames the new file in, so
// a stamp equal to the kept one means the kept state is the file's.
bool RegistryStore::unchanged(uint32_t root) {
    const int i = rootIndex(root);
    const Cached& c = *cache_[i];
    // Without a descriptor from an earlier locked read the answer is false, which sends the caller
    // down the locked path.
    if (!c.valid || countFd_[i] < 0) return false;
    unsigned char b[8] = {};
    if (::pread(countFd_[i], b, sizeof b, 0) != static_cast<ssize_t>(sizeof b)) return false;
    uint64_t g = 0;
    // The count is stored lowest byte first, so the loop starts at byte 7. Bytes 2C 01 followed by
    // zeros give 0x012C, or 300.
    for (int k = 7; k >= 0; --k) g = (g << 8) | b[k];
    Stamp s;
    s.generation = g;
    struct stat st {};
    // These fields must be filled just as stampOf() fills them; a field set in one place and not
    // the other would make the stamps differ and each read take the lock.
    if (::stat(fileFor(root).c_str(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        s.owner = st.st_uid;
    }
    return s == c.stamp;
}

// Keeps a descriptor of the root's lock file (beside the file a link leads
// to) for unchanged(); opened again at each locked read, so that it is the
// lock file now in place.
void RegistryStore::keepCountFile(uint32_t root) {
    const int i = rootIndex(root);
    if (countFd_[i] >= 0) ::close(countFd_[i]);
    // A failed open leaves -1 here, and unchanged() then answers false until a later locked read
    // succeeds in opening it.
    countFd_[i] = ::open(FileLock::lockFileFor(fileFor(root)).c_str(), O_RDONLY | O_CLOEXEC);
}

template <class F>
long RegistryStore::read(uint32_t root, F&& f) {
    if (!rootName(root)) return kRegInvalidParameter;
    std::string damaged;
    long rc;
    if (!unusable_.empty()) {
        setError(unusable_);
        return kRegStoreFailure;
    }
    {
        std::lock_guard op(opMutex_);
        // The quick path takes no file lock. opMutex_ is still held while f runs, so no other
        // thread can change the tree under it.
        if (unchanged(root)) return f(cache_[rootIndex(root)]->top);
        std::error_code ec;
        fs::create_directories(folder_, ec);
        fs::path file = fileFor(root);
        FileLock lock = FileLock::forFile(file, false);
        Cached* c = current(root, &lock, damaged);
        if (c) keepCountFile(root);
        rc = c ? f(c->top) : kRegStoreFailure;
    }
    reportDamage(damaged);
    return rc;
}

// change() does the locked work in a function of its own so that its locks are gone when it
// returns and the report can follow.
template <class F>
long RegistryStore::modify(uint32_t root, F&& f) {
    if (!rootName(root)) return kRegInvalidParameter;
    if (!unusable_.empty()) {
        setError(unusable_);
        return kRegStoreFailure;
    }
    std::string damaged;
    long rc = change(root, f, damaged);
    reportDamage(damaged);
    return rc;
}

template <class F>
long RegistryStore::change(uint32_t root, F& f, std::string& damaged) {
    std::lock_guard op(opMutex_);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    fs::path file = fileFor(root);
    FileLock lock = FileLock::forFile(file, true);
    if (!lock.ok()) {
        setError("cannot lock " + FileLock::lockFileFor(file).string() + ": " +
                 std::strerror(lock.error()));
        return kRegStoreFailure;
    }
    Cached* c = current(root, &lock, damaged);
    if (!c) return kRegStoreFailure;
    bool changed = false;
    long rc = f(c->top, changed);
    // When f changed nothing, the file, its count and the cache are left alone.
    if (!changed) return rc;
    c->valid = false;  // until the file holds the change
    // f may have altered the tree before it failed. The cache is already marked invalid, so the
    // next access loads the file's state again.
    if (rc != kRegOk) return rc;
    // The count moves first: a process that sees the new count reads the file
    // again, whether or not the rename below happens.
    uint64_t generation = c->stamp.generation + 1;
    std::string err;
    // The file is written only if the count could be moved. In the other case err stays empty,
    // which is how the message below tells the two failures apart.
    if (!lock.setGeneration(generation) ||
        !saveFileAtomically(file, serialise(c->top, static_cast<size_t>(c->stamp.size)), &err,
                            true)) {
        setError(err.empty() ? "cannot write " + file.string() + ".lock" : err);
        return kRegStoreFailure;
    }
    // The replaced file has a new inode and time, so the stamp is taken afresh, still under the
    // lock. The tree counts as valid only if the count reads back as the one just set.
    c->stamp = stampOf(file, lock);
    c->valid = c->stamp.generation == generation;
    return rc;
}

// A store failure also gives false here; lastError() tells it from a missing key.
bool RegistryStore::keyExists(uint32_t root, std::string_view path) {
    return read(root, [&](Key& top) { return walk(top, path) ? kRegOk : kRegNotFound; }) == kRegOk;
}

namespace {
// The key at `path`, made with its missing parents; `changed` is set when any was made.
Key* makePath(Key& top, std::string_view path, bool& changed) {
    Key* k = &top;
    for (const auto& p : splitPath(path)) {
        if (Key* c = k->child(p)) {
            k = c;
        } else {
            k = k->makeChild(p);
            changed = true;
        }
    }
    return k;
}
}  // namespace

// An empty path, or a key that is there already, succeeds without writing the file.
long RegistryStore::createKey(uint32_t root, std::string_view path) {
    return modify(root, [&](Key& top, bool& changed) {
        makePath(top, path, changed);
        return kRegOk;
    });
}

long RegistryStore::deleteKey(uint32_t root, std::string_view path) {
    auto parts = splitPath(path);
    // An empty path names the root key, which cannot be deleted.
    if (parts.empty()) return kRegAccessDenied;
    return modify(root, [&](Key& top, bool& changed) {
        Key* parent = &top;
        // The walk stops one part early: for "A\B\C" it ends at B, whose map then loses C and
        // everything below it.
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

long RegistryStore::getValue(uint32_t root, std::string_view path, std::string_view name,
                             RegValue& out) {
    return read(root, [&](Key& top) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        auto* v = k->value(name);
        if (!v) return kRegNotFound;
        // Copied while the lock is held, since the tree may change as soon as read() returns. When
        // the key or value is missing, out is not touched.
        out = v->second;
        return kRegOk;
    });
}

long RegistryStore::setValue(uint32_t root, std::string_view path, std::string_view name,
                             const RegValue& value) {
    return modify(root, [&](Key& top, bool& changed) {
        Key* k = walk(top, path);
        if (!k) return kRegNotFound;
        if (auto* v = k->value(name)) {
            // Writing the same type and bytes again leaves changed unset and so costs no file
            // write. A value that exists keeps the spelling of its name and its place in the
            // order.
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
                // erase() invalidates the iterator, so the function returns at once. The values
                // after it move up and keep their order.
                k->values.erase(it);
                changed = true;
                return kRegOk;
            }
        }
        return kRegNotFound;
    });
}

long RegistryStore::editValues(
    uint32_t root, std::string_view path,
    const std::function<bool(std::vector<std::pair<std::string, RegValue>>&)>& edit, bool create) {
    return modify(root, [&](Key& top, bool& changed) {
        // A key made here is written even when edit returns false, because makePath() sets changed
        // on its own. edit runs with opMutex_ held, so a call back into this store would block on
        // it.
        Key* k = create ? makePath(top, path, changed) : walk(top, path);
        if (!k) return kRegNotFound;
        if (edit(k->values)) changed = true;
        return kRegOk;
    });
}

long RegistryStore::subkeys(uint32_t root, std::string_view path, std::vector<std::string>& out) {
    // Cleared before the read, so a failure leaves an empty list and not old names.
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
