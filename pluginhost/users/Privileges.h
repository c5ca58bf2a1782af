#pragma once

// The privileges a group may hold. The number is also the position (from 1)
// of the privilege's character in a group's privilege string.

#include <cstdint>

namespace lumi {

enum Privileges : int32_t {
    PrivNone = 0,
    PrivAddDisplay = 1,
    PrivBrightSettins = 2,
    PrivCommSettings = 3,
    PrivDelDisplay = 4,
    PrivDisplaySetting = 5,
    PrivGetInfo = 6,
    PrivManagePlugin = 7,
    PrivOptions = 8,
    PrivRenDisplay = 9,
    PrivTransmit = 10,
    PrivAdvancedOptions = 11,
};

inline constexpr int kPrivilegeCount = 11;

}  // namespace lumi
