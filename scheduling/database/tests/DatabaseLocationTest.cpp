/*
 * Pins down how DatabaseLocation tells PostgreSQL connection strings from file paths, parses and
 * describes them, and finds the configured or default database. The tests work on strings, the
 * registry setting and a temporary folder, and none opens a database.
 */
#include <gtest/gtest.h>

#include "platform/RegAccess.h"
#include "scheduling/database/DatabaseLocation.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

// The name becomes the suffix of the generated test's name, so it must be unique and hold only
// letters and digits.
struct KindCase {
    const char* name;
    const char* location;
    bool postgres;
};

class LocationKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(LocationKind, TellsAConnectionStringFromAPath) {
    EXPECT_EQ(DatabaseLocation::isPostgres(GetParam().location), GetParam().postgres);
}

// The near misses matter most: "hostfile.mdb" begins with a keyword but has no '=', and
// "colour=red" has the form but no known keyword, so both count as paths. Schemes match in any
// letter case, and spaces around '=' are allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocationKind,
    ::testing::Values(KindCase{"Uri", "postgresql://lumi@db.example/sched", true},
                      KindCase{"ShortUri", "POSTGRES://db/sched", true},
                      KindCase{"Keywords", "host=db.example dbname=sched user=lumi", true},
                      KindCase{"KeywordsSpaced", "  dbname = sched", true},
                      KindCase{"WindowsPath", "C:\\Program Files\\Vornex\\admin.mdb", false},
                      KindCase{"LocalPath", "/srv/lumi/admin.mdb", false},
                      KindCase{"FileNamedLikeAKeyword", "hostfile.mdb", false},
                      KindCase{"UnknownKeyword", "colour=red", false},
                      KindCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseLocation, ReadsAUri) {
    std::string error;
    // The escapes hide characters that would otherwise split the URI: %40 is '@' and %3A is ':',
    // giving "p@ss:w". The brackets around the IPv6 host are dropped, and options keep their
    // order.
    auto p = DatabaseLocation::parsePostgres(
        "postgresql://lumi:p%40ss%3Aw@[::1]:5433/sched%20db?sslmode=require&connect_timeout=5",
        &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->user, "lumi");
    EXPECT_EQ(p->password, "p@ss:w");
    EXPECT_EQ(p->host, "::1");
    EXPECT_EQ(p->port, 5433);
    EXPECT_EQ(p->dbname, "sched db");
    ASSERT_EQ(p->options.size(), 2u);
    EXPECT_EQ(p->options[0], std::make_pair(std::string("sslmode"), std::string("require")));
}

TEST(DatabaseLocation, ReadsKeywordsWithQuotes) {
    auto p = DatabaseLocation::parsePostgres(
        "host=db port=6000 dbname='my sched' password='it\\'s' user=x");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->host, "db");
    EXPECT_EQ(p->port, 6000);
    EXPECT_EQ(p->dbname, "my sched");
    EXPECT_EQ(p->password, "it's");
    EXPECT_EQ(p->user, "x");
}

TEST(DatabaseLocation, RefusesBrokenStrings) {
    // In turn: an unclosed quote, a port that is no number, an option without '=', and a bad port
    // in keyword form. Each must also fill in the error text.
    for (const char* bad :
         {"host='db", "postgresql://u@h:port/db", "postgresql://u@h/db?x", "host=db port=abc"}) {
        std::string error;
        EXPECT_FALSE(DatabaseLocation::parsePostgres(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(DatabaseLocation, DescriptionsNeverHoldThePassword) {
    // The password can stand in the user part, a keyword or a query parameter; the database name
    // must survive in each case.
    for (const char* loc :
         {"postgresql://lumi:Hush42@db:5432/sched", "host=db dbname=sched password=Hush42",
          "postgresql://lumi:Hush42@db/sched?password=Hush42"}) {
        const std::string text = DatabaseLocation::describe(loc);
        EXPECT_EQ(text.find("Hush42"), std::string::npos) << text;
        EXPECT_NE(text.find("sched"), std::string::npos) << text;
    }
}

TEST(DatabaseLocation, DefaultIsAdminMdbInTheProgramFolder) {
    EXPECT_EQ(DatabaseLocation::defaultLocation(), GetAppPath() + "admin.mdb");
    // Must run before SetRegValue, since it expects the setting to be absent.
    EXPECT_EQ(DatabaseLocation::configuredLocation(), "");
    SetRegValue("LumicueLite", "Database", "AdminLocation", "host=db dbname=sched");
    EXPECT_EQ(DatabaseLocation::configuredLocation(), "host=db dbname=sched");
    EXPECT_EQ(DatabaseLocation::passwordSetting(), "QUARTZMOLDING");
}

TEST(DatabaseLocation, ExistsFindsFilesWhateverTheirCase) {
    const auto dir = makeTempDir("loc");
    writeBytes(dir / "Admin.mdb", "x");
    EXPECT_TRUE(DatabaseLocation::exists((dir / "ADMIN.MDB").string()));
    EXPECT_FALSE(DatabaseLocation::exists((dir / "other.mdb").string()));
    EXPECT_FALSE(DatabaseLocation::exists(""));
    EXPECT_TRUE(DatabaseLocation::exists("postgresql://db/sched"));
    // The result carries the spelling found on disk, not the one asked for.
    EXPECT_EQ(DatabaseLocation::localFile((dir / "admin.MDB").string()),
              (dir / "Admin.mdb").string());
}

}  // namespace
}  // namespace lumi::test
