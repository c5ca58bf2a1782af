#pragma once

// One group assignment in memory, keyed by ID: the ID list (entry 0 an empty
// placeholder), and per entry the groups it belongs to and the groups it is
// master of, all as texts in the order received. Members act on the current
// ID. Index errors and use before Initialize throw VbError(9).

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsGroupInfo {
  public:
    void AddGroup(const std::string& sGroup);
    void AddMaster(const std::string& sGroup);
    void AddID(const std::string& sID);
    int16_t GroupCount() const;
    int16_t MasterCount() const;
    int16_t IDCount() const;
    // Entries from 1.
    std::string Master(int16_t iIndex) const;
    std::string Group(int16_t iIndex) const;
    // 0 gives the placeholder.
    std::string ID(int16_t iIndex) const;
    // Larger than IDCount: nothing changes.
    void SelectIndex(int16_t iIndex);
    // The first equal ID (from 1) becomes current; none: nothing changes.
    void SelectID(const std::string& sID);
    void Initialize();

  private:
    struct Entry {
        std::string id;
        std::vector<std::string> groups, masters;
    };
    Entry& current();
    const Entry& current() const;

    bool initialized_ = false;
    std::vector<Entry> ids_;
    int16_t current_ = 0;
};

}  // namespace lumi
