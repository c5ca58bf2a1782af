/*
 * Runs the copier and the wizard's rules against real files in a temporary folder, without any
 * window. A typical test writes a playfile through FrameInfoClass, packs it, then checks the bytes
 * at the destination and the names in the playfile copy. The message box handler is global, so
 * tests install a scripted or callback handler for a scope and check the prompts it recorded. The
 * last test is disabled by default and writes seed files for the fuzz target instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <tuple>
#include <vector>

#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "plugins/nyxPackAndGo/PackAndGo.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;
using namespace lumi::packgo;
namespace fs = std::filesystem;

namespace {

// Starts both entries of the command files written below. It is a std::string because adding a
// string literal to a plain char would be pointer arithmetic, not joining.
const std::string k30(1, '\x1E');

// Answers every box through a function (it may change files before answering).
class CallbackBoxes : public MessageBoxHandler {
  public:
    explicit CallbackBoxes(std::function<int(const std::string&, int, const std::string&)> f)
        : f_(std::move(f)) {}
    // Records the prompt before asking the function, so shown keeps the order in which the boxes
    // came up.
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        shown.push_back(prompt);
        return f_(prompt, style, title);
    }
    // Acts as if the user accepted the default text.
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& d) override {
        return d;
    }
    std::vector<std::string> shown;

  private:
    std::function<int(const std::string&, int, const std::string&)> f_;
};

// Puts a handler in place for one scope. The handler is global, so code run inside the scope
// reaches it without being told.
struct ScopedBoxes {
    explicit ScopedBoxes(std::shared_ptr<MessageBoxHandler> h) : previous(&messageBoxHandler()) {
        setMessageBoxHandler(std::move(h));
    }
    // Leaves a new headless handler behind rather than the one found at the start, so an enclosing
    // scope would not get its own handler back.
    ~ScopedBoxes() { setMessageBoxHandler(std::make_shared<HeadlessMessageBoxes>()); }
    MessageBoxHandler* previous;
};

// Gives each test a fresh tree: sources in a and b, and a destination that already holds two
// files. The names overlap on purpose, so that packing has to settle clashes between two sources
// and between a source and the destination.
class PackAndGoTest : public testing::Test {
  protected:
    PackAndGoTest() : root(test::makeTempDir("pack")) {
        fs::create_directories(root / "a");
        fs::create_directories(root / "b");
        fs::create_directories(dest());
        // The two logo.bmp files have the same name and the same size and differ only in their
        // bytes, so a comparison by size alone would wrongly treat them as one file.
        test::writeBytes(root / "a" / "logo.bmp", std::string(1000, 'A'));
        test::writeBytes(root / "b" / "logo.bmp", std::string(1000, 'B'));
        test::writeBytes(root / "a" / "clip.avi", std::string(3000, 'M'));
        test::writeBytes(root / "a" / "pic1.bmp", std::string(2048, 'P'));
        // Names its picture by full path, so that finding it does not depend on the working
        // folder.
        test::writeBytes(root / "a" / "msg.cmd",
                         k30 + "9120" + (root / "a" / "pic1.bmp").string() + k30 + "9");
        test::writeBytes(root / "a" / "ding.wav", std::string(500, 'S'));
        test::writeBytes(dest() / "pre.bmp", "already there");
        // Shares its name with the movie in a but not its bytes, which forces the packed movie to
        // take another name.
        test::writeBytes(dest() / "clip.avi", "stale");
    }

    fs::path dest() const { return root / "dest"; }
    std::string a(const char* name) const { return (root / "a" / name).string(); }

    // Frames: picture, movie, command file, sound, a second logo.bmp, a file
    // already in the destination, the first logo again.
    std::string writePlayfile(const std::string& name) {
        FrameInfoClass pf;
        // The setters of FrameInfoClass act on the current frame, so the frame has to be selected
        // before its type and file are set.
        const auto frame = [&](int16_t n, int32_t type) {
            pf.CurrentFrame(n);
            pf.FrameType(type);
        };
        frame(1, 1);
        pf.PicturefileName(a("logo.bmp"));
        frame(2, 1);
        pf.PicturefileName(a("clip.avi"));
        // Type 1 covers pictures and movies; this second value is what marks the frame as a movie.
        pf.PictureFileType(1);
        frame(3, 4);
        pf.commandfile(a("msg.cmd"));
        frame(4, 2);
        pf.AudioFile(a("ding.wav"));
        frame(5, 1);
        pf.PicturefileName((root / "b" / "logo.bmp").string());
        frame(6, 1);
        pf.PicturefileName((dest() / "pre.bmp").string());
        frame(7, 1);
        pf.PicturefileName(a("logo.bmp"));
        const std::string path = (root / name).string();
        // An EXPECT, because googletest's ASSERT macros return without a value and cannot stand in
        // a function that returns a string.
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        return path;
    }

    fs::path root;
};

// Leaves the given frame selected in pf, so a read that follows without its own CurrentFrame call
// refers to this frame.
std::string pictureOf(FrameInfoClass& pf, int16_t frame) {
    pf.CurrentFrame(frame);
    return pf.PicturefileName();
}

// Packs the full seven-frame playfile and follows each kind of file to its place. The name clashes
// come out as logo.bmp for frame 1, clip_2.avi for frame 2 and logo_2.bmp for frame 5.
TEST_F(PackAndGoTest, CopiesEveryFileAndThePlayfileNamesTheCopies) {
    const std::string source = writePlayfile("show.lq3");
    const std::string before = test::readBytes(source);
    std::vector<std::string> statuses;
    ScopedScriptedMessageBoxes boxes;
    PlayfileCopier copier(source, dest().string(),
                          [&](const std::string& s) { statuses.push_back(s); });
    ASSERT_TRUE(copier.Run());
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "File transfer successful! All files transferred to specified path correctly!");
    EXPECT_EQ(boxes->shown()[0].title, "SUCCESS!");
    // Packing writes the new names into the copy of the playfile; the source must keep its bytes.
    EXPECT_EQ(test::readBytes(source), before);

    const std::string d = dest().string() + "/";
    EXPECT_EQ(test::readBytes(dest() / "logo.bmp"), std::string(1000, 'A'));
    EXPECT_EQ(test::readBytes(dest() / "logo_2.bmp"), std::string(1000, 'B'));
    // A file of other bytes already in the destination is never written over.
    EXPECT_EQ(test::readBytes(dest() / "clip.avi"), "stale");
    EXPECT_EQ(test::readBytes(dest() / "clip_2.avi"), std::string(3000, 'M'));
    EXPECT_EQ(test::readBytes(dest() / "pic1.bmp"), std::string(2048, 'P'));
    // The command file is copied byte for byte, so the path inside it still names the picture in
    // a, even though that picture was packed as well.
    EXPECT_EQ(test::readBytes(dest() / "msg.cmd"), test::readBytes(a("msg.cmd")));
    EXPECT_EQ(test::readBytes(dest() / "ding.wav"), std::string(500, 'S'));
    EXPECT_EQ(test::readBytes(dest() / "pre.bmp"), "already there");

    FrameInfoClass copy;
    copy.SetSuppressMessages(true);
    ASSERT_TRUE(copy.GetPlayfileFromDisk(d + "show.lq3"));
    EXPECT_EQ(pictureOf(copy, 1), d + "logo.bmp");
    EXPECT_EQ(pictureOf(copy, 2), d + "clip_2.avi");
    copy.CurrentFrame(3);
    EXPECT_EQ(copy.commandfile(), d + "msg.cmd");
    copy.CurrentFrame(4);
    EXPECT_EQ(copy.AudioFile(), d + "ding.wav");
    EXPECT_EQ(pictureOf(copy, 5), d + "logo_2.bmp");
    // This frame's file lay in the destination from the start, so it keeps its name and gains no
    // second copy.
    EXPECT_EQ(pictureOf(copy, 6), d + "pre.bmp");
    // Frame 7 names the same source as frame 1 and must share its copy instead of getting a
    // numbered one.
    EXPECT_EQ(pictureOf(copy, 7), d + "logo.bmp");

    // The two expected lines end differently, with an exclamation mark for the sound and none for
    // the command file. The search compares whole strings, so the endings must match exactly.
    const std::string cmdLine = "Copying file " + a("msg.cmd") + " to location! - ";
    const std::string soundLine = "Copying file " + a("ding.wav") + " to location! - ";
    EXPECT_EQ(statuses.front(), "Copying dependent files to location");
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), cmdLine + "Successful"), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), soundLine + "Successful!"),
              statuses.end());
}

// A playfile whose frames name pictures of one name, one of them already in
// the destination: that one stays as it is and keeps its name, in either
// order of the frames, also when a command file names it.
TEST_F(PackAndGoTest, APictureAlreadyInTheDestinationIsNeverWrittenOver) {
    const std::string user = "the user's own picture";
    const std::string outside = "a picture from elsewhere";
    // Covers both frame orders, with the destination's picture named directly and through a
    // command file. The order matters: if the outside picture comes first, the name logo.bmp must
    // already be reserved for the file in place.
    const struct {
        const char* name;
        bool destinationFirst;
        bool throughCommandFile;
    } cases[] = {{"elsewhere first", false, false},
                 {"destination first", true, false},
                 {"elsewhere first, destination's named by a command file", false, true},
                 {"destination first, named by a command file", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from an empty destination each time, since the logo_2.bmp and the playfile copy
        // of the round before would otherwise change which names are free.
        fs::remove_all(dest());
        fs::create_directories(dest());
        test::writeBytes(dest() / "logo.bmp", user);
        test::writeBytes(root / "b" / "logo.bmp", outside);
        // Written in all four cases, though a frame refers to it only when throughCommandFile is
        // set.
        test::writeBytes(dest() / "show.cmd",
                         k30 + "9120" + (dest() / "logo.bmp").string() + k30 + "9");
        FrameInfoClass pf;
        const auto frame = [&](int16_t n, bool inDestination) {
            pf.CurrentFrame(n);
            if (inDestination && c.throughCommandFile) {
                pf.FrameType(4);
                pf.commandfile((dest() / "show.cmd").string());
            } else {
                pf.FrameType(1);
                pf.PicturefileName(((inDestination ? dest() : root / "b") / "logo.bmp").string());
            }
        };
        // The two calls get opposite flags, so exactly one frame leads to the destination's
        // picture and the other to the one in b.
        frame(1, c.destinationFirst);
        frame(2, !c.destinationFirst);
        const std::string source = (root / "show.lq3").string();
        ASSERT_TRUE(pf.WritePlayfileToDisk(source));
        const std::string before = test::readBytes(source);

        ScopedScriptedMessageBoxes boxes;
        PlayfileCopier copier(source, dest().string());
        ASSERT_TRUE(copier.Run());
        EXPECT_EQ(test::readBytes(dest() / "logo.bmp"), user);
        EXPECT_EQ(test::readBytes(dest() / "logo_2.bmp"), outside);
        EXPECT_EQ(test::readBytes(source), before);

        FrameInfoClass copy;
        copy.SetSuppressMessages(true);
        ASSERT_TRUE(copy.GetPlayfileFromDisk((dest() / "show.lq3").string()));
        const std::string d = dest().string() + "/";
        // With the destination first, the outside picture is in frame 2, and the other frame is 3
        // - 2 = 1; otherwise it is 3 - 1 = 2.
        const int16_t outsideFrame = c.destinationFirst ? 2 : 1;
        EXPECT_EQ(pictureOf(copy, outsideFrame), d + "logo_2.bmp");
        // A command-file frame has no picture name of its own to compare, so the check is left out
        // for it.
        if (!c.throughCommandFile) {
            EXPECT_EQ(pictureOf(copy, static_cast<int16_t>(3 - outsideFrame)), d + "logo.bmp");
        }
    }
}

// An equal copy already at the destination is taken as it is, not written again.
TEST_F(PackAndGoTest, AnEqualFileAtTheDestinationIsKeptAsItIs) {
    // Same bytes as the logo.bmp in a, so the copier finds its work already done under the wanted
    // name.
    test::writeBytes(dest() / "logo.bmp", std::string(1000, 'A'));
    struct stat before {};
    ASSERT_EQ(::stat((dest() / "logo.bmp").c_str(), &before), 0);
    FrameInfoClass pf;
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.PicturefileName(a("logo.bmp"));
    const std::string source = (root / "one.lq3").string();
    ASSERT_TRUE(pf.WritePlayfileToDisk(source));
    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(PlayfileCopier(source, dest().string()).Run());
    struct stat after {};
    ASSERT_EQ(::stat((dest() / "logo.bmp").c_str(), &after), 0);
    // Comparing bytes would prove nothing here, as a fresh copy would hold the same ones. A new
    // file put in place of the old would have a different inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(fs::exists(dest() / "logo_2.bmp"));
}

// Packed into its own folder, the playfile stays as it was and its copy
// takes a name of its own; the files already there keep their names.
TEST_F(PackAndGoTest, PackingIntoThePlayfilesOwnFolderLeavesThePlayfile) {
    // Serves as the playfile's folder, the home of one picture and the destination all at once, so
    // both the playfile and that picture already lie where they would be copied.
    const fs::path home = root / "a";
    FrameInfoClass pf;
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.PicturefileName(a("logo.bmp"));
    pf.CurrentFrame(2);
    pf.FrameType(1);
    pf.PicturefileName((root / "b" / "logo.bmp").string());
    // The mixed case is deliberate: the copy is expected as Show_2.LQ3, with the number before the
    // extension and the letters kept as they were.
    const std::string source = (home / "Show.LQ3").string();
    ASSERT_TRUE(pf.WritePlayfileToDisk(source));
    const std::string before = test::readBytes(source);

    ScopedScriptedMessageBoxes boxes;
    ASSERT_TRUE(PlayfileCopier(source, home.string()).Run());
    EXPECT_EQ(test::readBytes(source), before);
    EXPECT_EQ(test::readBytes(home / "logo.bmp"), std::string(1000, 'A'));
    // The picture from b has to move aside, because the logo.bmp of frame 1 is already in place
    // and holds the name.
    EXPECT_EQ(test::readBytes(home / "logo_2.bmp"), std::string(1000, 'B'));
    ASSERT_FALSE(boxes->shown().empty());
    EXPECT_EQ(boxes->shown().back().title, "SUCCESS!");
    // The copy could not keep the playfile's name, so the success message has to tell the user the
    // new one.
    EXPECT_NE(boxes->shown().back().prompt.find("Show_2.LQ3"), std::string::npos)
        << boxes->shown().back().prompt;
    FrameInfoClass copy;
    copy.SetSuppressMessages(true);
    ASSERT_TRUE(copy.GetPlayfileFromDisk((home / "Show_2.LQ3").string()));
    const std::string d = home.string() + "/";
    EXPECT_EQ(pictureOf(copy, 1), d + "logo.bmp");
    EXPECT_EQ(pictureOf(copy, 2), d + "logo_2.bmp");

    // Packed there again: the original still stays, the earlier copy is replaced.
    ASSERT_TRUE(PlayfileCopier(source, home.string()).Run());
    EXPECT_EQ(test::readBytes(source), before);
    // A Show_3.LQ3 would mean that the second run took its own earlier copy for a foreign file and
    // counted on.
    EXPECT_FALSE(fs::exists(home / "Show_3.LQ3"));
}

// A frame that names a device or a pipe: refused with the reason, nothing
// read from it, and Cancel ends the run.
TEST_F(PackAndGoTest, ADeviceOrAPipeIsNotCopied) {
    // Opening a pipe for reading blocks while nobody writes to it, and /dev/zero has no end. If
    // the copier tried to read either one, the test would hang instead of failing.
    ASSERT_EQ(::mkfifo((root / "a" / "pipe.wav").c_str(), 0600), 0);
    for (const std::string& f : {std::string("/dev/zero"), a("pipe.wav")}) {
        SCOPED_TRACE(f);
        FrameInfoClass pf;
        pf.CurrentFrame(1);
        pf.FrameType(2);
        pf.AudioFile(f);
        const std::string source = (root / "sound.lq3").string();
        ASSERT_TRUE(pf.WritePlayfileToDisk(source));
        ScopedScriptedMessageBoxes boxes;
        // Answers the Retry/Cancel question; choosing Retry would meet the same refusal again.
        boxes->answer(vbCancel);
        EXPECT_FALSE(PlayfileCopier(source, dest().string()).Run());
        // The first box carries the reason and the question, the second the closing failure
        // message.
        ASSERT_EQ(boxes->shown().size(), 2U);
        // Searching backwards from position 0 can match at the start only, so this checks how the
        // prompt begins without scanning the rest.
        EXPECT_EQ(boxes->shown()[0].prompt.rfind("There was an error copying the file: ", 0), 0U);
        EXPECT_NE(boxes->shown()[0].prompt.find("not a plain file"), std::string::npos)
            << boxes->shown()[0].prompt;
        EXPECT_FALSE(fs::exists(dest() / fs::path(f).filename()));
    }
}

// A playfile whose command file is huge, a device or a pipe: measured on the
// wizard's page and copied, the command file's pictures are refused with the
// reason, at once and in little memory.
TEST_F(PackAndGoTest, AHostileCommandFileIsRefusedWithTheReason) {
    for (const auto& c : test::hostileFiles(root / "hostile", ".cmd")) {
        FrameInfoClass pf;
        pf.CurrentFrame(1);
        pf.FrameType(4);
        pf.commandfile(c.file.string());
        const std::string source = (root / ("with-" + c.name + ".lq3")).string();
        ASSERT_TRUE(pf.WritePlayfileToDisk(source));
        // The function hands back the refusal text, or an empty string when the file was not
        // refused in the expected way, which leaves the judgement to the helper.
        test::expectRefusedInBounds(c, 1 << 20, [&] {
            ScopedScriptedMessageBoxes boxes;
            PackWizard wizard;
            // The playfile itself must still be accepted: a bad command file costs a message, not
            // the whole choice.
            if (!wizard.PlayfileChosen(source) || boxes->shown().empty()) return std::string();
            const std::string shown = boxes->shown().back().prompt;
            return shown.rfind("Error Loading " + c.file.string(), 0) == 0 ? shown : std::string();
        });
    }
}

// Follows one missing sound through two failed retries to success, then through Cancel. The
// playfile is named show.txt to show that the copy keeps that name whole and gains an extension,
// as show.txt.LQ3.
TEST_F(PackAndGoTest, RetryAndCancelOfAFailedCopy) {
    const std::string source = writePlayfile("show.txt");
    fs::remove(a("ding.wav"));
    // Counts the error boxes. The first attempt and the first retry fail, giving 2; the file is
    // written back while the second box is open, so the next retry succeeds.
    int copyErrors = 0;
    auto boxes = std::make_shared<CallbackBoxes>(
        [&](const std::string& p, int style, const std::string& title) {
            // Other boxes, such as the closing message, are answered with OK and stay out of the
            // count.
            if (p.rfind("There was an error copying the file: ", 0) != 0) return vbOK;
            EXPECT_EQ(style, vbRetryCancel);
            EXPECT_EQ(title, "Copy Error! Retry or Cancel!");
            // The first Retry still fails; before the second the file is back.
            if (++copyErrors == 2) test::writeBytes(a("ding.wav"), "back");
            return vbRetry;
        });
    {
        // Ends with the inner block, so this handler is out of place before the scripted one is
        // installed for the Cancel part.
        ScopedBoxes scoped(boxes);
        std::vector<std::string> statuses;
        PlayfileCopier copier(source, dest().string(),
                              [&](const std::string& s) { statuses.push_back(s); });
        EXPECT_TRUE(copier.Run());
        EXPECT_EQ(copyErrors, 2);
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(),
                             "Copying file " + a("ding.wav") + " to location! - Retrying"),
                  2);
    }
    EXPECT_TRUE(fs::exists(dest() / "show.txt.LQ3"));
    EXPECT_EQ(test::readBytes(dest() / "ding.wav"), "back");

    // Cancel stops everything: no playfile copy, the failure message.
    fs::remove_all(dest());
    // The run before left show.txt.LQ3 and logo_2.bmp here, and the checks below need to see that
    // neither appears.
    fs::create_directories(dest());
    fs::remove(a("ding.wav"));
    ScopedScriptedMessageBoxes scripted;
    scripted->answer(vbCancel);
    PlayfileCopier cancelled(source, dest().string());
    EXPECT_FALSE(cancelled.Run());
    ASSERT_EQ(scripted->shown().size(), 2U);
    EXPECT_EQ(scripted->shown()[1].prompt,
              "File transfer UNSUCCESSFUL! There was a problem transfering the files!");
    EXPECT_FALSE(fs::exists(dest() / "show.txt.LQ3"));
    EXPECT_FALSE(fs::exists(dest() / "logo_2.bmp"));  // frame 5 comes after the sound
}

// The copier and the wizard load the playfile separately and report a failure in different words,
// so both are tried on the same file.
TEST_F(PackAndGoTest, AnUnreadablePlayfileIsRefused) {
    test::writeBytes(root / "bad.lq3", "not a playfile");
    ScopedScriptedMessageBoxes boxes;
    PlayfileCopier copier((root / "bad.lq3").string(), dest().string());
    EXPECT_FALSE(copier.Run());
    // The loading error comes first and the general failure message second.
    ASSERT_EQ(boxes->shown().size(), 2U);
    EXPECT_EQ(boxes->shown()[0].prompt, "Error Opening Playfile!");
    EXPECT_EQ(boxes->shown()[0].title, "ERROR");
    PackWizard wizard;
    EXPECT_FALSE(wizard.PlayfileChosen((root / "bad.lq3").string()));
    EXPECT_EQ(boxes->shown().back().prompt, "Error loading playfile! Bad or Corrupt!");
    // A refused file must not stay in the wizard, since a kept path would count as a chosen
    // playfile.
    EXPECT_TRUE(wizard.txtPlayfile().empty());
}

TEST_F(PackAndGoTest, SpaceNeededCountsPicturesMoviesAndCommandFiles) {
    const std::string source = writePlayfile("show.lq3");
    // These two sizes are read from disk because both files contain temporary paths whose length
    // varies. The picture that appears in two frames is counted twice, although packing stores it
    // once, so the figure can be higher than what is written.
    const uintmax_t playfile = fs::file_size(source);
    const uintmax_t cmd = fs::file_size(a("msg.cmd"));
    // Pictures 1000 + 3000 + 1000 + 13 + 1000, the command file and its picture; no sound.
    EXPECT_EQ(ComputeSpaceNeeded(source), roundKB(playfile + 6013 + cmd + 2048));
    // A picture of the command file that cannot be measured drops all of its pictures.
    fs::remove(a("pic1.bmp"));
    // The 2048 bytes of the lost picture drop out, while the command file's own bytes still count.
    EXPECT_EQ(ComputeSpaceNeeded(source), roundKB(playfile + 6013 + cmd));
    EXPECT_EQ(ComputeSpaceNeeded((root / "missing.lq3").string()), 0);

    // Halves round up: 511 bytes are just under half a KB and give 0, 512 are exactly half and
    // give 1, and 1535 are just under one and a half and stay at 1.
    EXPECT_EQ(roundKB(511), 0);
    EXPECT_EQ(roundKB(512), 1);
    EXPECT_EQ(roundKB(1535), 1);
    EXPECT_EQ(formatKB(0), "0");
    EXPECT_EQ(formatKB(999), "999");
    EXPECT_EQ(formatKB(1234567), "1,234,567");
    EXPECT_GT(GetFreeSpaceKB(dest().string()), 0);
    // A folder that does not exist yields 0 rather than an error.
    EXPECT_EQ(GetFreeSpaceKB((root / "nowhere").string()), 0);
}

// Walks the wizard from the first page to the last, checking at each stop which moves are open. No
// dialog is involved, as the rules live in PackWizard.
TEST_F(PackAndGoTest, WizardPagesAndTheMissingFloppy) {
    // Lists a root disk and proc but no removable medium, so the result does not depend on what is
    // plugged into the machine running the test.
    test::writeBytes(root / "mounts", "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n");
    DriveTypes::setMountTable((root / "mounts").string());
    // One picture of 2,560,000 bytes (2,500 KB).
    test::writeBytes(root / "big.bmp", std::string(2560000, 'x'));
    std::string source;
    {
        FrameInfoClass pf;
        pf.CurrentFrame(1);
        pf.FrameType(1);
        pf.PicturefileName((root / "big.bmp").string());
        source = (root / "big.lq3").string();
        ASSERT_TRUE(pf.WritePlayfileToDisk(source));
    }
    {
        ScopedScriptedMessageBoxes boxes;
        PackWizard w;
        EXPECT_EQ(w.page(), 1);
        // No removable medium: a folder is offered (the documents folder).
        EXPECT_FALSE(w.optFloppy());
        EXPECT_FALSE(w.txtDestination().empty());
        EXPECT_TRUE(std::filesystem::is_directory(w.txtDestination()));
        EXPECT_GT(w.freeSpace(), 0);
        // Choosing the drive while nothing is mounted is allowed; the wizard answers with no free
        // space and a request for a disk.
        w.optFloppy_Click();
        EXPECT_EQ(w.freeSpace(), 0);
        EXPECT_EQ(w.lblAvailable(), "Please insert a floppy disk first");
        EXPECT_FALSE(w.backEnabled());
        // Next asks about the page being entered. Page 2 needs neither playfile nor destination,
        // so the missing disk does not matter yet.
        EXPECT_TRUE(w.nextEnabled());
        w.cmdNext_Click();
        EXPECT_EQ(w.page(), 2);
        EXPECT_FALSE(w.nextEnabled());  // no playfile yet
        // Page 4 still lacks a playfile and a destination, and 0 stands for a click beside the
        // nodes. Both are refused and the page stays as it was.
        EXPECT_FALSE(w.NodeClick(4));
        EXPECT_FALSE(w.NodeClick(0));
        EXPECT_EQ(w.page(), 2);
        ASSERT_TRUE(w.PlayfileChosen(source));
        // The playfile's own bytes and its picture's, in KB to the nearest.
        const auto needed = std::lround(
            (2560000.0 + static_cast<double>(std::filesystem::file_size(source))) / 1024.0);
        // The picture alone is exactly 2,500 KB (2560000 / 1024), so reaching 2501 shows that the
        // playfile's own bytes are included.
        EXPECT_GE(needed, 2501);
        // The needed space is shown without separators, unlike the available space below, which is
        // grouped in threes.
        EXPECT_EQ(w.lblNeeded(), "Free space needed: " + std::to_string(needed) + " KB");
        EXPECT_EQ(w.spaceNeeded(), needed);
        w.cmdNext_Click();
        EXPECT_EQ(w.page(), 3);
        EXPECT_FALSE(w.nextEnabled());  // no floppy
        EXPECT_FALSE(w.finishEnabled());
        // Picking a folder also moves the choice away from the drive and measures the folder,
        // which opens the last page.
        w.DestinationChosen(dest().string());
        EXPECT_FALSE(w.optFloppy());
        // "##,##0": groups of three digits parted by commas.
        const std::string shown = w.lblAvailable();
        EXPECT_TRUE(std::regex_match(
            shown, std::regex("Free space available: [1-9][0-9]{0,2}(,[0-9]{3})* KB")))
            << shown;
        std::string digits;
        // Drops commas and words so that the label can be compared with the number: "12,345 KB"
        // becomes 12345.
        for (char c : shown)
            if (c >= '0' && c <= '9') digits += c;
        EXPECT_EQ(digits, std::to_string(w.freeSpace()));
        // The wizard is still on page 3 here; Finish opens as soon as page 4 could be entered.
        EXPECT_TRUE(w.finishEnabled());
        EXPECT_TRUE(w.NodeClick(4));
        EXPECT_EQ(w.copyLine(),
                  "- Copy your playfile and all its supporting files to       " + dest().string());
        EXPECT_EQ(w.destinationFolder(), dest().string());
        w.cmdBack_Click();
        EXPECT_EQ(w.page(), 3);
        // Refused moves and the missing disk are reported through return values and labels, not
        // through message boxes.
        EXPECT_TRUE(boxes->shown().empty());
    }
    // The mount table is static state of DriveTypes, so it must not go on pointing at a file of
    // this test.
    DriveTypes::setMountTable("");
}

// Writes the pack-and-go fuzz target's seeds with the playfile writer, into
// $LUMI_FUZZ_SEEDS (run on its own: --gtest_also_run_disabled_tests). The
// playfiles name the files the fuzz target puts in its working folder:
// media/logo.bmp, media/clip.avi, media/pic1.bmp, media/msg.cmd (naming
// media\pic1.bmp) and media/ding.wav.
TEST(PackAndGoFuzzSeeds, DISABLED_Write) {
    const char* folder = std::getenv("LUMI_FUZZ_SEEDS");
    // Checks for an unset variable before looking at its first character; a null pointer would
    // otherwise reach the path built below.
    ASSERT_TRUE(folder && *folder) << "LUMI_FUZZ_SEEDS names the seed folder";
    // Each tuple holds frame type, file and picture type. Frames are numbered from 1 in list
    // order.
    const auto write = [&](const char* name,
                           const std::vector<std::tuple<int32_t, std::string, int16_t>>& frames) {
        FrameInfoClass pf;
        int16_t n = 0;
        for (const auto& [type, file, pictureType] : frames) {
            pf.CurrentFrame(++n);
            pf.FrameType(type);
            if (type == 1) pf.PicturefileName(file);
            // A picture type of 0 means that the value is not set at all, which leaves the frame
            // as an ordinary picture.
            if (type == 1 && pictureType != 0) pf.PictureFileType(pictureType);
            if (type == 2) pf.AudioFile(file);
            if (type == 4) pf.commandfile(file);
        }
        // An EXPECT, so that one seed that cannot be written does not keep the others from being
        // tried.
        EXPECT_TRUE(pf.WritePlayfileToDisk((fs::path(folder) / name).string())) << name;
    };
    // Picture, movie, command file, sound, the first picture again in other
    // letter case and separators, and a picture that is missing.
    write("show.lq3", {{1, "media\\LOGO.BMP", 0},
                       {1, "media\\clip.avi", 1},
                       {4, "media\\msg.cmd", 0},
                       {2, "media\\ding.wav", 0},
                       {1, "media/logo.bmp", 0},
                       {1, "media\\gone.bmp", 0}});
    write("one-picture.lq3", {{1, "media\\pic1.bmp", 0}});
    // Both frames mean the same command file in different letter case, which leads the fuzz target
    // to the handling of repeated files.
    write("command-file.lq3", {{4, "MEDIA\\MSG.CMD", 0}, {4, "media\\msg.cmd", 0}});
}

}  // namespace
