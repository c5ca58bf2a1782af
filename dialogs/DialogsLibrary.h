#pragma once

// The dialogs library's start routine and its settings object: the editor
// hands the library its own SettingsInfoClass; a host that hands none gets
// one the library loads itself.

#include "core/settings/SettingsInfoClass.h"

namespace lumi {

// Runs once before the library's first object works: makes sure the
// library's own settings object exists and loads it from "LumicueLite.ini".
// Later calls do nothing.
void Startup();

// Hands the library the editor's settings object, which must outlive every
// use by the library's dialogs; nullptr goes back to the library's own.
void setLibrarySettings(SettingsInfoClass* settings);

// The settings object the dialogs read: the one handed in, else the
// library's own (created and loaded by Startup on first use; it lives as long
// as the library).
SettingsInfoClass& librarySettings();

}  // namespace lumi
