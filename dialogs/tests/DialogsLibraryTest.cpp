#include <gtest/gtest.h>

#include "dialogs/DialogsLibrary.h"

namespace lumi {
namespace {

TEST(DialogsLibrary, OneSettingsObjectLoadedOnce) {
    Startup();
    SettingsInfoClass& first = librarySettings();
    Startup();
    EXPECT_EQ(&first, &librarySettings());
    EXPECT_EQ(first.AVIDelay(), 50);  // the default of a missing ini
}

}  // namespace
}  // namespace lumi
