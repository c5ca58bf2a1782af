#include "scheduling/database/tests/SchedulerTestSupport.h"

#include <unistd.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <atomic>
#include <cstdlib>
#include <string>

#include "scheduling/database/DatabaseLocation.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {

namespace {
std::atomic<int> counter{0};
}

std::string engineName(const ::testing::TestParamInfo<DbEngine>& info) {
    return info.param == DbEngine::SQLite ? "SQLite" : "PostgreSQL";
}

ScratchDatabase::ScratchDatabase(DbEngine engine) : engine_(engine) {
    connection_ = QString("scratch_%1_%2").arg(getpid()).arg(counter.fetch_add(1));
    if (engine == DbEngine::SQLite) {
        location_ = (makeTempDir("scheduler") / "admin.mdb").string();
        db_ = QSqlDatabase::addDatabase("QSQLITE", connection_);
        db_.setDatabaseName(QString::fromStdString(location_));
        db_.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        if (!db_.open()) error_ = db_.lastError().text().toStdString();
        return;
    }
    const char* base = std::getenv("LUMI_TEST_PG");
    if (!base || !*base) {
        skip_ = "LUMI_TEST_PG is not set: no PostgreSQL test server (scripts/test.sh starts one)";
        return;
    }
    auto params = DatabaseLocation::parsePostgres(base);
    if (!params) {
        skip_ = "LUMI_TEST_PG is not a PostgreSQL connection string";
        return;
    }
    db_ = QSqlDatabase::addDatabase("QPSQL", connection_);
    db_.setHostName(QString::fromStdString(params->host));
    if (params->port > 0) db_.setPort(params->port);
    db_.setDatabaseName(QString::fromStdString(params->dbname));
    db_.setUserName(QString::fromStdString(params->user));
    db_.setPassword(QString::fromStdString(params->password));
    if (!db_.open()) {
        skip_ =
            "the PostgreSQL test server does not answer: " + db_.lastError().text().toStdString();
        return;
    }
    schema_ = "lumi_t" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1));
    QSqlQuery q(db_);
    q.exec(QString::fromStdString("CREATE SCHEMA " + schema_));
    q.exec(QString::fromStdString("SET search_path TO " + schema_));
    q.exec("SET client_min_messages TO WARNING");
    std::string sep = std::string(base).find('?') == std::string::npos ? "?" : "&";
    location_ = std::string(base) + sep + "options=-c%20search_path%3D" + schema_;
}

ScratchDatabase::~ScratchDatabase() {
    if (db_.isOpen()) {
        if (!schema_.empty()) {
            QSqlQuery q(db_);
            q.exec(QString::fromStdString("DROP SCHEMA " + schema_ + " CASCADE"));
        }
        db_.close();
    }
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connection_);
}

// PostgreSQL cannot prepare statements such as BEGIN: those run as they are.
static bool run(QSqlQuery& q, const QString& sql, const QVariantList& binds) {
    if (binds.isEmpty()) return q.exec(sql);
    q.prepare(sql);
    for (const auto& b : binds) q.addBindValue(b);
    return q.exec();
}

bool ScratchDatabase::exec(const QString& sql, const QVariantList& binds) {
    QSqlQuery q(db_);
    if (!run(q, sql, binds)) {
        error_ = q.lastError().text().toStdString();
        return false;
    }
    return true;
}

std::vector<std::vector<QVariant>> ScratchDatabase::rows(const QString& sql,
                                                         const QVariantList& binds) {
    std::vector<std::vector<QVariant>> out;
    QSqlQuery q(db_);
    if (!run(q, sql, binds)) {
        error_ = q.lastError().text().toStdString();
        ADD_FAILURE() << "raw query failed: " << error_ << " in " << sql.toStdString();
        return out;
    }
    while (q.next()) {
        std::vector<QVariant> r;
        for (int i = 0; i < q.record().count(); ++i) r.push_back(q.value(i));
        out.push_back(r);
    }
    return out;
}

QVariant ScratchDatabase::scalar(const QString& sql, const QVariantList& binds) {
    auto r = rows(sql, binds);
    return r.empty() || r.front().empty() ? QVariant() : r.front().front();
}

std::string ScratchDatabase::dump() {
    std::string out;
    for (const char* table : {"SignList", "PlayFileRegistry", "UserAccess", "DMList",
                              "CounterVarRegistry", "OLERegistry"}) {
        QSqlQuery q(db_);
        if (!q.exec(QString("SELECT * FROM %1").arg(table))) {
            out += std::string(table) + ": missing\n";
            continue;
        }
        out += std::string(table) + ":";
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i) names << q.record().fieldName(i).toLower();
        out += names.join(",").toStdString() + "\n";
        std::vector<std::string> lines;
        while (q.next()) {
            std::string line;
            for (int i = 0; i < q.record().count(); ++i)
                line +=
                    (q.value(i).isNull() ? "<null>" : q.value(i).toString().toStdString()) + "|";
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        for (const auto& l : lines) out += "  " + l + "\n";
    }
    return out;
}

ServerRole::ServerRole(ScratchDatabase& tables, const std::string& name,
                       const std::string& tableRights, bool ownSchema)
    : tables_(tables) {
    const char* base = std::getenv("LUMI_TEST_PG");
    auto params = DatabaseLocation::parsePostgres(base ? base : "");
    if (!params || tables.schema().empty()) {
        error_ = "no PostgreSQL scratch database";
        return;
    }
    name_ = "lumi_r" + std::to_string(getpid()) + "_" + std::to_string(counter.fetch_add(1)) + "_" +
            name;
    std::string password;
    for (int i = 0; i < 24; ++i)
        password += "abcdefghijklmnopqrstuvwxyz0123456789"[std::rand() % 36];
    const QString role = QString::fromStdString(name_);
    const QString schema = QString::fromStdString(tables.schema());
    QStringList steps{
        "CREATE ROLE " + role + " LOGIN PASSWORD '" + QString::fromStdString(password) + "'",
        "GRANT " + role + " TO CURRENT_USER", "GRANT USAGE ON SCHEMA " + schema + " TO " + role};
    if (ownSchema) steps << "CREATE SCHEMA " + role + " AUTHORIZATION " + role;
    if (!tableRights.empty())
        steps << "GRANT " + QString::fromStdString(tableRights) + " ON ALL TABLES IN SCHEMA " +
                     schema + " TO " + role;
    for (const QString& sql : steps)
        if (!tables.exec(sql)) {
            error_ = "cannot make the role " + name_ + ": " + tables.lastError();
            return;
        }
    const std::string path = ownSchema ? "%22%24user%22%2C" + tables.schema() : tables.schema();
    location_ = "postgresql://" + name_ + ":" + password + "@" + params->host + ":" +
                std::to_string(params->port) + "/" + params->dbname +
                "?options=-c%20search_path%3D" + path;
}

ServerRole::~ServerRole() {
    if (name_.empty()) return;
    const QString role = QString::fromStdString(name_);
    // Its sessions first: a role with sessions cannot be dropped.
    tables_.exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + role +
                 "'");
    tables_.exec("DROP OWNED BY " + role + " CASCADE");
    tables_.exec("DROP ROLE IF EXISTS " + role);
}

void SchedulerDbTest::SetUp() {
    scratch = std::make_unique<ScratchDatabase>(GetParam());
    if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
    ASSERT_TRUE(scratch->lastError().empty()) << scratch->lastError();
    DbStatus s = db.open(scratch->location(), fastOptions());
    ASSERT_TRUE(s.ok()) << s.text();
}

void SchedulerDbTest::TearDown() {
    db.close();
    scratch.reset();
}

OpenOptions SchedulerDbTest::fastOptions() const {
    OpenOptions o;
    o.retry.attempts = 3;
    o.retry.delay = std::chrono::milliseconds(10);
    o.lockTimeout = std::chrono::milliseconds(200);
    return o;
}

SchedulerDisplayRecord displayRecord(const std::string& name, int method) {
    SchedulerDisplayRecord r;
    r.name = name;
    r.displayType = "42";
    r.height = 16;
    r.width = 96;
    r.displayIds = "1,2";
    r.commPort = "3001";
    r.ipAddress = "10.0.0.7";
    r.baudRate = "9600";
    r.phoneNumber = "555-0101";
    r.connectionMethod = method;
    return r;
}

DbTime minutesAfterBase(int minutes) {
    std::tm tm{};
    tm.tm_year = 2024 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 1;
    tm.tm_hour = 9;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm)) + std::chrono::minutes(minutes);
}

}  // namespace lumi::test
