/*
 * Reads frames through reader_, fits them to the display size and puts them on the picture
 * surfaces, as magnified dots by way of translator_ or as a plain scaled picture. LoadMovie must
 * succeed before PlayMovie has anything to play. Playback runs inside the PlayMovie call, and its
 * waits let window events in; pause, stop, load and close therefore arrive in the middle of it and
 * steer it through playing_, paused_ and a wake of waits_. Either surface pointer may be null, and
 * its output is then skipped.
 */
#include "controls/kvPicture/classMovieCreator.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>
#include <exception>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Wait.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi {
namespace {

// Frames of a file that states no rate.
constexpr int kDefaultFrameDelay = 100;

}  // namespace

void MovieWaits::sleep(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    // Waits can nest when an event handled in one starts another. loop_ names the innermost, the
    // one wake() ends, and the outer one is put back afterwards.
    QEventLoop* outer = loop_;
    loop_ = &loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    loop_ = outer;
}

void MovieWaits::idle() {
    QEventLoop loop;
    QEventLoop* outer = loop_;
    loop_ = &loop;
    loop.exec();
    loop_ = outer;
}

void MovieWaits::wake() {
    // With no wait in progress there is nothing to end, and the wake is not remembered for a later
    // wait.
    if (loop_) loop_->quit();
}

classMovieCreator::classMovieCreator() {
    InitMovieBox(48, 96, 24);
    m_MagFactor = 1;
}

void classMovieCreator::InitMovieBox(int16_t iSignType, int16_t iWidth, int16_t iHeight) {
    // Checked before the cast, which would turn 256 into 0. A negative size throws in
    // get_sign_conf, before the fields below change, so the former type and size remain.
    if (iSignType < 0 || iSignType > 255) throw VbError(kErrOverflow);
    translator_.get_sign_conf(static_cast<uint8_t>(iSignType), iWidth, iHeight);
    type_ = iSignType;
    height_ = iHeight;
    width_ = iWidth;
}

bool classMovieCreator::LoadMovie(const std::string& sFilename, bool ShowFirstFrame) {
    if (loading_) doEvents();
    loading_ = true;
    // Ends a playback in progress: once its wait is woken it finds playing_ cleared and returns
    // instead of going on with the new file.
    playing_ = false;
    paused_ = false;
    waits_->wake();
    doEvents();
    bool result = false;
    try {
        const bool opened = reader_.open(sFilename);
        frameCount_ = static_cast<int16_t>(std::clamp<int64_t>(reader_.frameCount(), 0, 32767));
        const double fps = reader_.framesPerSecond();
        // A rate of 25 frames per second gives 40 ms and 30 gives 33. The bounds keep very low
        // rates within 16 bits.
        fileDelay_ = static_cast<int16_t>(
            fps > 0 ? std::clamp(roundHalfEven(1000.0 / fps), 0.0, 32767.0) : kDefaultFrameDelay);
        // Set before the first frame is rendered, because frameImage reads it.
        reduce_ = ReducesToDots(type_);
        if (!opened) {
            // Nothing of the former movie is left to show.
            bLoaded = false;
        } else {
            if (ShowFirstFrame) RenderFrame(0, m_Stretch);
            bLoaded = true;
            sMovieFileName = sFilename;
            result = true;
        }
    } catch (const std::exception& e) {
        // The reader holds the new file now: the former movie is gone too,
        // so nothing is left loaded.
        bLoaded = false;
        reader_.close();
        frameCount_ = 0;
        MsgBox(e.what(), vbOKOnly);
        result = false;
    }
    loading_ = false;
    return result;
}

bool classMovieCreator::PlayMovie() {
    // For a held playback this only lets the earlier PlayMovie call go on. playing_ is still set
    // then, so no second playback starts inside the first.
    if (paused_) {
        paused_ = false;
        waits_->wake();
    }
    if (playing_ || !bLoaded) return false;
    RunPlayback();
    return true;
}

bool classMovieCreator::PauseMovie() {
    // Acts as a toggle. Pausing does not cut the current frame's delay short; RunPlayback notices
    // it when that delay is over.
    paused_ = !paused_;
    if (!paused_) waits_->wake();
    return false;
}

bool classMovieCreator::StopMovie() {
    playing_ = false;
    waits_->wake();
    return false;
}

void classMovieCreator::RunPlayback() {
    if (frameCount_ <= 0) return;
    paused_ = false;
    playing_ = true;
    for (int16_t i = 0; i < frameCount_; ++i) {
        try {
            RenderFrame(i, m_Stretch);
        } catch (...) {
            // A frame that cannot be shown ends the playback; a movie found
            // to end before it (a cut file) ends it without an error.
            playing_ = false;
            // The reader's count is asked again, as it may have dropped while reading. If 50
            // frames were stated and frame 30 fails with the count now 30, the movie is kept as 30
            // frames; a failure inside the count is passed on.
            if (i < reader_.frameCount()) throw;
            frameCount_ = i;
            return;
        }
        // Rendering can run a transition whose waits handle events, so a stop may have come
        // already.
        if (!playing_) return;
        waits_->sleep(fileDelay_);
        // A loop rather than a single wait, because a wake can arrive while the movie is still, or
        // again, paused.
        while (paused_) {
            waits_->idle();
            if (!playing_) return;
        }
        // A stop during the wait shows no further frame.
        if (!playing_) return;
    }
    playing_ = false;
}

namespace {
// The source pixel (0 to `from` - 1) that each of `to` pixels takes when a
// picture is scaled from `from` to `to` pixels along one side, exactly as
// QImage::scaled picks them with Qt::FastTransformation (its choice along one
// side depends on that side alone).
std::vector<int> nearestPicks(int from, int to) {
    from = std::max(from, 1);
    QImage index(from, 1, QImage::Format_RGB32);
    auto* line = reinterpret_cast<QRgb*>(index.scanLine(0));
    // Each pixel carries its own index as its colour, so 0xFF000005 is pixel 5. Scaling this one
    // row and reading the low 24 bits back tells which source pixel was taken.
    for (int i = 0; i < from; ++i) line[i] = 0xFF000000u | static_cast<QRgb>(i);
    const QImage picked = index.scaled(to, 1, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::vector<int> out(static_cast<size_t>(to));
    const auto* got = reinterpret_cast<const QRgb*>(picked.constScanLine(0));
    for (int i = 0; i < to; ++i) out[static_cast<size_t>(i)] = static_cast<int>(got[i] & 0xFFFFFFu);
    return out;
}
}  // namespace

QImage classMovieCreator::frameImage(int16_t iFrame, int width, int height, bool stretch) {
    MovieFrame f;
    // LoadMovie renders the first frame before it sets bLoaded, so an open reader is enough here.
    if (!bLoaded && !reader_.isOpen()) throw VbError(kErrSubscript);
    // Fitted while it is converted: a frame of any size costs no more than
    // the picture shown (and a row of the frame).
    width = std::max(width, 1);
    height = std::max(height, 1);
    const bool read = stretch
                          ? reader_.readSampledFrame(iFrame, nearestPicks(reader_.width(), width),
                                                     nearestPicks(reader_.height(), height), f)
                          : reader_.readFrameCorner(iFrame, width, height, f);
    if (!read) throw VbError(kErrSubscript, reader_.errorText());
    QImage image(f.width, f.height, QImage::Format_RGB32);
    for (int y = 0; y < f.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < f.width; ++x) line[x] = QImageCanvas::toQRgb(f.pixel(x, y));
    }
    return reduce_ ? reduceTo16Colours(image) : image;
}

void classMovieCreator::RenderFrame(int16_t iFrame, bool bStretch) {
    const int w = width_;
    const int h = height_;
    const int m = m_MagFactor;
    const bool dots = ReducesToDots(type_) && !bQuickView;
    const bool magnified = bStretch && !dots;
    // Dots are fetched at display size, because DrawPicture magnifies them later; a stretched
    // plain picture is fetched at its final size. For 96 x 24 at magnification 3 that means 96 x
    // 24 against 288 x 72.
    const QImage frame = frameImage(iFrame, magnified ? w * m : w, magnified ? h * m : h, bStretch);
    QImage fitted;
    if (dots) {
        fitted = bStretch
                     ? frame.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     : frame.copy(0, 0, std::min(w, frame.width()), std::min(h, frame.height()));
        if (m_PicConverter) m_PicConverter->setImage(fitted);
        QImageCanvas read(fitted, 0xFFFFFFFFu);
        // Filled even when there is no visible surface, so the translator holds this frame's dots
        // either way.
        translator_.LoadPicture(read);
        if (!m_MovScreen) return;
        // The canvas below needs pixels to draw on, so a surface without an image gets a black one
        // of its own size.
        if (!m_MovScreen->hasImage())
            m_MovScreen->CreateBitmap(m_MovScreen->ScaleWidth(), m_MovScreen->ScaleHeight());
        m_MovScreen->AutoRedraw(false);
        QImageCanvas paint(m_MovScreen->image(), 0);
        // Dark dots are drawn too (true); otherwise the lit dots of the former frame would stay
        // visible.
        translator_.DrawPicture(paint, true, static_cast<int16_t>(m));
        m_MovScreen->AutoRedraw(true);
        m_MovScreen->ForceRepaint();
        return;
    }
    if (bStretch) {
        fitted = frame.scaled(w * m, h * m, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        // Cropped before it is magnified, so the limit counts in dots: a 100 x 20 frame on 96 x 24
        // at magnification 2 becomes 96 x 20, then 192 x 40.
        fitted = frame.copy(0, 0, std::min(w, frame.width()), std::min(h, frame.height()));
        fitted = fitted.scaled(fitted.width() * m, fitted.height() * m, Qt::IgnoreAspectRatio,
                               Qt::FastTransformation);
    }
    if (m_PicConverter) m_PicConverter->setImage(fitted);
    if (m_MovScreen) m_MovScreen->setImage(fitted);
}

void classMovieCreator::ShowAppearEffectOnCurrentFrame(int32_t lEffect, int32_t lDelay,
                                                       int32_t lGrain) {
    if (!m_MovScreen) return;
    m_MovScreen->AutoRedraw(false);
    // Makes the transition start from black, so the current frame appears out of nothing.
    m_MovScreen->BackErase = true;
    m_MovScreen->PaintEffect = lEffect;
    m_MovScreen->EffectDelay = lDelay;
    m_MovScreen->EffectGrain = lGrain;
    m_MovScreen->ForceRepaint();
    // Back to no effect, so that later repaints show their image at once.
    m_MovScreen->PaintEffect = 0;
    m_MovScreen->AutoRedraw(true);
}

void classMovieCreator::ShowDisAppearEffectOnCurrentFrame(int32_t lEffect, int32_t lDelay,
                                                          int32_t lGrain) {
    if (!m_MovScreen) return;
    m_MovScreen->AutoRedraw(false);
    m_MovScreen->BackErase = false;
    m_MovScreen->PaintEffect = lEffect;
    m_MovScreen->EffectDelay = lDelay;
    m_MovScreen->EffectGrain = lGrain;
    // The black image is what the transition leads to. Automatic repaint is off by now, or the
    // screen would turn black before the first step.
    m_MovScreen->CreateBitmap(m_MovScreen->ScaleWidth(), m_MovScreen->ScaleHeight());
    m_MovScreen->ForceRepaint();
    m_MovScreen->PaintEffect = 0;
}

void classMovieCreator::ShowAppearOnFrame(int16_t iFrame, int32_t lEffect, int32_t lDelay,
                                          int32_t lGrain) {
    if (m_MovScreen) m_MovScreen->AutoRedraw(false);
    RenderFrame(iFrame, m_Stretch);
    ShowAppearEffectOnCurrentFrame(lEffect, lDelay, lGrain);
}

void classMovieCreator::CloseMovie() {
    // Playback is told to end before the reader closes, so it asks for no further frame after its
    // wait.
    playing_ = false;
    waits_->wake();
    reader_.close();
    frameCount_ = 0;
    if (m_MovScreen) m_MovScreen->clearImage();
    bLoaded = false;
}

}  // namespace lumi
