/*
 * Starts the scheduler window as a plugin. The host's call to StartPlugin goes through prepare(),
 * which reads the settings, opens the way to the schedule store and asks the host object for its
 * current display; then the window runs modally on that result.
 */
#include "scheduling/onboard/nyxOnBoardSched.h"

#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "scheduling/onboard/frmCurrentSchedule.h"

namespace lumi::onboard {

const lumi::plugin::PluginTexts& pluginTexts() {
    static const lumi::plugin::PluginTexts texts{
        QStringLiteral("nyxOnBoardScheduler.nyxOnBoardSched"), QStringLiteral("OnBoard Scheduling"),
        QStringLiteral("OnBoard Scheduler")};
    return texts;
}

namespace {
const char* const kApp = "Lumicue3";
const char* const kSection = "OnBoardScheduler";
const char* const kValue = "DisplayDatabase";
}  // namespace

clsOnBoardSettings::clsOnBoardSettings(QObject* parent) : QObject(parent) {
    registerTextMetaType();
}

// The shipped database is a default held in memory; it reaches the registry settings when
// SaveSettings() is called.
void clsOnBoardSettings::LoadSettings() {
    displayDatabase_ = GetRegValue(kApp, kSection, kValue, "");
    // Until one is chosen, the empty schedule database the suite ships.
    const std::string shipped = GetAppPath() + "OnBoardSchedule.mdb";
    if (displayDatabase_.empty() && fileExists(shipped)) displayDatabase_ = shipped;
}

void clsOnBoardSettings::SaveSettings() { SetRegValue(kApp, kSection, kValue, displayDatabase_); }

clsOnBoardSettings& sharedSettings() {
    static clsOnBoardSettings* settings =
        new clsOnBoardSettings;  // lives while the library is loaded
    return *settings;
}

nyxOnBoardSched::nyxOnBoardSched(QObject* parent)
    : PluginBase(kProject, pluginTexts(), 0, parent) {}

// Settings are read again on every start, replacing what the shared object held. Without a host
// object the start succeeds with an empty display name; a host that fails to answer CurrentDisplay
// stops it.
bool nyxOnBoardSched::prepare(QObject* bActive, SchedulerStart& start) {
    clsOnBoardSettings& settings = sharedSettings();
    settings.LoadSettings();
    start.store = std::make_unique<clsScheduleAccess>();
    start.store->DisplayDatabaseLocation(settings.DisplayDatabase());
    if (!bActive) return true;
    const lumi::com::DispResult display = lumi::com::CallByName(bActive, u"CurrentDisplay");
    if (!display.ok()) return false;
    start.sDisplay = fromQString(display.value.toString());
    return true;
}

void nyxOnBoardSched::StartPlugin(QObject*& bActive) {
    // Declared before the window, so the store outlives the window's plain pointer to it.
    SchedulerStart start;
    if (!prepare(bActive, start)) return;
    frmCurrentSchedule window;
    window.obMasterSchedule = start.store.get();
    window.sDisplay = start.sDisplay;
    window.exec();
}

void nyxOnBoardSched::StartFrameFeature(QObject*& fMyFrm) {
    (void)fMyFrm;
    // StartPlugin takes a reference to a pointer, so the null needs a variable.
    QObject* none = nullptr;
    StartPlugin(none);
}

}  // namespace lumi::onboard
