#pragma once

// Public fields of the message records, as getter/setter pairs.

#include <utility>

// A field: a private member `name_` with `name()` and `name(value)`.
// Leaves the class in public access.
#define LUMI_RECORD_FIELD(Type, name)                      \
private:                                                   \
    Type name##_{};                                        \
                                                           \
public:                                                    \
    Type name() const { return name##_; }                  \
    void name(Type value) { name##_ = std::move(value); }

// A field of one entry of an indexed record: `name(index)` and
// `name(index, value)` on the entry that the class's `entry(index)` returns
// (which throws VbError(9) for an index outside its arrays).
#define LUMI_ENTRY_FIELD(Type, name, IndexType)                                      \
public:                                                                              \
    Type name(IndexType index) const { return entry(index).name; }                   \
    void name(IndexType index, Type value) { entry(index).name = std::move(value); }
