/*
 * Runs a Qt application whose event delivery catches exceptions and hands them to the error trap
 * with a description of the receiver. The constructor also starts the focus report and sets an
 * icon that is painted in code at four sizes, so no image file is needed.
 */
#include "platform/widgets/GuardedApplication.h"

#include <QPainter>
#include <QPixmap>
#include <string>

#include "platform/Error.h"
#include "platform/widgets/FocusReport.h"

namespace lumi {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    installFocusReport(*this);
    setWindowIcon(suiteIcon());
}

QIcon suiteIcon() {
    QIcon icon;
    // An "L" of dots beside a cue mark on a 7 x 7 grid of sign dots.
    static const char* const kDots[7] = {"X.....X", "X....XX", "X...XXX", "X....XX",
                                         "X.....X", "X......", "XXXX..."};
    for (const int size : {16, 32, 48, 64}) {
        QPixmap pix(size, size);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(24, 24, 28));
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 8.0, size / 8.0);
        // Seven dots and half a cell of margin on either side make eight cells. At size 64 a cell
        // is 8, and the first dot spans 4.8 to 11.2.
        const double cell = size / 8.0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool lit = kDots[y][x] == 'X';
                p.setBrush(lit ? QColor(255, 176, 0) : QColor(60, 50, 40));
                p.drawEllipse(QRectF(cell * (x + 0.5) + cell * 0.1, cell * (y + 0.5) + cell * 0.1,
                                     cell * 0.8, cell * 0.8));
            }
        p.end();
        icon.addPixmap(pix);
    }
    return icon;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string where = "event handler";
        if (receiver) {
            where += std::string(" of ") + receiver->metaObject()->className();
            if (!receiver->objectName().isEmpty())
                where += " " + receiver->objectName().toStdString();
        }
        // The bare throw raises the caught exception again inside the trap. It must stay within
        // this catch block: with no exception being handled, it would end the program.
        trappedVoid(where, [] { throw; });
        return false;
    }
}

}  // namespace lumi
