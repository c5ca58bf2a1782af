/*
 * Paints a coloured disc with a white mark for a status text and keeps the icon in a map for later
 * calls. Call it on the window thread, since it paints pixmaps and the map has no lock.
 */
#include "platform/widgets/StatusIcons.h"

#include <QPainter>
#include <QPixmap>
#include <map>

namespace lumi {

QIcon statusIcon(const std::string& key) {
    static std::map<std::string, QIcon> icons;
    if (auto it = icons.find(key); it != icons.end()) return it->second;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Stays grey for a key that matches none below; the match is exact, so "Failed" is not
    // "FAILED".
    QColor fill = Qt::lightGray;
    if (key == "Updating") fill = QColor(240, 200, 0);
    if (key == "Updated") fill = QColor(0, 160, 0);
    if (key == "FAILED") fill = QColor(210, 0, 0);
    if (key == "Cancelled") fill = QColor(240, 130, 0);
    if (key == "Scheduled") fill = QColor(0, 90, 220);
    if (key == "Skipped") fill = QColor(128, 128, 64);
    p.setBrush(fill);
    p.setPen(fill.darker(140));
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(QPen(Qt::white, 2));
    if (key == "Updated") p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 5)}));
    if (key == "FAILED") {
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
    }
    if (key == "Cancelled" || key == "Skipped") p.drawLine(4, 8, 12, 8);
    if (key == "Scheduled") {
        p.drawLine(8, 8, 8, 4);
        p.drawLine(8, 8, 11, 8);
    }
    // Painting must end before the pixmap is copied into the icon.
    p.end();
    return icons[key] = QIcon(pm);
}

}  // namespace lumi
