// libFuzzer target: any bytes as a registry store file. A file that reads
// writes back to a file that reads the same, and the store goes on over it; a
// damaged file is refused by every call and kept as it is, for repair.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/RegistryStore.h"
#include "tests/support/FuzzEnvironment.h"

namespace {
std::filesystem::path g_work;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_work = lumi::fuzz::setUpFuzzEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumi;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto once = normaliseRegistryStoreText(text);
    if (once) {
        const auto twice = normaliseRegistryStoreText(*once);
        fuzz::require(twice && *twice == *once, "a store file reads back the same after a write");
    }
    // The store itself over the same bytes.
    std::filesystem::remove_all(g_work / "store");
    std::filesystem::create_directories(g_work / "store");
    std::ofstream(g_work / "store" / "HKLM.reg", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    RegistryStore store(g_work / "store");
    std::vector<std::string> keys;
    (void)store.subkeys(HKEY_LOCAL_MACHINE, "", keys);
    if (!once) {
        fuzz::require(store.createKey(HKEY_LOCAL_MACHINE, "Software\\Fuzz") == kRegStoreFailure,
                      "a damaged store file is refused");
        std::ifstream in(g_work / "store" / "HKLM.reg", std::ios::binary);
        const std::string kept{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        fuzz::require(kept == text, "a damaged store file is kept as it is");
        return 0;
    }
    fuzz::require(store.createKey(HKEY_LOCAL_MACHINE, "Software\\Fuzz") == kRegOk,
                  "a key can be made");
    fuzz::require(store.setValue(HKEY_LOCAL_MACHINE, "Software\\Fuzz", "V",
                                 {REG_SZ, std::string("x\0", 2)}) == kRegOk,
                  "a value can be written");
    RegValue v;
    fuzz::require(store.getValue(HKEY_LOCAL_MACHINE, "Software\\Fuzz", "V", v) == kRegOk &&
                      v.data == std::string("x\0", 2),
                  "a value written reads back");
    return 0;
}
