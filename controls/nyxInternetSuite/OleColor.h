#pragma once

// Colours as the controls' properties hold them: 32-bit values laid out
// 00BBGGRR, where a value with the high bit set names a system colour by its
// index (0x80000005 window background, 0x80000008 window text, 0x8000000F
// button face).

#include <QColor>
#include <cstdint>

namespace lumi {

// The screen colour of an OLE colour value; unknown system colour indexes
// give the palette's window colour.
QColor oleColorToQColor(uint32_t ole);

}  // namespace lumi
