#pragma once

// Sizes as the windows were designed, in twips (15 to a pixel at 96 dpi), and
// the look of the grids' header row.

#include <QFont>
#include <QPalette>
#include <QTableWidgetItem>

namespace lumi::pcsched {

constexpr int twips(int t) { return t / 15; }

inline void styleHeaderCell(QTableWidgetItem& item, const QPalette& palette) {
    QFont f = item.font();
    f.setBold(true);
    item.setFont(f);
    item.setBackground(palette.button());
}

}  // namespace lumi::pcsched
