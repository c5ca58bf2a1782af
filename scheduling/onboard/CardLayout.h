#pragma once

// The folders of a compact-flash card: one sub-folder per kind of file under
// the card's root, chosen by the file's extension (letter case counts).

#include <string>
#include <string_view>

namespace lumi::onboard {

// "PLAY\" for "PO00000.INI", "FONT\" for a .CFF or .FNT font, ...; a single
// backslash (the root itself) for any other extension or none.
std::string GetTargetDirectory(std::string_view file);

// Makes TEXT, FTEXT, CMD, BMP, AVI, SCROLL, WAV, FONT and PLAY as `root`
// directly followed by each name; each failure is passed over.
void CreateDirectories(const std::string& root);

}  // namespace lumi::onboard
