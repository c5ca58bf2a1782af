#pragma once

// The process's local time zone and numeric locale for the length of a scope
// (tests of dates on daylight-saving change days, of numbers under a
// comma-decimal locale).

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <optional>
#include <string>

namespace lumi::test {

class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<std::string> old_;
};

// LC_NUMERIC set to the first of `names` the machine has; ok() false when none.
class ScopedNumericLocale {
  public:
    explicit ScopedNumericLocale(std::initializer_list<const char*> names) {
        old_ = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* n : names)
            if (std::setlocale(LC_NUMERIC, n)) {
                ok_ = true;
                break;
            }
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, old_.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;
    bool ok() const { return ok_; }

  private:
    std::string old_;
    bool ok_ = false;
};

}  // namespace lumi::test
