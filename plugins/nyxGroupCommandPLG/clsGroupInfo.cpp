/*
 * Keeps an indexed list of IDs, each with its group and master texts, and a current entry that the
 * group and master calls work on. Initialize must come first; AddID then appends an entry and
 * makes it current, so the AddGroup and AddMaster calls that follow fill it. SelectID and
 * SelectIndex move to an entry already in the list.
 */
#include "plugins/nyxGroupCommandPLG/clsGroupInfo.h"

#include "platform/Error.h"

namespace lumi {

namespace {

const std::string& at(const std::vector<std::string>& list, int16_t index) {
    // Indexes count from 1: with two entries, 1 and 2 are valid, while 0 and 3 throw.
    if (index < 1 || index > static_cast<int>(list.size())) throw VbError(kErrSubscript);
    return list[static_cast<size_t>(index - 1)];
}

}  // namespace

clsGroupInfo::Entry& clsGroupInfo::current() {
    return const_cast<Entry&>(static_cast<const clsGroupInfo&>(*this).current());
}

const clsGroupInfo::Entry& clsGroupInfo::current() const {
    // Initialize shortens the list but leaves current_, so an index kept from a longer list is
    // caught here as a subscript error.
    if (!initialized_ || current_ < 0 || current_ >= static_cast<int>(ids_.size()))
        throw VbError(kErrSubscript);
    return ids_[static_cast<size_t>(current_)];
}

void clsGroupInfo::Initialize() {
    initialized_ = true;
    ids_.assign(1, Entry{});
}

void clsGroupInfo::AddID(const std::string& sID) {
    if (!initialized_) throw VbError(kErrSubscript);
    // Indexes are int16_t: the last permitted push makes 32767 entries, with 32766 as the highest
    // index.
    if (ids_.size() >= 32767) throw VbError(kErrOverflow);
    ids_.push_back(Entry{sID, {}, {}});
    current_ = static_cast<int16_t>(ids_.size() - 1);
}

void clsGroupInfo::AddGroup(const std::string& sGroup) { current().groups.push_back(sGroup); }
void clsGroupInfo::AddMaster(const std::string& sGroup) { current().masters.push_back(sGroup); }

int16_t clsGroupInfo::GroupCount() const { return static_cast<int16_t>(current().groups.size()); }
int16_t clsGroupInfo::MasterCount() const { return static_cast<int16_t>(current().masters.size()); }

int16_t clsGroupInfo::IDCount() const {
    if (!initialized_) throw VbError(kErrSubscript);
    return static_cast<int16_t>(ids_.size() - 1);
}

std::string clsGroupInfo::Group(int16_t iIndex) const { return at(current().groups, iIndex); }
std::string clsGroupInfo::Master(int16_t iIndex) const { return at(current().masters, iIndex); }

std::string clsGroupInfo::ID(int16_t iIndex) const {
    if (!initialized_ || iIndex < 0 || iIndex >= static_cast<int>(ids_.size()))
        throw VbError(kErrSubscript);
    return ids_[static_cast<size_t>(iIndex)].id;
}

void clsGroupInfo::SelectIndex(int16_t iIndex) {
    if (!initialized_) throw VbError(kErrSubscript);
    if (iIndex < 0) throw VbError(kErrSubscript);
    if (iIndex <= IDCount()) current_ = iIndex;
}

void clsGroupInfo::SelectID(const std::string& sID) {
    if (!initialized_) throw VbError(kErrSubscript);
    for (size_t i = 1; i < ids_.size(); ++i) {
        if (ids_[i].id == sID) {
            current_ = static_cast<int16_t>(i);
            return;
        }
    }
}

}  // namespace lumi
