#include "platform/Variant.h"

#include <cmath>
#include <limits>

#include "platform/Error.h"
#include "platform/Numbers.h"

namespace lumi {

void Variant::narrow() {
    double d = std::get<double>(v_);
    // Values outside 32 bits stay Double: 2147483647 becomes an integer, 2147483648 does not.
    if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
        v_ = static_cast<int32_t>(d);
}

std::string Variant::toString() const {
    if (isEmpty()) return {};
    if (isBool()) return boolText(std::get<bool>(v_));
    if (isInt()) return std::to_string(std::get<int32_t>(v_));
    if (isDouble()) return formatNumber(std::get<double>(v_));
    if (isString()) return std::get<std::string>(v_);
    throw VbError(kErrTypeMismatch);
}

double Variant::toDouble() const {
    if (isEmpty()) return 0;
    if (isBool()) return std::get<bool>(v_) ? -1 : 0;
    if (isInt()) return std::get<int32_t>(v_);
    if (isDouble()) return std::get<double>(v_);
    if (isString()) {
        const std::string& s = std::get<std::string>(v_);
        if (auto b = parseBool(s); b && !parseNumber(s)) return *b ? -1 : 0;
        return lumi::toDouble(s);
    }
    throw VbError(kErrTypeMismatch);
}

int32_t Variant::toInt32() const {
    if (isInt()) return std::get<int32_t>(v_);
    return lumi::toInt32(toDouble());
}

int16_t Variant::toInt16() const { return lumi::toInt16(toDouble()); }

bool Variant::toBool() const {
    if (isBool()) return std::get<bool>(v_);
    // Text has to satisfy parseBool; it does not fall through to the numeric test below.
    if (isString()) {
        auto b = parseBool(std::get<std::string>(v_));
        if (!b) throw VbError(kErrTypeMismatch);
        return *b;
    }
    return toDouble() != 0;
}

const Variant::Bytes& Variant::bytes() const {
    if (!isBytes()) throw VbError(kErrTypeMismatch);
    return std::get<Bytes>(v_);
}

}  // namespace lumi
