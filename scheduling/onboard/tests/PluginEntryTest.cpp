/*
 * Drives the scheduler plugin mostly as a host does: objects are created from ProgID strings, and
 * their members are reached by name. The tests go from the plugin catalogue to the plugin class,
 * its settings and its schedule store, and then to starting the plugin with its window. The last
 * test calls prepare directly to look at what a start collects. The stored DisplayDatabase value
 * is shared between tests, so those that set it blank it again at the end.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "OnBoardFixtures.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "scheduling/onboard/frmCurrentSchedule.h"
#include "scheduling/onboard/nyxOnBoardSched.h"

using namespace lumi;
using namespace lumi::com;

namespace {

// Stands in for the editor's playfile document.
class FixtureDocument : public QObject {
    Q_OBJECT

  public:
    // Q_INVOKABLE puts the method in the meta-object, where a lookup by name can find it. The
    // apostrophe in the name also tests quoting on the way to the database.
    Q_INVOKABLE QString CurrentDisplay() const { return QStringLiteral("Lobby's Sign"); }
};

// A failed call is recorded under the member's name without stopping the test, so the caller still
// gets a value to compare. The arguments are taken by value, which lets callers pass short lists
// such as {0}.
QVariant call(QObject* o, const char* name, QVariantList args = {}) {
    DispResult r = CallByName(o, QString::fromLatin1(name), args);
    EXPECT_TRUE(r.ok()) << name << ": " << r.error.toStdString();
    return r.value;
}

// Writes one row for each of two displays, so a store that filters by display must find exactly
// one entry. The doubled quote in the INSERT is SQL's way to write the apostrophe of "Lobby's
// Sign".
void makeScheduleFile(const QString& path) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "entryfixture");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec("CREATE TABLE Schedules (ScheduleID INTEGER PRIMARY KEY AUTOINCREMENT, "
                   "Target_Display TEXT, Playfile_Name TEXT, Strobe VARCHAR(1))"));
        ASSERT_TRUE(
            q.exec("INSERT INTO Schedules (Target_Display, Playfile_Name) VALUES "
                   "('Lobby''s Sign', 'a.txt'), ('Lobby', 'b.txt')"));
    }
    // Comes after the block above, when the handle and query that used the connection no longer
    // exist.
    QSqlDatabase::removeDatabase("entryfixture");
}

}  // namespace

TEST(OnBoardPluginEntry, CatalogueByProgId) {
    auto data = CreateObject(QStringLiteral("nyxOnBoardScheduler.PluginData"));
    ASSERT_TRUE(data);
    EXPECT_EQ(GetProperty(data.get(), u"TotalPlugins").value.toInt(), 1);
    EXPECT_EQ(call(data.get(), "PluginNames", {0}).toString(),
              "nyxOnBoardScheduler.nyxOnBoardSched");
    EXPECT_EQ(call(data.get(), "PluginDescription", {0}).toString(), "OnBoard Scheduling");
    EXPECT_EQ(call(data.get(), "PluginDescriptiveName", {0}).toString(), "OnBoard Scheduler");
    const QVariant pic = call(data.get(), "PluginPic", {0});
    ASSERT_TRUE(pic.canConvert<QImage>());
    EXPECT_EQ(pic.value<QImage>().size(), QSize(32, 32));
    // Plugins are indexed from 0 and there is one of them, so 1 is just past the end. The call
    // itself must still succeed and give an invalid variant.
    EXPECT_FALSE(call(data.get(), "PluginPic", {1}).isValid());
}

TEST(OnBoardPluginEntry, PluginClassByProgId) {
    auto plugin = CreateObject(QStringLiteral("nyxOnBoardScheduler.nyxOnBoardSched"));
    ASSERT_TRUE(plugin);
    EXPECT_EQ(call(plugin.get(), "GetMyName").toString(), "nyxOnBoardScheduler.nyxOnBoardSched");
    EXPECT_EQ(call(plugin.get(), "GetMyDescription").toString(), "OnBoard Scheduling");
    EXPECT_EQ(call(plugin.get(), "GetMyDescriptiveName").toString(), "OnBoard Scheduler");
    EXPECT_FALSE(call(plugin.get(), "DoesFrameEdit").toBool());
    EXPECT_FALSE(call(plugin.get(), "DoesPreTransmit").toBool());
    // The plugin reports that it does no pre-transmit work, and accordingly the member for it must
    // not exist at all.
    EXPECT_FALSE(HasMember(plugin.get(), u"StartPreTransmit"));
    EXPECT_FALSE(call(plugin.get(), "GetMyPicture").value<QImage>().isNull());
}

TEST(OnBoardPluginEntry, SettingsByProgIdGoThroughTheRegistry) {
    // Getting the default back shows that no path is stored yet. The fallback checked below
    // depends on that.
    EXPECT_EQ(GetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "unset"), "unset");
    auto settings = CreateObject(QStringLiteral("nyxOnBoardScheduler.clsOnBoardSettings"));
    ASSERT_TRUE(settings);
    call(settings.get(), "LoadSettings");
    EXPECT_EQ(GetProperty(settings.get(), u"DisplayDatabase").value.toString().toStdString(),
              GetAppPath() + "OnBoardSchedule.mdb")
        << "without a setting, the shipped schedule database";
    ASSERT_TRUE(
        LetProperty(settings.get(), u"DisplayDatabase", QStringLiteral("/data/My Schedule.mdb"))
            .ok());
    call(settings.get(), "SaveSettings");
    EXPECT_EQ(GetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", ""),
              "/data/My Schedule.mdb");

    // A second object shares no members with the first, so finding the path here shows that it was
    // saved and loaded again.
    auto other = CreateObject(QStringLiteral("nyxOnBoardScheduler.clsOnBoardSettings"));
    call(other.get(), "LoadSettings");
    EXPECT_EQ(GetProperty(other.get(), u"DisplayDatabase").value.toString(),
              "/data/My Schedule.mdb");
    SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "");
}

TEST(OnBoardPluginEntry, StoreByProgIdIsCalledByName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.mdb");
    makeScheduleFile(path);
    ScopedScriptedMessageBoxes boxes;
    auto store = CreateObject(QStringLiteral("nyxOnBoardScheduler.clsScheduleAccess"));
    ASSERT_TRUE(store);
    // The store needs its database and then its display before entries are counted: the file has
    // two rows, and the count for "Lobby's Sign" is 1.
    ASSERT_TRUE(LetProperty(store.get(), u"DisplayDatabaseLocation", path).ok());
    ASSERT_TRUE(LetProperty(store.get(), u"CurrentDisplay", QStringLiteral("Lobby's Sign")).ok());
    EXPECT_EQ(GetProperty(store.get(), u"TotalScheduleEntries").value.toInt(), 1);
    EXPECT_EQ(call(store.get(), "PlayfileName", {1}).toString(), "a.txt");
    // Entries count from 1. Index 2 lies past the single entry and gives an empty text, with no
    // failed call and no message box.
    EXPECT_EQ(call(store.get(), "PlayfileName", {2}).toString(), "");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST(OnBoardPluginEntry, FirstStartOpensTheShippedDatabaseWithoutAWord) {
    ScopedScriptedMessageBoxes boxes;
    auto plugin = CreateObject(QStringLiteral("nyxOnBoardScheduler.nyxOnBoardSched"));
    ASSERT_TRUE(plugin);
    // Must run before the start call, which does not return while its modal window is open. The
    // timer behind onModal fires inside that window's event loop and closes it. It stops after one
    // window, so it is armed again for the second start.
    const auto closeWindow = [] {
        onboard::test::onModal<onboard::frmCurrentSchedule>(
            [](onboard::frmCurrentSchedule& w) { w.close(); });
    };
    // A typed null pointer, so the argument still arrives as a QObject pointer and the plugin
    // starts without a document.
    QObject* none = nullptr;
    QVariantList args{QVariant::fromValue(none)};
    closeWindow();
    ASSERT_TRUE(CallByName(plugin.get(), u"StartPlugin", args).ok());
    EXPECT_TRUE(boxes->shown().empty());

    boxes->clear();
    // The plugin object itself serves as the argument here, as a QObject that is not null.
    QObject* frame = plugin.get();
    QVariantList frameArgs{QVariant::fromValue(frame)};
    closeWindow();
    ASSERT_TRUE(CallByName(plugin.get(), u"StartFrameFeature", frameArgs).ok());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST(OnBoardPluginEntry, StartReadsTheStoredDatabaseAndTheDocumentsDisplay) {
    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.mdb");
    makeScheduleFile(path);
    SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", path.toStdString());
    ScopedScriptedMessageBoxes boxes;
    FixtureDocument document;
    onboard::SchedulerStart start;
    // Collects what a start needs without showing a window: the display name comes from the
    // document, and the store is opened on the path from the registry.
    ASSERT_TRUE(onboard::nyxOnBoardSched::prepare(&document, start));
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_EQ(start.sDisplay, "Lobby's Sign");
    ASSERT_TRUE(start.store);
    EXPECT_TRUE(start.store->isOpen());
    EXPECT_EQ(onboard::sharedSettings().DisplayDatabase(), path.toStdString());

    // A document without the member ends the start.
    QObject plain;
    onboard::SchedulerStart failed;
    EXPECT_FALSE(onboard::nyxOnBoardSched::prepare(&plain, failed));
    SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "");
}

#include "PluginEntryTest.moc"
