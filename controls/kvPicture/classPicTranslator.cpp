/*
 * Turns a picture into a matrix of small colour codes, one per display dot, and draws those codes
 * back as magnified squares. get_sign_conf comes first, as it sets the display type and sizes the
 * matrix. LoadPicture then stores a code for the dots that are not black, chosen by classify
 * according to the type's family, and DrawPicture and FrameColor read the codes back through
 * ConvertColorToRealColor.
 */
#include "controls/kvPicture/classPicTranslator.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Numbers.h"

namespace lumi {
namespace {

enum class Family { None, OneColour, RedGreen, EightColour };

Family familyOf(uint8_t type) {
    switch (type) {
        case 16:
        case 17:
        case 19:
        case 20:
        case 21:
        case 32:
        case 33:
        case 34:
        case 48:
        case 49:
        case 50:
        case 51:
        case 96:
        case 104:
        case 112:
        case 113:
            return Family::OneColour;
        case 64:
        case 80:
        case 81:
        case 82:
        case 83:
        case 84:
        case 85:
        case 86:
        case 87:
        case 129:
        case 144:
        case 145:
        case 146:
            return Family::RedGreen;
        case 128:
            return Family::EightColour;
        default:
            return Family::None;
    }
}

// A colour channel counts as lit from this value up, out of 255.
constexpr int kLit = 170;

}  // namespace

bool IsSignGlidecast(int16_t type) { return type == 161; }
// Type 161 reduces to dots whatever IsSignRZ4 says of it.
bool ReducesToDots(int16_t type) { return IsSignGlidecast(type) || !IsSignRZ4(type); }

void classPicTranslator::get_sign_conf(uint8_t stype, int16_t iGWidth, int16_t iGHeight) {
    cancel_ = false;
    if (iGWidth < 0 || iGHeight < 0) throw VbError(kErrSubscript);
    // One column and one row more than the display has, because Build_pix and FrameColor accept X
    // == width_ and Y == height_. A 96 x 24 display gets 97 columns of 25 codes; the drawing and
    // loading loops leave the extra ones alone.
    matrix_.assign(static_cast<size_t>(iGWidth) + 1,
                   std::vector<uint8_t>(static_cast<size_t>(iGHeight) + 1, 0));
    signType_ = stype;
    width_ = iGWidth;
    height_ = iGHeight;
}

uint8_t classPicTranslator::classify(Color rgb) {
    // Red sits in the lowest byte of a Color and blue in the third, the reverse of a QRgb.
    const int red = static_cast<int>(rgb & 0xFF);
    const int green = static_cast<int>(((rgb & 0xFFFFFF00u) >> 8) & 0xFF);
    const int blue = static_cast<int>((rgb & 0xFF0000u) >> 16);
    const bool white = red == 255 && green == 255 && blue == 255;
    const bool black = red == 0 && green == 0 && blue == 0;
    switch (familyOf(signType_)) {
        case Family::OneColour:
            // Blue alone lights nothing here: (0, 0, 255) gives 0, while (200, 10, 0) gives 1.
            // Pure white counts as dark.
            lastCode_ = (white || black) ? 0 : ((red >= kLit || green >= kLit) ? 1 : 0);
            break;
        case Family::RedGreen:
            // Red adds 1 and green 2, so (200, 180, 0) gives 3. Pure white is dark, but (254, 254,
            // 254) is not and also gives 3.
            lastCode_ = (white || black)
                            ? 0
                            : static_cast<uint8_t>((red >= kLit ? 1 : 0) + (green >= kLit ? 2 : 0));
            break;
        case Family::EightColour:
            // Blue adds 4, and white needs no special case: it gives 1 + 2 + 4 = 7.
            lastCode_ = static_cast<uint8_t>((red >= kLit ? 1 : 0) + (green >= kLit ? 2 : 0) +
                                             (blue >= kLit ? 4 : 0));
            break;
        case Family::None:
            break;
    }
    return lastCode_;
}

Color classPicTranslator::Build_pix(int16_t X, int16_t Y, Color rgb) {
    if (X < 0 || X > width_ || Y < 0 || Y > height_) throw VbError(kErrSubscript);
    const uint8_t c = classify(rgb);
    matrix_[static_cast<size_t>(X)][static_cast<size_t>(Y)] = c;
    return ConvertColorToRealColor(c);
}

int32_t classPicTranslator::MyMod(double numOne, double numTwo) {
    if (numTwo == 0) throw VbError(kErrDivisionByZero);
    const double q = numOne / numTwo;
    // The quotient is cut towards zero, so the result takes the sign of numOne: 7 and 3 give 1, -7
    // and 3 give -1. Rounding also removes the small error the division leaves.
    return static_cast<int32_t>(roundHalfEven(numTwo * (q - std::trunc(q))));
}

Color classPicTranslator::ConvertColorToRealColor(uint8_t bColor) {
    // Indexed by the code's bits, 1 for red, 2 for green and 4 for blue: code 5 is red plus blue,
    // 0xFF00FF. Codes above 7 come out black.
    static constexpr Color kColours[8] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF,
                                          0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return bColor < 8 ? kColours[bColor] : 0;
}

void classPicTranslator::DrawPicture(Canvas& picBox, bool bClearBlack, int16_t m) const {
    // With -1 code 0 passes as well and is painted black; with 0 dark dots are skipped and keep
    // what the canvas already shows.
    const int threshold = bClearBlack ? -1 : 0;
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            const uint8_t c = matrix_[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (static_cast<int>(c) <= threshold) continue;
            const Color colour = ConvertColorToRealColor(c);
            // A dot fills a square of m x m pixels: dot (2, 1) at m = 3 covers x 6 to 8 and y 3 to
            // 5.
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j) picBox.setDot(x * m + i, y * m + j, colour);
        }
    }
}

void classPicTranslator::LoadPicture(const Canvas& picBox) {
    cancel_ = false;
    // Cleared up front, so black dots can be skipped below and a cancelled load leaves the
    // remaining dots off.
    for (auto& column : matrix_) std::fill(column.begin(), column.end(), 0);
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            if (cancel_) return;
            // Dots beyond a picture smaller than the display stay off.
            if (x >= picBox.width() || y >= picBox.height()) continue;
            const Color c = picBox.dot(x, y);
            if (c != 0) Build_pix(static_cast<int16_t>(x), static_cast<int16_t>(y), c);
        }
        // Runs once per column, giving the host a chance to act during a long load.
        if (yield) yield();
    }
}

void classPicTranslator::StretchImage(const Canvas& src, Canvas& dst) {
    dst.fill(dst.backColor());
    const int sw = src.width();
    const int sh = src.height();
    const int dw = dst.width();
    const int dh = dst.height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) dst.setDot(x, y, src.dot(x * sw / dw, y * sh / dh));
}

Color classPicTranslator::FrameColor(int16_t X, int16_t Y) const {
    // The upper bounds are inclusive, matching the spare column and row of the matrix.
    if (X < 0 || X > width_ || Y < 0 || Y > height_) throw VbError(kErrSubscript);
    return ConvertColorToRealColor(matrix_[static_cast<size_t>(X)][static_cast<size_t>(Y)]);
}

}  // namespace lumi
