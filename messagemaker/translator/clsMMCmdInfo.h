#pragma once

// One display command of a command file: its code characters, its parameters
// (each with a label and a type tag "AI", "BI", "AS" or "COLOR") and the whole
// command in words. GetCommandBytes gives back the command's bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsMMCmdInfo {
  public:
    // CommandString followed by parameters 1..TotalParams.
    std::string GetCommandBytes() const;

    // The code characters: one character, or code 30 and the sub-code.
    const std::string& CommandString() const { return m_command; }
    void CommandString(const std::string& value) { m_command = value; }

    const std::string& CommandDescription() const { return m_description; }
    void CommandDescription(const std::string& value) { m_description = value; }

    // Indexed from 1. A position above TotalParams reads as "" and ignores
    // writes; a position below 1 does the same (nothing is raised).
    std::string CommandParams(int16_t iINdex) const;
    void CommandParams(int16_t iINdex, const std::string& value);
    std::string CommandParamDescription(int16_t iINdex) const;
    void CommandParamDescription(int16_t iINdex, const std::string& value);
    std::string CommandParamDataTypes(int16_t iINdex) const;
    void CommandParamDataTypes(int16_t iINdex, const std::string& value);

    int16_t TotalParams() const { return static_cast<int16_t>(m_params.size()); }
    // Resizes the three lists to n entries, keeping the ones that remain and
    // giving new ones "". n below 1 changes nothing and returns false.
    bool TotalParams(int16_t n);

    // Derives command string, description, parameters, labels and tags again
    // from GetCommandBytes.
    void RefreshInfo();

  private:
    struct Param {
        std::string value;
        std::string label;
        std::string type;
    };
    const Param* param(int16_t i) const;
    Param* param(int16_t i);

    std::string m_command;
    std::string m_description;
    std::vector<Param> m_params;
};

}  // namespace lumi
