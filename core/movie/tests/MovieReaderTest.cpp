#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/movie/MovieReader.h"
#include "platform/ImageCanvas.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace lumi {
namespace {

constexpr int kW = 8;
constexpr int kH = 6;

const Color kPalette[] = {rgbColor(255, 0, 0), rgbColor(0, 255, 0), rgbColor(0, 0, 255),
                          rgbColor(255, 255, 255)};

// Frame i of the test pictures: stripes that move one pixel per frame.
Color expectedPixel(int frame, int x, int y) { return kPalette[(x + 2 * y + frame) % 4]; }

class Movies : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test::makeTempDir("movies"); }

    // Runs the ffmpeg command; the arguments hold no quotes.
    static void ffmpeg(const std::string& args) {
        const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // Raw RGB pictures of `frames` frames, turned into `name` by ffmpeg.
    std::string make(const std::string& name, int frames, const std::string& rate,
                     const std::string& codecArgs) {
        std::string raw;
        for (int i = 0; i < frames; ++i) {
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    Color c = expectedPixel(i, x, y);
                    raw += static_cast<char>(colorRed(c));
                    raw += static_cast<char>(colorGreen(c));
                    raw += static_cast<char>(colorBlue(c));
                }
            }
        }
        const fs::path rawFile = dir_ / (name + ".rgb");
        test::writeBytes(rawFile, raw);
        const fs::path out = dir_ / name;
        ffmpeg("-f rawvideo -pix_fmt rgb24 -s " + std::to_string(kW) + "x" + std::to_string(kH) +
               " -r " + rate + " -i '" + rawFile.string() + "' " + codecArgs + " '" + out.string() +
               "'");
        return out.string();
    }

    fs::path dir_;
};

TEST_F(Movies, AviGivesCountRateAndExactFrames) {
    const std::string file = make("stripes.avi", 90, "15", "-c:v rawvideo -pix_fmt bgr24");
    MovieReader m;
    ASSERT_TRUE(m.open(file)) << m.errorText();
    EXPECT_EQ(m.frameCount(), 90);
    EXPECT_EQ(m.rate(), 15);
    EXPECT_EQ(m.rateScale(), 1);
    EXPECT_EQ(m.width(), kW);
    EXPECT_EQ(m.height(), kH);
    // Forwards, backwards and the same frame twice.
    for (int index : {0, 1, 7, 3, 3, 89, 0}) {
        MovieFrame f;
        ASSERT_TRUE(m.readFrame(index, f)) << m.errorText();
        ASSERT_EQ(f.width, kW);
        ASSERT_EQ(f.height, kH);
        ASSERT_EQ(f.rgb.size(), static_cast<size_t>(kW * kH * 3));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(f.pixel(x, y), expectedPixel(index, x, y))
                    << index << " " << x << "," << y;
        }
    }
    MovieFrame none;
    EXPECT_FALSE(m.readFrame(90, none));
    EXPECT_EQ(m.errorText(), "Movie \"" + file + "\" has no frame 90 (it holds 90)");
    EXPECT_FALSE(m.readFrame(-1, none));
}

TEST_F(Movies, FrameDrawsIntoACanvas) {
    const std::string file = make("draw.avi", 4, "10", "-c:v rawvideo -pix_fmt bgr24");
    MovieReader m;
    ASSERT_TRUE(m.open(file)) << m.errorText();
    ImageCanvas canvas(kW + 4, kH + 4, 0);
    ASSERT_TRUE(m.drawFrame(2, canvas, 2, 1));
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = x >= 2 && x < 2 + kW && y >= 1 && y < 1 + kH;
            EXPECT_EQ(canvas.dot(x, y), inside ? expectedPixel(2, x - 2, y - 1) : 0u)
                << x << "," << y;
        }
    }
}

TEST_F(Movies, CompressedMovieDecodes) {
    const std::string file = make("mjpeg.avi", 12, "25/2", "-c:v mjpeg -q:v 2 -pix_fmt yuvj444p");
    MovieReader m;
    ASSERT_TRUE(m.open(file)) << m.errorText();
    EXPECT_EQ(m.frameCount(), 12);
    EXPECT_DOUBLE_EQ(m.framesPerSecond(), 12.5);
    MovieFrame f;
    ASSERT_TRUE(m.readFrame(11, f)) << m.errorText();
    EXPECT_EQ(f.width, kW);
    EXPECT_EQ(f.height, kH);
}

TEST_F(Movies, AnimatedGifFramesAreCounted) {
    const std::string file = make("anim.gif", 5, "10", "-pix_fmt rgb8");
    MovieReader m;
    ASSERT_TRUE(m.open(file)) << m.errorText();
    EXPECT_EQ(m.frameCount(), 5);
    MovieFrame f;
    ASSERT_TRUE(m.readFrame(4, f)) << m.errorText();
    // The GIF palette keeps 3 bits of red and green and 2 of blue: 255 is stored as 252.
    auto near = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= 4; };
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Color got = f.pixel(x, y);
            const Color want = expectedPixel(4, x, y);
            EXPECT_TRUE(near(colorRed(got), colorRed(want)) &&
                        near(colorGreen(got), colorGreen(want)) &&
                        near(colorBlue(got), colorBlue(want)))
                << x << "," << y << ": " << std::hex << got << " for " << want;
        }
    }
}

TEST_F(Movies, StoredWindowsPathIsFound) {
    make("Clip.AVI", 3, "10", "-c:v rawvideo -pix_fmt bgr24");
    MovieReader m;
    std::string stored = dir_.string() + "\\clip.avi";
    EXPECT_TRUE(m.open(stored)) << m.errorText();
    EXPECT_EQ(m.frameCount(), 3);
}

TEST_F(Movies, DamagedFilesGiveAClearError) {
    const std::string good = make("good.avi", 30, "10", "-c:v rawvideo -pix_fmt bgr24");
    const std::string bytes = test::readBytes(good);

    // The head overwritten: not recognisable as any movie.
    std::string broken = bytes;
    for (size_t i = 0; i < 64; ++i) broken[i] = static_cast<char>(0xA5 ^ i);
    test::writeBytes(dir_ / "broken.avi", broken);
    MovieReader m;
    EXPECT_FALSE(m.open((dir_ / "broken.avi").string()));
    EXPECT_EQ(m.errorText(), "Cannot open movie \"" + (dir_ / "broken.avi").string() +
                                 "\": Invalid data found when processing input");
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(m.frameCount(), 0);

    // Cut inside its head.
    test::writeBytes(dir_ / "headless.avi", bytes.substr(0, 200));
    EXPECT_FALSE(m.open((dir_ / "headless.avi").string()));
    EXPECT_EQ(
        m.errorText().rfind("Cannot open movie \"" + (dir_ / "headless.avi").string() + "\": ", 0),
        0u);

    // Cut short: the head promises frames the file no longer holds.
    test::writeBytes(dir_ / "cut.avi", bytes.substr(0, bytes.size() * 4 / 5));
    ASSERT_TRUE(m.open((dir_ / "cut.avi").string())) << m.errorText();
    EXPECT_EQ(m.frameCount(), 30);
    MovieFrame f;
    EXPECT_TRUE(m.readFrame(0, f)) << m.errorText();
    EXPECT_FALSE(m.readFrame(29, f));
    const std::string cut = "Movie \"" + (dir_ / "cut.avi").string() + "\" ";
    EXPECT_TRUE(m.errorText().rfind(cut + "is damaged near frame ", 0) == 0 ||
                m.errorText().rfind(cut + "ends before frame ", 0) == 0)
        << m.errorText();
}

TEST_F(Movies, FilesThatAreNoMovie) {
    MovieReader m;
    EXPECT_FALSE(m.open((dir_ / "missing.avi").string()));
    EXPECT_EQ(m.errorText(), "Cannot open movie \"" + (dir_ / "missing.avi").string() +
                                 "\": the file does not exist");

    ffmpeg("-f lavfi -i sine=frequency=440:duration=0.2 '" + (dir_ / "tone.wav").string() + "'");
    EXPECT_FALSE(m.open((dir_ / "tone.wav").string()));
    EXPECT_EQ(m.errorText(),
              "The file \"" + (dir_ / "tone.wav").string() + "\" holds no video stream");

    make("still.bmp", 1, "1", "-frames:v 1 -update 1");
    EXPECT_FALSE(m.open((dir_ / "still.bmp").string()));
    EXPECT_EQ(m.errorText(),
              "The file \"" + (dir_ / "still.bmp").string() + "\" is a picture, not a movie");
}

// ---- the playfile model's movie facts ------------------------------------------------

TEST_F(Movies, MovieFactsOfTheFileOpenedLast) {
    const std::string a = make("a.avi", 90, "15", "-c:v rawvideo -pix_fmt bgr24");
    const std::string ntsc = make("ntsc.avi", 10, "30000/1001", "-c:v rawvideo -pix_fmt bgr24");
    const std::string half = make("half.avi", 10, "25/2", "-c:v rawvideo -pix_fmt bgr24");

    ASSERT_TRUE(OpenMovieStream(a));
    EXPECT_EQ(MovieFrameCount(), 90);
    EXPECT_EQ(MovieFrameRate(), 15);

    ASSERT_TRUE(OpenMovieStream(ntsc));
    EXPECT_EQ(MovieFrameRate(), 30);
    EXPECT_EQ(MovieFrameCount(), 10);

    ASSERT_TRUE(OpenMovieStream(half));
    EXPECT_EQ(MovieFrameRate(), 12);

    EXPECT_FALSE(OpenMovieStream((dir_ / "none.avi").string()));
    EXPECT_EQ(MovieFrameCount(), 0);
    EXPECT_EQ(MovieFrameRate(), 0);
}

}  // namespace
}  // namespace lumi
