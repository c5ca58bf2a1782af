/*
 * Runs whole conversions: a playfile is built in memory, turned into display files in a temporary
 * folder, and the returned play order is compared with the files' bytes. frame() and text() fill
 * the playfile, the converter writes to out_, and its error signal fills errors_. The sign type
 * picks the rules under test: 48 packs dots into bits, 160 is the card family with bitmaps and
 * movie files, 161 takes one byte a dot. File counters run on between conversions of one converter
 * until ResetCounters, so the order of calls within a test decides the expected names. The movie
 * tests run ffmpeg to make their sources.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "converter/classMasterRoutines.h"
#include "converter/classPFConstructor.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Red is the lowest byte, so 0x0080FF further down is red 255, green 128, blue 0.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// The colour list has to be as long as the text, one colour for each byte.
std::string rtf(const std::string& text, uint32_t colour) {
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), colour);
    r.alignments.push_back(RtfAlign::Left);
    return writeRtf(r);
}

std::string b(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

// 28 "0", the static position of row r (3 digits) in column 0, left aligned.
std::string staticHead(const char* row, char font = '0') {
    // The row goes in as given, so callers pass it with its three digits, such as "008".
    return b({28, font, 30, 'X'}) + row + "000" + b({21});
}

class Conversion : public ::testing::Test {
  protected:
    // Gives a 16 x 24 display, three rows of 8-dot text, with firmware new enough to hold static
    // and scrolling lines in one file. Tests that need more room or other rules change these
    // values before they convert.
    void SetUp() override {
        out_ = test::makeTempDir("out");
        src_ = test::makeTempDir("src");
        conv_ = std::make_unique<classPFConstructor>();
        conv_->DestinationPath(out_.string());
        conv_->signtype(48);
        conv_->Switch1(0);
        conv_->Switch2(0);
        conv_->PixelsWide(16);
        conv_->PixelsHigh(24);
        conv_->AppDesc("ZEPH V3.00");
        // Messages pile up over the whole test, so a count of errors_ covers each conversion run
        // so far.
        QObject::connect(conv_.get(), &classPFConstructor::ErrorMessage,
                         [this](const QString& s) { errors_.push_back(s.toStdString()); });
    }

    // The order matters: the frame is selected first, then the line count is raised if needed,
    // then the line is selected, because text, font and scrolling apply to the current line.
    void text(FrameInfoClass& pf, int16_t frame, int16_t line, const std::string& richText,
              int16_t font = 0, bool scrolling = false) {
        pf.CurrentFrame(frame);
        if (pf.TotalLinesAllowed() < line) pf.TotalLinesAllowed(line);
        pf.CurrentLineNumber(line);
        pf.CurrentLineText(richText);
        pf.CurrentLineFont(font);
        pf.Scrolling(scrolling);
    }

    // Leaves frame n selected, so a call such as PicturefileName straight after it sets that
    // frame. The delay is in milliseconds, and prefix and suffix are the editor's effect numbers,
    // not the display's codes.
    void frame(FrameInfoClass& pf, int16_t n, int32_t type, double delay = 0, int16_t prefix = 0,
               int16_t suffix = 0) {
        pf.CurrentFrame(n);
        pf.FrameType(type);
        pf.DelayTime(delay);
        pf.PrefixCode(prefix);
        pf.SuffixCode(suffix);
    }

    std::string out(const std::string& name) const { return (out_ / name).string(); }
    std::string bytesOf(const std::string& name) const { return test::readBytes(out_ / name); }

    // An 8 x 12 picture: the left half red, the last row yellow, the rest black.
    std::string picture(const fs::path& file) {
        QImage img(8, 12, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 0));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 8; ++x) {
                if (x < 4) img.setPixel(x, y, qRgb(255, 0, 0));
                // Set after the red, so the left half of the last row is yellow too.
                if (y == 11) img.setPixel(x, y, qRgb(255, 255, 0));
            }
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(img.save(QString::fromStdString(file.string())));
        return file.string();
    }

    // A 16 x 24 movie of ten frames a second made by ffmpeg from raw RGB
    // frames; empty when ffmpeg failed.
    std::string makeMovie(const std::string& name, const std::string& rgb) {
        // The length of rgb decides the number of frames: one takes 16 x 24 x 3 = 1152 bytes.
        const fs::path raw = src_ / (name + ".rgb");
        test::writeBytes(raw, rgb);
        const std::string movie = (src_ / name).string();
        // The movie is stored as uncompressed 24-bit frames, which the card-family tests expect to
        // be copied byte for byte.
        const std::string cmd =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 16x24 "
            "-r 10 -i '" +
            raw.string() + "' -c:v rawvideo -pix_fmt bgr24 '" + movie + "'";
        // Callers assert that the name is not empty, so a missing ffmpeg stops the test there
        // instead of failing later on odd bytes.
        return std::system(cmd.c_str()) == 0 ? movie : std::string();
    }

    fs::path out_, src_;
    std::unique_ptr<classPFConstructor> conv_;
    std::vector<std::string> errors_;
};

TEST_F(Conversion, StaticLine) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    // Editor effect 5 becomes display code -1 on the way in, and 12005 becomes -2 on the way out.
    frame(pf, 1, 2, 5000, 5, 12005);
    text(pf, 1, 1, rtf("AB", kRed));
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(list->FileName(1), out("TXT00000.FST"));
    EXPECT_EQ(list->Delay(1), 5000);
    EXPECT_EQ(list->Prefix(1), -1);
    EXPECT_EQ(list->Suffix(1), -2);
    EXPECT_FALSE(list->UploadOnly(1));
    // A text file closes with 26 and a zero byte after its last line.
    EXPECT_EQ(bytesOf("TXT00000.FST"), staticHead("000") + b({18, 'A', 'B', 21, 26, 0}));
    EXPECT_TRUE(errors_.empty());
}

// A line that starts at the display's bottom edge cannot be shown: it is not
// sent (the display would put it on the top row).
TEST_F(Conversion, ALineBelowTheDisplayIsNotSent) {
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 2, 5000);
    // The lines start at rows 0, 8, 16 and 24. D at 24 is the one dropped, as the display's rows
    // end at 23.
    for (int16_t line = 1; line <= 4; ++line)
        text(pf, 1, line, rtf(std::string(1, static_cast<char>('A' + line - 1)), kRed));
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(bytesOf("TXT00000.FST"), staticHead("000") + b({18, 'A', 21}) + staticHead("008") +
                                           b({18, 'B', 21}) + staticHead("016") +
                                           b({18, 'C', 21, 26, 0}));
}

TEST_F(Conversion, ScrollingLine) {
    // Widened from 16 dots; the text rows stay the same.
    conv_->PixelsWide(96);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 2, 3000, 1000, 0);
    text(pf, 1, 1, rtf("HI", kGreen));
    text(pf, 1, 2, rtf("GO", kBlue), 0, true);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 1);
    // One scrolling line is enough to give the file the extension TXT instead of FST.
    EXPECT_EQ(list->FileName(1), out("TXT00000.TXT"));
    EXPECT_EQ(list->Prefix(1), -12);
    // The static line comes first, then the entry effect as 30 22 with the digits of code -12,
    // then the scrolling line. That line is on row 8, which is cell row 1.
    EXPECT_EQ(bytesOf("TXT00000.TXT"),
              staticHead("000") + b({7, 'H', 'I', 21}) + b({30, 22, '1', '2'}) +
                  b({28, '0', 27, '0', '1', '0', '0', '0', '0', 30, 9, 'G', 'O', 27}) + b({26, 0}));
}

// This firmware needs two files for a frame with both kinds of line. The static file carries the
// entry effect and leaves without one; the scrolling file enters with -13 and carries the frame's
// delay and its exit effect.
TEST_F(Conversion, OldFirmwareWritesStaticAndScrollingFiles) {
    conv_->PixelsWide(96);
    conv_->AppDesc("ZEPH V2.11");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 2, 3000, 1000, 5);
    text(pf, 1, 1, rtf("HI", kGreen));
    text(pf, 1, 2, rtf("GO", kBlue), 0, true);
    frame(pf, 2, 2, 1000, 0, 0);
    text(pf, 2, 1, rtf("Z", kRed));
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 3);
    EXPECT_EQ(list->FileName(1), out("TXT00000.FST"));
    EXPECT_EQ(list->Prefix(1), -12);
    EXPECT_EQ(list->Suffix(1), 0);
    // Static cell rows count from 1 and scrolling ones from 0, so "01" is row 0 here and row 8 in
    // the scrolling file below.
    EXPECT_EQ(bytesOf("TXT00000.FST"),
              b({28, '0', 19, '0', '1', '0', '0', 21, 7, 'H', 'I', 21, 26, 0}));
    EXPECT_EQ(list->FileName(2), out("TXT00001.TXT"));
    EXPECT_EQ(list->Prefix(2), -13);
    EXPECT_EQ(list->Suffix(2), 4);
    EXPECT_EQ(list->Delay(2), 3000);
    EXPECT_EQ(bytesOf("TXT00001.TXT"), b({30,  22,  '0', '0', 28, '0', 27,  '0', '1', '0',
                                          '0', '1', '2', 30,  9,  'G', 'O', 27,  26,  0}));
    // The second frame has no scrolling line: its scrolling file is not
    // written, but it uses a counter value.
    EXPECT_EQ(list->FileName(3), out("TXT00002.FST"));
    EXPECT_FALSE(fs::exists(out_ / "TXT00003.TXT"));
}

TEST_F(Conversion, OldFirmwareScrollsACustomFontOnWholeCells) {
    const fs::path fonts = fs::path(GetAppPath()) / "CustomFonts";
    // The file starts with the character count, width, height and the characters, followed by 33
    // bytes for each one, one more than its 32 rows of 8 dots.
    fs::create_directories(fonts);
    // A custom font of 2 characters, 8 x 32 dots.
    test::writeBytes(fonts / "Big.cff", b({2, 8, 32, 'A', 'B'}) + std::string(2 * 33, '\0'));
    conv_->PixelsWide(96);
    // Leaves room for the 32-dot line below the first one: 8 + 32 = 40 of 48 rows.
    conv_->PixelsHigh(48);
    conv_->AppDesc("ZEPH V2.11");
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 2, 1000);
    text(pf, 1, 1, rtf("HI", kGreen));
    text(pf, 1, 2, rtf("AB", kRed), 12, true);
    pf.LineCustomFont("C:\\Fonts\\Big.cff");
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // Row 8 is a quarter of a 32-dot cell: the line scrolls on cell row 0.
    const std::string scroll = bytesOf("TXT00001.TXT");
    // After 27 come the cell row, "00", and two more pairs of digits. Counting in 8-dot cells
    // would give row 01, which the next check rules out.
    EXPECT_NE(scroll.find(b({27}) + "000012"), std::string::npos) << scroll;
    EXPECT_EQ(scroll.find(b({27}) + "010012"), std::string::npos) << scroll;
}

TEST_F(Conversion, CardFamilyColoursFastScrollSoundAndPlayOrderFile) {
    conv_->signtype(160);
    const fs::path sound = src_ / "Sound.wav";
    test::writeBytes(sound, "RIFF");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 2, 1000, 5, 10);
    text(pf, 1, 1, rtf("OK", 0x0080FF));
    // Goes to frame 1, which is still current at this point.
    pf.AudioFile(sound.string());
    frame(pf, 2, 2, 2000, 0, 0);
    text(pf, 2, 1, rtf("Z", kRed), 0, true);
    pf.FastScroll(true);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 3);
    // Type 160 takes any colour, written as Z and three decimal digits each for red, green and
    // blue.
    EXPECT_EQ(bytesOf("TXT00000.FST"),
              staticHead("000") + b({30}) + "Z255128000" + b({'O', 'K', 21, 26, 0}));
    EXPECT_EQ(list->Suffix(1), 0);  // a frame with a sound leaves without effect
    // The sound gets an entry of its own right after the frame's text, and its source is copied
    // under the upper-case name.
    EXPECT_EQ(list->FileName(2), out("SOUND.WAV"));
    EXPECT_EQ(bytesOf("SOUND.WAV"), "RIFF");
    // Fast scrolling wraps the line: 30 12 '3' switches it on before the text and 30 12 '2'
    // switches it off after it, each with a 30 1 in front.
    EXPECT_EQ(bytesOf("TXT00001.TXT"), b({30,  1,   30, 12,  '3', 28, '0', 27, '0', '0', '0', '0',
                                          '0', '0', 18, 'Z', 27,  30, 1,   30, 12,  '2', 26,  0}));
    const std::string playOrder = (out_ / "PLAYLIST.TXT").string();
    ASSERT_TRUE(list->CreateRZ4PlayorderFile(playOrder));
    // A line holds the entry effect, the path on the card, the delay and the exit effect. The
    // folder follows the kind of file: FTEXT for static text, TEXT for scrolling text, WAV for
    // sounds. A sound line is just its path.
    EXPECT_EQ(test::readBytes(playOrder),
              "[PLAYSEQ1]\r\n"
              "curtain_on,c:\\FTEXT\\TXT00000.FST,1000,none\r\n"
              "c:\\WAV\\SOUND.WAV\r\n"
              "none,c:\\TEXT\\TXT00001.TXT,2000,none\r\n"
              "[END PLAYSEQ1]\r\n\r\n");
}

// A picture's output depends on both the source and the way it is shown: stretched gives BSP, its
// own size gives BCP. Frame 3 repeats frame 1's request and so adds an entry without sending the
// file again.
TEST_F(Conversion, StretchedAndCroppedPictures) {
    const std::string logo = picture(src_ / "Logo.png");
    // Differs from the first in folder and letter case alone, so both would be called LOGO once
    // the name is upper case.
    const std::string other = picture(src_ / "b" / "logo.png");
    FrameInfoClass pf;
    pf.TotalFrames(4);
    frame(pf, 1, 1, 4000, 5, 10);
    pf.PicturefileName(logo);
    frame(pf, 2, 1, 1000, 0, 0);
    pf.PicturefileName(logo);
    // 1 shows the picture at its own size; frames that do not set it are stretched.
    pf.PictureFileDisplay(1);
    frame(pf, 3, 1, 2000, 0, 0);
    pf.PicturefileName(logo);
    frame(pf, 4, 1, 2000, 0, 0);
    pf.PicturefileName(other);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 4);

    // Row layout of type 48, one unit: 2 bytes a row, 24 rows, leftmost pixel
    // in bit 7. Stretched: the red half fills byte 0, the yellow row 11 gives
    // rows 22 and 23.
    std::string stretched;
    // Rows double from 12 to 24, so source row 11 lands on 22 and 23. Yellow and red both count as
    // lit here.
    for (int y = 0; y < 24; ++y) stretched += y >= 22 ? b({0xFF, 0xFF}) : b({0xFF, 0x00});
    std::string cropped;
    // Four red dots are the high half of byte 0, F0. Row 11 is lit over all 8 dots, FF, and byte 1
    // stays dark because the picture is 8 dots wide.
    for (int y = 0; y < 24; ++y)
        cropped += y < 11 ? b({0xF0, 0x00}) : y == 11 ? b({0xFF, 0x00}) : b({0x00, 0x00});

    EXPECT_EQ(list->FileName(1), out("LOGO.BSP"));
    EXPECT_EQ(bytesOf("LOGO.BSP"), stretched);
    EXPECT_TRUE(list->IsGraphicFrame(1));
    EXPECT_EQ(list->Prefix(1), -1);
    EXPECT_EQ(list->Suffix(1), -1);
    EXPECT_EQ(list->Delay(1), 4000);
    EXPECT_EQ(list->FileName(2), out("LOGO.BCP"));
    EXPECT_EQ(bytesOf("LOGO.BCP"), cropped);
    EXPECT_EQ(list->FileName(3), out("LOGO.BSP"));
    EXPECT_TRUE(list->AddToPlayorderOnly(3));
    // Another picture of the same name gets a name of its own.
    EXPECT_EQ(list->FileName(4), out("LOGO~1.BSP"));
    EXPECT_FALSE(list->AddToPlayorderOnly(4));
    EXPECT_EQ(bytesOf("LOGO~1.BSP"), stretched);
}

TEST_F(Conversion, PictureInsideScrollingText) {
    const std::string logo = picture(src_ / "Logo.png");
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 2, 1000);
    // The tag holds the full source path; the text file names the converted picture instead.
    text(pf, 1, 1, rtf("A {bmp=" + logo + "} B", kRed), 0, true);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 2);
    // The picture stands ahead of the text that uses it and is marked upload only, so it is sent
    // without being played by itself.
    EXPECT_EQ(list->FileName(1), out("LOGO.BMP"));
    EXPECT_TRUE(list->UploadOnly(1));
    EXPECT_TRUE(list->IsGraphicFrame(1));
    // At its own size: 8 x 12 of the 16 x 24 frame, the rest dark.
    std::string packed;
    for (int y = 0; y < 24; ++y)
        packed += y < 11 ? b({0xF0, 0}) : y == 11 ? b({0xFF, 0}) : b({0, 0});
    // The name ends in BMP, but on this type the content is packed rows, not a bitmap.
    EXPECT_EQ(bytesOf("LOGO.BMP"), packed);
    EXPECT_EQ(list->FileName(2), out("TXT00000.TXT"));
    // The digits after 30 '9' are the picture's width, 008. The blank on each side of the tag
    // stays in the text, and B follows without a new colour code.
    EXPECT_EQ(bytesOf("TXT00000.TXT"), b({30,  22,  '0', '0', 28,  '0', 27,  '0', '0', '0', '0',
                                          '0', '0', 18,  'A', ' ', 30,  '9', '0', '0', '8'}) +
                                           "LOGO.BMP" + b({30, '9', ' ', 'B', 27, 26, 0}));
}

// One byte a dot gives 16 x 24 = 384 bytes. The stretched file adds two bytes at the end and the
// own-size file one.
TEST_F(Conversion, GlidecastFramesEndWithZeros) {
    conv_->signtype(161);
    const std::string logo = picture(src_ / "Logo.png");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 1, 1000);
    pf.PicturefileName(logo);
    frame(pf, 2, 1, 1000);
    pf.PicturefileName(logo);
    pf.PictureFileDisplay(1);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    const std::string s = bytesOf("LOGO.BSP");
    // Dots are stored in column groups of eight with the lowest dot first, so byte 7 is row 0 and
    // byte 0 is row 7. Both are red in the stretched picture.
    ASSERT_EQ(s.size(), 16u * 24u + 2u);
    // Pixel (0, 0), red: byte 7 of the first column group, value 1.
    EXPECT_EQ(s[7], 1);
    EXPECT_EQ(s[0], 1);  // pixel (0, 7)
    EXPECT_EQ(bytesOf("LOGO.BCP").size(), 16u * 24u + 1u);
}

TEST_F(Conversion, CardFamilyPictureIsA24BitBitmap) {
    conv_->signtype(160);
    // Larger than the 16 x 24 display in both directions, so showing it at its own size crops it.
    QImage big(40, 40, QImage::Format_RGB32);
    big.fill(qRgb(0, 255, 0));
    ASSERT_TRUE(big.save(QString::fromStdString((src_ / "Wide.png").string())));
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 1, 1000);
    pf.PicturefileName((src_ / "Wide.png").string());
    pf.PictureFileDisplay(1);
    frame(pf, 2, 1, 1000);
    pf.PicturefileName((src_ / "missing.png").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // The frame whose picture is missing adds no entry and does not stop the conversion.
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(list->FileName(1), out("WIDE.BMP"));
    const std::string bmp = bytesOf("WIDE.BMP");
    // Checked first because byte 28 is read below, where a bitmap file keeps its bits per pixel.
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);  // bits per pixel
    QImage back(QString::fromStdString(out("WIDE.BMP")));
    EXPECT_EQ(back.size(), QSize(16, 24));
    // Cropped from a larger picture: stamped ten minutes after its source.
    const auto source = fs::last_write_time(src_ / "Wide.png");
    // The file's time is turned from the file clock to the system clock before the two are
    // subtracted; the cast drops fractions of a second.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                  list->OriginalTimeStamp(1) - std::chrono::file_clock::to_sys(source)),
              std::chrono::seconds(600));
    ASSERT_EQ(errors_.size(), 1u);  // the missing picture is reported
    EXPECT_NE(errors_[0].find("missing.png"), std::string::npos);
}

TEST_F(Conversion, ThreeFrameMovie) {
    // Frames: red, black, yellow, 16 x 24, ten a second.
    std::string raw;
    // The third colour is yellow, which type 48 shows lit like red, so files 000 and 002 come out
    // equal.
    const unsigned char colours[3][3] = {{255, 0, 0}, {0, 0, 0}, {255, 255, 0}};
    for (const auto& c : colours)
        for (int i = 0; i < 16 * 24; ++i) raw += std::string(reinterpret_cast<const char*>(c), 3);
    const std::string movie = makeMovie("Clip.avi", raw);
    ASSERT_FALSE(movie.empty());

    FrameInfoClass pf;
    pf.TotalFrames(2);
    // The movie gives three entries for each playfile frame. The second frame asks for the same
    // conversion, so its entries point to the files already made.
    frame(pf, 1, 1, 2000, 5, 10);
    pf.PicturefileName(movie);
    frame(pf, 2, 1, 500, 5, 10);
    pf.PicturefileName(movie);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 6);
    // 48 bytes are one whole packed picture: 16 dots are 2 bytes, times 24 rows.
    const std::string lit(48, '\xFF'), dark(48, '\0');
    EXPECT_EQ(bytesOf("CLIP.000"), lit);
    EXPECT_EQ(bytesOf("CLIP.001"), dark);
    EXPECT_EQ(bytesOf("CLIP.002"), lit);
    // Ten pictures a second is 100 ms each. The frame's own delay is added to the last picture:
    // 100 + 2000 = 2100, and 100 + 500 = 600.
    const int32_t delays[] = {100, 100, 2100, 100, 100, 600};
    const int16_t prefixes[] = {-1, 0, 0, -1, 0, -1};
    const int16_t suffixes[] = {0, 0, -1, 0, 0, -1};
    for (int16_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(list->FileName(i), out("CLIP.00" + std::to_string((i - 1) % 3))) << i;
        EXPECT_EQ(list->Delay(i), delays[i - 1]) << i;
        EXPECT_EQ(list->Prefix(i), prefixes[i - 1]) << i;
        EXPECT_EQ(list->Suffix(i), suffixes[i - 1]) << i;
        // Entries 4 to 6 belong to the second frame and are played from files that entries 1 to 3
        // send.
        EXPECT_EQ(list->AddToPlayorderOnly(i), i > 3) << i;
    }
}

// The three-digit number in the extension runs on over the movies of a conversion: Clip takes 000
// to 002, so Other starts at 003 even though its name differs.
TEST_F(Conversion, SecondMovieNumbersOnAndCancelStopsAMovie) {
    const std::string first = makeMovie("Clip.avi", std::string(16 * 24 * 3 * 3, '\0'));
    const std::string second = makeMovie("Other.avi", std::string(16 * 24 * 3 * 3, '\0'));
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 1, 1000);
    pf.PicturefileName(first);
    frame(pf, 2, 1, 1000);
    pf.PicturefileName(second);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 6);
    EXPECT_EQ(list->FileName(4), out("OTHER.003"));
    EXPECT_EQ(list->FileName(6), out("OTHER.005"));

    // A cancel while the second movie frame is converted keeps what was made.
    int progressCalls = 0;
    // The slot runs inside the conversion, so the cancel takes effect while the movie is still
    // being turned into pictures. The result is a shortened list, not a null one.
    auto cancel = QObject::connect(conv_.get(), &classPFConstructor::myProgress, [&](int) {
        if (++progressCalls == 3) conv_->CancelCreation();
    });
    list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    QObject::disconnect(cancel);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->num_entries(), 1);
}

// On the card family a movie stays one file and one entry with the frame's own delay, unlike type
// 48, where each picture is an entry.
TEST_F(Conversion, CardFamilyMovieIsCopied) {
    conv_->signtype(160);
    const std::string movie = makeMovie("Movie.avi", std::string(16 * 24 * 3 * 2, '\0'));
    ASSERT_FALSE(movie.empty());
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 1, 700, 5, 10);
    pf.PicturefileName(movie);
    frame(pf, 2, 1, 700, 0, 0);
    pf.PicturefileName(movie);
    // Asks for the first picture alone. That is a different request from frame 1's, and what it
    // adds is left open by the check on the entry count.
    pf.AVIFrames(1);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_GE(list->num_entries(), 1);
    EXPECT_EQ(list->FileName(1), out("MOVIE.AVI"));
    EXPECT_EQ(list->Delay(1), 700);
    EXPECT_TRUE(list->IsGraphicFrame(1));
    EXPECT_EQ(test::readBytes(out_ / "MOVIE.AVI"), test::readBytes(movie));
}

// A movie used by several frames is converted again for a frame that asks
// otherwise (whole movie or first frame only); a frame asking the same reuses it.
TEST_F(Conversion, MovieReusedOnlyForTheSameRequest) {
    const std::string movie = makeMovie("Clip.avi", std::string(16 * 24 * 3 * 3, '\0'));
    ASSERT_FALSE(movie.empty());
    FrameInfoClass pf;
    pf.TotalFrames(3);
    frame(pf, 1, 1, 1000);
    pf.PicturefileName(movie);
    frame(pf, 2, 1, 1000);
    pf.PicturefileName(movie);
    // The whole movie is already converted, but one picture is asked for here, so a new file is
    // made.
    pf.AVIFrames(1);
    frame(pf, 3, 1, 1000);
    pf.PicturefileName(movie);
    pf.AVIFrames(1);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // Three pictures for frame 1, then one each for frames 2 and 3.
    ASSERT_EQ(list->num_entries(), 5);
    EXPECT_EQ(list->FileName(3), out("CLIP.002"));
    // The first frame alone, converted for frame 2 and uploaded with it.
    EXPECT_EQ(list->FileName(4), out("CLIP.003"));
    // False means the file is sent. Marked the other way, the display would be told to play a
    // picture it had not received.
    EXPECT_FALSE(list->AddToPlayorderOnly(4));
    EXPECT_TRUE(fs::exists(out_ / "CLIP.003"));
    // Frame 3 asks the same as frame 2.
    EXPECT_EQ(list->FileName(5), out("CLIP.003"));
    EXPECT_TRUE(list->AddToPlayorderOnly(5));
}

// The first picture becomes a bitmap and the whole movie an AVI, so the two requests give two
// files. Having handled the movie once for frame 1 must not mark the AVI as sent.
TEST_F(Conversion, CardFamilyMovieFirstFrameThenWholeSendsTheMovie) {
    conv_->signtype(160);
    const std::string movie = makeMovie("Movie.avi", std::string(16 * 24 * 3 * 2, '\0'));
    ASSERT_FALSE(movie.empty());
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 1, 700, 0, 0);
    pf.PicturefileName(movie);
    pf.AVIFrames(1);
    frame(pf, 2, 1, 700, 0, 0);
    pf.PicturefileName(movie);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 2);
    EXPECT_EQ(list->FileName(1), out("MOVIE.BMP"));
    // The whole movie is listed to be sent, not as already on the display.
    EXPECT_EQ(list->FileName(2), out("MOVIE.AVI"));
    EXPECT_FALSE(list->AddToPlayorderOnly(2));
    EXPECT_TRUE(list->IsGraphicFrame(2));
    EXPECT_EQ(test::readBytes(out_ / "MOVIE.AVI"), test::readBytes(movie));
}

TEST_F(Conversion, CardFamilyMovieThisReaderCannotOpenIsCopiedAsItIs) {
    conv_->signtype(160);
    const std::string movie = (src_ / "Odd.avi").string();
    // Starts like a movie file but has no usable content. The converter cannot read its size or
    // frames, so it passes the file on unchanged and reports no error.
    test::writeBytes(movie, "RIFF....AVI not a movie this reader knows");
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 1, 700, 0, 0);
    pf.PicturefileName(movie);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(list->FileName(1), out("ODD.AVI"));
    EXPECT_EQ(test::readBytes(out_ / "ODD.AVI"), test::readBytes(movie));
    EXPECT_TRUE(errors_.empty());
}

// A movie whose stretched copy would not fit the movie file's 32-bit sizes
// (1400 frames of 512 x 2048 dots, about 4.4 GB; no wider, which the display
// takes) is refused with the reason before any of it is written.
TEST_F(Conversion, CardFamilyStretchedMovieTooLargeForAMovieFileIsRefusedBeforeWriting) {
    conv_->signtype(160);
    conv_->PixelsWide(512);
    conv_->PixelsHigh(2048);
    // The source is small: 1152 bytes x 1400 is about 1.6 MB. Stretched, a frame is 512 x 2048 x 3
    // = 3,145,728 bytes, and 1400 of them make 4,404,019,200, past the 4,294,967,296 that 32 bits
    // can count.
    const std::string movie = makeMovie("Long.avi", std::string(16 * 24 * 3 * 1400, '\x40'));
    ASSERT_FALSE(movie.empty());
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 1, 700, 0, 0);
    pf.PicturefileName(movie);
    pf.PictureFileDisplay(0);  // stretched
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    // Looks for a partly written movie left in the folder, since the refusal has to come before
    // writing.
    for (const auto& entry : fs::directory_iterator(out_))
        EXPECT_NE(entry.path().extension().string(), ".AVI") << entry.path();
    EXPECT_FALSE(list) << "a play order a send would clear the display for";
    // Runs when the check above has failed, to show which entries name the movie.
    if (list) {
        for (int k = 1; k <= list->num_entries(); ++k)
            EXPECT_EQ(list->FileName(k).find(".AVI"), std::string::npos) << list->FileName(k);
    }
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("LONG.AVI as 512 x 2048 dots of 1400 frames"), std::string::npos)
        << errors_[0];
    EXPECT_NE(errors_[0].find("more than a movie file holds (4 GB)"), std::string::npos)
        << errors_[0];
}

// One kind of source movie the display cannot read. The marker is looked for twice: it has to be
// in the source and must be gone from the file sent.
struct UnreadableMovieCase {
    const char* what;
    const char* ffmpegOutput;  // encoder arguments of the source movie
    const char* marker;        // bytes of the source the display's reader refuses
};

class UnreadableMovie : public Conversion,
                        public ::testing::WithParamInterface<UnreadableMovieCase> {};

// A movie the display's reader refuses as it is (a header chunk it does not
// know, compressed frames) is written again at its own size, uncompressed,
// with the same pictures; not copied as it is.
TEST_P(UnreadableMovie, IsWrittenInTheFormTheDisplayReads) {
    const auto& c = GetParam();
    conv_->signtype(160);
    std::string rgb;
    // Two equal pictures, left half red and right half blue, so swapped colour bytes or mirrored
    // rows would show. The length 3 is given because the literals contain zero bytes.
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 16; ++x)
                rgb += x < 8 ? std::string("\xff\0\0", 3) : std::string("\0\0\xff", 3);
    const fs::path raw = src_ / "odd.rgb";
    test::writeBytes(raw, rgb);
    const std::string movie = (src_ / "Odd.avi").string();
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 16x24 "
        "-r 10 -i '" +
        raw.string() + "' " + c.ffmpegOutput + " '" + movie + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // Without the marker in the source, the later check that it is gone would prove nothing.
    ASSERT_NE(test::readBytes(movie).find(c.marker), std::string::npos) << c.what;
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 1, 700, 0, 0);
    pf.PicturefileName(movie);
    // The movie and the display are both 16 x 24, so the rewritten copy keeps the size and the
    // pictures can be compared exactly.
    pf.PictureFileDisplay(1);  // at its own size
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(list->FileName(1), out("ODD.AVI"));
    EXPECT_TRUE(errors_.empty());
    const std::string sent = bytesOf("ODD.AVI");
    EXPECT_EQ(sent.find(c.marker), std::string::npos) << c.what;
    // 24-bit, uncompressed, rows from the bottom: a frame chunk of 16 x 24 x 3
    // bytes, each row red then blue.
    const size_t frame0 = sent.find("00db");
    ASSERT_NE(frame0, std::string::npos);
    std::string row;
    // Bitmap dots are stored blue, green, red, so red is 0, 0, FF. A row is 48 bytes, already a
    // multiple of 4, and needs no padding.
    for (int x = 0; x < 16; ++x)
        row += x < 8 ? std::string("\0\0\xff", 3) : std::string("\xff\0\0", 3);
    // The length 1152 with its low byte first: 0x0480 = 16 x 24 x 3.
    std::string want = b({0x80, 0x04, 0, 0});
    for (int y = 0; y < 24; ++y) want += row;
    EXPECT_EQ(sent.substr(frame0 + 4, want.size()), want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Conversion, UnreadableMovie,
    ::testing::Values(UnreadableMovieCase{"a picture-shape chunk",
                                          "-c:v rawvideo -pix_fmt bgr24 -aspect 4:3", "vprp"},
                      UnreadableMovieCase{"compressed frames", "-c:v huffyuv -pix_fmt rgb24",
                                          "HFYU"}),
    [](const auto& info) {
        // The names are written out here because test names may not contain the blanks found in
        // the what field.
        return info.index == 0 ? std::string("PictureShapeChunk") : std::string("CompressedFrames");
    });

// A movie size, a display size and the way of showing, with the size expected in the copy. Leaving
// out the last two fields means the conversion is refused.
struct WideMovieCase {
    const char* name;
    int movieW, movieH;
    int16_t displayW, displayH;
    int16_t shown;  // PictureFileDisplay: 0 stretched, 1 its own size
    int sentW = 0;  // the width of the copy sent; 0: the playfile is refused
    int sentH = 0;
};

// The test framework picks this up to print a failing case by its name; otherwise it would dump
// the bytes of the struct.
void PrintTo(const WideMovieCase& c, std::ostream* os) { *os << c.name; }

class WideMovie : public Conversion, public ::testing::WithParamInterface<WideMovieCase> {};

// The display's movie reader takes no movie wider than 512 dots. A wider
// one at its own size on a display no wider is sent as the top-left corner
// the display shows of it; one the display would show wider than 512 dots is
// refused with the reason, nothing written and no play order made, so that
// no send clears the display for it. 512 dots go as they are.
TEST_P(WideMovie, IsSentInAFormTheDisplayReadsOrRefused) {
    const auto& c = GetParam();
    conv_->signtype(160);
    conv_->PixelsWide(c.displayW);
    conv_->PixelsHigh(c.displayH);
    // Each row red for its first 100 dots, then blue; the last row green.
    std::string rgb;
    // The change of colour at dot 100 tells cropping from scaling: a 160-dot corner must have 100
    // red dots and then 60 blue ones. The green row shows whether the bottom was cut off.
    for (int f = 0; f < 2; ++f)
        for (int y = 0; y < c.movieH; ++y)
            for (int x = 0; x < c.movieW; ++x)
                rgb += y == c.movieH - 1 ? std::string("\0\xff\0", 3)
                       : x < 100         ? std::string("\xff\0\0", 3)
                                         : std::string("\0\0\xff", 3);
    const fs::path movie = src_ / "Wide.avi";
    ASSERT_TRUE(test::writeRawMovie(movie, rgb, c.movieW, c.movieH));
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 1, 700, 0, 0);
    pf.PicturefileName(movie.string());
    pf.PictureFileDisplay(c.shown);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    if (c.sentW == 0) {
        EXPECT_FALSE(list) << "a play order for a movie the display cannot play";
        ASSERT_EQ(errors_.size(), 1u);
        // Stretching makes the movie as wide as the display, while its own size keeps the source
        // width; the message names the width that would be shown.
        const int wide = c.shown == 0 ? c.displayW : c.movieW;
        EXPECT_NE(errors_[0].find("The movie WIDE.AVI would be shown " + std::to_string(wide) +
                                  " dots wide, more than the 512"),
                  std::string::npos)
            << errors_[0];
        for (const auto& entry : fs::directory_iterator(out_))
            EXPECT_NE(entry.path().extension().string(), ".AVI") << entry.path();
        // Nothing was written, so there is no movie to take apart below.
        return;
    }
    ASSERT_TRUE(list);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(list->FileName(1), out("WIDE.AVI"));
    const std::string sent = bytesOf("WIDE.AVI");
    // A size equal to the source means nothing had to be cropped, so the file has to match byte
    // for byte.
    if (c.sentW == c.movieW && c.sentH == c.movieH) {
        EXPECT_EQ(sent, test::readBytes(movie)) << "a movie the display reads goes as it is";
        return;
    }
    // The header's width and height, and the first frame, rows from the
    // bottom: the green row (when kept), then red and blue.
    const size_t strf = sent.find("strf");
    ASSERT_NE(strf, std::string::npos);
    // Reads four bytes, lowest first. The casts to unsigned keep a byte past 127 from spreading
    // its sign over the higher ones.
    auto le32 = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(sent[at]) |
                                static_cast<unsigned char>(sent[at + 1]) << 8 |
                                static_cast<unsigned char>(sent[at + 2]) << 16 |
                                static_cast<unsigned char>(sent[at + 3]) << 24);
    };
    EXPECT_EQ(le32(strf + 12), c.sentW);
    EXPECT_EQ(le32(strf + 16), c.sentH);
    const size_t frame0 = sent.find("00db");
    ASSERT_NE(frame0, std::string::npos);
    // Rows are padded to a multiple of 4 bytes: 160 dots are 480 bytes and 128 dots are 384, so
    // neither needs filling here.
    const int stride = (c.sentW * 3 + 3) / 4 * 4;
    ASSERT_EQ(le32(frame0 + 4), stride * c.sentH);
    std::string want;
    // Starts with the lowest row kept. That is the green one when 8 of 8 rows are sent, and a red
    // and blue one when 16 of 24 are.
    for (int y = c.sentH - 1; y >= 0; --y) {
        for (int x = 0; x < c.sentW; ++x)
            want += y == c.movieH - 1 ? std::string("\0\xff\0", 3)
                    : x < 100         ? std::string("\0\0\xff", 3)
                                      : std::string("\xff\0\0", 3);
        want.append(static_cast<size_t>(stride - c.sentW * 3), '\0');
    }
    // Compared as true or false so that a failure does not print thousands of bytes.
    EXPECT_TRUE(sent.compare(frame0 + 8, want.size(), want) == 0) << "the first frame's dots";
}

// The limit applies to the width shown, not to the source: a 16-dot movie is refused when
// stretched to 640, while a 600-dot one is accepted when the display cuts it to 160 or 128.
INSTANTIATE_TEST_SUITE_P(
    Conversion, WideMovie,
    ::testing::Values(
        WideMovieCase{"OwnSizeOnANarrowerDisplayGoesAsItsCorner", 600, 8, 160, 16, 1, 160, 8},
        WideMovieCase{"OwnSizeTallerThanTheDisplayGoesAsItsCorner", 600, 24, 128, 16, 1, 128, 16},
        WideMovieCase{"OwnSizeOnAWideDisplayIsRefused", 600, 8, 1024, 16, 1},
        WideMovieCase{"StretchedToAWideDisplayIsRefused", 16, 8, 640, 16, 0},
        WideMovieCase{"OfAWideDisplaysSizeIsRefused", 600, 8, 600, 8, 0},
        WideMovieCase{"FiveHundredTwelveDotsGoAsTheyAre", 512, 8, 1024, 16, 1, 512, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Conversion, CommandFiles) {
    const std::string asIs = b({28, '0', 'H', 'I', 30, 2, 26});
    test::writeBytes(src_ / "Plain.cmd", asIs);
    test::writeBytes(src_ / "Effect.cmd", asIs);
    FrameInfoClass pf;
    pf.TotalFrames(5);
    frame(pf, 1, 4, 1000, 0, 0);
    pf.commandfile((src_ / "Plain.cmd").string());
    // Sent as it is, the file keeps its show code 30 2; the same bytes in frame 2 have it
    // replaced.
    pf.SendCommandFileAsIs(true);
    frame(pf, 2, 4, 2000, 5000, 0);
    pf.commandfile((src_ / "Effect.cmd").string());
    frame(pf, 3, 4, 3000, 0, 0);
    // The same file as frame 2, so its converted copy is used again and just an entry is added.
    pf.commandfile((src_ / "Effect.cmd").string());
    frame(pf, 4, 4, 3000, 0, 0);
    pf.commandfile((src_ / "Missing.cmd").string());
    frame(pf, 5, 4, 500, 0, 0);
    pf.commandfile((src_ / "Missing.cmd").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // Frames 1, 2, 3 and 5 have an entry. Frame 4 is the first to use the missing file and gets
    // the error instead.
    ASSERT_EQ(list->num_entries(), 4);
    EXPECT_EQ(list->FileName(1), out("CMD00000.CMD"));
    EXPECT_EQ(bytesOf("CMD00000.CMD"), asIs);
    EXPECT_EQ(list->FileName(2), out("CMD00001.CMD"));
    EXPECT_EQ(list->Prefix(2), -9);
    // Editor effect 5000 is display code -9, and the show code 30 2 becomes 30 22 with the digits
    // 09.
    EXPECT_EQ(bytesOf("CMD00001.CMD"), b({28, '0', 'H', 'I', 30, 22, '0', '9', 26}));
    EXPECT_EQ(list->FileName(3), out("CMD00001.CMD"));
    EXPECT_TRUE(list->AddToPlayorderOnly(3));
    // Two frames name the missing file, but it is reported once.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0], "Error Loading " + (src_ / "Missing.cmd").string());
    EXPECT_FALSE(fs::exists(out_ / "CMD00003.CMD"));
    // The failed file is remembered: its second frame only adds an entry.
    EXPECT_EQ(list->FileName(4), out("CMD00003.CMD"));
    EXPECT_TRUE(list->AddToPlayorderOnly(4));
    EXPECT_EQ(list->Delay(4), 500);
}

// Blanks at either end of a command file's text items are text the display
// draws: "TEMP " before a code keeps its blank, " AB" after one its lead.
TEST_F(Conversion, CommandFileTextsKeepTheirBlanks) {
    test::writeBytes(src_ / "Blanks.cmd", "TEMP " + b({7}) + "X" + b({18}) + " AB " + b({26}));
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 4, 1000);
    pf.commandfile((src_ / "Blanks.cmd").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // Nothing here needs converting, so the output has to equal the source, including the blank
    // before the closing 26.
    EXPECT_EQ(bytesOf("CMD00000.CMD"), "TEMP " + b({7}) + "X" + b({18}) + " AB " + b({26}));
}

// A command file and the bytes expected for it. The names in what are used as test names and so
// have no blanks.
struct ShowCodeCase {
    const char* what;
    std::string file;       // the command file
    std::string converted;  // what the display receives (appear effect 09)
};

// Prints the name, since the other fields hold control bytes that would be unreadable in a report.
void PrintTo(const ShowCodeCase& c, std::ostream* os) { *os << c.what; }

class ShowCodes : public Conversion, public ::testing::WithParamInterface<ShowCodeCase> {};

// The first show code becomes the frame's appear effect; what is drawn after
// it up to the end of the text gets a show code of its own at the end.
TEST_P(ShowCodes, WhatIsDrawnAfterTheAppearEffectIsShown) {
    test::writeBytes(src_ / "Show.cmd", GetParam().file);
    FrameInfoClass pf;
    pf.TotalFrames(1);
    // Editor effect 5000 gives the digits 09 seen in the expected bytes of the cases below.
    frame(pf, 1, 4, 1000, 5000, 0);
    pf.commandfile((src_ / "Show.cmd").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    EXPECT_EQ(bytesOf("CMD00000.CMD"), GetParam().converted);
}

// In the first case AB is shown by 30 22 09, and CD, drawn later, gets a 30 2 before the closing
// 26. A file without 26 gets it at its very end, and one that already ends in a show code gets no
// second one. Text after 26 is outside the display text and adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ShowCodes,
    ::testing::Values(ShowCodeCase{"TextAfterTheOnlyShow", "AB" + b({30, 2}) + "CD" + b({26}),
                                   "AB" + b({30, 22, '0', '9'}) + "CD" + b({30, 2, 26})},
                      ShowCodeCase{"TextAfterTheOnlyShowWithoutEnd", "AB" + b({30, 2}) + "CD",
                                   "AB" + b({30, 22, '0', '9'}) + "CD" + b({30, 2})},
                      ShowCodeCase{"ShowAtTheEnd", "AB" + b({30, 2, 26}),
                                   "AB" + b({30, 22, '0', '9', 26})},
                      ShowCodeCase{"SecondShowAtTheEnd", "AB" + b({30, 2}) + "CD" + b({30, 2, 26}),
                                   "AB" + b({30, 22, '0', '9'}) + "CD" + b({30, 2, 26})},
                      ShowCodeCase{"TextAfterTheEndIsLeft", "AB" + b({30, 2, 26}) + "CD",
                                   "AB" + b({30, 22, '0', '9', 26}) + "CD"},
                      ShowCodeCase{"NoShowCode", "AB" + b({26}), "AB" + b({26})}),
    [](const auto& info) { return std::string(info.param.what); });

// 32767 is the largest frame number an int16_t holds. The frames share one command file, so a
// single file is written and the rest are plain entries.
TEST_F(Conversion, APlayfileOfTheMostFramesConvertsEveryFrame) {
    test::writeBytes(src_ / "Same.cmd", b({28, '0', 'A', 26}));
    FrameInfoClass pf;
    pf.TotalFrames(32767);
    // Stops one short: with 32767 as the limit the condition could not become false, because f
    // cannot go past it. The last frame is set after the loop.
    for (int16_t f = 1; f <= 32766; ++f) {
        frame(pf, f, 4, 100);
        pf.commandfile((src_ / "Same.cmd").string());
        pf.SendCommandFileAsIs(true);
    }
    // A delay of its own shows that the last frame was really converted and not lost at the limit.
    frame(pf, 32767, 4, 700);
    pf.commandfile((src_ / "Same.cmd").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 32767);
    EXPECT_EQ(list->Delay(32767), 700);
    EXPECT_TRUE(list->AddToPlayorderOnly(32767));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(Conversion, CommandFileTextsAndFonts) {
    const fs::path app(GetAppPath());
    fs::create_directories(app / "Extended");
    fs::create_directories(app / "CustomFonts");
    test::writeBytes(app / "Extended" / "Extnd08.CFF", "ext");
    // The index lists the font's characters as two bytes each, high byte first, so ñ is at place
    // 1.
    test::writeBytes(app / "Extended" / "Extnd08.IDX", b({0x00, 0xE9, 0x00, 0xF1}));  // é ñ
    test::writeBytes(app / "CustomFonts" / "TALL.CFF", "font");
    // The text is split after \xF1 because the a that follows would be read as part of the escape.
    // 28 '3' followed by a file name asks for a custom font.
    test::writeBytes(src_ / "Texts.cmd", b({28, '0'}) +
                                             "Ma\xF1"
                                             "ana" +
                                             b({28, '3'}) + "TALL.CFF" + "X" + b({26}));
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 4, 1000);
    pf.commandfile((src_ / "Texts.cmd").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 3);
    // Fonts stand first, in the order they were listed; the extended font
    // does not count as a custom font here.
    EXPECT_EQ(list->FileName(1), (app / "Extended" / "Extnd08.CFF").string());
    EXPECT_TRUE(list->UploadOnly(1));
    EXPECT_EQ(list->FileName(2), "TALL.CFF");
    EXPECT_EQ(list->FileName(3), out("CMD00000.CMD"));
    // ñ becomes 32 + 1 = 33 inside a switch to font e and back. The font's file name is replaced
    // by its number, 01, which stays 01 although the extended font is listed ahead of it.
    EXPECT_EQ(bytesOf("CMD00000.CMD"), b({28, '0', 'M', 'a', 28, 'e', 33, 28, '0', 'a', 'n', 'a',
                                          28, '3', '0', '1', 'X', 26}));

    conv_->AppDesc("XJQ V2.11E");
    // Brings the counter back to 0, so the second run writes CMD00000.CMD again and the check
    // below reads the new file.
    conv_->ResetCounters();
    list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // This firmware takes ñ as the single byte 140 in the current font, so the font switches are
    // gone.
    EXPECT_EQ(bytesOf("CMD00000.CMD"),
              b({28, '0', 'M', 'a', 140, 'a', 'n', 'a', 28, '3', '0', '1', 'X', 26}));
}

TEST_F(Conversion, LoopMarks) {
    FrameInfoClass pf;
    pf.TotalFrames(3);
    // Editor effects from 20000 on are loop marks whose excess is the value passed on: 20003 gives
    // 3 and 20001 gives 1.
    frame(pf, 1, 0, 0, 20003, 0);
    frame(pf, 2, 0, 0, 0, 0);
    frame(pf, 3, 0, 0, 0, 20001);
    std::vector<std::string> files;
    QObject::connect(conv_.get(), &classPFConstructor::CurrentFile,
                     [&](const QString& s) { files.push_back(s.toStdString()); });
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // The middle frame is blank and has no mark, so it adds no entry. The other two need one to
    // carry their mark and get a file with a single blank.
    ASSERT_EQ(list->num_entries(), 2);
    EXPECT_EQ(list->Prefix(1), 3);
    EXPECT_EQ(list->Suffix(2), 1);
    const std::string blank = staticHead("000") + b({18, ' ', 21, 26, 0});
    EXPECT_EQ(bytesOf("TXT00000.FST"), blank);
    EXPECT_EQ(bytesOf("TXT00001.FST"), blank);
    // The signal for the current file is not raised for frames that have nothing but a loop mark.
    EXPECT_TRUE(files.empty());
}

TEST_F(Conversion, BlankLoopEndWithASoundOnACardDisplayKeepsItsTextFile) {
    conv_->signtype(160);
    test::writeBytes(src_ / "Beep.wav", "RIFF sound");
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 0, 0, 0, 20001);
    pf.AudioFile((src_ / "Beep.wav").string());
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // The sound does not replace the blank text file: the text comes first and the sound follows
    // as a second entry.
    ASSERT_EQ(list->num_entries(), 2);
    EXPECT_EQ(list->FileName(1), out("TXT00000.FST"));
    EXPECT_EQ(list->Suffix(1), 0);  // a frame with a sound leaves without an effect
    EXPECT_EQ(list->FileName(2), out("BEEP.WAV"));
}

TEST_F(Conversion, FontUploads) {
    const fs::path fonts = fs::path(GetAppPath()) / "CustomFonts";
    fs::create_directories(fonts);
    // A custom font of 2 characters, 8 x 16 dots.
    test::writeBytes(fonts / "Tall.cff", b({2, 8, 16, 'A', 'B'}) + std::string(2 * 17, '\0'));
    test::writeBytes(fs::path(GetAppPath()) / "font2432.cmd", "big");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 2, 1000);
    text(pf, 1, 1, rtf("AB", kRed), 12);
    pf.LineCustomFont("C:\\Fonts\\Tall.cff");
    frame(pf, 2, 2, 1000);
    // Font 8 is built from the big-font file, so using it adds that file to the uploads.
    text(pf, 2, 1, rtf("X", kRed), 8);
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    // Both fonts stand ahead of both text files, although the second font is first needed in frame
    // 2. The display thus has a font before any text that uses it.
    ASSERT_EQ(list->num_entries(), 4);
    EXPECT_EQ(list->FileName(1), "TALL.CFF");
    EXPECT_TRUE(list->UploadOnly(1));
    EXPECT_EQ(list->FileName(2), GetAppPath() + "font2432.cmd");  // as it is on disk
    EXPECT_TRUE(list->UploadOnly(2));
    EXPECT_EQ(list->FileName(3), out("TXT00000.FST"));
    // A custom font is written as 28 '3' and its two-digit number; font 8 below is the single
    // character 4.
    EXPECT_EQ(bytesOf("TXT00000.FST"),
              b({28, '3', '0', '1', 30, 'X'}) + "000000" + b({21, 18, 'A', 'B', 21, 26, 0}));
    EXPECT_EQ(bytesOf("TXT00001.FST"), staticHead("000", '4') + b({18, 'X', 21, 26, 0}));
}

TEST_F(Conversion, CancelCountersAndSharedSettings) {
    FrameInfoClass pf;
    pf.TotalFrames(3);
    for (int16_t i = 1; i <= 3; ++i) {
        frame(pf, i, 2, 1000);
        text(pf, i, 1, rtf("T", kRed));
    }
    // With three frames the progress passes 60 during the second one, so the first frame's entry
    // is what remains.
    auto cancel = QObject::connect(conv_.get(), &classPFConstructor::myProgress, [&](int p) {
        if (p >= 60) conv_->CancelCreation();
    });
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    QObject::disconnect(cancel);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->num_entries(), 1);
    list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_EQ(list->num_entries(), 3);
    // The cancelled run used number 00000, and the counter runs on from there until it is reset.
    EXPECT_EQ(list->FileName(1), out("TXT00001.FST"));
    conv_->ResetCounters();
    list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    EXPECT_EQ(list->FileName(1), out("TXT00000.FST"));

    classPFConstructor other;
    // The settings are shared by the converters, so a height set through one object is read back
    // through the other.
    other.PixelsHigh(77);
    EXPECT_EQ(conv_->PixelsHigh(), 77);
    EXPECT_THROW(other.signtype(256), std::exception);
}

TEST_F(Conversion, EachObjectOwnsItsOutputFolder) {
    // Kept outside the block so the folder names can still be checked after both converters are
    // gone.
    std::string first, second;
    {
        classPFConstructor a, b;
        first = a.DestinationPath();
        second = b.DestinationPath();
        EXPECT_NE(first, second);
        EXPECT_TRUE(fs::is_directory(first));
        FrameInfoClass pf;
        pf.TotalFrames(1);
        frame(pf, 1, 2, 1000);
        text(pf, 1, 1, rtf("T", kRed));
        // Both write TXT00000.FST, so the counters belong to each object, unlike the settings,
        // which they share.
        ASSERT_TRUE(a.LoadFrameInfoAndMakeFileWithObject(pf));
        ASSERT_TRUE(b.LoadFrameInfoAndMakeFileWithObject(pf));
        EXPECT_TRUE(fs::exists(first + "TXT00000.FST"));
        EXPECT_TRUE(fs::exists(second + "TXT00000.FST"));
    }
    // A converter removes its own folder when it is destroyed, so the files have to be used or
    // copied before that.
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(Conversion, PlayfileFromDisk) {
    // A playfile that cannot be read gives a null list, unlike a failed write, which gives an
    // empty one.
    EXPECT_EQ(conv_->LoadFrameInfoAndMakeFile((src_ / "none.lq3").string()), nullptr);
    FrameInfoClass pf;
    pf.TotalFrames(2);
    frame(pf, 1, 2, 1000, 5, 0);
    text(pf, 1, 1, rtf("AB", kRed));
    ASSERT_TRUE(pf.WritePlayfileToDisk((src_ / "show.lq3").string()));
    auto list = conv_->LoadFrameInfoAndMakeFile((src_ / "show.lq3").string());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->num_entries(), 1);
    EXPECT_EQ(bytesOf("TXT00000.FST"), staticHead("000") + b({18, 'A', 'B', 21, 26, 0}));
}

TEST_F(Conversion, FailedWriteAddsNoEntry) {
    // No folder can be made under /proc, even by root, so the write fails on any account the tests
    // run under.
    conv_->DestinationPath("/proc/no-such/folder/");
    FrameInfoClass pf;
    pf.TotalFrames(1);
    frame(pf, 1, 2, 1000);
    text(pf, 1, 1, rtf("T", kRed));
    auto list = conv_->LoadFrameInfoAndMakeFileWithObject(pf);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->num_entries(), 0);
    ASSERT_EQ(errors_.size(), 1u);
}

}  // namespace
}  // namespace lumi
