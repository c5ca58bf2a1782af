#pragma once

// The frame-by-frame text report of a playfile file, as the details views
// show it (file names with their full paths).

#include <string>

namespace lumi::onboard {

// False when the file cannot be read as a playfile (`text` untouched).
[[nodiscard]] bool playfileReport(const std::string& path, std::string& text);

}  // namespace lumi::onboard
