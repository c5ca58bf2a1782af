/*
 * Connects the schedule editor to the scheduler database. RegPlayfile, SaveChanges and
 * HasEnabledDisplay each open a connection of their own at settings().AdminPath and let it go on
 * return. RegPlayfile checks, asks and then queues one playfile, while SaveChanges brings the
 * display list file into the display table. The two meet in that table, as a playfile is accepted
 * only for a display enabled there. Choosing another database changes AdminPath, so it takes
 * effect at the next opening.
 */
#include "scheduling/pcscheduler/DatabaseMod.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "platform/widgets/FileDialogs.h"
#include "scheduling/database/StrTran.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"
#include "scheduling/sync/SchedulerSync.h"

namespace lumi::pcsched {

std::string ValidString(const std::string& strString) { return QuoteForSQL(strString); }

std::string UndoValidString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Only the first apostrophe of a run is kept: a''''b copies a and one apostrophe, skips
        // the other three and goes on with b. A single apostrophe stays as it is.
        if (text[i] == '\'')
            while (i + 1 < text.size() && text[i + 1] == '\'') ++i;
    }
    return out;
}

void Delay(int PauseTime) { waitMilliseconds(PauseTime); }

// Made once and handed out by reference, so a change made by one caller holds for every later
// opening.
OpenOptions& editorOpenOptions() {
    static OpenOptions o = [] {
        OpenOptions d;
        d.createIfMissing = false;
        d.retry.wait = [](std::chrono::milliseconds ms) { Delay(static_cast<int>(ms.count())); };
        return d;
    }();
    return o;
}

std::unique_ptr<SchedulerDatabase> openSchedulerDatabaseQuietly(std::string* error) {
    auto db = std::make_unique<SchedulerDatabase>();
    DbStatus s = db->openSetting(settings().AdminPath, editorOpenOptions());
    if (!s.ok()) {
        if (error) *error = s.text();
        return nullptr;
    }
    return db;
}

std::unique_ptr<SchedulerDatabase> openSchedulerDatabase() {
    std::string error;
    auto db = openSchedulerDatabaseQuietly(&error);
    if (db) return db;
    // A database that is not there gets its own advice and title; when it exists, the reason, such
    // as a lock, is shown alone.
    if (!DatabaseLocation::exists(DatabaseLocation::effectiveLocation(settings().AdminPath)))
        MsgBox(
            "Invalid Display Database! Please make sure you have chosen a valid one.\r\n" + error,
            vbInformation, "Bad Data base - Current dataset now closed");
    else
        MsgBox(error, vbOKOnly, "");
    return nullptr;
}

namespace {
constexpr const char* kNotServed =
    "The display is not enabled in the scheduler's display table, so no engine would send it.";
}  // namespace

RegOutcome RegPlayfile(const std::string& playfile, const std::string& strDisplayName,
                       const clsHeaderType& header) {
    // Gives back Failed, so each check can show its reason and leave in one statement.
    auto fail = [&](const std::string& why) {
        MsgBox("The playfile (" + playfile + ") could not be scheduled at Display (" +
                   strDisplayName + ")." + "\r\n" + why,
               vbCritical, "Schedule Error");
        return RegOutcome::Failed;
    };
    // The times are read before the database is opened, and the question about overwriting comes
    // after the other checks, so nobody is asked to confirm an entry already known to be refused.
    const auto start = parseHeaderTime(header.Start_Time);
    const auto stop = parseHeaderTime(header.Stop_Time);
    if (!start || !stop) return fail("Its start or stop time cannot be read.");
    std::string error;
    auto db = openSchedulerDatabaseQuietly(&error);
    if (!db) return fail(error);
    // Only a display with an enabled row is served by an engine; an entry
    // for any other would stay queued for ever.
    auto served = db->isDisplayEnabled(strDisplayName);
    if (!served.ok()) return fail(served.error());
    if (!*served) return fail(kNotServed);
    auto found = db->findEntries(playfile, strDisplayName);
    if (!found.ok()) return fail(found.error());
    if (!found->empty() &&
        MsgBox("This will overwrite previously scheduled times for playfile (" + playfile +
                   ") at Display (" + strDisplayName + ")." + "\r\n" + "Do you confirm?",
               vbYesNo, "") == vbNo)
        return RegOutcome::Declined;
    NewScheduleEntry entry;
    entry.fileName = playfile;
    entry.displayName = strDisplayName;
    entry.author = settings().UserName;
    entry.startTime = toDbTime(*start);
    entry.stopTime = toDbTime(stopAfter(*start, *stop));
    entry.reoccuranceCode = header.Reoccurrence_Code;
    // Checked again where it is written: another user's export may have
    // removed the row meanwhile.
    auto written = db->queueEntry(entry, QueueMode::OverwriteAll, QueueCheck::EnabledDisplay);
    // The row was enabled at the first check but not at the write, so the user gets the same
    // reason as above in place of the layer's error text.
    if (!written.ok() && written.status().kind() == DbErrorKind::NotServed) return fail(kNotServed);
    if (!written.ok()) return fail(written.error());
    return RegOutcome::Written;
}

bool SaveChanges() {
    auto db = openSchedulerDatabase();
    if (!db) return false;
    DisplayDatabaseClass list;
    std::string file = "Displays.dat";
    if (!list.RetrieveAllDisplayInfoFromDisk(file)) {
        MsgBox("The display list (" + file + ") could not be read; the scheduler's display " +
                   "table was left as it is." + "\r\n" + list.LastFileError(),
               vbExclamation, "Update Display Table");
        return false;
    }
    // Other users' displays on a shared database stay: only what this user
    // removed since the last export is deleted.
    const auto records = SchedulerDisplayRecords(list);
    // One location serves both the comparison with the last export and the record below, so what
    // is remembered stays tied to this database.
    const std::string location = DatabaseLocation::effectiveLocation(settings().AdminPath);
    auto done = db->exportDisplayList(records, ExportEnabled::KeepExistingNewDisabled,
                                      DisplaysDroppedSinceLastExport(records, location));
    if (!done.ok()) {
        MsgBox("The display table could not be updated." + std::string("\r\n") + done.error(),
               vbCritical, "Update Display Table");
        return false;
    }
    // Recorded only after the export has succeeded, because the next export works out from it
    // which displays were dropped.
    RememberExportedDisplays(*done, location);
    ReportKeptDisplays(*done);
    return true;
}

bool IsSchedulerDatabaseSet() {
    // Without a path of its own the editor uses the default database.
    return true;
}

std::string GetDatabasePath(QWidget* owner) {
    FileDialogRequest r;
    r.filter = "Admin Database (*.MDB)|Admin.mdb|All Database (*.MDB)|*.mdb";
    r.filterIndex = 1;
    r.initialDir = GetAppPath() + "Database";
    auto chosen = ShowFileDialog(owner, r);
    if (!chosen || chosen->empty()) return "";
    // Set for the running program only; ChangeSchedulerDatabase also writes it to the stored
    // settings.
    settings().AdminPath = *chosen;
    return *chosen;
}

void ChangeSchedulerDatabase(QWidget* owner) {
    const std::string path = GetDatabasePath(owner);
    // Cancelled: the stored setting and the path in use stay as they were.
    if (path.empty()) return;
    settings().AdminPath = path;
    SetRegValue("LumicueLite", "Database", "AdminLocation", path);
    settings().WriteINISettings();
}

bool HasEnabledDisplay() {
    auto db = openSchedulerDatabase();
    if (!db) return false;
    // A failing read counts as no enabled display.
    auto rows = db->enabledDisplays();
    return rows.ok() && !rows->empty();
}

}  // namespace lumi::pcsched
