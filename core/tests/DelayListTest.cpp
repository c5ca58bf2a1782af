/*
 * Checks the list of delays offered to the user: limits and step go in as milliseconds, and the
 * entries come out as texts in seconds.
 */
#include <gtest/gtest.h>

#include "core/controldata/DelayList.h"
#include "core/settings/SettingsInfoClass.h"

namespace {

using namespace lumi;

struct DelayCase {
    double minimum, maximum, step;
    size_t count;
    const char* first;
    const char* second;
    const char* last;
};

class DelayListTable : public ::testing::TestWithParam<DelayCase> {};

// The size is asserted first because front, back and the second entry may only be read when they
// exist. A row with one entry leaves its second text unused.
TEST_P(DelayListTable, EntriesAndEnds) {
    const auto& c = GetParam();
    const auto entries = DelayListEntries(c.minimum, c.maximum, c.step);
    ASSERT_EQ(entries.size(), c.count);
    EXPECT_EQ(entries.front(), c.first);
    if (entries.size() > 1) {
        EXPECT_EQ(entries[1], c.second);
    }
    EXPECT_EQ(entries.back(), c.last);
}

// For the defaults, 10000 / 500 + 1 gives 21 entries. A step of 3000 gives 0, 3, 6 and 9, and then
// the maximum, 10, as a fifth.
INSTANTIATE_TEST_SUITE_P(
    Cases, DelayListTable,
    ::testing::Values(DelayCase{0, 10000, 500, 21, "0", "0.5", "10"},     // the defaults
                      DelayCase{0, 600000, 500, 139, "0", "0.5", "600"},  // steps grow
                      DelayCase{0, 10000, 3000, 5, "0", "3", "10"},       // ends at the maximum
                      DelayCase{5000, 1000, 500, 1, "5", "", "5"},        // minimum above maximum
                      DelayCase{0, 10000, 0, 140, "0", "0.001", "10"},    // 0 counts as 1 ms
                      DelayCase{0, 10000, -500, 21, "0", "0.5", "10"}));  // negative: 500 ms

// The larger step counts from the last value and not from a multiple of five: 19 + 5 gives 24.
TEST(DelayList, StepZeroGrowsWithTheValue) {
    const auto e = DelayListEntries(0, 10000, 0);
    EXPECT_EQ(e[19], "0.019");
    EXPECT_EQ(e[20], "0.024");  // steps of 5 ms once the list would pass 500 entries
    EXPECT_EQ(e[21], "0.029");
}

// The old item must go, so the list is replaced and not extended.
TEST(DelayList, FillsAListFromTheSettings) {
    SettingsInfoClass settings;
    settings.DelayMinimum(1000);
    settings.DelayMaximum(3000);
    settings.DelayStep(1000);
    ListBoxData list;
    list.AddItem("old");
    FillDelayList(list, settings);
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(0), "1");
    EXPECT_EQ(list.List(2), "3");
}

}  // namespace
