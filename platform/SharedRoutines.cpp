/*
 * Stateless checks of a display type's range and a name's ending.
 */
#include "platform/SharedRoutines.h"

#include "platform/Text.h"

namespace lumi {

bool IsSignRZ4(int16_t t) { return t >= 160 && t <= 169; }

int16_t IsMovieFile(std::string_view name) {
    // For shorter names, size() - 3 would wrap and substr would throw.
    if (name.size() < 3) return 0;
    return toUpper(name.substr(name.size() - 3)) == "AVI" ? 1 : 0;
}

}  // namespace lumi
