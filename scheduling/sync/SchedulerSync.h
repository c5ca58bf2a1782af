#pragma once

// Copies display settings into the scheduler database's SignList rows.

#include <string>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/database/SchedulerRecords.h"

namespace lumi {

class DisplayDatabaseClass;

// Every display of the list as the scheduler tables copy it (moves the
// list's current display).
std::vector<SchedulerDisplayRecord> SchedulerDisplayRecords(DisplayDatabaseClass& list);

// The displays this user's display file held at its last export to the
// scheduler database at `location` (kept in the user's registry) that
// `records` no longer holds: the rows an export of `records` may delete on
// a database other users share. Empty before the first export.
std::vector<std::string> DisplaysDroppedSinceLastExport(
    const std::vector<SchedulerDisplayRecord>& records, const std::string& location);
// Keeps the names of `records` as the last export to `location`.
void RememberExportedDisplays(const std::vector<SchedulerDisplayRecord>& records,
                              const std::string& location);
// Keeps what an export did as the last export to `location`: the rows it
// inserted or updated, and the dropped ones it kept (dropped again later).
void RememberExportedDisplays(const DisplaySyncCounts& done, const std::string& location);
// Tells the user which dropped displays stayed because they still have
// entries; nothing when none did.
void ReportKeptDisplays(const DisplaySyncCounts& done);

// Brings every SignList row whose DisplayID names a display of the display
// file up to date and deletes the rows of displays this user removed since
// the last export (DisplaysDroppedSinceLastExport), in one transaction. Does
// nothing when no scheduler database is configured, when the display file
// cannot be read or holds no display. Opening failures show "Opening
// Database"; other failures throw VbError to the display file writer.
void SyncSchedulerDisplays();

// Apostrophes doubled, then every '|' replaced by 'l'.
std::string QuoteForSQL(const std::string& text);

// Every occurrence of `find` (not empty), left to right, replaced.
std::string ReplaceAllText(const std::string& text, const std::string& find,
                           const std::string& replacement);

}  // namespace lumi
