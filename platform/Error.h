#pragma once

// Errors as the system's runtime numbers them, and the standard trap that
// catches them at a member's boundary, reports them and returns a neutral result.
//
// The error rule of the suite (HACKING.md says the same at more length). A
// public member reports a failure through one channel, chosen by who calls it:
//
// - Models, formats, protocol, links (plain C++): a member that can fail
//   returns [[nodiscard]] bool (or std::optional / a result struct) and keeps
//   the reason in a readable text of the object (errorText(), LastError(), or
//   the field its interface names, such as m_LastErrorMessage). Where the
//   interface says a member "traps", it runs its body under trapped() /
//   trappedVoid(): the failure goes to ErrorReport and a neutral result comes
//   back. A member throws VbError only where its interface says it raises a
//   runtime error to the caller; its header comment says so.
// - The database layer: DbStatus / DbResult<T>, both [[nodiscard]].
// - Windows: every Qt event handler and slot is a boundary: nothing thrown
//   leaves it (wrap the body in trappedVoid); the user learns of a failure by
//   a message box (platform/MessageBox.h).
// - Controls: members as for models; a failure the hosting window must learn
//   of while nobody waits on a result raises the control's error event.
// - Plug-ins: nothing thrown crosses the plug-in boundary; an entry point
//   traps and returns its failure result.
//
// New classes use these channels only; a new public "last error" field is
// not added.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumi {

// Runtime error numbers the system relies on.
enum VbErrorNumber : int {
    kErrInvalidCall = 5,
    kErrOverflow = 6,
    kErrOutOfMemory = 7,
    kErrSubscript = 9,
    kErrDivisionByZero = 11,
    kErrTypeMismatch = 13,
    kErrBadFileName = 52,
    kErrFileNotFound = 53,
    kErrBadFileMode = 54,
    kErrFileAlreadyOpen = 55,
    kErrDeviceIO = 57,
    kErrFileExists = 58,
    kErrDiskFull = 61,
    kErrInputPastEnd = 62,
    kErrPermissionDenied = 70,
    kErrPathFileAccess = 75,
    kErrPathNotFound = 76,
    kErrObjectNotSet = 91,
};

// The runtime's own text for an error number ("Overflow" for 6); "Application-defined or
// object-defined error" for numbers it does not know.
std::string vbErrorText(int number);

class VbError : public std::runtime_error {
  public:
    explicit VbError(int number) : VbError(number, vbErrorText(number)) {}
    VbError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const noexcept { return number_; }
    std::string description() const { return what(); }

  private:
    int number_;
};

// Stands in for the error-reporting kit: records a trapped failure with the
// place it happened. Reports go to "errors.log" in the log folder (see
// setErrorLogFile); a report never throws.
class ErrorReport {
  public:
    static void report(std::string_view where, int number, std::string_view text) noexcept;
    static void report(std::string_view where, const std::exception& e) noexcept;
    // Where reports go; an empty path restores the default
    // (GetAppPath() + "Logs/errors.log").
    static void setErrorLogFile(const std::string& path);
    static std::string errorLogFile();
    // The most recent report of this process ("where: number text"), for tests.
    static std::string lastReport();
};

// The standard trap: runs `body`; any exception is reported under `where` and
// `neutral` is returned instead.
template <class R, class F>
R trapped(std::string_view where, R neutral, F&& body) noexcept {
    try {
        return body();
    } catch (const VbError& e) {
        ErrorReport::report(where, e.number(), e.what());
    } catch (const std::exception& e) {
        ErrorReport::report(where, e);
    } catch (...) {
        ErrorReport::report(where, 0, "unknown failure");
    }
    return neutral;
}

template <class F>
void trappedVoid(std::string_view where, F&& body) noexcept {
    trapped(where, 0, [&] {
        body();
        return 0;
    });
}

}  // namespace lumi
