/*
 * Splits a path at its last separator; a text without one, such as "Spring.LQ3", comes back whole
 * from both functions, as folder and as name.
 */
#include "platform/FileRoutines.h"

namespace lumi {

std::string GetPathFromString(std::string_view path) {
    size_t p = path.find_last_of("\\/");
    if (p == std::string_view::npos) return std::string(path);
    return std::string(path.substr(0, p));
}

std::string GetFileNameFromString(std::string_view path) {
    size_t p = path.find_last_of("\\/");
    if (p == std::string_view::npos) return std::string(path);
    return std::string(path.substr(p + 1));
}

}  // namespace lumi
