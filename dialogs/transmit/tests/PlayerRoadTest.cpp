// Playfiles sent from a fresh program folder (only what the suite ships)
// through the converter and a hidden transmission to the PC display player
// (ZQX), shown as the preview shows them: a frame in each font of the frame
// editor's font box and in each font code of a command file (the 24-dot
// letters also dot for dot as the suite's own font files draw them), command
// files whose text the converter used to lose, and a small movie shown
// stretched. A set that cannot be sent leaves the player as it was.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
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
namespace playerroad {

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

// The newest frame the player dumped, lit or not.
QImage newestFrame(const fs::path& dump) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dump, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files.empty() ? QImage() : QImage(QString::fromStdString(files.back().string()));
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

// A one-frame playfile of a text line in `font`.
void textFrame(FrameInfoClass& pf, const std::string& text, int font) {
    RichText r;
    r.text = text;
    r.colors.assign(r.text.size(), 0x0000FF);
    r.alignments.push_back(RtfAlign::Left);
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.DelayTime(1000);
    pf.FrameType(2);
    pf.CurrentLineNumber(1);
    pf.CurrentLineFont(static_cast<int16_t>(font));
    pf.CurrentLineText(writeRtf(r));
}

struct FontFrame {
    const char* what;
    int editorFont;           // the text frame's line font, or -1 for a command file
    const char* commandFont;  // the command file's font code
    const char* text;
    const char* fontFile;  // the 24-dot font file that draws it, or nullptr
    int fontHeight;
    // A command file text of the same length sent just before, or nullptr.
    const char* sentBefore = nullptr;
};

void PrintTo(const FontFrame& f, std::ostream* os) { *os << f.what; }

// One player for a suite (every send clears its display first); each case
// sends one playfile from a program folder of its own and waits until the
// player shows what it wants.
class PlayerRoad {
  public:
    static void startPlayer() {
        base_ = makeTempDir("playerroad");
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
    static void stopPlayer() {
        zqx_.reset();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    static fs::path dump() { return base_ / "dump"; }
    static fs::path playerFolder() { return base_ / "player"; }

    // A fresh program folder, the display list naming the player, and an
    // empty dump.
    void SetUpRoad() {
        ASSERT_TRUE(zqx_ && zqx_->ready());
        quickLinkSettings();
        app_ = makeTempDir("playerroad-app");
        SetRegValue("Lumicue3", "Settings", "AppPath", app_.string());
        ASSERT_EQ(GetAppPath(), app_.string() + "/");
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dump(), ec)) fs::remove(e.path(), ec);
        addNetworkDisplay(list_, "Player", zqx_->port());
        ASSERT_TRUE(list_.WriteAllDisplaysToDisk());
    }
    void TearDownRoad() {
        std::error_code ec;
        fs::remove_all(app_, ec);
    }

    // The preview's dots of the playfile on the display record.
    std::string previewDots(FrameInfoClass& pf) {
        PreviewEngine engine;
        Recorder rec;
        engine.setPresenter(&rec);
        engine.setWaiter(&rec);
        engine.setClock(&rec.clock);
        engine.DisplayNum(engine.displays().FindDisplayByName("Player"));
        engine.Magnification(1);
        engine.FileNameObject(&pf);
        EXPECT_TRUE(engine.Play());
        return dotsOf(engine.screen().bitmap());
    }

    // Sends the playfile; true when the transmission succeeded.
    ::testing::AssertionResult send(FrameInfoClass& pf) {
        HiddenTransmitView view;
        SingleTransmission run(view, nullptr);
        run.state().dDispInfo = &list_;
        run.state().FrameFile = &pf;
        run.state().ConnMeth = ConnectionFromDisplay(list_);
        const bool sent = run.TransferHidden(1);
        lastLog_ = view.log.plainText();
        if (!sent || view.failure != "Transmission SUCCESS!")
            return ::testing::AssertionFailure() << view.log.plainText();
        return ::testing::AssertionSuccess();
    }

    // Waits until the player shows `want`; the dots it shows last.
    std::string shownDots(const std::string& want) {
        QImage shown;
        (void)eventually(
            [&] {
                shown = newestLit(dump());
                return !shown.isNull() && dotsOf(shown) == want;
            },
            std::chrono::seconds(60));
        EXPECT_FALSE(shown.isNull()) << "the player shows nothing";
        if (shown.isNull()) return {};
        EXPECT_EQ(shown.size(), QSize(kWidth, kHeight));
        return dotsOf(shown);
    }

    const fs::path& app() const { return app_; }
    DisplayDatabaseClass& displays() { return list_; }
    // The log of the last send.
    const std::string& lastLog() const { return lastLog_; }

  private:
    static fs::path base_;
    static std::unique_ptr<ZqxLauncher> zqx_;
    fs::path app_;
    DisplayDatabaseClass list_;
    std::string lastLog_;
};

fs::path PlayerRoad::base_;
std::unique_ptr<ZqxLauncher> PlayerRoad::zqx_;

class FontRoad : public ::testing::TestWithParam<FontFrame>, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }
};

TEST_P(FontRoad, FrameFromAFreshProgramFolderIsShownOnThePlayer) {
    const FontFrame& c = GetParam();
    FrameInfoClass pf;
    FrameInfoClass earlier;
    if (c.editorFont >= 0) {
        textFrame(pf, c.text, c.editorFont);
    } else {
        if (c.sentBefore) {
            const fs::path before = app() / "before.cmd";
            writeBytes(before, std::string("\x1c") + c.commandFont + c.sentBefore);
            earlier.TotalFrames(1);
            earlier.CurrentFrame(1);
            earlier.DelayTime(1000);
            earlier.FrameType(4);
            earlier.commandfile(before.string());
            earlier.CurrentFileName((app() / "Before.LQ3").string());
        }
        const fs::path cmd = app() / "frame.cmd";
        writeBytes(cmd, std::string("\x1c") + c.commandFont + c.text);
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.DelayTime(1000);
        pf.FrameType(4);
        pf.commandfile(cmd.string());
    }
    pf.CurrentFileName((app() / "Font.LQ3").string());
    const std::string preview = previewDots(pf);
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";
    if (c.sentBefore) {
        ASSERT_TRUE(send(earlier));
    }
    ASSERT_TRUE(send(pf));
    const std::string font = c.fontFile ? fontFileDots(c.fontFile, c.fontHeight, c.text) : "";
    const std::string shown = shownDots(font.empty() ? preview : font);
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
    if (!font.empty()) {
        EXPECT_EQ(shown, font) << "font file\n" << font << "player\n" << shown;
    }
}

// Each case's text differs from the others', so that each frame is new. Each
// send names its command file cmd00000.cmd: Code2 is sent right after another
// command file of its size, which the player must not keep.
INSTANTIATE_TEST_SUITE_P(Fonts, FontRoad,
                         ::testing::Values(FontFrame{"Editor5x8", 3, "", "Ab5", nullptr, 0},
                                           FontFrame{"Editor6x8", 0, "", "Ab6", nullptr, 0},
                                           FontFrame{"Editor6x8Bold", 5, "", "Ab7", nullptr, 0},
                                           FontFrame{"Editor16x16", 6, "", "Ab8", nullptr, 0},
                                           FontFrame{"Editor24x24", 8, "", "Ab9", "24x24.cmd", 24},
                                           FontFrame{"Editor24x32", 10, "", "Ab0", "24x32.cmd", 32},
                                           FontFrame{"Code0", -1, "0", "Cd0x", nullptr, 0},
                                           FontFrame{"Code1", -1, "1", "Cd1xyz", nullptr, 0},
                                           FontFrame{"Code2", -1, "2", "Cd2xyzw", nullptr, 0,
                                                     "Zz9wyxv"},
                                           FontFrame{"Code4", -1, "4", "W", "24x24.cmd", 24},
                                           FontFrame{"Code5", -1, "5", "Cd5", "24x32.cmd", 32},
                                           FontFrame{"Code7", -1, "7", "Cd7abcdefg", nullptr, 0},
                                           FontFrame{"Code8", -1, "8", "Cd8abcdefgh", nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.what); });

struct CommandFrame {
    const char* what;
    std::string bytes;  // the command file
};

void PrintTo(const CommandFrame& f, std::ostream* os) { *os << f.what; }

class CommandFileRoad : public ::testing::TestWithParam<CommandFrame>, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }
};

// The converted command file ends on the player as the preview draws the
// file: every character of its text, in its place.
TEST_P(CommandFileRoad, PlayerEndsOnWhatThePreviewDraws) {
    const fs::path cmd = app() / "frame.cmd";
    writeBytes(cmd, GetParam().bytes);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(4);
    pf.DelayTime(1000);
    pf.PrefixCode(1000);  // jump in
    pf.commandfile(cmd.string());
    pf.CurrentFileName((app() / "Command.LQ3").string());
    const std::string preview = previewDots(pf);
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";
    ASSERT_TRUE(send(pf));
    const std::string shown = shownDots(preview);
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
}

INSTANTIATE_TEST_SUITE_P(Files, CommandFileRoad,
                         ::testing::Values(CommandFrame{"BlankBeforeACode", "TEMP \x07X"},
                                           CommandFrame{"BlankAfterACode", "\x07 AB"},
                                           CommandFrame{"TextAfterTheOnlyShowCode",
                                                        "AB\x1e\x02"
                                                        "CD"},
                                           CommandFrame{"TextAfterTheOnlyShowCodeBeforeTheEnd",
                                                        "EF\x1e\x02"
                                                        "GH\x1a"}),
                         [](const auto& info) { return std::string(info.param.what); });

class SameSizeCommandFiles : public ::testing::Test, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }

    // A one-frame playfile of the command file `name` holding `bytes`.
    void commandFrame(FrameInfoClass& pf, const std::string& name, const std::string& bytes) {
        const fs::path cmd = app() / name;
        writeBytes(cmd, bytes);
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.FrameType(4);
        pf.DelayTime(1000);
        pf.commandfile(cmd.string());
        pf.CurrentFileName((app() / (name + ".LQ3")).string());
    }
};

// Both sends name their converted file cmd00000.cmd, of the same size and
// written moments apart: the second is still sent and shown.
TEST_F(SameSizeCommandFiles, TheSecondOfTwoQuickSendsIsShown) {
    FrameInfoClass first;
    commandFrame(first, "first.cmd",
                 "\x1c"
                 "1ABC");
    FrameInfoClass second;
    commandFrame(second, "second.cmd",
                 "\x1c"
                 "1XYZ");
    const std::string firstDots = previewDots(first);
    const std::string secondDots = previewDots(second);
    ASSERT_NE(firstDots, secondDots);
    ASSERT_TRUE(send(first));
    ASSERT_TRUE(send(second));
    EXPECT_NE(lastLog().find("Transmitting CMD00000.CMD"), std::string::npos) << lastLog();
    EXPECT_EQ(lastLog().find("Skipping"), std::string::npos) << lastLog();
    const std::string shown = shownDots(secondDots);
    EXPECT_EQ(shown, secondDots) << "wanted\n" << secondDots << "player\n" << shown;
}

class RefusedSend : public ::testing::Test, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }
};

// A set whose 24-dot font file cannot be found is refused before the display
// is touched: the player keeps its play order and goes on showing it, and the
// log names the missing file.
TEST_F(RefusedSend, AMissingFileLeavesTheDisplayAsItWas) {
    FrameInfoClass old;
    textFrame(old, "OLD", 0);
    old.CurrentFileName((app() / "Old.LQ3").string());
    const std::string oldDots = previewDots(old);
    ASSERT_TRUE(send(old));
    ASSERT_EQ(shownDots(oldDots), oldDots);
    const std::string playOrder = readBytes(playerFolder() / "PLAY" / "PLAYLIST.INI");
    ASSERT_NE(playOrder.find("TXT"), std::string::npos) << playOrder;

    const fs::path font = app() / "font2432.cmd";
    ASSERT_TRUE(fs::exists(font));
    fs::remove(font);
    FrameInfoClass big;
    textFrame(big, "NEW", 8);
    big.CurrentFileName((app() / "Big.LQ3").string());
    HiddenTransmitView view;
    {
        SingleTransmission run(view, nullptr);
        run.state().dDispInfo = &displays();
        run.state().FrameFile = &big;
        run.state().ConnMeth = ConnectionFromDisplay(displays());
        EXPECT_FALSE(run.TransferHidden(1));
    }
    const std::string log = view.log.plainText();
    EXPECT_NE(log.find("File Not Found " + (app() / "FONT2432.CMD").string()), std::string::npos)
        << log;
    EXPECT_EQ(log.find("Clearing"), std::string::npos) << log;
    EXPECT_EQ(log.find("Transmitting "), std::string::npos) << log;
    EXPECT_EQ(readBytes(playerFolder() / "PLAY" / "PLAYLIST.INI"), playOrder);
    const QImage shown = newestFrame(dump());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(dotsOf(shown), oldDots);
}

// A custom font of 96 letters 16 dots wide and 10 high, each of its own
// width and pattern.
std::string tallFont() {
    std::string tall("\x0c\x60\x10\x0a", 4);
    for (int k = 0; k < 96; ++k) tall += static_cast<char>(32 + k);
    for (int k = 0; k < 96; ++k) {
        tall += static_cast<char>(9 + k % 6);
        for (int slice = 0; slice < 2; ++slice)
            for (int r = 0; r < 10; ++r)
                tall += static_cast<char>(slice == 0         ? (0xC1 >> (r % 4)) | (k << 1 & 0x18)
                                          : (r + k) % 3 == 0 ? 0x80
                                                             : 0);
    }
    return tall;
}

class CustomFontByFolder : public ::testing::Test, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }

    // A one-frame playfile of a command file naming the custom font `font`.
    void fontFrame(FrameInfoClass& pf, const std::string& font, const std::string& text) {
        const fs::path cmd = app() / "font.cmd";
        writeBytes(cmd, "\x1c" + std::string("3") + font + text);
        pf.TotalFrames(1);
        pf.CurrentFrame(1);
        pf.FrameType(4);
        pf.DelayTime(1000);
        pf.commandfile(cmd.string());
        pf.CurrentFileName((app() / "Font.LQ3").string());
    }
};

// A command file names its custom font by the folder the user keeps it in,
// outside the program's font folder: the font is sent from there and the
// player draws the text in it, as the preview does.
TEST_F(CustomFontByFolder, IsSentFromTheFolderTheFileNames) {
    const fs::path mine = app() / "My Fonts";
    fs::create_directories(mine);
    writeBytes(mine / "TALL.CFF", tallFont());
    FrameInfoClass pf;
    fontFrame(pf, (mine / "TALL.CFF").string(), "Ab1%");
    const std::string preview = previewDots(pf);
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";
    // The preview draws the font's letters, not a built-in font's.
    FrameInfoClass plain;
    textFrame(plain, "Ab1%", 0);
    plain.CurrentFileName((app() / "Plain.LQ3").string());
    ASSERT_NE(preview, previewDots(plain));
    ASSERT_TRUE(send(pf));
    EXPECT_EQ(lastLog().find("Error: "), std::string::npos) << lastLog();
    const std::string shown = shownDots(preview);
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
}

// A custom font found nowhere refuses the send before the display is
// touched, naming the font by the whole name the file gives; no empty error
// line is left in the log.
TEST_F(CustomFontByFolder, ThatExistsNowhereRefusesTheSendByItsWholeName) {
    FrameInfoClass old;
    textFrame(old, "OLD", 0);
    old.CurrentFileName((app() / "Old.LQ3").string());
    const std::string oldDots = previewDots(old);
    ASSERT_TRUE(send(old));
    ASSERT_EQ(shownDots(oldDots), oldDots);
    const std::string playOrder = readBytes(playerFolder() / "PLAY" / "PLAYLIST.INI");

    const std::string gone = (app() / "Gone Fonts" / "TALL.CFF").string();
    FrameInfoClass pf;
    fontFrame(pf, gone, "Ab");
    HiddenTransmitView view;
    {
        SingleTransmission run(view, nullptr);
        run.state().dDispInfo = &displays();
        run.state().FrameFile = &pf;
        run.state().ConnMeth = ConnectionFromDisplay(displays());
        EXPECT_FALSE(run.TransferHidden(1));
    }
    const std::string log = view.log.plainText();
    EXPECT_NE(log.find("File Not Found " + gone), std::string::npos) << log;
    EXPECT_EQ(log.find("> Error: \r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Clearing"), std::string::npos) << log;
    EXPECT_EQ(readBytes(playerFolder() / "PLAY" / "PLAYLIST.INI"), playOrder);
    const QImage shown = newestFrame(dump());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(dotsOf(shown), oldDots);
}

// A text frame's line in a custom font found nowhere: the send numbers the
// font 0, and the player draws the line in its 16-dot font, as the preview
// shows it.
TEST_F(CustomFontByFolder, ATextLineInAFontFoundNowhereIsShownAsThePreviewShowsIt) {
    FrameInfoClass pf;
    textFrame(pf, "Ab1%", 12);
    pf.LineCustomFont((app() / "Gone Fonts" / "TALL.CFF").string());
    pf.CurrentFileName((app() / "Gone.LQ3").string());
    const std::string preview = previewDots(pf);
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";
    // Not the 6 x 8 letters: below their row, dots are lit.
    ASSERT_NE(preview.substr(static_cast<size_t>(kWidth + 1) * 8).find('#'), std::string::npos)
        << preview;
    ASSERT_TRUE(send(pf));
    const std::string shown = shownDots(preview);
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
}

// The frames the player dumped, in the order it showed them.
std::vector<std::string> dumpedDots(const fs::path& dump) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dump, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const auto& f : files) {
        const QImage i(QString::fromStdString(f.string()));
        if (!i.isNull()) out.push_back(dotsOf(i));
    }
    return out;
}

// Red and black blocks 8 dots square, as large as the display, saved at `file`.
bool saveBlocks(const fs::path& file) {
    QImage blocks(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            blocks.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(0, 0, 0) : qRgb(255, 0, 0));
    return blocks.save(QString::fromStdString(file.string()));
}

// Frame 1 of `pf`: `picture` held 1500 ms, ending a loop.
void loopEndPicture(FrameInfoClass& pf, const fs::path& picture) {
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.DelayTime(1500);
    pf.PrefixCode(1000);
    pf.SuffixCode(20001);  // the loop's end
    pf.PicturefileName(picture.string());
    pf.PictureFileType(0);
    pf.PictureFileDisplay(0);
}

class TwoFrameRoad : public ::testing::Test, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }

    // Frame `f` of `pf` as a text frame of one line.
    void textOf(FrameInfoClass& pf, int16_t f, const std::string& text, int16_t prefix) {
        pf.CurrentFrame(f);
        pf.FrameType(2);
        pf.DelayTime(1000);
        pf.PrefixCode(prefix);
        RichText r;
        r.text = text;
        r.colors.assign(r.text.size(), 0x0000FF);
        r.alignments.push_back(RtfAlign::Left);
        pf.CurrentLineNumber(1);
        pf.CurrentLineFont(0);
        pf.CurrentLineText(writeRtf(r));
    }
};

// A command file that leaves with its own exit effect: the player shows its
// text once, runs the exit and brings the next frame on, without showing the
// text again after the exit.
TEST_F(TwoFrameRoad, ACommandFilesOwnExitIsNotFollowedByItsTextAgain) {
    const fs::path cmd = app() / "exit.cmd";
    writeBytes(cmd,
               "Ab\x1e\x02\x1e\x17"
               "01");  // curtain off
    FrameInfoClass pf;
    pf.TotalFrames(2);
    pf.CurrentFrame(1);
    pf.FrameType(4);
    pf.DelayTime(1500);
    pf.PrefixCode(1000);  // jump in
    pf.commandfile(cmd.string());
    textOf(pf, 2, "Zz", 1000);
    pf.CurrentFileName((app() / "Exit.LQ3").string());
    // The text alone and the next frame alone, as the preview draws them.
    const fs::path alone = app() / "alone.cmd";
    writeBytes(alone, "Ab");
    FrameInfoClass ab;
    ab.TotalFrames(1);
    ab.CurrentFrame(1);
    ab.FrameType(4);
    ab.DelayTime(1000);
    ab.PrefixCode(1000);
    ab.commandfile(alone.string());
    ab.CurrentFileName((app() / "Ab.LQ3").string());
    const std::string abDots = previewDots(ab);
    FrameInfoClass zz;
    zz.TotalFrames(1);
    textOf(zz, 1, "Zz", 1000);
    zz.CurrentFileName((app() / "Zz.LQ3").string());
    const std::string zzDots = previewDots(zz);
    ASSERT_NE(abDots, zzDots);
    ASSERT_TRUE(send(pf));
    // The first pass up to the next frame: the text comes once.
    std::vector<std::string> seen;
    const bool next = eventually(
        [&] {
            seen = dumpedDots(dump());
            const auto a = std::find(seen.begin(), seen.end(), abDots);
            return a != seen.end() && std::find(a, seen.end(), zzDots) != seen.end();
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(next) << "the player never showed the text and then the next frame";
    const auto first = std::find(seen.begin(), seen.end(), abDots);
    const auto then = std::find(first, seen.end(), zzDots);
    // A pass may start again before the next frame's file is in (the send
    // still under way): only the last showing of the text counts.
    const auto last = std::find(std::make_reverse_iterator(then), seen.rend(), abDots).base() - 1;
    std::string order;
    for (auto k = first; k <= then; ++k) order += *k == abDots ? 'A' : *k == zzDots ? 'Z' : '.';
    EXPECT_GT(then - last, 1) << "no exit between the text and the next frame: " << order;
    EXPECT_NE(*(then - 1), abDots) << "the text came again after its exit: " << order;
}

// A picture-and-text frame followed by an overlay text: the player shows
// the picture under the frame's text and the overlay, as the preview does.
TEST_F(TwoFrameRoad, APictureAndTextFrameKeepsItsPictureUnderAnOverlayText) {
    const fs::path picture = app() / "Blocks.bmp";
    ASSERT_TRUE(saveBlocks(picture));
    FrameInfoClass pf;
    pf.TotalFrames(2);
    textOf(pf, 1, "Ab", 1000);
    pf.FrameType(3);
    pf.PicturefileName(picture.string());
    pf.PictureFileType(0);
    pf.PictureFileDisplay(0);
    textOf(pf, 2, "    Zz", 15);  // the overlay effect
    pf.CurrentFileName((app() / "Overlay.LQ3").string());
    const std::string preview = previewDots(pf);
    // The picture's blocks below the text line, the overlay's letters on it.
    ASSERT_NE(preview.substr(static_cast<size_t>(kWidth + 1) * 16).find('#'), std::string::npos)
        << preview;
    ASSERT_TRUE(send(pf));
    const std::string shown = shownDots(preview);
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
}

// A frame followed by an empty command file sent as an overlay: the
// player passes over the empty file and shows the frame before it, which
// its look-ahead would otherwise compose for an overlay that never comes.
TEST_F(TwoFrameRoad, AFrameBeforeAnEmptyOverlayCommandFileIsShown) {
    const fs::path empty = app() / "empty.cmd";
    writeBytes(empty, "");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    textOf(pf, 1, "Ab", 1000);
    pf.CurrentFrame(2);
    pf.FrameType(4);
    pf.DelayTime(1000);
    pf.PrefixCode(15);  // the overlay effect
    pf.commandfile(empty.string());
    pf.CurrentFileName((app() / "BeforeEmpty.LQ3").string());
    const std::string preview = previewDots(pf);
    ASSERT_NE(preview.find('#'), std::string::npos) << "the preview shows nothing";
    ASSERT_TRUE(send(pf));
    const std::string shown = shownDots(preview);
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
}

// A loop's last frame followed by an overlay text: the send gives the
// display the loop's end as a plain jump off, so the player composes the
// picture under the overlay; the preview shows the same picture.
TEST_F(TwoFrameRoad, ALoopsLastPictureIsComposedUnderAnOverlayText) {
    const fs::path picture = app() / "LoopEnd.bmp";
    ASSERT_TRUE(saveBlocks(picture));
    auto pictureOf = [&](FrameInfoClass& pf) { loopEndPicture(pf, picture); };
    FrameInfoClass alone;
    alone.TotalFrames(1);
    pictureOf(alone);
    alone.CurrentFileName((app() / "Alone.LQ3").string());
    const std::string aloneDots = previewDots(alone);
    FrameInfoClass pf;
    pf.TotalFrames(2);
    pictureOf(pf);
    textOf(pf, 2, "    Zz", 15);  // the overlay effect
    pf.CurrentFileName((app() / "LoopEnd.LQ3").string());
    const std::string preview = previewDots(pf);
    ASSERT_NE(preview, aloneDots);
    ASSERT_TRUE(send(pf));
    // The player's picture: the blocks below the text line, the letters on it.
    const std::string shown = shownDots(preview);
    ASSERT_NE(shown.substr(static_cast<size_t>(kWidth + 1) * 16).find('#'), std::string::npos)
        << shown;
    EXPECT_EQ(shown, preview) << "preview\n" << preview << "player\n" << shown;
}

class StretchedMovie : public ::testing::Test, public PlayerRoad {
  protected:
    static void SetUpTestSuite() { startPlayer(); }
    static void TearDownTestSuite() { stopPlayer(); }
    void SetUp() override { SetUpRoad(); }
    void TearDown() override { TearDownRoad(); }

    // Sends `movie` as a one-frame playfile named `name` (`display` 0:
    // stretched, 1: at its own size) and waits until the player shows `want`.
    void sendAndSee(const fs::path& movie, int16_t display, const std::string& name,
                    const std::string& want);
};

// Each dot as 'r', 'g', 'b' or '.' by its strongest colour.
std::string coloursOf(const QImage& img) {
    std::string out;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            out += r > 128 && r >= g && r >= b ? 'r'
                   : g > 128 && g >= b         ? 'g'
                   : b > 128                   ? 'b'
                                               : '.';
        }
        out += '\n';
    }
    return out;
}

void StretchedMovie::sendAndSee(const fs::path& movie, int16_t display, const std::string& name,
                                const std::string& want) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    pf.CurrentFrame(1);
    pf.FrameType(1);
    pf.DelayTime(3000);
    pf.PicturefileName(movie.string());
    pf.PictureFileType(1);
    pf.PictureFileDisplay(display);
    pf.CurrentFileName((app() / name).string());
    ASSERT_TRUE(send(pf));
    QImage shown;
    const bool right = eventually(
        [&] {
            shown = newestLit(dump());
            return !shown.isNull() && coloursOf(shown) == want;
        },
        std::chrono::seconds(60));
    ASSERT_FALSE(shown.isNull()) << "the player shows nothing\n" << lastLog();
    EXPECT_TRUE(right) << "wanted\n" << want << "player\n" << coloursOf(shown);
}

// A movie a quarter of the display's width and height, shown stretched,
// fills the display on the player: every dot of the movie a block of 4 x 4.
TEST_F(StretchedMovie, FillsTheDisplayOnThePlayer) {
    constexpr int w = kWidth / 4, h = kHeight / 4;
    std::string rgb;
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool top = y < h / 2;
                rgb += top && x < w / 2       ? std::string("\xff\0\0", 3)
                       : top && x < 3 * w / 4 ? std::string("\0\xff\0", 3)
                       : !top && x >= w / 2   ? std::string("\0\0\xff", 3)
                                              : std::string(3, '\0');
            }
    const fs::path movie = app() / "Small.avi";
    ASSERT_TRUE(writeRawMovie(movie, rgb, w, h));
    std::string want;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool top = y < kHeight / 2;
            want += top && x < kWidth / 2       ? 'r'
                    : top && x < 3 * kWidth / 4 ? 'g'
                    : !top && x >= kWidth / 2   ? 'b'
                                                : '.';
        }
        want += '\n';
    }
    sendAndSee(movie, 0, "Movie.LQ3", want);
}

// An FFmpeg-made movie of the display's size carrying a picture-shape
// ("vprp") header chunk the player's reader refuses: the send carries a copy
// the player reads, and the player shows its picture, not black.
TEST_F(StretchedMovie, AMovieWithAHeaderChunkThePlayerDoesNotKnowIsShown) {
    std::string rgb;
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                rgb += x < kWidth / 2 ? std::string("\xff\0\0", 3) : std::string("\0\xff\0", 3);
    const fs::path raw = app() / "Shaped.rgb";
    writeBytes(raw, rgb);
    const fs::path movie = app() / "Shaped.avi";
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo "
        "-pix_fmt rgb24 -s " +
        std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -r 10 -i '" + raw.string() +
        "' -c:v rawvideo -pix_fmt bgr24 -aspect 4:1 '" + movie.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_NE(readBytes(movie).find("vprp"), std::string::npos);
    std::string want;
    for (int y = 0; y < kHeight; ++y)
        want += std::string(kWidth / 2, 'r') + std::string(kWidth / 2, 'g') + '\n';
    sendAndSee(movie, 1, "Shaped.LQ3", want);
}

// A movie wider than the 512 dots the player's reader takes, shown at its
// own size: the send carries the corner the display shows, and the player
// shows it, not black.
TEST_F(StretchedMovie, AMovieWiderThanThePlayerReadsIsShownByItsCorner) {
    constexpr int w = 600;
    std::string rgb;
    for (int frame = 0; frame < 2; ++frame)
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < w; ++x)
                rgb += x < kWidth / 2 ? std::string("\xff\0\0", 3)
                       : x < kWidth   ? std::string("\0\xff\0", 3)
                                      : std::string("\0\0\xff", 3);
    const fs::path movie = app() / "Wide.avi";
    ASSERT_TRUE(writeRawMovie(movie, rgb, w, kHeight));
    std::string want;
    for (int y = 0; y < kHeight; ++y)
        want += std::string(kWidth / 2, 'r') + std::string(kWidth / 2, 'g') + '\n';
    sendAndSee(movie, 1, "Wide.LQ3", want);
}

// The same loop's end as the play order repeats: each pass of the player
// shows the picture composed under the overlay and, between passes, the
// blank of its sign type; never the picture alone. (The preview of the
// picture alone ends black after its jump off, as that blank.)
TEST_F(TwoFrameRoad, ALoopsLastPictureNeverShowsAloneAsThePlayOrderRepeats) {
    const fs::path picture = app() / "LoopEnd.bmp";
    ASSERT_TRUE(saveBlocks(picture));
    FrameInfoClass pf;
    pf.TotalFrames(2);
    loopEndPicture(pf, picture);
    textOf(pf, 2, "    Zz", 15);  // the overlay effect
    pf.CurrentFileName((app() / "LoopPasses.LQ3").string());
    const std::string composed = previewDots(pf);
    const std::string alone = dotsOf(QImage(QString::fromStdString(picture.string())));
    ASSERT_NE(alone, composed);
    ASSERT_TRUE(send(pf));
    ASSERT_EQ(shownDots(composed), composed);
    // Three passes after the first composed picture: each ends in the blank.
    std::vector<std::string> seen;
    std::string order, played;
    const bool passes = eventually(
        [&] {
            seen = dumpedDots(dump());
            order.clear();
            for (const auto& k : seen)
                order += k == composed                      ? 'C'
                         : k == alone                       ? 'A'
                         : k.find('#') == std::string::npos ? '_'
                                                            : 'x';
            const size_t first = order.find('C');
            played = first == std::string::npos ? "" : order.substr(first);
            int ended = 0;
            for (size_t k = 1; k < played.size(); ++k)
                ended += played[k] == '_' && played[k - 1] != '_';
            return ended >= 3;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(passes) << "the player did not repeat the play order: " << order;
    EXPECT_EQ(played.find('A'), std::string::npos) << "the picture alone: " << played;
    EXPECT_EQ(played.find('x'), std::string::npos)
        << "a picture other than the composed one or the blank: " << played;
    EXPECT_NE(played.find("C_"), std::string::npos) << "no blank between passes: " << played;
}

}  // namespace playerroad
}  // namespace
}  // namespace lumi::test
