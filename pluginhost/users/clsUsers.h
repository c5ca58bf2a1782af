#pragma once

// An in-memory list of user records with a cursor. Positions count from 1;
// the per-user properties act on the record at `Index` (reads give empty
// values and writes do nothing while the cursor stands on no record).

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsUsers {
  public:
    int16_t Index() const { return index_; }
    void Index(int16_t i) { index_ = i; }

    // Appends a record after the last one, named `name` and otherwise empty,
    // and moves the cursor to it.
    void InsertUser(const std::string& name);

    std::string UserName() const;
    void UserName(const std::string& v);
    std::string FullName() const;
    void FullName(const std::string& v);
    std::string Password() const;
    void Password(const std::string& v);
    std::string Group() const;
    void Group(const std::string& v);
    int32_t UserType() const;
    void UserType(int32_t v);
    int16_t PwdSize() const;
    void PwdSize(int16_t v);

    // The first position whose user name equals `name` exactly; -1 when none.
    int16_t FindUser(const std::string& name) const;
    // Removes the first record of that name; later records move up one place.
    // A name that is not in the list removes nothing.
    void RemoveUser(const std::string& name);
    int16_t UserCount() const { return static_cast<int16_t>(records_.size()); }

  private:
    struct Record {
        std::string userName, fullName, password, userType, group;
        int16_t pwdSize = 0;
    };
    Record* current();
    const Record* current() const;

    std::vector<Record> records_;
    int16_t index_ = 0;
};

}  // namespace lumi
