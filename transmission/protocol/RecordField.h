#pragma once

// Public fields of the message records, as getter/setter pairs.

#include <cstddef>
#include <utility>

#include "platform/Error.h"

// A field: a private member `name_` with `name()` and `name(value)`.
// Leaves the class in public access.
#define LUMI_RECORD_FIELD(Type, name)     \
  private:                                \
    Type name##_{};                       \
                                          \
  public:                                 \
    Type name() const { return name##_; } \
    void name(Type value) { name##_ = std::move(value); }

// A field of one entry of an indexed record: `name(index)` and
// `name(index, value)` on the entry that the class's `entry(index)` returns
// (which throws VbError(9) for an index outside its arrays).
#define LUMI_ENTRY_FIELD(Type, name, IndexType)                    \
  public:                                                          \
    Type name(IndexType index) const { return entry(index).name; } \
    void name(IndexType index, Type value) { entry(index).name = std::move(value); }

namespace lumi {

// Entry `index` of a record's array whose first element has the number
// `first`; throws VbError(9) for an index outside it.
template <class Container>
auto& entryAt(Container& entries, long index, long first) {
    if (index < first || static_cast<std::size_t>(index - first) >= entries.size())
        throw VbError(kErrSubscript);
    return entries[static_cast<std::size_t>(index - first)];
}

}  // namespace lumi
