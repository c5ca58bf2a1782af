#pragma once

// Results of the scheduler database layer: a status that the caller must look
// at, with a readable text, and a value that is valid only when it is ok.

#include <string>
#include <utility>

namespace lumi {

enum class DbErrorKind {
    None,
    NotOpen,       // no connection (never opened, or the open failed)
    OpenFailed,    // the database could not be opened or prepared
    Busy,          // still locked by another program after every retry
    Duplicate,     // a row with that key (name) already exists
    Statement,     // the database refused a statement
    InvalidInput,  // the caller passed something the layer cannot store
    NotServed,     // the display has no enabled row: no engine would send it
};

class [[nodiscard]] DbStatus {
  public:
    DbStatus() = default;
    static DbStatus success() { return {}; }
    static DbStatus failure(DbErrorKind kind, std::string text) {
        DbStatus s;
        s.kind_ = kind;
        s.text_ = std::move(text);
        return s;
    }
    bool ok() const { return kind_ == DbErrorKind::None; }
    explicit operator bool() const { return ok(); }
    DbErrorKind kind() const { return kind_; }
    // English text for logs and message boxes; never holds a password.
    const std::string& text() const { return text_; }

  private:
    DbErrorKind kind_ = DbErrorKind::None;
    std::string text_;
};

template <class T>
class [[nodiscard]] DbResult {
  public:
    DbResult(T value) : value_(std::move(value)) {}            // NOLINT: implicit on purpose
    DbResult(DbStatus failed) : status_(std::move(failed)) {}  // NOLINT
    bool ok() const { return status_.ok(); }
    explicit operator bool() const { return ok(); }
    const DbStatus& status() const { return status_; }
    const std::string& error() const { return status_.text(); }
    // The value; default-constructed when the call failed.
    const T& value() const { return value_; }
    T& value() { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

  private:
    DbStatus status_;
    T value_{};
};

}  // namespace lumi
