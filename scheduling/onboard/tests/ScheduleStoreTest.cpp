/*
 * Runs the schedule store against real SQLite files in a temporary folder. A helper class creates
 * each file and looks into it over a connection of its own, so a test can compare what the store
 * holds in memory with what reached the table. The usual order is to give the store its database
 * path, choose a display, which loads that display's rows, and then work on them by an index that
 * starts at 1. Setters change the list only; SaveRow carries a row to the file. Message boxes are
 * recorded, so tests can check both the messages and their absence.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <string>

#include "platform/MessageBox.h"
#include "scheduling/onboard/clsScheduleAccess.h"

using namespace lumi;
using namespace lumi::onboard;

namespace {

// Compared word for word for a bad path, and also used to tell that message from the database
// error shown for a junk file.
const char* const kInvalid =
    "Invalid Display Database! Please make sure you have chosen a valid one.";

// A schedule database file as users have them: with or without Strobe, and
// one further column the store leaves alone.
class ScheduleFile {
  public:
    // Creates the table and closes the file again, so the store finds it as an existing database.
    // A firstKey above 1 sets the key that the first inserted row will get.
    ScheduleFile(const QString& path, bool withStrobe, long long firstKey = 1) : path_(path) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        QString sql =
            "CREATE TABLE Schedules (ScheduleID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "Target_Display VARCHAR(255), Playfile_Name VARCHAR(255), PlayOrderFile_Name "
            "VARCHAR(50), "
            "Schedule_Comment VARCHAR(255), Start_Date DATETIME, Stop_Date DATETIME, Start_Time "
            "DATETIME, "
            "Stop_Time DATETIME, Pattern_Type INTEGER, Pattern_Data INTEGER, Status_code INTEGER, "
            "Creator VARCHAR(50), Priority_Level INTEGER, Last_Upload DATETIME";
        sql += withStrobe ? ", Strobe VARCHAR(1))" : ")";
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        if (firstKey > 1) {
            // SQLite creates sqlite_sequence along with the first AUTOINCREMENT table and keeps
            // the last key used in it. Schedules has no row there until something is inserted,
            // hence an INSERT and not an UPDATE. For a first key of 40000 the stored number is
            // 39999.
            EXPECT_TRUE(
                q.exec(QString("INSERT INTO sqlite_sequence (name, seq) VALUES ('Schedules', %1)")
                           .arg(firstKey - 1)));
        }
        db.close();
        // The handle has to be let go before the connection is removed, because Qt warns that a
        // connection is still in use while a copy of it exists.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("fixture");
    }

    // Opens the file for one call of f and closes it afterwards. Calls must not be nested, since
    // they share the connection name "fixture". f has to return a value, and one that stays valid
    // once the connection is gone; a query made inside f ends with it, before the close.
    template <typename F>
    auto withDb(F f) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path_);
        EXPECT_TRUE(db.open());
        auto result = f(db);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("fixture");
        return result;
    }

    // Adds a row directly; returns its key.
    long long insert(const std::string& display, const std::string& playfile, int status = 0,
                     const char* strobe = nullptr) {
        return withDb([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            // Without a strobe value the column is left out of the statement, so the insert also
            // works on a table that lacks it, and leaves NULL in one that has it. The stop date is
            // given without a time on purpose, and the times sit on day 0, 30 December 1899, so
            // they load as pure fractions of a day.
            q.prepare(
                QString(
                    "INSERT INTO Schedules (Target_Display, Playfile_Name, Start_Date, Stop_Date, "
                    "Start_Time, Stop_Time, Pattern_Type, Pattern_Data, Status_code, Creator, "
                    "Priority_Level%1) VALUES (?, ?, '2025-03-01 00:00:00', '2025-03-31', "
                    "'1899-12-30 08:00:00', '1899-12-30 17:00:00', 2, 62, ?, 'test', 3%2)")
                    .arg(strobe ? ", Strobe" : "", strobe ? ", ?" : ""));
            // Values are bound by position and must follow the order of the question marks; the
            // optional strobe comes last, as %2 does in the statement.
            q.addBindValue(QString::fromStdString(display));
            q.addBindValue(QString::fromStdString(playfile));
            q.addBindValue(status);
            if (strobe) q.addBindValue(QString(strobe));
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            return q.lastInsertId().toLongLong();
        });
    }

    QVariant value(const QString& sql) {
        return withDb([&](QSqlDatabase& db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
            // An empty result gives an invalid QVariant, which toInt would turn into 0.
            return q.next() ? q.value(0) : QVariant();
        });
    }

    int columns() {
        return withDb([&](QSqlDatabase& db) { return db.record("Schedules").count(); });
    }

    std::string path() const { return path_.toStdString(); }

  private:
    QString path_;
};

// Gives each test its own folder and its own record of message boxes. Both outlive the locals of
// the test body, so the stores are gone before the folder is deleted.
class ScheduleStore : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    ScopedScriptedMessageBoxes boxes;
    QString file(const char* name) { return dir.filePath(name); }
};

}  // namespace

TEST_F(ScheduleStore, LoadsOnlyTheCurrentDisplaysRowsByKey) {
    ScheduleFile f(file("my schedule.mdb"), true);
    const long long a = f.insert("Lobby", "a.txt");
    f.insert("Lobby's Sign", "quoted.txt", 0, "1");
    const long long c = f.insert("Lobby", "c.txt", 1, "0");
    f.insert("Hall", "h.txt");

    clsScheduleAccess store;
    store.CurrentDisplay("Lobby");  // before the database: nothing yet
    EXPECT_EQ(store.TotalScheduleEntries(), 0);
    store.DisplayDatabaseLocation(f.path());
    EXPECT_TRUE(boxes->shown().empty());
    // The display name must match as a whole: "Lobby's Sign" and "Hall" stay out, and the two
    // Lobby rows come in key order although another row was inserted between them.
    ASSERT_EQ(store.TotalScheduleEntries(), 2);
    EXPECT_EQ(store.ScheduleID(1), a);
    EXPECT_EQ(store.ScheduleID(2), c);
    EXPECT_EQ(store.PlayfileName(2), "c.txt");
    EXPECT_EQ(store.StatusCode(2), 1);
    EXPECT_EQ(store.PatternType(1), 2);
    EXPECT_EQ(store.PatternData(1), 62);
    EXPECT_EQ(store.Priority(1), 3);
    EXPECT_EQ(store.Creator(1), "test");
    EXPECT_DOUBLE_EQ(store.StartDate(1), makeDate(2025, 3, 1));
    // Stored as a date without a time, which must read as midnight.
    EXPECT_DOUBLE_EQ(store.stopDate(1), makeDate(2025, 3, 31));
    EXPECT_DOUBLE_EQ(store.StartTime(1), makeDate(1899, 12, 30, 8, 0));
    EXPECT_FALSE(store.StrobeOn(1));  // no value: false
    EXPECT_EQ(store.GetRecurrenceDescription(1), "Weekly: - M T W R F - ");
    EXPECT_TRUE(store.IAmScheduledForThisPointInTime(1, makeDate(2025, 3, 5, 12, 0)));

    // The apostrophe must reach the query as part of the name and not end a string in it. Changing
    // the display replaces the list at once.
    store.CurrentDisplay("Lobby's Sign");
    ASSERT_EQ(store.TotalScheduleEntries(), 1);
    EXPECT_EQ(store.PlayfileName(1), "quoted.txt");
    EXPECT_TRUE(store.StrobeOn(1));

    store.CurrentDisplay("");  // every row
    EXPECT_EQ(store.TotalScheduleEntries(), 4);
}

TEST_F(ScheduleStore, QuotedDisplayNameClearsAndReloadsItsOwnRowsOnly) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt");
    f.insert("Lobby's Sign", "b.txt");
    f.insert("Lobby's Sign", "c.txt");
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby's Sign");
    ASSERT_EQ(store.TotalScheduleEntries(), 2);
    ASSERT_TRUE(store.Clear());
    EXPECT_EQ(store.TotalScheduleEntries(), 0);
    // Loads the list again from the file, which shows that Clear deleted the rows there and did
    // not merely empty the list.
    ASSERT_TRUE(store.Refresh());
    EXPECT_EQ(store.TotalScheduleEntries(), 0);
    EXPECT_EQ(f.value("SELECT count(*) FROM Schedules").toInt(), 1);
    EXPECT_EQ(f.value("SELECT Target_Display FROM Schedules").toString(), "Lobby");
}

TEST_F(ScheduleStore, MissingFileOrFolderGivesTheMessageAndAnEmptyList) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt");
    // The bad paths are an empty one, a file that does not exist and a folder. Each pass first
    // loads a good database, so the test can see that a bad path closes it and empties the list.
    for (const std::string& bad :
         {std::string(), (dir.path() + "/gone.mdb").toStdString(), dir.path().toStdString()}) {
        SCOPED_TRACE(bad);
        clsScheduleAccess store;
        store.DisplayDatabaseLocation(f.path());
        store.CurrentDisplay("Lobby");
        ASSERT_EQ(store.TotalScheduleEntries(), 1);
        // Drops what earlier passes recorded, as the box record is shared by the whole loop and
        // exactly one message is expected.
        boxes->clear();
        store.DisplayDatabaseLocation(bad);
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->shown()[0].prompt, kInvalid);
        EXPECT_EQ(boxes->shown()[0].title, "Bad Data base - Current dataset now closed");
        EXPECT_EQ(boxes->shown()[0].style, vbInformation);
        EXPECT_EQ(store.TotalScheduleEntries(), 0);
        EXPECT_FALSE(store.isOpen());
        EXPECT_EQ(store.DisplayDatabaseLocation(), f.path());  // keeps the old path
        // Indexes start at 1, so 0 means that no row was added.
        EXPECT_EQ(store.Add(), 0);
        // The old path is still reported here, but the connection is closed. The row count after
        // the loop proves that this DELETE did not reach the old file.
        EXPECT_FALSE(store.Execute("DELETE FROM Schedules"));
        EXPECT_FALSE(store.errorText().empty());
    }
    EXPECT_EQ(f.value("SELECT count(*) FROM Schedules").toInt(), 1);
}

TEST_F(ScheduleStore, FileThatIsNoDatabaseShowsItsErrorAndStaysClosed) {
    const QString path = file("schedule.mdb");
    {
        QFile junk(path);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        // SQLite does not read the file header when it opens a file, only on first access. The
        // junk therefore shows up as a database error once the store reads from it, not as a bad
        // path.
        junk.write(QByteArray(4096, 'x'));
    }
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(path.toStdString());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt, kInvalid);
    EXPECT_FALSE(boxes->shown()[0].prompt.empty());
    EXPECT_FALSE(store.isOpen());
    EXPECT_EQ(store.TotalScheduleEntries(), 0);
}

TEST_F(ScheduleStore, IndexOutsideTheListIsNeutral) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt", 1);
    f.insert("Lobby", "b.txt", 1);
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby");
    // Covers the index below the first, the one just past the end and a negative one.
    for (int16_t i : {int16_t(0), int16_t(3), int16_t(-1)}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store.ScheduleID(i), 0);
        EXPECT_EQ(store.PlayfileName(i), "");
        EXPECT_EQ(store.StatusCode(i), 0);
        EXPECT_DOUBLE_EQ(store.StartDate(i), 0);
        EXPECT_FALSE(store.StrobeOn(i));
        EXPECT_EQ(store.Priority(i), 0);
        // The neutral pattern type reads as daily, yet the entry must not play at any real date,
        // as its own dates are 0.
        EXPECT_EQ(store.GetRecurrenceDescription(i), "Daily: All day continuous");
        EXPECT_FALSE(store.IAmScheduledForThisPointInTime(i, makeDate(2025, 3, 5, 12, 0)));
        store.PlayfileName(i, "x.txt");
        store.StatusCode(i, 3);
        store.StrobeOn(i, true);
        EXPECT_EQ(store.PlayfileName(i), "");
        // An index without a row counts as nothing to do, and these calls report success, so true
        // does not prove that a row was changed.
        EXPECT_TRUE(store.Remove(i));
        EXPECT_TRUE(store.Cancel(i));
        EXPECT_TRUE(store.SaveRow(i));
    }
    EXPECT_EQ(store.TotalScheduleEntries(), 2);
    // Both rows still have status 1, so neither the setter nor Cancel fell back to a neighbouring
    // row.
    EXPECT_EQ(f.value("SELECT count(*) FROM Schedules WHERE Status_code = 1").toInt(), 2);
    EXPECT_EQ(store.PlayfileName(1), "a.txt");
}

TEST_F(ScheduleStore, CancelWritesCanceledWhateverTheStatus) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt", Status_Loaded);
    const long long b = f.insert("Lobby", "b.txt", Status_Cancel_Loaded);
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby");
    // Cancel saves by itself, with no SaveRow after it. It does not look at the old status: even
    // an entry in Status_Cancel_Loaded goes back to Status_Canceled, stored as 2.
    ASSERT_TRUE(store.Cancel(1));
    ASSERT_TRUE(store.Cancel(2));
    EXPECT_EQ(store.StatusCode(1), Status_Canceled);
    EXPECT_EQ(store.StatusCode(2), Status_Canceled);
    EXPECT_EQ(
        f.value(QString("SELECT Status_code FROM Schedules WHERE ScheduleID = %1").arg(b)).toInt(),
        2);
}

TEST_F(ScheduleStore, AddMakesTheDefaultRowAndFindsAKeyAbove32767) {
    ScheduleFile f(file("schedule.mdb"), true, 40000);
    f.insert("Lobby", "first.txt");
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby's Sign");
    // The existing row has key 40000, so the new one gets 40001. That does not fit the 16-bit
    // index type, so keys must be held in a wider type and must not be confused with the index
    // that Add returns.
    const int16_t i = store.Add();
    ASSERT_EQ(i, 1);
    EXPECT_EQ(store.ScheduleID(i), 40001);
    EXPECT_EQ(store.TargetDisplay(i), "Lobby's Sign");
    EXPECT_EQ(store.ScheduleComment(i), "No Comment");
    EXPECT_EQ(store.Creator(i), "LQ3.5");
    EXPECT_EQ(store.PatternType(i), 0);
    EXPECT_EQ(store.StatusCode(i), 0);
    // A new entry lasts 30 minutes, 30/1440 of a day; the tolerance is one second.
    EXPECT_NEAR(store.stopTime(i) - store.StartTime(i), 30.0 / 1440, 1.0 / 86400);
    // Add leaves the strobe column NULL, which loads as false.
    EXPECT_TRUE(f.value("SELECT Strobe FROM Schedules WHERE ScheduleID = 40001").isNull());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(ScheduleStore, EmptyCurrentDisplayAddsARowWithoutDisplay) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt");
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    ASSERT_EQ(store.TotalScheduleEntries(), 1);
    // No display was chosen, so the list holds every row and the new one lands behind the Lobby
    // row, at index 2.
    const int16_t i = store.Add();
    ASSERT_EQ(i, 2);
    EXPECT_EQ(store.TargetDisplay(i), "");
}

TEST_F(ScheduleStore, SaveRowWritesEveryFieldAndKeepsTheList) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt");
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby");
    // The apostrophes here and the SQL text in the comment below must be stored as plain
    // characters. If they were pasted into the statement, the save would fail or do damage.
    store.PlayfileName(1, "C:\\Shows\\O'Brien's.txt");
    store.ScheduleComment(1, "it's; DROP TABLE Schedules; --");
    store.StartDate(1, makeDate(2027, 2, 1));
    store.stopDate(1, makeDate(2027, 2, 28));
    store.StartTime(1, makeDate(2027, 2, 1, 6, 15));
    store.stopTime(1, makeDate(2027, 2, 28, 23, 45));
    store.PatternType(1, 8);
    store.PatternData(1, 3097);
    store.StatusCode(1, 1);
    store.Creator(1, "me");
    store.PlayOrderFileName(1, "PO00001.INI");
    store.Priority(1, 9);
    store.StrobeOn(1, true);
    // Moves the row to another display. It stays in this store's list after saving, because
    // SaveRow does not load the list again.
    store.TargetDisplay(1, "Hall");
    ASSERT_TRUE(store.SaveRow(1));
    EXPECT_EQ(store.TotalScheduleEntries(), 1);  // not reloaded

    // A second store has only the file to read from, so matching values prove that SaveRow wrote
    // them and that they survive the conversion to stored text and back.
    clsScheduleAccess again;
    again.DisplayDatabaseLocation(f.path());
    again.CurrentDisplay("Hall");
    ASSERT_EQ(again.TotalScheduleEntries(), 1);
    EXPECT_EQ(again.PlayfileName(1), "C:\\Shows\\O'Brien's.txt");
    EXPECT_EQ(again.ScheduleComment(1), "it's; DROP TABLE Schedules; --");
    EXPECT_DOUBLE_EQ(again.StartDate(1), makeDate(2027, 2, 1));
    EXPECT_DOUBLE_EQ(again.stopDate(1), makeDate(2027, 2, 28));
    EXPECT_DOUBLE_EQ(again.StartTime(1), makeDate(2027, 2, 1, 6, 15));
    EXPECT_DOUBLE_EQ(again.stopTime(1), makeDate(2027, 2, 28, 23, 45));
    EXPECT_EQ(again.PatternType(1), 8);
    EXPECT_EQ(again.PatternData(1), 3097);
    EXPECT_EQ(again.StatusCode(1), 1);
    EXPECT_EQ(again.Creator(1), "me");
    EXPECT_EQ(again.PlayOrderFileName(1), "PO00001.INI");
    EXPECT_EQ(again.Priority(1), 9);
    EXPECT_TRUE(again.StrobeOn(1));
    EXPECT_EQ(f.value("SELECT Strobe FROM Schedules").toString(), "1");
}

TEST_F(ScheduleStore, TableWithoutStrobeGetsItOnFirstAddOrSave) {
    for (bool viaAdd : {true, false}) {
        SCOPED_TRACE(viaAdd);
        // Each pass needs a file of its own, since the first one leaves behind a table that
        // already has the column.
        const QString path = file(viaAdd ? "a_schedule.mdb" : "s_schedule.mdb");
        ScheduleFile f(path, false);
        f.insert("Lobby", "a.txt");
        EXPECT_EQ(f.columns(), 15);
        clsScheduleAccess store;
        store.DisplayDatabaseLocation(f.path());
        store.CurrentDisplay("Lobby");
        ASSERT_EQ(store.TotalScheduleEntries(), 1);
        // Loading must cope with the missing column; the field then stays false.
        EXPECT_FALSE(store.StrobeOn(1));
        if (viaAdd) {
            EXPECT_EQ(store.Add(), 2);
        } else {
            store.StrobeOn(1, true);
            ASSERT_TRUE(store.SaveRow(1));
            EXPECT_EQ(f.value("SELECT Strobe FROM Schedules").toString(), "1");
        }
        // The 15 original columns plus Strobe, added without any message to the user.
        EXPECT_EQ(f.columns(), 16);
        EXPECT_TRUE(boxes->shown().empty());
    }
}

TEST_F(ScheduleStore, StrobeIsAddedByNameNotByColumnCount) {
    // Sixteen columns without Strobe: still lacks it.
    const QString path = file("schedule.mdb");
    ScheduleFile f(path, false);
    ASSERT_TRUE(f.value("SELECT 1").isValid());
    {
        clsScheduleAccess store;
        store.DisplayDatabaseLocation(f.path());
        // Brings the table to 16 columns, the same number as a complete one, so a check that
        // merely counted columns would take Strobe as present.
        ASSERT_TRUE(store.Execute("ALTER TABLE Schedules ADD Notes VarChar(20)"));
    }
    EXPECT_EQ(f.columns(), 16);
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    ASSERT_EQ(store.Add(), 1);
    // 16 columns plus Strobe. Saving and reading the value below shows that the added column is
    // the one in use.
    EXPECT_EQ(f.columns(), 17);
    store.StrobeOn(1, true);
    ASSERT_TRUE(store.SaveRow(1));
    EXPECT_EQ(f.value("SELECT Strobe FROM Schedules").toString(), "1");
}

TEST_F(ScheduleStore, RemoveDeletesItsRowAndReloads) {
    ScheduleFile f(file("schedule.mdb"), true);
    f.insert("Lobby", "a.txt");
    const long long b = f.insert("Lobby", "b.txt");
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby");
    ASSERT_TRUE(store.Remove(1));
    ASSERT_EQ(store.TotalScheduleEntries(), 1);
    // The second row has moved up to index 1, so an index kept from before a Remove may point at
    // another entry.
    EXPECT_EQ(store.ScheduleID(1), b);
    EXPECT_FALSE(store.CreateFromDataFile("x.dat"));
}

TEST_F(ScheduleStore, UnreadableValuesLeaveTheirFieldsAndLoadingGoesOn) {
    ScheduleFile f(file("schedule.mdb"), true);
    const long long a = f.insert("Lobby", "a.txt");
    f.insert("Lobby", "b.txt");
    {
        clsScheduleAccess store;
        store.DisplayDatabaseLocation(f.path());
        // SQLite keeps text that it can't convert even in an INTEGER column, so a file can really
        // hold such values. The row must still load, with 0 in the three affected fields and its
        // other fields intact, and the row after it must load as well.
        ASSERT_TRUE(
            store.Execute("UPDATE Schedules SET Pattern_Data = 'many', Start_Date = 'soon', "
                          "Priority_Level = NULL WHERE ScheduleID = " +
                          std::to_string(a)));
    }
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby");
    ASSERT_EQ(store.TotalScheduleEntries(), 2);
    EXPECT_EQ(store.PatternData(1), 0);
    EXPECT_DOUBLE_EQ(store.StartDate(1), 0);
    EXPECT_EQ(store.Priority(1), 0);
    EXPECT_EQ(store.PatternType(1), 2);
    EXPECT_EQ(store.PatternData(2), 62);
}

TEST_F(ScheduleStore, FailedTransactionLeavesNoRowBehind) {
    ScheduleFile f(file("schedule.mdb"), true);
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(f.path());
    store.CurrentDisplay("Lobby");
    // The callback's result decides the outcome: false undoes everything done inside it. Add and
    // SaveRow succeed here, and the insert into a missing table then fails, so the test covers the
    // undoing of work that had already been written.
    const bool saved = store.transaction([&] {
        const int16_t i = store.Add();
        if (i == 0) return false;
        store.PlayfileName(i, "a.txt");
        if (!store.SaveRow(i)) return false;
        return store.Execute("INSERT INTO NoSuchTable VALUES (1)");
    });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(store.errorText().empty());
    // The list has to lose the row too, or it would show an entry that the table does not have.
    EXPECT_EQ(store.TotalScheduleEntries(), 0);
    EXPECT_EQ(f.value("SELECT count(*) FROM Schedules").toInt(), 0);

    // A rolled back transaction must not block the next one: the same store adds and saves a row
    // here, and this time it stays.
    ASSERT_TRUE(store.transaction([&] {
        const int16_t i = store.Add();
        store.PlayfileName(i, "b.txt");
        return i != 0 && store.SaveRow(i);
    }));
    EXPECT_EQ(f.value("SELECT Playfile_Name FROM Schedules").toString(), "b.txt");
}
