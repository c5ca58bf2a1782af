#pragma once

// The movie frame player: reads an animation or video file frame by frame,
// shows any frame on a picture surface either as display dots (through
// classPicTranslator) or as a plain magnified picture, plays the frames with
// the file's own frame delay, and paints the current frame in or out with a
// transition. Waits let the window run (MovieWaits); tests give their own.

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

#include "controls/kvPicture/PictureSurface.h"
#include "controls/kvPicture/classPicTranslator.h"
#include "core/movie/MovieReader.h"

class QEventLoop;

namespace lumi {

// How the player waits between frames and while held: the window's events
// run meanwhile, and wake() ends a wait early.
class MovieWaits {
  public:
    virtual ~MovieWaits() = default;
    // Waits ms milliseconds, or until wake().
    virtual void sleep(int ms);
    // Waits until wake().
    virtual void idle();
    virtual void wake();

  private:
    QEventLoop* loop_ = nullptr;
};

class classMovieCreator {
  public:
    classMovieCreator();

    // Identity of the public class.
    static constexpr const char* ClassID = "f33b8a4a-b80c-44ee-93d7-72344060832e";

    std::string sMovieFileName;
    PictureSurface* m_MovScreen = nullptr;     // the visible surface
    PictureSurface* m_PicConverter = nullptr;  // where a frame is fitted
    bool bQuickView = false;
    bool bLoaded = false;
    bool m_Stretch = false;
    int32_t m_MagFactor = 1;
    int32_t FrameDelay = 0;  // kept for the owner; playback does not use it

    // Display type (0 to 255, else VbError 6) and size in dots.
    void InitMovieBox(int16_t iSignType, int16_t iWidth, int16_t iHeight);
    // True when the file was read; shows frame 0 when asked.
    bool LoadMovie(const std::string& sFilename, bool ShowFirstFrame = true);
    // Plays the frames once; returns when the playback ends or is stopped.
    // A held playback goes on (and the call returns false).
    bool PlayMovie();
    bool PauseMovie();
    bool StopMovie();
    void CloseMovie();
    void ShowAppearOnFrame(int16_t iFrame, int32_t lEffect, int32_t lDelay = 100,
                           int32_t lGrain = 10);
    void ShowAppearEffectOnCurrentFrame(int32_t lEffect, int32_t lDelay = 100, int32_t lGrain = 10);
    void ShowDisAppearEffectOnCurrentFrame(int32_t lEffect, int32_t lDelay = 100,
                                           int32_t lGrain = 10);
    int16_t GetTotalFrames() const { return frameCount_; }
    // Renders a frame; an index outside the movie: VbError 9.
    void ShowFrame(int16_t iIndex) { RenderFrame(iIndex, m_Stretch); }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }

    // Milliseconds between frames as the file states them.
    int16_t fileFrameDelay() const { return fileDelay_; }
    int16_t displayType() const { return type_; }
    int16_t displayWidth() const { return width_; }
    int16_t displayHeight() const { return height_; }
    classPicTranslator& translator() { return translator_; }

    // The player's waits; the caller keeps ownership. nullptr restores the
    // window's own.
    void setWaits(MovieWaits* waits) { waits_ = waits ? waits : &ownWaits_; }

  private:
    void RenderFrame(int16_t iFrame, bool bStretch);
    void RunPlayback();
    // Frame iFrame as `width` x `height` (stretch) or its top-left corner of
    // at most that size.
    QImage frameImage(int16_t iFrame, int width, int height, bool stretch);

    MovieReader reader_;
    int16_t fileDelay_ = 0;
    int16_t frameCount_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    bool reduce_ = true;
    int16_t type_ = 48;
    int16_t width_ = 96;
    int16_t height_ = 24;
    classPicTranslator translator_;
    bool loading_ = false;
    MovieWaits ownWaits_;
    MovieWaits* waits_ = &ownWaits_;
};

}  // namespace lumi
