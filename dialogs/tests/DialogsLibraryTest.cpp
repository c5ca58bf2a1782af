/*
 * Checks the settings object the dialogs share: a repeated start-up keeps the same one, an
 * editor's object takes its place when handed in, and null brings the library's own back.
 */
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

namespace lumi {
namespace {

TEST(DialogsLibrary, TheDialogsReadTheSettingsTheEditorHandsIn) {
    SettingsInfoClass& own = librarySettings();
    SettingsInfoClass editors;
    editors.AVIDelay(75);
    setLibrarySettings(&editors);
    EXPECT_EQ(&librarySettings(), &editors);
    EXPECT_EQ(librarySettings().AVIDelay(), 75);
    // The editor's object is a local, so the library must stop pointing at it before the test
    // ends.
    setLibrarySettings(nullptr);
    EXPECT_EQ(&librarySettings(), &own);
}

}  // namespace
}  // namespace lumi
