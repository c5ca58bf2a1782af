#pragma once

// The dialogs library's start routine and its one settings object.

#include "core/settings/SettingsInfoClass.h"

namespace lumi {

// Runs once before the library's first object works: makes sure the
// library's settings object exists and loads it from "LumicueLite.ini".
// Later calls do nothing.
void Startup();

// The library's settings object (created and loaded by Startup on first use).
// It lives as long as the library.
SettingsInfoClass& librarySettings();

}  // namespace lumi
