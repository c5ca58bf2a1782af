/*
 * Carries the display list from the display file into the rows of the scheduler database and
 * deletes rows only for displays this user exported earlier and has since removed. To know which
 * those are, it keeps the names of the last export to each database in the registry.
 * SyncSchedulerDisplays compares that memory with the current list, hands both to the refresh, and
 * then overwrites the memory with what the refresh reports. That order matters, because
 * remembering first would lose the names still to be deleted.
 */
#include "scheduling/sync/SchedulerSync.h"

#include <cstdint>
#include <cstdio>
#include <set>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/SchedulerDatabase.h"

namespace lumi {
namespace {

// The number a database provider reports for its failures.
constexpr int kProviderError = -2147467259;

// The registry value of the names last exported to a database: one per
// database, named by a digest of its location (a connection string may hold
// a password), the names separated by a character no name holds.
constexpr const char* kExportSection = "SchedulerExport";
constexpr char kNameSeparator = '\x1F';

// The hash is part of the stored key: changing its constants, the prefix or the spelling of the
// location makes the earlier list unreachable, and the next sync would then find nothing dropped.
std::string exportValueName(const std::string& location) {
    std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
    for (unsigned char c : location) h = (h ^ c) * 1099511628211ULL;
    // Sixteen hex digits for 64 bits, zero-padded, plus the terminating null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string("Displays") + hex;
}

}  // namespace

// Names are compared in upper case but returned as they were stored. With "Lobby" and "Mine"
// remembered and only "LOBBY" in the records, the result is "Mine"; a mere change of case is no
// removal.
std::vector<std::string> DisplaysDroppedSinceLastExport(
    const std::vector<SchedulerDisplayRecord>& records, const std::string& location) {
    const std::string kept =
        GetRegValue("LumicueLite", kExportSection, exportValueName(location), "");
    std::set<std::string> now;
    for (const auto& r : records) now.insert(toUpper(r.name));
    std::vector<std::string> dropped;
    std::size_t from = 0;
    while (from < kept.size()) {
        std::size_t end = kept.find(kNameSeparator, from);
        if (end == std::string::npos) end = kept.size();
        std::string name = kept.substr(from, end - from);
        if (!name.empty() && !now.count(toUpper(name))) dropped.push_back(std::move(name));
        // Steps over the separator. For "A", separator, "B" (size 3) the start goes 0, 2, 4, and 4
        // ends the loop; the last name needs no separator after it.
        from = end + 1;
    }
    return dropped;
}

namespace {
// Replaces the whole remembered list, so callers must pass every name that is to survive. An empty
// list stores an empty text, which reads back like a database never exported to.
void rememberNames(const std::vector<std::string>& list, const std::string& location) {
    std::string names;
    for (const auto& n : list) {
        if (!names.empty()) names += kNameSeparator;
        names += n;
    }
    SetRegValue("LumicueLite", kExportSection, exportValueName(location), names);
}
}  // namespace

void RememberExportedDisplays(const std::vector<SchedulerDisplayRecord>& records,
                              const std::string& location) {
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r.name);
    rememberNames(names, location);
}

void RememberExportedDisplays(const DisplaySyncCounts& done, const std::string& location) {
    std::vector<std::string> names = done.written;
    // A kept row is still in the database though its display has left the list. Remembering its
    // name makes the next sync report it as dropped again and retry the deletion.
    names.insert(names.end(), done.kept.begin(), done.kept.end());
    rememberNames(names, location);
}

void ReportKeptDisplays(const DisplaySyncCounts& done) {
    if (done.kept.empty()) return;
    std::string names;
    for (const auto& n : done.kept) names += (names.empty() ? "" : ", ") + n;
    MsgBox(
        "These displays were kept in the scheduler's display table: scheduled entries that "
        "have not ended still need them.\r\n" +
            names,
        vbInformation, "Update Display Table");
}

std::string ReplaceAllText(const std::string& text, const std::string& find,
                           const std::string& replacement) {
    return replaceAll(text, find, replacement);
}

std::string QuoteForSQL(const std::string& text) {
    return ReplaceAllText(ReplaceAllText(text, "'", "''"), "|", "l");
}

std::vector<SchedulerDisplayRecord> SchedulerDisplayRecords(DisplayDatabaseClass& list) {
    std::vector<SchedulerDisplayRecord> records;
    for (int16_t n = 1; n <= list.TotalDisplays(); ++n) {
        // The getters below read the current display, so it must be selected first. Display
        // numbers start at 1 while Records() is indexed from 0, hence n - 1 for the name.
        list.CurrentDisplayNumber(n);
        SchedulerDisplayRecord r;
        r.name = list.Records()[static_cast<size_t>(n - 1)].DisplayName;
        r.displayType = list.DisplayType();
        r.height = list.DisplayHeight();
        r.width = list.DisplayWidth();
        r.displayIds = list.DisplayIDs();
        r.commPort = list.CommPort();
        r.ipAddress = list.IPAddress();
        r.baudRate = list.BaudRate();
        r.phoneNumber = list.PhoneNumber();
        r.connectionMethod = list.ConnectionMethod();
        records.push_back(std::move(r));
    }
    return records;
}

void SyncSchedulerDisplays() {
    // The default database is made by the first component that schedules;
    // until then there is nothing to keep in step.
    const std::string setting = DatabaseLocation::configuredLocation();
    if (!DatabaseLocation::isConfigured(setting) &&
        !DatabaseLocation::exists(DatabaseLocation::defaultLocation()))
        return;

    // The list just written, read back with the reader's corrections. A list
    // that cannot be read, or holds no display, would delete every row.
    DisplayDatabaseClass list;
    std::string file = "Displays.dat";
    if (!list.RetrieveAllDisplayInfoFromDisk(file) || list.TotalDisplays() == 0) {
        ErrorReport::report("SyncSchedulerDisplays", 0,
                            "display list empty or unreadable; scheduler displays left unchanged");
        return;
    }

    SchedulerDatabase db;
    DbStatus opened = db.openSetting(setting);
    if (!opened.ok()) {
        MsgBox("Error Opening Database - " + opened.text(), vbCritical, "Opening Database");
        return;
    }

    const std::vector<SchedulerDisplayRecord> records = SchedulerDisplayRecords(list);
    const std::string location = DatabaseLocation::effectiveLocation(setting);
    auto result = db.refreshDisplayRows(records, DisplaysDroppedSinceLastExport(records, location));
    // Throwing here leaves the remembered names as they were, so the next sync works out the same
    // dropped displays again.
    if (!result.ok()) throw VbError(kProviderError, result.error());
    RememberExportedDisplays(*result, location);
    ReportKeptDisplays(*result);
}

}  // namespace lumi
