#pragma once

// Expansion of the display command keys in a text (time, dates, temperature,
// variables, counters) into the sample values a preview shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/controldata/ControlInterfaces.h"

namespace lumi {

// The keys of the command-key table in table order. Reads the key-byte file;
// never writes it.
void LoadCommandKeyList(std::vector<std::string>& keys, bool longestFirst);

// One pass from one past `start`, left to right: at each place the first key
// of the table that stands there is replaced by its value and the search goes
// on after the value, so a value is never searched again. The key table is
// read once per thread. Failures of the box reach the caller.
void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t& hourOffset, double& start);

// The same pass with the values of `value` (key, hour offset).
using EmbeddedValueFn = std::function<std::string(const std::string& key, int16_t hourOffset)>;
void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t hourOffset, double start,
                             const EmbeddedValueFn& value);

// The key table: keys in table order, each with its command bytes.
struct EmbeddedKeyTable {
    std::vector<std::string> keys;
    std::vector<std::string> bytes;
};
// The key table as it stands now: read again when the key-byte file changed
// since the last look. A caller that holds it runs passes without looking at
// the file again.
std::shared_ptr<const EmbeddedKeyTable> EmbeddedCommandKeys();
// The pass over `table` (values still from `value`).
void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t hourOffset, double start,
                             const EmbeddedValueFn& value, const EmbeddedKeyTable& table);

// The preview value of one key; "" on any failure. hourOffset moves the time
// values only.
std::string GetEmbeddedCommandValue(const std::string& key, int16_t hourOffset);

// A key's command bytes as decimal codes joined ("449" for bytes 4 and 49),
// from the key table read once; the key's own characters when the table
// lacks it.
std::string EmbeddedCodeDigits(const std::string& key);
// The value of a key by its code number alone (no counter or variable rule).
std::string EmbeddedCodeValue(const std::string& key, int16_t hourOffset);

// Forgets the key list so that the next expansion reads it again.
void ReloadEmbeddedCommandKeys();

}  // namespace lumi
