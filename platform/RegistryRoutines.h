#pragma once

// The registry access class: an object bound to one key of the registry
// store (root `hKey`, key path `KeyRoot`, last part `Subkey`; the bound key is
// KeyRoot + "\" + Subkey) with existence tests, key creation and deletion,
// listings, typed reads with a default and typed writes. An object holds no
// open key between calls; each call is one locked access to the store.
//
// Failures come back as results (False, "", the default, an error code, an
// empty list). Only SetRegistryValue and WriteRemoteRegistryValue throw: a
// VbError (13, type mismatch; 6, overflow) when `Value` cannot be converted as
// `DType` asks.
//
// "Remote" computers: only this computer's store is reachable. An empty
// computer name, ".", "localhost" or this host's name (with or without leading
// backslashes) addresses the local store; any other name fails to connect.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/Variant.h"

namespace lumi {

class RegistryRoutines {
  public:
    // One listed value: element 0 (first) the name, element 1 (second) the data.
    using ValueItem = std::pair<std::string, Variant>;

    RegistryRoutines() = default;
    // A store other than the process-wide one (tests); the caller keeps it alive.
    explicit RegistryRoutines(RegistryStore& store) : store_(&store) {}

    // The root as the registry's predefined handle value (HKEY_LOCAL_MACHINE...).
    uint32_t hKey() const { return hKey_; }
    void hKey(uint32_t root) { hKey_ = root; }
    const std::string& KeyRoot() const { return keyRoot_; }
    void KeyRoot(std::string path) { keyRoot_ = std::move(path); }
    const std::string& Subkey() const { return subkey_; }
    void Subkey(std::string name) { subkey_ = std::move(name); }

    // True when the bound key exists.
    bool KeyExists() const;

    // Creates KeyRoot + "\" + KeyName (Subkey when not given) with any missing
    // parents; an existing key is left as it is. "0" when the key exists
    // afterwards, "" when it could not be created.
    std::string CreateKey() const { return CreateKey(subkey_); }
    std::string CreateKey(const std::string& KeyName) const;

    // Deletes KeyRoot + "\" + KeyName with its subkeys and values. Always 0.
    // An empty KeyName deletes nothing (it would name KeyRoot itself).
    int32_t DeleteKey(const std::string& KeyName) const;

    // Deletes a value of the bound key: 0 when deleted, 2 when the key or the
    // value does not exist, another registry code when the store failed.
    int32_t DeleteValue(const std::string& ValueName) const;

    // Names of the subkeys of KeyName under the root (the root itself when
    // KeyName is empty), in the registry's order; empty when the key is missing.
    std::vector<std::string> EnumRegistryKeys(uint32_t root, const std::string& KeyName) const;

    // The values of KeyName under the root in the order they were first
    // written: REG_SZ as text, REG_EXPAND_SZ expanded (cut at its first zero),
    // REG_BINARY as "0A FF 10", REG_DWORD as a 32-bit integer, REG_MULTI_SZ
    // with its zeros as commas; other types give the empty value.
    std::vector<ValueItem> EnumRegistryValues(uint32_t root, const std::string& KeyName) const;

    // A value of the bound key, or DefaultValue (the empty value when not
    // given) when the key or the value is missing or its type not read.
    Variant GetRegistryValue(const std::string& ValueName,
                             const Variant& DefaultValue = Variant()) const;

    // Writes a value of the bound key, which must exist (it is not created):
    // DType 1, 2, 7 text (plus a zero byte), 3 a byte array, 4 a 32-bit
    // number; other codes write nothing. True when written or nothing was to
    // be written; False when the key does not exist or the store failed.
    bool SetRegistryValue(const std::string& ValueName, const Variant& Value, int32_t DType) const;

    // The same read and write on the computer sRemoteComputer, at KeyPath when
    // it is not empty, else at the bound key. A computer that cannot be reached
    // reads as "Error!" and writes False; a missing value reads as the empty value.
    Variant ReadRemoteRegistryValue(const std::string& sRemoteComputer, uint32_t root,
                                    const std::string& ValueName,
                                    const std::string& KeyPath = {}) const;
    bool WriteRemoteRegistryValue(const std::string& sRemoteComputer, uint32_t root,
                                  const std::string& ValueName, const Variant& Value, int32_t DType,
                                  const std::string& KeyPath = {}) const;

    // Cuts `item` before its first zero character, in place, and returns it.
    static std::string TrimNull(std::string& item);

    // %NAME% references replaced by the environment's values; unknown ones stay.
    static std::string expandEnvironment(const std::string& text);

  private:
    RegistryStore& store() const { return store_ ? *store_ : RegistryStore::instance(); }
    std::string boundKey() const { return keyRoot_ + "\\" + subkey_; }
    Variant read(uint32_t root, const std::string& path, const std::string& name,
                 const Variant& result) const;
    // False when the key does not exist or the store failed; throws on a bad Value.
    bool write(uint32_t root, const std::string& path, const std::string& name,
               const Variant& value, int32_t type) const;

    RegistryStore* store_ = nullptr;
    uint32_t hKey_ = 0;
    std::string keyRoot_;
    std::string subkey_;
};

// True when `computer` names this computer (see above).
bool isLocalComputer(const std::string& computer);

}  // namespace lumi
