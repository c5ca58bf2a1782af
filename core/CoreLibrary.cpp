// The core-classes library users and plug-ins link: the playfile model, the
// display list and settings (lumi_model), with the display list copied into
// the scheduler database whenever it is saved (lumi_display_sync).
#include "core/displays/DisplayListSync.h"
#include "scheduling/sync/SchedulerSync.h"

namespace lumi {
namespace {
const bool syncInstalled = (SetDisplayListSyncHandler(&SyncSchedulerDisplays), true);
}  // namespace

const char* coreLibraryName() { return syncInstalled ? "nyxLumicueClasses4" : ""; }
}  // namespace lumi
