#pragma once

// Internal to the scheduler database layer (not for other folders). One
// connection, opened by Qt SQL (drivers, options, credentials); statements
// run through the engine's own C interface on that connection (the SQLite C
// API or libpq), so values are read in place without a Qt variant each. With
// the layer's retry policy, transactions, schema set-up and the conversions
// between the layer's values and the stored ones.

#include <QSqlDatabase>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

// The classes of PlayFileRegistry rows the engine's pass tells apart (column
// names bare, so that the indexes' conditions and the queries' are the same
// text). Settled: shown, sent, ready, run once, neither cancelled nor failed,
// both times known. Idle: neither shown nor ready. Mixed: every other row.
#define LUMI_PASS_SETTLED                                                                      \
    "(OnDisplay = TRUE AND ReadyToGo = TRUE AND Sent_Time IS NOT NULL AND Start_Time IS NOT "  \
    "NULL AND Stop_Time IS NOT NULL AND Reoccurance_Code IN (0, 2048) AND User_Action NOT IN " \
    "('Canceled', 'Xmit Error'))"
#define LUMI_PASS_IDLE "(OnDisplay = FALSE AND ReadyToGo = FALSE)"
#define LUMI_PASS_MIXED LUMI_PASS_SETTLED " IS NOT TRUE AND " LUMI_PASS_IDLE " IS NOT TRUE"

// The offsets from UTC of an entry's start and stop, as read beside the
// times (an older database without their columns reads them as NULL).
#define LUMI_ENTRY_OFFSETS "p.Start_Offset, p.Stop_Offset"

namespace lumi {

// A value bound to a placeholder: nothing, a whole number or UTF-8 text.
struct SqlValue {
    enum class Kind { Null, Integer, Text };
    Kind kind = Kind::Null;
    long long integer = 0;
    std::string text;

    SqlValue() = default;
    SqlValue(int v) : kind(Kind::Integer), integer(v) {}        // NOLINT: implicit on purpose
    SqlValue(long v) : kind(Kind::Integer), integer(v) {}       // NOLINT
    SqlValue(long long v) : kind(Kind::Integer), integer(v) {}  // NOLINT
    static SqlValue utf8(std::string s) {
        SqlValue v;
        v.kind = Kind::Text;
        v.text = std::move(s);
        return v;
    }
};
using Binds = std::vector<SqlValue>;

// One row of a result while it is read: the engine's own values, no copies.
// Texts are UTF-8 and valid until the next row.
class SqlRow {
  public:
    bool isNull(int column) const;
    std::string_view text(int column) const;  // empty when null
    long long integer(int column) const;      // 0 when null or not a number
    bool boolean(int column) const;           // false when null
    std::string cp1252(int column) const;     // the text in Windows-1252
    std::optional<DbTime> time(int column) const;
    // A local time read as the pass it was written in, when the hour the
    // clocks go back repeats it: `offsetColumn` holds the offset from UTC
    // (seconds east) of the writer's clock then, or NULL.
    std::optional<DbTime> time(int column, int offsetColumn) const;

  private:
    friend class SqlSession;
    sqlite3_stmt* statement_ = nullptr;
    pg_result* result_ = nullptr;
    int row_ = 0;
};

// A value copied out of a row, for the small reads.
struct SqlCell {
    std::string utf8;
    bool null = true;
    long long number = 0;
    bool flag = false;

    bool isNull() const { return null; }
    long long toLongLong() const { return number; }
    int toInt() const { return static_cast<int>(number); }
    bool toBool() const { return flag; }
};

class SqlSession {
  public:
    static void setWaitHook(std::function<void()> hook);
    // The hook, when the thread has one and is not in it already.
    static void serveWait();
    using Row = std::vector<SqlCell>;

    SqlSession() = default;
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    DbStatus open(const std::string& location, const OpenOptions& options);
    void close();
    bool isOpen() const { return open_; }
    // True when the server connection has broken since the open.
    bool connectionLost() const;
    SchedulerDatabase::Engine engine() const { return engine_; }
    const std::string& description() const { return description_; }

    // One statement with '?' placeholders, run through the engine's own
    // interface on the connection; outside a transaction it is tried again
    // under the retry policy.
    DbStatus exec(const char* sql, const Binds& binds, int* rowsAffected = nullptr);
    // Reads the rows one at a time; `restart` is called before each try's
    // first row with the number of rows when the engine knows it (else 0).
    DbStatus query(const char* sql, const Binds& binds,
                   const std::function<void(std::size_t)>& restart,
                   const std::function<void(const SqlRow&)>& row);
    DbResult<std::vector<Row>> select(const char* sql, const Binds& binds);
    // Runs `body` in one transaction; a lock conflict anywhere runs it again.
    DbStatus transaction(const std::function<DbStatus()>& body);
    // Keeps other writers that lock the same kind and name (letter case
    // ignored) waiting until the transaction ends.
    DbStatus lockName(const char* kind, const std::string& name);
    // The same lock shared: holders of the shared lock keep only the holder
    // of the plain one waiting (SQLite: BEGIN IMMEDIATE does it already).
    DbStatus lockNameShared(const char* kind, const std::string& name);

    DbResult<DbTime> now();
    // Whether a database file lies on a file system other machines open
    // (tests put their own in).
    static std::function<bool(const std::string&)>& networkFileSystem();
    // Every lock of the database takes its key from here: the kind and the
    // name (letter case ignored) with the schema that holds the tables
    // (PostgreSQL; advisory locks span the whole server database).
    long long lockKey(const char* kind, const std::string& name) const;
    // The schema that holds the tables (PostgreSQL; empty on SQLite).
    const std::string& scope() const { return lockScope_; }
    // A new change number for a writer's marks (inside its transaction),
    // and the last one taken.
    // nullopt: the database has no change counter, or this connection's role
    // may not take (read) its numbers: marks (passes) guard by time.
    DbResult<std::optional<std::int64_t>> takeChangeNumber();
    DbResult<std::optional<std::int64_t>> lastChangeNumber();
    // SignList has its ChangeNumber column (an older database that this role
    // may not upgrade has not: marks are written as older programs did).
    bool changeColumn() const { return changeColumn_; }
    bool hasChangeCounter() const { return changeNumbers_; }
    bool takesChangeNumbers() const { return canTake_; }
    bool readsChangeNumbers() const { return canRead_; }

    // Conversions.
    static SqlValue text(const std::string& cp1252);
    static SqlValue time(DbTime t);
    static SqlValue nullTime() { return {}; }
    static std::string textOf(std::string_view utf8);
    static std::string textOf(const SqlCell& c) { return textOf(std::string_view(c.utf8)); }
    static std::optional<DbTime> timeOf(std::string_view text, bool isNull);
    // The same local time, in the pass whose offset from UTC is `offset`
    // when the local clock shows that time twice (else as timeOf).
    static std::optional<DbTime> timeOf(std::string_view text, bool isNull,
                                        std::optional<long> offset);
    // The offset from UTC (seconds east) of the local clock at `t`.
    static SqlValue offsetOf(DbTime t);
    // PlayFileRegistry has the columns Start_Offset and Stop_Offset.
    bool offsetColumns() const { return offsetColumns_; }

  private:
    struct Statement;
    struct Reader {
        const std::function<void(std::size_t)>* start;
        const std::function<void(const SqlRow&)>* row;
    };
    DbStatus execOnce(const char* sql, const Binds& binds, int* rowsAffected, const Reader* read);
    DbStatus runSqlite(const char* sql, const Binds& binds, int* rowsAffected, const Reader* read);
    DbStatus runPostgres(const char* sql, const Binds& binds, int* rowsAffected,
                         const Reader* read);
    // The result of the statement just sent, waited for until the statement
    // deadline; null when the server did not answer in time (the connection
    // then counts as lost) or the send failed.
    pg_result* awaitPostgres(bool sent);
    void abandonConnection();
    DbStatus withRetry(const std::function<DbStatus()>& attempt);
    DbStatus failure(const std::string& code, const std::string& message, const char* what);
    DbStatus openSqlite(const std::string& location, bool createIfMissing);
    DbStatus openPostgres(const std::string& location, const OpenOptions& options);
    DbStatus takeHandle();
    static pg_conn* connectPostgres(const std::vector<std::pair<std::string, std::string>>& pairs,
                                    const std::string& password, std::chrono::seconds timeout,
                                    std::string* error);
    DbStatus ensureSchema();
    std::optional<std::vector<std::string>> columnsOf(const char* table);
    bool changeCounterPresent();
    bool schemaComplete();
    DbStatus createMissing();
    void createIndexes();
    bool laterIndexesPresent();
    void resolveScope();
    void readCounterRights();
    void dropStatements();

    QSqlDatabase db_;
    QString name_;
    sqlite3* sqlite_ = nullptr;  // the connection's own handles
    pg_conn* pg_ = nullptr;
    bool open_ = false;
    bool inTransaction_ = false;
    bool lastTransient_ = false;
    SchedulerDatabase::Engine engine_ = SchedulerDatabase::Engine::None;
    std::string description_;
    RetryPolicy retry_;
    long long lockTimeoutMs_ = 3000;
    std::chrono::milliseconds statementTimeout_{60000};
    bool abandoned_ = false;                   // a statement outlived its deadline
    bool changeNumbers_ = false;               // the database has its change counter
    bool changeColumn_ = false;                // SignList.ChangeNumber exists
    bool offsetColumns_ = true;                // PlayFileRegistry's offsets exist
    bool canTake_ = false;                     // this role may take change numbers
    bool canRead_ = false;                     // ... and read the last one
    std::string sequence_;                     // the counter's qualified name (PostgreSQL)
    std::string lockScope_;                    // the tables' schema (PostgreSQL)
    std::vector<std::string> missingColumns_;  // upgrades that failed at open
    // Statements, prepared once per connection, found by their text without a copy.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::unique_ptr<Statement>, TextHash, std::equal_to<>>
        prepared_;
    std::unique_ptr<Statement>& kept(const char* sql);
    // Statements as an older database without the offsets' columns runs them.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> adapted_;
    const char* adapted(const char* sql);
    int statementCounter_ = 0;
};

}  // namespace lumi
