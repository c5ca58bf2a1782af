/*
 * Clicks through the importer's wizard, mostly with fixture documents in place of the real editor.
 * One test runs the whole way from the plug-in host to the inserted frame, with the document
 * accepting and then refusing it; the others cover refused projects, the frame-count limit and
 * closing early. The file and folder choosers are static and shared by all windows, so each test
 * that sets them clears them at its end. Steps for a window that opens inside a host call are
 * registered before that call.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxRavelinFileImporter/RavelinWindows.h"
#include "plugins/shared/tests/FixtureHosts.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using lumi::test::FixtureDocument;
using lumi::test::FixtureEditor;
namespace fs = std::filesystem;

namespace {

TEST(RavelinWindow, WizardBuildsTheMovieAndTheDocumentGetsItsFrame) {
    const fs::path dir = test::makeTempDir("ravelinwin");
    for (int i = 0; i < 3; ++i) {
        QImage img(16, 8, QImage::Format_RGB32);
        img.fill(qRgb(80 * i, 0, 0));
        ASSERT_TRUE(
            img.save(QString::fromStdString((dir / ("p" + std::to_string(i) + ".bmp")).string())));
    }
    test::writeBytes(dir / "clip.rva", "p0.bmp\r\np1.bmp\r\np2.bmp\r\n");
    fs::create_directories(dir / "out");
    ravelin::dlgRavelinConverter::setFileChooser([&](bool) { return (dir / "clip.rva").string(); });
    clsSpecialFolder::setChooser(
        [&](QWidget*, const std::string&, const std::string&) -> std::optional<std::string> {
            return (dir / "out").string();
        });
    nyxPluginMaster host;
    // Any earlier registration is dropped first, so the one below has to succeed by itself.
    host.UnRegisterPlugin("nyxRavelinFileImporter.nyxRavelinImp");
    ASSERT_TRUE(host.RegisterPlugin(LUMI_RAVELIN_MODULE));

    // The first round accepts the new frame, the second refuses it.
    for (bool refuse : {false, true}) {
        FrameInfoClass pf;
        pf.TotalFrames(3);
        pf.CurrentFrame(2);
        // Type 2 and a delay of 5000 mark the selected frame, so the checks can tell whether it
        // moved down, stayed or was overwritten.
        pf.FrameType(2);
        pf.DelayTime(5000);
        // The document works on pf itself, which is why the checks below can read the outcome from
        // pf.
        FixtureDocument document(pf);
        document.refuseInsert = refuse;
        document.insertAt = 2;
        ScopedScriptedMessageBoxes boxes;
        test::whenShown("dlgRavelinConverter", [&](QWidget* w) {
            const auto click = [&](const char* name) { findNamed<QPushButton>(w, name)->click(); };
            // Pictures of the window are taken in the accepting round only; the second would
            // repeat them under the same names.
            if (!refuse) test::saveScreenshot(*w, "dlgRavelinConverter_1");
            click("cmdNext");
            click("cmdNext");
            click("cmdBrowseFile");
            click("cmdNext");
            click("cmdBrowseFolder");
            if (!refuse) test::saveScreenshot(*w, "dlgRavelinConverter_4");
            click("cmdNext");
            auto* rate = findNamed<QLineEdit>(w, "txtFrameRate");
            rate->setText(QStringLiteral("10"));
            // Setting the text from code does not send editingFinished, which Qt sends for Enter
            // or loss of focus, so it is sent by hand.
            emit rate->editingFinished();
            click("cmdNext");
            if (!refuse) test::saveScreenshot(*w, "dlgRavelinConverter_6");
            click("cmdFinish");
        });
        host.ExecuteMainStart("nyxRavelinFileImporter.nyxRavelinImp", &document);
        ASSERT_TRUE(fs::exists(dir / "out" / "clip.avi"));
        if (refuse) {
            // A refusal must leave three things alone: the number of frames, the marks on the
            // selected frame and the display, which is not refreshed.
            EXPECT_EQ(pf.TotalFrames(), 3);
            pf.CurrentFrame(2);
            EXPECT_EQ(pf.FrameType(), 2);
            EXPECT_EQ(pf.DelayTime(), 5000);
            EXPECT_EQ(document.refreshed, 0);
        } else {
            // The new frame takes place 2. Its delay follows from the typed rate, 1000 x 0.100 =
            // 100 ms, and its display count from the three pictures.
            EXPECT_EQ(pf.TotalFrames(), 4);
            pf.CurrentFrame(2);
            EXPECT_EQ(pf.FrameType(), 1);
            EXPECT_EQ(pf.PictureFileType(), 1);
            EXPECT_EQ(pf.PicturefileName(), (dir / "out" / "clip.avi").string());
            EXPECT_EQ(pf.TotalDisplayFramesUsedForThisFrame(), 3);
            EXPECT_EQ(pf.DelayTime(), 100);
            EXPECT_EQ(document.refreshed, 1);
            pf.CurrentFrame(3);
            EXPECT_EQ(pf.DelayTime(), 5000);  // the frame that was selected moved down
        }
    }
    // The choosers refer to this test's local folder path, so they must go before it does.
    ravelin::dlgRavelinConverter::setFileChooser({});
    clsSpecialFolder::setChooser({});
}

// A project that is a device or a pipe, chosen in the window: the window
// says why it is refused, at once, and keeps no file.
TEST(RavelinWindow, AHostileProjectIsRefusedWithTheReason) {
    const fs::path dir = test::makeTempDir("ravelinhostile");
    for (const auto& c : test::hostileFiles(dir, ".rva")) {
        // Set anew in each round, because the lambda refers to that round's case.
        ravelin::dlgRavelinConverter::setFileChooser([&](bool) { return c.file.string(); });
        ScopedScriptedMessageBoxes boxes;
        ravelin::dlgRavelinConverter w;
        for (const char* name : {"cmdNext", "cmdNext", "cmdBrowseFile"})
            findNamed<QPushButton>(&w, name)->click();
        // Stops here when no box was shown, as the next line may not take the last element of an
        // empty list.
        ASSERT_FALSE(boxes->shown().empty()) << c.name;
        const std::string shown = boxes->shown().back().prompt;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the prompt begins with the fixed text; the reason may stand anywhere after it.
        EXPECT_EQ(shown.rfind("Error loading file! Bad or Corrupt!\n\n", 0), 0U) << shown;
        EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
        EXPECT_TRUE(findNamed<QLineEdit>(&w, "txtFile")->text().isEmpty()) << c.name;
        if (c.name == "pipe") test::saveScreenshot(w, "dlgRavelinConverter_refused");
    }
    ravelin::dlgRavelinConverter::setFileChooser({});
}

// A movie of more frames than a frame counts (16 bits): the frame takes the
// display's limit, 32767, never a negative count.
TEST(RavelinWindow, AMovieOfMoreThan32767FramesIsCappedAtTheLimit) {
    const fs::path dir = test::makeTempDir("ravelinlong");
    const fs::path movie = dir / "long.avi";
    // Writes 32800 tiny frames, 33 above the limit. Kept in a signed 16-bit number without the
    // cap, that count would turn into 32800 - 65536 = -32736. The ffmpeg program must be
    // installed.
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt bgr24 -s 2x2 "
        "-r 1000 -i /dev/zero -frames:v 32800 -c:v rawvideo -pix_fmt bgr24 '" +
        movie.string() + "'";
    // A missing ffmpeg or a failed run gives a non-zero status and ends the test here.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    FixtureDocument document(pf);
    // Called directly, without the wizard, since a movie this long need not come from a picture
    // list.
    ASSERT_TRUE(ravelin::InsertMovieIntoDocument(&document, movie.string(), 10));
    pf.CurrentFrame(1);
    EXPECT_EQ(pf.PicturefileName(), movie.string());
    EXPECT_EQ(pf.TotalDisplayFramesUsedForThisFrame(), 32767);
}

// Left part way (a file chosen), by Escape, the close box or Cancel: no
// movie is handed on.
TEST(RavelinWindow, ClosingHandsOnNoMovie) {
    const fs::path dir = test::makeTempDir("ravelinclose");
    test::writeBytes(dir / "clip.rva", "p0.bmp\r\n");
    ravelin::dlgRavelinConverter::setFileChooser([&](bool) { return (dir / "clip.rva").string(); });
    // Gives the shared closing check what it needs: the window's name, how to make it part way
    // through, how to read its outcome, the cancel button and the outcome expected from each way
    // out.
    const test::CloseCase window{
        "dlgRavelinConverter",
        [] {
            auto w = std::make_unique<ravelin::dlgRavelinConverter>();
            for (const char* name : {"cmdNext", "cmdNext", "cmdBrowseFile"})
                findNamed<QPushButton>(w.get(), name)->click();
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog& w) {
            // The cast holds because the function above makes exactly this class.
            auto& wizard = static_cast<ravelin::dlgRavelinConverter&>(w);
            // With no path handed on, nothing follows the equals sign, which is what the expected
            // text ends with.
            return std::string(w.result() == QDialog::Accepted ? "accepted" : "not accepted") +
                   " movie=" + wizard.sNewAVICreated;
        },
        "cmdCancel", "not accepted movie="};
    test::expectOneWayOut(window);
    ravelin::dlgRavelinConverter::setFileChooser({});
}

}  // namespace
