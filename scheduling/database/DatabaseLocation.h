#pragma once

// What the scheduler database setting holds: the path of an embedded database
// file, or a PostgreSQL connection string ("postgresql://user@host/db" or
// "host=... dbname=..."). Nothing here opens a connection.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumi {

// A PostgreSQL connection string split into its parts.
struct PgConnectionParams {
    std::string host;
    int port = -1;  // -1: the client library's default
    std::string dbname;
    std::string user;
    std::string password;  // empty: none given (the password file may hold one)
    std::vector<std::pair<std::string, std::string>> options;  // everything else
};

// The scheduler database settings of "LumicueLite", section "Database", with
// their defaults.
struct DatabaseSettings {
    std::string adminLocation;                       // AdminLocation: empty when absent
    std::string databasePassword = "QUARTZMOLDING";  // DatabasePassword

    // The settings as stored now.
    static DatabaseSettings read();
};

class DatabaseLocation {
  public:
    // The embedded database file used when no setting names one:
    // "admin.mdb" in the program folder. SchedulerDatabase::openSetting makes
    // it, with its tables, the first time a component opens it.
    static std::string defaultLocation();

    // The setting every component reads: "LumicueLite"/"Database"/"AdminLocation",
    // empty when absent.
    static std::string configuredLocation();

    // True when a setting names a database of its own: not empty and not the
    // program folder itself (which older set-ups store for "none").
    static bool isConfigured(std::string_view setting);

    // The database that a setting leads to: the one it names, else the
    // default file.
    static std::string effectiveLocation(std::string_view setting);
    // The same for the stored setting.
    static std::string effectiveLocation();

    // The database password setting ("LumicueLite"/"Database"/"DatabasePassword",
    // default "QUARTZMOLDING"). Only a PostgreSQL server takes it, and only when
    // neither the connection string nor the password file gives one.
    static std::string passwordSetting();

    // True when the text is a PostgreSQL connection string, not a file path.
    static bool isPostgres(std::string_view location);

    // The parts of a PostgreSQL connection string; nullopt with `error` set
    // when it cannot be read.
    static std::optional<PgConnectionParams> parsePostgres(std::string_view location,
                                                           std::string* error = nullptr);

    // True when the location can be opened without creating anything: a
    // PostgreSQL connection string, or the path of an existing file (letter
    // case ignored, either separator).
    static bool exists(std::string_view location);

    // The local file a file location names: the existing file whatever its
    // letter case, else the path with '/' separators.
    static std::string localFile(std::string_view location);

    // A text naming the location for logs and messages, without any password.
    static std::string describe(std::string_view location);
};

}  // namespace lumi
