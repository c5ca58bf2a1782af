// A command-file frame as the preview draws it and as the PC display player
// (ZQX) shows what the transmission sent it, dot for dot, on two display
// sizes and at every magnification of the preview: plain, centred and
// positioned text.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/SingleTransmission.h"
#include "dialogs/transmit/TransmitView.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "preview/PreviewEngine.h"
#include "preview/kvPreviewControl4_2.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::test {
namespace {
namespace cmdseam {

namespace fs = std::filesystem;

// The lit dots of a picture as rows ('#' lit), one dot a `step` of pixels.
std::string dotsOf(const QImage& img, int step = 1) {
    // The top byte of a pixel is its alpha and is masked off, so a black dot counts as dark
    // however opaque it is. With a step of 3, a 384 by 96 picture reads pixels 0, 3, 6 and so on,
    // giving 32 rows of 128 signs that compare directly with a 128 by 32 picture read at step 1.
    std::string out;
    for (int y = 0; y < img.height(); y += step) {
        for (int x = 0; x < img.width(); x += step) out += (img.pixel(x, y) & 0xFFFFFF) ? '#' : '.';
        // The line end after a row makes pictures of different widths compare unequal, and lets a
        // failed test print them as they look.
        out += '\n';
    }
    return out;
}

// The newest frame the player dumped that lights a dot, or a null picture.
QImage newestLit(const fs::path& dump) {
    // A directory is listed in no set order, so the paths are sorted and walked from the back.
    // This relies on the dump's file names sorting in the order the frames were shown.
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dump)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const QImage i(QString::fromStdString(it->string()));
        // A file that does not load as a picture gives a null image and is passed over, as is a
        // dark frame, so the search falls back to the next older one.
        if (!i.isNull() && dotsOf(i).find('#') != std::string::npos) return i;
    }
    return {};
}

// One row of the table at the end. The name becomes part of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct CommandFrame {
    const char* what;
    // It is a plain C string, so a zero byte would end it early. In the table a control byte
    // stands in a literal of its own, because a hex escape takes in the hex digits that follow:
    // "\x13" joined to "0203" in one literal would no longer be the byte 0x13.
    const char* bytes;  // the command file
    int width, height;  // the display, in dots
    // The preview and the thumbnail draw at this scale, while the player shows one pixel a dot;
    // the comparison samples the pictures back to dots.
    int magnification;  // the preview's
};

class CommandFrameSeam : public ::testing::TestWithParam<CommandFrame> {};

// The player's picture is the common measure: the preview's dots are worked out first, the
// transmission is repeated against them until the player's dump agrees, and the thumbnail is
// compared with the player last.
TEST_P(CommandFrameSeam, PreviewAndPlayerShowTheSameDots) {
    const CommandFrame& c = GetParam();
    quickLinkSettings();
    const fs::path base = makeTempDir("cmdseam");
    const fs::path dump = base / "dump";
    const fs::path folder = base / "player";
    fs::create_directories(dump);
    // Both starts use the same folder, so the settings written between them are found by the
    // second, and the same dump directory, so the frames of both runs land side by side.
    const auto start = [&] {
        return std::make_unique<ZqxLauncher>(
            ZQX_PROGRAM, folder, ZqxLauncher::Options{false, {}, {"--frame-dump", dump.string()}});
    };
    // The player takes its size from Settings.txt from its second start on.
    auto zqx = start();
    ASSERT_TRUE(zqx->ready());
    zqx.reset();  // ended, and its process has exited
    // Written while no player is running, so that the next start reads it. The 96 by 16 cases
    // write Width=96 and Height=16, each line ended by CR LF.
    writeBytes(folder / "Settings.txt", "Width=" + std::to_string(c.width) +
                                            "\r\nHeight=" + std::to_string(c.height) + "\r\n");
    zqx = start();
    ASSERT_TRUE(zqx->ready());

    // An older display file is removed first, so that the one written below holds this test's
    // display and nothing left by another test.
    fs::remove(GetAppPath() + "Displays.dat");
    DisplayDatabaseClass list;
    // The port is asked of the second player, since the first one has ended by now.
    addNetworkDisplay(list, "Player", zqx->port());
    list.DisplayWidth(static_cast<int16_t>(c.width));
    list.DisplayHeight(static_cast<int16_t>(c.height));
    // The list has to be on disk before the preview engine is set up, because the engine looks the
    // display up by name in its own list and is not handed this one.
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    const fs::path cmd = base / "frame.cmd";
    writeBytes(cmd, c.bytes);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    // Type 4 goes with a command file; the frame's content is the path set below, so the file must
    // stay in place until the preview, the transmission and the thumbnail have read it.
    pf.FrameType(4);
    pf.DelayTime(1000);
    pf.commandfile(cmd.string());

    // The preview of the same display record, one dot a square of
    // `magnification` pixels.
    PreviewEngine engine;
    // One recorder serves as presenter and waiter and lends the engine its clock.
    Recorder rec;
    engine.setPresenter(&rec);
    engine.setWaiter(&rec);
    engine.setClock(&rec.clock);
    engine.DisplayNum(engine.displays().FindDisplayByName("Player"));
    engine.Magnification(c.magnification);
    engine.FileNameObject(&pf);
    ASSERT_TRUE(engine.Play());
    // The size is settled before any dots are read, since sampling by the magnification only meets
    // each dot once when the picture has exactly that scale. 96 by 16 at 3 must give 288 by 48.
    ASSERT_EQ(engine.screen().bitmap().size(),
              QSize(c.width * c.magnification, c.height * c.magnification));
    // A blank preview is refused here, as two dark pictures would otherwise agree and prove
    // nothing.
    const std::string preview = dotsOf(engine.screen().bitmap(), c.magnification);
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";

    // The player, until it shows the frame (the last picture it showed is
    // reported when it never does).
    HiddenTransmitView view;
    SingleTransmission run(view, nullptr);
    // The run gets plain pointers to the list and the frame, so both locals must outlive it.
    run.state().dDispInfo = &list;
    run.state().FrameFile = &pf;
    run.state().ConnMeth = ConnectionFromDisplay(list);
    ASSERT_TRUE(run.TransferHidden(1)) << view.log.plainText();
    QImage shown;
    // The picture is kept outside the lambda, so that after 30 seconds without a match the last
    // lit one is still there to be printed. The poll ends at the first match, so a frame shown in
    // several steps is not judged by an early one.
    const bool same = eventually(
        [&] {
            shown = newestLit(dump);
            return !shown.isNull() && dotsOf(shown) == preview;
        },
        std::chrono::seconds(30));
    ASSERT_FALSE(shown.isNull()) << "the player shows nothing";
    EXPECT_EQ(shown.size(), QSize(c.width, c.height));
    // A mismatch is noted without ending the test, so the thumbnail is still compared and the
    // report tells whether it sides with the player.
    EXPECT_TRUE(same) << "preview\n" << preview << "player\n" << dotsOf(shown);

    // The document's frame picture of it (the hidden control's cache file).
    kvPreviewControl4_2 thumbnails;
    QImage drawn;
    // The engine hands over the picture through this callback, which keeps the one for frame 1. It
    // has to be set before playing starts, or the picture could be missed.
    thumbnails.engine().cacheFileWritten = [&](int16_t frame, const QImage& picture) {
        if (frame == 1) drawn = picture;
    };
    thumbnails.Reset();
    thumbnails.FileNameObject(&pf);
    thumbnails.DisplayNum(list.FindDisplayByName("Player"));
    thumbnails.Magnification(c.magnification);
    short first = -1;
    (void)thumbnails.PlayFromFrame(first, false);
    // The picture may arrive after the play call has returned, so the test waits for the callback
    // to fill it.
    ASSERT_TRUE(eventually([&] { return !drawn.isNull(); }, std::chrono::seconds(30)));
    EXPECT_EQ(drawn.size(), QSize(c.width * c.magnification, c.height * c.magnification));
    EXPECT_EQ(dotsOf(drawn, c.magnification), dotsOf(shown)) << "thumbnail\n"
                                                             << dotsOf(drawn, c.magnification);
    // The callback refers to a local declared after the control and therefore destroyed before it,
    // so it is unhooked while that local still exists.
    thumbnails.engine().cacheFileWritten = nullptr;

    zqx.reset();  // the player has let go of its folder
    fs::remove(GetAppPath() + "Displays.dat");
    fs::remove_all(base);
}

// Each case's text differs from the others'.
INSTANTIATE_TEST_SUITE_P(Frames, CommandFrameSeam,
                         ::testing::Values(CommandFrame{"Plain", "HELLO", 128, 32, 1},
                                           CommandFrame{"Centred",
                                                        "\x0F"
                                                        "HI!"
                                                        "\x0F",
                                                        128, 32, 1},
                                           CommandFrame{"Positioned",
                                                        "\x13"
                                                        "0203"
                                                        "A",
                                                        128, 32, 1},
                                           CommandFrame{"AtDots",
                                                        "\x1E"
                                                        "X"
                                                        "005"
                                                        "017"
                                                        "B",
                                                        128, 32, 1},
                                           CommandFrame{"PlainMagnified", "WORLD", 128, 32, 3},
                                           CommandFrame{"CentredMagnified",
                                                        "\x0F"
                                                        "MID"
                                                        "\x0F",
                                                        128, 32, 2},
                                           CommandFrame{"PositionedMagnified",
                                                        "\x13"
                                                        "0204"
                                                        "C",
                                                        128, 32, 4},
                                           CommandFrame{"SmallPlain", "ABC", 96, 16, 1},
                                           CommandFrame{"SmallCentred",
                                                        "\x0F"
                                                        "ODD"
                                                        "\x0F",
                                                        96, 16, 3},
                                           CommandFrame{"SmallPositioned",
                                                        "\x13"
                                                        "0205"
                                                        "D",
                                                        96, 16, 2},
                                           CommandFrame{"SmallAtDots",
                                                        "\x1E"
                                                        "X"
                                                        "003"
                                                        "041"
                                                        "E",
                                                        96, 16, 4}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace cmdseam
}  // namespace
}  // namespace lumi::test
