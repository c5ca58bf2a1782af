#pragma once

// Reset date and time of the display's nine local cells (CMD 10 FNC 5).

#include <array>
#include <cstdint>
#include <string>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classCELL_LOCAL_WRITE {
  public:
    // Each throws VbError(9) for an index outside 0 to 8.
    LUMI_ENTRY_FIELD(std::int16_t, cell_reset_month, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, cell_reset_day, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, cell_reset_year, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, cell_reset_hour, std::int16_t)
    LUMI_ENTRY_FIELD(std::int16_t, cell_reset_minute, std::int16_t)

    // 45 bytes: month, day, year, hour, minute of cells 0 to 8. Throws
    // VbError(5) for a value outside 0 to 255.
    std::string GetStringFromData() const;

  private:
    struct Cell {
        std::int16_t cell_reset_month = 0;
        std::int16_t cell_reset_day = 0;
        std::int16_t cell_reset_year = 0;
        std::int16_t cell_reset_hour = 0;
        std::int16_t cell_reset_minute = 0;
    };
    const Cell& entry(std::int16_t iINdex) const;
    Cell& entry(std::int16_t iINdex);

    std::array<Cell, 9> cells_{};
};

}  // namespace lumi
