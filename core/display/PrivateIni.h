#pragma once

// A small ini reader that remembers one section of one file.

#include <string>

namespace lumi {

// Remembers the section and the file (blanks cut from both ends).
void PrivIniRegister(const std::string& section, const std::string& fileName);

// The key's value in the registered section of the registered file; the
// default when the key is missing, "" when it is present but empty. Before
// any registration it shows "[Section] and FileName Not Registered in
// Private.Ini!" and returns "".
std::string PrivGetString(const std::string& key, const std::string& defaultValue);

void ShowIniNotRegistered();

// Forgets the registration (for tests).
void PrivIniReset();

}  // namespace lumi
