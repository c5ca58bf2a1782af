// "Select Sign" of the entry dialog offers the displays the scheduler serves.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/EditorSeams.h"
#include "scheduling/pcscheduler/dlgTaskSchedule.h"
#include "scheduling/pcscheduler/tests/PcSchedulerTestSupport.h"

using namespace lumi;
using namespace lumi::pcsched;
using namespace lumi::test;

namespace {

class SelectSignTest : public EditorDbTest {
  protected:
    ScopedScriptedMessageBoxes boxes;
};

}  // namespace

// Of the user's display file, a display enabled in the scheduler's table is
// offered; one disabled there, or missing from the table (which no engine
// would ever serve), is not.
TEST_P(SelectSignTest, OffersOnlyTheDisplaysTheSchedulerServes) {
    writeDisplayFile({{"Served"}, {"Switched Off"}, {"Not In Table"}, {"served too"}});
    addSign("Served", true);
    addSign("Switched Off", false);
    addSign("SERVED TOO", true);
    std::vector<std::string> offered;
    seams().chooseDisplays = [&](QWidget*, DisplayDatabaseClass& list, const std::string&) {
        for (int16_t n = 1; n <= list.TotalDisplays(); ++n) {
            list.CurrentDisplayNumber(n);
            offered.push_back(list.DisplayName());
        }
        return std::string("Served");
    };
    dlgTaskSchedule dlg(false);
    QTest::mouseClick(findNamed<QPushButton>(&dlg, "cmdEditDestination"), Qt::LeftButton);
    seams().chooseDisplays = nullptr;
    EXPECT_EQ(offered, (std::vector<std::string>{"Served", "served too"}));
    EXPECT_TRUE(boxes->shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, SelectSignTest,
                         ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), engineName);
