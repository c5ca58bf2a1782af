#pragma once

// The replace-all that the scheduler's database routines name: `strText`
// with every occurrence of `strFrom` replaced by `strTo`, left to right,
// without overlaps. An empty `strFrom` changes nothing.

#include <string>

#include "platform/Text.h"

namespace lumi {

inline std::string StrTran(const std::string& strText, const std::string& strFrom,
                           const std::string& strTo) {
    return replaceAll(strText, strFrom, strTo);
}

}  // namespace lumi
