#pragma once

// The finder's result list: one address and identification text per device
// found, indexes 1 to TotalFound. Only the finder adds and clears.

#include <string>
#include <vector>

namespace lumi {

class clsLANFindResults {
  public:
    long TotalFound() const { return static_cast<long>(addresses_.size()); }
    // Entry iIndex (1..TotalFound); index 0 and indexes outside the list
    // give an empty text.
    std::string IPAddress(long iIndex) const { return at(addresses_, iIndex); }
    std::string ResultString(long iIndex) const { return at(results_, iIndex); }

    void add(std::string address, std::string result) {
        addresses_.push_back(std::move(address));
        results_.push_back(std::move(result));
    }
    void clear() {
        addresses_.clear();
        results_.clear();
    }

  private:
    static std::string at(const std::vector<std::string>& v, long i) {
        return i >= 1 && i <= static_cast<long>(v.size()) ? v[static_cast<size_t>(i - 1)]
                                                          : std::string();
    }
    std::vector<std::string> addresses_, results_;
};

}  // namespace lumi
