#pragma once

// Listing and deleting the values of one settings section
// (HKEY_LOCAL_MACHINE "Software\Vornex\" + application + "\" + section).

#include <string>
#include <vector>

#include "platform/RegistryRoutines.h"

namespace lumi {

// Every value of the section in stored order, each as (name, data); empty
// when the section does not exist.
std::vector<RegistryRoutines::ValueItem> EnumSettings(const std::string& app,
                                                      const std::string& section);

// Deletes one value; a missing section or value is not reported.
void DeleteSetting(const std::string& app, const std::string& section,
                   const std::string& valueName);

}  // namespace lumi
