#pragma once

// The suite's own version number, the same for every program and library,
// and the build tag the about boxes show beside it.

namespace lumi {

struct ProgramVersion {
    int Major = 4;
    int Minor = 0;
    int Revision = 1;
    const char* BuildTag = "001";
};

inline constexpr ProgramVersion kSuiteVersion{};

}  // namespace lumi
