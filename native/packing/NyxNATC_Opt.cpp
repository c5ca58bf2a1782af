/*
 * Turns a rectangle of a bitmap into the frame bytes a sign expects. GetSignConfiguratione comes
 * first: it picks a layout family from the type and switches and sets the dimensions that the
 * later steps share. GetPixFromBMP then clears the buffer and passes the dots one by one to pack,
 * which finds byte and bit for the family and writes through writeField. FrameInfo reads the
 * result back byte by byte. For one family the size is known only when the rectangle is given.
 */
#include "native/packing/NyxNATC_Opt.h"

#include <algorithm>

namespace lumi {
namespace {

// A band is A rows high and spreads over C rows of K bytes per unit. D groups of rows share a
// byte, with F bits for each dot; D times F stays within 8 in the tables below.
struct Banded {
    int C, A, D, F, K;
    int bands;  // 0: W, 1: (W + 1) div 2, 2: W + 1
};

// Banded column layouts by type family and mode; false when the mode has none.
bool bandedParams(int type, int mode, Banded& p, bool& tri) {
    static constexpr Banded zephyr[6] = {
        {7, 42, 6, 1, 120, 0}, {7, 56, 8, 1, 40, 0},  {7, 56, 8, 1, 60, 0},
        {7, 28, 4, 1, 90, 0},  {7, 42, 6, 1, 120, 0}, {7, 56, 8, 1, 150, 0},
    };
    static constexpr Banded tricolour[8] = {
        {8, 32, 4, 2, 40, 1}, {8, 8, 1, 2, 40, 0},  {8, 32, 4, 2, 32, 0}, {8, 32, 4, 2, 48, 1},
        {8, 32, 4, 2, 64, 0}, {8, 32, 4, 2, 56, 1}, {8, 32, 4, 2, 48, 2}, {16, 32, 3, 2, 40, 0},
    };
    if (type == 16 || type == 17 || (type >= 19 && type <= 22)) {
        // The mode runs from 0 to 7 but this table has six entries. The next table has eight and
        // needs no check.
        if (mode > 5) return false;
        p = zephyr[mode];
        tri = false;
        return true;
    }
    if (type >= 80 && type <= 87) {
        p = tricolour[mode];
        tri = true;
        return true;
    }
    // The comma operator carries out both assignments and then returns true. The mode plays no
    // part for this type.
    if (type == 112) return p = {21, 84, 4, 1, 150, 0}, tri = false, true;
    if (type == 113) return p = {21, 105, 5, 1, 150, 0}, tri = false, true;
    if (type == 144 || type == 145) {
        if (mode == 0) return p = {16, 48, 4, 2, 16, 0}, tri = true, true;
        if (mode == 1) return p = {8, 16, 8, 1, 16, 0}, tri = true, true;
        return false;
    }
    if (type == 146) return p = {8, 24, 8, 1, 8, 0}, tri = true, true;
    return false;
}

}  // namespace

int NyxNATC_Opt::singleColour(Color c) {
    // Pure white counts as unlit, although its red and green are above the threshold. Blue alone
    // gives 0 too.
    if (c == 0xFFFFFF) return 0;
    return (colorRed(c) >= 170 || colorGreen(c) >= 170) ? 1 : 0;
}

int NyxNATC_Opt::triColour(Color c) {
    // Red is bit 0 and green bit 1, so yellow gives 3. White is again the exception and gives 0.
    if (c == 0xFFFFFF) return 0;
    return (colorRed(c) >= 170 ? 1 : 0) | (colorGreen(c) >= 170 ? 2 : 0);
}

int NyxNATC_Opt::threeBitColour(Color c, int threshold) {
    // White has no special case here: it sets the three bits and gives 7.
    return (colorRed(c) >= threshold ? 1 : 0) | (colorGreen(c) >= threshold ? 2 : 0) |
           (colorBlue(c) >= threshold ? 4 : 0);
}

int16_t NyxNATC_Opt::FrameInfo(int32_t iNum) const {
    // Outside the frame the answer is 0, the same as for an empty byte, so callers must go by the
    // frame size. Before the first packing the buffer is empty and this holds for any index.
    if (iNum < 0 || iNum >= frameSize_ || static_cast<size_t>(iNum) >= buffer_.size()) return 0;
    return buffer_[static_cast<size_t>(iNum)];
}

void NyxNATC_Opt::GetSignConfiguratione(int16_t type, int16_t Switch1, int16_t Switch2) {
    // Cleared first, so that a type without a layout leaves no frame from the earlier
    // configuration.
    frameSize_ = -1;
    family_ = Family::None;
    buffer_.clear();
    // Keeps the low byte only, so a type that arrives as -95 is read as 161.
    type_ = static_cast<uint8_t>(type);
    const int s1 = static_cast<uint8_t>(Switch1);
    const int s2 = static_cast<uint8_t>(Switch2);
    // The low five bits hold the count less one, and the top three bits of the second switch hold
    // the mode. A second switch of 67 means 4 units in mode 2.
    units_ = s2 % 32 + 1;
    unitsDown_ = s1 % 32 + 1;
    const int mode = (s2 / 32) % 8;
    const int N = units_;
    const int W = unitsDown_;

    int64_t size = -1;
    Banded p{};
    bool tri = false;
    if (bandedParams(type_, mode, p, tri)) {
        family_ = Family::Banded;
        C_ = p.C, A_ = p.A, D_ = p.D, F_ = p.F, K_ = p.K;
        // With W = 3 the three rules give 3, 2 and 4 bands.
        B_ = p.bands == 0 ? W : p.bands == 1 ? (W + 1) / 2 : W + 1;
        colour_ = tri ? ColourClass::Tri : ColourClass::Single;
        layoutWidth_ = K_ * N;
        layoutHeight_ = B_ * A_;
        size = static_cast<int64_t>(B_) * C_ * K_ * N;
    } else {
        // For the row layouts r is the bytes across one unit and u its rows, so type 48 with two
        // units across is 4 bytes or 32 dots wide.
        int r = 0, u = 0;
        switch (type_) {
            case 48:
                r = 2, u = 24;
                break;
            case 49:
                r = 4, u = 7;
                break;
            case 50:
                r = 3, u = 7;
                break;
            case 51:
                r = 4, u = 32;
                break;
            case 104:
                r = 10, u = 7;
                break;
            case 105:
                r = 5, u = 7;
                break;
            default:
                break;
        }
        if (r > 0) {
            family_ = Family::Row;
            R_ = r * N;
            U_ = u;
            layoutWidth_ = R_ * 8;
            layoutHeight_ = U_ * W;
            size = static_cast<int64_t>(R_) * U_ * W;
        } else if (type_ == 32) {
            family_ = Family::Column32, layoutWidth_ = 16 * N, layoutHeight_ = 128, size = 256 * N;
        } else if (type_ == 34) {
            family_ = Family::Column34, layoutWidth_ = 8 * N, layoutHeight_ = 64, size = 64 * N;
        } else if (type_ == 33) {
            family_ = Family::Column33, layoutWidth_ = 16 * N, layoutHeight_ = 8, size = 128 * N;
        } else if (type_ == 128) {
            family_ = Family::Nibble128, layoutWidth_ = 8 * N, layoutHeight_ = 16, size = 64 * N;
        } else if (type_ == 129) {
            family_ = Family::Pair129, layoutWidth_ = 4 * N, layoutHeight_ = 32, size = 32 * N;
        } else if (type_ == 161) {
            // The size comes from the packed rectangle.
            family_ = Family::Glidecast161;
            // Leaves early because the size is still -1 and the check below would discard the
            // family.
            return;
        }
    }
    // Catches types without a layout, whose size is still -1, and frames that are too large. With
    // no family, packing does nothing.
    if (size < 0 || size > kMaxFrameSize) {
        family_ = Family::None;
        return;
    }
    frameSize_ = static_cast<int32_t>(size);
}

void NyxNATC_Opt::GetPixFromBMP(const Canvas& Bitmap, int32_t Width, int32_t Height, int32_t StartX,
                                int32_t StartY) {
    if (family_ == Family::None) return;
    if (Width < 0) Width = 0;
    if (Height < 0) Height = 0;
    if (family_ == Family::Glidecast161) {
        // Whole bands of eight rows: a last band that is not full still
        // takes eight bytes a column.
        const int64_t size =
            static_cast<int64_t>(Width) * ((static_cast<int64_t>(Height) + 7) / 8 * 8);
        // The family is kept, so a later call with a smaller rectangle can still succeed.
        if (size > kMaxFrameSize) {
            frameSize_ = -1;
            return;
        }
        frameSize_ = static_cast<int32_t>(size);
        packWidth_ = Width;
        layoutWidth_ = Width;
        layoutHeight_ = Height;
    }
    // Layout positions beyond Width or Height are not packed and keep this zero.
    buffer_.assign(static_cast<size_t>(frameSize_), 0);
    const int w = std::min(Width, layoutWidth_);
    const int h = std::min(Height, layoutHeight_);
    const int64_t bw = Bitmap.width();
    const int64_t bh = Bitmap.height();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            // Added in 64 bits, so a start near the end of the int range cannot overflow.
            const int64_t px = static_cast<int64_t>(StartX) + x;
            const int64_t py = static_cast<int64_t>(StartY) + y;
            // A dot outside the bitmap is packed as black, not skipped; in the inverted layouts
            // that sets bits.
            Color c = 0;
            if (px >= 0 && py >= 0 && px < bw && py < bh)
                c = Bitmap.dot(static_cast<int>(px), static_cast<int>(py));
            pack(x, y, c);
        }
    }
}

void NyxNATC_Opt::writeField(int32_t byte, int bit, int width, int value) {
    if (byte < 0 || static_cast<size_t>(byte) >= buffer_.size() || bit < 0 || bit + width > 8)
        return;
    // Replaces the field and leaves its neighbours alone. Width 2 at bit 2 gives the mask 12, so
    // the value 3 is stored as 12.
    const int mask = ((1 << width) - 1) << bit;
    uint8_t& b = buffer_[static_cast<size_t>(byte)];
    b = static_cast<uint8_t>((b & ~mask) | ((value << bit) & mask));
}

void NyxNATC_Opt::setBit(int32_t byte, int bit, bool on) { writeField(byte, bit, 1, on ? 1 : 0); }

void NyxNATC_Opt::pack(int x, int y, Color c) {
    switch (family_) {
        case Family::Banded: {
            const int L = K_ * units_;
            const int32_t byte = x + ((y % A_) % C_) * L + (y / A_) * C_ * L;
            const int p = ((y / C_) % D_) * F_;
            int value = colour_ == ColourClass::Single ? singleColour(c) : triColour(c);
            // One bit per dot has room for red alone: yellow turns from 3 into 1 and green from 2
            // into 0.
            if (colour_ == ColourClass::Tri && F_ == 1) value &= 1;
            writeField(byte, p, F_, value);
            break;
        }
        case Family::Row:
            // The leftmost dot takes the highest bit. With R = 4 the dot at x 10, y 2 goes to byte
            // 9, bit 5.
            setBit(x / 8 + y * R_, 7 - x % 8, singleColour(c) == 1);
            break;
        case Family::Column32:
            // Each column takes 16 bytes, filled from the last to the first, and rows 16 apart
            // share a byte. A set bit means unlit. Row 17 of column 0 lands in byte 14, bit 1.
            setBit(16 * (x + 1) - 1 - y % 16, y / 16, singleColour(c) == 0);
            break;
        case Family::Column34:
            setBit(8 * (x + 1) - 1 - y % 8, y / 8, singleColour(c) == 0);
            break;
        case Family::Column33:
            setBit(8 * (x + 1) - 1 - y, 0, singleColour(c) == 0);
            break;
        case Family::Nibble128:
            // Two rows eight apart share a byte, one in each half. The colour is inverted: unlit
            // is 15 and white 8.
            writeField(8 * (x + 1) - 1 - y % 8, 4 * (y / 8), 4, 15 - threeBitColour(c));
            break;
        case Family::Pair129: {
            // Green and red lie in neighbouring bytes, with a set bit meaning off. Row 5 of column
            // 0 goes to bit 1 of bytes 4 and 5.
            const int32_t first = 8 * x + 6 - 2 * (y % 4);
            const int tri = triColour(c);
            setBit(first, y / 4, (tri & 2) == 0);      // green plane
            setBit(first + 1, y / 4, (tri & 1) == 0);  // red plane
            break;
        }
        case Family::Glidecast161:
            // One byte per dot, eight to a column within a band. In a rectangle 10 wide the dot at
            // x 3, y 9 goes to 8 * 13 + 6 = byte 110.
            writeField(8 * (x + (y / 8) * packWidth_) + 7 - y % 8, 0, 8, threeBitColour(c, 127));
            break;
        case Family::None:
            break;
    }
}

}  // namespace lumi
