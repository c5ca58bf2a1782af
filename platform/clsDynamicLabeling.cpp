/*
 * Looks up each label text through a registry reader that is built on first use and then kept,
 * with the key path set again before every lookup.
 */
#include "platform/clsDynamicLabeling.h"

#include "platform/RegistryRoutines.h"
#include "platform/RegistryStore.h"

namespace lumi {

clsDynamicLabeling::clsDynamicLabeling() = default;
clsDynamicLabeling::clsDynamicLabeling(RegistryStore& store) : store_(&store) {}
// Defined here because destroying the unique_ptr needs the full RegistryRoutines type, which the
// header only declares.
clsDynamicLabeling::~clsDynamicLabeling() = default;

std::string clsDynamicLabeling::read(const char* valueName, const char* defaultValue) const {
    if (!registry_) {
        registry_ = store_ ? std::make_unique<RegistryRoutines>(*store_)
                           : std::make_unique<RegistryRoutines>();
    }
    registry_->hKey(HKEY_LOCAL_MACHINE);
    registry_->KeyRoot("Software");
    registry_->Subkey("LumicueLite");
    return registry_->GetRegistryValue(valueName, Variant(std::string(defaultValue))).toString();
}

std::string clsDynamicLabeling::CompanyName() const {
    return read("Private Label Company", kMakerCompanyName);
}

std::string clsDynamicLabeling::CompanyWebsite() const {
    return read("Private Label Website", kMakerCompanyWebsite);
}

std::string clsDynamicLabeling::WorkOrder() const { return read("WorkOrder", kDefaultWorkOrder); }

}  // namespace lumi
