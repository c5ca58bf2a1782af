#pragma once

// Internal to the scheduler database layer (Qt types; not for other folders).
// One Qt SQL connection with the layer's retry policy, transactions, schema
// set-up and the conversions between the layer's values and Qt's.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "scheduling/database/SchedulerDatabase.h"

namespace lumi {

class SqlSession {
  public:
    using Row = std::vector<QVariant>;

    SqlSession() = default;
    ~SqlSession();
    SqlSession(const SqlSession&) = delete;
    SqlSession& operator=(const SqlSession&) = delete;

    DbStatus open(const std::string& location, const OpenOptions& options);
    void close();
    bool isOpen() const { return open_; }
    SchedulerDatabase::Engine engine() const { return engine_; }
    const std::string& description() const { return description_; }

    // One statement with '?' placeholders; outside a transaction it is tried
    // again under the retry policy.
    DbStatus exec(const char* sql, const QVariantList& binds, int* rowsAffected = nullptr);
    DbResult<std::vector<Row>> select(const char* sql, const QVariantList& binds);
    // Runs `body` in one transaction; a lock conflict anywhere runs it again.
    DbStatus transaction(const std::function<DbStatus()>& body);
    // Keeps other writers that lock the same kind and name (letter case
    // ignored) waiting until the transaction ends.
    DbStatus lockName(const char* kind, const std::string& name);

    DbResult<DbTime> now();

    // Conversions.
    static QVariant text(const std::string& cp1252);
    static QVariant time(DbTime t);
    static QVariant nullTime();
    static std::string textOf(const QVariant& v);
    static std::optional<DbTime> timeOf(const QVariant& v);

  private:
    DbStatus execOnce(const char* sql, const QVariantList& binds, int* rowsAffected,
                      std::vector<Row>* rows);
    DbStatus withRetry(const std::function<DbStatus()>& attempt);
    DbStatus failure(const QSqlError& error, const char* what);
    DbStatus openSqlite(const std::string& location, bool createIfMissing);
    DbStatus openPostgres(const std::string& location, const OpenOptions& open);
    DbStatus ensureSchema();
    std::optional<QStringList> columnsOf(const char* table);
    bool schemaComplete();
    DbStatus createMissing();
    void createIndexes();

    QSqlDatabase db_;
    QString name_;
    bool open_ = false;
    bool inTransaction_ = false;
    bool lastTransient_ = false;
    SchedulerDatabase::Engine engine_ = SchedulerDatabase::Engine::None;
    std::string description_;
    RetryPolicy retry_;
    long long lockTimeoutMs_ = 3000;
    std::vector<std::string> missingColumns_;  // upgrades that failed at open
    // Statements with values, prepared once per connection.
    std::unordered_map<std::string, std::unique_ptr<QSqlQuery>> prepared_;
};

}  // namespace lumi
