/*
 * Supplies the pictures for toolbar buttons and the splash screen. toolbarPicture tries three
 * sources in turn: a built-in plug-in icon, the desktop's icon theme, and a coloured tile with a
 * letter drawn on the spot, so every key ends up with some picture. The theme search paths are set
 * up once, on first use. splashPicture paints its whole image in code and needs no image file.
 */
#include "editor/EditorIcons.h"

#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <map>

#include "platform/qt/QtText.h"
#include "pluginhost/PluginIcons.h"

namespace lumi::editor {
namespace {

// A null glyph tells toolbarPicture to use the first character of the key instead.
struct Look {
    QColor colour;
    const char* glyph;
};

Look lookOf(const std::string& key) {
    static const std::map<std::string, Look> looks{
        {"New", {QColor(0x2e, 0x7d, 0x32), "+"}},
        {"Open", {QColor(0xef, 0x8f, 0x00), "O"}},
        {"Save", {QColor(0x15, 0x65, 0xc0), "S"}},
        {"Print", {QColor(0x54, 0x6e, 0x7a), "P"}},
        {"Cut", {QColor(0xc6, 0x28, 0x28), "X"}},
        {"Copy", {QColor(0x6a, 0x1b, 0x9a), "C"}},
        {"Paste", {QColor(0x00, 0x83, 0x8f), "V"}},
        {"Preview", {QColor(0x00, 0x69, 0x5c), ">"}},
        {"Play", {QColor(0x00, 0x69, 0x5c), ">"}},
        {"Display", {QColor(0x37, 0x47, 0x4f), "D"}},
        {"GetInfo", {QColor(0x02, 0x77, 0xbd), "i"}},
        {"Multiple", {QColor(0xad, 0x14, 0x57), "M"}},
        {"Transmit", {QColor(0xd8, 0x43, 0x15), "T"}},
        {"Wizard", {QColor(0x5d, 0x40, 0x37), "W"}},
        {"WizardPressed", {QColor(0x3e, 0x27, 0x23), "W"}},
        {"List", {QColor(0x45, 0x5a, 0x64), "L"}},
        {"Tiles", {QColor(0x45, 0x5a, 0x64), "#"}},
    };
    // Unknown keys get a neutral colour and no glyph, so a plug-in's button without its own icon
    // still shows a letter.
    if (auto it = looks.find(key); it != looks.end()) return it->second;
    return {QColor(0x60, 0x7d, 0x8b), nullptr};
}

// The icon of the freedesktop icon theme that stands for a key; empty when
// none fits (the drawn tile serves).
const char* themeIconOf(const std::string& key) {
    static const std::map<std::string, const char*> names{
        {"New", "document-new"},
        {"Open", "document-open"},
        {"Save", "document-save"},
        {"Print", "document-print"},
        {"Cut", "edit-cut"},
        {"Copy", "edit-copy"},
        {"Paste", "edit-paste"},
        {"Preview", "media-playback-start"},
        {"Play", "media-playback-start"},
        {"Display", "video-display"},
        {"GetInfo", "dialog-information"},
        {"Multiple", "mail-send-receive"},
        {"Transmit", "network-transmit"},
    };
    // Keys missing here, such as "Wizard" or "Tiles", skip the theme and go straight to the drawn
    // tile.
    auto it = names.find(key);
    return it == names.end() ? nullptr : it->second;
}

QImage themePicture(const char* name, int size) {
    // The desktop's theme first; the full-colour theme the suite installs
    // (tango-icon-theme) where it has none.
    static const bool fallbackSet = [] {
        // Platforms without a desktop theme (offscreen) search no system folder.
        QStringList paths = QIcon::themeSearchPaths();
        // The icon folders are derived from the standard data directories, with their usual
        // default if the variable is unset: "/usr/share" becomes "/usr/share/icons". They go after
        // the paths Qt already knows, so those keep precedence, and duplicates and empty entries
        // are skipped.
        QByteArray dirs = qgetenv("XDG_DATA_DIRS");
        if (dirs.isEmpty()) dirs = "/usr/local/share:/usr/share";
        for (const QByteArray& dir : dirs.split(':')) {
            const QString icons = QString::fromLocal8Bit(dir) + QStringLiteral("/icons");
            if (!dir.isEmpty() && !paths.contains(icons)) paths << icons;
        }
        QIcon::setThemeSearchPaths(paths);
        // Theme names are filled in only where Qt has none, so the user's own choice of theme is
        // kept.
        if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("Tango"));
        if (QIcon::fallbackThemeName().isEmpty())
            QIcon::setFallbackThemeName(QStringLiteral("Tango"));
        return true;
    }();
    (void)fallbackSet;
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    // A null image tells the caller that no theme has this icon.
    if (icon.isNull()) return {};
    return icon.pixmap(size, size).toImage();
}

}  // namespace

QImage toolbarPicture(const std::string& key, int size) {
    // The aspect ratio is kept, so an icon that isn't square comes out smaller than size in one
    // direction: 32 by 16 scaled to 16 becomes 16 by 8.
    if (int n = pluginIconNumber(key); n > 0)
        return builtInPluginIcon(n).scaled(size, size, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation);
    if (const char* name = themeIconOf(key)) {
        QImage themed = themePicture(name, size);
        if (!themed.isNull()) return themed;
    }
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this fill the corners outside the rounded tile
    // would show garbage.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const Look look = lookOf(key);
    // One sixteenth of the size serves as both margin and pen width, so the tile keeps its
    // proportions. At size 32, m is 2 and the tile is 28 wide, with letters 17 pixels high.
    const qreal m = size / 16.0;
    QRectF tile(m, m, size - 2 * m, size - 2 * m);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, look.colour.lighter(135));
    g.setColorAt(1, look.colour);
    p.setPen(QPen(look.colour.darker(140), m));
    p.setBrush(g);
    p.drawRoundedRect(tile, size / 6.0, size / 6.0);
    QFont f(QStringLiteral("Sans"));
    f.setBold(true);
    f.setPixelSize(static_cast<int>(size * 0.55));
    p.setFont(f);
    p.setPen(Qt::white);
    QString glyph = look.glyph ? QString::fromLatin1(look.glyph)
                               : toQString(key.empty() ? std::string("?") : key.substr(0, 1));
    p.drawText(tile, Qt::AlignCenter, glyph);
    return img;
}

QPixmap splashPicture(const std::string& companyName) {
    QImage img(553, 413, QImage::Format_RGB32);
    // The image has no alpha channel, so everything outside the panel stays in this one solid
    // colour, which marks it as background.
    img.fill(QColor(0xff, 0x00, 0xff));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);  // no blended edge against the key colour
    QPainterPath panel;
    // A margin of 16 on every side: 553 - 32 = 521 and 413 - 32 = 381. Changing the image size
    // means changing these numbers and the text rectangles below.
    panel.addRoundedRect(QRectF(16, 16, 521, 381), 36, 36);
    QLinearGradient g(0, 16, 0, 397);
    g.setColorAt(0, QColor(0x10, 0x1c, 0x3a));
    g.setColorAt(1, QColor(0x05, 0x08, 0x14));
    p.fillPath(panel, g);
    // A strip of display dots.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 48; ++x) {
            // Every fifth dot is dark, and the pattern shifts from row to row: columns 0, 5, 10 in
            // the first row, 2, 7, 12 in the second. The 48 columns end near x = 505, inside the
            // panel.
            const bool lit = (x + y * 3) % 5 != 0;
            p.setBrush(lit ? QColor(0xff, 0xb3, 0x00) : QColor(0x40, 0x30, 0x10));
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(60 + x * 9.4, 90 + y * 9.4), 3.2, 3.2);
        }
    QFont title(QStringLiteral("Sans"));
    title.setBold(true);
    title.setPixelSize(54);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(16, 170, 521, 70), Qt::AlignCenter, QStringLiteral("LumiCue 4.0"));
    QFont small(QStringLiteral("Sans"));
    small.setPixelSize(16);
    p.setFont(small);
    p.setPen(QColor(0xc8, 0xd2, 0xe6));
    p.drawText(QRectF(16, 245, 521, 30), Qt::AlignCenter,
               QStringLiteral("Messages for LED displays"));
    p.drawText(QRectF(16, 340, 521, 30), Qt::AlignCenter, toQString(companyName));
    // Painting must be finished before the image is converted into a pixmap.
    p.end();
    return QPixmap::fromImage(img);
}

}  // namespace lumi::editor
