#pragma once

// Byte-string helpers and case tables for the record tests.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "transmission/link/tests/ByteText.h"

namespace lumi::test {

inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

inline std::string nuls(std::size_t n) { return std::string(n, '\0'); }

// The frame's closing DLE, ETX and a check byte, as the link hands them on.
inline std::string frameTail() { return bytes({0x10, 0x03, 0x5A}); }

// A record built from fields, with the bytes it must give.
struct BuildCase {
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

// A step that must raise the runtime error `error`.
struct FailCase {
    const char* name;
    std::function<void()> run;
    int error;
};

// The data bytes of a fresh Record after `fill`.
template <class Record, class Fill>
std::function<std::string()> built(Fill fill) {
    return [fill] {
        Record r;
        fill(r);
        return r.GetStringFromData();
    };
}

// Shared tables: each test file instantiates these with its own cases
// (the tests themselves are in RecordCaseTests.cpp).
class RecordBuild : public ::testing::TestWithParam<BuildCase> {};
class RecordBuildFails : public ::testing::TestWithParam<FailCase> {};

}  // namespace lumi::test
