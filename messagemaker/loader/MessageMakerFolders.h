#pragma once

// Where the message maker finds its templates and clip art, and how a
// template folder is listed.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi::mm {

// The family whose templates a display type shares ("Common" for codes no
// other family claims).
std::string SharedFamilyOf(int typeCode);

// GetAppPath() + "Plugins/MMakerP/Templates/" + family + "/" + width + "x" + height.
std::string TemplateFolder(const std::string& family, int width, int height);

// GetAppPath() + "Plugins/MMakerP/Clipart/" + kind + "/" + width + "x" + height,
// kind "SHADED" (types 160 to 169), "TRICOLOR" (80 to 89 or a colour display)
// or "MONOCHROME".
std::string ClipartFolder(int typeCode, bool colors, int width, int height);

// The folder the made-up output names go to: GetAppPath() + "Plugins/MMakerP/Output".
std::string OutputFolder();

// The "*.cmd" files of `folder` (letter case ignored), as full paths in name
// order. False with `error` when the folder cannot be read; a folder that
// does not exist lists nothing and is no failure.
[[nodiscard]] bool ListTemplateFolder(const std::string& folder, std::vector<std::string>& out,
                                      std::string& error);

// The path with its last three characters replaced by `ext` (the template
// picture "BMP", the rich-text twin "rtf").
std::string ReplaceLastThree(const std::string& path, const std::string& ext);

}  // namespace lumi::mm
