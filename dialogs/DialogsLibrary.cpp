#include "dialogs/DialogsLibrary.h"

#include <memory>
#include <mutex>

namespace lumi {
namespace {
std::once_flag g_started;
std::unique_ptr<SettingsInfoClass> g_settings;
}  // namespace

void Startup() {
    std::call_once(g_started, [] {
        g_settings = std::make_unique<SettingsInfoClass>();
        g_settings->GetSettingsFromDisk("LumicueLite.ini");
    });
}

SettingsInfoClass& librarySettings() {
    Startup();
    return *g_settings;
}

}  // namespace lumi
