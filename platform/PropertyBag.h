#pragma once

// Saved properties of a control: the host hands the control a bag when it
// loads and saves the control's state. A value equal to its default is not
// stored, so reading it back gives the default again. Each control keeps one
// default per key and passes the same one to both calls.

#include <map>
#include <string>

#include "platform/Variant.h"

namespace lumi {

class PropertyBag {
  public:
    virtual ~PropertyBag() = default;

    // The stored value of `name`, or `defaultValue` when none is stored.
    virtual Variant ReadProperty(const std::string& name, const Variant& defaultValue) const = 0;

    // Stores `value` under `name`; a value equal to `defaultValue` removes the key.
    virtual void WriteProperty(const std::string& name, const Variant& value,
                               const Variant& defaultValue) = 0;
};

// A bag held in memory; hosts persist `values()` as they like.
class MemoryPropertyBag : public PropertyBag {
  public:
    Variant ReadProperty(const std::string& name, const Variant& defaultValue) const override;
    void WriteProperty(const std::string& name, const Variant& value,
                       const Variant& defaultValue) override;

    const std::map<std::string, Variant>& values() const { return values_; }
    void clear() { values_.clear(); }

  private:
    std::map<std::string, Variant> values_;
};

}  // namespace lumi
