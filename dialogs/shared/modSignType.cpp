/*
 * Each test is a plain range or equality check on the code, or passes it on to a core display
 * family test.
 */
#include "dialogs/shared/modSignType.h"

#include "core/displays/DisplayTypeFamilies.h"

namespace lumi {

bool IsSignOrbfire(int16_t code) { return code >= 32 && code <= 47; }
bool IsSignZephyrlineOrKestrel(int16_t code) { return IsSignType16To25Or104To105(code); }
bool IsSignGlidecast(int16_t code) { return code == 161; }
bool IsSignGridon(int16_t code) { return code >= 128 && code <= 143; }
bool IsSignKestrelOrType22(int16_t code) { return IsSignType104To105Or22(code); }

}  // namespace lumi
