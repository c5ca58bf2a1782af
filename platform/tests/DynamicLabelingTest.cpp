/*
 * Writes registry values into a store in a temporary folder and reads them back through
 * clsDynamicLabeling. Absent values must give defaults, while stored ones, even empty, must win.
 * The last test keeps one reader across writes, so a value cached at the first read would fail it.
 */
#include <gtest/gtest.h>

#include "platform/RegistryStore.h"
#include "platform/clsDynamicLabeling.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

constexpr const char* kKey = "Software\\LumicueLite";

class DynamicLabelingTest : public testing::Test {
  protected:
    DynamicLabelingTest() : store(test::makeTempDir("labels")) {}
    // Needs createKey to succeed on a key that already exists, since tests call this repeatedly. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void put(const std::string& name, uint32_t type, const std::string& data) {
        ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, kKey), kRegOk);
        ASSERT_EQ(store.setValue(HKEY_LOCAL_MACHINE, kKey, name, {type, data}), kRegOk);
    }
    RegistryStore store;
};

TEST_F(DynamicLabelingTest, MissingKeyGivesTheMakersValues) {
    clsDynamicLabeling labels(store);
    EXPECT_EQ(labels.CompanyName(), kMakerCompanyName);
    EXPECT_EQ(labels.CompanyWebsite(), kMakerCompanyWebsite);
    EXPECT_EQ(labels.WorkOrder(), "0000");
    // The key without the values reads the same.
    ASSERT_EQ(store.createKey(HKEY_LOCAL_MACHINE, kKey), kRegOk);
    EXPECT_EQ(labels.CompanyName(), kMakerCompanyName);
}

TEST_F(DynamicLabelingTest, StoredValuesAreReadAsTheyStand) {
    // The length 11 counts the ten letters and the closing zero; without it the string would end
    // before that zero.
    put("Private Label Company", REG_SZ, std::string("Acme Signs\0", 11));
    put("Private Label Website", REG_SZ, std::string("\0", 1));       // empty, not the default
    // Low byte first: 0x39 + 0x30 * 256 = 57 + 12288, read back as decimal text.
    put("WorkOrder", REG_DWORD, std::string("\x39\x30\x00\x00", 4));  // 12345
    clsDynamicLabeling labels(store);
    EXPECT_EQ(labels.CompanyName(), "Acme Signs");
    EXPECT_EQ(labels.CompanyWebsite(), "");
    EXPECT_EQ(labels.WorkOrder(), "12345");
}

TEST_F(DynamicLabelingTest, AValueChangedWhileRunningShowsAtTheNextRead) {
    clsDynamicLabeling labels(store);
    EXPECT_EQ(labels.CompanyName(), kMakerCompanyName);
    put("Private Label Company", REG_SZ, std::string("Acme Signs\0", 11));
    EXPECT_EQ(labels.CompanyName(), "Acme Signs");
    put("Private Label Company", REG_SZ, std::string("Beta Boards\0", 12));
    EXPECT_EQ(labels.CompanyName(), "Beta Boards");
}

}  // namespace
