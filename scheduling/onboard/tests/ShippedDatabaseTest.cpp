/*
 * Installs the application's resources into an empty folder and checks the schedule database found
 * there. An entry is then added and the installation repeated; the entry has to survive, which
 * shows that an existing database is left alone.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <filesystem>

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "scheduling/onboard/clsScheduleAccess.h"

using namespace lumi;
using namespace lumi::onboard;

namespace {

int columnsOf(const std::string& path) {
    int n = 0;
    {
        // The inner scope ends the lives of the handle and the record before removeDatabase(),
        // since Qt requires that no object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "shipped");
        db.setDatabaseName(QString::fromStdString(path));
        EXPECT_TRUE(db.open());
        const QSqlRecord r = db.record("Schedules");
        n = r.count();
        EXPECT_GE(r.indexOf("Strobe"), 0);
    }
    QSqlDatabase::removeDatabase("shipped");
    return n;
}

}  // namespace

TEST(ShippedScheduleDatabase, InstalledWhenMissingAndNeverOverwritten) {
    QTemporaryDir app;
    ASSERT_TRUE(installResources(app.path().toStdString()));
    const std::string path = (app.path() + "/OnBoardSchedule.mdb").toStdString();
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    EXPECT_EQ(columnsOf(path), 16);

    ScopedScriptedMessageBoxes boxes;
    {
        clsScheduleAccess store;
        store.DisplayDatabaseLocation(path);
        store.CurrentDisplay("Lobby");
        EXPECT_EQ(store.TotalScheduleEntries(), 0);
        ASSERT_EQ(store.Add(), 1);
    }
    ASSERT_TRUE(installResources(app.path().toStdString()));
    // A second store, so the count comes from the file and not from the first object's memory.
    clsScheduleAccess store;
    store.DisplayDatabaseLocation(path);
    store.CurrentDisplay("Lobby");
    EXPECT_EQ(store.TotalScheduleEntries(), 1);
    EXPECT_TRUE(boxes->shown().empty());
}
