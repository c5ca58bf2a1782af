#pragma once

// The display chooser's use of the scheduler database: the export of the
// whole display file (SaveChanges) and carrying a display's new name into it.
// Both go through SchedulerDatabase; the location is the setting
// "AdminLocation" of "LumicueLite", section "Database" (empty: the default
// database, made by the export when it does not exist yet).

#include <string>

#include "scheduling/database/SchedulerDatabase.h"

namespace lumi {

enum class ExportOutcome {
    NotConfigured,          // nothing was tried
    DisplayFileUnreadable,  // the display file is missing or cannot be read: nothing written
    Exported,
    Failed,  // the database could not be opened or refused the export (nothing written)
};

struct SchedulerExportResult {
    ExportOutcome outcome = ExportOutcome::NotConfigured;
    std::string error;  // why it failed, for the message box
    DisplaySyncCounts counts;
};

// Exports every display of the display file with every row "Enabled", in one
// transaction. Shows nothing.
SchedulerExportResult exportDisplaysToScheduler(const OpenOptions& options = {});

// The export with its message: a failure shows "Error Opening Database - " +
// the reason (critical icon, title "Opening Database"). True when the
// request is done, so that the marker
// file may be deleted; false keeps it for the next start.
bool SaveChanges();

// Renames a display in SignList, PlayFileRegistry and UserAccess when the
// scheduler database exists. A failure is shown (the
// reason, title "Open OLEDB") and returned; no database counts as success.
DbStatus renameInScheduler(const std::string& oldName, const std::string& newName);

}  // namespace lumi
