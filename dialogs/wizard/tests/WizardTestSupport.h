/*
 * Sets the stored state around the wizard back to nothing, and lets a test plant a display file or
 * look at what a run has left. resetWizardState comes first and last in a test. The other helpers
 * go to the same file and registry keys it clears, so what they find stems from the test itself.
 */
#pragma once

// A clean start for the wizard tests: no display file, no remembered
// answers, no scheduler location, no last display.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"

namespace lumi::wizard::test {

// Worked out at each call, so it follows the application folder when a test moves it.
inline std::filesystem::path displayFile() {
    return std::filesystem::path(GetAppPath()) / "Displays.dat";
}

inline void resetWizardState() {
    // The overload with an error code does not throw, and a file that is not there is no error.
    std::error_code ec;
    std::filesystem::remove(displayFile(), ec);
    RegistryStore& store = RegistryStore::instance();
    (void)store.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3\\DisplayWizard");
    (void)store.deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\RecentDisplay");
    (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Preview",
                            "DisplayDataFile");
    (void)store.deleteValue(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite\\Database",
                            "AdminLocation");
    (void)store.deleteKey(HKEY_CURRENT_USER,
                          "Software\\VB and VBA Program Settings\\Lumicue3\\RememberMe");
}

// Replaces the old content. The temporary stream closes at the end of the statement, so the bytes
// are on file for the next reader.
inline void writeDisplayFileBytes(const std::string& bytes) {
    std::ofstream(displayFile(), std::ios::binary) << bytes;
}

// True when the wizard's window place is stored.
inline bool placeStored() {
    RegValue v;
    return RegistryStore::instance().getValue(
               HKEY_CURRENT_USER, "Software\\VB and VBA Program Settings\\Lumicue3\\RememberMe",
               "dlgDisplayWizard_LocTop", v) == kRegOk;
}

// The default text tells an answer that was not stored from one stored empty.
inline std::string wizardAnswer(const std::string& name) {
    return GetRegValue("Lumicue3", "DisplayWizard", name, "<absent>");
}

}  // namespace lumi::wizard::test
