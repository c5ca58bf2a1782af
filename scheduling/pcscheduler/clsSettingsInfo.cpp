/*
 * Loads the scheduler database's location from the registry settings and stores it there again on
 * request.
 */
#include "scheduling/pcscheduler/clsSettingsInfo.h"

#include "platform/RegAccess.h"
#include "scheduling/database/SchedulerRecords.h"

namespace lumi::pcsched {

clsSettingsInfo::clsSettingsInfo() : UserName(sched::kSchedulerUser) { reload(); }

clsSettingsInfo::~clsSettingsInfo() { WriteINISettings(); }

void clsSettingsInfo::reload() {
    AdminPath = GetRegValue("LumicueLite", "Database", "AdminLocation", "");
}

void clsSettingsInfo::WriteINISettings() const {
    SetRegValue("LumicueLite", "Database", "AdminLocation", AdminPath);
}

clsSettingsInfo& settings() {
    // Built once, on the first call, even if several threads arrive together; every caller shares
    // and may change the same object.
    static clsSettingsInfo* instance = new clsSettingsInfo;  // lives while the library is loaded
    return *instance;
}

}  // namespace lumi::pcsched
