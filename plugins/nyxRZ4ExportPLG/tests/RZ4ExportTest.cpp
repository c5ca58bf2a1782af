/*
 * Tests the card export on real temporary folders: how file names map to card folders, how a play
 * order is copied and listed, and how whole builds end. The fixture lays out source files, an
 * application folder with one font and an empty card folder, and points the AppPath setting at the
 * application folder. The file tests then prepare a play order or a saved playfile, run
 * clsRZ4FileExporter or RunBuild with a callback that collects the log, and compare the result,
 * the log and the bytes on the card.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "converter/classPlayOrderList.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "plugins/nyxRZ4ExportPLG/RZ4Export.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace lumi::rz4;
namespace fs = std::filesystem;

namespace {

TEST(RZ4Export, FamilyAndFoldersByExtension) {
    // Both edges of the family are probed: 160 and 169 belong to it, their neighbours 159 and 170
    // do not.
    EXPECT_FALSE(IsRZ4Family(159));
    EXPECT_TRUE(IsRZ4Family(160));
    EXPECT_TRUE(IsRZ4Family(169));
    EXPECT_FALSE(IsRZ4Family(170));
    EXPECT_FALSE(IsRZ4Family(-1));
    struct Case {
        const char* file;
        const char* folder;
    } cases[] = {{"C:\\x\\A.TXT", "TEXT\\"},
                 {"a.txt", ""},
                 {"B.FST", "FTEXT\\"},
                 {"C.CMD", "CMD\\"},
                 {"/tmp/D.BMP", "BMP\\"},
                 {"E.AVI", "AVI\\"},
                 {"F.SCR", "SCROLL\\"},
                 {"G.WAV", "WAV\\"},
                 {"H.FNT", "FONT\\"},
                 {"I.CFF", "FONT\\"},
                 {"J.INI", "PLAY\\"},
                 {"K.JPG", ""},
                 {"NOEXT", ""},
                 {"DOT.", ""},
                 {"dir.BMP\\plain", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(clsRZ4FileExporter::GetTargetDirectory(c.file), c.folder) << c.file;
}

class RZ4ExportFiles : public testing::Test {
  protected:
    RZ4ExportFiles() : root(test::makeTempDir("rz4")) {
        fs::create_directories(root / "src");
        fs::create_directories(root / "app" / "Extended");
        fs::create_directories(root / "card");
        // The exporter is given EXTND08.CFF by its bare name and has to find it under Extended in
        // this folder.
        SetRegValue("Lumicue3", "Settings", "AppPath", (root / "app").string() + "/");
        test::writeBytes(root / "src" / "PIC.BMP", "picture");
        test::writeBytes(root / "src" / "LONGPICTURE.BMP", "long picture");
        test::writeBytes(root / "src" / "NOTE.TXT", "text");
        test::writeBytes(root / "src" / "CLIP.AVI", "movie");
        test::writeBytes(root / "app" / "Extended" / "EXTND08.CFF", "font");
    }
    // Clears what the constructor set, so that a later test does not look for fonts in this test's
    // folder.
    ~RZ4ExportFiles() override { SetRegValue("Lumicue3", "Settings", "AppPath", ""); }

    std::string src(const char* name) const { return (root / "src" / name).string(); }
    fs::path root;
};

TEST_F(RZ4ExportFiles, FilesLandUnderTheListedNamesAndOneCopyErrorIsCounted) {
    classPlayOrderList order;
    const auto add = [&](const std::string& name, int32_t delay) {
        order.AddPlayOrderEntry(name, delay, 0, 0, false, false, false, UnknownTimeStamp());
    };
    add("EXTND08.CFF", 0);  // a custom font by its bare name
    add(src("PIC.BMP"), 1000);
    add(src("LONGPICTURE.BMP"), 2000);
    add(src("NOTE.TXT"), 3000);
    add(src("MISSING.BMP"), 500);
    add(src("CLIP.AVI"), 4000);
    // An older PIC.BMP waits on the card and must be overwritten. It also means that the BMP
    // folder exists before CreateDirectories runs.
    test::writeBytes(root / "card" / "BMP" / "PIC.BMP", "old");

    clsRZ4FileExporter exporter;
    exporter.sTargetDrive = (root / "card").string();
    std::string log;
    exporter.CopyStatus = [&](const std::string& s) { log += s; };
    exporter.CreateDirectories();
    for (const char* f : {"TEXT", "FTEXT", "CMD", "BMP", "AVI", "SCROLL", "WAV", "FONT", "PLAY"})
        EXPECT_TRUE(fs::is_directory(root / "card" / f)) << f;
    int16_t errors = 0;
    // The missing source makes the export return false but must not stop it: CLIP.AVI comes after
    // MISSING.BMP in the order and is still copied.
    EXPECT_FALSE(exporter.ExportFilesFromPlayOrder(order, errors));
    EXPECT_EQ(errors, 1);

    EXPECT_EQ(test::readBytes(root / "card" / "BMP" / "PIC.BMP"), "picture");
    // LONGPICTURE has 11 characters, more than the 8 of a short name, so its first six are kept
    // and ~1 is added. The list must use the same name as the copy, or the entry would point at
    // nothing.
    EXPECT_EQ(test::readBytes(root / "card" / "BMP" / "LONGPI~1.BMP"), "long picture");
    EXPECT_EQ(test::readBytes(root / "card" / "TEXT" / "NOTE.TXT"), "text");
    EXPECT_EQ(test::readBytes(root / "card" / "AVI" / "CLIP.AVI"), "movie");
    EXPECT_EQ(test::readBytes(root / "card" / "FONT" / "EXTND08.CFF"), "font");
    EXPECT_FALSE(fs::exists(root / "card" / "BMP" / "MISSING.BMP"));
    // The list belongs in the card's PLAY folder; no copy may be left in the working directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / "PLAYLIST.INI"));
    // Entries keep the play order and name files by their place on the card. The font line is a
    // bare path, the movie line adds its delay, and picture and text lines have "none" at both
    // ends. MISSING.BMP gets no line, since its copy failed.
    EXPECT_EQ(test::readBytes(root / "card" / "PLAY" / "PLAYLIST.INI"),
              "[PLAYSEQ1]\r\n"
              "c:\\FONT\\EXTND08.CFF\r\n"
              "none,c:\\BMP\\PIC.BMP,1000,none\r\n"
              "none,c:\\BMP\\LONGPI~1.BMP,2000,none\r\n"
              "none,c:\\TEXT\\NOTE.TXT,3000,none\r\n"
              "c:\\AVI\\CLIP.AVI,4000\r\n"
              "[END PLAYSEQ1]\r\n\r\n");
    EXPECT_NE(log.find("\t- Creating PlayOrder File (PLAYLIST.INI)\r\n"), std::string::npos);
    EXPECT_NE(log.find("\t- Copying PIC.BMP... Done.\r\n"), std::string::npos);
    EXPECT_NE(log.find("\t- Copying MISSING.BMP... Error # 53 File not found\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("\t- Copying PlayOrder File (PLAYLIST.INI) Done.\r\n"), std::string::npos);
}

// Files that already lie at their card places, reached by the card's own path,
// by a hard link and by a symbolic link: each stays whole and counts as copied.
TEST_F(RZ4ExportFiles, AFileAlreadyAtItsCardPlaceIsKept) {
    fs::create_directories(root / "card" / "AVI");
    fs::create_directories(root / "card" / "WAV");
    fs::create_directories(root / "card" / "BMP");
    test::writeBytes(root / "card" / "AVI" / "CLIP.AVI", "movie on the card");
    test::writeBytes(root / "card" / "WAV" / "BELL.WAV", "sound on the card");
    // Two names for one file: comparing paths would not reveal it, and a copy that emptied its
    // target first would destroy the source as well.
    fs::create_hard_link(root / "card" / "WAV" / "BELL.WAV", root / "src" / "BELL.WAV");
    test::writeBytes(root / "card" / "BMP" / "LOGO.BMP", "picture on the card");
    fs::create_symlink(root / "card" / "BMP" / "LOGO.BMP", root / "src" / "LOGO.BMP");

    classPlayOrderList order;
    for (const fs::path& p :
         {root / "card" / "AVI" / "CLIP.AVI", root / "src" / "BELL.WAV", root / "src" / "LOGO.BMP"})
        order.AddPlayOrderEntry(p.string(), 1000, 0, 0, false, false, false, UnknownTimeStamp());
    clsRZ4FileExporter exporter;
    exporter.sTargetDrive = (root / "card").string();
    std::string log;
    exporter.CopyStatus = [&](const std::string& s) { log += s; };
    exporter.CreateDirectories();
    int16_t errors = 0;
    EXPECT_TRUE(exporter.ExportFilesFromPlayOrder(order, errors)) << log;
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(test::readBytes(root / "card" / "AVI" / "CLIP.AVI"), "movie on the card");
    EXPECT_EQ(test::readBytes(root / "card" / "WAV" / "BELL.WAV"), "sound on the card");
    EXPECT_EQ(test::readBytes(root / "card" / "BMP" / "LOGO.BMP"), "picture on the card");
    // The link in the source folder must stay a link and not be replaced by a copy of the picture.
    EXPECT_TRUE(fs::is_symlink(root / "src" / "LOGO.BMP"));
    EXPECT_NE(log.find("\t- Copying CLIP.AVI... Done.\r\n"), std::string::npos) << log;
}

TEST_F(RZ4ExportFiles, BuildConvertsForTheDisplayAndReportsALoadFailure) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(1500);
    pf.CurrentLineNumber(1);
    RichText r;
    r.text = "HELLO";
    // One colour for each of the five letters of HELLO, and one alignment for its single line.
    r.colors.assign(5, 0x0000FF);
    r.alignments = {RtfAlign::Left};
    pf.CurrentLineText(writeRtf(r));
    const std::string saved = (root / "show.lq3").string();
    ASSERT_TRUE(pf.WritePlayfileToDisk(saved));

    BuildRequest request;
    request.playfilePath = saved;
    request.displayType = 160;
    request.displayWidth = 96;
    request.displayHeight = 16;
    request.target = (root / "card").string();
    std::string log;
    EXPECT_EQ(RunBuild(request, [&](const std::string& s) { log += s; }), 0);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the log begins with these two lines.
    EXPECT_EQ(log.rfind("Loading playfile...Successful\r\nSetting up display...Successful\r\n", 0),
              0U);
    EXPECT_NE(log.find("Build Complete Successfully\r\n"), std::string::npos);
    const std::string list = test::readBytes(root / "card" / "PLAY" / "PLAYLIST.INI");
    // Every file the play order names is on the card.
    size_t named = 0;
    // Each "c:\" starts a path that ends at a comma or, on a line without one, at the carriage
    // return. For c:\FONT\EXTND08.CFF the start is 0 and the end 19, so the 16 characters from
    // position 3 give FONT\EXTND08.CFF, which is looked up below the card folder with forward
    // slashes.
    for (size_t at = list.find("c:\\"); at != std::string::npos; at = list.find("c:\\", at + 1)) {
        const size_t end = list.find_first_of(",\r", at);
        std::string path = list.substr(at + 3, end - at - 3);
        std::replace(path.begin(), path.end(), '\\', '/');
        EXPECT_TRUE(fs::exists(root / "card" / path)) << path;
        ++named;
    }
    // Guards against a list without any path, for which the loop above would check nothing.
    EXPECT_GE(named, 1U);

    test::writeBytes(root / "bad.lq3", "not a playfile");
    request.playfilePath = (root / "bad.lq3").string();
    log.clear();
    // Only the path differs from the request that succeeded. A playfile that cannot be loaded
    // gives -1 and ends the build before the display is set up, so the log holds just these two
    // lines.
    EXPECT_EQ(RunBuild(request, [&](const std::string& s) { log += s; }), -1);
    EXPECT_EQ(log, "Loading playfile...\r\nUnable to load playfile!\r\n");
}

// The whole build of a playfile whose movie already lies at its card place
// (the card's AVI folder): the movie stays whole, counts as copied and the
// build reports no error.
TEST_F(RZ4ExportFiles, BuildOfAMovieAlreadyOnTheCardSucceeds) {
    fs::create_directories(root / "card" / "AVI");
    const fs::path movie = root / "card" / "AVI" / "CLIP.AVI";
    // Makes a three-frame movie of 16 by 8 pixels. The ffmpeg program must be on the path; without
    // it the assertion below ends the test.
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=16x8:r=10 "
        "-frames:v 3 -c:v rawvideo -pix_fmt bgr24 '" +
        movie.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string before = test::readBytes(movie);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.DelayTime(1500);
    // The frame names the movie by its path on the card, so source and target of the copy are the
    // same file.
    pf.PicturefileName(movie.string());
    const std::string saved = (root / "movie.lq3").string();
    ASSERT_TRUE(pf.WritePlayfileToDisk(saved));
    BuildRequest request;
    request.playfilePath = saved;
    request.displayType = 160;
    request.displayWidth = 96;
    request.displayHeight = 16;
    request.target = (root / "card").string();
    std::string log;
    EXPECT_EQ(RunBuild(request, [&](const std::string& s) { log += s; }), 0) << log;
    EXPECT_NE(log.find("Build Complete Successfully\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\t- Copying CLIP.AVI... Done.\r\n"), std::string::npos) << log;
    EXPECT_EQ(test::readBytes(movie), before);
    EXPECT_NE(test::readBytes(root / "card" / "PLAY" / "PLAYLIST.INI").find("c:\\AVI\\CLIP.AVI"),
              std::string::npos);
}

}  // namespace
