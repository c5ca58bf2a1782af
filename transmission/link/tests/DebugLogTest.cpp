/*
 * Checks the link's diagnostic text in two parts: the naming of packet bytes and the log file that
 * receives debug lines. The packet cases feed raw bytes to AnnotatePacket and compare the whole
 * dump. The log cases point the stored DebugLog setting at a fresh temporary folder, switch
 * DebugMode, write, and read the file back. A case that writes must set DebugMode itself, because
 * the fixture sets only the path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"
#include "transmission/link/DTFileRoutines.h"
#include "transmission/link/tests/ByteText.h"

namespace lumi {
namespace {

using test::bytes;

void setting(const char* name, const std::string& value) {
    SetRegValue("Lumicue3", "Settings", name, value);
}

struct AnnotateCase {
    const char* name;
    const char* input;
    const char* dump;
};

class Annotate : public ::testing::TestWithParam<AnnotateCase> {};

TEST_P(Annotate, Dump) { EXPECT_EQ(AnnotatePacket(bytes(GetParam().input)), GetParam().dump); }

// In the stuffed case the data byte 10 travels as 10 10; both bytes are labelled TNL, and the
// field moves on to TNH only after the pair. In the last case the line break comes after the
// second frame's STX, not before its DLE.
INSTANTIATE_TEST_SUITE_P(
    Packets, Annotate,
    ::testing::Values(
        AnnotateCase{"Frame", "10 02 01 00 07 00 05 00 01 10 03 F2",
                     "DLE=[10] STX=[2] DST=[1] SRC=[0] CMD=[7] STS=[0] TNL=[5] TNH=[0] FNC=[1] "
                     "DLE=[10] ETX=[3] BCC=[F2] "},
        AnnotateCase{"DataByte", "10 02 01 00 09 00 05 00 01 41 10 03 A4",
                     "DLE=[10] STX=[2] DST=[1] SRC=[0] CMD=[9] STS=[0] TNL=[5] TNH=[0] FNC=[1] "
                     "A(65) DLE=[10] ETX=[3] BCC=[A4] "},
        AnnotateCase{
            "StuffedTransactionNumber", "10 02 01 00 09 00 10 10 00 01",
            "DLE=[10] STX=[2] DST=[1] SRC=[0] CMD=[9] STS=[0] TNL=[10] TNL=[10] TNH=[0] FNC=[1] "},
        AnnotateCase{"Inquiry", "10 05 01 FF", "DLE=[10] ENQ=[5] DST=[1] BCC=[FF] "},
        AnnotateCase{"Handshakes", "10 06 10 15", "DLE=[10] ACK=[6] DLE=[10] NAK=[15] "},
        AnnotateCase{"ControlDataByte", "20 05", "(32) (5) "},
        AnnotateCase{"TwoFrames", "10 02 01 00 07 00 05 00 01 10 03 F2 10 02 01",
                     "DLE=[10] STX=[2] DST=[1] SRC=[0] CMD=[7] STS=[0] TNL=[5] TNH=[0] FNC=[1] "
                     "DLE=[10] ETX=[3] BCC=[F2] "
                     "DLE=[10] STX=[2] \r\nDST=[1] "}),
    [](const auto& info) { return std::string(info.param.name); });

class DebugLog : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = test::makeTempDir("log");
        path = (folder / "link.log").string();
        setting("DebugLog", path);
    }
    // A missing file reads as empty text, so a test can compare contents without first checking
    // that a log was created.
    std::string contents() const {
        return std::filesystem::exists(path) ? test::readBytes(path) : std::string();
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(DebugLog, OffWritesNothing) {
    setting("DebugMode", "OFF");
    WriteDebugLog("Closing Connection", 2);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DebugLog, OnInAnyCaseWritesBothLevels) {
    setting("DebugMode", "on");
    WriteDebugLog("one", 1);
    WriteDebugLog("two", 2);
    EXPECT_EQ(contents(), "one\r\ntwo\r\n");
}

TEST_F(DebugLog, LevelDigitSelectsOneLevel) {
    setting("DebugMode", "ON2");
    WriteDebugLog("Data Out:", 1);
    WriteDebugLog("Closing Connection", 2);
    // A suffix that is no level digit silences both levels, so the file keeps just the level 2
    // line written under ON2.
    setting("DebugMode", "ONX");
    WriteDebugLog("never", 1);
    WriteDebugLog("never", 2);
    EXPECT_EQ(contents(), "Closing Connection\r\n");
}

TEST_F(DebugLog, FileIsReadableByItsOwnerOnly) {
    setting("DebugMode", "ON");
    WriteDebugLog("x", 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DebugLog, DefaultFileLiesInTheLogFolder) {
    setting("DebugLog", "");
    EXPECT_EQ(debugLogPath(), GetAppPath() + "Logs/iocomm.log");
    setting("DebugLog", "c:\\iocomm.log");
    EXPECT_EQ(debugLogPath(), GetAppPath() + "Logs/iocomm.log");
    // A path that starts with a backslash is placed under the application folder, with its
    // backslashes turned into slashes.
    setting("DebugLog", "\\logs\\link.log");
    EXPECT_EQ(debugLogPath(), GetAppPath() + "logs/link.log");
}

TEST_F(DebugLog, FlushStartsAFreshLogOnlyWhenOn) {
    setting("DebugMode", "OFF");
    FlushDebugLog();
    EXPECT_FALSE(std::filesystem::exists(path));
    setting("DebugMode", "ON");
    WriteDebugLog("old line", 1);
    FlushDebugLog();
    // rfind with position 0 can match only at the start, so the flush line must be the first one.
    EXPECT_EQ(contents().rfind("Log flushed at ", 0), 0u);
    EXPECT_EQ(contents().find("old line"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DebugLog, AFullLogRollsIntoOneOlderFile) {
    setting("DebugMode", "ON");
    setting("DebugLogMaxBytes", "100");
    // Ten lines of 19 bytes and twenty of 20, line ends included, make 590 bytes against a limit
    // of 100, so the log has to roll several times and replace the older file.
    for (int i = 0; i < 30; ++i) WriteDebugLog("line " + std::to_string(i) + " of the log", 1);
    const std::string rolled = test::readBytes(path + ".1");
    EXPECT_LE(contents().size(), 100u);
    EXPECT_LE(rolled.size(), 100u);
    EXPECT_NE(contents().find("line 29 of the log"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++files;
    EXPECT_EQ(files, 2);
}

}  // namespace
}  // namespace lumi
