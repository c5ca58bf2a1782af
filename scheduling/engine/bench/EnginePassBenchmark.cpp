// The engine's pass over 100,000 entries of 100 displays, all due and already
// shown (nothing is sent), against one read of all of them with their display
// rows through the SQLite C API, and on PostgreSQL (when LUMI_TEST_PG names a
// server) through libpq.

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/RegAccess.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/engine/SchedulerEngine.h"

namespace {

using namespace lumi;
using namespace lumi::engine;

// Times a scheduler pass that finds nothing to send against a plain read of the same rows. The
// tables and display rows are made through SchedulerDatabase, the entries are inserted directly as
// already shown, and compare then runs an engine and a baseline on that database. Both baselines
// use kRead and group the ids by display. NoLink counts the sends, and any send ends the run with
// an error. The PostgreSQL part works in a schema of its own, dropped at the end.
constexpr int kDisplays = 100;
// Spread evenly over the displays: 100,000 entries on 100 displays make 1,000 for each.
constexpr int kEntries = 100000;
constexpr const char* kEngine = "Lumicue3 Display Scheduler";

// The readers rely on this order: column 0 is the entry's id and column 7 the display name they
// group by. Dates are cast so that both databases hand them over as text.
#define COLUMNS                                                                                    \
    "p.ID, p.File_Name, p.Author, CAST(p.Date_Created AS TEXT), CAST(p.Start_Time AS TEXT), "      \
    "CAST(p.Stop_Time AS TEXT), p.Reoccurance_Code, p.Display_Name, p.User_Action, "               \
    "CAST(p.Sent_Time AS TEXT), CAST(p.Register_Time AS TEXT), p.OnDisplay, p.ReadyToGo, "         \
    "p.Play_Counter, p.PlayEntryNumber, s.DisplayID, s.Display_Type, s.Display_Height, "           \
    "s.Display_Width, s.Display_Address, s.Display_Location, s.ROM_Version, s.Max_Frame_Entries, " \
    "s.Enabled, s.Display_Manager, s.ShowbyDefault, s.Default_Message, s.Default_PlayFile, "       \
    "s.CommPort, s.IPAddress, s.Baud_Rate, s.Telephone, s.DMStatus, s.Status, "                    \
    "s.Schedule_Changed, CAST(s.LastUpdate AS TEXT), s.InstantMessage, s.IMonDisplay"
// Holds the query's only parameter, bound to kEngine. The name is compared in lower case on both
// sides.
#define ENGINE_ROWS "s.Enabled = 'Enabled' AND lower(s.Display_Manager) = lower(?)"

// One read of every entry of the engine's displays, in the order the engine reads.
const char* const kRead =
    "SELECT " COLUMNS
    " FROM PlayFileRegistry p JOIN SignList s ON lower(s.DisplayID) = lower(p.Display_Name) "
    "WHERE " ENGINE_ROWS " ORDER BY lower(p.Display_Name), p.Start_Time, p.ID";
// Turns a failed status into an exception, which main reports before it returns 1.
void check(const DbStatus& s, const char* what) {
    if (!s.ok()) throw std::runtime_error(std::string(what) + ": " + s.text());
}

// Names run from "Display 0" to "Display 99". The inserted entries must use the same names,
// because kRead joins the two tables on them.
std::vector<SchedulerDisplayRecord> displayList() {
    std::vector<SchedulerDisplayRecord> v;
    for (int i = 0; i < kDisplays; ++i) {
        SchedulerDisplayRecord r;
        r.name = "Display " + std::to_string(i);
        r.displayType = "3";
        r.height = 16;
        r.width = 96;
        r.displayIds = "1";
        r.commPort = "3001";
        r.ipAddress = "10.0.0.1";
        r.connectionMethod = 2;
        v.push_back(r);
    }
    return v;
}

// Reports every transfer as a success without reaching any sign, and counts it so that compare can
// tell whether a pass sent something.
class NoLink : public DisplayLink {
  public:
    bool transfer(DisplayDatabaseClass&, FrameInfoClass&, bool) override {
        ++sends;
        return true;
    }
    std::int32_t playCounter(DisplayDatabaseClass&, std::int16_t&) override { return 0; }
    int sends = 0;
};

// --- SQLite ----------------------------------------------------------------------

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it; SQLite may also leave it null.
        const std::string text = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// Inserts all entries in one transaction; without it SQLite would commit each row on its own,
// which is far slower. The tables and display rows must already exist.
void fillSqlite(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, Start_Time, "
                       "Stop_Time, Reoccurance_Code, Display_Name, User_Action, OnDisplay, "
                       "Sent_Time) VALUES (?, 'bench', '2020-01-01 00:00:00.000', "
                       "'2020-01-01 00:00:00.000', '2099-01-01 00:00:00.000', 0, ?, 'Queued', "
                       "TRUE, '2020-01-01 00:00:00.000')",
                       -1, &st, nullptr);
    for (int i = 0; i < kEntries; ++i) {
        const std::string name = "SHOW" + std::to_string(i) + ".LQ3";
        // The remainder deals the entries out in turn: entry 250 goes to "Display 50".
        const std::string display = "Display " + std::to_string(i % kDisplays);
        // Both strings end with this round of the loop, so SQLite is told to make its own copies.
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, display.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A statement that has been stepped must be reset before it can be bound and run again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "UPDATE SignList SET Status = 'Up', Schedule_Changed = FALSE");
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// One read of every engine row, each column taken as text; the ids by display.
std::vector<std::vector<long long>> readSqlite(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kRead, -1, &st, nullptr);
    // kEngine outlives the statement, so no copy is needed.
    sqlite3_bind_text(st, 1, kEngine, -1, SQLITE_STATIC);
    std::vector<std::vector<long long>> byDisplay;
    std::string last;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Each column is fetched although its text is dropped, so that the conversion counts in
        // the measured time.
        for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 7));
        // A new group starts when the name changes. This works because the rows come ordered by
        // display; unordered rows would split one display into several groups.
        if (byDisplay.empty() || name != last) byDisplay.emplace_back();
        last = name;
        byDisplay.back().push_back(sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    return byDisplay;
}

// Opens and closes the database in each round, so the connection's cost is part of the SQLite
// baseline.
void readAllSqlite(const std::string& file) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    (void)readSqlite(db);
    sqlite3_close(db);
}

// --- PostgreSQL --------------------------------------------------------------------

std::string numbered(std::string q) {
    int n = 1;
    // Turns each question mark into a numbered parameter, as libpq expects: "a = ? AND b = ?"
    // becomes "a = $1 AND b = $2". The text put in holds no question mark, so the search moves on.
    // A question mark in the SQL can therefore only be a placeholder.
    for (std::size_t at = q.find('?'); at != std::string::npos; at = q.find('?', at))
        q.replace(at, 1, "$" + std::to_string(n++));
    return q;
}

class Pg {
  public:
    explicit Pg(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(c_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(c_));
    }
    ~Pg() { PQfinish(c_); }
    // Returns a result that the caller must release with PQclear; on an error it is released here
    // before the throw. Values travel as text, and their pointers stay good because values
    // outlives the call.
    PGresult* run(const std::string& sql, const std::vector<std::string>& values = {}) {
        std::vector<const char*> v;
        for (const auto& s : values) v.push_back(s.c_str());
        PGresult* r = PQexecParams(c_, numbered(sql).c_str(), static_cast<int>(v.size()), nullptr,
                                   v.data(), nullptr, nullptr, 0);
        const auto st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string e = PQerrorMessage(c_);
            PQclear(r);
            throw std::runtime_error(e);
        }
        return r;
    }
    // For statements whose result is not needed. PQexecParams takes one statement at a time, so
    // each needs its own call.
    void exec(const std::string& sql, const std::vector<std::string>& values = {}) {
        PQclear(run(sql, values));
    }

  private:
    PGconn* c_;
};

// Does the work of readSqlite on a result that libpq has already fetched whole. The ids stay text.
std::vector<std::vector<std::string>> readPg(Pg& db) {
    PGresult* r = db.run(kRead, {kEngine});
    std::vector<std::vector<std::string>> byDisplay;
    std::string last;
    for (int i = 0; i < PQntuples(r); ++i) {
        for (int c = 0; c < PQnfields(r); ++c) (void)PQgetvalue(r, i, c);
        const std::string name = PQgetvalue(r, i, 7);
        if (byDisplay.empty() || name != last) byDisplay.emplace_back();
        last = name;
        byDisplay.back().push_back(PQgetvalue(r, i, 0));
    }
    PQclear(r);
    return byDisplay;
}

// The engine's pass against `baseline`.
void compare(const std::string& location, int rounds, const std::function<void()>& baseline,
             const std::string& name) {
    // Must be set before the engine starts, since neither its constructor nor startWith is given
    // the location.
    SetRegValue("LumicueLite", "Database", "AdminLocation", location);
    auto link = std::make_unique<NoLink>();
    // Taken before the link is moved into the engine, which owns it from then on; it is valid only
    // while the engine lives.
    NoLink* counted = link.get();
    SchedulerEngine engine(std::move(link));
    EngineSettings s;
    s.CreateDailyReport = false;
    if (!engine.startWith(s, false)) throw std::runtime_error("the engine did not start");
    engine.Verify();  // the first pass refreshes; later ones find nothing to do
    const auto t = bench::compare(
        rounds, [&] { engine.Verify(); }, baseline);
    // Covers the first pass as well as the timed ones, since a send would make the times measure
    // something else.
    if (counted->sends != 0) throw std::runtime_error("a pass sent something");
    bench::report("engine pass over 100,000 shown entries (" + name + "), s", t.path, t.baseline,
                  "s", 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // Declared outside the try block, so that it outlives the database and engines that use it.
    bench::ScopedHome home;
    try {
        const std::string file = (home.root() / "data").string() + "/pass.db";
        {
            // The inner scope ends this object before fillSqlite opens the same file.
            SchedulerDatabase db;
            check(db.open(file), "open");
            check(db.exportDisplayList(displayList(), ExportEnabled::EnableAll).status(), "export");
        }
        fillSqlite(file);
        compare(
            file, rounds, [&] { readAllSqlite(file); }, "SQLite");

        const char* pg = std::getenv("LUMI_TEST_PG");
        // An unset and an empty variable both skip this part, and the run still counts as a
        // success.
        if (!pg || !*pg) {
            std::printf("%-58s skipped: LUMI_TEST_PG is not set\n",
                        "engine pass over 100,000 shown entries (PostgreSQL), s");
            return 0;
        }
        // The process id keeps runs that share a server at the same time apart.
        const std::string schema = "lumi_pass_" + std::to_string(::getpid());
        Pg admin(pg);
        admin.exec("SET client_min_messages TO WARNING");
        admin.exec("CREATE SCHEMA " + schema);
        // The option is added to a connection URI: after "?" if it has no parameters yet,
        // otherwise after "&". Decoded, it reads "-c search_path=" and the schema, so every
        // connection made with location works in that schema.
        const std::string sep = std::string(pg).find('?') == std::string::npos ? "?" : "&";
        const std::string location = std::string(pg) + sep + "options=-c%20search_path%3D" + schema;
        {
            SchedulerDatabase db;
            check(db.open(location), "open");
            check(db.exportDisplayList(displayList(), ExportEnabled::EnableAll).status(), "export");
        }
        // This connection was opened without the option, so it needs the path set before it uses
        // the bare table names.
        admin.exec("SET search_path TO " + schema);
        // Builds the same entries as fillSqlite inside the server. generate_series includes both
        // ends, hence kEntries - 1 for numbers from 0 to 99,999.
        admin.exec(
            "INSERT INTO PlayFileRegistry (File_Name, Author, Date_Created, Start_Time, Stop_Time, "
            "Reoccurance_Code, Display_Name, User_Action, OnDisplay, Sent_Time) SELECT 'SHOW' || i "
            "|| '.LQ3', 'bench', t, t, t + interval '80 years', 0, 'Display ' || (i % " +
            std::to_string(kDisplays) +
            "), 'Queued', TRUE, t FROM (SELECT i, timestamp '2020-01-01' AS t FROM "
            "generate_series(0, " +
            std::to_string(kEntries - 1) + ") AS i) g");
        admin.exec("UPDATE SignList SET Status = 'Up', Schedule_Changed = FALSE");
        // Gives the planner fresh statistics after the bulk insert.
        admin.exec("ANALYZE PlayFileRegistry, SignList");
        // Opened once and used for all rounds, so connecting is not part of this baseline.
        Pg direct(location);
        compare(
            location, rounds, [&] { (void)readPg(direct); }, "PostgreSQL");
        admin.exec("DROP SCHEMA " + schema + " CASCADE");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_pass_benchmark: %s\n", e.what());
        return 1;
    }
    return 0;
}
