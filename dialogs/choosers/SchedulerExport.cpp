/*
 * Copies the display file into the scheduler database and carries a single rename into it. An
 * export reads the file, turns each display into a record, opens the database and writes the
 * records together with the list of dropped displays; the first step that fails ends it with an
 * outcome and a reason. SaveChanges adds the message box and reduces the outcome to a bool, while
 * renameInScheduler works on its own connection.
 */
#include "dialogs/choosers/SchedulerExport.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/wizard/NewDisplayBuilder.h"
#include "platform/MessageBox.h"
#include "scheduling/sync/SchedulerSync.h"

namespace lumi {
namespace {
// Works on its own copy of the options. With the flag off, opening must not make a new database
// just to rename something in it.
OpenOptions existingOnly(OpenOptions options) {
    options.createIfMissing = false;
    return options;
}
}  // namespace

SchedulerExportResult exportDisplaysToScheduler(const OpenOptions& options) {
    SchedulerExportResult result;
    DisplayDatabaseClass list;
    if (!list.RetrieveAllDisplayInfoFromDisk()) {
        result.outcome = ExportOutcome::DisplayFileUnreadable;
        result.error = list.LastFileError();
        return result;
    }
    std::vector<SchedulerDisplayRecord> records;
    // Displays are numbered from 1. The record is built from whichever display is current, so the
    // number has to be set before each call.
    for (int16_t n = 1; n <= list.TotalDisplays(); ++n) {
        list.CurrentDisplayNumber(n);
        records.push_back(wizard::NewDisplayBuilder::schedulerRecord(list));
    }

    SchedulerDatabase db;
    if (DbStatus s = db.openShared(options); !s.ok()) {
        result.outcome = ExportOutcome::Failed;
        result.error = s.text();
        return result;
    }
    // Other users' displays on a shared database stay: only what this user
    // removed since the last export is deleted.
    const std::string location = DatabaseLocation::effectiveLocation();
    auto counts = db.exportDisplayList(records, ExportEnabled::EnableAll,
                                       DisplaysDroppedSinceLastExport(records, location));
    if (!counts.ok()) {
        result.outcome = ExportOutcome::Failed;
        result.error = counts.error();
        return result;
    }
    // Reached only after a successful export, so a failed one leaves the remembered displays as
    // they were.
    RememberExportedDisplays(*counts, location);
    ReportKeptDisplays(*counts);
    result.outcome = ExportOutcome::Exported;
    result.counts = *counts;
    return result;
}

bool SaveChanges() {
    const SchedulerExportResult r = exportDisplaysToScheduler();
    switch (r.outcome) {
        case ExportOutcome::NotConfigured:
        case ExportOutcome::Exported:
            return true;
        case ExportOutcome::DisplayFileUnreadable:
            // An unreadable display file gives false without any message here.
            return false;
        case ExportOutcome::Failed:
            MsgBox("Error Opening Database - " + r.error, vbCritical, "Opening Database");
            return false;
    }
    return false;
}

DbStatus renameInScheduler(const std::string& oldName, const std::string& newName) {
    const std::string location = DatabaseLocation::effectiveLocation();
    if (!DatabaseLocation::exists(location)) return DbStatus::success();
    SchedulerDatabase db;
    DbStatus s = db.open(location, existingOnly({}));
    // The rename runs only on an open database, so s holds the first failure and one message
    // serves both steps.
    if (s.ok()) s = db.renameDisplay(oldName, newName);
    if (!s.ok()) MsgBox(s.text(), vbOKOnly, "Open OLEDB");
    return s;
}

}  // namespace lumi
