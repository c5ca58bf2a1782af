/*
 * Holds properties in a map where a missing key means the default, so reading needs the same
 * default that was passed when writing.
 */
#include "platform/PropertyBag.h"

namespace lumi {

Variant MemoryPropertyBag::ReadProperty(const std::string& name,
                                        const Variant& defaultValue) const {
    auto it = values_.find(name);
    return it == values_.end() ? defaultValue : it->second;
}

void MemoryPropertyBag::WriteProperty(const std::string& name, const Variant& value,
                                      const Variant& defaultValue) {
    // Erasing also drops an earlier non-default value, which would otherwise be read back.
    if (value == defaultValue)
        values_.erase(name);
    else
        values_[name] = value;
}

}  // namespace lumi
