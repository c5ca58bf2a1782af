#pragma once

// One text setting of the suite in the registry store, and the program folder.
// Settings live under HKEY_LOCAL_MACHINE "Software\Vornex\" + application +
// "\" + section; the value name names the setting. Both go through
// RegistryRoutines.

#include <string>
#include <utility>
#include <vector>

namespace lumi {

// The setting's text; `defaultText` when the key or the value does not exist.
// A value stored as a 32-bit number comes back as its decimal digits.
std::string GetRegValue(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& defaultText);

// Stores the setting as a text value, creating the key path first. Reports
// nothing; a failed write leaves the old value.
void SetRegValue(const std::string& app, const std::string& section, const std::string& key,
                 const std::string& value);

// Stores several settings of one section as text values in one change of the
// store (the section is created when missing). Reports nothing.
void SetRegValues(const std::string& app, const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& values);

// The program folder: the "AppPath" value of "Lumicue3"/"Settings", or by
// default defaultAppFolder(); always ends in a separator. Shipped resources
// (fonts, effect lists, tips) are copied into it when missing (see
// installResources in Paths.h).
std::string GetAppPath();

}  // namespace lumi
