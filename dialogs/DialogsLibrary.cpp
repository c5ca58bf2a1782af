/*
 * Picks the settings object on each request: a handed-in pointer wins, otherwise the library's own
 * is built and loaded once, and concurrent first callers wait on the once-flag until it is ready.
 */
#include "dialogs/DialogsLibrary.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace lumi {
namespace {
std::once_flag g_started;
std::unique_ptr<SettingsInfoClass> g_settings;
std::atomic<SettingsInfoClass*> g_handed{nullptr};
}  // namespace

void Startup() {
    std::call_once(g_started, [] {
        g_settings = std::make_unique<SettingsInfoClass>();
        g_settings->GetSettingsFromDisk("LumicueLite.ini");
    });
}

void setLibrarySettings(SettingsInfoClass* settings) { g_handed = settings; }

SettingsInfoClass& librarySettings() {
    if (SettingsInfoClass* handed = g_handed) return *handed;
    Startup();
    return *g_settings;
}

}  // namespace lumi
