/*
 * Mirrors the Schedules table of an SQLite database as a list in memory, for one display or, with
 * no display name set, for the whole table. DisplayDatabaseLocation opens the file and
 * CurrentDisplay picks the display, in either order, and both reload the list. The indexed getters
 * and setters work on that list only, and SaveRow writes one entry back. Add, Remove, Cancel and a
 * rolled-back transaction reload it, so indexes and unsaved edits don't outlast them. Once the
 * database is open, a failed statement leaves its text in error_.
 */
#include "scheduling/onboard/clsScheduleAccess.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <filesystem>
#include <limits>

#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/ScheduleFile.h"

namespace lumi::onboard {

namespace {

// Gives each object a connection name of its own. Qt keeps connections by name for the whole
// process, and adding one under a name in use replaces the older. Atomic, so objects made on
// different threads can't draw the same number.
std::atomic<int> connectionCounter{0};

// What the getters read for an index out of range: the defaults of ScheduleEntry. It lives as long
// as the program, so entry can return a reference to it.
const ScheduleEntry kNeutral{};

// Column order of the select, so that rows are read by position.
const char* const kColumns =
    "ScheduleID, Target_Display, Playfile_Name, PlayOrderFile_Name, Schedule_Comment, Start_Date, "
    "Stop_Date, Start_Time, Stop_Time, Pattern_Type, Pattern_Data, Status_code, Creator, "
    "Priority_Level, Strobe";

QVariant text(const std::string& s) { return toQString(s); }
// Dates are bound as text, the form readDate tries first.
QVariant date(Date d) { return QString::fromStdString(toStoredText(d)); }

// A field is set only when its column is there and its value converts.
void readInt(const QSqlRecord& r, const char* name, int32_t& out) {
    const int i = r.indexOf(QLatin1String(name));
    // A missing column gives -1, as Strobe does in a table not yet upgraded. There, and for NULL,
    // the entry keeps its default.
    if (i < 0 || r.isNull(i)) return;
    bool ok = false;
    // SQLite integers have up to 64 bits. Read wide and checked, 3000000000 leaves the default in
    // place; a plain cast would turn it into -1294967296.
    const qlonglong v = r.value(i).toLongLong(&ok);
    if (ok && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        out = static_cast<int32_t>(v);
}

void readText(const QSqlRecord& r, const char* name, std::string& out) {
    const int i = r.indexOf(QLatin1String(name));
    if (i < 0 || r.isNull(i)) return;
    out = fromQString(r.value(i).toString());
}

void readDate(const QSqlRecord& r, const char* name, Date& out) {
    const int i = r.indexOf(QLatin1String(name));
    if (i < 0 || r.isNull(i)) return;
    const QVariant v = r.value(i);
    if (v.typeId() == QMetaType::QString) {
        Date d = 0;
        if (fromStoredText(v.toString().toStdString(), d)) {
            out = d;
            return;
        }
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) out = d;
}

const char* const kInvalidDatabase =
    "Invalid Display Database! Please make sure you have chosen a valid one.";
const char* const kInvalidDatabaseTitle = "Bad Data base - Current dataset now closed";

}  // namespace

clsScheduleAccess::clsScheduleAccess(QObject* parent)
    : QObject(parent),
      connection_(QStringLiteral("lumi_onboard_schedule_%1").arg(++connectionCounter)) {
    registerTextMetaType();
}

// The connection is registered with Qt under its name and would otherwise stay there after the
// object is gone.
clsScheduleAccess::~clsScheduleAccess() { closeDatabase(); }

// ---- indexed properties ----

const ScheduleEntry& clsScheduleAccess::entry(int16_t i) const {
    // Indexes count from 1: index 1 is entries_[0].
    return inRange(i) ? entries_[static_cast<size_t>(i - 1)] : kNeutral;
}

int32_t clsScheduleAccess::ScheduleID(int16_t i) const { return entry(i).ScheduleID; }

// Each use defines a getter and a setter for the field of the same name. With an index out of
// range the getter gives the neutral value and the setter does nothing. Setters touch memory only,
// so a change is lost on the next reload unless SaveRow ran first.
#define LUMI_ONBOARD_FIELD(Name, Type)                                      \
    Type clsScheduleAccess::Name(int16_t i) const { return entry(i).Name; } \
    void clsScheduleAccess::Name(int16_t i, Type value) {                   \
        if (ScheduleEntry* e = at(i)) e->Name = value;                      \
    }
#define LUMI_ONBOARD_TEXT(Name)                                                    \
    std::string clsScheduleAccess::Name(int16_t i) const { return entry(i).Name; } \
    void clsScheduleAccess::Name(int16_t i, const std::string& value) {            \
        if (ScheduleEntry* e = at(i)) e->Name = value;                             \
    }

LUMI_ONBOARD_TEXT(ScheduleComment)
LUMI_ONBOARD_TEXT(PlayfileName)
LUMI_ONBOARD_TEXT(TargetDisplay)
LUMI_ONBOARD_TEXT(Creator)
LUMI_ONBOARD_TEXT(PlayOrderFileName)
LUMI_ONBOARD_FIELD(StartTime, double)
LUMI_ONBOARD_FIELD(stopTime, double)
LUMI_ONBOARD_FIELD(StartDate, double)
LUMI_ONBOARD_FIELD(stopDate, double)
LUMI_ONBOARD_FIELD(PatternType, int32_t)
LUMI_ONBOARD_FIELD(PatternData, int32_t)
LUMI_ONBOARD_FIELD(StatusCode, int32_t)
LUMI_ONBOARD_FIELD(StrobeOn, bool)

#undef LUMI_ONBOARD_FIELD
#undef LUMI_ONBOARD_TEXT

int16_t clsScheduleAccess::Priority(int16_t i) const {
    // Held as 32 bits; the member gives 16 (larger stored values are cut to the range).
    const int32_t p = entry(i).Priority;
    // A cast alone would wrap 40000 to -25536; here it comes back as 32767. SaveRow writes the
    // 32-bit value, so merely reading the priority does not cut what is stored.
    if (p > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (p < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(p);
}

void clsScheduleAccess::Priority(int16_t i, int16_t value) {
    if (ScheduleEntry* e = at(i)) e->Priority = value;
}

// ---- database ----

void clsScheduleAccess::CurrentDisplay(const std::string& name) {
    // Kept even while no database is open; loadEntries then succeeds with an empty list, and
    // opening a database later loads this display's rows.
    currentDisplay_ = name;
    if (!loadEntries()) entries_.clear();
}

void clsScheduleAccess::DisplayDatabaseLocation(const std::string& path) {
    // The old database is closed before the new path is looked at, so a bad path leaves no
    // database open and an empty list.
    closeDatabase();
    std::error_code ec;
    const std::filesystem::path local(toLocalPath(path));
    // SQLite would create a missing file on opening it, so the path must already name a regular
    // file. The error code form reports an unreadable path as false and does not throw.
    if (path.empty() || !std::filesystem::is_regular_file(local, ec)) {
        MsgBox(kInvalidDatabase, vbInformation, kInvalidDatabaseTitle);
        return;
    }
    location_ = path;
    if (openDatabase() && !loadEntries()) entries_.clear();
}

bool clsScheduleAccess::openDatabase() {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(QString::fromStdString(toLocalPath(location_)));
    // Milliseconds: a statement that meets another connection's lock waits up to three seconds for
    // it before it fails as busy.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
    QString problem;
    if (!db_.open()) {
        problem = db_.lastError().text();
    } else {
        // SQLite opens any file; the first read shows whether it is a database.
        QSqlQuery probe(db_);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            problem = probe.lastError().text();
    }
    // The probe query has gone out of scope by now, so closeDatabase can remove the connection
    // with no query still using it.
    if (problem.isEmpty()) return true;
    MsgBox(fromQString(problem), vbOKOnly);
    closeDatabase();
    return false;
}

void clsScheduleAccess::closeDatabase() {
    if (db_.isValid()) {
        db_.close();
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // first. The order of close, empty, remove matters.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
    entries_.clear();
}

// Returns false so that callers can record the text and leave in one statement.
bool clsScheduleAccess::fail(const QString& what) {
    error_ = fromQString(what);
    return false;
}

bool clsScheduleAccess::loadEntries() {
    entries_.clear();
    // No open database counts as an empty list, not as an error.
    if (!db_.isOpen()) return true;
    QSqlQuery q(db_);
    // Rows are read once from first to last, so the driver need not keep them for going back.
    q.setForwardOnly(true);
    bool ok = false;
    if (currentDisplay_.empty()) {
        // All columns are selected and then looked up by name; naming Strobe here would make the
        // query fail on a table that lacks it.
        ok = q.exec(QStringLiteral("SELECT * FROM Schedules"));
    } else {
        // NOCASE ignores case for ASCII letters only, so "lobby" finds the rows of "Lobby". The
        // order by key keeps an entry's index the same between reloads as long as no row before it
        // goes.
        ok = q.prepare(QStringLiteral(
            "SELECT * FROM Schedules WHERE Target_Display = ? COLLATE NOCASE ORDER BY ScheduleID"));
        q.addBindValue(text(currentDisplay_));
        // A failed prepare skips exec, so its own error is the one reported below.
        ok = ok && q.exec();
    }
    if (!ok) return fail(q.lastError().text());
    while (q.next()) {
        // The count is 16 bits: further rows are not listed.
        if (entries_.size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max())) break;
        const QSqlRecord r = q.record();
        ScheduleEntry e;
        readInt(r, "ScheduleID", e.ScheduleID);
        readText(r, "Target_Display", e.TargetDisplay);
        readText(r, "Playfile_Name", e.PlayfileName);
        readText(r, "PlayOrderFile_Name", e.PlayOrderFileName);
        readText(r, "Schedule_Comment", e.ScheduleComment);
        readDate(r, "Start_Date", e.StartDate);
        readDate(r, "Stop_Date", e.stopDate);
        readDate(r, "Start_Time", e.StartTime);
        readDate(r, "Stop_Time", e.stopTime);
        readInt(r, "Pattern_Type", e.PatternType);
        readInt(r, "Pattern_Data", e.PatternData);
        readInt(r, "Status_code", e.StatusCode);
        readText(r, "Creator", e.Creator);
        readInt(r, "Priority_Level", e.Priority);
        std::string strobe;
        readText(r, "Strobe", strobe);
        // NULL, a missing column and any text other than "1" all mean off.
        e.StrobeOn = strobe == "1";
        entries_.push_back(std::move(e));
    }
    return true;
}

// Edits not yet saved are lost here, and an index held by a caller may name another entry
// afterwards.
bool clsScheduleAccess::Refresh() {
    if (loadEntries()) return true;
    entries_.clear();
    return false;
}

// The column Strobe is added when the table lacks it (looked up by name).
bool clsScheduleAccess::upgradeSchema() {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA table_info(Schedules)"))) return fail(q.lastError().text());
    bool any = false;
    while (q.next()) {
        any = true;
        if (q.value(1).toString().compare(QLatin1String("Strobe"), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (!any) return fail(QStringLiteral("The table Schedules does not exist."));
    QSqlQuery alter(db_);
    if (!alter.exec(QStringLiteral("ALTER TABLE Schedules ADD Strobe VarChar(1);")))
        return fail(alter.lastError().text());
    return true;
}

// Returns the new entry's index, or 0 when nothing was added or the entry can't be found in the
// list. Failures are shown in a message box as well as kept in error_.
int16_t clsScheduleAccess::Add() {
    if (!db_.isOpen()) return 0;
    const auto report = [this](const QString& what) -> int16_t {
        error_ = fromQString(what);
        MsgBox(error_, vbOKOnly);
        return 0;
    };
    if (!upgradeSchema()) return report(QString::fromStdString(error_));
    const Date now = nowDate();
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "INSERT INTO Schedules (Start_Date, Stop_Date, Start_Time, Stop_Time, Playfile_Name, "
        "Schedule_Comment, Pattern_Type, Pattern_Data, Target_Display, Status_code, Creator) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(date(now));
    q.addBindValue(date(now));
    q.addBindValue(date(now));
    // Dates count in days, so half an hour is 30 / 1440, about 0.0208.
    q.addBindValue(date(now + 30.0 / (24 * 60)));
    q.addBindValue(QString(""));
    q.addBindValue(QStringLiteral("No Comment"));
    q.addBindValue(0);
    q.addBindValue(0);
    q.addBindValue(text(currentDisplay_));
    q.addBindValue(0);
    q.addBindValue(QStringLiteral("LQ3.5"));
    if (!q.exec()) return report(q.lastError().text());
    bool ok = false;
    const qlonglong key = q.lastInsertId().toLongLong(&ok);
    if (!ok) return report(QStringLiteral("The new entry's key could not be read."));
    if (!loadEntries()) {
        entries_.clear();
        return report(QString::fromStdString(error_));
    }
    // Looked up by key, not taken as the last row: with no display set the list has no fixed
    // order, and past 32767 rows the new one may not be listed, which gives 0.
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ScheduleID == key) return static_cast<int16_t>(i + 1);
    return 0;
}

bool clsScheduleAccess::SaveRow(int16_t iRow) {
    // Nothing to save counts as success, so true does not prove that a row was written. An UPDATE
    // whose key is no longer in the table succeeds too.
    if (!db_.isOpen() || !inRange(iRow)) return true;
    // Needed before the UPDATE, which names the Strobe column.
    if (!upgradeSchema()) return false;
    const ScheduleEntry& e = entry(iRow);
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "UPDATE Schedules SET Start_Date = ?, Stop_Date = ?, Start_Time = ?, Stop_Time = ?, "
        "Playfile_Name = ?, Schedule_Comment = ?, Pattern_Type = ?, Pattern_Data = ?, "
        "Target_Display = ?, Status_code = ?, Creator = ?, PlayOrderFile_Name = ?, "
        "Priority_Level = ?, Strobe = ? WHERE ScheduleID = ?"));
    // Values are bound by position: the fourteen fields in the order of the SET list, then the
    // key. A new column needs its place in both.
    q.addBindValue(date(e.StartDate));
    q.addBindValue(date(e.stopDate));
    q.addBindValue(date(e.StartTime));
    q.addBindValue(date(e.stopTime));
    q.addBindValue(text(e.PlayfileName));
    q.addBindValue(text(e.ScheduleComment));
    q.addBindValue(e.PatternType);
    q.addBindValue(e.PatternData);
    q.addBindValue(text(e.TargetDisplay));
    q.addBindValue(e.StatusCode);
    q.addBindValue(text(e.Creator));
    q.addBindValue(text(e.PlayOrderFileName));
    q.addBindValue(e.Priority);
    q.addBindValue(e.StrobeOn ? QStringLiteral("1") : QStringLiteral("0"));
    q.addBindValue(e.ScheduleID);
    if (!q.exec()) return fail(q.lastError().text());
    return true;
}

bool clsScheduleAccess::Remove(int16_t iIndex) {
    if (!db_.isOpen() || !inRange(iIndex)) return true;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("DELETE FROM Schedules WHERE ScheduleID = ?"));
    q.addBindValue(entry(iIndex).ScheduleID);
    if (!q.exec()) return fail(q.lastError().text());
    // Later entries move down by one index, so a caller removing several should go from the
    // highest index to the lowest. If the delete failed, the list is left as it was.
    return Refresh();
}

bool clsScheduleAccess::Cancel(int16_t iIndex) {
    if (!db_.isOpen() || !inRange(iIndex)) return true;
    QSqlQuery q(db_);
    // Only the status is written and the row stays in the table. The reload then drops unsaved
    // edits of all entries, this one included.
    q.prepare(QStringLiteral("UPDATE Schedules SET Status_code = ? WHERE ScheduleID = ?"));
    q.addBindValue(static_cast<int32_t>(Status_Canceled));
    q.addBindValue(entry(iIndex).ScheduleID);
    if (!q.exec()) return fail(q.lastError().text());
    return Refresh();
}

bool clsScheduleAccess::Clear() {
    entries_.clear();
    if (!db_.isOpen()) return true;
    QSqlQuery q(db_);
    bool ok = false;
    // With no display set, this deletes the entries of all displays.
    if (currentDisplay_.empty()) {
        ok = q.exec(QStringLiteral("DELETE FROM Schedules"));
    } else {
        ok = q.prepare(
            QStringLiteral("DELETE FROM Schedules WHERE Target_Display = ? COLLATE NOCASE"));
        q.addBindValue(text(currentDisplay_));
        ok = ok && q.exec();
    }
    return ok || fail(q.lastError().text());
}

bool clsScheduleAccess::CreateFromDataFile(const std::string&) { return false; }

bool clsScheduleAccess::ExportScheduleDataFile(const std::string& sFileName) {
    return exportScheduleFile(sFileName, [](int16_t) { return true; });
}

bool clsScheduleAccess::exportScheduleFile(const std::string& sFileName,
                                           const std::function<bool(int16_t)>& include) {
    // Reads one setting as a 16-bit number and names it in error_ if that fails. The range is
    // tested before toInt16: 32767.4 passes and 32767.5 is refused. A missing setting takes the
    // fallback.
    const auto number = [this](const char* value, const char* fallback, int& out) {
        const std::string text = GetRegValue("Lumicue3", "OnBoardScheduler", value, fallback);
        const std::optional<double> n = parseNumber(text);
        if (!n || *n < -32768.5 || *n >= 32767.5) {
            error_ = std::string("The setting ") + value + " is not a number: \"" + text + "\"";
            return false;
        }
        out = toInt16(*n);
        return true;
    };
    int stayFor = 1, slice = 15;
    // Stops at the first bad setting, before anything is written, so error_ names that one.
    if (!number("StrobeStayFor", "1", stayFor) || !number("StrobeTimeSlice", "15", slice))
        return false;
    // Stores the value back in its converted form, which also puts the default of 15 into the
    // settings when none was there.
    SetRegValue("Lumicue3", "OnBoardScheduler", "StrobeTimeSlice", std::to_string(slice));
    std::vector<ScheduleEntry> chosen;
    // The filter gets the same 1-based index as the other members, and chosen entries keep their
    // list order.
    for (int16_t i = 1; i <= TotalScheduleEntries(); ++i)
        if (include(i)) chosen.push_back(entries_[static_cast<size_t>(i - 1)]);
    const std::string text = scheduleFileText(chosen, stayFor, slice);
    std::string why;
    if (!saveFileAtomically(toLocalPath(sFileName), text, &why)) {
        error_ = why;
        return false;
    }
    return true;
}

// Does not reload the list, so after changing rows this way the caller has to call Refresh to see
// them.
bool clsScheduleAccess::Execute(const std::string& strSQL) {
    if (!db_.isOpen()) return fail(QStringLiteral("No schedule database is open."));
    QSqlQuery q(db_);
    if (!q.exec(toQString(strSQL))) return fail(q.lastError().text());
    return true;
}

bool clsScheduleAccess::Execute(const std::string& strSQL, const std::vector<int32_t>& values) {
    if (!db_.isOpen()) return fail(QStringLiteral("No schedule database is open."));
    QSqlQuery q(db_);
    if (!q.prepare(toQString(strSQL))) return fail(q.lastError().text());
    // Bound in order to the question marks of the statement, one value for each.
    for (int32_t v : values) q.addBindValue(v);
    if (!q.exec()) return fail(q.lastError().text());
    return true;
}

// Commits only if body returns true. After a commit the list is not reloaded; after a rollback it
// is.
bool clsScheduleAccess::transaction(const std::function<bool()>& body) {
    if (!db_.isOpen()) return fail(QStringLiteral("No schedule database is open."));
    if (!db_.transaction()) return fail(db_.lastError().text());
    const bool done = body();
    if (done && db_.commit()) return true;
    // When body itself gave up, the text it left in error_ is kept. A commit error is read before
    // the rollback, which could replace it, and a failed rollback adds its text behind.
    if (done) error_ = fromQString(db_.lastError().text());
    if (!db_.rollback()) error_ += " " + fromQString(db_.lastError().text());
    // The list may show rows the rollback took away.
    if (!loadEntries()) entries_.clear();
    return false;
}

// An index out of range describes the neutral entry, and the test below likewise checks the time
// against it.
std::string clsScheduleAccess::GetRecurrenceDescription(int16_t iIndex) const {
    return recurrenceDescription(entry(iIndex));
}

bool clsScheduleAccess::IAmScheduledForThisPointInTime(int16_t iIndex, double dTimeAndDate) const {
    return scheduledAt(entry(iIndex), dTimeAndDate);
}

}  // namespace lumi::onboard
