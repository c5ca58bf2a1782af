#include "scheduling/database/SqlSession.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/vfs.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>
#include <unordered_map>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "scheduling/database/DatabaseLocation.h"

namespace lumi {

namespace {

std::atomic<int> connectionCounter{0};

// Column types of each engine: %TS% date-time, %BOOL%, %ID% assigned row key, %BIG% 64-bit.
struct TableSpec {
    const char* name;
    const char* columns;
};

const TableSpec kTables[] = {
    {"SignList",
     "DisplayID TEXT NOT NULL, Display_Type TEXT, Display_Height INTEGER, Display_Width INTEGER, "
     "Display_Address TEXT, Display_Location TEXT, ROM_Version TEXT, Max_Frame_Entries INTEGER, "
     "Enabled TEXT, Display_Manager TEXT, ShowbyDefault TEXT, Default_Message TEXT, "
     "Default_PlayFile TEXT, "
     "CommPort TEXT, IPAddress TEXT, Baud_Rate TEXT, Telephone TEXT, DMStatus TEXT, Status TEXT, "
     "Schedule_Changed %BOOL% NOT NULL DEFAULT FALSE, LastUpdate %TS% NULL, InstantMessage TEXT, "
     "IMonDisplay %BOOL% NOT NULL DEFAULT FALSE, ChangeNumber %BIG% NULL"},
    {"PlayFileRegistry",
     "ID %ID%, File_Name TEXT, Author TEXT, Date_Created %TS%, Start_Time %TS%, Stop_Time %TS%, "
     "Reoccurance_Code SMALLINT, Display_Name TEXT, User_Action TEXT, Sent_Time %TS% NULL, "
     "Register_Time %TS% NULL, OnDisplay %BOOL% NOT NULL DEFAULT FALSE, "
     "ReadyToGo %BOOL% NOT NULL DEFAULT FALSE, Play_Counter %BIG% NOT NULL DEFAULT 0, "
     "PlayEntryNumber INTEGER DEFAULT 0, Start_Offset INTEGER NULL, Stop_Offset INTEGER NULL"},
    {"UserAccess", "User_Name TEXT, DisplayID TEXT"},
    {"DMList", "DMName TEXT NOT NULL"},
    {"CounterVarRegistry", "PlayFileID %BIG%, ClearMode INTEGER DEFAULT 0"},
    {"OLERegistry", "PlayFileID %BIG%"},
};

// Names are unique without regard to case; the other indexes serve lookups.
const char* const kIndexes[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS SignList_DisplayID ON SignList (lower(DisplayID))",
    // Rows are also updated and deleted by their exact name.
    "CREATE INDEX IF NOT EXISTS SignList_DisplayID_Exact ON SignList (DisplayID)",
    "CREATE INDEX IF NOT EXISTS PlayFileRegistry_Display ON PlayFileRegistry (lower(Display_Name))",
    // Queueing looks entries up by display and playfile together.
    "CREATE INDEX IF NOT EXISTS PlayFileRegistry_DisplayFile ON PlayFileRegistry "
    "(lower(Display_Name), lower(File_Name))",
    "CREATE INDEX IF NOT EXISTS UserAccess_DisplayID ON UserAccess (lower(DisplayID))",
    "CREATE UNIQUE INDEX IF NOT EXISTS DMList_DMName ON DMList (lower(DMName))",
    "CREATE INDEX IF NOT EXISTS CounterVarRegistry_PlayFileID ON CounterVarRegistry (PlayFileID)",
    "CREATE INDEX IF NOT EXISTS OLERegistry_PlayFileID ON OLERegistry (PlayFileID)",
    // The engine's pass reads an entry only when it may be due or changing:
    // settled entries (shown, sent, once, not cancelled or failed) by their
    // start and stop, idle ones (neither shown nor ready) by their stop, and
    // every other one.
    "CREATE INDEX IF NOT EXISTS PlayFileRegistry_SettledStart ON PlayFileRegistry "
    "(lower(Display_Name), Start_Time) WHERE " LUMI_PASS_SETTLED,
    "CREATE INDEX IF NOT EXISTS PlayFileRegistry_SettledStop ON PlayFileRegistry "
    "(lower(Display_Name), Stop_Time) WHERE " LUMI_PASS_SETTLED,
    "CREATE INDEX IF NOT EXISTS PlayFileRegistry_Mixed ON PlayFileRegistry "
    "(lower(Display_Name)) WHERE " LUMI_PASS_MIXED,
    "CREATE INDEX IF NOT EXISTS PlayFileRegistry_IdleStop ON PlayFileRegistry "
    "(lower(Display_Name), Stop_Time) WHERE " LUMI_PASS_IDLE,
};

// Indexes added after the first release of the schema: made on open when missing.
const char* const kLaterIndexes[] = {"playfileregistry_settledstart",
                                     "playfileregistry_settledstop", "playfileregistry_mixed",
                                     "playfileregistry_idlestop"};

// Columns that an older database lacks, with the statements that add them.
struct Upgrade {
    const char* table;
    const char* column;
    const char* add;
    const char* fill;  // nullptr: nothing to fill
};

const Upgrade kUpgrades[] = {
    {"SignList", "LastUpdate", "ALTER TABLE SignList ADD COLUMN LastUpdate %TS% NULL", nullptr},
    {"SignList", "ChangeNumber", "ALTER TABLE SignList ADD COLUMN ChangeNumber %BIG% NULL",
     nullptr},
    // The offsets from UTC of Start_Time and Stop_Time when they were written
    // (older programs neither read nor write them).
    {"PlayFileRegistry", "Start_Offset",
     "ALTER TABLE PlayFileRegistry ADD COLUMN Start_Offset INTEGER NULL", nullptr},
    {"PlayFileRegistry", "Stop_Offset",
     "ALTER TABLE PlayFileRegistry ADD COLUMN Stop_Offset INTEGER NULL", nullptr},
    {"PlayFileRegistry", "PlayEntryNumber",
     "ALTER TABLE PlayFileRegistry ADD COLUMN PlayEntryNumber INTEGER",
     "UPDATE PlayFileRegistry SET PlayEntryNumber = 0"},
};

// The change numbers writers take for their marks: a sequence on a server
// (taken without waiting on other writers), a one-row table in a file (whose
// writers take turns anyway).
constexpr const char* kChangeSequence = "CREATE SEQUENCE IF NOT EXISTS ChangeNumbers CACHE 1";
constexpr const char* kChangeTable = "CREATE TABLE IF NOT EXISTS ChangeCounter (Number INTEGER)";
constexpr const char* kChangeRow =
    "INSERT INTO ChangeCounter (Number) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM ChangeCounter)";

// Lock key of the schema set-up (PostgreSQL advisory lock).
constexpr qint64 kSchemaLockKey = 0x4c756d6953636864LL;

bool isPostgres(SchedulerDatabase::Engine e) { return e == SchedulerDatabase::Engine::PostgreSQL; }

QString typed(const char* sql, SchedulerDatabase::Engine e) {
    QString s = QString::fromLatin1(sql);
    if (isPostgres(e)) {
        s.replace("%TS%", "TIMESTAMP(3)");
        s.replace("%BOOL%", "BOOLEAN");
        s.replace("%ID%", "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        s.replace("%BIG%", "BIGINT");
    } else {
        s.replace("%TS%", "TEXT");
        s.replace("%BOOL%", "INTEGER");
        s.replace("%ID%", "INTEGER PRIMARY KEY AUTOINCREMENT");
        s.replace("%BIG%", "INTEGER");
    }
    return s;
}

std::string fromQ(const QString& q) { return fromQString(q); }

// Conflicts worth another try: SQLite busy/locked, PostgreSQL serialisation,
// deadlock and lock-not-available.
bool isTransient(const std::string& code, const std::string& message,
                 SchedulerDatabase::Engine engine) {
    if (isPostgres(engine)) return code == "40001" || code == "40P01" || code == "55P03";
    int n = 0;
    const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), n);
    if (ec == std::errc() && end == code.data() + code.size() && !code.empty())
        return (n & 0xff) == SQLITE_BUSY || (n & 0xff) == SQLITE_LOCKED;
    return QString::fromStdString(message).contains("database is locked", Qt::CaseInsensitive);
}

bool isDuplicate(const std::string& code, const std::string& message,
                 SchedulerDatabase::Engine engine) {
    if (isPostgres(engine)) return code == "23505";
    return code == "2067" || code == "1555" ||
           message.find("UNIQUE constraint failed") != std::string::npos;
}

// '?' placeholders as PostgreSQL numbers them ($1, $2, ...); quoted text and
// names are left alone.
std::string numberedPlaceholders(const char* sql) {
    std::string out;
    int n = 0;
    char quote = 0;
    for (const char* p = sql; *p; ++p) {
        const char c = *p;
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// A text read as a whole number; 0 when it is none.
long long numberOf(std::string_view t) {
    long long v = 0;
    const char* b = t.data();
    const char* e = b + t.size();
    while (b < e && *b == ' ') ++b;
    if (b < e && *b == '+') ++b;
    const auto [end, ec] = std::from_chars(b, e, v);
    if (ec != std::errc()) return 0;
    if (end != e && *end == '.') {
        // A decimal rounds to the nearest whole number.
        double d = 0;
        (void)std::from_chars(b, e, d);  // '.' whatever the locale
        return std::llround(d);
    }
    return v;
}

// A text read as true or false: empty, "0" and "false" are false.
bool flagOf(std::string_view t) {
    if (t.empty() || t == "0") return false;
    if (t.size() == 5) {
        char lower[5];
        for (int i = 0; i < 5; ++i) lower[i] = static_cast<char>(std::tolower(t[i]));
        if (std::string_view(lower, 5) == "false") return false;
    }
    return true;
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// A statement kept for the connection.
struct SqlSession::Statement {
    sqlite3_stmt* sqlite = nullptr;
    std::string pgName;  // empty: run unprepared
};

SqlSession::~SqlSession() { close(); }

DbStatus SqlSession::open(const std::string& location, const OpenOptions& options) {
    close();
    retry_ = options.retry;
    if (retry_.attempts < 1) retry_.attempts = 1;
    name_ = QString("lumi_scheduler_db_%1").arg(connectionCounter.fetch_add(1));
    description_ = DatabaseLocation::describe(location);
    lockTimeoutMs_ = std::max<long long>(1, options.lockTimeout.count());
    statementTimeout_ = std::max(options.statementTimeout, std::chrono::milliseconds(1));
    lockScope_.clear();
    abandoned_ = false;
    changeNumbers_ = false;
    changeColumn_ = false;
    offsetColumns_ = true;
    canTake_ = false;
    canRead_ = false;
    sequence_.clear();
    DbStatus s = DatabaseLocation::isPostgres(location)
                     ? openPostgres(location, options)
                     : openSqlite(location, options.createIfMissing);
    if (s.ok()) s = takeHandle();
    if (s.ok()) {
        open_ = true;
        // Date-times are read back as ISO text; notices stay out of the log.
        // Statements are prepared once, but each run is planned for its own
        // values (a plan for any value reads whole tables for one engine).
        if (isPostgres(engine_)) {
            const std::string timeout = "SET lock_timeout = " + std::to_string(lockTimeoutMs_);
            for (const char* sql :
                 {"SET DateStyle TO ISO, MDY", "SET client_min_messages TO WARNING",
                  "SET plan_cache_mode TO force_custom_plan", timeout.c_str()}) {
                s = execOnce(sql, {}, nullptr, nullptr);
                if (!s.ok()) {
                    s = DbStatus::failure(s.kind(),
                                          "Cannot prepare the PostgreSQL session: " + s.text());
                    break;
                }
            }
        }
        // The server notices a client that has gone (a half-open link) and
        // ends its session, with the locks it held. Older servers lack some
        // of these settings: the open goes on without them.
        if (s.ok() && isPostgres(engine_))
            for (const char* sql :
                 {"SET tcp_keepalives_idle = 30", "SET tcp_keepalives_interval = 10",
                  "SET tcp_keepalives_count = 3", "SET tcp_user_timeout = 60000",
                  "SET client_connection_check_interval = 10000"})
                if (!abandoned_) (void)execOnce(sql, {}, nullptr, nullptr);
        if (s.ok() && abandoned_)
            s = DbStatus::failure(DbErrorKind::OpenFailed,
                                  "The " + description_ + " did not answer in time.");
        if (s.ok()) resolveScope();
        if (s.ok()) s = ensureSchema();
        if (s.ok()) resolveScope();
        if (s.ok()) readCounterRights();
    }
    if (!s.ok()) close();
    return s;
}

// The engine's own handle of the connection Qt opened.
DbStatus SqlSession::takeHandle() {
    if (isPostgres(engine_) && pg_) return DbStatus::success();
    const QVariant h = db_.driver() ? db_.driver()->handle() : QVariant();
    const char* type = h.isValid() ? h.typeName() : nullptr;
    if (type && std::strcmp(type, "sqlite3*") == 0)
        sqlite_ = *static_cast<sqlite3* const*>(h.constData());
    else if (type && (std::strcmp(type, "PGconn*") == 0 || std::strcmp(type, "pg_conn*") == 0))
        pg_ = *static_cast<PGconn* const*>(h.constData());
    if ((engine_ == SchedulerDatabase::Engine::SQLite && sqlite_) || (isPostgres(engine_) && pg_))
        return DbStatus::success();
    return DbStatus::failure(DbErrorKind::OpenFailed,
                             "The database driver gives no handle for the " + description_ + ".");
}

void SqlSession::dropStatements() {
    for (auto& [sql, st] : prepared_)
        if (st && st->sqlite) sqlite3_finalize(st->sqlite);
    prepared_.clear();
}

void SqlSession::close() {
    dropStatements();
    sqlite_ = nullptr;
    if (pg_) PQfinish(pg_);
    pg_ = nullptr;
    if (!name_.isEmpty()) {
        if (db_.isOpen()) db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        name_.clear();
    }
    open_ = false;
    inTransaction_ = false;
    engine_ = SchedulerDatabase::Engine::None;
}

namespace {

// File systems whose files other machines open too.
bool isNetworkFileSystem(const std::string& path) {
    std::filesystem::path p(path);
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) p = p.parent_path();
    struct statfs fs {};
    if (p.empty() || ::statfs(p.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x73757245UL:  // Coda
        case 0x5346414FUL:  // AFS
        case 0x00C36400UL:  // Ceph
        case 0x01021997UL:  // 9P
        case 0x564CUL:      // NCP
        case 0x0BD00BD0UL:  // Lustre
        case 0x47504653UL:  // GPFS
        case 0x7461636FUL:  // OCFS2
        case 0x65735546UL:  // FUSE (sshfs, GlusterFS, ...)
            return true;
        default:
            return false;
    }
}

}  // namespace

std::function<bool(const std::string&)>& SqlSession::networkFileSystem() {
    static std::function<bool(const std::string&)> probe = isNetworkFileSystem;
    return probe;
}

DbStatus SqlSession::openSqlite(const std::string& location, bool createIfMissing) {
    if (!QSqlDatabase::isDriverAvailable("QSQLITE"))
        return DbStatus::failure(
            DbErrorKind::OpenFailed,
            "The SQLite driver of Qt is not installed (package libqt6sql6-sqlite).");
    if (trim(location).empty())
        return DbStatus::failure(DbErrorKind::OpenFailed, "No scheduler database file is named.");
    const std::string path = DatabaseLocation::localFile(location);
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    if (!present && !createIfMissing)
        return DbStatus::failure(DbErrorKind::OpenFailed,
                                 "The scheduler database " + path + " does not exist.");
    if (!present) {
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    }
    engine_ = SchedulerDatabase::Engine::SQLite;
    db_ = QSqlDatabase::addDatabase("QSQLITE", name_);
    db_.setDatabaseName(QString::fromStdString(path));
    db_.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(lockTimeoutMs_));
    if (!db_.open())
        return DbStatus::failure(
            DbErrorKind::OpenFailed,
            "Cannot open the scheduler database " + path + ": " + fromQ(db_.lastError().text()));
    // Write-ahead logging with normal sync: a commit no longer waits on the
    // disk, and readers and the writer of other processes on this machine
    // still see whole transactions. A file where that cannot be set keeps its
    // journal. Write-ahead logging needs every user of the file on one
    // machine: a file on a network file system keeps a rollback journal.
    QSqlQuery pragma(db_);
    if (networkFileSystem()(path)) {
        (void)pragma.exec("PRAGMA journal_mode=DELETE");
        pragma.finish();
        // Left in write-ahead mode (or refused) while another connection uses it so.
        if (pragma.exec("PRAGMA journal_mode") && pragma.next() &&
            pragma.value(0).toString().compare("wal", Qt::CaseInsensitive) == 0)
            return DbStatus::failure(
                DbErrorKind::OpenFailed,
                "The scheduler database " + path +
                    " lies on a network file system and another program holds it open in "
                    "write-ahead mode, which is safe only for programs of one machine. Close "
                    "the other programs and open it again; a database machines share belongs on "
                    "a PostgreSQL server.");
        return DbStatus::success();
    }
    (void)pragma.exec("PRAGMA journal_mode=WAL");
    (void)pragma.exec("PRAGMA synchronous=NORMAL");
    return DbStatus::success();
}

namespace {

thread_local std::function<void()> waitHook;
thread_local bool inWaitHook = false;

// How long one wait for the server lasts before the hook is served.
int waitSlice(long long leftMs) {
    return static_cast<int>(std::min<long long>(leftMs, waitHook ? 20 : 1000));
}

}  // namespace

void SqlSession::setWaitHook(std::function<void()> hook) { waitHook = std::move(hook); }

void SqlSession::serveWait() {
    if (!waitHook || inWaitHook) return;
    inWaitHook = true;
    const auto hook = waitHook;
    hook();
    inWaitHook = false;
}

DbStatus SqlSession::openPostgres(const std::string& location, const OpenOptions& open) {
    std::string why;
    auto params = DatabaseLocation::parsePostgres(location, &why);
    if (!params)
        return DbStatus::failure(DbErrorKind::OpenFailed,
                                 "The PostgreSQL connection string cannot be read: " + why);
    for (const auto& [key, value] : params->options)
        if (value.find(';') != std::string::npos ||
            key.find_first_of("; ='\\") != std::string::npos)
            return DbStatus::failure(
                DbErrorKind::OpenFailed,
                "The PostgreSQL connection option " + key + " holds characters it cannot pass.");
    // A server that stops answering is noticed: the open and an idle
    // connection give up after a while, unless the connection string says.
    const auto given = [&](const char* key) {
        return std::any_of(params->options.begin(), params->options.end(),
                           [key](const auto& kv) { return iequals(kv.first, key); });
    };
    const long long connectSeconds = std::max<long long>(2, open.connectTimeout.count());
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"connect_timeout", std::to_string(connectSeconds)},
        {"keepalives", "1"},
        {"keepalives_idle", "30"},
        {"keepalives_interval", "10"},
        {"keepalives_count", "3"}};
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const auto& kv) { return given(kv.first.c_str()); }),
                pairs.end());
    for (const auto& kv : params->options) pairs.push_back(kv);
    if (!params->host.empty()) pairs.emplace_back("host", params->host);
    if (params->port > 0) pairs.emplace_back("port", std::to_string(params->port));
    if (!params->dbname.empty()) pairs.emplace_back("dbname", params->dbname);
    if (!params->user.empty()) pairs.emplace_back("user", params->user);
    // The texts the server sends are UTF-8 (as they are converted here).
    pairs.emplace_back("client_encoding", "UTF8");
    engine_ = SchedulerDatabase::Engine::PostgreSQL;
    // Credentials: the connection string's, else the client library's own
    // (PGPASSWORD, the password file), else the password setting.
    std::string error;
    pg_ = connectPostgres(pairs, params->password, std::chrono::seconds(connectSeconds), &error);
    if (!pg_ && params->password.empty() &&
        QString::fromStdString(error).contains("password", Qt::CaseInsensitive)) {
        const DatabaseSettings settings = open.settings ? *open.settings : DatabaseSettings::read();
        pg_ = connectPostgres(pairs, settings.databasePassword,
                              std::chrono::seconds(connectSeconds), &error);
    }
    if (!pg_)
        return DbStatus::failure(DbErrorKind::OpenFailed,
                                 "Cannot open the " + description_ + ": " + error);
    return DbStatus::success();
}

// A connection made by the client library step by step, so that the whole
// open (the server's start of the session too) gives up at its deadline.
PGconn* SqlSession::connectPostgres(const std::vector<std::pair<std::string, std::string>>& pairs,
                                    const std::string& password, std::chrono::seconds timeout,
                                    std::string* error) {
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : pairs) {
        keys.push_back(k.c_str());
        values.push_back(v.c_str());
    }
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
    if (!conn) {
        *error = "out of memory";
        return nullptr;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    PostgresPollingStatusType st = PGRES_POLLING_WRITING;
    while (PQstatus(conn) != CONNECTION_BAD && st != PGRES_POLLING_OK &&
           st != PGRES_POLLING_FAILED) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            *error = "the server did not answer in time";
            PQfinish(conn);
            return nullptr;
        }
        pollfd fd{PQsocket(conn),
                  static_cast<short>(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&fd, 1, waitSlice(left.count()));
        if (ready < 0 && errno != EINTR) break;
        if (ready == 0) serveWait();
        if (ready > 0) st = PQconnectPoll(conn);
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = trimmed(PQerrorMessage(conn));
        if (error->empty()) *error = "the connection failed";
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

bool SqlRow::isNull(int c) const {
    if (statement_) return sqlite3_column_type(statement_, c) == SQLITE_NULL;
    return PQgetisnull(result_, row_, c) != 0;
}

std::string_view SqlRow::text(int c) const {
    if (statement_) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement_, c));
        if (!t) return {};
        return {t, static_cast<std::size_t>(sqlite3_column_bytes(statement_, c))};
    }
    return {PQgetvalue(result_, row_, c), static_cast<std::size_t>(PQgetlength(result_, row_, c))};
}

long long SqlRow::integer(int c) const {
    if (statement_) {
        switch (sqlite3_column_type(statement_, c)) {
            case SQLITE_INTEGER:
                return sqlite3_column_int64(statement_, c);
            case SQLITE_FLOAT:
                return std::llround(sqlite3_column_double(statement_, c));
            case SQLITE_NULL:
                return 0;
            default:
                return numberOf(text(c));
        }
    }
    if (PQgetisnull(result_, row_, c)) return 0;
    return numberOf(text(c));
}

bool SqlRow::boolean(int c) const {
    if (statement_) {
        switch (sqlite3_column_type(statement_, c)) {
            case SQLITE_INTEGER:
                return sqlite3_column_int64(statement_, c) != 0;
            case SQLITE_FLOAT:
                return sqlite3_column_double(statement_, c) != 0.0;
            case SQLITE_NULL:
                return false;
            default:
                return flagOf(text(c));
        }
    }
    if (PQgetisnull(result_, row_, c)) return false;
    const std::string_view t = text(c);
    // A boolean column reads as "t" or "f".
    if (t == "t") return true;
    if (t == "f") return false;
    return flagOf(t);
}

std::string SqlRow::cp1252(int c) const { return SqlSession::textOf(text(c)); }

std::optional<DbTime> SqlRow::time(int c) const {
    const bool null = isNull(c);  // before the text: SQLite may convert the value
    return SqlSession::timeOf(text(c), null);
}

DbStatus SqlSession::failure(const std::string& code, const std::string& message,
                             const char* what) {
    lastTransient_ = isTransient(code, message, engine_);
    DbErrorKind kind =
        isDuplicate(code, message, engine_) ? DbErrorKind::Duplicate : DbErrorKind::Statement;
    std::string text = std::string(what) + ": " + message;
    const QString q = QString::fromStdString(message);
    for (const std::string& column : missingColumns_)
        if (q.contains(QString::fromLatin1(column.c_str()), Qt::CaseInsensitive))
            text = "The scheduler database lacks the column " + column +
                   " (adding it failed when it was opened). " + text;
    return DbStatus::failure(kind, text);
}

DbStatus SqlSession::execOnce(const char* sql, const Binds& binds, int* rowsAffected,
                              const Reader* row) {
    lastTransient_ = false;
    if (!open_)
        return DbStatus::failure(DbErrorKind::NotOpen, "The scheduler database is not open.");
    sql = adapted(sql);
    return isPostgres(engine_) ? runPostgres(sql, binds, rowsAffected, row)
                               : runSqlite(sql, binds, rowsAffected, row);
}

// An older database that this role may not upgrade has no offsets beside
// the entries' times: they are read as NULL (the times as older programs
// read them).
const char* SqlSession::adapted(const char* sql) {
    if (offsetColumns_) return sql;
    static constexpr std::string_view kOffsets = LUMI_ENTRY_OFFSETS;
    const std::string_view text(sql);
    const auto at = text.find(kOffsets);
    if (at == std::string_view::npos) return sql;
    auto it = adapted_.find(text);
    if (it == adapted_.end()) {
        std::string plain(text);
        for (auto from = at; from != std::string::npos; from = plain.find(kOffsets, from))
            plain.replace(from, kOffsets.size(), "CAST(NULL AS INTEGER), CAST(NULL AS INTEGER)");
        it = adapted_.emplace(std::string(text), std::move(plain)).first;
    }
    return it->second.c_str();
}

std::unique_ptr<SqlSession::Statement>& SqlSession::kept(const char* sql) {
    auto it = prepared_.find(std::string_view(sql));
    if (it == prepared_.end()) it = prepared_.emplace(sql, nullptr).first;
    return it->second;
}

DbStatus SqlSession::runSqlite(const char* sql, const Binds& binds, int* rowsAffected,
                               const Reader* row) {
    auto sqliteFailure = [&](const char* what) {
        return failure(std::to_string(sqlite3_extended_errcode(sqlite_)), sqlite3_errmsg(sqlite_),
                       what);
    };
    // Prepared once and kept; one that fails is prepared afresh next time.
    auto& kept = this->kept(sql);
    if (!kept) {
        auto fresh = std::make_unique<Statement>();
        if (sqlite3_prepare_v2(sqlite_, sql, -1, &fresh->sqlite, nullptr) != SQLITE_OK ||
            !fresh->sqlite) {
            DbStatus f = sqliteFailure("The scheduler database refused a statement");
            sqlite3_finalize(fresh->sqlite);
            prepared_.erase(sql);
            return f;
        }
        kept = std::move(fresh);
    }
    sqlite3_stmt* st = kept->sqlite;
    int i = 0;
    for (const SqlValue& v : binds) {
        ++i;
        if (v.kind == SqlValue::Kind::Integer)
            sqlite3_bind_int64(st, i, v.integer);
        else if (v.kind == SqlValue::Kind::Text)
            sqlite3_bind_text(st, i, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(st, i);
    }
    SqlRow view;
    view.statement_ = st;
    if (row) (*row->start)(0);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (row) (*row->row)(view);
    DbStatus result;
    if (rc != SQLITE_DONE) {
        result = sqliteFailure(row ? "Reading from the scheduler database failed"
                                   : "The scheduler database refused a statement");
    } else if (rowsAffected) {
        *rowsAffected = sqlite3_changes(sqlite_);
    }
    // A kept statement lets go of what it read (and of its read lock).
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return result;
}

DbStatus SqlSession::runPostgres(const char* sql, const Binds& binds, int* rowsAffected,
                                 const Reader* row) {
    const auto givenUp = [this] {
        return DbStatus::failure(DbErrorKind::Statement,
                                 "The connection to the " + description_ +
                                     " was given up: the server did not answer in time.");
    };
    if (abandoned_) return givenUp();
    PGresult* r = nullptr;
    if (binds.empty()) {
        // BEGIN, COMMIT and table definitions run as they are.
        r = awaitPostgres(PQsendQuery(pg_, sql) == 1);
    } else {
        auto& kept = this->kept(sql);
        if (!kept) {
            auto fresh = std::make_unique<Statement>();
            fresh->pgName = "lumi_statement_" + std::to_string(++statementCounter_);
            PGresult* p = awaitPostgres(
                PQsendPrepare(pg_, fresh->pgName.c_str(), numberedPlaceholders(sql).c_str(),
                              static_cast<int>(binds.size()), nullptr) == 1);
            if (abandoned_) return givenUp();
            if (PQresultStatus(p) != PGRES_COMMAND_OK) {
                const char* code = p ? PQresultErrorField(p, PG_DIAG_SQLSTATE) : nullptr;
                DbStatus f = failure(code ? code : "", trimmed(PQerrorMessage(pg_)),
                                     "The scheduler database refused a statement");
                PQclear(p);
                prepared_.erase(sql);
                return f;
            }
            PQclear(p);
            kept = std::move(fresh);
        }
        // Text goes to the server as C strings, which end at a zero byte.
        for (const SqlValue& v : binds)
            if (v.kind == SqlValue::Kind::Text && v.text.find('\0') != std::string::npos)
                return DbStatus::failure(
                    DbErrorKind::InvalidInput,
                    "The PostgreSQL scheduler database cannot hold text with a zero byte.");
        std::vector<const char*> values(binds.size());
        std::vector<std::string> numbers(binds.size());
        for (std::size_t i = 0; i < binds.size(); ++i) {
            const SqlValue& v = binds[i];
            if (v.kind == SqlValue::Kind::Integer) {
                numbers[i] = std::to_string(v.integer);
                values[i] = numbers[i].c_str();
            } else if (v.kind == SqlValue::Kind::Text) {
                values[i] = v.text.c_str();
            }
        }
        r = awaitPostgres(PQsendQueryPrepared(pg_, kept->pgName.c_str(),
                                              static_cast<int>(binds.size()), values.data(),
                                              nullptr, nullptr, 0) == 1);
    }
    if (abandoned_) return givenUp();
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        DbStatus f = failure(code ? code : "", trimmed(PQerrorMessage(pg_)),
                             row ? "Reading from the scheduler database failed"
                                 : "The scheduler database refused a statement");
        PQclear(r);
        if (!binds.empty()) prepared_.erase(sql);
        return f;
    }
    if (row) {
        SqlRow view;
        view.result_ = r;
        const int rows = PQntuples(r);
        (*row->start)(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            view.row_ = i;
            (*row->row)(view);
        }
    }
    if (rowsAffected) *rowsAffected = static_cast<int>(numberOf(PQcmdTuples(r)));
    PQclear(r);
    return DbStatus::success();
}

PGresult* SqlSession::awaitPostgres(bool sent) {
    if (!sent) return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + statementTimeout_;
    PGresult* last = nullptr;
    for (;;) {
        while (PQisBusy(pg_)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                PQclear(last);
                abandonConnection();
                return nullptr;
            }
            pollfd fd{PQsocket(pg_), POLLIN, 0};
            const int ready = ::poll(&fd, 1, waitSlice(left.count()));
            if (ready < 0 && errno != EINTR) return last;
            if (ready == 0) serveWait();
            if (ready > 0 && PQconsumeInput(pg_) == 0) break;  // the connection broke
        }
        PGresult* r = PQgetResult(pg_);
        if (!r) break;
        // A statement gives one result; an error after it is the one kept.
        if (last) PQclear(last);
        last = r;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) break;
    }
    return last;
}

// The server did not answer in time: the statement is cancelled (on a
// thread of its own, as a cancel request to a frozen server waits too) and
// the connection counts as lost, so that the caller opens a new one.
void SqlSession::abandonConnection() {
    abandoned_ = true;
    lastTransient_ = false;
    if (PGcancel* cancel = PQgetCancel(pg_)) {
        std::thread([cancel] {
            char why[256];
            (void)PQcancel(cancel, why, sizeof why);
            PQfreeCancel(cancel);
        }).detach();
    }
}

DbStatus SqlSession::withRetry(const std::function<DbStatus()>& attempt) {
    auto delay = retry_.delay;
    for (int n = 1;; ++n) {
        DbStatus s = attempt();
        if (s.ok() || !lastTransient_) return s;
        if (n >= retry_.attempts)
            return DbStatus::failure(
                DbErrorKind::Busy,
                "The scheduler database stayed locked by another program after " +
                    std::to_string(n) + " tries (" + s.text() + ")");
        if (retry_.wait)
            retry_.wait(delay);
        else
            clock().sleepFor(delay);
        delay = std::min(delay * 2, std::chrono::milliseconds(4000));
    }
}

DbStatus SqlSession::exec(const char* sql, const Binds& binds, int* rowsAffected) {
    if (inTransaction_) return execOnce(sql, binds, rowsAffected, nullptr);
    return withRetry([&] { return execOnce(sql, binds, rowsAffected, nullptr); });
}

DbStatus SqlSession::query(const char* sql, const Binds& binds,
                           const std::function<void(std::size_t)>& restart,
                           const std::function<void(const SqlRow&)>& row) {
    const Reader reader{&restart, &row};
    auto once = [&] { return execOnce(sql, binds, nullptr, &reader); };
    return inTransaction_ ? once() : withRetry(once);
}

DbResult<std::vector<SqlSession::Row>> SqlSession::select(const char* sql, const Binds& binds) {
    std::vector<Row> rows;
    DbStatus s = query(
        sql, binds, [&](std::size_t) { rows.clear(); },
        [&](const SqlRow& r) {
            const int columns =
                r.statement_ ? sqlite3_column_count(r.statement_) : PQnfields(r.result_);
            Row copy(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                SqlCell& cell = copy[static_cast<std::size_t>(c)];
                cell.null = r.isNull(c);
                if (cell.null) continue;
                // The text last: SQLite's conversion to text changes the value's type.
                cell.number = r.integer(c);
                cell.flag = r.boolean(c);
                cell.utf8 = std::string(r.text(c));
            }
            rows.push_back(std::move(copy));
        });
    if (!s.ok()) return s;
    return rows;
}

DbStatus SqlSession::transaction(const std::function<DbStatus()>& body) {
    if (!open_)
        return DbStatus::failure(DbErrorKind::NotOpen, "The scheduler database is not open.");
    if (inTransaction_) return body();
    const char* begin = isPostgres(engine_) ? "BEGIN" : "BEGIN IMMEDIATE";
    return withRetry([&]() -> DbStatus {
        DbStatus s = execOnce(begin, {}, nullptr, nullptr);
        if (!s.ok()) return s;
        inTransaction_ = true;
        s = body();
        if (s.ok()) s = execOnce("COMMIT", {}, nullptr, nullptr);
        inTransaction_ = false;
        if (!s.ok()) {
            const bool transient = lastTransient_;
            (void)execOnce("ROLLBACK", {}, nullptr, nullptr);
            lastTransient_ = transient;
        }
        return s;
    });
}

// Advisory locks span the whole server database: the schema that holds the
// tables is part of every key, so that schedulers in other schemas never
// wait on each other, and connections that reach one schema by other search
// paths (a schema of each role's own first) exclude each other. The engine
// name keeps the form of key that earlier engines take (FNV-1a of the name
// and the schema), so that an earlier engine and this one exclude each other.
long long SqlSession::lockKey(const char* kind, const std::string& name) const {
    const bool engineName = std::strcmp(kind, "engine") == 0;
    const std::string key =
        engineName ? "lumicue-engine:" + toLower(name) +
                         (isPostgres(engine_) && !lockScope_.empty() ? "@" + lockScope_ : "")
                   : lockScope_ + '\n' + kind + '\n' + toLower(name);
    quint64 h = engineName ? 14695981039346656037ULL : 1469598103934665603ULL;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
    return static_cast<long long>(h);
}

DbStatus SqlSession::lockName(const char* kind, const std::string& name) {
    // SQLite: BEGIN IMMEDIATE already keeps every other writer out.
    if (!isPostgres(engine_)) return DbStatus::success();
    return exec("SELECT pg_advisory_xact_lock(?)", {lockKey(kind, name)});
}

DbStatus SqlSession::lockNameShared(const char* kind, const std::string& name) {
    if (!isPostgres(engine_)) return DbStatus::success();
    return exec("SELECT pg_advisory_xact_lock_shared(?)", {lockKey(kind, name)});
}

bool SqlSession::connectionLost() const {
    return open_ && pg_ && (abandoned_ || PQstatus(pg_) == CONNECTION_BAD);
}

DbResult<DbTime> SqlSession::now() {
    if (!open_)
        return DbStatus::failure(DbErrorKind::NotOpen, "The scheduler database is not open.");
    if (!isPostgres(engine_)) return clock().now();
    auto rows = select("SELECT EXTRACT(EPOCH FROM clock_timestamp())", {});
    if (!rows.ok()) return rows.status();
    if (rows->empty() || rows->front().empty() || rows->front().front().isNull())
        return DbStatus::failure(DbErrorKind::Statement, "The database server gave no time.");
    const std::string& text = rows->front().front().utf8;
    double seconds = 0;
    (void)std::from_chars(text.data(), text.data() + text.size(), seconds);
    const auto micros =
        std::chrono::microseconds(static_cast<long long>(std::llround(seconds * 1e6)));
    return DbTime(std::chrono::duration_cast<DbTime::duration>(micros));
}

// --- Schema ----------------------------------------------------------------

// The column names of a table; nullopt when the table does not exist. Must
// not be asked for a missing table inside a PostgreSQL transaction.
std::optional<std::vector<std::string>> SqlSession::columnsOf(const char* table) {
    const std::string sql = std::string("SELECT * FROM ") + table + " WHERE 1 = 0";
    std::vector<std::string> names;
    if (isPostgres(engine_)) {
        if (abandoned_) return std::nullopt;
        PGresult* r = awaitPostgres(PQsendQuery(pg_, sql.c_str()) == 1);
        const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
        if (ok)
            for (int i = 0; i < PQnfields(r); ++i) names.emplace_back(PQfname(r, i));
        PQclear(r);
        if (!ok) return std::nullopt;
        return names;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(sqlite_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return std::nullopt;
    }
    for (int i = 0; i < sqlite3_column_count(st); ++i)
        names.emplace_back(sqlite3_column_name(st, i));
    sqlite3_finalize(st);
    return names;
}

namespace {

bool hasColumn(const std::vector<std::string>& columns, const char* name) {
    return std::any_of(columns.begin(), columns.end(),
                       [&](const std::string& c) { return iequals(c, name); });
}

// A schema name as an SQL identifier (double quotes, inner ones doubled).
std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

bool SqlSession::changeCounterPresent() {
    if (isPostgres(engine_)) {
        auto rows = lockScope_.empty()
                        ? select("SELECT pg_catalog.to_regclass('changenumbers') IS NOT NULL", {})
                        : select("SELECT pg_catalog.to_regclass(CAST(? AS TEXT)) IS NOT NULL",
                                 {SqlValue::utf8(quotedName(lockScope_) + ".changenumbers")});
        return rows.ok() && !rows->empty() && !rows->front().empty() && rows->front().front().flag;
    }
    auto rows = select("SELECT COUNT(*) FROM ChangeCounter", {});
    return rows.ok() && !rows->empty() && !rows->front().empty() &&
           rows->front().front().number > 0;
}

// The schema the tables resolve to, however the search path names it (the
// first schema of the path while there are none).
void SqlSession::resolveScope() {
    if (!isPostgres(engine_)) return;
    auto schema = select(
        "SELECT COALESCE((SELECT n.nspname FROM pg_catalog.pg_class c JOIN "
        "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE c.oid = "
        "pg_catalog.to_regclass('signlist')), pg_catalog.current_schema())",
        {});
    if (schema.ok() && !schema->empty() && !schema->front().empty() &&
        !schema->front().front().isNull())
        lockScope_ = schema->front().front().utf8;
}

// Which of the counter's numbers this connection may take and read. A role
// that may not takes none (its marks guard by time, as older programs'
// marks do); one that may not read guards its passes by time.
void SqlSession::readCounterRights() {
    auto columns = columnsOf("SignList");
    changeColumn_ = columns && hasColumn(*columns, "ChangeNumber");
    auto entries = columnsOf("PlayFileRegistry");
    offsetColumns_ =
        entries && hasColumn(*entries, "Start_Offset") && hasColumn(*entries, "Stop_Offset");
    adapted_.clear();
    canTake_ = canRead_ = false;
    if (!changeNumbers_) return;
    if (!isPostgres(engine_)) {
        canTake_ = changeColumn_;
        canRead_ = true;
        return;
    }
    sequence_ =
        (lockScope_.empty() ? std::string() : quotedName(lockScope_) + ".") + "changenumbers";
    auto rows = select(
        "SELECT pg_catalog.has_sequence_privilege(c.o, 'USAGE') OR "
        "pg_catalog.has_sequence_privilege(c.o, 'UPDATE'), "
        "pg_catalog.has_sequence_privilege(c.o, 'USAGE') OR "
        "pg_catalog.has_sequence_privilege(c.o, 'SELECT') "
        "FROM (SELECT pg_catalog.to_regclass(CAST(? AS TEXT)) AS o) c WHERE c.o IS NOT NULL",
        {SqlValue::utf8(sequence_)});
    if (!rows.ok() || rows->empty() || rows->front().size() < 2) {
        changeNumbers_ = false;
        return;
    }
    canTake_ = changeColumn_ && rows->front()[0].flag;
    canRead_ = rows->front()[1].flag;
}

DbResult<std::optional<std::int64_t>> SqlSession::takeChangeNumber() {
    if (!changeNumbers_ || !canTake_) return std::optional<std::int64_t>{};
    if (isPostgres(engine_)) {
        auto rows = select("SELECT nextval(CAST(CAST(? AS TEXT) AS regclass))",
                           {SqlValue::utf8(sequence_)});
        if (!rows.ok()) return rows.status();
        if (rows->empty() || rows->front().empty())
            return DbStatus::failure(DbErrorKind::Statement, "The server gave no change number.");
        return std::optional<std::int64_t>{rows->front().front().number};
    }
    DbStatus s = exec("UPDATE ChangeCounter SET Number = Number + 1", {});
    if (!s.ok()) return s;
    return lastChangeNumber();
}

DbResult<std::optional<std::int64_t>> SqlSession::lastChangeNumber() {
    if (!changeNumbers_ || !canRead_) return std::optional<std::int64_t>{};
    auto rows =
        isPostgres(engine_)
            ? select(
                  "SELECT COALESCE(pg_catalog.pg_sequence_last_value(CAST(CAST(? AS TEXT) AS "
                  "regclass)), 0)",
                  {SqlValue::utf8(sequence_)})
            : select("SELECT MAX(Number) FROM ChangeCounter", {});
    if (!rows.ok()) return rows.status();
    if (rows->empty() || rows->front().empty())
        return DbStatus::failure(DbErrorKind::Statement, "The database gave no change number.");
    return std::optional<std::int64_t>{rows->front().front().number};
}

bool SqlSession::schemaComplete() {
    for (const TableSpec& t : kTables)
        if (!columnsOf(t.name)) return false;
    if (!changeCounterPresent()) return false;
    for (const Upgrade& u : kUpgrades) {
        auto columns = columnsOf(u.table);
        if (!columns || !hasColumn(*columns, u.column)) return false;
    }
    return true;
}

DbStatus SqlSession::createMissing() {
    const bool pg = isPostgres(engine_);
    // On a server: what is missing goes into the schema that holds the
    // tables (not the first of the search path, a role's own schema, say),
    // and what exists is not made again (which needs the right to create).
    const auto present = [&](const char* name) {
        if (!pg) return false;
        auto rows = select("SELECT pg_catalog.to_regclass(CAST(? AS TEXT)) IS NOT NULL",
                           {SqlValue::utf8(name)});
        return rows.ok() && !rows->empty() && !rows->front().empty() && rows->front().front().flag;
    };
    if (pg) {
        DbStatus s =
            exec("SELECT pg_advisory_xact_lock(?)", {static_cast<long long>(kSchemaLockKey)});
        if (s.ok() && !lockScope_.empty())
            s = exec("SELECT pg_catalog.set_config('search_path', ?, true)",
                     {SqlValue::utf8(quotedName(lockScope_))});
        if (!s.ok()) return s;
    }
    for (const TableSpec& t : kTables) {
        if (present(t.name)) continue;
        const QString sql = "CREATE TABLE IF NOT EXISTS " + QString(t.name) + " (" +
                            typed(t.columns, engine_) + ")";
        DbStatus s = execOnce(sql.toLatin1().constData(), {}, nullptr, nullptr);
        if (!s.ok()) return s;
    }
    missingColumns_.clear();
    if (!present("changenumbers")) {
        // Without the counter (no right to make it) marks guard by time alone.
        if (pg) (void)execOnce("SAVEPOINT lumi_upgrade", {}, nullptr, nullptr);
        DbStatus s = execOnce(pg ? kChangeSequence : kChangeTable, {}, nullptr, nullptr);
        if (s.ok() && !pg) s = execOnce(kChangeRow, {}, nullptr, nullptr);
        if (pg)
            (void)execOnce(
                s.ok() ? "RELEASE SAVEPOINT lumi_upgrade" : "ROLLBACK TO SAVEPOINT lumi_upgrade",
                {}, nullptr, nullptr);
        if (!s.ok())
            ErrorReport::report(
                "SchedulerDatabase.Open", 0,
                "Cannot add the change counter to the " + description_ + ": " + s.text());
    }
    for (const Upgrade& u : kUpgrades) {
        auto columns = columnsOf(u.table);
        if (!columns)
            return DbStatus::failure(DbErrorKind::OpenFailed,
                                     std::string("No table ") + u.table + ".");
        if (hasColumn(*columns, u.column)) continue;
        // A step that fails is reported and the open goes on; what needs the
        // column then fails with a clear error.
        if (pg) (void)execOnce("SAVEPOINT lumi_upgrade", {}, nullptr, nullptr);
        DbStatus s = execOnce(typed(u.add, engine_).toLatin1().constData(), {}, nullptr, nullptr);
        if (s.ok() && u.fill) s = execOnce(u.fill, {}, nullptr, nullptr);
        if (pg)
            (void)execOnce(
                s.ok() ? "RELEASE SAVEPOINT lumi_upgrade" : "ROLLBACK TO SAVEPOINT lumi_upgrade",
                {}, nullptr, nullptr);
        if (!s.ok()) {
            missingColumns_.push_back(u.column);
            ErrorReport::report("SchedulerDatabase.Open", 0,
                                std::string("Cannot add the column ") + u.column +
                                    " to the table " + u.table + " of the " + description_ + ": " +
                                    s.text());
        }
    }
    return DbStatus::success();
}

void SqlSession::createIndexes() {
    // A unique index cannot be made over rows that already clash; the
    // database then works without it.
    for (const char* sql : kIndexes) (void)exec(sql, {});
}

bool SqlSession::laterIndexesPresent() {
    // On a server: in the schema that holds the tables.
    std::string sql = isPostgres(engine_)
                          ? "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = "
                            "COALESCE(CAST(? AS TEXT), current_schema()) AND lower(indexname) IN ("
                          : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                            "lower(name) IN (";
    for (std::size_t i = 0; i < std::size(kLaterIndexes); ++i)
        sql += std::string(i ? ", '" : "'") + kLaterIndexes[i] + "'";
    sql += ")";
    Binds binds;
    if (isPostgres(engine_))
        binds.push_back(lockScope_.empty() ? SqlValue() : SqlValue::utf8(lockScope_));
    auto rows = select(sql.c_str(), binds);
    if (!rows.ok() || rows->empty() || rows->front().empty()) return false;
    return std::atoll(rows->front().front().utf8.c_str()) ==
           static_cast<long long>(std::size(kLaterIndexes));
}

DbStatus SqlSession::ensureSchema() {
    if (schemaComplete()) {
        changeNumbers_ = true;
        if (!laterIndexesPresent()) createIndexes();
        return DbStatus::success();
    }
    DbStatus s = transaction([&] { return createMissing(); });
    if (!s.ok())
        return DbStatus::failure(
            s.kind() == DbErrorKind::Busy ? DbErrorKind::Busy : DbErrorKind::OpenFailed,
            "Cannot prepare the tables of the " + description_ + ": " + s.text());
    createIndexes();
    changeNumbers_ = changeCounterPresent();
    return DbStatus::success();
}

// --- Conversions -------------------------------------------------------------

SqlValue SqlSession::text(const std::string& cp1252) {
    for (unsigned char c : cp1252)
        if (c >= 0x80) return SqlValue::utf8(cp1252ToUtf8(cp1252));
    return SqlValue::utf8(cp1252);
}

SqlValue SqlSession::time(DbTime t) {
    using namespace std::chrono;
    const auto ms = time_point_cast<milliseconds>(t);
    long long total = ms.time_since_epoch().count();
    long long secs = total / 1000;
    long long millis = total % 1000;
    if (millis < 0) {
        millis += 1000;
        --secs;
    }
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03lld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return SqlValue::utf8(buf);
}

std::string SqlSession::textOf(std::string_view utf8) {
    // Plain ASCII, most of what rows hold, is the same in Windows-1252.
    for (unsigned char c : utf8)
        if (c >= 0x80) return utf8ToCp1252(utf8);
    return std::string(utf8);
}

namespace {

// mktime for local times read from rows. Times of one hour share that hour's
// start, so mktime (which looks at the time zone file each call) runs once
// per hour met; a time outside the plain ranges, or in an hour that a clock
// change cuts, goes to mktime as it is.
std::time_t localTimeOf(std::tm tm) {
    const bool plain = tm.tm_mon >= 0 && tm.tm_mon < 12 && tm.tm_mday >= 1 && tm.tm_mday <= 31 &&
                       tm.tm_hour >= 0 && tm.tm_hour < 24 && tm.tm_min >= 0 && tm.tm_min < 60 &&
                       tm.tm_sec >= 0 && tm.tm_sec < 60;
    if (!plain) return std::mktime(&tm);
    constexpr std::time_t kCut = std::numeric_limits<std::time_t>::min();
    thread_local std::unordered_map<long long, std::time_t> hours;
    const long long key =
        ((static_cast<long long>(tm.tm_year) * 12 + tm.tm_mon) * 31 + tm.tm_mday) * 24 + tm.tm_hour;
    auto it = hours.find(key);
    if (it == hours.end()) {
        if (hours.size() > 100000) hours.clear();
        std::tm top = tm;
        top.tm_min = 0;
        top.tm_sec = 0;
        top.tm_isdst = -1;
        std::time_t start = std::mktime(&top);
        std::tm back{};
        std::tm end = tm;
        end.tm_min = 59;
        end.tm_sec = 59;
        end.tm_isdst = -1;
        if (start == static_cast<std::time_t>(-1) || !localtime_r(&start, &back) ||
            back.tm_hour != tm.tm_hour || back.tm_min != 0 || std::mktime(&end) != start + 3599)
            start = kCut;
        it = hours.emplace(key, start).first;
    }
    if (it->second == kCut) return std::mktime(&tm);
    return it->second + tm.tm_min * 60 + tm.tm_sec;
}

}  // namespace

// "yyyy-mm-dd hh:mm:ss" (or with a 'T'), digits only, as both engines
// write it; other forms go to sscanf.
static bool fixedDateTime(std::string_view s, std::tm& tm, int& consumed) {
    if (s.size() < 19) return false;
    auto digits = [&](std::size_t at, std::size_t n, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    if (s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' ||
        s[16] != ':')
        return false;
    if (!digits(0, 4, tm.tm_year) || !digits(5, 2, tm.tm_mon) || !digits(8, 2, tm.tm_mday) ||
        !digits(11, 2, tm.tm_hour) || !digits(14, 2, tm.tm_min) || !digits(17, 2, tm.tm_sec))
        return false;
    consumed = 19;
    return true;
}

std::optional<DbTime> SqlSession::timeOf(std::string_view text, bool isNull) {
    return timeOf(text, isNull, std::nullopt);
}

SqlValue SqlSession::offsetOf(DbTime t) {
    const std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm)) return {};
    return SqlValue(static_cast<long long>(tm.tm_gmtoff));
}

std::optional<DbTime> SqlRow::time(int c, int offsetColumn) const {
    const bool null = isNull(c);
    std::optional<long> offset;
    if (!isNull(offsetColumn)) offset = static_cast<long>(integer(offsetColumn));
    return SqlSession::timeOf(text(c), null, offset);
}

std::optional<DbTime> SqlSession::timeOf(std::string_view text, bool isNull,
                                         std::optional<long> offset) {
    if (isNull) return std::nullopt;
    const std::string_view s = text;
    std::tm tm{};
    int fracDigits = 0;
    long long frac = 0;
    int consumed = 0;
    if (!fixedDateTime(s, tm, consumed) &&
        std::sscanf(std::string(s).c_str(), "%4d-%2d-%2d%*1[ T]%2d:%2d:%2d%n", &tm.tm_year,
                    &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &consumed) < 6)
        return std::nullopt;
    if (static_cast<size_t>(consumed) < s.size() && s[consumed] == '.') {
        for (size_t i = consumed + 1;
             i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
            if (fracDigits < 3) {
                frac = frac * 10 + (s[i] - '0');
                ++fracDigits;
            }
        }
        while (fracDigits < 3) {
            frac *= 10;
            ++fracDigits;
        }
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_isdst = -1;
    if (offset) {
        // The instant the writer's offset gives, when the local clock shows
        // the same time then (the pass of a repeated hour it was written in;
        // an offset of another zone or season is not used).
        std::tm utc = tm;
        const std::time_t at = timegm(&utc) - static_cast<std::time_t>(*offset);
        std::tm back{};
        if (localtime_r(&at, &back) && back.tm_gmtoff == *offset && back.tm_year == tm.tm_year &&
            back.tm_mon == tm.tm_mon && back.tm_mday == tm.tm_mday && back.tm_hour == tm.tm_hour &&
            back.tm_min == tm.tm_min && back.tm_sec == tm.tm_sec)
            return std::chrono::system_clock::from_time_t(at) + std::chrono::milliseconds(frac);
    }
    return std::chrono::system_clock::from_time_t(localTimeOf(tm)) +
           std::chrono::milliseconds(frac);
}

}  // namespace lumi
