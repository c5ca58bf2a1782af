/*
 * Checks which password SchedulerDatabase::open uses for a PostgreSQL location that names none.
 * SetUp takes the server from LUMI_TEST_PG, keeps its password in params and builds
 * withoutPassword, the location each test opens. Three tests offer the right password in one
 * place, two of them with a wrong one in the DatabasePassword setting, so a successful open shows
 * which source won. The last offers only a wrong one and looks at the error text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/RegAccess.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

// Where PostgreSQL credentials come from when the connection string has none.
class PostgresCredentials : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* base = std::getenv("LUMI_TEST_PG");
        if (!base || !*base) GTEST_SKIP() << "LUMI_TEST_PG is not set: no PostgreSQL test server";
        auto p = DatabaseLocation::parsePostgres(base);
        ASSERT_TRUE(p);
        params = *p;
        withoutPassword = "postgresql://" + params.user + "@" + params.host + ":" +
                          std::to_string(params.port) + "/" + params.dbname;
        // No password file unless a test writes one.
        passFile = makeTempDir("pgpass") / "pgpass";
        // Pointing PGPASSFILE at a file that does not exist yet and dropping PGPASSWORD keeps the
        // developer's own credentials from letting a test pass.
        setenv("PGPASSFILE", passFile.c_str(), 1);
        unsetenv("PGPASSWORD");
    }
    void TearDown() override { unsetenv("PGPASSFILE"); }

    PgConnectionParams params;
    std::string withoutPassword;
    std::filesystem::path passFile;
};

TEST_F(PostgresCredentials, ThePasswordFileServes) {
    writeBytes(passFile, params.host + ":" + std::to_string(params.port) + ":" + params.dbname +
                             ":" + params.user + ":" + params.password + "\n");
    // libpq ignores a password file that group or others can access, so the mode has to be 0600.
    std::filesystem::permissions(
        passFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    SetRegValue("LumicueLite", "Database", "DatabasePassword", "not-it");
    SchedulerDatabase db;
    DbStatus s = db.open(withoutPassword);
    EXPECT_TRUE(s.ok()) << s.text();
}

TEST_F(PostgresCredentials, ThePasswordSettingServesLast) {
    SetRegValue("LumicueLite", "Database", "DatabasePassword", params.password);
    SchedulerDatabase db;
    DbStatus s = db.open(withoutPassword);
    EXPECT_TRUE(s.ok()) << s.text();
}

TEST_F(PostgresCredentials, ThePasswordOfTheSettingsGiven) {
    SetRegValue("LumicueLite", "Database", "DatabasePassword", "not-it");
    OpenOptions options;
    options.settings = DatabaseSettings{};
    options.settings->databasePassword = params.password;
    SchedulerDatabase db;
    DbStatus s = db.open(withoutPassword, options);
    EXPECT_TRUE(s.ok()) << s.text();
}

TEST_F(PostgresCredentials, AWrongPasswordFailsWithoutShowingIt) {
    // The wrong password does not contain the word "password", so a match for that word below
    // cannot come from the secret itself.
    SetRegValue("LumicueLite", "Database", "DatabasePassword", "Wrong-Secret-77");
    SchedulerDatabase db;
    DbStatus s = db.open(withoutPassword);
    EXPECT_EQ(s.kind(), DbErrorKind::OpenFailed);
    EXPECT_EQ(s.text().find("Wrong-Secret-77"), std::string::npos) << s.text();
    EXPECT_EQ(s.text().find(params.password), std::string::npos) << s.text();
    EXPECT_NE(s.text().find("password"), std::string::npos) << s.text();
}

}  // namespace
}  // namespace lumi::test
