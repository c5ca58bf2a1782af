/*
 * Drives the picture-list converter without its window: rate text, a project made into a movie and
 * back, refused projects, memory use and failing input. Each test writes its files into temporary
 * folders of its own. LoadFile fills the converter's list, which ConvertToAVI then reads from the
 * same object, so the order of the two calls matters. Scripted message boxes record the prompts,
 * and tests that check several of them depend on the order in which they were shown.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "core/movie/MovieReader.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "plugins/nyxRavelinFileImporter/clsRavelinConv.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace lumi::ravelin;
namespace fs = std::filesystem;

namespace {

// A 16 x 8 picture in one colour.
void picture(const fs::path& file, QRgb colour) {
    QImage img(16, 8, QImage::Format_RGB32);
    img.fill(colour);
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(img.save(QString::fromStdString(file.string()), "BMP"));
}

TEST(Ravelin, FrameRateTable) {
    ScopedScriptedMessageBoxes boxes;
    // The zero check falls on the rounded number: "0.4" becomes 0 and gets the zero message, while
    // "2.5" goes to the even 2 and "5.7" to 6.
    struct Case {
        const char* text;
        int rate;  // 0: refused
        const char* message;
    } cases[] = {{"10", 10, ""},
                 {"3", 3, ""},
                 {"16", 16, ""},
                 {"5.7", 6, ""},
                 {"2.5", 2, ""},
                 {"", 0, "You must enter a value!"},
                 {"abc", 0, "Invalid value!"},
                 {"0", 0, "Can not be zero!"},
                 {"-5", 0, "Can not be zero!"},
                 {"0.4", 0, "Can not be zero!"}};
    for (const Case& c : cases) {
        // The record lasts for the whole test; without clearing it, the count of one box below
        // would include those of earlier rows.
        boxes->clear();
        const auto rate = CheckFrameRate(c.text);
        // A refusal (nullopt) reads as 0 here, the table's mark for a refused text.
        EXPECT_EQ(rate.value_or(0), c.rate) << c.text;
        if (*c.message) {
            ASSERT_EQ(boxes->shown().size(), 1U) << c.text;
            EXPECT_EQ(boxes->shown()[0].prompt, c.message);
        } else {
            EXPECT_TRUE(boxes->shown().empty()) << c.text;
        }
    }
    // The rounding comes before the multiplication: 1/3 gives 0.333 and so 333, and 1/16 is
    // 0.0625, a tie that goes to the even 0.062 and so 62.
    EXPECT_EQ(FrameDelayMs(10), 100);
    EXPECT_EQ(FrameDelayMs(3), 333);
    EXPECT_EQ(FrameDelayMs(16), 62);
}

TEST(Ravelin, ThreePicturesBecomeAMovieTheReaderReadsAndComeBack) {
    const fs::path dir = test::makeTempDir("ravelin");
    // The project lies in a different folder from a.bmp and c.bmp, so those two can only be found
    // by their full paths, and b.bmp only by its name beside the project.
    const fs::path other = test::makeTempDir("ravelin-other");
    fs::create_directories(dir / "out");
    picture(dir / "a.bmp", qRgb(255, 0, 0));
    picture(other / "b.bmp", qRgb(0, 255, 0));
    picture(dir / "c.bmp", qRgb(0, 0, 255));
    // The second line names a folder that does not hold the file: found beside the project.
    test::writeBytes(other / "show.rva", (dir / "a.bmp").string() + "\r\nC:\\gone\\b.bmp\r\n" +
                                             (dir / "c.bmp").string() + "\r\nmissing.bmp\r\n");
    ScopedScriptedMessageBoxes boxes;
    clsRavelinConv conv;
    ASSERT_TRUE(conv.LoadFile((other / "show.rva").string()));
    // Four lines give three entries: missing.bmp is dropped without a box of its own, and the
    // number in the prompt counts the pictures found.
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt, "This RAVELIN File contains 3 frames.");
    EXPECT_EQ(conv.TotalRavelinFiles(), 3);
    // The entry holds the path where the picture was found, not the one written in the project.
    EXPECT_EQ(conv.RavelinFileNames(2), (other / "b.bmp").string());

    const fs::path movie = dir / "out" / "show.avi";
    conv.m_FrameRate = 10;
    ASSERT_TRUE(conv.ConvertToAVI(movie.string())) << conv.errorText();
    MovieReader reader;
    ASSERT_TRUE(reader.open(movie.string())) << reader.errorText();
    EXPECT_EQ(reader.frameCount(), 3);
    EXPECT_DOUBLE_EQ(reader.framesPerSecond(), 10.0);
    EXPECT_EQ(reader.width(), 16);
    // One colour per picture, so a swapped, repeated or lost frame shows up. The comparison is
    // exact and leaves no room for colour loss in the movie.
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        MovieFrame f;
        ASSERT_TRUE(reader.readFrame(i, f));
        const Color c = f.pixel(3, 2);
        EXPECT_EQ(qRgb(colorRed(c), colorGreen(c), colorBlue(c)), expected[i]) << i;
    }
    // Lets go of the movie before the converter opens the same file.
    reader.close();

    // Back to numbered pictures and a project.
    const fs::path back = test::makeTempDir("ravelin-back");
    ASSERT_TRUE(conv.ConvertAVIToRVA(movie.string(), back.string()));
    for (const char* n : {"show01.bmp", "show02.bmp", "show03.bmp"})
        EXPECT_TRUE(fs::exists(back / n)) << n;
    // The base name comes from the movie's file name, and the new project lists full paths, each
    // line ended by CR LF, the last one too.
    EXPECT_EQ(test::readBytes(back / "show.rva"), (back / "show01.bmp").string() + "\r\n" +
                                                      (back / "show02.bmp").string() + "\r\n" +
                                                      (back / "show03.bmp").string() + "\r\n");
    // Green was the second picture, so the numbering follows the frame order.
    EXPECT_EQ(QImage(QString::fromStdString((back / "show02.bmp").string())).pixel(5, 5),
              qRgb(0, 255, 0));
}

// A project that is huge, a device, a pipe or lists more pictures than a
// movie frame may count: refused with the reason, at once and in little memory.
TEST(Ravelin, HostileProjectsAreRefusedWithTheReason) {
    const fs::path dir = test::makeTempDir("ravelin-hostile");
    auto cases = test::hostileFiles(dir, ".rva");
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(QString::fromStdString((dir / "dot.bmp").string())));
    std::string lines;
    // The <= writes one line more than the limit, 32768. At 9 bytes a line that is 294,912 bytes,
    // far below kMaxProjectBytes, so the count and not the size must cause the refusal.
    for (size_t i = 0; i <= clsRavelinConv::kMaxPictures; ++i) lines += "dot.bmp\r\n";
    test::writeBytes(dir / "many.rva", lines);
    cases.push_back({"32768 pictures", dir / "many.rva", "more than 32767 pictures"});
    for (const auto& c : cases) {
        test::expectRefusedInBounds(c, 8 << 20, [&] {
            ScopedScriptedMessageBoxes boxes;
            clsRavelinConv conv;
            // Only a refusal that leaves the list alone returns the error text. An untouched list
            // counts 1, because it starts with a single empty entry.
            if (conv.LoadFile(c.file.string())) return std::string("read");
            return conv.TotalRavelinFiles() == 1 ? conv.errorText() : std::string("list changed");
        });
    }
}

// The movie is built a picture at a time: 24 pictures of 1024 x 1024 dots
// never are in memory together.
TEST(Ravelin, TheMovieIsBuiltOnePictureAtATime) {
    const fs::path dir = test::makeTempDir("ravelin-big");
    QImage big(1024, 1024, QImage::Format_RGB32);
    big.fill(Qt::blue);
    ASSERT_TRUE(big.save(QString::fromStdString((dir / "big.bmp").string())));
    std::string lines;
    for (int i = 0; i < 24; ++i) lines += "big.bmp\r\n";
    test::writeBytes(dir / "big.rva", lines);
    // Measured in a child process, so what this test itself has allocated does not blur the peak.
    const auto peak = test::heapPeakInChild(
        [&] {
            ScopedScriptedMessageBoxes boxes;
            clsRavelinConv conv;
            return conv.LoadFile((dir / "big.rva").string()) && conv.TotalRavelinFiles() == 24 &&
                   conv.ConvertToAVI((dir / "big.avi").string());
        },
        120, int64_t{1} << 30);
    // No value means there was no measurement, and the line below may not read it.
    ASSERT_TRUE(peak);
    // One picture takes 4 MB, its frame 3 MB; all 24 together would be 96 MB.
    EXPECT_LT(*peak, 40 << 20);
    // The child's memory is gone but its file remains, so the frame count can be checked from
    // here.
    MovieReader movie;
    ASSERT_TRUE(movie.open((dir / "big.avi").string()));
    EXPECT_EQ(movie.frameCount(), 24);
}

TEST(Ravelin, EmptyProjectAndBadMovie) {
    const fs::path dir = test::makeTempDir("ravelin-empty");
    test::writeBytes(dir / "none.rva", "nothing.bmp\r\n");
    test::writeBytes(dir / "bad.avi", "not a movie");
    ScopedScriptedMessageBoxes boxes;
    clsRavelinConv conv;
    EXPECT_FALSE(conv.LoadFile((dir / "none.rva").string()));
    // Two boxes come from one failed load; the second is the one that tells of the missing
    // pictures.
    ASSERT_EQ(boxes->shown().size(), 2U);
    EXPECT_EQ(boxes->shown()[1].prompt,
              "File is empty! It is possible that the files referenced are missing.");
    EXPECT_FALSE(conv.LoadFile((dir / "x.txt").string()));
    // A movie is accepted by its extension alone and becomes entry 1. Its content is looked at
    // only in the conversion below, which is where the bad file fails.
    EXPECT_TRUE(conv.LoadFile((dir / "bad.avi").string()));
    EXPECT_FALSE(conv.ConvertAVIToRVA((dir / "bad.avi").string(), dir.string()));
    EXPECT_EQ(boxes->shown().back().prompt, "Unable to load video media.");
    // No pictures: no movie, and no stale file is taken for one.
    test::writeBytes(dir / "stale.avi", "old");
    // A fresh converter is needed, since conv already lists bad.avi as its entry 1.
    clsRavelinConv empty;
    EXPECT_FALSE(empty.ConvertToAVI((dir / "stale.avi").string()));
}

}  // namespace
