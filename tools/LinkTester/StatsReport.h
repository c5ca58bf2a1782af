#pragma once

// The texts the read-back buttons show: the statistics list, the display-type
// labels, the clock and date labels.

#include <string>
#include <utility>
#include <vector>

#include "transmission/protocol/classDIAG_GTIME.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi::linktester {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Decimal codes of the characters joined by "," ("" for "").
std::string CharCodeList(const std::string& text);
// Up to six clock bytes as "hh:mm:ss mm/dd/yy", two digits each.
std::string ClockForm(const std::string& bytes);
// The rows of the statistics list; empty when appl_name is empty.
Rows StatsRows(const classDIAG_STATS& s);
// Label name and new caption of the 26 display-type labels, in order.
Rows SignTypeCaptions(const classDIAG_SIGNTYPE& t);
// "9:5:7 AM" style.
std::string TimeCaption(const classDIAG_GTIME& t);
// Weekday name, "  ,", then mon/mday/year.
std::string DateCaption(const classDIAG_GTIME& t);

}  // namespace lumi::linktester
