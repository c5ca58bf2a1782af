#pragma once

// Feeds one reply to every reply parser of the message records, for the
// randomized test and the fuzz target.

#include <string>
#include <string_view>
#include <vector>

namespace lumi::test {

// Runs every parser on `data`, each on a record filled beforehand. Returns
// the first broken rule ("classX changed although it refused the reply"),
// or the empty text when all held.
std::string feedAllParsers(std::string_view data);

// Well-formed replies to start mutations from.
std::vector<std::string> parserSeeds();

}  // namespace lumi::test
