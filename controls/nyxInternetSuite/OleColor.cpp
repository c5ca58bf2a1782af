/*
 * Turns a stored 32-bit colour value into a QColor. Plain values are unpacked byte by byte, while
 * system colour values are looked up in the application's palette at the moment of the call, so a
 * caller that wants to follow a palette change has to convert again.
 */
#include "controls/nyxInternetSuite/OleColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace lumi {

QColor oleColorToQColor(uint32_t ole) {
    // Red sits in the low byte: 0x00FF8000 gives red 0, green 128 and blue 255. Bits 24 to 30 are
    // ignored.
    if ((ole & 0x80000000u) == 0)
        return QColor(static_cast<int>(ole & 0xFF), static_cast<int>((ole >> 8) & 0xFF),
                      static_cast<int>((ole >> 16) & 0xFF));
    const QPalette pal = QGuiApplication::palette();
    // Only the low byte picks the system colour, so the bits between it and the high bit have no
    // effect.
    switch (ole & 0xFF) {
        case 5:  // window background
            return pal.color(QPalette::Base);
        case 8:  // window text
            return pal.color(QPalette::Text);
        case 15:  // button face
            return pal.color(QPalette::Button);
        case 18:  // button text
            return pal.color(QPalette::ButtonText);
        case 13:  // highlight
            return pal.color(QPalette::Highlight);
        case 14:  // highlighted text
            return pal.color(QPalette::HighlightedText);
        case 16:  // button shadow
            return pal.color(QPalette::Mid);
        case 17:  // grey text
            return pal.color(QPalette::Disabled, QPalette::Text);
        case 20:  // 3-D highlight
            return pal.color(QPalette::Light);
        case 21:  // 3-D dark shadow
            return pal.color(QPalette::Dark);
        default:
            return pal.color(QPalette::Window);
    }
}

}  // namespace lumi
