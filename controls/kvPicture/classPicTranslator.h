#pragma once

// Turns a picture of display size into one colour code per display dot, by
// the colour family of the display type, and paints such a matrix as square
// blocks of screen pixels. Codes: bit 0 red, bit 1 green, bit 2 blue; 0 is an
// off dot. Pictures are read from and painted on canvases, one pixel per call.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/Canvas.h"
#include "platform/SharedRoutines.h"

namespace lumi {

// Display-type tests of the picture library.
bool IsSignGlidecast(int16_t type);  // type 161
// True when pictures of this display type are reduced to 16 colours and
// movies shown as dots: every type but 160 and 162 to 169.
bool ReducesToDots(int16_t type);

class classPicTranslator {
  public:
    // Configures for a display of width x height dots; the matrix is made anew
    // with one spare column and row, every code 0.
    void get_sign_conf(uint8_t stype, int16_t iGWidth, int16_t iGHeight);

    // Classifies one colour (0x00BBGGRR), stores its code at (X, Y) and returns
    // the code's screen colour. Outside 0..width, 0..height: VbError 9.
    Color Build_pix(int16_t X, int16_t Y, Color rgb);
    // The remainder of numOne by numTwo with numOne's sign; VbError 11 for 0.
    static int32_t MyMod(double numOne, double numTwo);
    static Color ConvertColorToRealColor(uint8_t bColor);
    // The whole matrix, spare column and row included: [x][y].
    void GetFrameInfo(std::vector<std::vector<uint8_t>>& fInfo) const { fInfo = matrix_; }
    // Paints every dot as an iMagnification-sided square; off dots in black
    // with bClearBlack, else left as they are. Never throws.
    void DrawPicture(Canvas& picBox, bool bClearBlack, int16_t iMagnification) const;
    // Reads width x height pixels of the canvas into the matrix; black pixels
    // and dots beyond a smaller canvas stay 0. Stops when CancelLoad is called from `yield`, which
    // runs after every column.
    void LoadPicture(const Canvas& picBox);
    Color FrameColor(int16_t X, int16_t Y) const;
    void CancelLoad() { cancel_ = true; }
    // Clears the destination and copies the whole source onto the whole
    // destination, each pixel taking the nearest source pixel.
    static void StretchImage(const Canvas& pSource, Canvas& pDestination);

    // The code of one colour for this display type; the last code for types
    // without a colour family.
    uint8_t classify(Color rgb);
    uint8_t code(int x, int y) const {
        return matrix_.at(static_cast<size_t>(x)).at(static_cast<size_t>(y));
    }
    int16_t width() const { return width_; }
    int16_t height() const { return height_; }

    // Runs after each column of a read (the host's pending window messages).
    std::function<void()> yield;

  private:
    uint8_t signType_ = 0;
    int16_t width_ = 0;
    int16_t height_ = 0;
    std::vector<std::vector<uint8_t>> matrix_;
    uint8_t lastCode_ = 0;
    bool cancel_ = false;
};

}  // namespace lumi
