/*
 * Runs the pack wizard the way a user would, through the plugin host, and checks the files it
 * leaves behind. The two wizard tests write a mount table, a picture and a playfile into a
 * temporary folder, install choosers that answer the browse buttons, and queue a callback that
 * presses the buttons once the window shows. Starting the plugin then sets that callback off, and
 * the results are read from disk and from the recorded message boxes. The choosers and the mount
 * table are shared static state, so both tests reset them after the run. The last test covers
 * closing the copy status window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxPackAndGo/PackAndGoWindows.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

TEST(PackAndGoWindow, WizardThroughTheHostCopiesIntoTheChosenFolder) {
    const fs::path root = test::makeTempDir("packwindow");
    fs::create_directories(root / "out");
    test::writeBytes(root / "mounts", "/dev/sda1 / ext4 rw 0 0\n");
    DriveTypes::setMountTable((root / "mounts").string());
    test::writeBytes(root / "logo.bmp", std::string(4000, 'L'));
    // One frame that names a picture gives the packer two files to copy and one stored path to
    // rewrite.
    FrameInfoClass pf;
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.PicturefileName((root / "logo.bmp").string());
    ASSERT_TRUE(pf.WritePlayfileToDisk((root / "show.lq3").string()));

    nyxPluginMaster host;
    // The name is taken out of the host first, so the registration below has to succeed on its
    // own.
    host.UnRegisterPlugin("nyxPackAndGo.nyxPackAndGoUtil");
    ASSERT_TRUE(host.RegisterPlugin(LUMI_PACKANDGO_MODULE));
    // The chooser holds root by reference, so it must be cleared before this test returns and root
    // is gone.
    packgo::dlgPacker::setPlayfileChooser([&] { return (root / "show.lq3").string(); });
    clsSpecialFolder::setChooser(
        [&](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
            return (root / "out").string();
        });
    ScopedScriptedMessageBoxes boxes;
    // Filled inside the callback and checked after the run, so it has to outlive the window.
    std::vector<QString> available;
    // Queued before the plugin starts, because starting it is what brings up the window. A click
    // on a disabled button does nothing in Qt, so each page must have enabled its button before
    // the next step can work.
    test::whenShown("dlgPacker", [&](QWidget* w) {
        const auto click = [&](const char* name) { findNamed<QPushButton>(w, name)->click(); };
        test::saveScreenshot(*w, "dlgPacker_1");
        EXPECT_EQ(w->windowTitle(), "Pack & Go Wizard");
        // Enter must not open the about box: the page's first control or Next.
        const QString start = w->focusWidget() ? w->focusWidget()->objectName() : QString();
        EXPECT_FALSE(start.isEmpty());
        EXPECT_NE(start, QStringLiteral("cmdAbout"));
        auto* strip = findNamed<plugins::WizardNodeStrip>(w, "picNavigation");
        // A click on a later node must not jump ahead: Back is still disabled afterwards, so the
        // wizard is still on its first page.
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->nodeRect(4).center());  // a beep
        EXPECT_FALSE(findNamed<QPushButton>(w, "cmdBack")->isEnabled());
        click("cmdNext");
        // Next stays disabled on the playfile page until the browse button has supplied a file.
        EXPECT_FALSE(findNamed<QPushButton>(w, "cmdNext")->isEnabled());
        click("cmdBrowsePlayfile");
        test::saveScreenshot(*w, "dlgPacker_2");
        click("cmdNext");
        // No removable medium: the documents folder is offered and Next works.
        available.push_back(findNamed<QLabel>(w, "lblAvailable")->text());
        EXPECT_TRUE(findNamed<QRadioButton>(w, "optChoose")->isChecked());
        EXPECT_FALSE(findNamed<QLineEdit>(w, "txtDestination")->text().isEmpty());
        EXPECT_TRUE(findNamed<QPushButton>(w, "cmdNext")->isEnabled());
        test::saveScreenshot(*w, "dlgPacker_3_documents");
        click("cmdBrowseDestination");
        // Read a second time because the destination has changed from the offered folder to the
        // chosen one.
        available.push_back(findNamed<QLabel>(w, "lblAvailable")->text());
        test::saveScreenshot(*w, "dlgPacker_3");
        click("cmdNext");
        test::saveScreenshot(*w, "dlgPacker_4");
        click("cmdFinish");
    });
    // The checks below rely on the wizard having been worked through to Finish by the time this
    // returns.
    host.ExecuteMainStart("nyxPackAndGo.nyxPackAndGoUtil", nullptr);
    packgo::dlgPacker::setPlayfileChooser({});
    clsSpecialFolder::setChooser({});
    DriveTypes::setMountTable("");

    // Stops the test here if the callback did not reach both readings, since the next lines index
    // the vector.
    ASSERT_EQ(available.size(), 2U);
    EXPECT_TRUE(available[0].startsWith(QStringLiteral("Free space available: ")));
    EXPECT_TRUE(available[1].startsWith(QStringLiteral("Free space available: ")));
    // Exactly one box also shows that the refused click on the strip raised no message.
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].title, "SUCCESS!");
    EXPECT_EQ(test::readBytes(root / "out" / "logo.bmp"), std::string(4000, 'L'));
    FrameInfoClass copy;
    ASSERT_TRUE(copy.GetPlayfileFromDisk((root / "out" / "show.lq3").string()));
    // The picture name is read from the current frame, so frame 1 is selected first.
    copy.CurrentFrame(1);
    // The copied playfile must point at the copied picture, not at the one in root.
    EXPECT_EQ(copy.PicturefileName(), (root / "out" / "logo.bmp").string());
}

// Packed through the wizard into the playfile's own folder: the playfile and
// its picture stay as they were, the copy has its own name and the message says so.
TEST(PackAndGoWindow, PackingIntoThePlayfilesFolderKeepsThePlayfile) {
    const fs::path root = test::makeTempDir("packhome");
    test::writeBytes(root / "mounts", "/dev/sda1 / ext4 rw 0 0\n");
    DriveTypes::setMountTable((root / "mounts").string());
    test::writeBytes(root / "logo.bmp", std::string(4000, 'L'));
    FrameInfoClass pf;
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.PicturefileName((root / "logo.bmp").string());
    ASSERT_TRUE(pf.WritePlayfileToDisk((root / "show.lq3").string()));
    // Taken before packing, so that the comparison at the end would reveal any rewrite of the
    // source playfile.
    const std::string before = test::readBytes(root / "show.lq3");

    nyxPluginMaster host;
    host.UnRegisterPlugin("nyxPackAndGo.nyxPackAndGoUtil");
    ASSERT_TRUE(host.RegisterPlugin(LUMI_PACKANDGO_MODULE));
    packgo::dlgPacker::setPlayfileChooser([&] { return (root / "show.lq3").string(); });
    clsSpecialFolder::setChooser(
        [&](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
            // The destination is the folder that already holds the playfile and its picture, so
            // both names clash.
            return root.string();
        });
    ScopedScriptedMessageBoxes boxes;
    test::whenShown("dlgPacker", [&](QWidget* w) {
        // The three Next clicks leave the start page, the playfile page and the destination page
        // in turn; each browse click supplies what its page needs before the following Next.
        for (const char* name : {"cmdNext", "cmdBrowsePlayfile", "cmdNext", "cmdBrowseDestination",
                                 "cmdNext", "cmdFinish"})
            findNamed<QPushButton>(w, name)->click();
    });
    host.ExecuteMainStart("nyxPackAndGo.nyxPackAndGoUtil", nullptr);
    packgo::dlgPacker::setPlayfileChooser({});
    clsSpecialFolder::setChooser({});
    DriveTypes::setMountTable("");

    EXPECT_EQ(test::readBytes(root / "show.lq3"), before);
    EXPECT_EQ(test::readBytes(root / "logo.bmp"), std::string(4000, 'L'));
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].title, "SUCCESS!");
    // The name show.lq3 is taken, so the copy becomes show_2.lq3, and the prompt must give its
    // full path.
    EXPECT_NE(boxes->shown()[0].prompt.find("its copy is " + (root / "show_2.lq3").string()),
              std::string::npos)
        << boxes->shown()[0].prompt;
    FrameInfoClass copy;
    ASSERT_TRUE(copy.GetPlayfileFromDisk((root / "show_2.lq3").string()));
    copy.CurrentFrame(1);
    // Source and destination picture are the same file here, so the copy refers to logo.bmp under
    // its old name.
    EXPECT_EQ(copy.PicturefileName(), (root / "logo.bmp").string());
}

// The status window has no buttons; closed before its copy starts, Escape
// and the close box leave the destination empty.
TEST(PackAndGoWindow, TheStatusWindowClosesOneWay) {
    // The probe below captures this path by value, so it keeps its own copy.
    const fs::path out = test::makeTempDir("packstatus");
    test::expectOneWayOut({"dlgCopyPF", [] { return std::make_shared<packgo::dlgCopyPF>(); },
                           [out](QDialog&) {
                               // Counts the directory's entries from the first to the end
                               // iterator; an empty folder gives "0 files", the text expected
                               // below.
                               return std::to_string(std::distance(fs::directory_iterator(out),
                                                                   fs::directory_iterator{})) +
                                      " files";
                           },
                           "", "0 files"});
}

}  // namespace
