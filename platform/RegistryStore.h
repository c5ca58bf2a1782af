#pragma once

// The registry store: a hierarchical key/value store with the roots
// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept in one
// file per root in the store folder ($LUMI_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/lumicue/registry). Key and value names compare without
// regard to case; key paths are separated by '\'.
//
// Several processes use the store at once: every change is made under an
// exclusive file lock on the freshly read file and written to a temporary file
// that is renamed over the old one, so a reader always sees a whole state. A
// store file that is there but cannot be used (it does not read back whole, it
// is no file, it belongs to another user than this one or root and is not
// reached through a link of this user's own) is left as it
// is and reported: every read and change of that root fails with
// kRegStoreFailure until the file is repaired or removed, so that a damaged
// store is never taken for an empty one. Each store object keeps the last
// state it read and reads the file again only when another writer (of any
// process) has changed it.
//
// Without $LUMI_REGISTRY_DIR, $XDG_CONFIG_HOME and $HOME the store lies in
// privateTempFolder("lumicue-registry"); when that folder is not private to
// this user the store is unusable (every call fails).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumi {

inline constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_EXPAND_SZ = 2;
inline constexpr uint32_t REG_BINARY = 3;
inline constexpr uint32_t REG_DWORD = 4;
inline constexpr uint32_t REG_MULTI_SZ = 7;

// Result codes, as the registry's own.
inline constexpr long kRegOk = 0;
inline constexpr long kRegNotFound = 2;
inline constexpr long kRegAccessDenied = 5;
inline constexpr long kRegInvalidParameter = 87;
inline constexpr long kRegNoMoreItems = 259;
inline constexpr long kRegStoreFailure = 1009;  // the store file could not be read or written

struct RegValue {
    uint32_t type = REG_NONE;
    std::string data;  // the stored bytes (texts include their terminating zero byte)
};

// A store file as the store writes it back: the text parsed and written
// again; nullopt when the text is not a whole store file.
std::optional<std::string> normaliseRegistryStoreText(std::string_view text);

class RegistryStore {
  public:
    // The process-wide store in the default folder.
    static RegistryStore& instance();
    // A store in the default folder, as instance() makes it.
    static std::unique_ptr<RegistryStore> openDefault();
    explicit RegistryStore(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }

    bool keyExists(uint32_t root, std::string_view path);
    // Creates the key and any missing parents; an existing key is left as it is.
    long createKey(uint32_t root, std::string_view path);
    // Deletes the key with its subkeys and values; kRegNotFound when missing.
    long deleteKey(uint32_t root, std::string_view path);
    // kRegNotFound when the key or the value is missing.
    long getValue(uint32_t root, std::string_view path, std::string_view name, RegValue& out);
    // The key must exist (kRegNotFound otherwise).
    long setValue(uint32_t root, std::string_view path, std::string_view name,
                  const RegValue& value);
    long deleteValue(uint32_t root, std::string_view path, std::string_view name);
    // Subkey names in case-insensitive alphabetical order.
    long subkeys(uint32_t root, std::string_view path, std::vector<std::string>& out);
    // Values in the order they were first written.
    long values(uint32_t root, std::string_view path,
                std::vector<std::pair<std::string, RegValue>>& out);

    // Runs `edit` on the values of the key (created with its parents when
    // missing, unless `create` is false: kRegNotFound then) under the store's
    // exclusive lock, so that a read-change-write of several values is not
    // mixed with another process's and is written whole or not at all. `edit`
    // returns true when it changed the values; it must not use the store itself.
    long editValues(uint32_t root, std::string_view path,
                    const std::function<bool(std::vector<std::pair<std::string, RegValue>>&)>& edit,
                    bool create = true);

    // The last failure of the store itself (a damaged or foreign file, an
    // unwritable folder); empty when none.
    std::string lastError() const;

    struct Key;  // defined in the source

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

  private:
    struct Cached;
    template <class F>
    long read(uint32_t root, F&& f);
    template <class F>
    long modify(uint32_t root, F&& f);
    template <class F>
    long change(uint32_t root, F& f, std::string& damaged);
    Cached* current(uint32_t root, const void* lock, std::string& damaged);
    bool unchanged(uint32_t root);
    void keepCountFile(uint32_t root);
    void setError(const std::string& error);
    static void reportDamage(const std::string& damaged);

    std::filesystem::path fileFor(uint32_t root) const;

    std::filesystem::path folder_;
    std::mutex opMutex_;  // one access at a time in this process
    mutable std::mutex mutex_;
    std::string lastError_;
    std::string unusable_;              // why the store's folder cannot be used; empty when it can
    std::unique_ptr<Cached> cache_[3];  // per root, in the order of the root handles
    int countFd_[3] = {-1, -1, -1};     // each root's lock file, read for its change count
};

}  // namespace lumi
