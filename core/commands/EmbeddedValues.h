#pragma once

// Expansion of the display command keys in a text (time, dates, temperature,
// variables, counters) into the sample values a preview shows.

#include <cstdint>
#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"

namespace lumi {

// The keys of the command-key table in table order. Reads the key-byte file;
// never writes it.
void LoadCommandKeyList(std::vector<std::string>& keys, bool longestFirst);

// Replaces every key found in the box's text, from one past `start`, by its
// value (GetEmbeddedCommandValue), pass after pass while a pass replaced
// something, each pass from one past the last replacement of the one before.
// The key list is read once per process. Passes are bounded, so a value that
// holds its own key ends.
// Failures of the box reach the caller.
void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t& hourOffset, double& start);

// The preview value of one key; "" on any failure. hourOffset moves the time
// values only.
std::string GetEmbeddedCommandValue(const std::string& key, int16_t hourOffset);

// Forgets the key list so that the next expansion reads it again.
void ReloadEmbeddedCommandKeys();

}  // namespace lumi
