#pragma once

// Display text colours (red in the low byte) at the Qt boundary.

#include <QColor>
#include <cstdint>

namespace lumi {

inline constexpr uint32_t kRedText = 255;

inline QColor displayQColor(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline uint32_t displayColourOf(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

}  // namespace lumi
