/*
 * Holds the records in a vector and gives the properties one way in: current() turns the 1-based
 * cursor into a pointer, or null when it is out of range. Index() takes any number unchecked, so
 * that test is what keeps the properties inside the vector. FindUser and RemoveUser go by name and
 * work wherever the cursor stands.
 */
#include "pluginhost/users/clsUsers.h"

#include <cmath>

#include "platform/Numbers.h"

namespace lumi {

// The pointer is good only until records_ grows or shrinks, so fetch it anew for each access.
clsUsers::Record* clsUsers::current() {
    return index_ >= 1 && index_ <= UserCount() ? &records_[static_cast<size_t>(index_ - 1)]
                                                : nullptr;
}
const clsUsers::Record* clsUsers::current() const {
    return index_ >= 1 && index_ <= UserCount() ? &records_[static_cast<size_t>(index_ - 1)]
                                                : nullptr;
}

void clsUsers::InsertUser(const std::string& name) {
    records_.push_back(Record{name, {}, {}, {}, {}, 0});
    index_ = UserCount();
}

std::string clsUsers::UserName() const { return current() ? current()->userName : std::string(); }
void clsUsers::UserName(const std::string& v) {
    if (auto* r = current()) r->userName = v;
}
std::string clsUsers::FullName() const { return current() ? current()->fullName : std::string(); }
void clsUsers::FullName(const std::string& v) {
    if (auto* r = current()) r->fullName = v;
}
std::string clsUsers::Password() const { return current() ? current()->password : std::string(); }
void clsUsers::Password(const std::string& v) {
    if (auto* r = current()) r->password = v;
}
std::string clsUsers::Group() const { return current() ? current()->group : std::string(); }
void clsUsers::Group(const std::string& v) {
    if (auto* r = current()) r->group = v;
}
int32_t clsUsers::UserType() const {
    if (!current()) return 0;
    double v = Val(current()->userType);
    // The bound keeps the cast in range: 2147483646.6 passes and rounds to 2147483647, the largest
    // int32_t.
    return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<int32_t>(roundHalfEven(v))
                                                           : 0;
}
void clsUsers::UserType(int32_t v) {
    if (auto* r = current()) r->userType = std::to_string(v);
}
int16_t clsUsers::PwdSize() const { return current() ? current()->pwdSize : 0; }
void clsUsers::PwdSize(int16_t v) {
    if (auto* r = current()) r->pwdSize = v;
}

int16_t clsUsers::FindUser(const std::string& name) const {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].userName == name) return static_cast<int16_t>(i + 1);
    return -1;
}

void clsUsers::RemoveUser(const std::string& name) {
    int16_t at = FindUser(name);
    if (at < 1) return;
    records_.erase(records_.begin() + (at - 1));
    // With three records and the cursor on 3, a removal sets it to 2; removing the last record
    // leaves 0, which is no record.
    if (index_ > UserCount()) index_ = UserCount();
}

}  // namespace lumi
