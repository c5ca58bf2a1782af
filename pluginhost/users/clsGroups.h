#pragma once

// An in-memory list of privilege groups with a cursor, as the password
// plug-in edits them. Positions count from 1. Privilege flags pass as the
// texts "True" and "False".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pluginhost/users/Privileges.h"

namespace lumi {

class clsGroups {
  public:
    int16_t Index() const { return index_; }
    void Index(int16_t i) { index_ = i; }

    // Appends a group after the last one, every privilege off, and makes it current.
    void InsertGroup(const std::string& name);
    std::string GroupName() const;
    void GroupName(const std::string& v);

    // One flag of the current group by its enumeration number.
    std::string Privilege(Privileges p) const;
    // Takes "True"/"False" in any case, or a number (non-zero is True); other texts leave the flag.
    void Privilege(Privileges p, const std::string& value);

    std::string PrivOptions() const { return Privilege(lumi::PrivOptions); }
    void PrivOptions(const std::string& v) { Privilege(lumi::PrivOptions, v); }
    std::string PrivTransmit() const { return Privilege(lumi::PrivTransmit); }
    void PrivTransmit(const std::string& v) { Privilege(lumi::PrivTransmit, v); }
    std::string PrivGetInfo() const { return Privilege(lumi::PrivGetInfo); }
    void PrivGetInfo(const std::string& v) { Privilege(lumi::PrivGetInfo, v); }
    std::string PrivAddDisplay() const { return Privilege(lumi::PrivAddDisplay); }
    void PrivAddDisplay(const std::string& v) { Privilege(lumi::PrivAddDisplay, v); }
    std::string PrivRenDisplay() const { return Privilege(lumi::PrivRenDisplay); }
    void PrivRenDisplay(const std::string& v) { Privilege(lumi::PrivRenDisplay, v); }
    std::string PrivDelDisplay() const { return Privilege(lumi::PrivDelDisplay); }
    void PrivDelDisplay(const std::string& v) { Privilege(lumi::PrivDelDisplay, v); }
    std::string PrivDisplaySetting() const { return Privilege(lumi::PrivDisplaySetting); }
    void PrivDisplaySetting(const std::string& v) { Privilege(lumi::PrivDisplaySetting, v); }
    std::string PrivBrightSettins() const { return Privilege(lumi::PrivBrightSettins); }
    void PrivBrightSettins(const std::string& v) { Privilege(lumi::PrivBrightSettins, v); }
    std::string PrivCommSettings() const { return Privilege(lumi::PrivCommSettings); }
    void PrivCommSettings(const std::string& v) { Privilege(lumi::PrivCommSettings, v); }
    std::string PrivManagePlugin() const { return Privilege(lumi::PrivManagePlugin); }
    void PrivManagePlugin(const std::string& v) { Privilege(lumi::PrivManagePlugin, v); }
    std::string PrivAdvancedSetting() const { return Privilege(lumi::PrivAdvancedOptions); }
    void PrivAdvancedSetting(const std::string& v) { Privilege(lumi::PrivAdvancedOptions, v); }

    // The first position whose name equals `name` exactly; -1 when none.
    int16_t FindGroup(const std::string& name) const;
    // Removes the first group of that name; later groups move up. A name that
    // is not in the list removes nothing.
    void RemoveGroup(const std::string& name);
    int16_t GroupCount() const { return static_cast<int16_t>(groups_.size()); }

  private:
    struct Group {
        std::string name;
        std::array<bool, kPrivilegeCount> flags{};
    };
    Group* current();
    const Group* current() const;

    std::vector<Group> groups_;
    int16_t index_ = 0;
};

}  // namespace lumi
