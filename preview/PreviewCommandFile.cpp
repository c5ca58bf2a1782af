// A command-file frame: the file's items walked in order and drawn as the
// display would show them (pictures, text, scrolling strips, and the display
// commands for colour, font, position, alignment, text window, inserted
// values, clearing and delays). Each failing step is reported and the walk
// goes on.

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "messagemaker/translator/clsMMBMPInfo.h"
#include "messagemaker/translator/clsMMCmdInfo.h"
#include "messagemaker/translator/clsMMFrameInfo.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/clsMMTextInfo.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "preview/PreviewEngine.h"

namespace lumi {

class PreviewCommandFile {
  public:
    PreviewCommandFile(PreviewEngine& e, int16_t frame) : e_(e), frame_(frame) {}

    void run();

  private:
    template <typename F>
    void step(F f) {
        try {
            f();
        } catch (const std::exception& ex) {
            e_.raiseError(frame_,
                          "Error in Template CMD # " + std::to_string(item_) + " " + ex.what());
        } catch (...) {
            e_.raiseError(frame_,
                          "Error in Template CMD # " + std::to_string(item_) + " Unknown failure");
        }
    }
    static double number(const std::string& text) {
        auto v = parseNumber(text);
        if (!v) throw std::runtime_error("Type mismatch");
        return *v;
    }
    void clearScreen() { e_.screen_.clearBitmap(); }
    void clearFirst() {
        if (first_) {
            clearScreen();
            first_ = false;
        }
    }
    bool collecting() const { return center_ || centerOnSign_ || right_; }
    int mag() const { return std::max(1, static_cast<int>(e_.fonts_.MagTimes())); }
    int widthOf(const std::string& text) const { return e_.fonts_.TextWidth(text) / mag(); }
    void draw(const std::string& text);
    void closeCenterOnSign();
    void closeCenter();
    void closeRight();
    void lineY() { y_ = absolute_ ? absY_ : line_ * fontH_; }
    void picture(const clsMMBMPInfo& bmp);
    void text(const clsMMTextInfo& t);
    void command(const clsMMCmdInfo& cmd);
    void fontCode(const clsMMCmdInfo& cmd);
    void loadFont();

    PreviewEngine& e_;
    int16_t frame_;
    int item_ = 0;
    std::string pending_;
    // The layout is the display's, in display dots: the position is on the
    // display (the window only bounds alignment), a position code counts in
    // the font's lines and cells, and the window code gives its corners.
    int x_ = 0, y_ = 0, line_ = 0, absY_ = 0;
    bool absolute_ = false;
    int winL_ = 0, winT_ = 0, winR_ = 0, winB_ = 0;
    int fontH_ = 8, cellW_ = 8;
    Color colour_ = 0xFFFFFF;
    int16_t font_ = 0;
    std::string customFont_;
    bool transparent_ = false;
    bool first_ = true;
    bool center_ = false, centerOnSign_ = false, right_ = false, left_ = false;
    size_t nextStrip_ = 1;
};

// The font of the display's font code, with the letters the display's table
// holds; positions count in the display's cells (8, 16 or 24 dots wide).
void PreviewCommandFile::loadFont() {
    e_.loadedLineFont_.clear();
    if (font_ == 12) {
        std::string file = customFont_;
        int32_t w = -1, h = -1;
        (void)e_.fonts_.LoadFont(file, w, h);
        fontH_ = std::max(1, e_.fonts_.FontHeight() / mag());
        cellW_ = std::max(1, e_.fonts_.FontWidth() / mag());
    } else {
        e_.fonts_.LoadFontByNum(font_, 0);
        fontH_ = std::max(1, e_.fonts_.FontHeight() / mag());
        cellW_ = fontH_ <= 8 ? 8 : fontH_ <= 16 ? 16 : 24;
    }
}

void PreviewCommandFile::draw(const std::string& text) {
    PreviewSurface& s = e_.screen_;
    s.DrawFontColor = colour_;
    s.DrawFillColor = colour_;
    s.DrawPenColor = colour_;
    e_.fonts_.FontColor(colour_);
    if (!s.hasBitmap()) s.CreateBitmap(s.ScaleWidth(), s.ScaleHeight());
    loadFont();  // a wait may have let the host change the font engine
    const int m = mag();
    for (char c : text) {
        if (e_.stopRequested_) break;
        // Below the last whole text line the display draws nothing.
        if (line_ >= e_.dotsH_ / fontH_ && !absolute_) break;
        const std::string ch(1, c);
        // The display puts a letter's first dot column at the position;
        // DrawLetter puts it one dot further right.
        (void)e_.fonts_.DrawLetter(ch, s, static_cast<float>((x_ - 1) * m),
                                   static_cast<float>(y_ * m), !transparent_);
        const int w = widthOf(ch);
        // The display clears the column after a letter whose width is not
        // a whole number of 8-dot slices; the next letter draws over it.
        if (!transparent_ && w % 8 != 0) {
            QPainter p(&s.bitmap());
            p.fillRect((x_ + w) * m, y_ * m, m, fontH_ * m, Qt::black);
        }
        x_ += w;
    }
    if (e_.stopRequested_) return;
    s.AutoRepaint(true);
    s.ForceRepaint();
    s.AutoRepaint(false);
}

// Centred across the window when it fits, else left and centred down; then
// the position goes back to the window's corner.
void PreviewCommandFile::closeCenterOnSign() {
    const std::string t = pending_;
    pending_.clear();
    centerOnSign_ = false;
    x_ = winL_;
    y_ = winT_;
    const int w = widthOf(t);
    const int ww = winR_ - winL_ + 1, wh = winB_ - winT_ + 1;
    if (w > 0 && w <= ww)
        x_ = winL_ + (ww - w) / 2;
    else if (wh >= fontH_ + 2)
        y_ = winT_ + (wh - fontH_) / 2;
    absolute_ = true;
    absY_ = y_;
    draw(t);
    x_ = winL_;
    y_ = winT_;
    line_ = y_ / fontH_;
}

void PreviewCommandFile::closeCenter() {
    const std::string t = pending_;
    pending_.clear();
    center_ = false;
    x_ = winL_;
    const int w = widthOf(t);
    if (w > 0 && w <= winR_ - winL_ + 1) x_ = winL_ + (winR_ - winL_ + 1 - w) / 2;
    draw(t);
    x_ = winL_;
}

void PreviewCommandFile::closeRight() {
    const std::string t = pending_;
    pending_.clear();
    right_ = false;
    const int w = widthOf(t);
    if (w < e_.dotsW_) x_ = winR_ - w + 1;
    draw(t);
    x_ = winL_;
}

void PreviewCommandFile::picture(const clsMMBMPInfo& bmp) {
    PreviewSurface& s = e_.screen_;
    clearFirst();
    const bool none = !s.hasBitmap();
    if (!none) e_.backup_.setBitmap(s);
    s.PaintEffect = 0;
    s.AutoRepaint(false);
    if (!s.hasBitmap()) s.CreateBitmap(s.ScaleWidth(), s.ScaleHeight());
    // The picture is turned into display dots at its own size, as it is sent
    // (the item's length only cuts the part placed), and magnified like the
    // display.
    DispPicEngine& pic = e_.picTemp_;
    QImageReader reader(QString::fromStdString(bmp.BitmapFile()));
    QSize own = reader.size();
    // A bitmap stored top first gives its height negative here.
    if (!own.isValid() && reader.canRead()) own = reader.read().size();
    pic.DispHeight = own.isValid() ? own.height() : bmp.GetHeight().value_or(e_.dotsH_);
    pic.DispWidth = own.isValid() ? own.width() : bmp.GetWidth().value_or(e_.dotsW_);
    pic.SignType(e_.dispPic_.signType());
    pic.Magnification = e_.dispPic_.Magnification;
    pic.Stretch = true;
    pic.QuickView = false;
    pic.ShowLoading = false;
    if (none) e_.backup_.setBitmap(s);
    e_.work_.clearBitmap();
    e_.work_.CreateBitmap(s.ScaleWidth(), s.ScaleHeight());
    e_.movieShown_ = false;
    if (!trim(bmp.BitmapFile()).empty()) {
        (void)pic.LoadPicture(bmp.BitmapFile());
        QImage dots;
        if (pic.ShowPicture(bmp.BitmapFile(), false)) dots = pic.screen().image();
        if (dots.isNull()) {
            dots = QImage(pic.DispWidth * pic.Magnification, pic.DispHeight * pic.Magnification,
                          QImage::Format_RGB32);
            dots.fill(qRgb(0, 0, 0));
        }
        e_.work_.setBitmap(dots);
        s.setBitmap(e_.backup_);
        // As the display places it: the part from the "from" point, at the
        // "to" point, its size cut at the display's edges.
        const int w = e_.dotsW_, h = e_.dotsH_, m = std::max(1, pic.Magnification);
        auto field = [](const std::string& text, int top) {
            const auto v = parseNumber(text);
            return v && *v >= 0 && *v < top ? static_cast<int>(*v) : 0;
        };
        std::string fx, fy, tx, ty;
        bmp.GetFromPoint(fx, fy);
        bmp.GetToPoint(tx, ty);
        const int dx = field(tx, w), dy = field(ty, h);
        int pw = bmp.GetWidth().value_or(0), ph = bmp.GetHeight().value_or(0);
        if (pw <= 0 || pw >= w) pw = w;
        if (ph <= 0 || ph >= h) ph = h;
        blt(s, dx * m, dy * m, std::min(pw, w - dx) * m, std::min(ph, h - dy) * m, e_.work_,
            field(fx, w) * m, field(fy, h) * m);
    }
    s.AutoRepaint(true);
    s.AutoRepaint(false);
}

void PreviewCommandFile::text(const clsMMTextInfo& t) {
    clearFirst();
    if (collecting()) {
        pending_ += t.GetText();
        return;
    }
    if (t.TextType() == 1) {
        const size_t k = nextStrip_;
        const int m = e_.fonts_.MagTimes();
        const int left = static_cast<int>(number(t.ScrollColumn()) * 8 * m);
        const int top = static_cast<int>(number(t.ScrollRow()) * 8 * m);
        loadFont();
        PreviewStrip& strip = e_.strip(k);
        e_.setupStrip(strip, left, top, e_.dispW_, font_, customFont_, t.GetText());
        strip.width = static_cast<int>(number(t.ScrollLength()) * 8 * m);
        strip.marquee.setControlSize(strip.width, strip.height);
        strip.marquee.ColoredText(t.GetText());
        ++nextStrip_;
        // The drawing position stays where it was.
        return;
    }
    const std::string all = pending_ + t.GetText();
    pending_.clear();
    draw(all);
}

// The display's font codes; any other code leaves the font as it is.
void PreviewCommandFile::fontCode(const clsMMCmdInfo& cmd) {
    const std::string p1 = cmd.CommandParams(1);
    auto v = parseNumber(p1);
    if (v && *v == 3) {
        font_ = 12;
        customFont_ = cmd.CommandParams(2);
    } else {
        static const struct {
            const char* code;
            int16_t font;
        } table[] = {{"0", 0}, {"1", 6}, {"2", 3}, {"4", 8}, {"5", 10}, {"7", 2}, {"8", 5}};
        bool known = false;
        for (const auto& row : table)
            if (p1 == row.code) {
                font_ = row.font;
                known = true;
            }
        if (!known) return;
    }
    loadFont();
    if (!absolute_) lineY();
}

void PreviewCommandFile::command(const clsMMCmdInfo& cmd) {
    const std::string bytes = cmd.GetCommandBytes();
    if (bytes.empty()) return;
    const int code = static_cast<unsigned char>(bytes[0]);
    std::tm now = localNow();
    switch (code) {
        case 2:
            colour_ = 0;
            break;
        case 3:
            pending_ += std::string("20") + char(127) + "C";
            break;
        case 4: {
            static const char* forms[] = {
                "MM/DD/YY",     "mmmm DD, YYYY", "dddd, mmmm DD, YYYY", "mmm DD", "dddd",
                "MMM DD, YYYY", "MMMM DD, YYYY", "DDDD, MMMM DD, YYYY", "DDDD"};
            const std::string p = cmd.CommandParams(1);
            if (p.size() == 1 && p[0] >= '1' && p[0] <= '9')
                pending_ += formatDate(now, forms[p[0] - '1']);
            break;
        }
        case 5:
            if (!centerOnSign_) {
                centerOnSign_ = true;
                x_ = winL_;
                y_ = winT_;
                line_ = y_ / fontH_;
            } else {
                closeCenterOnSign();
            }
            break;
        case 6:
            pending_ += std::string("75") + char(127) + "F";
            break;
        case 7:
            colour_ = 65280;
            break;
        case 10:
            ++line_;
            if (absolute_) absY_ += fontH_;
            lineY();
            break;
        case 13:
            x_ = 0;
            break;
        case 15:
            if (!center_) {
                center_ = true;
                x_ = winL_;
            } else {
                closeCenter();
            }
            break;
        case 22:
            if (!right_)
                right_ = true;
            else
                closeRight();
            break;
        case 21:
            left_ = !left_;
            if (left_) x_ = winL_;
            break;
        case 18:
            colour_ = 255;
            break;
        case 19: {
            // Lines and cells of the font; a row below the last line is
            // passed over, a column past the last cell keeps the column.
            // A row or column that is not a number keeps the line or column.
            int row = line_ + 1, col = e_.dotsW_;
            step([&] { row = static_cast<int>(number(cmd.CommandParams(1))); });
            step([&] { col = static_cast<int>(number(cmd.CommandParams(2))); });
            absolute_ = false;
            row = std::max(row, 1) - 1;
            col = std::max(col, 1) - 1;
            if (row < e_.dotsH_ / fontH_) {
                line_ = row;
                lineY();
                if (col < e_.dotsW_ / cellW_) x_ = col * cellW_;
            }
            break;
        }
        case 20: {
            const int h12 = now.tm_hour % 12 == 0 ? 12 : now.tm_hour % 12;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d:%02d", h12, now.tm_min);
            pending_ += buf;
            break;
        }
        case 25:
            colour_ = 65535;
            break;
        case 28:
            fontCode(cmd);
            break;
        case 29:
            clearScreen();
            break;
        case 30: {
            const int sub = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : -1;
            switch (sub) {
                case 1:
                    if (item_ == 1) first_ = false;
                    break;
                case 2:
                    if (!pending_.empty()) {
                        const std::string t = pending_;
                        pending_.clear();
                        draw(t);
                    }
                    break;
                case 4:
                    // Four characters may still spell a huge number ("9E99").
                    e_.WaitScaled(static_cast<int64_t>(
                        roundHalfEven(std::clamp(Val(cmd.CommandParams(1)), -1e12, 1e12))));
                    break;
                case 7:
                    colour_ = 255;
                    break;
                case 8:
                    colour_ = 65280;
                    break;
                case 9:
                    colour_ = 0xFF0000;
                    break;
                case 10:
                    colour_ = 65535;
                    break;
                case 11:
                    colour_ = 0xFF00FF;
                    break;
                case 14:
                    colour_ = 0xFFFF00;
                    break;
                case 15:
                    colour_ = 0xFFFFFF;
                    break;
                case 17:
                    colour_ = 0;
                    break;
                case 20:
                    pending_ += formatDate(now, "hhnn");
                    break;
                case 88: {
                    int y = 0, x = 0;
                    step([&] { y = static_cast<int>(number(cmd.CommandParams(1))); });
                    step([&] { x = static_cast<int>(number(cmd.CommandParams(2))); });
                    line_ = 0;
                    x_ = x >= 0 && x < e_.dotsW_ ? x : 0;
                    y_ = absY_ = y >= 0 && y < e_.dotsH_ ? y : 0;
                    absolute_ = true;
                    break;
                }
                case 119: {
                    // Left, top, right and bottom in dots, as the display
                    // reads them.
                    double v[4] = {0, 0, 0, 0};
                    for (int k = 0; k < 4; ++k)
                        step([&] { v[k] = number(cmd.CommandParams(k + 1)); });
                    const int w = e_.dotsW_, h = e_.dotsH_;
                    if (v[0] >= 0 && v[0] < w) winL_ = static_cast<int>(v[0]);
                    if (v[1] >= 0 && v[1] < h) winT_ = static_cast<int>(v[1]);
                    winR_ = v[2] < winL_ || v[2] >= w ? w - 1 : static_cast<int>(v[2]);
                    winB_ = v[3] < winT_ || v[3] >= h ? h - 1 : static_cast<int>(v[3]);
                    absolute_ = true;
                    // Line feeds go down from the window's top.
                    absY_ = winT_;
                    x_ = winL_;
                    y_ = winT_;
                    break;
                }
                default:
                    break;
            }
            break;
        }
        case 31:
            transparent_ = true;
            break;
        default:
            break;
    }
}

void PreviewCommandFile::run() {
    e_.movieShown_ = false;
    e_.frames_->CurrentFrame(frame_);
    clsMMFrames file;
    (void)file.LoadFromFile(e_.frames_->commandfile());
    // Full-colour displays start in white, the others in their red.
    const auto type = static_cast<int16_t>(Val(e_.displays_.DisplayType()));
    colour_ = IsSignRZ4(type) || type == 128 ? 0xFFFFFF : 255;
    winR_ = e_.dotsW_ - 1;
    winB_ = e_.dotsH_ - 1;
    loadFont();
    for (auto& s : e_.strips_) s->marquee.TextToScroll("");
    const int16_t total = file.TotalFrames();
    int j = 1;
    for (; j <= total; ++j) {
        if (e_.stopRequested_) break;
        item_ = j;
        auto it = file.GetFrame(static_cast<int16_t>(j));
        if (!it) continue;
        if (it->IsBitmap() && it->BitmapInfo()) step([&] { picture(*it->BitmapInfo()); });
        if (it->IsText() && it->TextInfo()) step([&] { text(*it->TextInfo()); });
        if (it->IsCommand() && it->CmdInfo()) {
            step([&] { command(*it->CmdInfo()); });
            step([&] { clearFirst(); });
        }
        step([&] {
            if (!pending_.empty() && !collecting()) {
                const std::string t = pending_;
                pending_.clear();
                draw(t);
            }
        });
    }
    item_ = j;
    // The display measures an alignment to the end of the text when it is
    // not closed.
    step([&] {
        if (centerOnSign_) closeCenterOnSign();
        if (center_) closeCenter();
        if (right_) closeRight();
    });
    if (e_.singleFrameMode_ == 1 || e_.singleFrameMode_ == 2)
        step([&] {
            if (!e_.screen_.hasBitmap())
                e_.screen_.CreateBitmap(e_.screen_.ScaleWidth(), e_.screen_.ScaleHeight());
            e_.writeCacheFile(frame_);
        });
    step([&] { e_.ScrollLoadedLines(); });
}

void PreviewEngine::ShowCommandFileFrame(int16_t iFrame) {
    PreviewCommandFile(*this, iFrame).run();
}

}  // namespace lumi
