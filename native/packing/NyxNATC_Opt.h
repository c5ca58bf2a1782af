#pragma once

// Packs a picture into a display's own frame-buffer layout, the block of bytes
// a display without a picture reader is sent for a picture frame.
//
// Call GetSignConfiguratione with the display type and its two soft-switch
// bytes, then GetPixFromBMP with the picture and the rectangle to pack, then
// read GetFrameSize bytes with FrameInfo. GetFrameSize is -1 when the type
// has no layout here (or the layout would not fit the 65,536-byte format).
//
// Each packer owns its buffer, sized to the layout and cleared before every
// packing; pixels outside the layout are not written and bytes outside the
// frame read as 0. No member throws. Not thread-safe; one packer per caller.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Canvas.h"

namespace lumi {

class NyxNATC_Opt {
  public:
    // Largest frame a layout may have, in bytes.
    static constexpr int32_t kMaxFrameSize = 65536;

    // Byte iNum of the packed frame (0..255); 0 for an index outside the frame.
    int16_t FrameInfo(int32_t iNum) const;
    // Bytes of the current frame; -1 when no usable layout is selected.
    int32_t GetFrameSize() const { return frameSize_; }
    // Selects the layout from the display type and the switch bytes (low
    // bytes of each are used).
    void GetSignConfiguratione(int16_t type, int16_t Switch1, int16_t Switch2);
    // Packs the Width x Height rectangle of the picture whose top-left corner
    // is (StartX, StartY); pixels beyond the picture count as black.
    void GetPixFromBMP(const Canvas& Bitmap, int32_t Width, int32_t Height, int32_t StartX,
                       int32_t StartY);
    // The whole packed frame.
    const std::vector<uint8_t>& Frame() const { return buffer_; }

    // The text of the about box.
    static std::string AboutBox() { return "NyxNATC_Opt Control, Version 1.0"; }

    // Colour classes of a pixel (0x00BBGGRR).
    static int singleColour(Color c);
    static int triColour(Color c);
    static int threeBitColour(Color c, int threshold = 170);

  private:
    enum class Family {
        None,
        Banded,
        Row,
        Column32,
        Column33,
        Column34,
        Nibble128,
        Pair129,
        Glidecast161
    };
    enum class ColourClass { Single, Tri };

    void pack(int x, int y, Color c);
    void writeField(int32_t byte, int bit, int width, int value);
    void setBit(int32_t byte, int bit, bool on);

    Family family_ = Family::None;
    int32_t frameSize_ = -1;
    int type_ = 0;
    int units_ = 1;      // N, units across
    int unitsDown_ = 1;  // W
    // Banded layout parameters.
    int C_ = 0, A_ = 0, D_ = 0, F_ = 0, K_ = 0, B_ = 0;
    ColourClass colour_ = ColourClass::Single;
    // Row layout parameters.
    int R_ = 0, U_ = 0;
    // Pixel extent the layout stores.
    int layoutWidth_ = 0;
    int layoutHeight_ = 0;
    int packWidth_ = 0;  // type 161: the rectangle's width
    std::vector<uint8_t> buffer_;
};

}  // namespace lumi
