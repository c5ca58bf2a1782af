// Stored names are Windows-1252 text; the files on disk carry UTF-8 names.
// Playfiles, pictures and fonts whose names are not ASCII are found.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/fonts/classFontMaster.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

const char* const kCafeUtf8 = "Caf\xC3\xA9";  // "Café" as the file system holds it
const char* const kCafe1252 = "Caf\xE9";      // and as the suite's text holds it

TEST(NonAsciiNames, PlayfileIsWrittenAndReadUnderItsUtf8Name) {
    const fs::path dir = test::makeTempDir("accents");
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass out;
    out.CurrentFrame(1);
    out.FrameType(2);
    // The stored name mixes a backslash with the slashes of the temporary folder and has é as the
    // single byte E9. The write must turn both into what the file system uses.
    const std::string stored = dir.string() + "\\" + kCafe1252 + ".LQ3";
    ASSERT_TRUE(out.WritePlayfileToDisk(stored)) << out.LastFileError();
    EXPECT_TRUE(fs::is_regular_file(dir / (std::string(kCafeUtf8) + ".LQ3")));

    FrameInfoClass in;
    // The byte C9 is É in Windows-1252, so CAFÉ.lq3 finds Café.LQ3 only if the case comparison
    // covers accented letters as well as ASCII.
    ASSERT_TRUE(in.GetPlayfileFromDisk(dir.string() + "/CAF\xC9.lq3")) << in.LastFileError();
    EXPECT_EQ(in.TotalFrames(), out.TotalFrames());
}

TEST(NonAsciiNames, PictureIsFoundByValidation) {
    const fs::path dir = test::makeTempDir("accents");
    // Two bytes are enough, since this validation passes on a file that is found and holds no
    // complete picture.
    test::writeBytes(dir / (std::string(kCafeUtf8) + ".bmp"), "BM");
    ScopedScriptedMessageBoxes boxes;
    FrameInfoClass p;
    p.CurrentFileName((dir / "show.LQ3").string());
    p.CurrentFrame(1);
    p.FrameType(1);
    const std::string stored = dir.string() + "\\" + kCafe1252 + ".BMP";
    p.PicturefileName(stored);
    EXPECT_EQ(p.FrameValidation(), "");
    // Finding the file under its UTF-8 name must not rewrite the frame: the stored text and the
    // frame type stay as they were set.
    EXPECT_EQ(p.frames()[0].PicturefileName, stored);
    EXPECT_EQ(p.frames()[0].FrameType, 1);
}

TEST(NonAsciiNames, FontFileLoads) {
    const fs::path dir = test::makeTempDir("accents");
    std::string font;
    // 96 blocks of 9 zero bytes give a file of 864 bytes, which LoadFont accepts for a width of 6
    // and a height of 8.
    for (int i = 0; i < 96; ++i) font += std::string(9, '\0');
    test::writeBytes(dir / "bin" / (std::string(kCafeUtf8) + ".cmd"), font);
    classFontMaster fonts;
    // The folder differs in case too, so each part of the path has to be matched and not just the
    // file name.
    std::string stored = dir.string() + "\\BIN\\" + kCafe1252 + ".CMD";
    int32_t w = 6, h = 8;
    EXPECT_TRUE(fonts.LoadFont(stored, w, h));
}

}  // namespace
}  // namespace lumi
