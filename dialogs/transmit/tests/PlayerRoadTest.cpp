// A frame in each font of the frame editor's font box and in each font code
// of a command file, from a fresh program folder (only what the suite ships)
// through the converter and a hidden transmission to the PC display player
// (ZQX): the player shows what the preview shows, and the 24-dot letters dot
// for dot as the suite's own font files draw them.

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
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "preview/PreviewEngine.h"
#include "preview/tests/PreviewTestSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ZqxLauncher.h"

namespace lumi::test {
namespace {
namespace fontroad {

namespace fs = std::filesystem;

constexpr int kWidth = 128;
constexpr int kHeight = 32;

// The lit dots of a picture as rows ('#' lit), one dot a `step` of pixels.
std::string dotsOf(const QImage& img, int step = 1) {
    std::string out;
    for (int y = 0; y < img.height(); y += step) {
        for (int x = 0; x < img.width(); x += step) out += (img.pixel(x, y) & 0xFFFFFF) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// The newest frame the player dumped that lights a dot, or a null picture.
QImage newestLit(const fs::path& dump) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dump, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        const QImage i(QString::fromStdString(it->string()));
        if (!i.isNull() && dotsOf(i).find('#') != std::string::npos) return i;
    }
    return {};
}

// `text` from the top-left corner as the suite's font file `file` (96 glyph
// records of a 24-dot wide cell `height` high) draws it on the display: each
// glyph advances by its width byte + 3, its dots most significant bit first.
std::string fontFileDots(const std::string& file, int height, const std::string& text) {
    const std::string font = readBytes(sourceDir() / "core" / "fonts" / "bin" / file);
    const std::size_t record = 1 + 3 * static_cast<std::size_t>(height);
    EXPECT_EQ(font.size(), 96 * record) << file;
    std::vector<std::string> rows(kHeight, std::string(kWidth, '.'));
    int x = 0;
    for (unsigned char c : text) {
        const std::size_t at = (c - 32u) * record;
        if (at + record > font.size()) break;
        const int w = std::min(static_cast<unsigned char>(font[at]) + 3, 24);
        for (int s = 0; s < w; s += 8)
            for (int row = 0; row < height && row < kHeight; ++row) {
                const auto bits = static_cast<unsigned char>(
                    font[at + 1 + static_cast<std::size_t>(s / 8 * height + row)]);
                for (int i = 0; i < 8 && s + i < w && x + s + i < kWidth; ++i)
                    if (bits & (0x80 >> i)) rows[row][x + s + i] = '#';
            }
        x += w;
    }
    std::string out;
    for (const auto& r : rows) out += r + '\n';
    return out;
}

struct FontFrame {
    const char* what;
    int editorFont;           // the text frame's line font, or -1 for a command file
    const char* commandFont;  // the command file's font code
    const char* text;
    const char* fontFile;  // the 24-dot font file that draws it, or nullptr
    int fontHeight;
};

void PrintTo(const FontFrame& f, std::ostream* os) { *os << f.what; }

class FontRoad : public ::testing::TestWithParam<FontFrame> {
  protected:
    // One player for the suite: every send clears its display first.
    static void SetUpTestSuite() {
        base_ = makeTempDir("fontroad");
        const fs::path folder = base_ / "player";
        fs::create_directories(dump());
        const auto start = [&] {
            return std::make_unique<ZqxLauncher>(
                ZQX_PROGRAM, folder,
                ZqxLauncher::Options{false, {}, {"--frame-dump", dump().string()}});
        };
        // The player takes its size from Settings.txt from its second start on.
        zqx_ = start();
        if (!zqx_->ready()) return;
        zqx_.reset();
        writeBytes(folder / "Settings.txt", "Width=" + std::to_string(kWidth) +
                                                "\r\nHeight=" + std::to_string(kHeight) + "\r\n");
        zqx_ = start();
    }
    static void TearDownTestSuite() {
        zqx_.reset();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    static fs::path dump() { return base_ / "dump"; }

    static fs::path base_;
    static std::unique_ptr<ZqxLauncher> zqx_;
};

fs::path FontRoad::base_;
std::unique_ptr<ZqxLauncher> FontRoad::zqx_;

TEST_P(FontRoad, FrameFromAFreshProgramFolderIsShownOnThePlayer) {
    const FontFrame& c = GetParam();
    ASSERT_TRUE(zqx_ && zqx_->ready());
    quickLinkSettings();
    // A program folder that holds only what the suite ships.
    const fs::path app = makeTempDir("fontroad-app");
    SetRegValue("Lumicue3", "Settings", "AppPath", app.string());
    ASSERT_EQ(GetAppPath(), app.string() + "/");
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dump(), ec)) fs::remove(e.path(), ec);

    DisplayDatabaseClass list;
    addNetworkDisplay(list, "Player", zqx_->port());
    ASSERT_TRUE(list.WriteAllDisplaysToDisk());
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.DelayTime(1000);
    if (c.editorFont >= 0) {
        RichText r;
        r.text = c.text;
        r.colors.assign(r.text.size(), 0x0000FF);
        r.alignments.push_back(RtfAlign::Left);
        pf.FrameType(2);
        pf.CurrentLineNumber(1);
        pf.CurrentLineFont(static_cast<int16_t>(c.editorFont));
        pf.CurrentLineText(writeRtf(r));
    } else {
        const fs::path cmd = app / "frame.cmd";
        writeBytes(cmd, std::string("\x1c") + c.commandFont + c.text);
        pf.FrameType(4);
        pf.commandfile(cmd.string());
    }
    pf.CurrentFileName((app / "Font.LQ3").string());

    // The preview of the same display record.
    PreviewEngine engine;
    Recorder rec;
    engine.setPresenter(&rec);
    engine.setWaiter(&rec);
    engine.setClock(&rec.clock);
    engine.DisplayNum(engine.displays().FindDisplayByName("Player"));
    engine.Magnification(1);
    engine.FileNameObject(&pf);
    ASSERT_TRUE(engine.Play());
    const std::string preview = dotsOf(engine.screen().bitmap());
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";

    HiddenTransmitView view;
    SingleTransmission run(view, nullptr);
    run.state().dDispInfo = &list;
    run.state().FrameFile = &pf;
    run.state().ConnMeth = ConnectionFromDisplay(list);
    ASSERT_TRUE(run.TransferHidden(1)) << view.log.plainText();
    EXPECT_EQ(view.failure, "Transmission SUCCESS!") << view.log.plainText();

    const std::string font = c.fontFile ? fontFileDots(c.fontFile, c.fontHeight, c.text) : "";
    const std::string& want = font.empty() ? preview : font;
    QImage shown;
    const bool arrived = eventually(
        [&] {
            shown = newestLit(dump());
            return !shown.isNull() && dotsOf(shown) == want;
        },
        std::chrono::seconds(60));
    ASSERT_FALSE(shown.isNull()) << "the player shows nothing";
    EXPECT_EQ(shown.size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(arrived) << "wanted\n" << want << "player\n" << dotsOf(shown);
    EXPECT_EQ(dotsOf(shown), preview) << "as the preview draws it";

    fs::remove_all(app, ec);
}

// Each case's text differs from the others', so that each frame is new.
INSTANTIATE_TEST_SUITE_P(Fonts, FontRoad,
                         ::testing::Values(FontFrame{"Editor5x8", 3, "", "Ab5", nullptr, 0},
                                           FontFrame{"Editor6x8", 0, "", "Ab6", nullptr, 0},
                                           FontFrame{"Editor6x8Bold", 5, "", "Ab7", nullptr, 0},
                                           FontFrame{"Editor16x16", 6, "", "Ab8", nullptr, 0},
                                           FontFrame{"Editor24x24", 8, "", "Ab9", "24x24.cmd", 24},
                                           FontFrame{"Editor24x32", 10, "", "Ab0", "24x32.cmd", 32},
                                           FontFrame{"Code0", -1, "0", "Cd0", nullptr, 0},
                                           FontFrame{"Code1", -1, "1", "Cd1", nullptr, 0},
                                           FontFrame{"Code2", -1, "2", "Cd2", nullptr, 0},
                                           FontFrame{"Code4", -1, "4", "Cd4", "24x24.cmd", 24},
                                           FontFrame{"Code5", -1, "5", "Cd5", "24x32.cmd", 32},
                                           FontFrame{"Code7", -1, "7", "Cd7", nullptr, 0},
                                           FontFrame{"Code8", -1, "8", "Cd8", nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace fontroad
}  // namespace
}  // namespace lumi::test
