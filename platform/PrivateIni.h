#pragma once

// The private ini reader: one registered section of one registered ini file
// per process, read key by key. A later registration replaces an earlier one.
//
// A file name without a folder is looked for in the program folder
// (GetAppPath), which stands in for the Windows folder here; file names may
// hold either separator and are found whatever their letter case.

#include <optional>
#include <string>

namespace lumi {

// Registers the section and the ini file, each with surrounding blanks removed.
void PrivIniRegister(const std::string& sSectionName, const std::string& sIniFileName);

// The key's value in the registered section of the registered file, cut to
// 254 characters; `sDefault` (cut the same way) when the file, the section or
// the key is missing; "" when the key is present with an empty value. Before
// any registration it shows ShowIniNotRegistered's box each time and gives "".
std::string PrivGetString(const std::string& sKeyName, const std::string& sDefault);

// The error box for a read or write before any registration: "[Section] and
// FileName Not Registered in Private.Ini!", critical icon, title
// "IniFile Logic Error".
void ShowIniNotRegistered();

// The current registration (the file as found on this system), for writers
// that share it; nullopt before any registration.
struct PrivIniRegistration {
    std::string section;
    std::string file;
};
std::optional<PrivIniRegistration> privIniRegistration();

}  // namespace lumi
