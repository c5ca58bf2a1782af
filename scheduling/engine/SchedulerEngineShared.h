#pragma once

// Helpers shared by the files that make up the scheduler engine's class.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/Text.h"
#include "scheduling/database/SchedulerDatabase.h"

namespace lumi::engine::detail {

inline DbTime now() { return clock().now(); }

inline std::string errorNumber(const DbStatus& s) {
    return std::to_string(static_cast<int>(s.kind()));
}

inline std::chrono::seconds retryDelay(double minutesValue) {
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::duration<double, std::ratio<60>>(minutesValue));
}

// The file of `name` in `folder`, whatever its letter case.
inline std::optional<std::filesystem::path> fileIn(const std::string& folder,
                                                   const std::string& name) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.is_regular_file(ec) && iequals(e.path().filename().string(), name)) return e.path();
    return std::nullopt;
}

}  // namespace lumi::engine::detail
