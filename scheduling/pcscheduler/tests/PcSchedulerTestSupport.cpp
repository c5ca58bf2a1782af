/*
 * Puts the schedule editor into a known state for a test: its settings point at a scratch
 * database, its retries are short, and its display file is written on demand. SetUp and TearDown
 * bracket this shared state, so one test does not inherit another's database path or display file.
 * Modal dialogs are answered by a timer armed beforehand.
 */
#include "scheduling/pcscheduler/tests/PcSchedulerTestSupport.h"

#include <QApplication>
#include <QTimer>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/RegAccess.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

namespace lumi::test {

void writeDisplayFile(const std::vector<DisplaySpec>& displays) {
    DisplayDatabaseClass list;
    for (const DisplaySpec& d : displays) {
        const auto n = list.AddNewDisplay(d.name);
        // The setters below act on the current display, so the new one has to be selected first.
        list.CurrentDisplayNumber(n);
        list.DisplayType(d.type);
        list.DisplayIDs("1");
        list.DisplayWidth(96);
        list.DisplayHeight(16);
        list.ConnectionMethod(static_cast<int16_t>(d.method));
        list.CommPort(d.method == 2 ? "3001" : "COM2");
        list.BaudRate("9600");
        list.IPAddress("10.0.0.5");
        list.PhoneNumber("555-0100");
    }
    std::string file = "Displays.dat";
    ASSERT_TRUE(list.WriteAllDisplaysToDisk(file)) << list.LastFileError();
}

void removeDisplayFile() {
    // With an error code, remove() does not throw; a file that is already gone is fine.
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(GetAppPath()) / "Displays.dat", ec);
}

void EditorDbTest::SetUp() {
    scratch = std::make_unique<ScratchDatabase>(GetParam());
    if (!scratch->skipReason().empty()) GTEST_SKIP() << scratch->skipReason();
    ASSERT_TRUE(db.open(scratch->location()).ok());
    pcsched::settings().AdminPath = scratch->location();
    OpenOptions& o = pcsched::editorOpenOptions();
    o.retry.attempts = 2;
    o.retry.delay = std::chrono::milliseconds(20);
    o.lockTimeout = std::chrono::milliseconds(300);
    removeDisplayFile();
}

void EditorDbTest::TearDown() {
    // TearDown also runs after a skipped SetUp, when db was never opened.
    db.close();
    pcsched::settings().AdminPath.clear();
    removeDisplayFile();
}

void EditorDbTest::addSign(const std::string& name, bool enabled) {
    ASSERT_TRUE(scratch->exec(
        "INSERT INTO SignList (DisplayID, Display_Type, Enabled, DMStatus, Schedule_Changed) "
        "VALUES (?, '101', ?, '', ?)",
        {QString::fromStdString(name), enabled ? "Enabled" : "Disabled", false}))
        << scratch->lastError();
    ASSERT_TRUE(scratch->exec("INSERT INTO UserAccess (User_Name, DisplayID) VALUES (?, ?)",
                              {"Lumicue3SchedulerUserNYX", QString::fromStdString(name)}))
        << scratch->lastError();
}

long long EditorDbTest::count(const QString& sql, const QVariantList& binds) {
    return scratch->scalar(sql, binds).toLongLong();
}

void whenModalShows(const char* name, std::function<void(QDialog&)> drive) {
    // On the heap because it outlives this call, which must come before the dialog's blocking
    // exec().
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, n = QString::fromLatin1(name), drive] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || modal->objectName() != n || !modal->isVisible()) return;
        // Stopped before drive runs, since drive may spin the event loop and let the timer fire
        // again.
        poll->stop();
        poll->deleteLater();
        drive(*modal);
    });
    poll->start();
}

}  // namespace lumi::test
