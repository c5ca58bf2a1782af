/*
 * Turns hex text into raw bytes and back, so tests can state and compare wire data readably.
 */
#pragma once

// Byte strings written as hexadecimal pairs in tests: bytes("10 02 FF").

#include <cstdio>
#include <string>
#include <string_view>

namespace lumi::test {

inline std::string bytes(std::string_view hex) {
    std::string out;
    unsigned value = 0;
    int digits = 0;
    for (char c : hex) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        // Spaces and other non-hex characters are skipped, and a last unpaired digit is dropped.
        if (d < 0) continue;
        value = value * 16 + static_cast<unsigned>(d);
        if (++digits == 2) {
            out += static_cast<char>(value);
            value = 0;
            digits = 0;
        }
    }
    return out;
}

inline std::string hex(std::string_view b) {
    std::string out;
    char buf[4];
    // Taken as unsigned, so FF prints as "FF" and not sign-extended past buf.
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, "%02X", c);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

}  // namespace lumi::test
