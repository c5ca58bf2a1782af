#pragma once

// The preview of one LED display without a window: plays a playfile frame by
// frame, dot for dot, on three pictures (screen, work, backup) with the
// frames' entry and exit effects, scrolling lines, pictures, movies, command
// files and embedded values, holding each frame for its delay scaled by the
// preview speed. Repaints go to a presenter, waits to a waiter; both belong
// to the host. Coordinates are screen pixels (display dots x magnification).
//
// Play and PlayFromFrame return when the run has ended; Pause, Reset,
// NextFrame and PreviousFrame only set flags that the waits and the drawing
// loops read, so a host calls them from its events during a run.
//
// The older build of the control is the same engine in PreviewBuild::Older.

#include <QImage>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/kvPicture/DispPicEngine.h"
#include "controls/kvPicture/PictureSurface.h"
#include "controls/kvPicture/classMovieCreator.h"
#include "controls/nyxMarquee4/MarqueeEngine.h"
#include "core/controldata/RichTextBoxData.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/fonts/classFontMaster.h"
#include "core/movie/MovieReader.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "preview/PreviewPorts.h"
#include "preview/PreviewSurface.h"

namespace lumi {

namespace player {
class Renderer;
}

class Clock;
class PreviewCommandFile;
class clsMMCmdInfo;
struct EmbeddedKeyTable;

// Preview speeds (PreviewSpeedTypes) and magnifications (MagnificationSettings).
struct PreviewSpeedTypes {
    enum : int32_t { SuperFast = 5, Fast = 10, Medium = 20, Slow = 30, DeathlySlow = 35 };
};
enum MagnificationSettings : int32_t { NormalM_1x = 1, LargeM_2x = 2, BigM_3x = 3, HugeM_4x = 4 };

enum class PreviewBuild {
    Current,  // kvPreviewControl4_2
    Older,    // kvPreviewControl4: plain waits, no single-frame runs, no command-file content
};

// One element of the scrolling-line array: the strip and where it stands.
struct PreviewStrip {
    MarqueeEngine marquee;
    int left = 0;  // pixels within the display
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
    std::string tag;  // the unscrolled top, as text
};

// The frame bitmap cache file of a frame: "lumicue<n>.bmp" in `folder`.
std::string previewCacheFileName(const std::string& folder, int frame);
// Writes `picture` to `file` as a Windows bitmap: with a colour table (run-
// length coded when smaller) for at most 256 colours, else 24 bits a dot.
[[nodiscard]] bool writeCacheBitmap(const std::string& file, const QImage& picture);
// The private per-user folder of the cache files, with a trailing '/'; made
// when missing (mode 0700). The document and the frame editor find the files
// through this routine.
std::string previewCacheFolder();

class PreviewEngine {
  public:
    explicit PreviewEngine(PreviewBuild build = PreviewBuild::Current);
    ~PreviewEngine();
    PreviewEngine(const PreviewEngine&) = delete;
    PreviewEngine& operator=(const PreviewEngine&) = delete;

    PreviewBuild build() const { return build_; }
    [[nodiscard]] bool older() const { return build_ == PreviewBuild::Older; }

    // Host ports; the host keeps ownership. Without a waiter, waits return at
    // once; without a clock, the suite's clock measures them.
    void setPresenter(PreviewPresenter* p) { presenter_ = p; }
    void setWaiter(PreviewWaiter* w) { waiter_ = w; }
    void setClock(Clock* c) { clock_ = c; }

    // ---- Properties and methods of the control ---------------------------
    const std::string& FileName() const { return fileName_; }
    void FileName(const std::string& sData);
    // Holds the host's playfile (never copied or freed); nullptr returns to
    // an own empty playfile.
    void FileNameObject(FrameInfoClass* objFrameInfo);
    FrameInfoClass& FileNameObject() { return *frames_; }
    int16_t DisplayNum() const { return displayNum_; }
    void DisplayNum(int16_t iData);
    int32_t PreviewSpeed() const { return speed_; }
    void PreviewSpeed(int32_t value) { speed_ = value; }
    int32_t Magnification() const { return magnification_; }
    void Magnification(int32_t value);
    [[nodiscard]] bool IsPlaying() const { return playing_; }

    // False when a failure ended the run (lastError() says why) or when a
    // run is already under way (a second run never nests in the first).
    [[nodiscard]] bool Play(bool RunInLoop = false);
    [[nodiscard]] bool PlayFromFrame(int16_t& StartFrameNum, bool RunInLoop = false);
    void Pause();
    void Reset();
    void NextFrame();
    void PreviousFrame();
    // An effect step delay for the current speed, at least 5.
    double MyInterval(int32_t oldinterval) const;
    const std::string& lastError() const { return lastError_; }

    // Events (DisplaySize in twips).
    std::function<void(float& tWidth, float& tHeight)> DisplaySize;
    std::function<void(int16_t& iFrame)> PlayingFrame;
    std::function<void(int16_t& iFrame, std::string& sMessage)> ErrorOccurred;
    // A paused run holds (true) and goes on (false); the control's scroll
    // bars are off meanwhile.
    std::function<void(bool holding)> pauseHold;
    // A frame picture was written to its cache file (frame, picture).
    std::function<void(int16_t iFrame, const QImage& picture)> cacheFileWritten;

    // ---- State for hosts and tests ---------------------------------------
    DisplayDatabaseClass& displays() { return displays_; }
    SettingsInfoClass& settings() { return settings_; }
    // A host may load another font through it: the next line loads its own.
    classFontMaster& fonts() {
        loadedLineFont_.clear();
        return fonts_;
    }
    PreviewSurface& screen() { return screen_; }
    PreviewSurface& work() { return work_; }
    PreviewSurface& backup() { return backup_; }
    std::vector<std::unique_ptr<PreviewStrip>>& strips() { return strips_; }
    [[nodiscard]] bool movieShown() const { return movieShown_; }
    const QImage& movieScreen() const { return movieScreen_.image(); }
    int displayWidthPixels() const { return dispW_; }
    int displayHeightPixels() const { return dispH_; }
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    // The folder of the cache files (a trailing separator); by default
    // previewCacheFolder() at the start of every run.
    void setCacheFolder(const std::string& folder) { cacheFolderOverride_ = folder; }
    const std::string& cacheFolder() const { return tempPath_; }
    // What the display shows now: the shown picture (or the movie), with the
    // visible scrolling strips over it.
    QImage composite() const;
    // The shown picture (the last repaint).
    const QImage& shown() const { return shown_; }
    // Runs the display setup again (after the display record changed).
    void SetupDisplay();

    // Scale of waits, used by every renderer (milliseconds at Medium; the
    // scaled time is computed in 64 bits, so a long delay at a slow speed
    // is held whole).
    void WaitScaled(int64_t ms);
    void WaitMilliseconds(int64_t ms);
    void WaitWhilePaused();

  private:
    friend class PreviewEffects;
    friend class PreviewCommandFile;

    [[nodiscard]] bool requested() const {
        return stopRequested_ || nextRequested_ || previousRequested_;
    }
    int32_t effectiveMagnification();
    void wakeWaits();
    // Waits ms milliseconds on the clock unless cut() becomes true.
    void waitFor(int64_t ms, const std::function<bool()>& cut);
    [[nodiscard]] bool startRun(int16_t start, bool runInLoop);
    void PlayLoop(int16_t iStart, bool RunInLoop);
    void PlayFrame(int16_t iFrame);
    // The frame's first entry is sent as an overlay text (the display draws
    // it over the entry before it).
    [[nodiscard]] bool sentAsOverlayText(int16_t iFrame);
    // The next frame is sent as an overlay text and this one is composed
    // under it: never shown alone, no hold, no exit.
    [[nodiscard]] bool composedWithNext(int16_t iFrame);
    // The display's look-ahead after the frame finds an entry sent as an
    // overlay text, past the frames it passes over.
    [[nodiscard]] bool overlayTextFollows(int16_t iFrame);
    // A text frame with scrolling lines before a frame sent as an overlay
    // text: the display draws it and runs its scroll, then holds it no time
    // and runs no exit; what the scroll leaves is under the next frame.
    [[nodiscard]] bool scrollsBeforeOverlay(int16_t iFrame);
    // The entry effect of a frame sent as an overlay text over a composed
    // picture: the composed frame's, or for a text with scrolling lines the
    // frame's own, which the send writes into its file.
    [[nodiscard]] int overlayTextEntry(int16_t iFrame);
    void ShowFrameGraphic(int16_t iFrame);
    // `again`: the text drawn again in the hold, without an effect.
    void ShowTextOverMovie(int16_t iFrame, bool again = false);
    void drawDisplayBorder(bool marquee);
    void ShowFrameExit(int16_t iFrame);
    [[nodiscard]] bool markMovie();
    void ShowStillFrame(int16_t iFrame);
    void ShowExitEffect(int16_t iFrame);
    // The display's own effect (its number) from the picture shown to the
    // screen picture (an entry) or from it to black (an exit), each step
    // repainted; the screen picture ends as the display's does.
    void runDisplayEffect(int code, bool entry, const QImage& from);
    // The display's renderer of those effects, at the display's size.
    player::Renderer& displayRenderer();
    // The one effect step the display waits after jumping a frame on or off.
    void waitDisplayJump();
    [[nodiscard]] bool displayEffects() const;
    [[nodiscard]] static int displayEntryCode(int32_t code);
    [[nodiscard]] static int displayExitCode(int32_t code);
    // The display plays the movie file itself (not converted to pictures).
    [[nodiscard]] bool displayPlaysMovieFile();
    // A still line of the frame blinks.
    [[nodiscard]] bool hasBlinkingLine(int16_t iFrame);
    // With blinking lines, the frame's two phases for its hold: the screen
    // picture as drawn, and its text drawn again over `base` without them.
    void setUpLineBlink(int16_t iFrame, const QImage& base);
    void WaitFrameDelay(int16_t iFrame);
    // A command file's hold: its blinking parts shown in turn, its live
    // fields drawn again.
    // After a movie the display keeps its last picture on: the next frame's
    // entry starts from it.
    void keepMovieLastPicture();
    // The command file shown holds nothing the display reads.
    bool commandFilePassedOver() const;
    // The frame is a command file the display reads nothing of: it passes
    // over its entry at once, and the look-ahead for an overlay text looks
    // past it.
    [[nodiscard]] bool passedOverByTheDisplay(int16_t iFrame);
    void WaitCommandFileHold(int64_t ms);
    void WaitBlinking(int64_t ms, bool last);
    // A text frame's hold with its live fields drawn again.
    bool FrameHasLiveFields(int16_t iFrame);
    void WaitRefreshingText(int16_t iFrame, int64_t ms, bool overMovie);
    void LoadMovieGraphic(int16_t iFrame);
    void PlayMovieGraphic(int16_t iFrame);
    // A movie the display gets as separate pictures (it plays no movie
    // file): each picture an entry of its own, with the display's effects.
    [[nodiscard]] bool moviePictures();
    // An earlier frame has the same movie, shown the same way: the send
    // lists the pictures it made of it again.
    [[nodiscard]] bool movieSentBefore(int16_t iFrame);
    void PlayMoviePictures(int16_t iFrame);
    // Picture n as the send converts it, on the screen picture's size; null
    // when it cannot be read.
    QImage moviePicture(int n);
    // The display shows the pictures it gets as native frames as they are
    // packed: each colour channel full or off (type 161, current build).
    [[nodiscard]] bool threeBitPictures();
    // A picture in those colours, dot for dot.
    static QImage threeBitColours(const QImage& picture);
    // A picture file as the send packs it for that display: stretched to the
    // display or cut at its top-left corner (black beyond the picture), in
    // those colours, magnified on the screen picture's size; null when it
    // cannot be read.
    QImage nativePicture(const std::string& file, bool stretch);
    QImage magnifiedOnBlack(const QImage& dots) const;
    // A picture file read as the send reads it; null when it cannot be read.
    static QImage readSendPicture(const std::string& file);
    void ShowScrollingLines(int16_t iFrame);
    void ScrollLoadedLines();
    void playStrips(bool stopBetween);
    int32_t MarqueeMovementInterval();
    int32_t MarqueeSpeed();
    // Loads the font line `iLine` of frame `iFrame` is drawn in; returns the
    // height the converter steps the rows by after the line.
    int LoadLineFont(int16_t iFrame, int16_t iLine);
    void PrepareMarquees(int16_t iFrame);
    // Draws the frame's static lines (unless `staticLines` is false: a movie
    // stands in their place) and lays out its scrolling lines.
    void DrawFrameText(int16_t iFrame, bool staticLines = true);
    void setupStrip(PreviewStrip& s, int left, int top, int width, int16_t font,
                    const std::string& custom, const std::string& rtf);
    PreviewStrip& strip(size_t k);
    void ReplaceEmbeddedCommands(RichTextBoxData& box, int16_t hourOffset);
    std::string embeddedValue(const std::string& key, int16_t hourOffset) const;
    void ShowCommandFileFrame(int16_t iFrame);
    void writeCacheFile(int16_t iFrame);
    void showPictureOnScreen(DispPicEngine& pic, const std::string& file);
    void repaint(PreviewSurface& s, bool transition);
    void presentImage(const QImage& image, const PreviewSurface& s, int step, int steps);
    void raiseError(int16_t iFrame, std::string message);

    PreviewBuild build_;
    PreviewPresenter* presenter_ = nullptr;
    PreviewWaiter* waiter_ = nullptr;
    Clock* clock_ = nullptr;

    std::string fileName_;
    std::unique_ptr<FrameInfoClass> ownFrames_;
    FrameInfoClass* frames_ = nullptr;
    DisplayDatabaseClass displays_;
    SettingsInfoClass settings_;
    classFontMaster fonts_;
    // The line font fonts_ holds in a single-frame run, while nothing else
    // has loaded one since (empty otherwise).
    std::string loadedLineFont_;
    int loadedLineHeight_ = 8;
    // The command-key table of a single-frame run, taken at its start.
    std::shared_ptr<const EmbeddedKeyTable> runKeys_;
    int16_t displayNum_ = 1;
    int32_t speed_ = PreviewSpeedTypes::Medium;
    int32_t magnification_ = 1;

    bool playing_ = false;
    bool running_ = false;
    bool paused_ = false;
    bool stopRequested_ = false;
    bool nextRequested_ = false;
    bool previousRequested_ = false;
    int32_t singleFrameMode_ = 0;
    std::string tempPath_;
    std::string cacheFolderOverride_;
    // The folder the display's renderer reads a command-file frame's
    // pictures and fonts from (made on first use, removed with the engine).
    std::string displayFolder_;
    // The command file's steady and blink pictures while it blinks.
    QImage cmdBlink_[2];
    bool cmdBlinking_ = false;
    // The command file on the display, until its hold ends.
    std::shared_ptr<PreviewCommandFile> cmdFile_;
    // Text lines are drawn in the display's blink phase.
    bool hideBlinking_ = false;
    size_t doneStrip_ = 0;
    // The display's effects of text frames; kept for the engine's life, as
    // the display keeps its own.
    std::unique_ptr<player::Renderer> effects_;
    int64_t effectsMs_ = 0;
    // A frame's text drawn again in its hold: shown at once, as the display does.
    bool redrawing_ = false;
    // The frame under way is composed under the next (composed_ its picture,
    // composedEntry_ its display entry code); the frame after it finds them
    // as underlay_ and underlayEntry_.
    bool composing_ = false;
    // A scroll before an overlay text whose entry is no effect of its file:
    // the display brings it on with no step of its own (102).
    bool scrollJoined_ = false;
    QImage composed_;
    int composedEntry_ = 1;
    QImage underlay_;
    int underlayEntry_ = 1;
    std::string lastError_;

    PreviewSurface screen_;
    PreviewSurface work_;
    PreviewSurface backup_;
    QImage shown_;
    DispPicEngine dispPic_;
    DispPicEngine picTemp_;
    PictureSurface movieScreen_;
    PictureSurface movieConverter_;
    classMovieCreator movie_;
    bool movieShown_ = false;
    bool movieStop_ = false;
    // The movie sent as pictures: its reader, its pictures and the time
    // each is held, the last one (under a picture-and-text frame's text)
    // with its entry effect.
    MovieReader pictureMovie_;
    int pictureCount_ = 0;
    int32_t pictureMs_ = 0;
    QImage lastPicture_;
    int lastPictureEntry_ = 1;
    bool movieAgain_ = false;
    std::vector<std::unique_ptr<PreviewStrip>> strips_;
    RichTextBoxData box_;
    int dispW_ = 50;
    int dispH_ = 50;
    int16_t dotsW_ = 0;
    int16_t dotsH_ = 0;
};

}  // namespace lumi
