#pragma once

// What runs after the display file was written when the setting
// "SyncPCScheduler" is "True": the scheduler sync above this layer installs
// itself here (nyxLumicueClasses4 does so when it is loaded). It may throw
// VbError, which the display file writer reports as a write failure.

namespace lumi {

using DisplayListSyncHandler = void (*)();

void SetDisplayListSyncHandler(DisplayListSyncHandler handler) noexcept;
DisplayListSyncHandler GetDisplayListSyncHandler() noexcept;

}  // namespace lumi
