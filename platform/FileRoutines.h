#pragma once

// Splitting a path into its folder part and its file-name part. Stored paths
// may come from Windows machines, so both '\' and '/' separate.

#include <string>
#include <string_view>

namespace lumi {

// The text before the last separator, without it; the whole text when it
// holds no separator ("C:\Shows\Spring.LQ3" gives "C:\Shows", "C:\" gives "C:").
std::string GetPathFromString(std::string_view path);

// The text after the last separator (empty when the separator ends the text);
// the whole text when it holds no separator.
std::string GetFileNameFromString(std::string_view path);

}  // namespace lumi
