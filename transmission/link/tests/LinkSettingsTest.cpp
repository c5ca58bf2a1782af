// The link settings: read once from the registry and the settings ini, or
// built by the caller and handed to the link and the engine.

#include <gtest/gtest.h>

#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"

namespace lumi {
namespace {

// Each test runs with AppPath pointed at a fresh temporary folder, so an ini file written there is
// the one LinkSettings::read() picks up. Registry values outlive a test, so TearDown puts back
// what the tests change.
class LinkSettingsTest : public testing::Test {
  protected:
    void SetUp() override {
        saved_ = GetRegValue("Lumicue3", "Settings", "AppPath", "");
        app_ = test::makeTempDir("app");
        SetRegValue("Lumicue3", "Settings", "AppPath", app_.string());
    }
    void TearDown() override {
        // AppPath goes back to the value saved in SetUp. The other three are not saved: they are
        // set to 3, 15000 and False, the values the other tests start from.
        SetRegValue("Lumicue3", "Settings", "AppPath", saved_);
        SetRegValue("Lumicue3", "Settings", "TransmitRetry", "3");
        SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "15000");
        SetRegValue("Lumicue3", "Settings", "SendBufferedAck", "False");
    }
    std::string saved_;
    std::filesystem::path app_;
};

TEST_F(LinkSettingsTest, DefaultsWhenNothingIsStored) {
    const LinkSettings s = LinkSettings::read();
    const LinkSettings d;
    EXPECT_EQ(s.transmitRetry, d.transmitRetry);
    EXPECT_EQ(s.connectTimeOut, 15000);
    EXPECT_EQ(s.messageResponseTime, 5000);
    EXPECT_EQ(s.broadcastTRDelay, 500);
    EXPECT_FALSE(s.sendBufferedAck);
    EXPECT_EQ(s.debugMode, "Off");
}

TEST_F(LinkSettingsTest, StoredValuesAreRead) {
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "5");
    SetRegValue("Lumicue3", "Settings", "ConnectTimeOut", "2500");
    SetRegValue("Lumicue3", "Settings", "SendBufferedAck", "True");
    // BroadcastTRDelay is stored in the ini file under AppPath, while the three values above it
    // live in the registry. One read() has to gather both.
    test::writeBytes(app_ / "LumicueLite.ini", "[LumicueLite]\r\nBroadcastTRDelay=120\r\n");
    const LinkSettings s = LinkSettings::read();
    EXPECT_EQ(s.transmitRetry, 5);
    EXPECT_EQ(s.connectTimeOut, 2500);
    EXPECT_TRUE(s.sendBufferedAck);
    EXPECT_EQ(s.broadcastTRDelay, 120);
}

// The stored 9 is a decoy: had the link or the engine gone back to the registry, the retry count
// below would show it.
TEST_F(LinkSettingsTest, GivenSettingsWinOverTheStoredOnes) {
    SetRegValue("Lumicue3", "Settings", "TransmitRetry", "9");
    LinkSettings s;
    s.transmitRetry = 1;
    s.messageResponseTime = 700;
    s.responseLongestWait = 900;
    s.broadcastTRDelay = 30;
    classrTransVars vars;
    classrOutPutRoutines link(vars, s);
    classrTransRoutines engine(vars, link, s);
    EXPECT_EQ(link.ResponseTimeWait, 700);
    EXPECT_EQ(link.ResponseLongestWait, 900);
    // The engine counts passes, not repeats: one retry plus the first send makes 2.
    EXPECT_EQ(engine.lTransmitRetries, 2);
    EXPECT_EQ(engine.BroadcastTRDelay, 30);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST(LinkSettingsRanges, TheDefaultsAreValidANegativeWaitIsNamed) {
    LinkSettings s;
    EXPECT_TRUE(s.validate());
    std::string why;
    s.connectTimeOut = -1;
    EXPECT_FALSE(s.validate(&why));
    EXPECT_EQ(why, "ConnectTimeOut out of range: -1");
    // Back in range, so the second refusal can only come from broadcastTRDelay.
    s.connectTimeOut = 15000;
    s.broadcastTRDelay = 40000;
    EXPECT_FALSE(s.validate(&why));
}

// connectTimeOutStored decides what is written for ConnectTimeOut. While it is false, 5000 goes
// out although the field holds its default of 15000; once it is true, the field itself is written,
// here 2500.
TEST_F(LinkSettingsTest, StartValuesWrittenAsHandedInAMissingConnectTimeOutAs5000) {
    LinkSettings s;
    s.messageResponseTime = 1234;
    s.transmitRetry = 2;
    s.writeControlStartValues();
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "MessageResponseTime", ""), "1234");
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "TransmitRetry", ""), "2");
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "NetworkRetryInterval", ""), "4000");
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "ConnectTimeOut", ""), "5000");
    s.connectTimeOutStored = true;
    s.connectTimeOut = 2500;
    s.writeControlStartValues();
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "ConnectTimeOut", ""), "2500");
    // The value is now in the registry, so a fresh read() returns it and also sets
    // connectTimeOutStored.
    EXPECT_EQ(LinkSettings::read().connectTimeOut, 2500);
    EXPECT_TRUE(LinkSettings::read().connectTimeOutStored);
    // TearDown does not cover MessageResponseTime, so the test resets it here; otherwise 1234
    // would stay for later tests.
    SetRegValue("Lumicue3", "Settings", "MessageResponseTime", "5000");
}

}  // namespace
}  // namespace lumi
