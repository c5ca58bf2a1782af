/*
 * Checks how clsCounterInfo reads and saves its settings through the registry store. Each test
 * begins with the CounterPLG key deleted, writes what it needs as text and reads it back with
 * ReadCounters. Definitions use indexes 0 to 15 for counters 1 to 16, whereas controls use 1 to 16
 * for the counters and 0 for the universal setting.
 */
#include <gtest/gtest.h>

#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "plugins/nyxCounterPlugin/clsCounterInfo.h"

using namespace lumi;

namespace {

// The default "<absent>" tells a value that was never written from one stored as empty text.
std::string stored(const std::string& section, const char* name) {
    return GetRegValue("CounterPLG", section, name, "<absent>");
}

class CounterInfoTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\CounterPLG");
    }
};

TEST_F(CounterInfoTest, NothingStoredReadsAsTheDefaults) {
    clsCounterInfo info;
    EXPECT_FALSE(info.OverWrite(0));  // a new object holds zeros until read
    info.ReadCounters();
    for (int16_t i = 0; i < 16; ++i) {
        EXPECT_EQ(info.Operation(i), 0);
        EXPECT_EQ(info.Frequency(i), 0);
        EXPECT_EQ(info.Clear_Mode(i), 0);
        EXPECT_EQ(info.Format_Mode(i), 0);
        EXPECT_EQ(info.IncDecVal(i), 1);
        EXPECT_EQ(info.Auto_Reload(i), 0);
        EXPECT_EQ(info.Start_Value(i), 0);
        EXPECT_EQ(info.StopValue(i), 0);
        EXPECT_TRUE(info.OverWrite(i));
    }
    // Controls have 17 entries, one more than the definitions, so this loop includes 16.
    for (int16_t i = 0; i <= 16; ++i) {
        EXPECT_EQ(info.Status(i) + info.Color(i) + info.Blink(i) + info.Inverse(i), 0);
    }
    EXPECT_FALSE(info.UseOneSettingForAllCTLS());
}

// The flag for the universal setting is read from COUNTERCTL16 alone, although the setting itself
// is in COUNTERCTL0. Both "True" and "1" can stand for a set flag in these tests, but in
// COUNTERCTL15 it is ignored.
TEST_F(CounterInfoTest, SectionsFollowTheirIndexBases) {
    SetRegValue("CounterPLG", "COUNTERDEF0", "IncDecVal", "25");
    SetRegValue("CounterPLG", "COUNTERCTL1", "Color", "3");
    SetRegValue("CounterPLG", "COUNTERCTL0", "Status", "2");
    SetRegValue("CounterPLG", "COUNTERCTL15", "UseUniversalSetting", "True");  // no effect there
    clsCounterInfo info;
    info.ReadCounters();
    EXPECT_EQ(info.IncDecVal(0), 25);  // counter 1
    EXPECT_EQ(info.Color(1), 3);       // counter 1
    EXPECT_EQ(info.Status(0), 2);      // the universal setting
    EXPECT_FALSE(info.UseOneSettingForAllCTLS());
    SetRegValue("CounterPLG", "COUNTERCTL16", "UseUniversalSetting", "1");
    info.ReadCounters();
    EXPECT_TRUE(info.UseOneSettingForAllCTLS());
}

// "x" is no number and 300 does not fit Blink, so the values 3 and 1 set beforehand survive the
// read. Operation and Inverse, in the same sections, are still read.
TEST_F(CounterInfoTest, UnreadableValuesKeepTheirFieldAndReadingGoesOn) {
    SetRegValue("CounterPLG", "COUNTERDEF2", "Frequency", "x");
    SetRegValue("CounterPLG", "COUNTERDEF2", "Operation", "1");
    SetRegValue("CounterPLG", "COUNTERCTL4", "Blink", "300");
    SetRegValue("CounterPLG", "COUNTERCTL4", "Inverse", "2");
    SetRegValue("CounterPLG", "COUNTERDEF3", "OverWrite", "false");
    clsCounterInfo info;
    info.Frequency(2, 3);
    info.Blink(4, 1);
    info.ReadCounters();
    EXPECT_EQ(info.Frequency(2), 3);
    EXPECT_EQ(info.Operation(2), 1);
    EXPECT_EQ(info.Blink(4), 1);
    EXPECT_EQ(info.Inverse(4), 2);
    EXPECT_FALSE(info.OverWrite(3));
}

TEST_F(CounterInfoTest, SavingWritesEveryValue) {
    clsCounterInfo info;
    info.ReadCounters();
    info.Start_Value(5, -5);
    info.StopValue(5, 100000);
    info.Color(16, 9);  // any value of the type is kept
    info.UseOneSettingForAllCTLS(true);
    info.SaveCounters();
    int values = 0;
    for (int i = 0; i < 16; ++i) {
        for (const char* n : {"OverWrite", "ClearMode", "Format", "Frequency", "Operation",
                              "AutoReload", "IncDecVal", "StartVal", "StopVal"}) {
            // The comparison counts as 1 when the value exists.
            values += stored("COUNTERDEF" + std::to_string(i), n) != "<absent>";
        }
    }
    for (int i = 0; i <= 16; ++i) {
        for (const char* n : {"Status", "Color", "Blink", "Inverse"}) {
            values += stored("COUNTERCTL" + std::to_string(i), n) != "<absent>";
        }
    }
    values += stored("COUNTERCTL16", "UseUniversalSetting") != "<absent>";
    // 16 definitions with 9 values are 144, 17 controls with 4 values are 68, and the flag makes
    // 213.
    EXPECT_EQ(values, 213);
    EXPECT_EQ(stored("COUNTERDEF5", "StartVal"), "-5");
    EXPECT_EQ(stored("COUNTERDEF5", "StopVal"), "100000");
    EXPECT_EQ(stored("COUNTERDEF0", "OverWrite"), "True");
    EXPECT_EQ(stored("COUNTERCTL16", "UseUniversalSetting"), "True");

    clsCounterInfo back;
    back.ReadCounters();
    EXPECT_EQ(back.Start_Value(5), -5);
    EXPECT_EQ(back.StopValue(5), 100000);
    EXPECT_EQ(back.Color(16), 9);
    EXPECT_TRUE(back.UseOneSettingForAllCTLS());

    // A start value that is a number but too large is limited, not skipped: the object held -5
    // before this read and gives 32767 after it.
    SetRegValue("CounterPLG", "COUNTERDEF5", "StartVal", "70000");
    back.ReadCounters();
    EXPECT_EQ(back.Start_Value(5), 32767);
}

// 16 is the first index past the definitions but the last one of the controls.
TEST_F(CounterInfoTest, IndexesOutsideTheirRangeFail) {
    clsCounterInfo info;
    EXPECT_THROW(info.Operation(16), VbError);
    EXPECT_THROW(info.Operation(-1), VbError);
    EXPECT_NO_THROW(info.Status(16));
    EXPECT_THROW(info.Status(17), VbError);
}

}  // namespace
