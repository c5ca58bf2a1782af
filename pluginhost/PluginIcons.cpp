/*
 * Draws small plug-in pictures in code and chooses between them and a picture the caller brings. A
 * descriptive name is looked up in a fixed table; its place there, counted from 1, decides the
 * badge's letters and colour, while 0 means no match and leaves the caller's own picture. The
 * emblem is drawn separately and takes no part in this choice.
 */
#include "pluginhost/PluginIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

namespace lumi {
namespace {

struct IconDef {
    const char* name;
    const char* mark;
};

// The position is the icon number, so moving an entry changes its colour. The array has to be
// filled: an entry left out would have a null name, which the string comparison cannot take.
constexpr std::array<IconDef, kBuiltInPluginIcons> kIcons{{
    {"Counter Access!", "12"},
    {"PC Scheduler", "PC"},
    {"Find And Replace", "FR"},
    {"Variable", "V"},
    {"Windows Font Graphic Editor", "Aa"},
    {"Bad Word Checker", "!#"},
    {"Reset & Clear/Load Firmware", "FW"},
    {"Display File Manager", "DF"},
    {"Message Maker Editor", "MM"},
    {"Spelling", "abc"},
    {"Pack and Go", "PG"},
    {"OnBoard Scheduler", "OB"},
    {"Serial Port Tester", "SP"},
    {"Paged Text Creator", "PT"},
    {"RZ4 Export", "RZ"},
    {"Password", "**"},
    {"Ravelin Importer", "RI"},
    {"Variable Access/XJQ", "VX"},
    {"Feature Restriction", "FX"},
    {"Group Command", "GC"},
    {"Graphic Frame Replacer", "GR"},
}};

}  // namespace

QImage pluginEmblem() {
    QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(250, 200, 40));
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 22, 44, 34), 6, 6);
    p.drawPath(body);
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(20, 6, 7, 17));
    p.drawRect(QRectF(37, 6, 7, 17));
    // Without this each dot would get the dark outline of the body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 30, 30));
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(20 + i * 8, 42), 3, 3);
    return img;
}

QImage builtInPluginIcon(int number) {
    if (number < 1 || number > kBuiltInPluginIcons) return {};
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // With a count of 21, steps of 8 set neighbours far apart in hue and repeat none, as 8 and 21
    // share no factor: 1 gives 8 * 360 / 21 = 137, 2 gives 274, 3 gives 51.
    QColor fill =
        QColor::fromHsv((number * 8 % kBuiltInPluginIcons) * 360 / kBuiltInPluginIcons, 170, 200);
    p.setPen(QPen(fill.darker(160), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(std::string(kIcons[static_cast<size_t>(number - 1)].mark).size() > 2 ? 10 : 13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter,
               QString::fromLatin1(kIcons[static_cast<size_t>(number - 1)].mark));
    return img;
}

int pluginIconNumber(const std::string& descriptiveName) {
    for (size_t i = 0; i < kIcons.size(); ++i)
        if (descriptiveName == kIcons[i].name) return static_cast<int>(i) + 1;
    return 0;
}

// A built-in picture wins even when own is set. Scaling keeps the proportions, so 64 by 32 at size
// 32 becomes 32 by 16; a null own comes back null.
QImage pluginPicture(const std::string& descriptiveName, const QImage& own, int size) {
    const int n = pluginIconNumber(descriptiveName);
    const QImage picture = n > 0 ? builtInPluginIcon(n) : own;
    if (picture.isNull() || picture.size() == QSize(size, size)) return picture;
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

}  // namespace lumi
