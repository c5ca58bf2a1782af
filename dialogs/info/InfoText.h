#pragma once

// Small text helpers of the display information routines.

#include <cstdint>
#include <cstdio>
#include <string>

namespace lumi::infotext {

inline const std::string kCrLf = "\r\n";

inline std::string num(std::int64_t v) { return std::to_string(v); }

// At least two digits ("05", "123").
inline std::string twoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

}  // namespace lumi::infotext
