/*
 * Turns the model's text and selection into an image and turns keys and mouse positions back into
 * changes of that model. Input methods change the selection or text first and then call
 * RedrawText, directly or through resize, which first fits the control and surface to the layout.
 * A redraw cuts the text if allowed, moves the window start W_ until the caret can be seen, draws
 * that part and stores it in V_. Caret, highlight and mouse hit-testing all measure against W_ and
 * V_, so they are right only for the text drawn last.
 */
#include "controls/nyxTextEntryControls4/TextEntryEngine.h"

#include <QPainter>
#include <algorithm>
#include <exception>
#include <optional>

#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi {
namespace {

constexpr int16_t kCtrl = 2;
constexpr int16_t kShift = 1;

// A caret position or selection length as the 16-bit model holds it; past
// the largest it stays at the largest, never turning negative.
int16_t position(int value) { return static_cast<int16_t>(std::clamp(value, 0, 32767)); }

}  // namespace

// The model is built on the font engine, so fMaster_ has to stay declared before model_. The
// callbacks set here capture this, which ties them to this object's address: a copied or moved
// engine would leave them pointing at the old one.
TextEntryEngine::TextEntryEngine(int width, int height)
    : model_(fMaster_), controlWidth_(std::max(width, 0)), controlHeight_(std::max(height, 0)) {
    fMaster_.ErrorMessage = [this](std::string& text) {
        if (ErrorMessage) ErrorMessage(text);
    };
    fMaster_.LoadFontByNum(0, 0);
    displayWidth_ = static_cast<int16_t>(std::clamp(controlWidth_, 0, 32767));
    // The engine measures against the control's width from the start, so a
    // fresh control keeps what is typed into it.
    fMaster_.DisplayWidth(displayWidth_);
    // The model can ask for drawing in two ways: redraw lays out again and may cut the text,
    // redrawWithoutCut shows the text as it stands.
    model_.redraw = [this] { RefreshMe(); };
    model_.redrawWithoutCut = [this] { RedrawText(false); };
    // At least one pixel each way, because a QImage without area is null and cannot be painted on.
    surface_ =
        QImage(std::max(controlWidth_, 1), std::max(controlHeight_, 1), QImage::Format_RGB32);
    clearSurface();
}

// ---- layout -------------------------------------------------------------------

void TextEntryEngine::setControlSize(int width, int height) {
    controlWidth_ = std::max(width, 0);
    controlHeight_ = std::max(height, 0);
    resize();
}

void TextEntryEngine::RefreshMe() { resize(); }

void TextEntryEngine::resize() {
    const int32_t fontHeight = fMaster_.FontHeight();
    // The width is dots times magnification, so 100 dots at magnification 3 make 300 pixels, while
    // the font height is taken as pixels unchanged. A width or font height of zero leaves the
    // control's size alone.
    if (autoSize_ && displayWidth_ * fontHeight != 0) {
        const int w = std::max(0, displayWidth_ * magnification_);
        const int h = std::max(0, fontHeight);
        if (w != controlWidth_ || h != controlHeight_) {
            // Both sizes are stored before the host is called: if it answers with setControlSize
            // for the same size, the nested resize finds no difference and does not call it again.
            controlWidth_ = w;
            controlHeight_ = h;
            if (resizeControl) resizeControl(w, h);
        }
    }
    const int w = std::max(controlWidth_, 1);
    const int h = std::max(controlHeight_, 1);
    if (surface_.width() != w || surface_.height() != h)
        surface_ = QImage(w, h, QImage::Format_RGB32);
    RedrawText();
}

void TextEntryEngine::DisplayWidth(int16_t value) {
    int v = value;
    // One line kind is widened by a fifth: 100 becomes 120, and 12 becomes 14 because 2.4 rounds
    // to 2. The sum is made in int, as 32767 would grow to 39320 and has to be clamped before it
    // fits 16 bits again.
    if (isZephyrline_) v += static_cast<int>(roundHalfEven(value / 5.0));
    displayWidth_ = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    fMaster_.DisplayWidth(displayWidth_);
    resize();
    tell("DisplayWidth");
}

void TextEntryEngine::applySaved(int32_t magnification, int16_t displayWidth, int16_t fontNum,
                                 bool autoSize) {
    // The fields are set directly instead of through the setters, each of which would resize and
    // redraw with half of the settings in place. The container gets no property notice for them.
    magnification_ = magnification;
    displayWidth_ = displayWidth;
    fontNum_ = fontNum;
    autoSize_ = autoSize;
    fMaster_.MagTimes(magnification);
    fMaster_.DisplayWidth(displayWidth);
    fMaster_.LoadFontByNum(fontNum, 0);
    resize();
}

void TextEntryEngine::Magnification(int32_t value) {
    magnification_ = value;
    fMaster_.MagTimes(value);
    resize();
    tell("Magnification");
}

void TextEntryEngine::FontNum(int16_t value) {
    fontNum_ = value;
    fMaster_.LoadFontByNum(value, 0);
    resize();
}

void TextEntryEngine::CustomFont(const std::string& name) {
    customFont_ = name;
    // An empty name is stored but loads nothing, so the font in use stays. The layout is redone
    // either way.
    if (!name.empty()) {
        std::string file = name;
        int32_t w = -1;
        int32_t h = -1;
        (void)fMaster_.LoadFont(file, w, h);
    }
    resize();
}

void TextEntryEngine::AutoSize(bool value) {
    autoSize_ = value;
    resize();
}

void TextEntryEngine::AutoLimitLength(bool value) {
    model_.autoLimitLength = value;
    // Caret and window go back to the start before the refresh, because the redraw may cut the
    // text to the display width and would otherwise begin from a window further along the line.
    model_.SelStart = 0;
    model_.SelLength = 0;
    tell("SelStart");
    W_ = 1;
    RefreshMe();
}

void TextEntryEngine::BackColor(Color value) {
    backColor_ = value;
    tell("BackColor");
    RedrawText();
}

void TextEntryEngine::Picture(const QImage& picture) {
    picture_ = picture;
    tell("Picture");
    RedrawText();
}

// ---- drawing ------------------------------------------------------------------

void TextEntryEngine::clearSurface() {
    surface_.fill(QImageCanvas::toQRgb(backColor_));
    // The picture is drawn unscaled from the top left corner: a smaller one leaves the back colour
    // around it, a larger one is clipped.
    if (!picture_.isNull()) {
        QPainter p(&surface_);
        p.drawImage(0, 0, picture_);
    }
}

int32_t TextEntryEngine::AlignmentOffset(const std::string& text, int32_t width,
                                         int16_t alignment) const {
    // Only a line limited to the display is aligned; a scrolling one starts at 0. Alignment 1 is
    // right and 2 is centred, where halves round to the even number: width 101 and text 40 give
    // 30.5 and so 30. Text wider than the display gives a negative offset.
    if (!model_.autoLimitLength) return 0;
    const int32_t tw = fMaster_.TextWidth(text);
    if (alignment == 1) return width - tw;
    if (alignment == 2) return static_cast<int32_t>(roundHalfEven(width / 2.0 - tw / 2.0));
    return 0;
}

int TextEntryEngine::caretPosition() const {
    // The end of the selection that moves: with start 3 and length 4 it is 3 or 7.
    return model_.activeEndAtStart ? model_.SelStart : model_.SelStart + model_.SelLength;
}

// Collects whole characters from the window start W_, not from the start of the line, while their
// widths fit. With a limit of 20 and letters 6 wide it takes three, as a fourth would reach 24. A
// start behind the end of the text gives an empty string.
std::string TextEntryEngine::visiblePrefix(const std::string& t) const {
    const int32_t limit = fMaster_.DisplayWidth();
    int32_t sum = 0;
    std::string v;
    for (size_t i = static_cast<size_t>(std::max(W_ - 1, 0)); i < t.size(); ++i) {
        const std::string ch = t.substr(i, 1);
        sum += fMaster_.LetterWidth(ch);
        if (sum > limit) break;
        v += ch;
    }
    return v;
}

void TextEntryEngine::AdjustWindow(const std::string& t, bool widerThanDisplay) {
    int e = model_.activeEndAtStart ? 0 : model_.SelLength;
    const int len = static_cast<int>(t.size());
    // A selection reaching past the text no longer counts towards the caret, and a start past the
    // text is pulled back to its end.
    if (len < model_.SelStart + e) e = 0;
    if (len < model_.SelStart) model_.SelStart = static_cast<int16_t>(len);
    if (model_.autoLimitLength) {
        W_ = 1;
        return;
    }
    const int v = static_cast<int>(V_.size());
    // The caret is too far right when it lies beyond the place just after the last shown
    // character. With W_ 1, five characters shown and the caret at 7, 6 is less than 8 and W_
    // becomes 5. The step shrinks to 2 or 1 near the end so that W_ never passes the text length
    // here.
    if (v + W_ < model_.SelStart + e + 1 && widerThanDisplay) {
        if (len >= W_ + 4)
            W_ += 4;
        else if (len >= W_ + 2)
            W_ += 2;
        else if (len >= W_ + 1)
            W_ += 1;
    }
    // To the left the window jumps to the caret at once. This also takes back a forward step that
    // went past it.
    if (model_.SelStart + e + 1 < W_) W_ = model_.SelStart + e + 1;
}

void TextEntryEngine::RedrawText(bool allowCut) {
    try {
        clearSurface();
        // Cutting comes before the text is read for the window search, so that W_ and V_ are
        // worked out for what remains. The second cut applies only to a maxLength other than 0,
        // and the text is read again after it.
        if (model_.autoLimitLength && allowCut) model_.CutToDisplayWidth();
        std::string t = model_.ConvertTextInfoIntoNormalString();
        if (allowCut && model_.maxLength != 0 && static_cast<int>(t.size()) > model_.maxLength) {
            model_.CutToMaxLength();
            t = model_.ConvertTextInfoIntoNormalString();
        }
        const int len = static_cast<int>(t.size());
        // A caret at c can be shown when c + 1 lies from W_ to W_ plus the number of shown
        // characters, both included; the upper end is the place behind the last character.
        auto outside = [&] {
            const int c = caretPosition();
            return static_cast<int>(V_.size()) + W_ < c + 1 || W_ > c + 1;
        };
        // A glyph wider than the whole display can keep the caret out of
        // every window: the search gives up after as many passes as there
        // are characters.
        // The text and its width stay the same over the passes: worked out
        // once, as a long line takes thousands of passes.
        int passes = 0;
        std::optional<bool> wider;
        for (bool firstPass = true; firstPass || outside(); firstPass = false) {
            if (!firstPass) {
                if (!wider) wider = fMaster_.TextWidth(t) > fMaster_.DisplayWidth();
                AdjustWindow(t, *wider);
                if (model_.autoLimitLength || ++passes > len + 4) break;
            }
            // After the text has shrunk below the window start, the window returns to its last
            // four characters: length 10 with W_ at 12 gives 7. A text of three or fewer is shown
            // from its first character.
            if (len < W_) W_ = len > 3 ? len - 3 : 1;
            V_ = visiblePrefix(t);
        }
        drawSegment(W_ - 1, static_cast<int>(V_.size()));
        if (blinking_) DrawCaret();
        ShowSelection();
        // The next blinkTick then draws the caret instead of erasing it, so it stays visible right
        // after a change.
        blinkPhase_ = false;
    } catch (const std::exception&) {
        MsgBox("Check your display size", vbOKOnly);
    }
    repaint();
}

void TextEntryEngine::drawSegment(int first, int count) {
    StyledLineBuffer read;
    // The model's document is parsed again on each drawing because the plain text carries no
    // colours. Colours are looked up by position in the whole line, hence first + i below, while
    // the segment counts from 0.
    read.loadRtf(model_.document());
    fMaster_.MagTimes(magnification_);
    QImageCanvas canvas(surface_, backColor_);
    const std::string segment =
        read.text().substr(static_cast<size_t>(std::clamp(first, 0, read.length())),
                           static_cast<size_t>(std::max(count, 0)));
    float x =
        static_cast<float>(AlignmentOffset(segment, fMaster_.DisplayWidth(), model_.alignment));
    for (int i = 0; i < static_cast<int>(segment.size()); ++i) {
        Color c = read.colorAt(first + i);
        if (c == 0) c = 255;  // black dots would not show: drawn red
        fMaster_.FontColor(c);
        x += static_cast<float>(
            fMaster_.DrawLetter(segment.substr(static_cast<size_t>(i), 1), canvas, x, 0, false));
    }
    // V_ ends up as exactly what was drawn, since caret, highlight and mouse positions are
    // measured from it.
    V_ = segment;
}

void TextEntryEngine::ShowSelection() {
    // A failure here is the highlight's own: the drawing around it stands.
    try {
        highlightSelection();
    } catch (const std::exception&) {
        MsgBox("Error In Show Selected Text!", vbOKOnly);
    }
}

void TextEntryEngine::highlightSelection() {
    const float h = static_cast<float>(fMaster_.FontHeight());
    int d;
    int n;
    // d is the first highlighted character within V_ and n how many follow from there. A selection
    // that starts left of the window loses its hidden part: with W_ 5, start 2 and length 6, two
    // characters are hidden, so d is 0 and n is 4. One running past the right edge is cut by
    // substr.
    if (model_.SelStart + 1 < W_) {
        d = 0;
        n = model_.SelLength - (W_ - model_.SelStart - 1);
    } else {
        d = model_.SelStart + 1 - W_;
        n = model_.SelLength;
    }
    if (n <= 0 || d >= static_cast<int>(V_.size())) return;
    const float x0 =
        static_cast<float>(AlignmentOffset(V_, fMaster_.DisplayWidth(), model_.alignment) +
                           fMaster_.TextWidth(V_.substr(0, static_cast<size_t>(d))));
    const float x1 = x0 + static_cast<float>(fMaster_.TextWidth(
                              V_.substr(static_cast<size_t>(d), static_cast<size_t>(n))));
    QImageCanvas canvas(surface_, backColor_);
    fMaster_.HilightSelection(canvas, true, x0, 0, x1 - x0, h);
}

void TextEntryEngine::DrawCaret() {
    // k counts the shown characters before the end of the selection: with W_ 3 and a bare caret at
    // 5 it is 3. The clamp keeps it within V_ when that end lies outside the window.
    const int k =
        std::clamp(model_.SelStart + model_.SelLength + 1 - W_, 0, static_cast<int>(V_.size()));
    float x = static_cast<float>(fMaster_.TextWidth(V_.substr(0, static_cast<size_t>(k))) +
                                 AlignmentOffset(V_, fMaster_.DisplayWidth(), model_.alignment));
    // A caret behind text that fills the surface is moved onto the last pixel column, where it can
    // still be seen.
    if (x >= static_cast<float>(surface_.width())) x = static_cast<float>(surface_.width() - 1);
    // SelChange depends on the caret's pixel position, so redrawing at the same x does not raise
    // it. lastCaretX_ is updated before the call, so a handler that redraws does not raise it
    // again for the same x.
    if (x != lastCaretX_) {
        EraseCaret(lastCaretX_);
        lastCaretX_ = x;
        if (SelChange) SelChange();
    }
    caretX_ = x;
    float h = static_cast<float>(fMaster_.FontHeight());
    QImageCanvas canvas(surface_, backColor_);
    fMaster_.CycleIndexMarker(canvas, true, x, 0, h);
    repaint();
}

void TextEntryEngine::EraseCaret(float x) {
    if (x < 0) x = caretX_;
    float h = static_cast<float>(fMaster_.FontHeight());
    QImageCanvas canvas(surface_, backColor_);
    fMaster_.CycleIndexMarker(canvas, false, x, 0, h);
    repaint();
}

int TextEntryEngine::blinkTick() {
    // The phase says whether the caret is showing. It stays on for 750 and off for 250, which
    // makes one blink a second.
    const bool phase = blinkPhase_;
    blinkPhase_ = !blinkPhase_;
    if (phase) {
        EraseCaret();
        return 250;
    }
    DrawCaret();
    return 750;
}

// ---- input --------------------------------------------------------------------

void TextEntryEngine::assignSelStart(int value) {
    // Moving the start always drops the selection, so a caller that wants a length has to set it
    // afterwards.
    model_.SelStart = position(value);
    model_.SelLength = 0;
    tell("SelStart");
}

void TextEntryEngine::SelText(const std::string& text) {
    std::string t = text;
    model_.InsertText(t, false);
    RefreshMe();
    tell("SelText");
}

void TextEntryEngine::keyDown(int16_t keyCode, int16_t shift) {
    // A disabled control still raises KeyDown, but with key code 0, which matches no case below.
    if (!enabled_) keyCode = 0;
    if (KeyDown) KeyDown(keyCode, shift);
    drag_ = false;
    auto copy = [&] {
        if (setClipboardText) setClipboardText(model_.selection(false));
    };
    auto paste = [&] { SelText(clipboardText ? clipboardText() : std::string()); };
    // The copy has to come first, because SelText("") puts nothing in the place of the selection.
    auto cut = [&] {
        copy();
        SelText("");
    };
    bool redraw = false;
    const int len = static_cast<int>(model_.ConvertTextInfoIntoNormalString().size());
    // The clipboard and Delete keys test single bits of shift, while the movement keys extend the
    // selection only for Shift alone: with Shift and Ctrl together, an arrow moves the caret and
    // drops the selection. Paste and cut leave redraw false since SelText refreshes by itself.
    switch (keyCode) {
        case 67:
            if (shift & kCtrl) copy();
            break;
        case 88:
            if (shift & kCtrl) cut();
            break;
        case 86:
            if (shift & kCtrl) paste();
            break;
        case 45:
            if (shift & kShift) paste();
            break;
        case 46:
            if (shift & kShift) {
                cut();
            } else {
                model_.DeleteForward();
                redraw = true;
            }
            break;
        case 37:
            redraw = MoveCaretLeft(shift == 1);
            break;
        case 39:
            redraw = MoveCaretRight(shift == 1);
            break;
        case 36:
            if (shift == 1) {
                model_.activeEndAtStart = true;
                // The length takes the old start before that is set to 0: a caret at 4 selects the
                // first four characters.
                model_.SelLength = model_.SelStart;
                model_.SelStart = 0;
            } else {
                model_.SelLength = 0;
                model_.SelStart = 0;
            }
            redraw = true;
            break;
        case 35:
            if (shift == 1) {
                model_.activeEndAtStart = false;
                // The argument is worked out before the call clears SelLength, and the new length
                // is measured from the start it leaves.
                assignSelStart(model_.SelStart + model_.SelLength);
                model_.SelLength = position(len - model_.SelStart);
            } else {
                assignSelStart(len);
            }
            redraw = true;
            break;
        default:
            break;
    }
    if (redraw) RedrawText();
}

bool TextEntryEngine::keyPress(int16_t keyAscii) {
    if (KeyPress) KeyPress(keyAscii);
    // A carriage return types nothing and leaves the selection: the key
    // belongs to the window (its default button) unless the host took it.
    if (keyAscii == 13) return false;
    // Tells keyUp that this key has already been drawn. Codes 3 and 22 are the control characters
    // of Ctrl+C and Ctrl+V, which keyDown handles, so they insert nothing here.
    typed_ = true;
    if (keyAscii == 8) {
        model_.DeleteBackward();
    } else if (keyAscii == 0 || keyAscii == 3 || keyAscii == 22) {
        // nothing to insert: the selection stays
    } else {
        std::string ch(1, static_cast<char>(static_cast<unsigned char>(keyAscii & 0xFF)));
        model_.InsertText(ch, false);
    }
    RedrawText();
    return true;
}

void TextEntryEngine::keyUp(int16_t keyCode, int16_t shift) {
    if (KeyUp) KeyUp(keyCode, shift);
    // Draws for keys that typed nothing; after keyPress the line is already up to date.
    if (!typed_) RedrawText();
    typed_ = false;
}

bool TextEntryEngine::MoveCaretLeft(bool extend) {
    bool result = false;
    if (extend) {
        // The first extending step decides which end moves. With the start active, start and
        // length change in opposite directions, so the right end stays put: a caret at 5 becomes
        // start 4, length 1. Otherwise only the length shrinks.
        if (model_.SelLength == 0) model_.activeEndAtStart = true;
        if (model_.activeEndAtStart) {
            if (model_.SelStart >= 1) {
                --model_.SelStart;
                ++model_.SelLength;
                result = true;
            }
        } else {
            --model_.SelLength;
            result = true;
        }
    } else {
        if (model_.SelStart < 1) {
            if (beep) beep();
        } else {
            --model_.SelStart;
            result = true;
        }
        model_.SelLength = 0;
    }
    // When the caret leaves the window, the window starts at the caret. The result tells keyDown
    // whether to redraw.
    if (model_.SelStart + 1 < W_ || model_.SelStart > static_cast<int>(V_.size()) + W_) {
        W_ = model_.SelStart + 1;
        result = true;
    }
    return result;
}

bool TextEntryEngine::MoveCaretRight(bool extend) {
    bool result = true;
    const int len = static_cast<int>(model_.ConvertTextInfoIntoNormalString().size());
    if (extend) {
        // An empty selection makes the right end active, so the branch that moves the start always
        // has at least one character to give up.
        if (model_.SelLength < 1) model_.activeEndAtStart = false;
        if (model_.activeEndAtStart) {
            ++model_.SelStart;
            --model_.SelLength;
        } else if (len < model_.SelStart + model_.SelLength + 1 || model_.SelLength == 32767) {
            result = false;
        } else {
            ++model_.SelLength;
        }
    } else {
        // Without extending, the caret goes one past the end of the selection: start 2 and length
        // 3 lead to 6. If that is beyond the text, the control beeps and the selection stays.
        const int a = model_.SelStart + model_.SelLength + 1;
        if (len < a || a > 32767) {
            if (beep) beep();
            result = false;
        } else {
            assignSelStart(a);
        }
    }
    // Only a window too far right is corrected here; scrolling to the right is left to the search
    // in RedrawText.
    if (model_.SelStart + 1 < W_) W_ = model_.SelStart + 1;
    return result;
}

int TextEntryEngine::CharIndexFromX(float x) const {
    if (V_.empty()) return W_ - 1;
    const double e = x - AlignmentOffset(V_, fMaster_.DisplayWidth(), model_.alignment);
    double sum = 0;
    for (int i = 1; i <= static_cast<int>(V_.size()); ++i) {
        const int32_t w = fMaster_.LetterWidth(V_.substr(static_cast<size_t>(i - 1), 1));
        sum += w;
        // The middle of a letter divides the positions before and after it. With letters 6 wide
        // and W_ 1, x 8 lies before the second middle at 9 and gives 1, while x 9 gives 2. To the
        // right of all letters the result is the place after the last one shown.
        if (sum - w / 2.0 > e) return i + W_ - 2;
    }
    return static_cast<int>(V_.size()) + W_ - 1;
}

void TextEntryEngine::mouseDown(int16_t button, int16_t shift, float x, float y) {
    if (MouseDown) MouseDown(button, shift, x, y);
    if (button & 1) drag_ = true;
    model_.SelStart = position(CharIndexFromX(x));
    model_.SelLength = 0;
    RedrawText();
    // The redraw may have scrolled the window, so the position is worked out again from what is
    // shown now. It becomes the anchor for mouseMove, and the x is kept for doubleClick.
    model_.SelStart = position(CharIndexFromX(x));
    DrawCaret();
    anchor_ = model_.SelStart;
    pressX_ = x;
}

void TextEntryEngine::mouseMove(int16_t button, int16_t shift, float x, float y) {
    if (MouseMove) MouseMove(button, shift, x, y);
    if (button != 1 || !drag_) return;
    const int i = CharIndexFromX(x);
    // The anchor stays one end of the selection on either side: with anchor 5, index 2 gives start
    // 2 and length 3, index 9 gives start 5 and length 4.
    if (i <= anchor_) {
        model_.SelStart = position(i);
        model_.SelLength = position(anchor_ - i);
    } else {
        model_.SelStart = anchor_;
        model_.SelLength = position(i - anchor_);
    }
    if (model_.SelStart != lastSelStart_ || model_.SelLength != lastSelLength_) {
        RedrawText();
        lastSelStart_ = model_.SelStart;
        lastSelLength_ = model_.SelLength;
    }
}

void TextEntryEngine::mouseUp(int16_t button, int16_t shift, float x, float y) {
    if (MouseUp) MouseUp(button, shift, x, y);
    drag_ = false;
}

void TextEntryEngine::SelectWordAtX(float x) {
    if (V_.empty()) return;
    // Only the shown text is split, so a word cut off by the window is selected as far as it can
    // be seen. Spaces in a row give empty words, which keeps the count in p right.
    std::vector<std::string> words(1);
    for (char c : V_) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += c;
    }
    const int32_t sw = surface_.width();
    const int32_t tw = fMaster_.TextWidth(V_);
    double offset = 0;
    if (model_.alignment == 1 && sw > tw) offset = sw - tw;
    if (model_.alignment == 2 && sw > tw) offset = roundHalfEven(sw / 2.0 - tw / 2.0);
    double s = 0;
    int p = 0;
    for (const std::string& word : words) {
        // Each word includes the space behind it, so a click there selects the word before. In "AB
        // CD" with W_ 1, a click on D finds p at 3 and selects two characters from 3. A click past
        // the last word changes nothing.
        s += fMaster_.TextWidth(word + " ");
        if (offset + s > x) {
            model_.SelStart = position(W_ + p - 1);
            model_.SelLength = position(static_cast<int>(word.size()));
            RedrawText();
            return;
        }
        p += static_cast<int>(word.size()) + 1;
    }
}

void TextEntryEngine::gotFocus() { blinking_ = true; }

void TextEntryEngine::lostFocus() {
    drag_ = false;
    // Cleared before the refreshes, which would otherwise draw the caret again. The selection then
    // collapses to its start.
    blinking_ = false;
    EraseCaret();
    assignSelStart(model_.SelStart);
    RefreshMe();
    model_.SelLength = 0;
    RefreshMe();
}

}  // namespace lumi
