// The scheduler database: the engine's read of 100,000 queued entries against
// the same query through the SQLite C API, and on PostgreSQL (when
// LUMI_TEST_PG names a server) through libpq; on SQLite, re-exporting
// 10,000 displays against their first export into an empty table, and
// queueing a batch of entries against the same rows written in one
// transaction.

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "scheduling/database/SchedulerDatabase.h"

namespace {

using namespace lumi;

// Times the database layer against baselines that do the same work without it, or against the
// layer's own first run. Each part of main works on a database of its own, which the layer opens
// and fills with displays first, because the direct writes need its tables and the display rows.
// The layer and its baseline then run as callables under the bench timers, and the timings go to
// bench::report. The engine reads must also agree on their row count before a figure is reported.
// Failures found by check and the exec helpers are thrown, and main catches none, so a failed step
// ends the run.
constexpr int kDisplays = 100;
constexpr int kEntries = 100000;
constexpr int kExported = 10000;
constexpr int kQueued = 500;

// Holds exactly one placeholder, the display manager's name, which postgresQuery relies on. The
// join drops entries without a matching display, and the WHERE clause drops those whose display is
// not enabled, so all 100,000 rows come back only if every display was exported enabled under that
// manager. Times are cast to text so that both engines hand them over as strings.
const char* const kEngineQuery =
    "SELECT p.ID, p.File_Name, p.Author, CAST(p.Date_Created AS TEXT), CAST(p.Start_Time AS TEXT), "
    "CAST(p.Stop_Time AS TEXT), p.Reoccurance_Code, p.Display_Name, p.User_Action, "
    "CAST(p.Sent_Time AS TEXT), "
    "CAST(p.Register_Time AS TEXT), p.OnDisplay, p.ReadyToGo, p.Play_Counter, p.PlayEntryNumber, "
    "s.DisplayID, s.Display_Type, s.Display_Height, s.Display_Width, s.Display_Address, "
    "s.Display_Location, "
    "s.ROM_Version, s.Max_Frame_Entries, s.Enabled, s.Display_Manager, s.ShowbyDefault, "
    "s.Default_Message, "
    "s.Default_PlayFile, s.CommPort, s.IPAddress, s.Baud_Rate, s.Telephone, s.DMStatus, s.Status, "
    "s.Schedule_Changed, CAST(s.LastUpdate AS TEXT), s.InstantMessage, s.IMonDisplay "
    "FROM PlayFileRegistry p JOIN SignList s ON lower(s.DisplayID) = lower(p.Display_Name) "
    "WHERE s.Enabled = 'Enabled' AND lower(s.Display_Manager) = lower(?) "
    "ORDER BY lower(p.Display_Name), p.Start_Time, p.ID";

void check(const DbStatus& s, const char* what) {
    if (!s.ok()) throw std::runtime_error(std::string(what) + ": " + s.text());
}

// Names are unique for any n, but the last part of the address wraps at 250: with 10,000 displays,
// "Display 0" and "Display 250" both get 10.0.0.0.
std::vector<SchedulerDisplayRecord> displayList(int n) {
    std::vector<SchedulerDisplayRecord> v;
    for (int i = 0; i < n; ++i) {
        SchedulerDisplayRecord r;
        r.name = "Display " + std::to_string(i);
        r.displayType = "3";
        r.height = 16;
        r.width = 96;
        r.displayIds = "1";
        r.commPort = "3001";
        r.ipAddress = "10.0.0." + std::to_string(i % 250);
        r.baudRate = "9600";
        r.connectionMethod = 2;
        v.push_back(r);
    }
    return v;
}

// A database holding the displays, every one enabled.
void makeDatabase(const std::string& file) {
    // The session is local, so it is destroyed on return, before the callers open the file again
    // by other means.
    SchedulerDatabase db;
    check(db.open(file), "open");
    check(db.exportDisplayList(displayList(kDisplays), ExportEnabled::EnableAll).status(),
          "export");
}

// The message is allocated by SQLite, so it is copied into a string before sqlite3_free releases
// it, and only then thrown.
void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Entries spread over the displays, written directly.
void fillEntries(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file);
    // One transaction around all the inserts; without it each row would be committed on its own,
    // which makes filling 100,000 rows very slow.
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, Start_Time, Stop_Time, "
        "Reoccurance_Code, Display_Name, User_Action) VALUES (?, 'bench', ?, ?, ?, 0, ?, 'Queued')",
        -1, &st, nullptr);
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "SHOW" + std::to_string(i) + ".LQ3";
        // The remainders keep every date valid: days run from 1 to 28, so they exist in each
        // month. Entry 61 starts at 2026-02-06 13:01 and stops at the same moment in 2027. The
        // text is 23 characters long, which fits the 32 bytes with its terminator.
        char start[32], stop[32];
        std::snprintf(start, sizeof start, "2026-%02d-%02d %02d:%02d:00.000", 1 + i % 12,
                      1 + i % 28, i % 24, i % 60);
        std::snprintf(stop, sizeof stop, "2027-%02d-%02d %02d:%02d:00.000", 1 + i % 12, 1 + i % 28,
                      i % 24, i % 60);
        // Entries go round the displays in turn, so each of the 100 gets 1,000.
        const std::string display = "Display " + std::to_string(i % kDisplays);
        // SQLITE_TRANSIENT makes SQLite copy the text at once. A reset keeps the bindings, so
        // without the copy the statement would still point at this pass's buffers after they are
        // gone, until the next pass binds new ones.
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, start, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, start, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, stop, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, display.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    // The statement has to be finalized before the close, since sqlite3_close refuses a connection
    // that still has statements.
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// The engine query through the C API, every column taken as the engine takes it.
std::size_t readDirectly(const std::string& file) {
    // Each call opens, prepares and closes again, so the baseline's time includes that work as
    // well as the rows.
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kEngineQuery, -1, &st, nullptr);
    // SQLITE_STATIC is enough here because a string literal outlives the statement.
    sqlite3_bind_text(st, 1, "Lumicue3 Display Scheduler", -1, SQLITE_STATIC);
    std::size_t rows = 0, bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // The text is asked for before its length: sqlite3_column_text may convert a number to
            // text, and sqlite3_column_bytes then gives the length of that text. Adding up the
            // lengths makes the loop use every value, and the sum shows later that the rows were
            // not empty.
            const unsigned char* t = sqlite3_column_text(st, c);
            if (t) bytes += static_cast<std::size_t>(sqlite3_column_bytes(st, c));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (bytes == 0) throw std::runtime_error("empty rows");
    return rows;
}

// The engine's read against `direct`, the same query without the layer.
void compareEngineRead(SchedulerDatabase& db, int rounds,
                       const std::function<std::size_t()>& direct, const std::string& engine) {
    // Both counts are set inside the timed callables and hold the last round's result. They are
    // checked after the timing against each other and against kEntries, so two reads that miss the
    // same rows fail too.
    std::size_t got = 0, rows = 0;
    const auto t = bench::compare(
        rounds,
        [&] {
            auto entries = db.engineEntries("Lumicue3 Display Scheduler");
            check(entries.status(), "engine read");
            got = entries->size();
        },
        [&] { rows = direct(); });
    if (got != rows || got != kEntries) throw std::runtime_error("the two reads disagree");
    bench::report("engine read of 100,000 queued entries (" + engine + "), s", t.path, t.baseline,
                  "s", 1.3);
}

// PostgreSQL: the same query with its placeholder numbered.
std::string postgresQuery() {
    std::string q = kEngineQuery;
    // Replaces the first '?' only, so a second placeholder in kEngineQuery would reach libpq
    // unnumbered. The value is then sent as parameter 1.
    q.replace(q.find('?'), 1, "$1");
    return q;
}

// Owns one libpq connection and closes it in the destructor; copying is disabled because two
// owners would finish the same connection twice.
class PgConnection {
  public:
    explicit PgConnection(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK)
            throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(c_));
    }
    ~PgConnection() { PQfinish(c_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    void exec(const std::string& sql) {
        PGresult* r = PQexec(c_, sql.c_str());
        // Only commands without a result set pass: a SELECT reports PGRES_TUPLES_OK and would be
        // thrown as an error. The error text belongs to the connection, not the result, so it can
        // still be read after PQclear.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok) throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(c_));
    }
    PGconn* get() const { return c_; }

  private:
    PGconn* c_;
};

// Entries spread over the displays, written by the server in one statement.
void fillEntries(PgConnection& db) {
    // Builds the same names, dates and display spread as the SQLite version, from the same
    // remainders. generate_series includes its upper bound, hence kEntries - 1 for numbers 0 to
    // 99,999.
    db.exec(
        "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, Start_Time, Stop_Time, "
        "Reoccurance_Code, Display_Name, User_Action) "
        "SELECT 'SHOW' || i || '.LQ3', 'bench', t, t, t + interval '1 year', 0, "
        "'Display ' || (i % " +
        std::to_string(kDisplays) +
        "), 'Queued' FROM (SELECT i, make_timestamp(2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60, "
        "0) AS t FROM generate_series(0, " +
        std::to_string(kEntries - 1) + ") AS i) g");
}

// The engine query through libpq, every value taken as text.
std::size_t readDirectly(PgConnection& db, const std::string& query) {
    const char* engine = "Lumicue3 Display Scheduler";
    // With no types given the server infers the parameter's type, and with no lengths or formats
    // the value is read as null-terminated text. The final 0 asks for text results. The whole
    // result is in client memory before the loop starts.
    PGresult* r = PQexecParams(db.get(), query.c_str(), 1, nullptr, &engine, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        throw std::runtime_error(std::string("PostgreSQL: ") + PQerrorMessage(db.get()));
    }
    const int rows = PQntuples(r), columns = PQnfields(r);
    std::size_t bytes = 0;
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < columns; ++c)
            if (!PQgetisnull(r, i, c)) bytes += static_cast<std::size_t>(PQgetlength(r, i, c));
    PQclear(r);
    if (bytes == 0) throw std::runtime_error("empty rows");
    return static_cast<std::size_t>(rows);
}

// The engine read on PostgreSQL, in a schema of its own dropped at the end.
void postgresRead(const std::string& base, int rounds) {
    // The process number keeps benchmarks running at the same time on one machine out of each
    // other's schema.
    const std::string schema = "lumi_bench_" + std::to_string(::getpid());
    PgConnection admin(base);
    admin.exec("SET client_min_messages TO WARNING");
    admin.exec("CREATE SCHEMA " + schema);
    // Declared after admin and before the other two connections, so on return those close first
    // and the schema is dropped while admin is still open. It calls PQexec directly because
    // PgConnection::exec throws, and an exception leaving a destructor would terminate the
    // program.
    struct Drop {
        PgConnection& c;
        const std::string& schema;
        ~Drop() {
            PGresult* r = PQexec(c.get(), ("DROP SCHEMA " + schema + " CASCADE").c_str());
            PQclear(r);
        }
    } drop{admin, schema};

    const std::string sep = base.find('?') == std::string::npos ? "?" : "&";
    const std::string location = base + sep + "options=-c%20search_path%3D" + schema;
    SchedulerDatabase db;
    check(db.open(location), "open");
    check(db.exportDisplayList(displayList(kDisplays), ExportEnabled::EnableAll).status(),
          "export");
    // admin was connected with the plain base, so it needs the path set by hand before the
    // unqualified INSERT and ANALYZE.
    admin.exec("SET search_path TO " + schema);
    fillEntries(admin);
    // Gives the planner current statistics after the bulk insert, so that neither read is planned
    // from guesses about nearly empty tables.
    admin.exec("ANALYZE PlayFileRegistry, SignList");

    const std::string query = postgresQuery();
    PgConnection direct(location);
    compareEngineRead(
        db, rounds, [&] { return readDirectly(direct, query); }, "PostgreSQL");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    bench::ScopedHome home;
    const std::string folder = (home.root() / "data").string() + "/";

    // Engine read.
    {
        const std::string file = folder + "read.db";
        makeDatabase(file);
        fillEntries(file);
        SchedulerDatabase db;
        check(db.open(file), "open");
        compareEngineRead(
            db, rounds, [&] { return readDirectly(file); }, "SQLite");
    }

    // Engine read on PostgreSQL.
    {
        const char* pg = std::getenv("LUMI_TEST_PG");
        if (pg && *pg)
            postgresRead(pg, rounds);
        else
            std::printf("%-58s skipped: LUMI_TEST_PG is not set\n",
                        "engine read of 100,000 queued entries (PostgreSQL), s");
        std::fflush(stdout);
    }

    // Re-export against the first export.
    {
        const auto list = displayList(kExported);
        std::vector<double> first, again;
        for (int r = 0; r < rounds; ++r) {
            // A new file for each round keeps the first export a true one into an empty table; the
            // second then finds all 10,000 displays present. Opening stays outside both timings.
            const std::string file = folder + "export" + std::to_string(r) + ".db";
            SchedulerDatabase db;
            check(db.open(file), "open");
            first.push_back(bench::seconds([&] {
                check(db.exportDisplayList(list, ExportEnabled::KeepExistingNewDisabled).status(),
                      "export");
            }));
            again.push_back(bench::seconds([&] {
                check(db.exportDisplayList(list, ExportEnabled::KeepExistingNewDisabled).status(),
                      "re-export");
            }));
        }
        bench::report("re-export of 10,000 displays (SQLite), s", bench::median(again),
                      bench::median(first), "s", 1.5);
    }

    // Queueing: a batch of entries through the database, against the same
    // rows written in one transaction.
    {
        const std::string file = folder + "queue.db";
        makeDatabase(file);
        SchedulerDatabase db;
        check(db.open(file), "open");
        // Shared by both callables and never reset, so no file name comes up twice in any round;
        // the Q and R prefixes tell the two writers apart.
        int n = 0;
        const auto t = bench::compare(
            rounds,
            [&] {
                std::vector<NewScheduleEntry> batch;
                for (int i = 0; i < kQueued; ++i) {
                    NewScheduleEntry e;
                    e.fileName = "Q" + std::to_string(n++) + ".LQ3";
                    // 500 entries over 100 displays give each display five in a batch.
                    e.displayName = "Display " + std::to_string(i % kDisplays);
                    e.startTime = std::chrono::system_clock::now();
                    e.stopTime = e.startTime + std::chrono::hours(24);
                    batch.push_back(e);
                }
                check(db.queueEntries(batch, QueueMode::OverwriteAll).status(), "queue");
            },
            [&] {
                sqlite3* raw = nullptr;
                sqlite3_open(file.c_str(), &raw);
                // The layer's session stays open on the same file, so the raw connection waits up
                // to five seconds for a lock instead of failing at once. BEGIN IMMEDIATE then
                // takes the write lock before the first insert.
                sqlite3_busy_timeout(raw, 5000);
                exec(raw, "BEGIN IMMEDIATE");
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(
                    raw,
                    "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, Start_Time, "
                    "Stop_Time, Reoccurance_Code, Display_Name, User_Action) VALUES (?, 'bench', "
                    "'2026-01-01 00:00:00.000', '2026-01-01 00:00:00.000', '2026-01-02 "
                    "00:00:00.000', "
                    "0, ?, 'Queued')",
                    -1, &st, nullptr);
                sqlite3_stmt* mark = nullptr;
                sqlite3_prepare_v2(raw,
                                   "UPDATE SignList SET Schedule_Changed = TRUE, LastUpdate = "
                                   "'2026-01-01 00:00:00.000' WHERE lower(DisplayID) = lower(?)",
                                   -1, &mark, nullptr);
                // The display's row is updated once per entry, not once per display, so each
                // display is marked five times in a batch.
                for (int i = 0; i < kQueued; ++i) {
                    const std::string name = "R" + std::to_string(n++) + ".LQ3";
                    const std::string display = "Display " + std::to_string(i % kDisplays);
                    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 2, display.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(st);
                    sqlite3_reset(st);
                    sqlite3_bind_text(mark, 1, display.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(mark);
                    sqlite3_reset(mark);
                }
                sqlite3_finalize(st);
                sqlite3_finalize(mark);
                exec(raw, "COMMIT");
                sqlite3_close(raw);
            });
        bench::report("queueing 500 entries as one batch (SQLite), s", t.path, t.baseline, "s",
                      1.5);
    }
    return 0;
}
