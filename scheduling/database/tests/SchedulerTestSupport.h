#pragma once

// Fixtures of the scheduler database tests: a fresh database on each engine
// (a temporary SQLite file, or a schema of its own on the test PostgreSQL
// server named by LUMI_TEST_PG), and raw SQL access to look behind the layer.

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <ostream>
#include <string>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"

namespace lumi::test {

enum class DbEngine { SQLite, PostgreSQL };

std::string engineName(const ::testing::TestParamInfo<DbEngine>& info);
inline void PrintTo(DbEngine e, std::ostream* os) {
    *os << (e == DbEngine::SQLite ? "SQLite" : "PostgreSQL");
}

// A database that only this test uses.
class ScratchDatabase {
  public:
    explicit ScratchDatabase(DbEngine engine);
    ~ScratchDatabase();
    // Empty when the engine is not available (the reason in skipReason()).
    const std::string& location() const { return location_; }
    const std::string& skipReason() const { return skip_; }

    // Raw statements for setting up and checking (no layer involved).
    bool exec(const QString& sql, const QVariantList& binds = {});
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    std::vector<std::vector<QVariant>> rows(const QString& sql, const QVariantList& binds = {});
    // Every table's columns and rows, as text, for "nothing changed" checks.
    std::string dump();
    QSqlDatabase& raw() { return db_; }
    // PostgreSQL: the schema of the scratch database's tables.
    const std::string& schema() const { return schema_; }
    std::string lastError() const { return error_; }

  private:
    DbEngine engine_;
    std::string location_;
    std::string skip_;
    std::string schema_;
    QString connection_;
    QSqlDatabase db_;
    std::string error_;
};

// A login role of the PostgreSQL test server with a schema of its own, named
// as the role, first on its search path (as the server's default path
// "$user", public puts it), then the scratch database's schema; or, with
// ownSchema false, that schema alone. The scratch database's owner grants it
// the use of the schema and the given rights on every table there. Dropped
// with everything it owns at the end. Needs a test role that may create roles.
class ServerRole {
  public:
    ServerRole(ScratchDatabase& tables, const std::string& name,
               const std::string& tableRights = "SELECT, INSERT, UPDATE, DELETE",
               bool ownSchema = true);
    ~ServerRole();
    ServerRole(const ServerRole&) = delete;
    ServerRole& operator=(const ServerRole&) = delete;
    // Empty when the role could not be made (the reason in error()).
    const std::string& location() const { return location_; }
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

  private:
    ScratchDatabase& tables_;
    std::string name_, location_, error_;
};

// The engine-parameterised fixture: an open layer on a fresh database.
class SchedulerDbTest : public ::testing::TestWithParam<DbEngine> {
  protected:
    void SetUp() override;
    void TearDown() override;
    OpenOptions fastOptions() const;

    std::unique_ptr<ScratchDatabase> scratch;
    SchedulerDatabase db;
};

// A display record with the given name and connection method.
SchedulerDisplayRecord displayRecord(const std::string& name, int method = 1);

// A time a fixed number of minutes after a base instant (whole seconds).
DbTime minutesAfterBase(int minutes);

}  // namespace lumi::test
