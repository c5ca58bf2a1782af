/*
 * Checks the movie reader and the movie facts of the playfile model against small movies that the
 * ffmpeg command, which must be installed, writes into a temporary folder during each test. The
 * striped pictures come from a formula of frame number and position, so the expected colour of a
 * pixel is computed, not stored. Lossless movies are compared exactly, lossy ones by nearest
 * colour or by size alone. The tests for damage and for oversized frames patch or cut the bytes of
 * a good file before the reader opens it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/movie/MovieReader.h"
#include "platform/ImageCanvas.h"
#include "tests/support/DamagedMovie.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace lumi {
namespace {

// The width is twice the four-pixel period of the stripes, so each row holds every colour. One raw
// frame is 8 x 6 x 3 = 144 bytes.
constexpr int kW = 8;
constexpr int kH = 6;

// Any two of these colours differ by 510 when the differences of their three channels are added,
// so a lossy pixel still finds its own colour while its summed error stays below 255.
const Color kPalette[] = {rgbColor(255, 0, 0), rgbColor(0, 255, 0), rgbColor(0, 0, 255),
                          rgbColor(255, 255, 255)};

// Frame i of the test pictures: stripes that move one pixel per frame.
Color expectedPixel(int frame, int x, int y) { return kPalette[(x + 2 * y + frame) % 4]; }

// The colour of the test pictures nearest to a pixel of a lossy movie.
Color nearestPaletteColour(Color c) {
    // The casts to int keep the differences signed before abs takes them.
    auto distance = [&](Color p) {
        return std::abs(int(colorRed(c)) - int(colorRed(p))) +
               std::abs(int(colorGreen(c)) - int(colorGreen(p))) +
               std::abs(int(colorBlue(c)) - int(colorBlue(p)));
    };
    // On a tie the entry that stands first in the palette wins.
    return *std::min_element(std::begin(kPalette), std::end(kPalette),
                             [&](Color a, Color b) { return distance(a) < distance(b); });
}

// GoogleTest builds a new fixture object for each test, so dir_ is set anew in SetUp and tests can
// reuse file names such as small.gif.
class Movies : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = test::makeTempDir("movies"); }

    // Runs the ffmpeg command; the arguments hold no quotes.
    static void ffmpeg(const std::string& args) {
        // -nostdin keeps ffmpeg from reading the terminal and -y overwrites without asking; a
        // prompt would stall or fail an unattended run.
        const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y " + args;
        // ASSERT_EQ leaves only this function. The calling test goes on after a failed command and
        // then fails again where it opens the file.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // Raw RGB pictures of `frames` frames, turned into `name` by ffmpeg.
    std::string make(const std::string& name, int frames, const std::string& rate,
                     const std::string& codecArgs) {
        // The string serves as a byte buffer: appending char by char keeps zero bytes, which make
        // up most of the pure colours.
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
        // Raw video has no header, so format, size and rate must stand before -i to describe the
        // input; codecArgs stand after it and so apply to the output. The single quotes keep a
        // path with blanks in one piece.
        ffmpeg("-f rawvideo -pix_fmt rgb24 -s " + std::to_string(kW) + "x" + std::to_string(kH) +
               " -r " + rate + " -i '" + rawFile.string() + "' " + codecArgs + " '" + out.string() +
               "'");
        return out.string();
    }

    fs::path dir_;
};

// The movie is stored uncompressed, so every pixel must come back exactly.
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
        // A fresh frame for each index, so pixels left from the round before cannot pass for this
        // one's.
        MovieFrame f;
        ASSERT_TRUE(m.readFrame(index, f)) << m.errorText();
        ASSERT_EQ(f.width, kW);
        ASSERT_EQ(f.height, kH);
        // 144 bytes: rows follow each other without padding, whatever the file's own row layout
        // is.
        ASSERT_EQ(f.rgb.size(), static_cast<size_t>(kW * kH * 3));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(f.pixel(x, y), expectedPixel(index, x, y))
                    << index << " " << x << "," << y;
        }
    }
    // Ninety frames are numbered 0 to 89, so 90 is the first index past the end and -1 the last
    // one before the start.
    MovieFrame none;
    EXPECT_FALSE(m.readFrame(90, none));
    EXPECT_EQ(m.errorText(), "Movie \"" + file + "\" has no frame 90 (it holds 90)");
    EXPECT_FALSE(m.readFrame(-1, none));
}

TEST_F(Movies, FrameDrawsIntoACanvas) {
    const std::string file = make("draw.avi", 4, "10", "-c:v rawvideo -pix_fmt bgr24");
    MovieReader m;
    ASSERT_TRUE(m.open(file)) << m.errorText();
    // The canvas is 12 x 10. Drawn at (2, 1), the frame covers columns 2 to 9 and rows 1 to 6,
    // which leaves a border of zeros on all four sides where a misplaced or oversized drawing
    // would show.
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
    // MJPEG loses detail, so this test asks only for facts, size and a readable last frame. The
    // rate 25/2 is 12.5, which a double holds exactly.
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
    // A GIF header states no number of frames, so the 5 can only come from going through the file.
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

// A corner or a sampling of a frame, converted alone, holds the full frame's
// pixels at those places, for pictures with and without subsampled colour.
TEST_F(Movies, CornersAndSamplesHoldTheFullFramesPixels) {
    // The formats differ in how colour is stored: bgr24 in full, yuv422p at half width, yuv420p at
    // half width and height, yuv410p at a quarter of both. A part converted alone must pick the
    // same colour samples as the whole frame does.
    for (const char* pixels : {"bgr24", "yuv420p", "yuv422p", "yuv410p"}) {
        const fs::path file = dir_ / (std::string(pixels) + ".avi");
        // The odd size is deliberate to the check: 161 columns need 81 half-width or 41
        // quarter-width colour samples, and the last of them covers a single column.
        ffmpeg(std::string("-f lavfi -i testsrc2=s=161x121:r=10 -frames:v 2 -c:v rawvideo "
                           "-pix_fmt ") +
               pixels + " '" + file.string() + "'");
        MovieReader m;
        ASSERT_TRUE(m.open(file.string())) << m.errorText();
        MovieFrame full, part;
        ASSERT_TRUE(m.readFrame(1, full)) << m.errorText();
        // Asking for 300 rows of a lower frame shows that the corner is cut to the frame's height
        // while the width stays at the 40 asked for.
        ASSERT_TRUE(m.readFrameCorner(1, 40, 300, part)) << m.errorText();
        ASSERT_EQ(part.width, 40);
        ASSERT_EQ(part.height, full.height);
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                ASSERT_EQ(part.pixel(x, y), full.pixel(x, y)) << pixels << " " << x << "," << y;
        // Repeated, unordered and outside numbers are all legal, so the reader may not rely on
        // sorted or distinct positions. These 8 columns and 11 rows give a result of 8 x 11
        // pixels.
        const std::vector<int> columns{0, 0, 7, 80, 159, full.width - 1, 500, -3};
        const std::vector<int> rows{full.height - 1, 0, 1, 2, 3, 3, 4, 61, 117, 77, 999};
        ASSERT_TRUE(m.readSampledFrame(1, columns, rows, part)) << m.errorText();
        ASSERT_EQ(part.width, static_cast<int>(columns.size()));
        ASSERT_EQ(part.height, static_cast<int>(rows.size()));
        // The expected pixel is taken at the clamped position: in a 161 x 121 frame, column 500
        // becomes 160, column -3 becomes 0 and row 999 becomes 120.
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < columns.size(); ++x)
                ASSERT_EQ(part.pixel(static_cast<int>(x), static_cast<int>(y)),
                          full.pixel(std::clamp(columns[x], 0, full.width - 1),
                                     std::clamp(rows[y], 0, full.height - 1)))
                    << pixels << " " << x << "," << y;
    }
}

// A frame larger than a picture may be is refused before it is decoded, by
// every read; the movie's facts still read.
TEST_F(Movies, AFrameAboveThePictureLimitIsRefused) {
    // A small animation whose screen is then declared 9000 x 9000.
    ffmpeg("-f lavfi -i color=c=red:s=16x16:r=10 -frames:v 3 '" + (dir_ / "small.gif").string() +
           "'");
    std::string gif = test::readBytes(dir_ / "small.gif");
    // A GIF keeps its screen width in bytes 6 and 7 and its height in bytes 8 and 9, low byte
    // first: 9000 is 0x2328, stored as 0x28, 0x23.
    gif[6] = gif[8] = static_cast<char>(9000 & 0xFF);
    gif[7] = gif[9] = static_cast<char>(9000 >> 8);
    const fs::path huge = dir_ / "huge.gif";
    test::writeBytes(huge, gif);
    MovieReader m;
    // Opening must succeed, as the limit applies to reading frames: 9000 x 9000 is 81000000 pixels
    // against 33554432 allowed.
    ASSERT_TRUE(m.open(huge.string())) << m.errorText();
    EXPECT_EQ(m.width(), 9000);
    EXPECT_EQ(m.frameCount(), 3);
    MovieFrame f;
    const std::string refused = "Movie \"" + huge.string() +
                                "\" has frames of 9000 x 9000 pixels, more than the 33554432 a "
                                "picture may have";
    EXPECT_FALSE(m.readFrame(0, f));
    EXPECT_EQ(m.errorText(), refused);
    EXPECT_FALSE(m.readSampledFrame(0, {0, 1}, {0, 1}, f));
    EXPECT_EQ(m.errorText(), refused);
    // The 96 x 24 corner would be small, but the limit is measured on the movie's frame, not on
    // the part asked for.
    EXPECT_FALSE(m.readFrameCorner(0, 96, 24, f));
    EXPECT_EQ(m.errorText(), refused);
    // None of the refused reads may leave pixels in the output.
    EXPECT_EQ(f.rgb.size(), 0u);
}

// Opening a movie whose frames are above the size limit and asking for a
// frame decodes nothing: the heap stays far below one such frame.
TEST_F(Movies, AFrameAboveTheLimitIsRefusedBeforeAnythingIsDecoded) {
    ffmpeg("-f lavfi -i color=c=red:s=16x16:r=10 -frames:v 3 '" + (dir_ / "small.gif").string() +
           "'");
    std::string gif = test::readBytes(dir_ / "small.gif");
    gif[6] = gif[8] = static_cast<char>(9000 & 0xFF);
    gif[7] = gif[9] = static_cast<char>(9000 >> 8);
    test::writeBytes(dir_ / "huge.gif", gif);
    // 8192 x 4160 is just above the limit; one such frame decoded takes 102 MB.
    ffmpeg("-f lavfi -i color=c=red:s=8192x4160:r=10 -frames:v 2 -c:v png '" +
           (dir_ / "huge.avi").string() + "'");
    // The measure sees what a piece of work holds at once.
    const auto held = test::heapPeakInChild([] {
        // A block of known size, 32 MiB, filled and read back so that it is really used.
        std::vector<uint8_t> block(32 << 20, 1);
        return block[12345] == 1;
    });
    ASSERT_TRUE(held.has_value());
    // Without this lower bound, a measure that reported too little would let the upper bound
    // further down pass and prove nothing.
    ASSERT_GE(*held, 32 << 20);
    // The GIF only declares a large screen around 16 x 16 pictures, while the AVI really holds
    // large frames.
    for (const char* name : {"huge.gif", "huge.avi"}) {
        const std::string file = (dir_ / name).string();
        const auto peak = test::heapPeakInChild([&] {
            MovieReader m;
            MovieFrame f;
            // The child succeeds only if the file opens, both reads fail and the last failure is
            // the size refusal, so a low peak cannot come from a file that failed to open.
            return m.open(file) && !m.readFrame(0, f) && !m.readSampledFrame(1, {0}, {0}, f) &&
                   m.errorText().find("more than the 33554432 a picture may have") !=
                       std::string::npos;
        });
        ASSERT_TRUE(peak.has_value()) << name;
        // 16 MiB is less than a sixth of one decoded 8192 x 4160 frame.
        EXPECT_LT(*peak, 16 << 20) << name;
    }
    // The AVI is an intact movie with its facts readable; size is the only ground for the refusal.
    MovieReader m;
    ASSERT_TRUE(m.open((dir_ / "huge.avi").string())) << m.errorText();
    EXPECT_EQ(m.width(), 8192);
    EXPECT_EQ(m.height(), 4160);
    EXPECT_EQ(m.frameCount(), 2);
}

// A frame the decoder refuses in the middle of a movie fails alone: the
// frames after it read on from there, not from the start of the movie.
TEST_F(Movies, ADamagedMiddleFrameFailsAloneAndTheRestRead) {
    constexpr int kFrames = 60;
    // The expected error text below spells out frame 30, so it has to change together with this
    // number.
    constexpr int kBad = 30;
    const std::string file =
        make("damaged.avi", kFrames, "10", "-c:v mjpeg -q:v 2 -pix_fmt yuvj444p");
    std::string bytes = test::readBytes(file);
    ASSERT_TRUE(test::damageMovieFrame(bytes, kBad));
    test::writeBytes(file, bytes);

    MovieReader m;
    ASSERT_TRUE(m.open(file)) << m.errorText();
    // The damaged frame still counts: it keeps its index and the frames behind it keep theirs.
    EXPECT_EQ(m.frameCount(), kFrames);
    // The second pass goes back from frame 59 to 0 with a reader that has already met the damage;
    // the same frame must fail again and no other.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kFrames; ++i) {
            MovieFrame f;
            if (i == kBad) {
                EXPECT_FALSE(m.readFrame(i, f));
                // rfind with position 0 matches only at the start of the text, so the decoder's
                // own reason after the colon is left open.
                EXPECT_EQ(
                    m.errorText().rfind("Movie \"" + file + "\" is damaged near frame 30: ", 0), 0u)
                    << m.errorText();
                continue;
            }
            ASSERT_TRUE(m.readFrame(i, f)) << pass << " " << i << ": " << m.errorText();
            // One pixel is enough to tell neighbouring frames apart, since its palette index (3 +
            // 4 + i) % 4 moves on by one with each frame. Returning frame 31 for 32 would show.
            ASSERT_EQ(nearestPaletteColour(f.pixel(3, 2)), expectedPixel(i, 3, 2)) << i;
        }
    }
    // Straight to a frame behind the damaged one.
    MovieReader jump;
    // A new reader has not passed the damage yet, so its first read has to get beyond frame 30 by
    // itself.
    ASSERT_TRUE(jump.open(file));
    MovieFrame f;
    ASSERT_TRUE(jump.readFrame(kFrames - 1, f)) << jump.errorText();
    EXPECT_EQ(nearestPaletteColour(f.pixel(1, 1)), expectedPixel(kFrames - 1, 1, 1));
}

TEST_F(Movies, StoredWindowsPathIsFound) {
    make("Clip.AVI", 3, "10", "-c:v rawvideo -pix_fmt bgr24");
    MovieReader m;
    // Both the separator and the letter case differ from the file on disk, which is named
    // Clip.AVI.
    std::string stored = dir_.string() + "\\clip.avi";
    EXPECT_TRUE(m.open(stored)) << m.errorText();
    EXPECT_EQ(m.frameCount(), 3);
}

TEST_F(Movies, DamagedFilesGiveAClearError) {
    const std::string good = make("good.avi", 30, "10", "-c:v rawvideo -pix_fmt bgr24");
    const std::string bytes = test::readBytes(good);

    // The head overwritten: not recognisable as any movie.
    std::string broken = bytes;
    // The 64 bytes cover the RIFF and AVI marks at the start, by which the format is recognised;
    // the rest of the file stays intact.
    for (size_t i = 0; i < 64; ++i) broken[i] = static_cast<char>(0xA5 ^ i);
    test::writeBytes(dir_ / "broken.avi", broken);
    MovieReader m;
    EXPECT_FALSE(m.open((dir_ / "broken.avi").string()));
    EXPECT_EQ(m.errorText(), "Cannot open movie \"" + (dir_ / "broken.avi").string() +
                                 "\": Invalid data found when processing input");
    // A failed open leaves the reader closed, with a frame count of 0.
    EXPECT_FALSE(m.isOpen());
    EXPECT_EQ(m.frameCount(), 0);

    // Cut inside its head.
    test::writeBytes(dir_ / "headless.avi", bytes.substr(0, 200));
    EXPECT_FALSE(m.open((dir_ / "headless.avi").string()));
    EXPECT_EQ(
        m.errorText().rfind("Cannot open movie \"" + (dir_ / "headless.avi").string() + "\": ", 0),
        0u);

    // Cut short: the head promises frames the file no longer holds. The count
    // is what the file still holds, and every frame counted reads.
    test::writeBytes(dir_ / "cut.avi", bytes.substr(0, bytes.size() * 4 / 5));
    ASSERT_TRUE(m.open((dir_ / "cut.avi").string())) << m.errorText();
    const int64_t held = m.frameCount();
    // The bounds are loose because the exact number depends on how much of the file ffmpeg spends
    // on header and index.
    EXPECT_GT(held, 10);
    EXPECT_LT(held, 30);
    MovieFrame f;
    // The last counted frame matters most, since the cut may fall inside a frame.
    for (int64_t i = 0; i < held; ++i) {
        ASSERT_TRUE(m.readFrame(i, f)) << i << ": " << m.errorText();
        EXPECT_EQ(f.pixel(3, 2), expectedPixel(static_cast<int>(i), 3, 2)) << i;
    }
    // The count is also the first index outside, and the message names the lowered count, not the
    // 30 of the header.
    EXPECT_FALSE(m.readFrame(held, f));
    EXPECT_EQ(m.errorText(), "Movie \"" + (dir_ / "cut.avi").string() + "\" has no frame " +
                                 std::to_string(held) + " (it holds " + std::to_string(held) + ")");
    // The model's movie facts count the same.
    ASSERT_TRUE(OpenMovieStream((dir_ / "cut.avi").string()));
    EXPECT_EQ(MovieFrameCount(), held);
}

TEST_F(Movies, FilesThatAreNoMovie) {
    MovieReader m;
    EXPECT_FALSE(m.open((dir_ / "missing.avi").string()));
    EXPECT_EQ(m.errorText(), "Cannot open movie \"" + (dir_ / "missing.avi").string() +
                                 "\": the file does not exist");

    // A sound file is readable media, so it gets past the format check and fails for lack of a
    // video stream.
    ffmpeg("-f lavfi -i sine=frequency=440:duration=0.2 '" + (dir_ / "tone.wav").string() + "'");
    EXPECT_FALSE(m.open((dir_ / "tone.wav").string()));
    EXPECT_EQ(m.errorText(),
              "The file \"" + (dir_ / "tone.wav").string() + "\" holds no video stream");

    // FFmpeg reads a single picture as a video stream of one frame, so the reader needs a refusal
    // of its own for it. -update 1 lets ffmpeg write one picture to a name without a number
    // pattern.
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
    // 12.5 lies halfway and goes to the even neighbour 12; rounding halves up would give 13.
    EXPECT_EQ(MovieFrameRate(), 12);

    // The failed open must also drop half.avi, or its 10 frames and rate 12 would still be
    // reported.
    EXPECT_FALSE(OpenMovieStream((dir_ / "none.avi").string()));
    EXPECT_EQ(MovieFrameCount(), 0);
    EXPECT_EQ(MovieFrameRate(), 0);
}

}  // namespace
}  // namespace lumi
