/*
 * Checks the WAV reader against files built byte by byte in memory and against real files on disk.
 * One parameterized suite feeds damaged files and compares the number and text of the step that
 * fails; another writes and rereads the four supported formats. The remaining tests cover sample
 * levels, chunk skipping, trimming to whole frames, files that cannot be opened and conversion
 * between time and bytes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "dialogs/audio/WavFile.h"
#include "dialogs/audio/tests/WavFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using namespace lumi::test;

// One damaged file and the failure it must give. `name` also becomes the test's name suffix, so it
// may hold just letters, digits and underscores.
struct Damaged {
    const char* name;
    std::string bytes;
    int error;
    const char* message;
};

// GoogleTest finds this by argument type and prints the short name in place of the raw bytes.
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

// A valid 16-byte format body: PCM, mono, 22050 Hz, 8 bits. The cases below vary one thing at a
// time around it.
const std::string kFmt8 = fmtBody(1, 1, 22050, 1, 8);
const std::string kData = chunk("data", std::string(100, '\x80'));

class DamagedWav : public ::testing::TestWithParam<Damaged> {};

// Besides number and text, a failed read must leave no samples behind.
TEST_P(DamagedWav, GivesItsNumberedText) {
    WavReadResult r = parseWav(GetParam().bytes);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(r.message, GetParam().message);
    EXPECT_TRUE(r.sound.data.empty());
}

// The cases follow the order in which the reader works, so the number tells how far it got. For
// example, "short_fmt" cuts the body to 8 bytes and fails at 5, "fmt_past_end" declares 40 bytes
// where 16 follow and fails at 6, and "bad_alignment" gives 1 byte per frame where two 16-bit
// channels need 4 and fails at 9.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedWav,
    ::testing::Values(
        Damaged{"not_riff", "RIFX" + le32(4) + "WAVE", 2, "2. mmioDescend failed"},
        Damaged{"not_wave", "RIFF" + le32(4) + "AVI " + chunk("fmt ", kFmt8) + kData, 2,
                "2. mmioDescend failed"},
        Damaged{"too_short", "RIFF", 2, "2. mmioDescend failed"},
        Damaged{"no_fmt", riff(kData), 3, "3. mmioDescend failed"},
        Damaged{"empty_fmt", riff(chunk("fmt ", "") + kData), 4, "4. mmioRead failed - 0"},
        Damaged{"compressed", riff(chunk("fmt ", fmtBody(2, 1, 22050, 256, 4)) + kData), 5,
                "5. waveOutOpen failed"},
        Damaged{"24_bit", riff(chunk("fmt ", fmtBody(1, 1, 22050, 3, 24)) + kData), 5,
                "5. waveOutOpen failed"},
        Damaged{"short_fmt", riff(chunk("fmt ", kFmt8.substr(0, 8)) + kData), 5,
                "5. waveOutOpen failed"},
        Damaged{"fmt_past_end", riff(chunk("fmt ", kFmt8, 40)), 6, "6. mmioAscend failed"},
        Damaged{"data_before_fmt", riff(kData + chunk("fmt ", kFmt8)), 7, "7. mmioDescend failed"},
        Damaged{"empty_data", riff(chunk("fmt ", kFmt8) + chunk("data", "")), 8,
                "8. mmioRead failed - 0"},
        Damaged{"data_past_end", riff(chunk("fmt ", kFmt8)) + "data" + le32(500), 8,
                "8. mmioRead failed - 0"},
        Damaged{"no_channels", riff(chunk("fmt ", fmtBody(1, 0, 22050, 1, 8)) + kData), 9,
                "9. waveOutOpen failed"},
        Damaged{"bad_alignment", riff(chunk("fmt ", fmtBody(1, 2, 22050, 1, 16)) + kData), 9,
                "9. waveOutOpen failed"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Kind {
    int bits;
    int channels;
};

class GoodWav : public ::testing::TestWithParam<Kind> {};

TEST_P(GoodWav, RoundTripsThroughAFile) {
    WavSound s{pcmFormat(GetParam().bits, GetParam().channels), {}};
    // 4400 divides by 1, 2 and 4, so each format gets whole frames and nothing is trimmed on
    // reading.
    for (int i = 0; i < 4400; ++i) s.data += static_cast<char>(i * 7);
    auto file = makeTempDir("wav") / "sound.wav";
    writeBytes(file, wavFileBytes(s));
    WavReadResult r = readWavFile(file.string());
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.sound.format, s.format);
    EXPECT_TRUE(r.sound.data == s.data);
    // Integer division drops the fraction: 16-bit stereo has 1100 frames, which gives 49 ms.
    EXPECT_EQ(r.sound.lengthMs(), 4400 / s.format.blockAlign * 1000 / 22050);
}

INSTANTIATE_TEST_SUITE_P(Formats, GoodWav,
                         ::testing::Values(Kind{8, 1}, Kind{8, 2}, Kind{16, 1}, Kind{16, 2}),
                         [](const auto& info) {
                             return std::to_string(info.param.bits) + "bit_" +
                                    std::to_string(info.param.channels) + "ch";
                         });

// The second channel holds the opposite extreme, so reading the wrong one would fail. Signed
// 16-bit samples map to 0..255 with silence at 128; 8-bit samples are returned unchanged.
TEST(WavFile, LevelsComeFromTheFirstChannel) {
    WavSound s16{pcmFormat(16, 2),
                 le16(0x8000) + le16(0x7FFF) + le16(0x7FFF) + le16(0x8000) + le16(0) + le16(0)};
    EXPECT_EQ(s16.level(0), 0);
    EXPECT_EQ(s16.level(1), 255);
    EXPECT_EQ(s16.level(2), 128);
    WavSound s8{pcmFormat(8, 2), std::string("\x10\xF0\xF0\x10", 4)};
    EXPECT_EQ(s8.level(0), 0x10);
    EXPECT_EQ(s8.level(1), 0xF0);
}

// "abc" has an odd length, so the reader must also step over its pad byte to find "fmt ". The data
// chunk declares 1000 bytes but 10 exist, and those 10 are kept.
TEST(WavFile, SkipsOtherChunksAndBoundsTheDataByTheFile) {
    std::string bytes = riff(chunk("LIST", "abc") + chunk("fmt ", kFmt8) + chunk("fact", le32(9)) +
                             "data" + le32(1000) + std::string(10, 'x'));
    WavReadResult r = parseWav(bytes);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.sound.data, std::string(10, 'x'));
}

// With 4 bytes per frame, 10 bytes hold two frames; the last 2 bytes are dropped.
TEST(WavFile, KeepsWholeFramesOnly) {
    WavReadResult r = parseWav(
        riff(chunk("fmt ", fmtBody(1, 2, 22050, 4, 16)) + chunk("data", std::string(10, 'y'))));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.sound.data.size(), 8u);
}

// Callers must look at `exists`, since the error number stays 0 for an absent file.
TEST(WavFile, MissingFileIsNoError) {
    WavReadResult r = readWavFile((makeTempDir("wav") / "none.wav").string());
    EXPECT_FALSE(r.exists);
    EXPECT_EQ(r.error, 0);
}

TEST(WavFile, FileTooLargeForRiffCannotBeOpened) {
    auto file = makeTempDir("wav") / "huge.wav";
    { std::ofstream(file) << "RIFF"; }
    // 4 GiB plus 16 bytes: a size cut to 32 bits would look like a mere 16.
    std::filesystem::resize_file(file, 0x100000010ull);  // sparse
    WavReadResult r = readWavFile(file.string());
    EXPECT_EQ(r.message, "1. mmioOpen failed");
    std::filesystem::remove(file);
}

TEST(WavFile, UnreadableFileCannotBeOpened) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    auto file = makeTempDir("wav") / "locked.wav";
    writeBytes(file, wavFileBytes(flat8(10)));
    std::filesystem::permissions(file, std::filesystem::perms::none);
    EXPECT_EQ(readWavFile(file.string()).message, "1. mmioOpen failed");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// 5000 ms of 8-bit mono is 110250 bytes. Times outside the sound are clamped, so -5 gives 0 and
// 9000 gives the size. In 16-bit stereo 500 ms is 11025 frames, or byte 44100.
TEST(WavFile, TimesAndBytes) {
    WavSound s = ramp8(5000);
    EXPECT_EQ(s.lengthMs(), 5000);
    EXPECT_EQ(s.byteAt(2000), 44100u);
    EXPECT_EQ(s.byteAt(-5), 0u);
    EXPECT_EQ(s.byteAt(9000), s.data.size());
    WavSound st{pcmFormat(16, 2), std::string(4 * 22050, '\0')};
    EXPECT_EQ(st.byteAt(500), 4u * 11025);
}

}  // namespace
}  // namespace lumi
