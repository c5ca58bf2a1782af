#pragma once

// Shared set-up for the display database tests: every test starts with an
// empty program folder (as far as these files go) and no Vornex settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

inline std::filesystem::path appFolder() { return std::filesystem::path(GetAppPath()); }

// The user's documents folder of these tests (the settings create a
// playfile folder there); never the real one.
inline void useTestDocumentsFolder() {
    auto docs = testRoot() / "documents";
    std::filesystem::create_directories(docs);
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
}

inline void resetDisplayDbStores() {
    useTestDocumentsFolder();
    RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\LumicueLite");
    RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, "Software\\Vornex\\Lumicue3");
    std::error_code ec;
    for (const char* f :
         {"Displays.dat", "LumicueLite.ini", "LumicueLite.MRU", "NewEffects.ini", "db"})
        std::filesystem::remove_all(appFolder() / f, ec);
}

class DisplayDbTest : public ::testing::Test {
  protected:
    void SetUp() override { resetDisplayDbStores(); }
    void TearDown() override { resetDisplayDbStores(); }
};

}  // namespace lumi::test
