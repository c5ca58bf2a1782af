// Entries the PC schedule editor registers, sent by one engine pass on the
// days their dialog chose.

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/tests/EngineTestSupport.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/TaskScheduleModel.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

namespace lumi::engine::test {
namespace {

using pcsched::TaskScheduleModel;

// Runs the editor's registration and the engine's pass against the same scratch database. The
// fixture starts an engine for one display and points the editor's process-wide settings at that
// database; registerWeekly then fills in a dialog model, saves it to a header and registers it.
// The test moves the fake clock from Sunday to Monday and looks at what the link was given.
class EditorRowsPass : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        writeDisplayFile({"Lobby"});
        EngineSettings s;
        s.CreateDailyReport = false;
        startEngine(s);
        addDisplay("Lobby");
        // RegPlayfile is given no database, so the path must be set here before the first
        // registration; TearDown clears it for later tests.
        pcsched::settings().AdminPath = scratch->location();
    }
    void TearDown() override {
        pcsched::settings().AdminPath.clear();
        EngineFixture::TearDown();
    }
    // One weekly entry on the weekday box `box` (0 Sunday), 8 AM to 6 PM
    // from 1 to 9 March 2024, registered as the editor does.
    void registerWeekly(const std::string& file, int box) {
        TaskScheduleModel dialog(false);
        dialog.startDateChanged(QDate(2024, 3, 1));
        dialog.stopDateChanged(QDate(2024, 3, 9));
        dialog.startTimeChanged(QTime(8, 0));
        dialog.endTimeChanged(QTime(18, 0));
        dialog.choosePattern(TaskScheduleModel::Pattern::Weekly);
        // Each of the seven boxes is set, ticked or not, so a day the dialog ticked by itself
        // cannot remain.
        for (int b = 0; b < 7; ++b) dialog.dayBoxClicked(b, b == box);
        dialog.setPlayfile(file);
        dialog.addDestination("Lobby");
        ASSERT_EQ(dialog.validate(), std::nullopt);
        pcsched::clsHeaderType header;
        dialog.save(header);
        ASSERT_EQ(pcsched::RegPlayfile(file, "Lobby", header), pcsched::RegOutcome::Written);
        fakeClock.advance(std::chrono::seconds(1));
    }
};

TEST_F(EditorRowsPass, EachWeekdayEntryIsSentOnItsDay) {
    registerWeekly(playfile("Sunday"), 0);
    registerWeekly(playfile("Monday"), 1);
    link->sent.clear();
    engine->Verify();  // Sunday 3 March, noon
    // Both entries cover these dates and hours, so only the weekday separates them.
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].firstLines, std::vector<std::string>{"Sunday 1"});
    fakeClock.setNow(localTimePoint(2024, 3, 4, 12));
    link->sent.clear();
    engine->Verify();
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].firstLines, std::vector<std::string>{"Monday 1"});
}

}  // namespace
}  // namespace lumi::engine::test
