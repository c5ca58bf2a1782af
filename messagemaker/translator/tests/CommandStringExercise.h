#pragma once

// Runs one command string through everything the model does with it, for the
// fuzz target and the random-input test.

#include <string>
#include <string_view>

namespace lumi::test {

// Parses `bytes`, describes and writes back every item, re-describes every
// command from its bytes and parses the written string again. Returns what
// went wrong, or an empty text when the model behaved: a failed parse must
// say why, and a string that parses must come back byte for byte (unless it
// names a "Support" bitmap, which moves) and parse the same way again.
std::string exerciseCommandString(std::string_view bytes);

}  // namespace lumi::test
