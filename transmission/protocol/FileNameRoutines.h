#pragma once

// The file name a display stores for a file on the PC. Paths may use '\' or
// '/' as separators.

#include <string>
#include <string_view>

namespace lumi {

// The part after the last separator; the whole text when it holds none.
std::string FileTitleFromPath(std::string_view path);

// Same result as FileTitleFromPath.
std::string FileNameFromPath(std::string_view path);

// The path with its file name in the short 8.3 form (platform/ShortName.h)
// when the file exists; otherwise the first 11 characters of the path.
std::string ShortPathName(std::string_view path);

}  // namespace lumi
