// Still frames with their entry effects and the exit effects: the picture is
// built on the screen picture with its repaint off, then brought on or taken
// off strip by strip (rectangle copies between the screen, work and backup
// pictures), by brightness steps, or through a transition.

#include <QPainter>
#include <algorithm>

#include "converter/classPlayOrderList.h"
#include "platform/Numbers.h"
#include "platform/Rtf.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/Renderer.h"
#include "preview/PreviewEngine.h"

namespace lumi {

namespace {

int half(int v, int d) { return static_cast<int>(roundHalfEven(static_cast<double>(v) / d)); }

constexpr int kNone = -1;     // no delay computed / saved grain
constexpr int kChecker = -2;  // 7 x (m - 1) + 20
constexpr int kTwinkle = -3;  // 7 x (m - 1) + 12 (entry), the same for the exit

struct EffectRow {
    int32_t effect;
    int32_t delay;
    int32_t grain;
};

struct CodeRow {
    int32_t code;
    EffectRow row;
};

// Entry codes: transition, delay before speed scaling, grain.
constexpr CodeRow kEntryRows[] = {
    {0, {0, 0, 5}},          {5, {2060, 5, 25}},
    {10, {2060, 5, 25}},     {114, {12005, 22, kChecker}},
    {115, {2002, 37, 3}},    {116, {5025, 7, 2}},
    {119, {14002, 25, 14}},  {121, {0, 5, 25}},
    {122, {11003, 50, 16}},  {124, {0, 5, 25}},
    {125, {0, 5, 25}},       {126, {0, 5, 25}},
    {127, {0, 5, 25}},       {128, {0, 5, 25}},
    {129, {0, 5, 25}},       {1000, {1000, 0, 5}},
    {5000, {5000, 38, 5}},   {5001, {5001, 38, 5}},
    {5002, {5002, 20, 5}},   {5003, {5003, 20, 5}},
    {11006, {2111, 3, 250}}, {12005, {12005, 5, kTwinkle}},
};

// Exit codes, the same way.
constexpr CodeRow kExitRows[] = {
    {10, {2111, 5, 25}},       {114, {12005, 22, kChecker}},
    {115, {2002, 37, 3}},      {116, {5025, 7, 2}},
    {119, {14002, 25, 14}},    {121, {11004, 30, 16}},
    {122, {11002, 50, 16}},    {123, {6009, 55, 2}},
    {124, {0, 5, 25}},         {125, {0, 5, 25}},
    {126, {0, 5, 25}},         {128, {0, 5, 25}},
    {129, {0, 5, 25}},         {217, {6009, 150, 14}},
    {218, {6008, 45, 2}},      {2000, {2000, 5, kNone}},
    {5000, {5000, 38, kNone}}, {5001, {5001, 38, kNone}},
    {5002, {5002, 20, kNone}}, {5003, {5003, 20, kNone}},
    {11006, {0, 0, 250}},      {12005, {12005, 5, kTwinkle}},
};

template <size_t N>
EffectRow rowOf(const CodeRow (&table)[N], int32_t code) {
    for (const auto& r : table)
        if (r.code == code) return r.row;
    return {0, kNone, kNone};
}

player::Frame dotsOfPicture(player::Renderer& r, const QImage& picture, int m);
QImage pictureOfDots(const player::Renderer& r, const player::Frame& f, int m);

EffectRow entryRow(int32_t code) { return rowOf(kEntryRows, code); }
EffectRow exitRow(int32_t code) { return rowOf(kExitRows, code); }

}  // namespace

// The display's entry effect of a frame as a send gives it (a jump when it
// has none) and its exit effect (0: none, 2: a jump off).
int PreviewEngine::displayEntryCode(int32_t code) {
    const int display = player::EntryCodeOfProtocolEffect(
        PrefixCodeForEffect(static_cast<int16_t>(std::clamp<int32_t>(code, -32768, 32767))));
    return display == 0 ? 1 : display;
}

int PreviewEngine::displayExitCode(int32_t code) {
    return player::ExitCodeOfProtocolEffect(
        SuffixCodeForEffect(static_cast<int16_t>(std::clamp<int32_t>(code, -32768, 32767))));
}

// The hand-drawn stages, on the engine's three pictures.
class PreviewEffects {
  public:
    explicit PreviewEffects(PreviewEngine& e)
        : e_(e),
          s_(e.screen_),
          w_(e.work_),
          b_(e.backup_),
          W(e.dispW_),
          H(e.dispH_),
          WT(e.dispW_ * e.twipsPerPixelX),
          HT(e.dispH_ * e.twipsPerPixelY) {}

    bool stop() const { return e_.stopRequested_; }
    void wait(int ms) { e_.WaitScaled(ms); }
    void refresh() { s_.ForceRepaint(); }
    void show() {
        if (s_.AutoRepaint())
            s_.ForceRepaint();
        else
            s_.AutoRepaint(true);
    }
    void fromScreen(int dx, int dy, int w, int h, int sx, int sy) {
        blt(s_, dx, dy, w, h, s_, sx, sy);
    }
    void fromWork(int dx, int dy, int w, int h, int sx, int sy, RasterOp op = RasterOp::Copy) {
        blt(s_, dx, dy, w, h, w_, sx, sy, op);
    }
    void fullCopy() { fromWork(0, 0, WT, HT, 0, 0); }
    void prepareFromBackup() {
        w_.setBitmap(s_);
        s_.setBitmap(b_);
        s_.AutoRepaint(true);
    }
    void prepareInPlace() {
        w_.setBitmap(s_);
        s_.AutoRepaint(true);
    }
    void blankWork() {
        w_.clearBitmap();
        w_.CreateBitmap(s_.ScaleWidth(), s_.ScaleHeight());
    }

    // ---- entry ----
    // Venetian Blinds On as the display draws it: eight steps, each bringing
    // on one dot row in every band of eight, counted from the bottom.
    void blindsOn() {
        const int rows = e_.dotsH_, m = std::max(1, H / std::max(1, rows));
        const int area = e_.dotsW_ * rows;
        const int step = (area <= 1024    ? 18
                          : area <= 2048  ? 16
                          : area <= 4096  ? 14
                          : area <= 6144  ? 12
                          : area <= 8192  ? 8
                          : area <= 12288 ? 6
                          : area <= 16384 ? 4
                                          : 2) +
                         70;
        for (int k = 0; k < 8 && !stop(); ++k) {
            for (int r = k; r < rows; r += 8) {
                const int y = (rows - 1 - r) * m;
                fromWork(0, y, W, m, 0, y);
            }
            show();
            wait(step);
        }
        fullCopy();
        show();
    }

    void wipe() {
        for (int c = 1; c <= half(W, 2) && !stop(); ++c) {
            for (int r = 1; r <= half(H, 2); ++r)
                fromWork((c - 1) * 2, (r - 1) * 2, 2, 2, (c - 1) * 2, (r - 1) * 2);
            show();
            wait(10);
        }
        fullCopy();
        show();
    }

    void columns(int cw, bool entry) {
        const int ch = 2;
        for (int r = 1; r <= half(H, 2) && !stop(); ++r) {
            for (int c = 1; c <= half(W, cw); ++c) {
                const int x = (c - 1) * cw;
                if (c % 2 == 1) {
                    fromScreen(x, 0, cw, HT - ch, x, ch);
                    fromWork(x, H - ch, cw, ch, x, (r - 1) * ch);
                } else {
                    fromScreen(x, ch, cw, HT - ch, x, 0);
                    fromWork(x, 0, cw, ch, x, entry ? H - r * ch : (r - 1) * ch);
                }
            }
            show();
            wait(10);
        }
        if (entry) {
            fullCopy();
            show();
        }
    }

    void rows(bool entry) {
        const int cw = 2, ch = 2;
        for (int c = 1; c <= half(W, 2) && !stop(); ++c) {
            for (int r = 1; r <= half(H, 2); ++r) {
                const int y = (r - 1) * ch;
                if (r % 2 == 1) {
                    fromScreen(0, y, WT - cw, ch, cw, y);
                    fromWork(W - cw, y, cw, ch, (c - 1) * cw, y);
                } else {
                    fromScreen(cw, y, WT - cw, ch, 0, y);
                    fromWork(0, y, cw, ch, entry ? W - c * cw : (c - 1) * cw, y);
                }
            }
            show();
            wait(10);
        }
        if (entry) {
            fullCopy();
            show();
        }
    }

    void shoot(bool entry) {
        int counter = 0;
        for (int p = 1; p <= 8 && !stop(); ++p) {
            for (int c = 1; c <= half(W, 2) && !stop(); ++c) {
                for (int r = p; r <= half(H, 2); r += 8)
                    fromWork((c - 1) * 2, (r - 1) * 2, 2, 2, (c - 1) * 2, (r - 1) * 2);
                if (++counter > 7) {
                    counter = 0;
                    show();
                    wait(20);
                }
            }
            refresh();
            wait(10);
        }
        if (entry) {
            fullCopy();
            show();
        }
    }

    void lineWipe(bool entry) {
        // An entry also slides the partial band at the bottom in.
        const int bands = entry ? (H + 15) / 16 : half(H, 16);
        for (int r = 1; r <= bands && !stop(); ++r) {
            const int y = (r - 1) * 16;
            for (int c = 1; c <= half(W, 2) && !stop(); ++c) {
                fromScreen(0, y, WT - 2, 16, 2, y);
                fromWork(W - 2, y, 2, 16, (c - 1) * 2, y);
                if (entry) {
                    refresh();
                    wait(1);
                } else {
                    show();
                    wait(10);
                }
            }
        }
        if (entry) closeEntry();
    }

    // The bands end short of the whole new picture on a display whose width
    // they do not divide: an entry that ran to its end shows the whole new
    // picture, as the display does.
    void closeEntry() {
        if (stop()) return;
        fullCopy();
        refresh();
    }

    void barrelVertical(bool entry) {
        const int ch = 2;
        const int up[3] = {H, H, half(H, 2)};
        for (int n : up) {
            for (int i = 1; i <= half(n, ch) && !stop(); ++i) {
                fromScreen(0, 0, WT, HT - ch, 0, ch);
                fromWork(0, H - ch, WT, ch * i, 0, (i - 1) * ch);
                refresh();
                wait(1);
            }
        }
        const int down[4] = {half(H, 2), H, H, H};
        const int passes = entry ? 3 : 4;
        for (int p = 0; p < passes; ++p) {
            if (p == 3) blankWork();
            const int n = down[p];
            const int from = entry ? half(n, ch) - 1 : half(n, ch);
            const int to = entry ? 0 : 1;
            for (int i = from; i >= to && !stop(); --i) {
                fromScreen(0, ch, WT, HT - ch, 0, 0);
                fromWork(0, 0, WT, HT - (i - 1) * ch, 0, ch * i);
                refresh();
                wait(1);
            }
        }
    }

    void barrelHorizontal(bool entry) {
        const int cw = 2;
        const int left[3] = {W, W, half(W, 2)};
        for (int n : left) {
            for (int i = 1; i <= half(n, cw) && !stop(); ++i) {
                fromScreen(0, 0, WT - cw, HT, cw, 0);
                fromWork(W - cw, 0, cw * i, HT, (i - 1) * cw, 0);
                refresh();
                wait(1);
            }
        }
        const int right[4] = {half(W, 2), W, W, W};
        const int passes = entry ? 3 : 4;
        for (int p = 0; p < passes; ++p) {
            if (p == 3) blankWork();
            for (int i = half(right[p], cw); i >= 1 && !stop(); --i) {
                fromScreen(cw, 0, WT - cw, HT, 0, 0);
                fromWork(0, 0, cw * i, HT, (i - 1) * cw, 0);
                refresh();
                wait(1);
            }
        }
    }

    // Display line j of band k (k = 8, 16, ...): rows 2 (k - 8 + j).
    int lineY(int k, int j) const { return 2 * (k - 8 + j); }
    template <typename F>
    void eachBand(F f) {
        for (int k = 8; k <= half(H, 2); k += 8) f(k);
    }

    // Line L - 1 of the work picture falls in from the top of every band.
    void dropIn(bool waits) {
        for (int L = 8; L >= 1 && !stop(); --L) {
            for (int u = 1; u <= L && !stop(); ++u) {
                eachBand([&](int k) {
                    fromWork(0, lineY(k, u - 1), WT, 2, 0, lineY(k, L - 1));
                    refresh();
                });
                refresh();
                if (waits) wait(25);
                if (u < L)
                    eachBand([&](int k) {
                        fromWork(0, lineY(k, u - 1), WT, 2, 0, lineY(k, L - 1), RasterOp::Erase);
                    });
                refresh();
                if (waits) wait(1);
            }
            refresh();
            if (waits) wait(50);
        }
    }

    void lineDropOut() {
        for (int L = 8; L >= 1 && !stop(); --L) {
            for (int u = L; u <= 8 && !stop(); ++u) {
                if (u == 8) {
                    eachBand([&](int k) {
                        fromWork(0, lineY(k, 7), WT, 2, 0, lineY(k, L - 1), RasterOp::Erase);
                    });
                    refresh();
                } else {
                    eachBand([&](int k) { fromScreen(0, lineY(k, u), WT, 2, 0, lineY(k, u - 1)); });
                    refresh();
                    wait(10);
                    eachBand([&](int k) {
                        fromWork(0, lineY(k, u - 1), WT, 2, 0, lineY(k, L - 1), RasterOp::Erase);
                    });
                    refresh();
                    wait(10);
                }
                refresh();
                wait(1);
            }
            refresh();
            wait(50);
        }
        fullCopy();
        show();
    }

    // One set of the running border: a black frame 3 pixels wide over the
    // border area, then eight dotted red lines.
    void borderSet(const int (&lines)[8][4], int waitAfter) {
        s_.DrawPenWidth = 3;
        s_.DrawPenColor = 0;
        s_.DrawMode = 1;
        s_.DrawRectangle(1, 1, W - 3, H - 3);
        s_.AutoRepaint(true);
        wait(10);
        s_.DrawPenWidth = 1;
        s_.DrawPenColor = 255;
        s_.DrawMode = 13;
        s_.DrawPenStyle = 2;
        for (const auto& l : lines) s_.DrawLine(l[0], l[1], l[2], l[3]);
        s_.AutoRepaint(true);
        wait(waitAfter);
    }

    // The running dotted double border, 17 times; a stop ends it after the run under way.
    void borderRuns() {
        const int first[8][4] = {
            {1, 1, W - 3, 1}, {1, 2, W - 3, 2}, {1, H - 3, W - 3, H - 3}, {1, H - 4, W - 3, H - 4},
            {1, 1, 1, H - 3}, {2, 1, 2, H - 3}, {W - 3, 1, W - 3, H - 3}, {W - 4, 1, W - 4, H - 3}};
        // The second set starts 3 pixels further along each edge.
        const int second[8][4] = {
            {4, 1, W - 4, 1}, {4, 2, W - 4, 2}, {4, H - 3, W - 1, H - 3}, {4, H - 4, W - 1, H - 4},
            {1, 4, 1, H - 4}, {2, 4, 2, H - 4}, {W - 3, 4, W - 3, H - 4}, {W - 4, 4, W - 4, H - 4}};
        for (int run = 0; run < 17 && !stop(); ++run) {
            s_.DrawPenStyle = 2;
            s_.DrawFillStyle = 1;
            s_.DrawPersistence = true;
            borderSet(first, 150);
            borderSet(second, 150);
        }
        s_.DrawPenStyle = 0;
    }

    void borderOn() {
        // The border leaves the pen drawing black; what is drawn afterwards
        // in this window (an inverse line's cells) draws with the pen as it was.
        struct Pen {
            PreviewSurface& s;
            int32_t style = s.DrawPenStyle, width = s.DrawPenWidth, mode = s.DrawMode;
            Color colour = s.DrawPenColor;
            ~Pen() {
                s.DrawPenStyle = style;
                s.DrawPenWidth = width;
                s.DrawMode = mode;
                s.DrawPenColor = colour;
            }
        } keep{s_};
        s_.DrawPenStyle = 0;
        s_.DrawPenWidth = 4;
        s_.DrawPenColor = 255;
        s_.DrawMode = 13;
        s_.DrawFillStyle = 1;
        s_.DrawPersistence = true;
        s_.DrawRectangle(2, 2, W - 4, H - 4);
        s_.DrawRectangle(8, 8, W - 15, H - 15);
        s_.DrawPenWidth = 2;
        s_.DrawPenColor = 0;
        s_.DrawMode = 1;
        s_.DrawRectangle(5, 5, W - 9, H - 9);
        s_.AutoRepaint(true);
    }

  private:
    PreviewEngine& e_;
    PreviewSurface& s_;
    PreviewSurface& w_;
    PreviewSurface& b_;

  public:
    const int W, H, WT, HT;
};

void PreviewEngine::showPictureOnScreen(DispPicEngine& pic, const std::string& file) {
    // The send packs the picture of a picture frame into a native frame.
    if (const int32_t type = frames_->FrameType(); threeBitPictures() && (type == 1 || type == 3)) {
        const QImage packed = nativePicture(file, pic.Stretch);
        if (!packed.isNull()) screen_.setBitmap(packed);
        return;
    }
    (void)pic.LoadPicture(file);
    if (!pic.ShowPicture(file, false)) return;
    const QImage& dots = pic.screen().image();
    if (dots.size() == QSize(dispW_, dispH_)) {
        screen_.setBitmap(dots);
        return;
    }
    // A cropped picture smaller than the display: the display shows black
    // around it, whatever was there before.
    PreviewSurface picture;
    picture.setBitmap(dots);
    screen_.CreateBitmap(dispW_, dispH_);
    blt(screen_, 0, 0, dispW_, dispH_, picture, 0, 0);
}

void PreviewEngine::ShowStillFrame(int16_t iFrame) {
    if (!playing_) return;
    if (paused_) WaitWhilePaused();
    frames_->CurrentFrame(iFrame);
    cmdBlinking_ = false;
    keepMovieLastPicture();
    const bool hadBitmap = screen_.hasBitmap();
    if (hadBitmap) backup_.setBitmap(screen_);
    screen_.PaintEffect = 0;
    const bool leave = toUpper(frames_->commandfile()).ends_with("LEAVE.CMD");
    if ((!leave && !frames_->OverlayFrame()) || iFrame == 1) screen_.clearBitmap();
    // Sent as an overlay text: drawn over the frame before it, composed.
    // Composed itself under the next overlay text, it is drawn over the same picture.
    const bool overText = !underlay_.isNull() && frames_->FrameType() == 2;
    if (overText) screen_.setBitmap(underlay_);
    screen_.AutoRepaint(false);
    if (!screen_.hasBitmap()) {
        screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
        if (!hadBitmap) backup_.setBitmap(screen_);
    }
    work_.clearBitmap();
    work_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    movieShown_ = false;
    dispPic_.ShowLoading = false;
    dispPic_.QuickView = false;
    dispPic_.Stretch = frames_->PictureFileDisplay() == 0;
    if (!dispPic_.Stretch) movie_.m_Stretch = false;
    const std::string picture = trim(frames_->PicturefileName());
    if (!leave && !picture.empty()) {
        showPictureOnScreen(dispPic_, frames_->PicturefileName());
        work_.setBitmap(screen_);
        screen_.setBitmap(backup_);
        if (!screen_.hasBitmap()) screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
        blt(screen_, 0, 0, dispW_ * twipsPerPixelX, dispH_ * twipsPerPixelY, work_, 0, 0);
    }
    frames_->CurrentFrame(iFrame);
    const int32_t type = frames_->FrameType();
    const QImage base = screen_.hasBitmap() ? screen_.bitmap() : QImage();
    if (type == 2 || type == 3) DrawFrameText(iFrame);
    frames_->CurrentFrame(iFrame);
    // A blinking line over a still picture blinks too: the display draws the
    // frame's text over its picture in both phases.
    if ((type == 2 || type == 3) && !markMovie()) setUpLineBlink(iFrame, base);
    // Composed under the next frame's overlay text: not shown; the display
    // still shows what it showed.
    if (composing_) {
        composed_ = screen_.bitmap();
        composedEntry_ = overText ? underlayEntry_ : displayEntryCode(frames_->PrefixCode());
        screen_.setBitmap(backup_);
        screen_.PaintEffect = 0;
        return;
    }
    // An overlay text over a composed frame comes on with that frame's entry;
    // drawn again in its hold, at once.
    if (overText && !redrawing_) {
        runDisplayEffect(overlayTextEntry(iFrame), true,
                         backup_.hasBitmap() ? backup_.bitmap() : QImage());
        return;
    }
    // A picture comes on as the display brings a picture entry on; a
    // picture-and-text frame's picture is composed with its text first, and
    // the two come on together with the frame's effect.
    if (const int display = displayEntryCode(frames_->PrefixCode());
        displayEffects() && singleFrameMode_ == 0 && !redrawing_ && (type == 1 || type == 3) &&
        !base.isNull()) {
        runDisplayEffect(display, true, backup_.hasBitmap() ? backup_.bitmap() : QImage());
        return;
    }
    // A text frame comes on as the display brings its text entry on; one
    // the display only jumps on is shown at once.
    if (const int display = displayEntryCode(frames_->PrefixCode());
        displayEffects() && type == 2 && display != 1 && display != 19) {
        runDisplayEffect(display, true, backup_.hasBitmap() ? backup_.bitmap() : QImage());
        if (singleFrameMode_ != 0) writeCacheFile(iFrame);
        return;
    }

    const int32_t savedGrain = screen_.EffectGrain;
    const int32_t savedIntensity = screen_.PaintIntensity;
    const int32_t code = frames_->PrefixCode();
    const int32_t m = effectiveMagnification();
    int32_t tGrain = savedGrain;
    int32_t low = savedIntensity;
    int pulses = 0;

    PreviewEffects fx(*this);
    switch (code) {
        case 2000:
            fx.prepareFromBackup();
            fx.wipe();
            break;
        case 117:
            fx.prepareFromBackup();
            fx.columns(16, true);
            break;
        case 123:
            fx.prepareFromBackup();
            fx.columns(2, true);
            break;
        case 121:
            fx.prepareFromBackup();
            fx.blindsOn();
            break;
        case 118:
            fx.prepareFromBackup();
            fx.rows(true);
            break;
        case 120:
            fx.prepareFromBackup();
            fx.shoot(true);
            break;
        case 126:
            fx.prepareFromBackup();
            fx.lineWipe(true);
            break;
        case 128:
            fx.prepareInPlace();
            fx.barrelVertical(true);
            break;
        case 129:
            fx.prepareInPlace();
            fx.barrelHorizontal(true);
            break;
        case 10000:
            fx.prepareFromBackup();
            fx.dropIn(true);
            fx.fullCopy();
            fx.show();
            break;
        case 124:
            pulses = 5;
            low = savedIntensity - 400;
            break;
        case 11006:
            pulses = 1;
            low = savedIntensity - 600;
            break;
        default:
            break;
    }
    const EffectRow row = entryRow(code);
    int32_t tDelay = 0;
    if (row.delay != kNone) {
        if (older())
            tDelay = row.delay;
        else
            tDelay = static_cast<int32_t>(MyInterval(row.delay));
    }
    if (row.grain == kChecker)
        tGrain = older() ? 20 : 7 * (m - 1) + 20;
    else if (row.grain == kTwinkle)
        tGrain = older() ? 12 : 7 * (m - 1) + 12;
    else if (row.grain != kNone &&
             !(older() && (code == 0 || code == 1000 || (code >= 5000 && code <= 5003))))
        tGrain = row.grain;

    screen_.PaintEffect = row.effect;
    screen_.PaintIntensity = low;
    screen_.EffectDelay = tDelay;
    screen_.EffectGrain = tGrain;
    if (low != savedIntensity) {
        int32_t c = low - 1;
        for (int pass = 0; pass < std::max(pulses, 1) && !stopRequested_; ++pass) {
            for (; c >= low && !stopRequested_; c -= 100) {
                screen_.PaintIntensity = c;
                screen_.AutoRepaint(true);
                WaitScaled(100);
            }
            for (c = low; c <= savedIntensity && !stopRequested_; c += 100) {
                screen_.PaintIntensity = c;
                screen_.AutoRepaint(true);
                WaitScaled(100);
            }
        }
    }
    if (code == 125 || code == 127) {
        const QImage built = screen_.bitmap();
        if (code == 125)
            fx.borderRuns();
        else
            fx.borderOn();
        if (!stopRequested_) {
            // The display's end picture: the new picture with its border.
            screen_.setBitmap(built);
            drawDisplayBorder(code == 125);
            screen_.AutoRepaint(true);
        }
    } else {
        screen_.AutoRepaint(true);
    }
    screen_.AutoRepaint(false);
    screen_.PaintEffect = 0;
    screen_.EffectGrain = savedGrain;
    screen_.PaintIntensity = savedIntensity;
    // The display jumps the frame on (its only effect left for this path).
    if (!scrollJoined_) waitDisplayJump();
    if (singleFrameMode_ != 0) writeCacheFile(iFrame);
}

// The border the display leaves: for the marquee a one-dot border of
// alternating white and black dots in the phase it ends on, else a white
// double frame two dots wide, one dot in from the outer one.
void PreviewEngine::drawDisplayBorder(bool marquee) {
    if (!screen_.hasBitmap()) return;
    const int w = dotsW_, h = dotsH_, m = std::max(1, effectiveMagnification());
    QPainter p(&screen_.bitmap());
    auto dot = [&](int x, int y, bool white) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            p.fillRect(x * m, y * m, m, m, white ? Qt::white : Qt::black);
    };
    if (marquee) {
        for (int x = 0; x < w; ++x)
            for (int y : {0, h - 1}) dot(x, y, x % 2 != 0);
        for (int y = 0; y < h; ++y)
            for (int x : {0, w - 1}) dot(x, y, y % 2 != 0);
        return;
    }
    for (int x = 0; x < w; ++x)
        for (int y : {0, 1, h - 2, h - 1}) dot(x, y, true);
    for (int y = 0; y < h; ++y)
        for (int x : {0, 1, w - 2, w - 1}) dot(x, y, true);
    for (int x = 3; x <= w - 4; ++x)
        for (int y : {3, 4, h - 5, h - 4}) dot(x, y, true);
    for (int y = 3; y <= h - 4; ++y)
        for (int x : {3, 4, w - 5, w - 4}) dot(x, y, true);
}

void PreviewEngine::ShowExitEffect(int16_t iFrame) {
    if (!playing_) return;
    if (paused_) WaitWhilePaused();
    frames_->CurrentFrame(iFrame);
    const int32_t code = frames_->SuffixCode();
    if (code == 0) return;
    // A send to a display that plays sounds gives a frame with a sound no
    // exit effect: its picture stays.
    if (!older() && !trim(frames_->AudioFile()).empty() &&
        IsSignRZ4(static_cast<int16_t>(Val(displays_.DisplayType()))))
        return;
    // A code the send gives the display as no exit: the picture stays on
    // and the next frame comes over it.
    if (!older() && displayExitCode(code) == 0) return;
    // A frame leaves as the display's entry of it leaves; one the display
    // only jumps off goes black at once.
    const int32_t type = frames_->FrameType();
    if (const int display = displayExitCode(code);
        displayEffects() && type >= 1 && type <= 4 && display != 0 && display != 2) {
        runDisplayEffect(display, false, screen_.hasBitmap() ? screen_.bitmap() : QImage());
        return;
    }
    work_.clearBitmap();
    work_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    const int32_t savedGrain = screen_.EffectGrain;
    const int32_t savedIntensity = screen_.PaintIntensity;
    const int32_t m = effectiveMagnification();
    int pulses = 0;
    if (!screen_.hasBitmap()) screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    // The display's marquee exit ends on the picture it took off, with the
    // border it ran; a size change during the effect has dropped it.
    const QImage shown = code == 125 ? screen_.bitmap() : QImage();

    PreviewEffects fx(*this);
    switch (code) {
        case 10000:
            fx.lineDropOut();
            break;
        case 2000:
            fx.wipe();
            break;
        case 117:
            fx.columns(16, false);
            break;
        case 123:
            fx.columns(2, false);
            break;
        case 118:
            fx.rows(false);
            break;
        case 120:
            fx.shoot(false);
            break;
        case 126:
            fx.lineWipe(false);
            break;
        case 128:
            fx.prepareInPlace();
            fx.barrelVertical(false);
            break;
        case 129:
            fx.prepareInPlace();
            fx.barrelHorizontal(false);
            break;
        case 125: {
            fx.borderRuns();
            const int32_t type = frames_->FrameType();
            if (type == 2 || type == 3) {
                DrawFrameText(iFrame);
                frames_->CurrentFrame(iFrame);
                screen_.PaintEffect = 0;
                screen_.AutoRepaint(true);
            }
            work_.setBitmap(screen_);
            screen_.setBitmap(backup_);
            if (!screen_.hasBitmap())
                screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
            screen_.AutoRepaint(true);
            fx.dropIn(true);
            fx.fullCopy();
            fx.show();
            break;
        }
        case 11006:
            pulses = 1;
            break;
        case 124:
            pulses = 5;
            break;
        default:
            break;
    }
    if (pulses > 0) {
        screen_.PaintIntensity = 0;
        screen_.PaintEffect = 2111;
        screen_.EffectDelay = older() ? 3 : static_cast<int32_t>(MyInterval(3));
        screen_.EffectGrain = 250;
        if (savedIntensity != -500) {
            int32_t c = 0;
            for (int pass = 0; pass < pulses && !stopRequested_; ++pass) {
                for (; c <= -100 && !stopRequested_; c += 100) {
                    screen_.PaintIntensity = c;
                    screen_.AutoRepaint(true);
                    WaitScaled(100);
                }
                for (c = -100; c >= -500 && !stopRequested_; c -= 100) {
                    screen_.PaintIntensity = c;
                    screen_.AutoRepaint(true);
                    WaitScaled(100);
                }
            }
        }
    }
    screen_.AutoRepaint(false);
    screen_.DrawPenColor = 0;
    screen_.DrawFillColor = 0;
    screen_.DrawFillStyle = 0;
    if (code == 125 && !stopRequested_ && screen_.hasBitmap() &&
        shown.size() == screen_.bitmap().size()) {
        screen_.setBitmap(shown);
        drawDisplayBorder(true);
    } else {
        screen_.DrawRectangle(0, 0, screen_.ScaleWidth(), screen_.ScaleHeight());
    }
    frames_->CurrentFrame(iFrame);
    // The display jumps the frame off, or keeps it (no wait).
    const bool jumpOff = displayExitCode(code) == 2;
    if (frames_->SuffixCode() == 20001) {
        // The display jumps the loop's last frame off (the send gives it the
        // exit of code 1); the older build leaves the black picture unshown.
        if (jumpOff && displayEffects() && singleFrameMode_ == 0) {
            screen_.PaintEffect = 0;
            screen_.AutoRepaint(true);
            screen_.AutoRepaint(false);
        }
        if (jumpOff) waitDisplayJump();
        return;
    }
    const EffectRow row = exitRow(code);
    int32_t tGrain = pulses > 0 ? 250 : savedGrain;
    int32_t tDelay = 0;
    if (row.delay != kNone)
        tDelay = older() ? row.delay : static_cast<int32_t>(MyInterval(row.delay));
    if (row.grain == kChecker)
        tGrain = older() ? 20 : 7 * (m - 1) + 20;
    else if (row.grain == kTwinkle)
        tGrain = older() ? 7 : 7 * (m - 1) + 12;
    else if (row.grain != kNone)
        tGrain = row.grain;
    screen_.PaintIntensity = 0;
    screen_.PaintEffect = row.effect;
    screen_.EffectDelay = tDelay;
    screen_.EffectGrain = tGrain;
    screen_.AutoRepaint(true);
    screen_.AutoRepaint(false);
    screen_.PaintIntensity = savedIntensity;
    screen_.EffectGrain = savedGrain;
    if (jumpOff) waitDisplayJump();
}

namespace {

player::Frame dotsOfPicture(player::Renderer& r, const QImage& picture, int m) {
    player::Frame f(r.screen.size(), 0);
    if (picture.isNull()) return f;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            if (x * m >= img.width() || y * m >= img.height()) continue;
            const QRgb c = img.pixel(x * m, y * m);
            r.setDot(f, x, y,
                     {static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                      static_cast<std::uint8_t>(qRed(c))});
        }
    return f;
}

QImage pictureOfDots(const player::Renderer& r, const player::Frame& f, int m) {
    QImage img(r.width() * m, r.height() * m, QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int yy = 0; yy < m; ++yy) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y * m + yy));
            for (int x = 0; x < r.width(); ++x) {
                const player::Rgb c = r.dot(f, x, y);
                std::fill_n(line + x * m, m, qRgb(c.r, c.g, c.b));
            }
        }
    return img;
}

}  // namespace

void PreviewEngine::setUpLineBlink(int16_t iFrame, const QImage& base) {
    if (older() || singleFrameMode_ != 0 || !hasBlinkingLine(iFrame)) return;
    // The blinking lines in the display's other phase, shown in turn in the hold.
    const QImage steady = screen_.bitmap();
    screen_.setBitmap(base);
    hideBlinking_ = true;
    DrawFrameText(iFrame);
    hideBlinking_ = false;
    cmdBlink_[0] = steady;
    cmdBlink_[1] = screen_.bitmap();
    cmdBlinking_ = true;
    screen_.setBitmap(steady);
    frames_->CurrentFrame(iFrame);
}

bool PreviewEngine::hasBlinkingLine(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    for (int16_t i = 1; i <= frames_->TotalLinesAllowed(); ++i) {
        frames_->CurrentLineNumber(i);
        if (frames_->Blinking() && !frames_->Scrolling() &&
            !rtfToPlainText(frames_->CurrentLineText()).empty())
            return true;
    }
    return false;
}

// The display's effects need a display of 8 x 8 dots at least.
bool PreviewEngine::displayEffects() const { return !older() && dotsW_ >= 8 && dotsH_ >= 8; }

player::Renderer& PreviewEngine::displayRenderer() {
    if (!effects_) {
        player::RenderHost host;
        host.present = [this](const player::Frame& f) {
            const int now = std::max(1, dispW_ / std::max<int>(1, dotsW_));
            screen_.setBitmap(pictureOfDots(*effects_, f, now));
            screen_.PaintEffect = 0;
            screen_.ForceRepaint();
        };
        host.nowMs = [this] { return effectsMs_; };
        host.sleepMs = [this](int ms) {
            WaitScaled(ms);
            effectsMs_ += ms;
        };
        host.playEnabled = [this] { return !requested(); };
        effects_ = std::make_unique<player::Renderer>(host);
    }
    player::Renderer& r = *effects_;
    if (r.width() != dotsW_ || r.height() != dotsH_) r.resize(dotsW_, dotsH_);
    return r;
}

// As the display's effect engine waits its one step after a jump on or off:
// the step time of the display's area, scaled as the effects' waits are.
void PreviewEngine::waitDisplayJump() {
    if (!displayEffects() || singleFrameMode_ != 0 || redrawing_) return;
    player::Renderer& r = displayRenderer();
    if (r.SetUpEffect(1) != 0) return;
    r.WaitMs(r.effectStepTime());
}

void PreviewEngine::runDisplayEffect(int code, bool entry, const QImage& from) {
    const int m = std::max(1, dispW_ / std::max<int>(1, dotsW_));
    player::Renderer& r = displayRenderer();
    const QImage target = screen_.hasBitmap() ? screen_.bitmap() : QImage();
    const int32_t savedEffect = screen_.PaintEffect;
    r.screen = dotsOfPicture(r, from, m);
    r.work = entry ? dotsOfPicture(r, target, m) : r.screen;
    // A blinking text's other phase is in the blink frame, as the display
    // draws it before the entry effect; the border effects draw into it.
    const bool phases = entry && cmdBlinking_ && !target.isNull() &&
                        cmdBlink_[0].size() == target.size() &&
                        cmdBlink_[1].size() == target.size();
    r.blink = phases ? dotsOfPicture(r, cmdBlink_[1], m) : r.work;
    if (entry)
        r.RunEntryEffect(code);
    else
        r.RunExitEffect(code);
    if (phases && !requested()) {
        cmdBlink_[0] = pictureOfDots(r, r.work, m);
        cmdBlink_[1] = pictureOfDots(r, r.blink, m);
    }
    // A stop ends the effect with its end picture at once.
    if (requested()) {
        if (entry) {
            r.screen = r.work;
        } else {
            r.FillFrame(r.screen, 0, 0, 0);
        }
    }
    // The magnification may have changed during the effect.
    screen_.setBitmap(pictureOfDots(r, r.screen, std::max(1, dispW_ / std::max<int>(1, dotsW_))));
    screen_.PaintEffect = 0;
    screen_.AutoRepaint(true);
    screen_.AutoRepaint(false);
    screen_.PaintEffect = savedEffect;
}

}  // namespace lumi
