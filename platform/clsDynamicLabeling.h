#pragma once

// The private-label texts of an installation: the dealer's company name, web
// address and work order, read from HKEY_LOCAL_MACHINE "Software\LumicueLite"
// with the maker's values as defaults. Nothing is cached: every read goes to
// the registry again, so a value changed while a program runs shows at the
// next read.

#include <memory>
#include <string>

#include "platform/ProgramVersion.h"

namespace lumi {

class RegistryRoutines;
class RegistryStore;

// The maker's values, used when the installation sets none.
inline constexpr const char* kMakerCompanyName = "Vornex Display Systems";
inline constexpr const char* kMakerCompanyWebsite = "https://www.vornex-displays.example";
inline constexpr const char* kDefaultWorkOrder = "0000";

class clsDynamicLabeling {
  public:
    clsDynamicLabeling();
    // Reads `store` instead of the process-wide registry (tests); the caller keeps it alive.
    explicit clsDynamicLabeling(RegistryStore& store);
    ~clsDynamicLabeling();
    clsDynamicLabeling(const clsDynamicLabeling&) = delete;
    clsDynamicLabeling& operator=(const clsDynamicLabeling&) = delete;

    // "Private Label Company", "Private Label Website", "WorkOrder". A stored
    // empty text reads as empty; a stored number as its decimal text.
    std::string CompanyName() const;
    std::string CompanyWebsite() const;
    std::string WorkOrder() const;

  private:
    std::string read(const char* valueName, const char* defaultValue) const;

    RegistryStore* store_ = nullptr;
    mutable std::unique_ptr<RegistryRoutines> registry_;  // made on the first read
};

}  // namespace lumi
