// The on-board scheduler's windows in the closing table: Escape, the close
// box and the window's own button leave the same stored settings and the
// same window state.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <optional>

#include "OnBoardFixtures.h"
#include "dialogs/shared/FileDialogs.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/dlgOptions.h"
#include "scheduling/onboard/frmCurrentSchedule.h"
#include "scheduling/onboard/frmPlayfileDetail.h"
#include "scheduling/onboard/nyxOnBoardSched.h"
#include "tests/support/CloseConformance.h"

namespace lumi::onboard {
namespace {

std::string storedDatabase() {
    return GetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "?");
}

// The schedule window's database and store, made when a case opens it.
struct ScheduleFixture {
    QTemporaryDir dir;
    std::string database;
    std::string bytes;  // the database as the window found it
    clsScheduleAccess store;
};

std::vector<lumi::test::CloseCase> onBoardWindows() {
    auto settings = std::make_shared<clsOnBoardSettings>();
    auto schedule = std::make_shared<std::unique_ptr<ScheduleFixture>>();
    return {
        // A new database chosen but not confirmed with Done: nothing stored.
        {"dlgOptionsWithAChangedDatabase",
         [settings] {
             SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "/old/schedule.mdb");
             settings->LoadSettings();
             setFileChooser([](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
                 return "/new/Main Schedule.mdb";
             });
             auto w = std::make_unique<dlgOptions>();
             w->obOptions = settings.get();
             w->findChild<QPushButton*>("cmdChange")->click();
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return "stored=" + storedDatabase(); }, "", "stored=/old/schedule.mdb",
         [] {
             setFileChooser({});
             SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "");
         }},
        {"frmPlayfileDetail",
         [] {
             auto w = std::make_unique<frmPlayfileDetail>();
             w->setReport("Playfile: LOBBY.LQ3");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return std::string("nothing"); }, "", "nothing"},
        // Open on a database with entries, an entry selected: Escape closes
        // the window like its close box, and neither touches the schedule.
        {"frmCurrentScheduleWithAnEntrySelected",
         [schedule] {
             test::installFixtureDisplays();
             auto& f = *schedule = std::make_unique<ScheduleFixture>();
             f->database = test::freshScheduleDatabase(f->dir.path().toStdString());
             const std::string playfile = joinPath(f->dir.path().toStdString(), "Show.LQ3");
             test::writePlayfile(playfile, {"HELLO"});
             f->store.DisplayDatabaseLocation(f->database);
             test::addEntry(f->store, {"Lobby", playfile, makeDate(2027, 3, 1, 8, 0),
                                       makeDate(2027, 3, 31, 17, 0), kPatternWeekly, 127});
             sharedSettings().DisplayDatabase(f->database);
             auto w = std::make_unique<frmCurrentSchedule>();
             w->obMasterSchedule = &f->store;
             w->show();
             auto* list = w->findChild<QTreeWidget*>("lstScheduleData");
             list->setCurrentItem(list->topLevelItem(0));
             list->setFocus();
             f->bytes = test::fileOrEmpty(f->database);
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [schedule](QDialog&) {
             const auto& f = *schedule;
             return "rows=" + std::to_string(test::countRows(f->database)) +
                    (test::fileOrEmpty(f->database) == f->bytes ? " unchanged" : " changed");
         },
         "", "rows=1 unchanged",
         [schedule] {
             sharedSettings().DisplayDatabase("");
             schedule->reset();
         }},
    };
}

class OnBoardClosing : public testing::TestWithParam<lumi::test::CloseCase> {};

TEST_P(OnBoardClosing, EscapeAndTheCloseBoxDoWhatTheButtonDoes) {
    lumi::test::expectOneWayOut(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Windows, OnBoardClosing, testing::ValuesIn(onBoardWindows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumi::onboard
