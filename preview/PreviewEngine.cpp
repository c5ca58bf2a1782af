#include "preview/PreviewEngine.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>
#include <utility>

#include "controls/kvPicture/PictureSurface.h"
#include "controls/kvPicture/classPicTranslator.h"
#include "converter/classPlayOrderList.h"
#include "core/commands/EmbeddedValues.h"
#include "native/packing/NyxNATC_Opt.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "player/draw/Renderer.h"
#include "preview/PreviewTransitions.h"

namespace lumi {

std::string previewCacheFileName(const std::string& folder, int frame) {
    return folder + "lumicue" + std::to_string(frame) + ".bmp";
}

std::string previewCacheFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const std::filesystem::path dir =
        std::filesystem::path(base.toStdString()) / "lumicue" / "frames";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    std::string out = dir.string();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

PreviewEngine::PreviewEngine(PreviewBuild build) : build_(build) {
    ownFrames_ = std::make_unique<FrameInfoClass>();
    frames_ = ownFrames_.get();
    screen_.repaint = [this](PreviewSurface& s, bool transition) { repaint(s, transition); };
    movie_.m_MovScreen = &movieScreen_;
    movie_.m_PicConverter = &movieConverter_;
    dispPic_.AutoSize = true;
    picTemp_.AutoSize = true;
    // The defaults; nothing is kept in the host's form.
    (void)displays_.RetrieveAllDisplayInfoFromDisk();
    displays_.CurrentDisplayNumber(displayNum_);
    speed_ = PreviewSpeedTypes::Medium;
    Magnification(1);
    screen_.DrawPersistence = true;
    settings_.GetSettingsFromDisk("LumicueLite.ini");
}

PreviewEngine::~PreviewEngine() {
    if (displayFolder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(displayFolder_, ec);
}

void PreviewEngine::FileName(const std::string& sData) {
    fileName_ = sData;
    if (frames_ != ownFrames_.get()) {
        ownFrames_ = std::make_unique<FrameInfoClass>();
        frames_ = ownFrames_.get();
    }
    (void)frames_->GetPlayfileFromDisk(sData);
    SetupDisplay();
}

void PreviewEngine::FileNameObject(FrameInfoClass* objFrameInfo) {
    if (objFrameInfo) {
        frames_ = objFrameInfo;
    } else {
        if (!ownFrames_) ownFrames_ = std::make_unique<FrameInfoClass>();
        frames_ = ownFrames_.get();
    }
    fileName_ = frames_->CurrentFileName();
    SetupDisplay();
}

void PreviewEngine::DisplayNum(int16_t iData) {
    displayNum_ = iData;
    displays_.CurrentDisplayNumber(iData);
}

void PreviewEngine::Magnification(int32_t value) {
    magnification_ = value;
    SetupDisplay();
}

int32_t PreviewEngine::effectiveMagnification() {
    const int32_t m = magnification_ != 0 ? magnification_ : 1;
    fonts_.MagTimes(m);
    return m;
}

void PreviewEngine::SetupDisplay() {
    const int16_t h = displays_.DisplayHeight();
    const int16_t w = displays_.DisplayWidth();
    const int16_t type = static_cast<int16_t>(Val(displays_.DisplayType()));
    try {
        if (static_cast<int>(w) * h > 0) movie_.InitMovieBox(type, w, h);
    } catch (const std::exception&) {
        // a type the movie box cannot take leaves it as it was
    }
    dispPic_.DispHeight = h;
    dispPic_.DispWidth = w;
    dispPic_.SignType(type);
    const int32_t m = effectiveMagnification();
    dispPic_.Magnification = m;
    movie_.m_MagFactor = m;
    dotsW_ = w;
    dotsH_ = h;
    dispW_ = w * m;
    dispH_ = h * m;
    // Pictures of another size (the magnification or the display changed)
    // are dropped: the effects copy between pictures of one size, and the
    // next frame starts from a blank display.
    for (PreviewSurface* s : {&screen_, &work_, &backup_}) {
        s->setScaleSize(dispW_, dispH_);
        if (s->hasBitmap() && s->bitmap().size() != QSize(dispW_, dispH_)) s->clearBitmap();
    }
    movieScreen_.setSize(dispW_, dispH_);
    float tw = static_cast<float>(dispW_ * twipsPerPixelX);
    float th = static_cast<float>(dispH_ * twipsPerPixelY);
    if (DisplaySize) DisplaySize(tw, th);
}

// ---- Runs -------------------------------------------------------------

bool PreviewEngine::Play(bool RunInLoop) {
    if (running_) return false;
    playing_ = true;
    paused_ = false;
    stopRequested_ = false;
    singleFrameMode_ = 0;
    if (!older()) fonts_.UseNewFont(displays_.UseNew16x16());
    return startRun(1, RunInLoop);
}

bool PreviewEngine::PlayFromFrame(int16_t& StartFrameNum, bool RunInLoop) {
    if (running_) return false;
    stopRequested_ = false;
    paused_ = false;
    playing_ = true;
    if (older()) {
        singleFrameMode_ = 0;
        if (StartFrameNum < 0) StartFrameNum = 1;
    } else {
        if (StartFrameNum == -9999) {
            StartFrameNum = 1;
            singleFrameMode_ = 1;
        } else {
            singleFrameMode_ = 0;
        }
        if (StartFrameNum < 0) {
            StartFrameNum = static_cast<int16_t>(-StartFrameNum);
            singleFrameMode_ = 2;
        }
        fonts_.UseNewFont(displays_.UseNew16x16());
    }
    return startRun(StartFrameNum > 0 ? StartFrameNum : int16_t{1}, RunInLoop);
}

bool PreviewEngine::startRun(int16_t start, bool runInLoop) {
    running_ = true;
    loadedLineFont_.clear();
    lastError_.clear();
    bool ok = true;
    try {
        if (singleFrameMode_ != 0 && !older()) runKeys_ = EmbeddedCommandKeys();
        PlayLoop(start, runInLoop);
    } catch (const std::exception& e) {
        lastError_ = e.what();
        ok = false;
    } catch (...) {
        lastError_ = "Unknown failure";
        ok = false;
    }
    // A failure ends the run: the control is idle again.
    loadedLineFont_.clear();
    runKeys_.reset();
    playing_ = false;
    running_ = false;
    return ok;
}

void PreviewEngine::wakeWaits() {
    if (waiter_) waiter_->wake();
}

void PreviewEngine::Pause() {
    paused_ = !paused_;
    wakeWaits();
}

void PreviewEngine::Reset() {
    paused_ = true;
    playing_ = false;
    movieStop_ = true;
    stopRequested_ = true;
    wakeWaits();
}

void PreviewEngine::NextFrame() {
    nextRequested_ = true;
    wakeWaits();
}

void PreviewEngine::PreviousFrame() {
    previousRequested_ = true;
    wakeWaits();
}

double PreviewEngine::MyInterval(int32_t oldinterval) const {
    double r = 0;
    switch (speed_) {
        case PreviewSpeedTypes::SuperFast:
            r = oldinterval / 4.0;
            break;
        case PreviewSpeedTypes::Fast:
            r = oldinterval / 2.0;
            break;
        case PreviewSpeedTypes::Medium:
            r = oldinterval;
            break;
        case PreviewSpeedTypes::Slow:
            r = oldinterval * 2.0;
            break;
        case PreviewSpeedTypes::DeathlySlow:
            r = oldinterval * 3.0;
            break;
        default:
            r = 0;
            break;
    }
    return r < 5 ? 5 : r;
}

void PreviewEngine::PlayLoop(int16_t iStart, bool RunInLoop) {
    std::vector<std::pair<int16_t, int32_t>> loops;  // section start, repeats still to come
    int16_t i = iStart;
    tempPath_ = cacheFolderOverride_.empty() ? previewCacheFolder() : cacheFolderOverride_;
    bool mayOpen = true;
    while (playing_) {
        frames_->CurrentFrame(i);
        // The display plays a looped section once: a send gives it the count
        // as the entry's effect code only. The older build repeats it.
        if (mayOpen && frames_->PrefixCode() > 20000 && older())
            loops.emplace_back(i, frames_->PrefixCode() - 20001);
        if (frames_->FrameType() != 0) {
            int16_t f = i;
            if (PlayingFrame) PlayingFrame(f);
        }
        PlayFrame(i);
        nextRequested_ = false;
        previousRequested_ = false;
        frames_->CurrentFrame(i);
        mayOpen = true;
        if (frames_->SuffixCode() == 20001 && !loops.empty()) {
            if (loops.back().second < 1) {
                loops.pop_back();
            } else {
                --loops.back().second;
                i = loops.back().first;
                mayOpen = false;
            }
        }
        if (mayOpen) {
            // Compared before stepping: the last of 32767 frames has no next.
            if (i < frames_->TotalFrames()) {
                ++i;
                frames_->CurrentFrame(i);
            } else if (RunInLoop) {
                i = 1;
            } else {
                playing_ = false;
                break;
            }
        }
        if (waiter_) waiter_->pump();
        if (singleFrameMode_ == 2) playing_ = false;
    }
}

// ---- Waits ------------------------------------------------------------

void PreviewEngine::waitFor(int64_t ms, const std::function<bool()>& cut) {
    Clock& clk = clock_ ? *clock_ : clock();
    const auto start = clk.steadyNow();
    while (!cut()) {
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(clk.steadyNow() - start).count();
        if (elapsed >= ms || !waiter_) break;
        // A hold longer than one sleep takes several.
        waiter_->sleep(
            static_cast<int>(std::min<int64_t>(ms - elapsed, std::numeric_limits<int32_t>::max())));
    }
}

void PreviewEngine::WaitMilliseconds(int64_t ms) {
    waitFor(ms, [this] { return requested(); });
}

void PreviewEngine::WaitScaled(int64_t ms) {
    if (singleFrameMode_ != 0) return;
    if (older()) {
        WaitMilliseconds(ms);
        return;
    }
    // The speed is read again before each test: a speed changed during one
    // wait to one tested later adds that speed's wait.
    if (speed_ == PreviewSpeedTypes::DeathlySlow) WaitMilliseconds(ms * 4);
    if (speed_ == PreviewSpeedTypes::Slow) WaitMilliseconds(ms * 2);
    if (speed_ == PreviewSpeedTypes::Medium) WaitMilliseconds(ms);
    if (speed_ == PreviewSpeedTypes::Fast)
        WaitMilliseconds(static_cast<int64_t>(roundHalfEven(static_cast<double>(ms) / 2.0)));
    if (speed_ == PreviewSpeedTypes::SuperFast)
        WaitMilliseconds(static_cast<int64_t>(roundHalfEven(static_cast<double>(ms) / 4.0)));
}

void PreviewEngine::WaitWhilePaused() {
    if (pauseHold) pauseHold(true);
    while (paused_ && playing_ && waiter_) waiter_->sleep(50);
    if (pauseHold) pauseHold(false);
}

// ---- Frame dispatch ---------------------------------------------------

bool PreviewEngine::markMovie() {
    if (toUpper(trim(frames_->PicturefileName())).ends_with("AVI")) frames_->PictureFileType(1);
    return frames_->PictureFileType() != 0;
}

void PreviewEngine::PlayFrame(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    const int16_t prefix = frames_->PrefixCode();
    const int16_t suffix = frames_->SuffixCode();
    if (singleFrameMode_ != 0) {
        frames_->PrefixCode(0);
        frames_->SuffixCode(0);
    }
    struct Restore {
        FrameInfoClass* f;
        int16_t frame, prefix, suffix;
        ~Restore() {
            f->CurrentFrame(frame);
            f->PrefixCode(prefix);
            f->SuffixCode(suffix);
        }
    } restore{frames_, iFrame, prefix, suffix};
    // The picture the frame before composed for this one, when this one is
    // sent as an overlay text.
    // A frame the display passes over leaves it for the frame after.
    const bool passedOver = passedOverByTheDisplay(iFrame);
    underlay_ = passedOver ? QImage() : std::exchange(composed_, QImage());
    underlayEntry_ = composedEntry_;
    if (!underlay_.isNull() && !sentAsOverlayText(iFrame)) underlay_ = QImage();
    composing_ = !passedOver && composedWithNext(iFrame);
    frames_->CurrentFrame(iFrame);
    switch (frames_->FrameType()) {
        case 1:
            ShowFrameGraphic(iFrame);
            if (composing_) break;
            WaitFrameDelay(iFrame);
            ShowFrameExit(iFrame);
            break;
        case 2:
        case 3:
            scrollJoined_ = frames_->FrameType() == 2 && PrefixCodeForEffect(prefix) > 0 &&
                            scrollsBeforeOverlay(iFrame);
            frames_->CurrentFrame(iFrame);
            ShowFrameGraphic(iFrame);
            scrollJoined_ = false;
            if (composing_) break;
            ShowScrollingLines(iFrame);
            if (scrollsBeforeOverlay(iFrame)) {
                frames_->CurrentFrame(iFrame);
                composed_ = screen_.hasBitmap() ? screen_.bitmap() : QImage();
                composedEntry_ = !underlay_.isNull() && frames_->FrameType() == 2
                                     ? underlayEntry_
                                     : displayEntryCode(frames_->PrefixCode());
                break;
            }
            WaitFrameDelay(iFrame);
            ShowFrameExit(iFrame);
            break;
        case 4:
            // The older build has no command-file preview: only the hold and the exit.
            if (older())
                ShowStillFrame(iFrame);
            else
                ShowCommandFileFrame(iFrame);
            // A file the display passes over is neither held nor left.
            if (composing_ || commandFilePassedOver()) {
                cmdFile_.reset();
                break;
            }
            WaitFrameDelay(iFrame);
            ShowFrameExit(iFrame);
            break;
        default:
            break;
    }
    composing_ = false;
    underlay_ = QImage();
    // A stop or a jump to another frame drops the composed picture.
    if (!playing_ || requested()) composed_ = QImage();
}

bool PreviewEngine::sentAsOverlayText(int16_t iFrame) {
    if (iFrame < 1 || iFrame > frames_->TotalFrames()) return false;
    frames_->CurrentFrame(iFrame);
    const int32_t type = frames_->FrameType();
    if (type < 1 || type > 4 || displayEntryCode(frames_->PrefixCode()) != 19) return false;
    // A movie the display plays from its file is sent with the code too: the
    // frame before it is composed, and the movie takes its place.
    if ((type == 1 || type == 3) && markMovie() && !displayPlaysMovieFile()) return false;
    // A fast scroll on the family is sent without the overlay.
    if (type == 2 && frames_->FastScroll() &&
        IsSignRZ4(static_cast<int16_t>(Val(displays_.DisplayType()))))
        for (int16_t i = 1; i <= frames_->TotalLinesAllowed(); ++i) {
            frames_->CurrentLineNumber(i);
            if (frames_->Scrolling()) return false;
        }
    return true;
}

bool PreviewEngine::composedWithNext(int16_t iFrame) {
    if (older() || !displayEffects() || singleFrameMode_ != 0) return false;
    if (iFrame >= frames_->TotalFrames()) return false;
    frames_->CurrentFrame(iFrame);
    const int32_t type = frames_->FrameType();
    // A picture, a text of still lines or a command file; a loop's end is
    // only a jump off to the display, which plays the next frame after it;
    // a sound on the family is an entry of its own.
    if (!trim(frames_->AudioFile()).empty() &&
        IsSignRZ4(static_cast<int16_t>(Val(displays_.DisplayType()))))
        return false;
    // A movie the display plays from its file is joined too: played, not held.
    if ((type == 1 || type == 3) && markMovie() && !displayPlaysMovieFile()) return false;
    // A picture-and-text frame's text is itself sent as an overlay text over
    // its picture: the two are composed together. Blinking lines and live
    // fields are composed as they are first drawn.
    if (type == 2 || type == 3) {
        for (int16_t i = 1; i <= frames_->TotalLinesAllowed(); ++i) {
            frames_->CurrentLineNumber(i);
            if (frames_->Scrolling()) return false;
        }
    } else if (type != 1 && type != 4) {
        return false;
    }
    return overlayTextFollows(iFrame);
}

bool PreviewEngine::overlayTextFollows(int16_t iFrame) {
    // Frames the display passes over are looked past.
    auto next = static_cast<int16_t>(iFrame + 1);
    while (next < frames_->TotalFrames() && passedOverByTheDisplay(next)) ++next;
    const bool overlay = !passedOverByTheDisplay(next) && sentAsOverlayText(next);
    frames_->CurrentFrame(iFrame);
    return overlay;
}

bool PreviewEngine::scrollsBeforeOverlay(int16_t iFrame) {
    if (older() || !displayEffects() || singleFrameMode_ != 0) return false;
    if (iFrame >= frames_->TotalFrames()) return false;
    frames_->CurrentFrame(iFrame);
    const int32_t type = frames_->FrameType();
    // A loop's end is only a jump off to the display: joined as any other.
    if (type != 2 && type != 3) return false;
    if (type == 3 && markMovie()) return false;
    const bool rz4 = IsSignRZ4(static_cast<int16_t>(Val(displays_.DisplayType())));
    if (!trim(frames_->AudioFile()).empty() && rz4) return false;
    // A fast scroll on the family is an entry of another kind.
    if (frames_->FastScroll() && rz4) return false;
    bool scrolling = false;
    for (int16_t i = 1; i <= frames_->TotalLinesAllowed(); ++i) {
        frames_->CurrentLineNumber(i);
        if (frames_->Blinking()) return false;
        scrolling = scrolling || frames_->Scrolling();
    }
    if (!scrolling || FrameHasLiveFields(iFrame)) return false;
    return overlayTextFollows(iFrame);
}

int PreviewEngine::overlayTextEntry(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    bool scrolling = false;
    for (int16_t i = 1; i <= frames_->TotalLinesAllowed() && !scrolling; ++i) {
        frames_->CurrentLineNumber(i);
        scrolling = frames_->Scrolling();
    }
    frames_->CurrentFrame(iFrame);
    return scrolling ? displayEntryCode(frames_->PrefixCode()) : underlayEntry_;
}

void PreviewEngine::ShowFrameGraphic(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    switch (frames_->FrameType()) {
        case 1:
        case 3:
            if (markMovie()) {
                // No blink of a frame before goes on in the movie's hold.
                cmdBlinking_ = false;
                movieShown_ = true;
                LoadMovieGraphic(iFrame);
                PlayMovieGraphic(iFrame);
                // The frame's own lines come over the movie's last picture, as
                // the display draws them after the movie.
                if (frames_->FrameType() == 3) {
                    ShowTextOverMovie(iFrame);
                } else if (composing_) {
                    // Composed under the next frame's overlay text: the
                    // movie's last picture, which stays on.
                    keepMovieLastPicture();
                    composed_ = screen_.bitmap();
                    composedEntry_ = displayEntryCode(frames_->PrefixCode());
                }
            } else {
                keepMovieLastPicture();
                movieShown_ = false;
                ShowStillFrame(iFrame);
            }
            break;
        case 2:
            keepMovieLastPicture();
            movieShown_ = false;
            ShowStillFrame(iFrame);
            break;
        default:
            break;
    }
}

void PreviewEngine::ShowTextOverMovie(int16_t iFrame, bool again) {
    if (moviePictures() && singleFrameMode_ == 0 && !lastPicture_.isNull()) {
        // The display composes the text on the movie's last picture, which
        // it never shows alone, and brings both on with that picture's
        // entry effect; drawn again in the hold, they come on at once.
        const QImage from = screen_.hasBitmap() ? screen_.bitmap() : QImage();
        screen_.setBitmap(lastPicture_);
        DrawFrameText(iFrame, true);
        frames_->CurrentFrame(iFrame);
        if (!again) cmdBlinking_ = false;
        setUpLineBlink(iFrame, lastPicture_);
        movieShown_ = false;
        if (!again) {
            runDisplayEffect(lastPictureEntry_, true, from);
            return;
        }
        screen_.PaintEffect = 0;
        screen_.AutoRepaint(true);
        screen_.AutoRepaint(false);
        return;
    }
    const QImage last =
        movieScreen_.screen().isNull() ? movieScreen_.image() : movieScreen_.screen();
    if (!movieShown_ || last.isNull() || singleFrameMode_ != 0) {
        DrawFrameText(iFrame, false);
        return;
    }
    // The movie's picture at the top left of a black screen picture.
    screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    {
        QPainter p(&screen_.bitmap());
        p.drawImage(0, 0, last);
    }
    const QImage movie = screen_.bitmap();
    DrawFrameText(iFrame, true);
    frames_->CurrentFrame(iFrame);
    if (!again) cmdBlinking_ = false;
    setUpLineBlink(iFrame, movie);
    movieShown_ = false;
    // Composed under the next frame's overlay text: not shown; the movie's
    // last picture stays on.
    if (composing_ && !again) {
        composed_ = screen_.bitmap();
        composedEntry_ = displayEntryCode(frames_->PrefixCode());
        screen_.setBitmap(movie);
        return;
    }
    if (displayEffects() && !redrawing_) {
        // The text comes over the movie's last picture as the display brings
        // on an overlay text: with the frame's entry effect after a movie
        // file, at once after a movie sent as pictures.
        runDisplayEffect(displayPlaysMovieFile() ? displayEntryCode(frames_->PrefixCode()) : 1,
                         true, movie);
        return;
    }
    screen_.AutoRepaint(true);
    screen_.ForceRepaint();
    screen_.AutoRepaint(false);
}

void PreviewEngine::keepMovieLastPicture() {
    if (!movieShown_ || singleFrameMode_ != 0 || moviePictures()) return;
    const QImage last =
        movieScreen_.screen().isNull() ? movieScreen_.image() : movieScreen_.screen();
    if (last.isNull()) return;
    // The movie's picture at the top left of a black screen picture.
    screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    QPainter p(&screen_.bitmap());
    p.drawImage(0, 0, last);
}

void PreviewEngine::ShowFrameExit(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    switch (frames_->FrameType()) {
        case 1:
        case 3:
            // A movie leaves without an effect; the text over it leaves as
            // the display's overlay text does.
            if (!markMovie() || (frames_->FrameType() == 3 && displayEffects())) {
                ShowExitEffect(iFrame);
            } else if (moviePictures() && playing_) {
                // A movie sent as pictures: its last picture leaves with the
                // frame's exit effect; the send gives a one-picture movie, or
                // a frame with a sound on the family that plays sounds, none.
                if (paused_) WaitWhilePaused();
                frames_->CurrentFrame(iFrame);
                const bool sound = !trim(frames_->AudioFile()).empty() &&
                                   IsSignRZ4(static_cast<int16_t>(Val(displays_.DisplayType())));
                const int code =
                    pictureCount_ > 1 && !sound ? displayExitCode(frames_->SuffixCode()) : 0;
                if (code != 0)
                    runDisplayEffect(code, false,
                                     screen_.hasBitmap() ? screen_.bitmap() : QImage());
            }
            break;
        case 2:
        case 4:
            ShowExitEffect(iFrame);
            break;
        default:
            break;
    }
}

namespace {

// A frame delay as whole milliseconds (halves to even), within a range that
// the slowest speed's factor of 4 cannot overflow.
int64_t wholeMilliseconds(double ms) {
    constexpr double kMost = static_cast<double>(std::numeric_limits<int64_t>::max() / 8);
    if (std::isnan(ms)) return 0;
    return static_cast<int64_t>(roundHalfEven(std::clamp(ms, -kMost, kMost)));
}

}  // namespace

void PreviewEngine::WaitFrameDelay(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    const double d = frames_->DelayTime();
    if (older()) {
        if (d != 0) WaitMilliseconds(wholeMilliseconds(d));
        return;
    }
    // A zero delay holds nothing: the display waits 0 ms.
    if (cmdFile_ || cmdBlinking_) {
        WaitCommandFileHold(wholeMilliseconds(d));
        return;
    }
    const int32_t type = frames_->FrameType();
    const bool movie = markMovie();
    if ((type == 2 || type == 3) && singleFrameMode_ == 0 && (!movie || type == 3) &&
        FrameHasLiveFields(iFrame)) {
        frames_->CurrentFrame(iFrame);
        WaitRefreshingText(iFrame, wholeMilliseconds(d), movie);
        return;
    }
    // The last picture of a movie sent as pictures is held the frame's
    // delay on top of its own time, as the send writes it.
    if (type == 1 && movie && moviePictures()) {
        WaitScaled(wholeMilliseconds(d));
        return;
    }
    // A movie the display plays from its file is held for the movie entry's
    // time, the fixed movie delay when one is set.
    double hold = d;
    if (type == 1 && movie && displayPlaysMovieFile() && settings_.AVIFixedDelay())
        hold = settings_.AVIDelay();
    WaitScaled(wholeMilliseconds(hold));
}

bool PreviewEngine::displayPlaysMovieFile() {
    const auto type = static_cast<int16_t>(Val(displays_.DisplayType()));
    return IsSignRZ4(type) && type != 161;
}

// ---- Movies -----------------------------------------------------------

void PreviewEngine::LoadMovieGraphic(int16_t iFrame) {
    if (singleFrameMode_ != 0) return;
    frames_->CurrentFrame(iFrame);
    screen_.PaintEffect = 0;
    movieScreen_.PaintEffect = 0;
    const std::string name = frames_->PicturefileName();
    if (!(movie_.bLoaded && movie_.sMovieFileName == name)) (void)movie_.LoadMovie(name, false);
    movie_.m_Stretch = frames_->PictureFileDisplay() != 1;
    // The display plays a movie at its own frame rate (a picture stays a
    // second at most); a fixed movie delay holds each picture of a movie
    // sent as pictures.
    if (settings_.AVIFixedDelay() && !displayPlaysMovieFile())
        movie_.FrameDelay = settings_.AVIDelay();
    else if (displayPlaysMovieFile())
        // The display waits out a picture's period less the time it took to
        // read it and 1 ms more.
        movie_.FrameDelay =
            std::max(0, std::min<int32_t>(movie_.fileFrameDelay(), 1000) - (older() ? 0 : 1));
    else
        movie_.FrameDelay = movie_.fileFrameDelay();
    pictureCount_ = 0;
    lastPicture_ = QImage();
    if (!moviePictures() || !pictureMovie_.open(name)) return;
    movieAgain_ = movieSentBefore(iFrame);
    // As the send converts it: a picture a movie picture, each held the
    // fixed movie delay, else the movie's time between pictures; a movie
    // shown by its first picture alone holds it the fixed or default delay.
    int64_t count = pictureMovie_.frameCount();
    if (frames_->AVIFrames() == 1) {
        count = std::min<int64_t>(count, 1);
        pictureMs_ = settings_.AVIFixedDelay() ? settings_.AVIDelay() : settings_.DefaultDelay();
    } else if (settings_.AVIFixedDelay()) {
        pictureMs_ = settings_.AVIDelay();
    } else {
        const double fps = pictureMovie_.framesPerSecond();
        pictureMs_ = fps > 0 ? toInt32(1000.0 / fps) : 0;
    }
    pictureCount_ = static_cast<int>(std::clamp<int64_t>(count, 0, 32767));
}

bool PreviewEngine::moviePictures() {
    return !older() && !displayPlaysMovieFile() && displayEffects();
}

bool PreviewEngine::movieSentBefore(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    const std::string name = frames_->PicturefileName();
    const bool stretch = frames_->PictureFileDisplay() == 0;
    const bool first = frames_->AVIFrames() == 1;
    bool before = false;
    for (int16_t f = 1; f < iFrame && !before && !name.empty(); ++f) {
        frames_->CurrentFrame(f);
        const int32_t type = frames_->FrameType();
        before = (type == 1 || type == 3) && frames_->PictureFileType() == 1 &&
                 frames_->PicturefileName() == name &&
                 (frames_->PictureFileDisplay() == 0) == stretch &&
                 (frames_->AVIFrames() == 1) == first;
    }
    frames_->CurrentFrame(iFrame);
    return before;
}

QImage PreviewEngine::moviePicture(int n) {
    MovieFrame f;
    if (!pictureMovie_.readFrame(n, f)) return {};
    QImage picture(f.width, f.height, QImage::Format_RGB32);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Color c = f.pixel(x, y);
            picture.setPixel(x, y, qRgb(colorRed(c), colorGreen(c), colorBlue(c)));
        }
    if (threeBitPictures())
        picture = threeBitColours(picture);
    else if (ReducesToDots(static_cast<int16_t>(Val(displays_.DisplayType()))))
        picture = reduceTo16Colours(picture).convertToFormat(QImage::Format_RGB32);
    // Stretched to the display, or its top-left corner on black.
    if (frames_->PictureFileDisplay() == 0)
        picture = picture.scaled(dotsW_, dotsH_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    else
        picture = picture.copy(0, 0, std::min<int>(dotsW_, picture.width()),
                               std::min<int>(dotsH_, picture.height()));
    return magnifiedOnBlack(picture);
}

// Display dots magnified onto a black screen picture, at its top left.
QImage PreviewEngine::magnifiedOnBlack(const QImage& dots) const {
    const int m = std::max(1, dispW_ / std::max<int>(1, dotsW_));
    QImage out(dispW_, dispH_, QImage::Format_RGB32);
    out.fill(qRgb(0, 0, 0));
    QPainter(&out).drawImage(0, 0,
                             dots.scaled(dots.width() * m, dots.height() * m, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation));
    return out;
}

bool PreviewEngine::threeBitPictures() { return !older() && Val(displays_.DisplayType()) == 161; }

QImage PreviewEngine::threeBitColours(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int v = NyxNATC_Opt::threeBitColour(
                rgbColor(static_cast<uint8_t>(qRed(line[x])), static_cast<uint8_t>(qGreen(line[x])),
                         static_cast<uint8_t>(qBlue(line[x]))),
                127);
            line[x] = qRgb(v & 1 ? 255 : 0, v & 2 ? 255 : 0, v & 4 ? 255 : 0);
        }
    }
    return out;
}

QImage PreviewEngine::readSendPicture(const std::string& file) {
    const auto found = findFile(file);
    if (!found) return {};
    QImageReader reader(QString::fromStdString(found->string()));
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    return picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
}

QImage PreviewEngine::nativePicture(const std::string& file, bool stretch) {
    QImage picture = readSendPicture(file);
    if (picture.isNull()) return {};
    picture = stretch
                  ? picture.scaled(dotsW_, dotsH_, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                  : picture.copy(0, 0, dotsW_, dotsH_);
    picture = threeBitColours(picture);
    return magnifiedOnBlack(picture);
}

void PreviewEngine::PlayMoviePictures(int16_t iFrame) {
    movieStop_ = false;
    frames_->CurrentFrame(iFrame);
    const int32_t type = frames_->FrameType();
    const int16_t prefix = frames_->PrefixCode();
    for (int n = 0; n < pictureCount_ && playing_ && !movieStop_; ++n) {
        if (paused_) WaitWhilePaused();
        // A picture the send cannot read is left out.
        const QImage picture = moviePicture(n);
        if (picture.isNull()) continue;
        // The first picture comes on with the frame's entry effect, the
        // others at once (an effect of 9999 is passed on to the middle
        // ones); listed again, the last one with the entry effect too.
        const bool last = n == pictureCount_ - 1;
        int16_t code = 0;
        if (n == 0 || (last && movieAgain_))
            code = prefix;
        else if (!last && !movieAgain_ && prefix == 9999)
            code = prefix;
        if (type == 3 && last) {
            // Composed with the text first (ShowTextOverMovie), its own
            // time dropped.
            lastPicture_ = picture;
            lastPictureEntry_ = displayEntryCode(code);
            break;
        }
        const QImage from = screen_.hasBitmap() ? screen_.bitmap() : QImage();
        movieShown_ = false;
        screen_.setBitmap(picture);
        runDisplayEffect(displayEntryCode(code), true, from);
        // Next and previous do not cut a movie short; a stop does.
        int64_t ms = pictureMs_;
        if (speed_ == PreviewSpeedTypes::DeathlySlow) ms *= 4;
        if (speed_ == PreviewSpeedTypes::Slow) ms *= 2;
        if (speed_ == PreviewSpeedTypes::Fast) ms = wholeMilliseconds(ms / 2.0);
        if (speed_ == PreviewSpeedTypes::SuperFast) ms = wholeMilliseconds(ms / 4.0);
        waitFor(ms, [this] { return !playing_ || movieStop_; });
    }
}

void PreviewEngine::PlayMovieGraphic(int16_t iFrame) {
    if (!playing_ || singleFrameMode_ != 0) return;
    if (paused_) WaitWhilePaused();
    frames_->CurrentFrame(iFrame);
    if (moviePictures()) {
        PlayMoviePictures(iFrame);
        return;
    }
    movieShown_ = true;
    movieStop_ = false;
    screen_.PaintEffect = 0;
    const int total = movie_.bLoaded ? movie_.GetTotalFrames() : 0;
    for (int n = 0; n < total && playing_ && !movieStop_; ++n) {
        if (paused_) WaitWhilePaused();
        bool shown = true;
        try {
            movie_.ShowFrame(static_cast<int16_t>(n));
        } catch (...) {
            shown = false;  // the last picture stays for the frame's time
        }
        if (shown && presenter_) presenter_->overlayChanged();
        // Next and previous do not cut a movie short; a stop does.
        waitFor(movie_.FrameDelay, [this] { return !playing_ || movieStop_; });
    }
}

// ---- Scrolling lines --------------------------------------------------

namespace {

// The display's scroll speed (1 to 3; any other is its default 2).
int displayScrollSpeed(int16_t speed) { return speed >= 1 && speed <= 3 ? speed : 2; }

}  // namespace

// At the default preview speed a strip moves as the display scrolls: one dot
// every 4 x its speed milliseconds.
int32_t PreviewEngine::MarqueeMovementInterval() {
    if (speed_ == PreviewSpeedTypes::Medium) return 1;
    switch (displays_.ScrollingTextSpeed()) {
        case 1:
            return 4;
        case 2:
            return 3;
        case 3:
            return 2;
        default:
            return 3;  // out of range: the default speed, never a strip that stands still
    }
}

int32_t PreviewEngine::MarqueeSpeed() {
    if (speed_ == PreviewSpeedTypes::Medium)
        return 4 * displayScrollSpeed(displays_.ScrollingTextSpeed());
    switch (speed_) {
        case PreviewSpeedTypes::SuperFast:
        case PreviewSpeedTypes::Fast:
            return 1;
        case PreviewSpeedTypes::Medium:
            return 10;
        case PreviewSpeedTypes::Slow:
            return 20;
        case PreviewSpeedTypes::DeathlySlow:
            return 30;
        default:
            return 10;
    }
}

PreviewStrip& PreviewEngine::strip(size_t k) {
    while (strips_.size() < k) strips_.push_back(std::make_unique<PreviewStrip>());
    return *strips_[k - 1];
}

void PreviewEngine::ShowScrollingLines(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    playStrips(false);
}

void PreviewEngine::ScrollLoadedLines() { playStrips(true); }

void PreviewEngine::playStrips(bool stopBetween) {
    doneStrip_ = 0;
    for (size_t k = 1; k <= strips_.size(); ++k) {
        PreviewStrip& s = *strips_[k - 1];
        if (stopBetween && stopRequested_) break;
        if (s.marquee.TextToScroll().empty() || !playing_) continue;
        s.marquee.TextMovementInterval = MarqueeMovementInterval() * effectiveMagnification();
        s.marquee.Speed = MarqueeSpeed();
        s.visible = true;
        (void)s.marquee.Play();
        // At the default speed a line runs as long as the display's scroll:
        // its text, then whole blanks until they have crossed the window.
        int64_t runTicks = -1;
        if (!older() && speed_ == PreviewSpeedTypes::Medium) {
            const int mag = std::max<int>(1, effectiveMagnification());
            const int blank = s.marquee.fonts().TextWidth(" ") / mag;
            const int text = (s.marquee.strip().width() - 2) / mag;
            const int window = s.width / mag;
            if (blank > 0) runTicks = text + (window + blank - 1) / blank * blank;
        }
        int64_t ticks = 0;
        bool gone = false;
        if (presenter_) presenter_->overlayChanged();
        if (runTicks >= 0) {
            // As the display scrolls: each step shown at once, then its wait;
            // the strip's first move only brings its margin in.
            gone = s.marquee.tick();
            while (doneStrip_ != k && playing_) {
                if (paused_) {
                    (void)s.marquee.Pause();
                    WaitWhilePaused();
                    (void)s.marquee.Pause();
                }
                if (!gone) gone = s.marquee.tick();
                if (presenter_) presenter_->overlayChanged();
                if (waiter_) waiter_->sleep(s.marquee.Speed);
                if (++ticks >= runTicks) doneStrip_ = k;
            }
            continue;
        }
        while (doneStrip_ != k && playing_) {
            if (waiter_) waiter_->sleep(s.marquee.Speed);
            if (paused_) {
                (void)s.marquee.Pause();
                WaitWhilePaused();
                (void)s.marquee.Pause();
            }
            if (s.marquee.tick()) doneStrip_ = k;
            if (presenter_) presenter_->overlayChanged();
        }
    }
    for (auto& s : strips_) s->visible = false;
    if (presenter_) presenter_->overlayChanged();
}

// ---- Showing ----------------------------------------------------------

void PreviewEngine::presentImage(const QImage& image, const PreviewSurface& s, int step,
                                 int steps) {
    shown_ = image;
    if (!presenter_) return;
    PreviewRepaint r;
    r.image = image;
    r.effect = s.PaintEffect;
    r.delay = s.EffectDelay;
    r.grain = s.EffectGrain;
    r.intensity = s.PaintIntensity;
    r.step = step;
    r.steps = steps;
    presenter_->present(r);
}

void PreviewEngine::repaint(PreviewSurface& s, bool transition) {
    QImage target;
    if (s.hasBitmap()) {
        target = applyIntensity(s.bitmap(), s.PaintIntensity);
    } else {
        target = QImage(std::max(dispW_, 1), std::max(dispH_, 1), QImage::Format_RGB32);
        target.fill(qRgb(0, 0, 0));
    }
    const int steps =
        transition ? transitionSteps(s.PaintEffect, s.EffectDelay, s.EffectGrain, target.size())
                   : 1;
    if (steps <= 1 || singleFrameMode_ != 0) {
        presentImage(target, s, 1, 1);
        return;
    }
    QImage from = shown_;
    if (from.size() != target.size()) {
        from = QImage(target.size(), QImage::Format_RGB32);
        from.fill(qRgb(0, 0, 0));
    }
    for (int k = 1; k <= steps; ++k) {
        if (requested()) {
            // A request cuts the transition off: the picture comes on at once.
            presentImage(target, s, steps, steps);
            return;
        }
        presentImage(transitionFrame(s.PaintEffect, s.EffectGrain, from, target, k, steps), s, k,
                     steps);
        if (k < steps) WaitMilliseconds(s.EffectDelay);
    }
}

QImage PreviewEngine::composite() const {
    QImage out = movieShown_ ? (movieScreen_.screen().isNull() ? movieScreen_.image()
                                                               : movieScreen_.screen())
                             : shown_;
    if (out.isNull()) {
        out = QImage(std::max(dispW_, 1), std::max(dispH_, 1), QImage::Format_RGB32);
        out.fill(qRgb(0, 0, 0));
    } else if (movieShown_ && (out.width() != dispW_ || out.height() != dispH_) && dispW_ > 0 &&
               dispH_ > 0) {
        // A movie at its own size stands at the top left on black.
        QImage whole(dispW_, dispH_, QImage::Format_RGB32);
        whole.fill(qRgb(0, 0, 0));
        QPainter(&whole).drawImage(0, 0, out);
        out = whole;
    } else {
        out = out.convertToFormat(QImage::Format_RGB32);
    }
    bool any = false;
    for (const auto& s : strips_) any = any || s->visible;
    if (!any) return out;
    QPainter p(&out);
    for (const auto& s : strips_) {
        if (!s->visible) continue;
        p.setClipRect(s->left, s->top, s->width, s->height);
        p.fillRect(s->left, s->top, s->width, s->height, Qt::black);
        p.drawImage(QPointF(s->left + s->marquee.stripLeft(), s->top), s->marquee.strip());
    }
    return out;
}

void PreviewEngine::raiseError(int16_t iFrame, std::string message) {
    if (older() || !ErrorOccurred) return;
    ErrorOccurred(iFrame, message);
}

void PreviewEngine::writeCacheFile(int16_t iFrame) {
    if (older()) return;
    if (!work_.hasBitmap() || work_.bitmap().size() != screen_.bitmap().size())
        work_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    blt(work_, 0, 0, screen_.ScaleWidth(), screen_.ScaleHeight(), screen_, 0, 0);
    const std::string name = previewCacheFileName(tempPath_, iFrame);
    if (!writeCacheBitmap(name, work_.bitmap()))
        throw std::runtime_error("Cannot write the frame picture " + name);
    if (cacheFileWritten) cacheFileWritten(iFrame, work_.bitmap());
}

}  // namespace lumi
