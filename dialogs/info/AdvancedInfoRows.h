#pragma once

// The rows of the advanced display information list and the soft-switch
// settings that fit a "Z" board to its record, without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi {

struct InfoRow {
    std::string name;
    std::string value;
    bool operator==(const InfoRow&) const = default;
};

// The two-column list: a row's key is its name followed by its value; a
// repeated key is refused (add returns false and adds nothing); a row with an
// empty name and value has no key and is always added.
class DiagnosticRows {
  public:
    [[nodiscard]] bool add(const std::string& name, const std::string& value);
    void clear() { rows_.clear(); }
    const std::vector<InfoRow>& rows() const { return rows_; }

  private:
    std::vector<InfoRow> rows_;
};

// The byte value of each character in decimal joined by "," ("abc" gives
// "97,98,99"; "" gives "").
std::string CharCodeList(const std::string& text);
// A six-character time and date field as "13:05:09 12/25/07"; shorter fields
// give what they hold.
std::string DiagDateTimeText(const std::string& field);
// The report rows of a statistics record, headings and blank rows included.
std::vector<InfoRow> AdvancedReportRows(const classDIAG_STATS& s);
// The rows shown when no statistics arrived; `responseTime` is the setting
// "MessageResponseTime" as stored.
std::vector<InfoRow> AdvancedFailureRows(const std::string& responseTime);

// The soft switches that give a "Z" board of type `signType` the record's
// height and width.
struct SoftSwitchPlan {
    std::int16_t refinedType = 0;  // the record's new DisplayType
    classDIAG_SOFT_SWITCHES switches;
    std::vector<std::string> logLines;  // for "bin\SetQ5.log"
    bool sizesDiffer = false;           // the display's total size is not the record's
    std::string question;               // asked when sizesDiffer
};
// nullopt when a module count does not fit the five switch bits (0 to 31
// modules less one), with the reason in *why; `switchesFrom` gives the
// display's own switch bytes.
std::optional<SoftSwitchPlan> PlanSoftSwitches(std::int16_t signType, std::int16_t height,
                                               std::int16_t width,
                                               const classDIAG_STATS& switchesFrom,
                                               std::string* why = nullptr);

}  // namespace lumi
