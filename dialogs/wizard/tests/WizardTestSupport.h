#pragma once

// A clean start for the wizard tests: no display file, no remembered
// answers, no scheduler location, no last display.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"

namespace lumi::wizard::test {

inline std::filesystem::path displayFile() {
    return std::filesystem::path(GetAppPath()) / "Displays.dat";
}

inline void resetWizardState() {
    std::error_code ec;
    std::filesystem::remove(displayFile(), ec);
    RegistryStore& store = RegistryStore::instance();
    (void)store.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3\\DisplayWizard");
    (void)store.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\RecentDisplay");
    (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Preview",
                            "DisplayDataFile");
    (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Database",
                            "AdminLocation");
}

inline void writeDisplayFileBytes(const std::string& bytes) {
    std::ofstream(displayFile(), std::ios::binary) << bytes;
}

inline std::string wizardAnswer(const std::string& name) {
    return GetRegValue("Lumicue3", "DisplayWizard", name, "<absent>");
}

}  // namespace lumi::wizard::test
