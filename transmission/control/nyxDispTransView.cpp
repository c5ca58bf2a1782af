/*
 * Draws a fixed-size picture of a dot sign and holds the widget to that size. The constructor
 * fixes both dimensions, the resize handler puts back any other size, and the paint handler places
 * case, dots and mast from the same constant.
 */
#include "transmission/control/nyxDispTransView.h"

#include <QPainter>
#include <QResizeEvent>

namespace lumi {

nyxDispTransView::nyxDispTransView(QWidget* parent) : QWidget(parent), control_(this) {
    setObjectName(QStringLiteral("nyxDispTrans"));
    setFixedSize(kPictureSize, kPictureSize);
}

void nyxDispTransView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The test ends the recursion: resize() brings a second event with the wanted size, which
    // matches and does nothing.
    if (e->size() != QSize(kPictureSize, kPictureSize)) resize(kPictureSize, kPictureSize);
}

void nyxDispTransView::paintEvent(QPaintEvent*) {
    // imgMainPic: a sign face of amber dots on a dark case, with a mast.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const QRectF face(3, 8, kPictureSize - 6, 28);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.setBrush(QColor(25, 25, 25));
    p.drawRoundedRect(face, 3, 3);
    p.setPen(Qt::NoPen);
    static const char* rows[] = {"1011101110111", "1010100100101", "1011100100111", "1000100100101",
                                 "1011100100101"};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 13; ++c) {
            p.setBrush(rows[r][c] == '1' ? QColor(255, 170, 0) : QColor(70, 45, 10));
            // The last dot centre lies at x = 8 + 12 * 3.2 = 46.4, inside the right edge of the
            // case at 50.
            p.drawEllipse(QPointF(face.left() + 5 + c * 3.2, face.top() + 6 + r * 4.0), 1.2, 1.2);
        }
    p.setBrush(QColor(90, 90, 90));
    p.drawRect(QRectF(kPictureSize / 2.0 - 2, face.bottom(), 4, kPictureSize - face.bottom() - 3));
    p.drawRect(QRectF(kPictureSize / 2.0 - 9, kPictureSize - 4, 18, 3));
}

}  // namespace lumi
