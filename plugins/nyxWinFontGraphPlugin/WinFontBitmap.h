#pragma once

// Building a Windows-font bitmap from its rich-text twin without any window
// (the windowless road), and the options that decide how bitmaps are saved.

#include <cstdint>
#include <string>

#include "plugins/nyxWinFontGraphPlugin/WinFontText.h"

namespace lumi::winfont {

// "PrevB4Save" (default off) and "AutoGenerateFileNames" (default on) from
// the plug-in's settings; a value that is no Boolean leaves the option off.
bool PreviewBeforeSave();
bool AutoGenerateFileNames();

// The bitmap of `prevFile`'s twin (when it has one) with its variables
// replaced from `table` and the time now, width x height dots over
// `backColor` or the background picture, saved under `prevFile` (or an
// automatic name in `defaultPath`, or the save dialog's, by the option). The
// twin is not rewritten. The saved path, or empty.
std::string CreateTextBitmap(const std::string& defaultPath, const std::string& prevFile, int width,
                             int height, const SpecialCharTable& table, int32_t backColor,
                             const std::string& backgroundFile);

}  // namespace lumi::winfont
