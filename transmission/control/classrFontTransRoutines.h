#pragma once

// Fonts of a display (CMD 3).

#include "transmission/control/CommandRoutineBase.h"

namespace lumi {

class classrFontTransRoutines : public CommandRoutineBase {
  public:
    [[nodiscard]] bool ClearSignFonts();  // FNC 0; True when the display answered F0h
};

}  // namespace lumi
