#pragma once

// The saved display report of the information window: a text file of CR LF
// lines in the system's single-byte code page.

#include <string>

#include "dialogs/info/DisplayInfoReader.h"

namespace lumi {

// The library's major and minor version as the information window shows
// them ("4.0").
std::string InfoVersionText();

// The report's text for a view and the header of the read that filled it.
std::string InfoReportText(const DisplayInfoView& view, const std::string& header);
// Writes the report, replacing a file of that name; false, with the reason
// in *error, when it could not be written (the old file then stays whole).
[[nodiscard]] bool WriteInfoReport(const std::string& path, const DisplayInfoView& view,
                                   const std::string& header, std::string* error = nullptr);

}  // namespace lumi
