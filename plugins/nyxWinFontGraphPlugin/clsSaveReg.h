#pragma once

// The Windows-font plug-in's own options in the per-user settings store:
// application "nyxWinFontGraphPlugin", section "PrevFiles".

#include <string>

namespace lumi::winfont {

class clsSaveReg {
  public:
    // Stores `sData` under `sKey`; an empty key stores nothing.
    void SaveRegSetting(const std::string& sKey, const std::string& sData);
    // The stored value, or `sDefault` when there is none or the key is empty.
    std::string GetRegSetting(const std::string& sKey, const std::string& sDefault);
};

}  // namespace lumi::winfont
