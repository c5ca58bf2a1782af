/*
 * Converts between Windows-1252 bytes and QString one character at a time, and registers both
 * directions with Qt's meta-type system during static initialisation.
 */
#include "platform/qt/QtText.h"

#include <QList>
#include <mutex>

#include "platform/Text.h"

namespace lumi {

QString toQString(std::string_view cp1252) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    // Unsigned, so that bytes from 0x80 up do not turn negative before the lookup.
    for (unsigned char c : cp1252) out.append(QChar(static_cast<char16_t>(cp1252ToUnicode(c))));
    return out;
}

std::string fromQString(const QString& text, char replacement) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    // UCS-4 joins surrogate pairs, so a character beyond 16 bits gives one replacement, not two.
    for (uint cp : text.toUcs4()) {
        int b = unicodeToCp1252(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

void registerTextMetaType() {
    static std::once_flag once;
    std::call_once(once, [] {
        QMetaType::registerConverter<std::string, QString>(
            [](const std::string& s) { return toQString(s); });
        QMetaType::registerConverter<QString, std::string>(
            [](const QString& s) { return fromQString(s); });
    });
}

namespace {
const bool textMetaTypeRegistered = (registerTextMetaType(), true);
}  // namespace

}  // namespace lumi
