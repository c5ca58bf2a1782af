// Static text of a frame drawn dot for dot on the screen picture, the
// scrolling lines handed to strips, and the embedded values of a line.

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "converter/classMasterRoutines.h"
#include "core/commands/EmbeddedValues.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Rtf.h"
#include "platform/Text.h"
#include "player/draw/PlaySequence.h"
#include "player/draw/PlayerClock.h"
#include "preview/PreviewEngine.h"

namespace lumi {

int PreviewEngine::LoadLineFont(int16_t iFrame, int16_t iLine) {
    frames_->CurrentFrame(iFrame);
    frames_->CurrentLineNumber(iLine);
    const int16_t font = frames_->CurrentLineFont();
    std::string key = std::to_string(font) + (fonts_.UseNewFont() ? "n" : "o");
    if (font == 12) key += frames_->LineCustomFont();
    // A single-frame run draws its frames at once: a font its last line
    // loaded is not read from the files again.
    if (singleFrameMode_ != 0 && key == loadedLineFont_) return loadedLineHeight_;
    loadedLineFont_.clear();
    int height = 0;
    if (font == 12) {
        std::string file = frames_->LineCustomFont();
        int32_t w = -1, h = -1;
        (void)fonts_.LoadFont(file, w, h);
        height = fonts_.FontHeight();
        // The converter steps the rows by the font it loaded; the display
        // draws a font it was not sent in a built-in font of its own.
        const int16_t drawn =
            older() ? font
                    : FontTheDisplayDraws(font, frames_->LineCustomFont(), frames_->UsesBigFonts());
        if (drawn != font) fonts_.LoadFontByNum(drawn, 0);
    } else {
        fonts_.LoadFontByNum(font, 0);
        height = fonts_.FontHeight();
    }
    loadedLineHeight_ = height;
    if (singleFrameMode_ != 0) loadedLineFont_ = std::move(key);
    return height;
}

std::string PreviewEngine::embeddedValue(const std::string& key, int16_t hourOffset) const {
    if (!older()) {
        // A date code goes to the display as it is: its date field as the
        // display writes it.
        const std::string digits = EmbeddedCodeDigits(key);
        const int code = digits.size() == 3 ? std::atoi(digits.c_str()) : 0;
        if (code >= 449 && code <= 457)
            return player::FormatDateField(player::PlayerClock::toLocal(clock().now()),
                                           static_cast<char>('1' + code - 449));
        // So does the 12-hour time code: the display's time field.
        if (digits == "20")
            return player::FormatTimeField(
                player::PlayerClock::toLocal(clock().now() + std::chrono::hours(hourOffset)), 0);
        return GetEmbeddedCommandValue(key, hourOffset);
    }
    // The older build: counter keys are keys like any other, other sample
    // temperatures, no capitalised dates.
    if (key.compare(0, 3, "VBL") == 0) return GetEmbeddedCommandValue(key, hourOffset);
    const std::string digits = EmbeddedCodeDigits(key);
    if (digits == "3") return "33C";
    if (digits == "6") return "92F";
    if (digits == "454" || digits == "455" || digits == "456" || digits == "457") return digits;
    return EmbeddedCodeValue(key, hourOffset);
}

// The suite's one pass over the line (the key table is read once). A
// single-frame run takes the table once for all its lines.
void PreviewEngine::ReplaceEmbeddedCommands(RichTextBoxData& box, int16_t hourOffset) {
    if (box.Text().empty()) return;  // an empty line has no key to replace
    const auto value = [this](const std::string& key, int16_t h) { return embeddedValue(key, h); };
    if (runKeys_)
        lumi::ReplaceEmbeddedCommands(box, hourOffset, 0, value, *runKeys_);
    else
        lumi::ReplaceEmbeddedCommands(box, hourOffset, 0, value);
}

void PreviewEngine::PrepareMarquees(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    size_t n = 0;
    for (int16_t i = 1; i <= frames_->TotalLinesAllowed(); ++i) {
        frames_->CurrentLineNumber(i);
        if (frames_->Scrolling()) ++n;
    }
    for (size_t k = strips_.size(); k > n; --k) strips_[k - 1]->marquee.TextToScroll("");
    if (n > 0) (void)strip(n);
}

void PreviewEngine::setupStrip(PreviewStrip& s, int left, int top, int width, int16_t font,
                               const std::string& custom, const std::string& rtf) {
    MarqueeEngine& m = s.marquee;
    m.AutoHeight = false;
    m.BorderStyle = 0;
    m.BackColor = 0;
    m.ForeColor = 65280;
    m.DoLoop = false;
    m.Magnification(static_cast<int16_t>(fonts_.MagTimes()));
    s.height = fonts_.FontHeight();
    if (!older()) m.fonts().UseNewFont(displays_.UseNew16x16());
    // A custom font the send does not find scrolls in the display's own.
    const int16_t drawn =
        font == 12 && !older() ? FontTheDisplayDraws(font, custom, frames_->UsesBigFonts()) : font;
    if (drawn == 12)
        m.CustomFont(custom);
    else
        m.FontNum(drawn);
    s.left = left;
    s.top = top;
    s.width = width;
    m.setControlSize(width, s.height);
    // The display refuses a scroll in a font taller than itself.
    m.ColoredText(!older() && m.fonts().FontHeight() > dispH_ ? std::string() : rtf);
    s.tag = std::to_string(top * twipsPerPixelY);
}

void PreviewEngine::DrawFrameText(int16_t iFrame, bool staticLines) {
    frames_->CurrentFrame(iFrame);
    int y = 0;
    size_t k = 1;
    PrepareMarquees(iFrame);
    frames_->CurrentFrame(iFrame);
    strip(1).marquee.TextToScroll("");
    // Strips this frame does not set up keep no text of an earlier frame.
    struct Unused {
        std::vector<std::unique_ptr<PreviewStrip>>& strips;
        size_t& next;
        ~Unused() {
            for (size_t i = next; i <= strips.size(); ++i) strips[i - 1]->marquee.TextToScroll("");
        }
    } unused{strips_, k};
    const bool created = staticLines && !frames_->OverlayFrame() && !screen_.hasBitmap();
    if (created) screen_.CreateBitmap(screen_.ScaleWidth(), screen_.ScaleHeight());
    frames_->CurrentLineNumber(1);
    const bool cellFill = !frames_->Merge();
    const bool single = singleFrameMode_ != 0 && !older();
    const int16_t lines = frames_->TotalLinesAllowed();
    for (int16_t i = 1; i <= lines; ++i) {
        if (stopRequested_) return;
        try {
            frames_->CurrentFrame(iFrame);
            frames_->CurrentLineNumber(i);
            box_.TextRTF(frames_->CurrentLineText());
            const int rowHeight = LoadLineFont(iFrame, i);
            ReplaceEmbeddedCommands(box_, displays_.TimeZoneAdjustment());
            const std::string s = box_.Text();
            const bool scrolling = frames_->Scrolling();
            const RichText& rich = box_.rich();
            if (!s.empty() && (!scrolling || single)) {
                if (!staticLines) {
                    y += rowHeight;
                    continue;
                }
                double x = 0;
                const RtfAlign align =
                    rich.alignments.empty() ? RtfAlign::Left : rich.alignments.front();
                const int mag = std::max(1, static_cast<int>(fonts_.MagTimes()));
                if (align == RtfAlign::Center) {
                    // As the display centres: in whole dots, the halving rounding
                    // down; a line wider than the display stays left.
                    const int spare = screen_.ScaleWidth() / mag - fonts_.TextWidth(s) / mag;
                    x = spare > 0 ? (spare / 2) * mag : 0;
                } else if (align == RtfAlign::Right) {
                    // A line as wide as the display or wider stays left, as there.
                    const int spare = screen_.ScaleWidth() - fonts_.TextWidth(s);
                    x = spare > 0 ? spare : 0;
                }
                // The display puts a letter's first dot column at its position;
                // DrawLetter puts it one dot further right.
                const double glyphShift = -mag;
                // The display's blink phase hides a blinking line's letters
                // and shows a blinking inverse line plain.
                const bool hidden = hideBlinking_ && frames_->Blinking();
                const bool inverse = frames_->Inverse() && !hidden;
                for (size_t j = 0; j < s.size(); ++j) {
                    if (stopRequested_) break;
                    Color letter = j < rich.colors.size() ? rich.colors[j] : 0;
                    if (letter == 0) letter = 255;  // black letters are shown red
                    const Color back = inverse ? letter : 0;
                    const Color fore = inverse || (hidden && !frames_->Inverse()) ? 0 : letter;
                    const std::string ch(1, s[j]);
                    const int cw = fonts_.TextWidth(ch);
                    if (cellFill) {
                        screen_.DrawFillColor = back;
                        screen_.DrawPenColor = back;
                        screen_.DrawFillStyle = 0;
                        const int lx = static_cast<int>(roundHalfEven(x));
                        screen_.DrawRectangle(lx, y, lx + cw, y + fonts_.FontHeight());
                    }
                    screen_.DrawFontColor = fore;
                    screen_.DrawFillColor = fore;
                    screen_.DrawPenColor = fore;
                    fonts_.FontColor(fore);
                    (void)fonts_.DrawLetter(ch, screen_, static_cast<float>(x + glyphShift),
                                            static_cast<float>(y), false);
                    // The display clears the column after a letter whose
                    // width is not a whole number of 8-dot slices.
                    if (cellFill && (cw / mag) % 8 != 0) {
                        const int lx = static_cast<int>(roundHalfEven(x)) + cw;
                        QPainter p(&screen_.bitmap());
                        p.fillRect(lx, y, mag, fonts_.FontHeight(),
                                   QColor(colorRed(back), colorGreen(back), colorBlue(back)));
                    }
                    x += cw;
                }
            } else if (scrolling && !single) {
                setupStrip(strip(k), 0, y, dispW_, frames_->CurrentLineFont(),
                           frames_->LineCustomFont(), box_.TextRTF());
                ++k;
            }
            y += rowHeight;
            if (scrolling && single && staticLines) screen_.DrawLine(0, y - 2, dispW_ - 3, y - 2);
        } catch (...) {
            if (created) throw;
        }
    }
}

// A static line holds a key the display draws as a live field: a time, a
// date, a temperature or a countdown.
bool PreviewEngine::FrameHasLiveFields(int16_t iFrame) {
    frames_->CurrentFrame(iFrame);
    const auto table = runKeys_ ? runKeys_ : EmbeddedCommandKeys();
    for (int16_t i = 1; i <= frames_->TotalLinesAllowed(); ++i) {
        frames_->CurrentLineNumber(i);
        if (frames_->Scrolling()) continue;
        const std::string text = rtfToPlainText(frames_->CurrentLineText());
        for (size_t k = 0; k < table->keys.size() && k < table->bytes.size(); ++k) {
            const std::string& key = table->keys[k];
            const std::string& b = table->bytes[k];
            if (key.empty() || b.empty() || text.find(key) == std::string::npos) continue;
            const auto c = static_cast<unsigned char>(b[0]);
            const auto sub = b.size() > 1 ? static_cast<unsigned char>(b[1]) : 0;
            if (c == 3 || c == 4 || c == 6 || c == 20 || (c == 30 && (sub == 0x14 || sub == 0x0D)))
                return true;
        }
    }
    return false;
}

// As the display holds a text with live fields: drawn again, without its
// entry effect, after every 30 s while more than 30 s remain; over a movie,
// on the movie's last picture.
void PreviewEngine::WaitRefreshingText(int16_t iFrame, int64_t ms, bool overMovie) {
    const auto parts = player::LiveFieldHoldParts(ms);
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        WaitScaled(parts[k]);
        if (requested() || !playing_) break;
        frames_->CurrentFrame(iFrame);
        redrawing_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{redrawing_};
        // After a border effect the display's work frame keeps the border:
        // the text over a picture or a movie, and an overlay text, are sent
        // as overlay texts, drawn again over the picture as it stands.
        const bool overText = !underlay_.isNull() && frames_->FrameType() == 2;
        if (const int entry = overText ? underlayEntry_ : displayEntryCode(frames_->PrefixCode());
            (entry == 37 || entry == 38) && (frames_->FrameType() == 3 || overText) &&
            displayEffects() && (!overMovie || displayPlaysMovieFile()) && screen_.hasBitmap()) {
            DrawFrameText(iFrame);
            frames_->CurrentFrame(iFrame);
            screen_.PaintEffect = 0;
            screen_.AutoRepaint(true);
            screen_.AutoRepaint(false);
            continue;
        }
        if (overMovie) {
            movieShown_ = true;
            ShowTextOverMovie(iFrame, true);
            continue;
        }
        const int16_t prefix = frames_->PrefixCode();
        frames_->PrefixCode(0);
        ShowStillFrame(iFrame);
        frames_->CurrentFrame(iFrame);
        frames_->PrefixCode(prefix);
    }
    WaitScaled(parts.back());
}

}  // namespace lumi
