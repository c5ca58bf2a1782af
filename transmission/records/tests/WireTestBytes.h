#pragma once

// Byte-string helpers for the record tests.

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace lumi::test {

inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

inline std::string nuls(std::size_t n) { return std::string(n, '\0'); }

// "0D 05 09" for readable failures.
inline std::string hex(std::string_view s) {
    std::string out;
    char buf[4];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

// The frame's closing DLE, ETX and a check byte, as the link hands them on.
inline std::string frameTail() { return bytes({0x10, 0x03, 0x5A}); }

}  // namespace lumi::test
