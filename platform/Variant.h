#pragma once

// A value of any of the kinds the system's late-bound members pass around:
// empty, Boolean, 32-bit integer, Double, text (Windows-1252 bytes) or a
// byte array. Conversions follow the system's runtime: the empty value is
// "", 0 and False; Booleans become "True"/"False"; a text that is not a number
// is a type mismatch (VbError 13) when a number is asked for.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace lumi {

class Variant {
  public:
    using Bytes = std::vector<uint8_t>;

    Variant() = default;
    Variant(bool v) : v_(v) {}
    Variant(int v) : v_(static_cast<int32_t>(v)) {}
    Variant(long v) : v_(static_cast<double>(v)) { narrow(); }
    Variant(long long v) : v_(static_cast<double>(v)) { narrow(); }
    Variant(double v) : v_(v) {}
    Variant(const char* v) : v_(std::string(v)) {}
    Variant(std::string v) : v_(std::move(v)) {}
    Variant(Bytes v) : v_(std::move(v)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<int32_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isString() const { return std::holds_alternative<std::string>(v_); }
    bool isBytes() const { return std::holds_alternative<Bytes>(v_); }
    bool isNumeric() const { return isBool() || isInt() || isDouble(); }

    std::string toString() const;  // CStr
    int32_t toInt32() const;       // CLng
    int16_t toInt16() const;       // CInt
    double toDouble() const;       // CDbl
    bool toBool() const;           // CBool
    const Bytes& bytes() const;    // the byte array; throws VbError(13) for other kinds

    bool operator==(const Variant& o) const { return v_ == o.v_; }

  private:
    void narrow();
    std::variant<std::monostate, bool, int32_t, double, std::string, Bytes> v_;
};

}  // namespace lumi
