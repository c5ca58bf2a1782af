/*
 * Drives the tip window from a text file and a list of fixed random numbers, so that each pick can
 * be worked out by hand. The fixture installs the list as the random source, and the tests load
 * tips, ask for more and read the start-up option back from the registry.
 */
#include <gtest/gtest.h>

#include "editor/TipOfDay.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/Clock.h"
#include "platform/RegAccess.h"

using namespace lumi;
using namespace lumi::editor;

namespace {

// Random numbers from a list, whatever the seed.
class ListedRandom : public Random {
  public:
    std::vector<double> values;
    size_t at = 0;
    // The values are handed out in turn and start over at the end. An empty list gives 0.0, which
    // also avoids a remainder by zero.
    double next() override { return values.empty() ? 0.0 : values[at++ % values.size()]; }
    void seed(uint64_t) override {}
};

class TipOfDayTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        setRandom(&rnd);
    }
    void TearDown() override {
        // The random source points at rnd, a member that dies with the fixture, so it is taken out
        // first.
        setRandom(nullptr);
        EditorTest::TearDown();
    }
    static void writeTips(const std::string& text) {
        lumi::test::writeBytes(std::filesystem::path(GetAppPath()) / "TIPOFDAY.TXT", text);
    }
    static std::string option() {
        return GetRegValue("Lumicue3", "Options", "Show Tips at Startup", "<absent>");
    }
    ListedRandom rnd;
};

TEST_F(TipOfDayTest, EveryLineIsATipChosenAtRandom) {
    writeTips("First\r\n\r\nThird\r\n");
    // Load makes the first pick. Of three tips, 0.4 gives 1.2 and so the second line, which is
    // empty but counts; 0.99 gives 2.97, the third. currentIndex counts from 1.
    rnd.values = {0.0, 0.4, 0.99};
    TipOfDay tip;
    ASSERT_TRUE(tip.Load(false));  // the option absent: tips show at start-up
    EXPECT_EQ(tip.tips().size(), 3u);
    EXPECT_EQ(tip.currentTip(), "First");
    tip.ShowRandomTip();
    EXPECT_EQ(tip.currentIndex(), 2);
    EXPECT_EQ(tip.currentTip(), "");
    tip.ShowRandomTip();
    EXPECT_EQ(tip.currentTip(), "Third");
}

TEST_F(TipOfDayTest, TheOptionDecidesAtStartUpOnly) {
    writeTips("Only\n");
    SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
    TipOfDay atStart;
    EXPECT_FALSE(atStart.Load(false));
    TipOfDay fromHelp;
    ASSERT_TRUE(fromHelp.Load(true));
    EXPECT_FALSE(fromHelp.showAtStartupTicked());  // the box shows the option
    EXPECT_EQ(option(), "0");                      // and nothing is written
    fromHelp.chkLoadTipsAtStartup_Click(true);
    EXPECT_EQ(option(), "1");
    fromHelp.chkLoadTipsAtStartup_Click(false);
    EXPECT_EQ(option(), "0");
}

TEST_F(TipOfDayTest, NoFileNoWindowAndAnEmptyFileAnEmptyTip) {
    TipOfDay none;
    EXPECT_FALSE(none.Load(true));
    EXPECT_FALSE(none.LoadTips(""));
    writeTips("");
    TipOfDay empty;
    ASSERT_TRUE(empty.Load(true));
    empty.ShowRandomTip();
    EXPECT_EQ(empty.currentTip(), "");
}

TEST_F(TipOfDayTest, OneLineIsEveryTip) {
    writeTips("Use F5 to transmit.");
    // Even 0.999 must round down to the only line.
    rnd.values = {0.999, 0.0, 0.5};
    TipOfDay tip;
    ASSERT_TRUE(tip.Load(true));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tip.currentTip(), "Use F5 to transmit.");
        tip.ShowRandomTip();
    }
}

}  // namespace
