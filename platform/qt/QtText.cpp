#include "platform/qt/QtText.h"

#include <QList>

#include "platform/Text.h"

namespace lumi {

QString toQString(std::string_view cp1252) {
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252.size()));
    for (unsigned char c : cp1252) out.append(QChar(static_cast<char16_t>(cp1252ToUnicode(c))));
    return out;
}

std::string fromQString(const QString& text, char replacement) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (uint cp : text.toUcs4()) {
        int b = unicodeToCp1252(cp);
        out += b < 0 ? replacement : static_cast<char>(b);
    }
    return out;
}

}  // namespace lumi
