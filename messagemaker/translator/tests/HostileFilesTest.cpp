// Command files a user or an outsider hands over: a huge one, a device, a
// pipe, a folder, one a byte over the format's limit. Each is refused with
// its reason, in little memory and at once; the limit itself is read.

#include <gtest/gtest.h>

#include <filesystem>

#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

TEST(CommandFiles, HostileFilesAreRefusedWithTheReasonInBoundedMemory) {
    const fs::path dir = test::makeTempDir("hostile-cmd");
    auto cases = test::hostileFiles(dir, ".cmd");
    fs::create_directories(dir / "folder.cmd");
    cases.push_back({"folder", dir / "folder.cmd", "is a folder"});
    test::writeBytes(dir / "over.cmd", std::string(kMaxCommandFileBytes + 1, 'a'));
    cases.push_back({"a byte over the limit", dir / "over.cmd", "32768 bytes, at most 32767"});
    for (const auto& c : cases) {
        test::expectRefusedInBounds(c, 1 << 20, [&] {
            clsMMFrames frames;
            return frames.LoadFromFile(c.file.string()) ? std::string("read") : frames.LastError();
        });
    }
}

TEST(CommandFiles, AFileAtTheLimitAndADamagedOneAreRead) {
    const fs::path dir = test::makeTempDir("limit-cmd");
    test::writeBytes(dir / "full.cmd", std::string(kMaxCommandFileBytes, 'a'));
    clsMMFrames frames;
    EXPECT_TRUE(frames.LoadFromFile((dir / "full.cmd").string())) << frames.LastError();
    EXPECT_EQ(frames.WriteToString().size(), kMaxCommandFileBytes);
    // Cut inside a picture item: kept as it stands, no more read than there is.
    test::writeBytes(dir / "cut.cmd",
                     "\x1e"
                     "9120pic");
    clsMMFrames cut;
    EXPECT_TRUE(cut.LoadFromFile((dir / "cut.cmd").string())) << cut.LastError();
    EXPECT_EQ(cut.WriteToString(),
              "\x1e"
              "9120pic");
}

}  // namespace
}  // namespace lumi
