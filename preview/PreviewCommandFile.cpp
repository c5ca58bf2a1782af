// A command-file frame: the file's items walked in order and drawn as the
// display would show them (pictures, text, scrolling strips, and the display
// commands for colour, font, position, alignment, text window, inserted
// values, clearing and delays). Each failing step is reported and the walk
// goes on.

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
    void draw(const std::string& text, int alignment);
    void picture(const clsMMBMPInfo& bmp);
    void text(const clsMMTextInfo& t);
    void command(const clsMMCmdInfo& cmd);
    void loadFont() {
        e_.loadedLineFont_.clear();
        if (font_ == 12) {
            std::string file = customFont_;
            int32_t w = -1, h = -1;
            (void)e_.fonts_.LoadFont(file, w, h);
        } else {
            e_.fonts_.LoadFontByNum(font_, 0);
        }
    }

    PreviewEngine& e_;
    int16_t frame_;
    int item_ = 0;
    std::string pending_;
    double x_ = 0, y_ = 0;
    Color colour_ = 255;
    int16_t font_ = 0;
    std::string customFont_;
    double winCol_ = 0, winRow_ = 0, winLen_ = 0, winHeight_ = 0;
    bool transparent_ = false;
    bool first_ = true;
    bool center_ = false, centerOnSign_ = false, right_ = false;
    size_t nextStrip_ = 1;
};

void PreviewCommandFile::draw(const std::string& text, int alignment) {
    PreviewSurface& s = e_.screen_;
    s.DrawFontColor = colour_;
    s.DrawFillColor = colour_;
    s.DrawPenColor = colour_;
    e_.fonts_.FontColor(colour_);
    if (!s.hasBitmap()) s.CreateBitmap(s.ScaleWidth(), s.ScaleHeight());
    loadFont();
    const int mag = std::max(1, static_cast<int>(e_.fonts_.MagTimes()));
    const double winW = winLen_ > 0 ? winLen_ : e_.dotsW_ - winCol_;
    if (alignment == 2) {
        // Centred in whole dots, then magnified, as the display centres.
        const int spare = static_cast<int>(winW) - e_.fonts_.TextWidth(text) / mag;
        x_ = spare > 0 ? (spare / 2) * mag : 0;
    }
    if (alignment == 1) x_ = mag * winW - e_.fonts_.TextWidth(text);
    if (x_ < 0) x_ = 0;
    // The display puts a letter's first dot column at the position;
    // DrawLetter puts it one dot further right.
    const double glyphShift = -mag;
    for (char c : text) {
        if (e_.stopRequested_) break;
        const std::string ch(1, c);
        (void)e_.fonts_.DrawLetter(ch, s, static_cast<float>(x_ + glyphShift + mag * winCol_),
                                   static_cast<float>(y_ + mag * winRow_), !transparent_);
        x_ += e_.fonts_.TextWidth(ch);
    }
    if (e_.stopRequested_) return;
    s.AutoRepaint(true);
    s.ForceRepaint();
    s.AutoRepaint(false);
}

void PreviewCommandFile::picture(const clsMMBMPInfo& bmp) {
    PreviewSurface& s = e_.screen_;
    clearFirst();
    const bool none = !s.hasBitmap();
    if (!none) e_.backup_.setBitmap(s);
    s.PaintEffect = 0;
    s.AutoRepaint(false);
    if (!s.hasBitmap()) s.CreateBitmap(s.ScaleWidth(), s.ScaleHeight());
    // The picture is turned into display dots at its own size in dots and
    // magnified like the display.
    DispPicEngine& pic = e_.picTemp_;
    pic.DispHeight = bmp.GetHeight().value_or(e_.dotsH_);
    pic.DispWidth = bmp.GetWidth().value_or(e_.dotsW_);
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
        blt(s, 0, 0, e_.dispW_ * e_.twipsPerPixelX, e_.dispH_ * e_.twipsPerPixelY, e_.work_, 0, 0);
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
        const int mag = e_.fonts_.MagTimes();
        const int left = static_cast<int>(number(t.ScrollColumn()) * 8 * mag);
        const int top = static_cast<int>(number(t.ScrollRow()) * 8 * mag);
        loadFont();
        PreviewStrip& strip = e_.strip(k);
        e_.setupStrip(strip, left, top, e_.dispW_, font_, customFont_, t.GetText());
        strip.width = static_cast<int>(number(t.ScrollLength()) * 8 * mag);
        strip.marquee.setControlSize(strip.width, strip.height);
        strip.marquee.ColoredText(t.GetText());
        ++nextStrip_;
        // The drawing position stays where it was.
        return;
    }
    const std::string all = pending_ + t.GetText();
    pending_.clear();
    draw(all, 0);
}

void PreviewCommandFile::command(const clsMMCmdInfo& cmd) {
    const std::string bytes = cmd.GetCommandBytes();
    if (bytes.empty()) return;
    const int code = static_cast<unsigned char>(bytes[0]);
    const int mag = e_.fonts_.MagTimes();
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
            } else {
                loadFont();
                const double h = winHeight_ > 0 ? winHeight_ : e_.dotsH_ - winRow_;
                y_ = (h * mag - e_.fonts_.FontHeight()) / 2;
                if (y_ <= 0) y_ = 0;
                const std::string t = pending_;
                pending_.clear();
                centerOnSign_ = false;
                draw(t, 2);
            }
            break;
        case 6:
            pending_ += std::string("75") + char(127) + "F";
            break;
        case 7:
            colour_ = 65280;
            break;
        case 10:
            loadFont();
            y_ += e_.fonts_.FontHeight();
            break;
        case 13:
            x_ = 0;
            break;
        case 15:
        case 22: {
            bool& mode = code == 15 ? center_ : right_;
            if (!mode) {
                mode = true;
            } else {
                const std::string t = pending_;
                pending_.clear();
                mode = false;
                draw(t, code == 15 ? 2 : 1);
            }
            break;
        }
        case 18:
            colour_ = 255;
            break;
        case 19:
            step([&] { y_ = (number(cmd.CommandParams(1)) - 1) * 8 * mag; });
            step([&] { x_ = (number(cmd.CommandParams(2)) - 1) * 8 * mag; });
            break;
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
        case 28: {
            const std::string p1 = cmd.CommandParams(1);
            auto v = parseNumber(p1);
            if (v && *v == 3) {
                font_ = 12;
                customFont_ = cmd.CommandParams(2);
            } else {
                static const struct {
                    const char* code;
                    int16_t font;
                } table[] = {{"0", 0},  {"1", 6}, {"2", 3}, {"4", 8},
                             {"5", 10}, {"6", 0}, {"7", 2}, {"8", 1}};
                bool known = false;
                for (const auto& row : table)
                    if (p1 == row.code) {
                        font_ = row.font;
                        known = true;
                    }
                if (p1 == "9") {
                    font_ = e_.dotsH_ > 23 ? 8 : e_.dotsH_ > 15 ? 6 : 0;
                    known = true;
                }
                if (!v) throw std::runtime_error("Type mismatch");
                if (!known) break;
            }
            loadFont();
            break;
        }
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
                        draw(t, 0);
                    }
                    break;
                case 4:
                    // Four characters may still spell a huge number ("9E99").
                    e_.WaitScaled(static_cast<int64_t>(
                        roundHalfEven(std::clamp(Val(cmd.CommandParams(1)), -1e12, 1e12))));
                    break;
                case 20:
                    pending_ += formatDate(now, "hhnn");
                    break;
                case 88:
                    step([&] { y_ = number(cmd.CommandParams(1)) * mag; });
                    step([&] { x_ = number(cmd.CommandParams(2)) * mag; });
                    break;
                case 119:
                    step([&] { winCol_ = number(cmd.CommandParams(1)); });
                    step([&] { winRow_ = number(cmd.CommandParams(2)); });
                    step([&] { winLen_ = number(cmd.CommandParams(3)); });
                    step([&] { winHeight_ = number(cmd.CommandParams(4)); });
                    break;
                default:
                    break;
            }
            break;
        }
        case 31:
            transparent_ = !transparent_;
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
    e_.loadedLineFont_.clear();
    e_.fonts_.LoadFontByNum(0, 0);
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
                draw(t, 0);
            }
        });
    }
    item_ = j;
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
