/*
 * Tests the movie player and its control on small movies that ffmpeg makes on the spot, so that
 * program must be on the path. The striped frames are predictable, which lets tests compute the
 * expected dot code or pixel from frame and column. Tests on the Movie fixture mostly drive the
 * player directly, with waits that advance a manual clock and run scripted host actions, so
 * playback takes no real time. The MovieControl and MovieLook tests build the whole widget instead
 * and check sizes, signals and stored properties.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>

#include "controls/kvPicture/kvDispMovie.h"
#include "core/movie/MovieReader.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/qt/QImageCanvas.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

// Eight columns show the four colours twice. The ffmpeg command in makeMovie spells this size out
// as 8x6, so the two must change together.
constexpr int kW = 8;
constexpr int kH = 6;

// Frame f: column x is red, green, blue or white by (x + f) % 4; the bottom
// row is black.
QRgb framePixel(int f, int x, int y) {
    if (y == kH - 1) return qRgb(0, 0, 0);
    static const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                    qRgb(255, 255, 255)};
    // Stripes move one column left with each frame: column 3 is white in frame 0 and, by (3 + 2) %
    // 4 = 1, green in frame 2.
    return colours[(x + f) % 4];
}

// A movie of `frames` frames at 10 frames a second, made by ffmpeg.
std::string makeMovie(int frames) {
    const auto dir = test::makeTempDir("movie");
    std::string raw;
    // Frame, row, column, then red, green and blue is the order ffmpeg's rgb24 expects; four
    // frames make 4 x 6 x 8 x 3 = 576 bytes.
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb p = framePixel(f, x, y);
                raw += static_cast<char>(qRed(p));
                raw += static_cast<char>(qGreen(p));
                raw += static_cast<char>(qBlue(p));
            }
    test::writeBytes(dir / "frames.rgb", raw);
    const std::string out = (dir / "stripes.avi").string();
    // Raw input has no header, so size, rate and pixel format are given before -i. The output is
    // uncompressed too, which lets tests compare colours exactly.
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 8x6 -r 10 "
        "-i '" +
        (dir / "frames.rgb").string() + "' -c:v rawvideo -pix_fmt bgr24 '" + out + "'";
    // An ASSERT would not compile here, as it returns without a value; a failed run shows up again
    // when the caller loads the file.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
}

// Waits on a manual clock; each wait may run one scripted step of the host.
class FakeWaits : public MovieWaits {
  public:
    // Keeps a reference, so the clock must outlive this object.
    explicit FakeWaits(ManualClock& clock) : clock_(clock) {}
    // The wait is recorded and the clock moved on before the step runs, so the step sees the time
    // after the wait.
    void sleep(int ms) override {
        sleeps.push_back(ms);
        clock_.advance(std::chrono::milliseconds(ms));
        run();
    }
    // The wait of a paused playback. It counts separately but takes its step from the same queue
    // as sleep.
    void idle() override {
        ++idles;
        clock_.advance(std::chrono::milliseconds(10));
        run();
    }
    // Nothing to do, since neither wait really blocks.
    void wake() override {}

    std::vector<int> sleeps;
    int idles = 0;
    std::deque<std::function<void()>> steps;  // one per wait; empty ones do nothing

  private:
    void run() {
        if (steps.empty()) return;
        auto step = steps.front();
        // Removed before it runs, so a step that itself leads to a wait gets the next entry, not
        // itself again.
        steps.pop_front();
        if (step) step();
    }
    ManualClock& clock_;
};

// A player wired to two surfaces without any widget. waits_ refers to clock_, so clock_ has to be
// declared first.
class Movie : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = makeMovie(4);
        // 16 x 12 screen pixels, two by two for each dot of the 8 x 6 display.
        screen_.setSize(kW * 2, kH * 2);
        player_.m_MovScreen = &screen_;
        player_.m_PicConverter = &converter_;
        player_.setWaits(&waits_);
        screen_.repainted = [this] { ++repaints_; };
        setClock(&clock_);
    }
    // Withdraws the clock before the fixture destroys it; otherwise later code would hold a
    // dangling pointer.
    void TearDown() override { setClock(nullptr); }

    std::string file_;
    ManualClock clock_;
    FakeWaits waits_{clock_};
    PictureSurface screen_;
    PictureSurface converter_;
    classMovieCreator player_;
    int repaints_ = 0;
};

TEST_F(Movie, FramesBecomeDotsOfTheEightColourDisplay) {
    player_.InitMovieBox(128, kW, kH);
    player_.m_MagFactor = 2;
    player_.m_Stretch = true;
    ASSERT_TRUE(player_.LoadMovie(file_));
    EXPECT_EQ(player_.GetTotalFrames(), 4);
    // Ten frames a second is 100 ms a frame.
    EXPECT_EQ(player_.fileFrameDelay(), 100);
    // Codes of red, green, blue and white: bits 0, 1 and 2, and all three together. In frame 2
    // column 0 is blue, so expected[(0 + 2) % 4] gives 4.
    const int expected[4] = {1, 2, 4, 7};
    for (int16_t f : {0, 2}) {
        player_.ShowFrame(f);
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(player_.translator().code(x, 0), expected[(x + f) % 4]) << f << " " << x;
            EXPECT_EQ(player_.translator().code(x, kH - 1), 0);
        }
        const QImage& s = screen_.screen();
        ASSERT_EQ(s.size(), QSize(kW * 2, kH * 2));
        // Dot (0, 0) covers pixels 0 to 1 both ways, so (1, 1) is its far corner.
        EXPECT_EQ(s.pixel(1, 1), framePixel(f, 0, 0));
        // Pixel (7, 4) lies in dot (3, 2), whose block spans x 6 to 7 and y 4 to 5.
        EXPECT_EQ(s.pixel(2 * 3 + 1, 2 * 2), framePixel(f, 3, 2));
        EXPECT_EQ(s.pixel(0, 2 * (kH - 1) + 1), qRgb(0, 0, 0));
    }
}

// One display type with the codes it must give for the first four columns of frame 0.
struct FamilyRow {
    const char* name;
    int16_t type;
    int codes[4];  // red, green, blue, white columns
};

class MovieFamilies : public Movie, public ::testing::WithParamInterface<FamilyRow> {};

TEST_P(MovieFamilies, DotCodes) {
    const FamilyRow& r = GetParam();
    player_.InitMovieBox(r.type, kW, kH);
    ASSERT_TRUE(player_.LoadMovie(file_));
    // Loading has already shown frame 0, so the codes can be read without a ShowFrame. Row 1 is a
    // coloured row; the bottom one would be 0 for all types.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(player_.translator().code(x, 1), r.codes[x]) << x;
}

// Blue and white count as off on the first two types; the eight-colour type alone tells all four
// columns apart.
const FamilyRow kMovieFamilies[] = {
    {"OneColour", 48, {1, 1, 0, 0}},
    {"RedGreenAmber", 144, {1, 2, 0, 0}},
    {"EightColour", 128, {1, 2, 4, 7}},
};

// The row's name becomes the last part of the test's name, so it may hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Player, MovieFamilies, ::testing::ValuesIn(kMovieFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Movie, QuickViewAndRz4ShowPlainPictures) {
    // Type 162 is not reduced to dots, so the magnified frame itself must appear, with quick view
    // left untouched.
    player_.InitMovieBox(162, kW, kH);
    player_.m_MagFactor = 2;
    ASSERT_TRUE(player_.LoadMovie(file_));
    EXPECT_EQ(screen_.screen().size(), QSize(kW * 2, kH * 2));
    EXPECT_EQ(screen_.screen().pixel(0, 0), framePixel(0, 0, 0));
    player_.InitMovieBox(128, kW, kH);
    player_.bQuickView = true;
    // Makes the matrix anew with all codes 0. Had ShowFrame(1) translated the picture, dot (0, 0)
    // would be green and hold 2.
    player_.translator().get_sign_conf(128, kW, kH);
    player_.ShowFrame(1);
    EXPECT_EQ(screen_.screen().pixel(0, 0), framePixel(1, 0, 0));
    EXPECT_EQ(player_.translator().code(0, 0), 0);  // nothing translated
}

TEST_F(Movie, PlaysOnceWithTheFileDelayOnAFakeClock) {
    player_.InitMovieBox(128, kW, kH);
    ASSERT_TRUE(player_.LoadMovie(file_, false));
    const auto start = clock_.steadyNow();
    EXPECT_TRUE(player_.PlayMovie());
    // There is one wait after each frame, the last included: four frames, 400 ms.
    EXPECT_EQ(waits_.sleeps, (std::vector<int>{100, 100, 100, 100}));
    EXPECT_EQ(clock_.steadyNow() - start, std::chrono::milliseconds(400));
    EXPECT_FALSE(player_.IsPlaying());
    // Column 0 of frame 3 is colour 3, white, which is code 7.
    EXPECT_EQ(player_.translator().code(0, 0), 7);  // the last frame shows
}

TEST_F(Movie, PauseHoldsAndPlayOrPauseLetsItGoOn) {
    player_.InitMovieBox(128, kW, kH);
    ASSERT_TRUE(player_.LoadMovie(file_, false));
    bool played = true;
    // The first wait does nothing, the second pauses while frame 1 shows, and the third is the
    // idle wait in which PlayMovie is called from inside the running playback.
    waits_.steps = {nullptr, [&] { player_.PauseMovie(); }, [&] { played = player_.PlayMovie(); }};
    EXPECT_TRUE(player_.PlayMovie());
    EXPECT_FALSE(played);  // a held playback goes on; the call says false
    EXPECT_EQ(waits_.idles, 1);
    EXPECT_EQ(waits_.sleeps.size(), 4u);
    waits_.sleeps.clear();
    // This time PauseMovie is called twice: first to hold the playback, then, in the idle wait, to
    // let it go on.
    waits_.steps = {[&] { player_.PauseMovie(); }, [&] { player_.PauseMovie(); }};
    EXPECT_TRUE(player_.PlayMovie());
    EXPECT_EQ(waits_.sleeps.size(), 4u);
}

TEST_F(Movie, StopEndsThePlayback) {
    player_.InitMovieBox(128, kW, kH);
    ASSERT_TRUE(player_.LoadMovie(file_, false));
    // Stops out of a pause: frames 0 and 1 have had their waits, and the stop arrives in the idle
    // wait, so two sleeps are left on record.
    waits_.steps = {nullptr, [&] { player_.PauseMovie(); }, [&] { player_.StopMovie(); }};
    EXPECT_TRUE(player_.PlayMovie());
    EXPECT_EQ(waits_.sleeps.size(), 2u);
    EXPECT_FALSE(player_.IsPlaying());
    EXPECT_EQ(player_.translator().code(0, 0), 2);  // frame 1 was the last shown
    player_.CloseMovie();
    // With the movie closed there is nothing to play, and the call says so.
    EXPECT_FALSE(player_.PlayMovie());
}

TEST_F(Movie, OneFrameWaitsOnce) {
    const std::string one = makeMovie(1);
    ASSERT_TRUE(player_.LoadMovie(one, false));
    EXPECT_TRUE(player_.PlayMovie());
    // A single picture still stays for its full delay before playback ends.
    EXPECT_EQ(waits_.sleeps, (std::vector<int>{100}));
}

// A movie of three frames whose screen declares 9000 x 9000: it opens, but
// no frame may be shown (a picture that large is refused).
std::string makeHugeMovie() {
    const auto dir = test::makeTempDir("huge");
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:s=16x16:r=10 "
        "-frames:v 3 '" +
        (dir / "small.gif").string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string gif = test::readBytes(dir / "small.gif");
    // Bytes 6 to 9 of a GIF are screen width and height, low byte first. 9000 becomes 40 and 35,
    // as 35 x 256 + 40 = 9000; the rest of the file stays as ffmpeg wrote it.
    gif[6] = gif[8] = static_cast<char>(9000 & 0xFF);
    gif[7] = gif[9] = static_cast<char>(9000 >> 8);
    test::writeBytes(dir / "huge.gif", gif);
    return (dir / "huge.gif").string();
}

// A movie that opens but cannot show its first frame leaves nothing loaded,
// says why, and the control's handlers go on working.
TEST_F(Movie, AMovieWhoseFirstFrameCannotBeShownLeavesNothingLoaded) {
    const std::string huge = makeHugeMovie();
    kvDispMovie control;
    control.SetDisplayInformation(128, kW, kH);
    // A good movie is loaded first, so the test also shows that a failed load does not leave the
    // old one in place.
    control.LoadMovie(file_, true);
    ASSERT_TRUE(control.IsFileLoaded(file_));
    // Takes the message boxes for the test, which can then read their text instead of waiting for
    // a user.
    ScopedScriptedMessageBoxes boxes;
    control.LoadMovie(huge, true);
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find("9000 x 9000 pixels"), std::string::npos)
        << boxes->shown()[0].prompt;
    EXPECT_FALSE(control.IsFileLoaded(file_));
    EXPECT_FALSE(control.IsFileLoaded(huge));
    EXPECT_EQ(control.MMTotalFrames(), 0);
    // Crop, stretch and quick view, and choosing the movie again, throw nothing.
    EXPECT_NO_THROW(control.Stretch(false));
    EXPECT_NO_THROW(control.Stretch(true));
    EXPECT_NO_THROW(control.QuickView(false));
    // The name is not skipped as already loaded, because nothing is; the load is tried again and a
    // second message appears.
    EXPECT_NO_THROW(control.LoadMovie(huge, true));
    EXPECT_EQ(boxes->shown().size(), 2u);
    EXPECT_NO_THROW(control.PlayMovie());
    EXPECT_FALSE(control.MMIsPlaying());
    // The failures must not spoil the control for a movie that can be shown.
    control.LoadMovie(file_, true);
    EXPECT_TRUE(control.IsFileLoaded(file_));
    EXPECT_EQ(control.MMTotalFrames(), 4);
}

// A movie cut short while it plays (its file shortened on disk) ends the
// playback at its last whole frame: the player does not stay "playing".
TEST_F(Movie, APlaybackThatRunsIntoACutEndsCleanly) {
    // Frames larger than the reader's buffer, so that the cut is seen.
    const std::string eight = (test::makeTempDir("cut") / "eight.avi").string();
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=320x240:r=10 "
        "-frames:v 8 -c:v rawvideo -pix_fmt bgr24 '" +
        eight + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    player_.InitMovieBox(128, kW, kH);
    ASSERT_TRUE(player_.LoadMovie(eight, false));
    ASSERT_EQ(player_.GetTotalFrames(), 8);
    // Eight frames of 320 x 240 x 3 = 230400 bytes make up nearly the whole file, so half of it
    // holds about four.
    const auto size = std::filesystem::file_size(eight);
    // While frame 1 shows, the file loses its last half.
    waits_.steps = {nullptr, [&] { std::filesystem::resize_file(eight, size / 2); }};
    EXPECT_NO_THROW(EXPECT_TRUE(player_.PlayMovie()));
    EXPECT_FALSE(player_.IsPlaying());
    // The total drops to what could be read. At least two remain, since frames 0 and 1 were shown
    // before the cut.
    EXPECT_LT(player_.GetTotalFrames(), 8);
    EXPECT_GE(player_.GetTotalFrames(), 2);
    // One sleep for each frame that was left, so no wait was spent on a missing frame.
    EXPECT_EQ(waits_.sleeps.size(), static_cast<size_t>(player_.GetTotalFrames()));
    // The player takes the next playback.
    waits_.sleeps.clear();
    // Playing again runs over the shortened total, without meeting the cut as a surprise.
    EXPECT_TRUE(player_.PlayMovie());
    EXPECT_EQ(waits_.sleeps.size(), static_cast<size_t>(player_.GetTotalFrames()));
}

// A frame much larger than the display costs no full-size copy: the picture
// shown is fitted while the frame is converted, and is the picture the whole
// frame scaled (or cropped) gives.
TEST_F(Movie, ALargeFrameIsFittedToTheDisplayAsAWholeFrameScaled) {
    const auto dir = test::makeTempDir("large");
    const std::string large = (dir / "large.avi").string();
    const std::string cmd =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1601x1203:r=10 "
        "-frames:v 2 -c:v mjpeg '" +
        large + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    // A separate reader supplies the whole frame, so the expected picture does not depend on the
    // player's fitting.
    MovieReader reader;
    ASSERT_TRUE(reader.open(large)) << reader.errorText();
    MovieFrame f;
    ASSERT_TRUE(reader.readFrame(0, f)) << reader.errorText();
    QImage whole(f.width, f.height, QImage::Format_RGB32);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) whole.setPixel(x, y, QImageCanvas::toQRgb(f.pixel(x, y)));
    // Neither 1601 to 194 nor 1203 to 62 is a whole ratio, so a different rounding in the choice
    // of source pixels would show.
    player_.InitMovieBox(162, 97, 31);  // plain pictures
    screen_.setSize(97 * 2, 31 * 2);
    player_.m_MagFactor = 2;
    for (bool stretch : {true, false}) {
        player_.m_Stretch = stretch;
        ASSERT_TRUE(player_.LoadMovie(large)) << stretch;
        // Stretched, the whole frame is scaled to 194 x 62. Otherwise the top left 97 x 31 pixels
        // are cut out and doubled.
        const QImage want =
            stretch ? whole.scaled(97 * 2, 31 * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    : whole.copy(0, 0, 97, 31)
                          .scaled(97 * 2, 31 * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // QImage comparison also looks at the format, so the expected picture is brought to RGB32
        // first.
        EXPECT_EQ(converter_.image(), want.convertToFormat(QImage::Format_RGB32)) << stretch;
    }
}

TEST_F(Movie, FailedLoadLeavesNothingLoaded) {
    ASSERT_TRUE(player_.LoadMovie(file_, false));
    EXPECT_FALSE(player_.LoadMovie("/no/such/movie.avi"));
    EXPECT_FALSE(player_.bLoaded);
    // The earlier name survives the failed load, which is why IsFileLoaded asks bLoaded as well.
    EXPECT_EQ(player_.sMovieFileName, file_);
    EXPECT_EQ(player_.GetTotalFrames(), 0);
}

TEST_F(Movie, EffectsPaintInAndOut) {
    player_.InitMovieBox(128, kW, kH);
    player_.m_MagFactor = 2;
    ASSERT_TRUE(player_.LoadMovie(file_));
    std::vector<QImage> steps;
    // Keeps a copy of the screen at each wait between two steps of an effect.
    screen_.stepWait = [&](int) { steps.push_back(screen_.screen()); };
    player_.ShowDisAppearEffectOnCurrentFrame(EffectWipeRight, 5, 4);
    // Redrawing is off after a disappearing effect and on again after an appearing one.
    EXPECT_FALSE(screen_.AutoRedraw());
    EXPECT_EQ(screen_.screen().pixel(1, 1), qRgb(0, 0, 0));
    // Four steps have three waits between them. At the first wait the left edge is already black
    // while dot 7 on the right still shows its white.
    ASSERT_EQ(steps.size(), 3u);  // 16 pixels in steps of 4
    EXPECT_EQ(steps[0].pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(steps[0].pixel(15, 1), framePixel(0, 7, 0));
    steps.clear();
    // A grain of 8 covers 16 pixels in two steps, hence one wait. The wipe begins at the right,
    // where dot 7 of frame 2 is green by (7 + 2) % 4 = 1.
    player_.ShowAppearOnFrame(2, EffectWipeLeft, 5, 8);
    EXPECT_TRUE(screen_.AutoRedraw());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].pixel(1, 1), qRgb(0, 0, 0));  // erased before painting
    EXPECT_EQ(steps[0].pixel(15, 1), framePixel(2, 7, 0));
    EXPECT_EQ(screen_.screen().pixel(1, 1), framePixel(2, 0, 0));
}

TEST(MovieControl, PassesClicksOn) {
    kvDispMovie movie;
    movie.show();
    QSignalSpy clicks(&movie, &kvDispMovie::Click);
    int16_t button = 0;
    float x = 0;
    QObject::connect(&movie, &kvDispMovie::MouseDown, [&](int16_t& b, int16_t&, float& px, float&) {
        button = b;
        x = px;
    });
    // Found by the object name the control's constructor gives it; the click goes to this child
    // and must come out as the control's own signals.
    QWidget* screen = movie.findChild<QWidget*>("picMovieScreen");
    ASSERT_NE(screen, nullptr);
    QTest::mouseClick(screen, Qt::RightButton, {}, QPoint(7, 3));
    EXPECT_EQ(clicks.count(), 1);
    // The right button arrives as 2, and x as the pixel position within the child.
    EXPECT_EQ(button, 2);
    EXPECT_EQ(x, 7.0f);
}

TEST(MovieControl, LoadsOnceComparesNamesExactlyAndSizes) {
    const std::string file = makeMovie(2);
    kvDispMovie movie;
    EXPECT_EQ(movie.MMTotalFrames(), 0);
    movie.MagFactor(2);
    // The default 96 x 24 display at factor 2; auto-sizing is on from the start.
    EXPECT_EQ(movie.size(), QSize(192, 48));
    movie.SetDisplayInformation(161, kW, kH);
    movie.QuickView(false);
    movie.LoadMovie(file, true);
    EXPECT_TRUE(movie.IsFileLoaded(file));
    std::string upper = file;
    // The cast matters, as toupper is undefined for negative char values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_FALSE(movie.IsFileLoaded(upper));
    EXPECT_EQ(movie.MMTotalFrames(), 2);
    // Dots: the frame is fitted to the display's dots before it is painted.
    EXPECT_EQ(movie.player().m_PicConverter->image().size(), QSize(kW, kH));
    movie.SetDisplayInformation(0, kW, kH);  // no product: nothing changes
    EXPECT_EQ(movie.DispType(), 161);
    movie.SetDisplayInformation(162, kW, kH);
    movie.Stretch(false);  // redraws frame 0 as a plain picture
    EXPECT_EQ(movie.ExposedMovieScreen().screen().size(), QSize(kW * 2, kH * 2));
    // As a plain picture the frame is fitted to the magnified 16 x 12 instead of the 8 x 6 dots.
    EXPECT_EQ(movie.player().m_PicConverter->image().size(), QSize(kW * 2, kH * 2));
    movie.CloseMovie();
    EXPECT_EQ(movie.MMTotalFrames(), 0);
    movie.LoadMovie(file);
    EXPECT_TRUE(movie.IsFileLoaded(file));

    MemoryPropertyBag bag;
    movie.WriteProperties(bag);
    EXPECT_EQ(bag.values().at("MagFactor").toInt32(), 2);
    EXPECT_EQ(bag.values().at("DispType").toInt32(), 162);
    // Auto-sizing still has its default, so it is left out of the bag and the copy falls back on
    // true.
    EXPECT_EQ(bag.values().count("AutoSize"), 0u);
    kvDispMovie copy;
    copy.ReadProperties(bag);
    EXPECT_EQ(copy.DispType(), 162);
    EXPECT_EQ(copy.player().displayType(), 48);  // the player keeps its own until told
    // The size follows from the restored factor 2 and the 8 x 6 display, without a call of
    // SetDisplayInformation.
    EXPECT_EQ(copy.size(), QSize(kW * 2, kH * 2));
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

TEST(MovieLook, MagnifiedDots) {
    const std::string file = makeMovie(3);
    kvDispMovie movie;
    movie.MagFactor(3);
    // The 8 x 6 movie is smaller than this 24 x 8 display, and with Stretch off it is not enlarged
    // to fill it.
    movie.SetDisplayInformation(128, 24, 8);
    movie.QuickView(false);
    movie.Stretch(false);
    movie.LoadMovie(file, true);
    movie.show();
    const QImage shot = movie.grab().toImage();
    // 24 x 8 dots at factor 3. The size is all that is asserted; the saved picture is there to be
    // looked at.
    EXPECT_EQ(shot.size(), QSize(72, 24));
    test::saveScreenshot(shot, "movie");
}

}  // namespace
}  // namespace lumi
