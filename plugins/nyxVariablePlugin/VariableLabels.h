#pragma once

// What the variables plug-in class does beyond its windows: the display
// label of every variable in the command-key table ("VBLnnn" sent as the
// bytes that make a display show that variable), the update-on-transmit
// setting, and the XJQ edition's mapping onto its extended display font.

#include <cstdint>
#include <string>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

namespace lumi {

// "VBL" and the number in three digits.
std::string VariableLabelKey(int16_t number);
// The bytes bound to variable `number`'s key: code 30, then "A".."T" (general
// text variables), "Annn" (XJQ text variables) or "Vnnn" (cell variables).
std::string VariableLabelBytes(const VariableEdition& edition, int16_t number);

// Binds every variable's key in the command-key table, unless the first and
// last keys already hold this edition's bytes. Failures pass silently.
void RegisterVariableLabels(const VariableEdition& edition);

// The edition's "UpdateOnTransmit" setting ("True"/"False", default False):
// general in "Lumicue3"/"VariablePlugin", XJQ in the current user's own settings.
bool UpdateOnTransmit(const VariableEdition& edition);
void UpdateOnTransmit(const VariableEdition& edition, bool on);

// The general edition gives the text back; the XJQ edition maps characters
// of code 128 and more onto the extended font's codes (127 + their place in
// "Extended/6X8L.IDX" of the program folder) and drops those it lacks; the
// text stays as it is when the font files are missing.
std::string MapExtendedCharacters(const VariableEdition& edition, const std::string& text);

}  // namespace lumi
