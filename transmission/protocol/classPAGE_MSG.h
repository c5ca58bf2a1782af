#pragma once

// A paged-text message (no command sends it): header and one NUL per cell of
// its page grid.

#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classPAGE_MSG {
    LUMI_RECORD_FIELD(std::int16_t, page_num)
    LUMI_RECORD_FIELD(std::int16_t, prefix_mode)
    LUMI_RECORD_FIELD(std::int16_t, suffix_mode)
    LUMI_RECORD_FIELD(std::int16_t, delay)

  public:
    // Five header bytes (`delay` low byte first), then Xs x Ys NULs. Throws
    // VbError(5) when a one-byte field is outside 0 to 255.
    std::string GetStringFromData() const;

    // Sizes the grid to Xdata columns by `value` rows; throws VbError(9) when
    // either is below 1.
    void XsYs(std::int16_t Xdata, std::int16_t value);
    std::int16_t Xs() const { return xs_; }
    std::int16_t Ys() const { return ys_; }

  private:
    std::int16_t xs_ = 0;
    std::int16_t ys_ = 0;
};

}  // namespace lumi
