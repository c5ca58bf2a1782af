/*
 * Describes the current keyboard focus as one line of text and, when asked to by the environment,
 * appends that line to a file as it changes. An event filter on the application and its
 * focusChanged signal only mark that something may have happened. A zero-length timer then builds
 * the line once the current event is done, and a line equal to the last one is not written again.
 */
#include "platform/widgets/FocusReport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace lumi {
namespace {

QString nameOf(const QWidget* w) {
    if (!w) return QStringLiteral("-");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// A shown window's window-system id; "-" for none.
QString idOf(const QWidget* w) {
    if (!w || !w->isWindow() || !w->testAttribute(Qt::WA_WState_Created))
        return QStringLiteral("-");
    // Unlike winId(), effectiveWinId() does not create a native window just because it is asked.
    return QString::number(static_cast<qulonglong>(w->effectiveWinId()));
}

class FocusReporter : public QObject {
  public:
    FocusReporter(QApplication& app, QString path) : QObject(&app), path_(std::move(path)) {
        app.installEventFilter(this);
        connect(&app, &QApplication::focusChanged, this, [this] { later(); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::FocusIn:
            // A key can move the current cell or the menu highlight without any change of focus,
            // so its release also triggers a look.
            case QEvent::KeyRelease:
            case QEvent::Show:
            case QEvent::Hide:
                if (watched->isWidgetType()) later();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // After the event has done its work.
    void later() {
        // One timer serves a whole burst: a window switch that sends several of these events leads
        // to one write, made from the state they end in.
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            write();
        });
    }
    void write() {
        const QString line = focusReportLine();
        if (line == last_) return;
        last_ = line;
        // The file is opened and closed for each line, so a reader sees a line as soon as it is
        // written.
        QFile f(path_);
        if (f.open(QIODevice::Append | QIODevice::Text)) f.write((line + '\n').toUtf8());
    }

    QString path_;
    QString last_;
    bool pending_ = false;
};

}  // namespace

QString focusReportLine() {
    const QWidget* focus = QApplication::focusWidget();
    QString cell = QStringLiteral("-");
    if (const auto* view = qobject_cast<const QAbstractItemView*>(focus)) {
        const QModelIndex at = view->currentIndex();
        if (at.isValid()) cell = QStringLiteral("%1,%2").arg(at.row()).arg(at.column());
    }
    // The entry a menu has highlighted, its text without access-key marks.
    QString item = QStringLiteral("-");
    if (const auto* menu = qobject_cast<const QMenu*>(QApplication::activePopupWidget()))
        if (const QAction* a = menu->activeAction()) {
            item = a->text();
            // Removes an '&' that no other '&' follows: "&Save" becomes "Save", and "Cut && Paste"
            // keeps one '&' and ends as "Cut_&_Paste".
            item.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            item.replace(QLatin1Char(' '), QLatin1Char('_'));
        }
    // The window the focused control lies in, and the control's middle on
    // the screen (where a click reaches it).
    QString at = QStringLiteral("-");
    if (focus) {
        const QPoint middle = focus->mapToGlobal(focus->rect().center());
        at = QStringLiteral("%1,%2").arg(middle.x()).arg(middle.y());
    }
    const QWidget* owner = focus ? focus->window() : nullptr;
    // The several-argument arg() fills all places in one pass, so a "%1" inside a menu text or
    // object name is not taken for a place to fill.
    return QStringLiteral("window=%1 focus=%2 cell=%3 popup=%4 item=%5 owner=%6 at=%7")
               .arg(nameOf(QApplication::activeWindow()), nameOf(focus), cell,
                    nameOf(QApplication::activePopupWidget()), item, nameOf(owner), at) +
           QStringLiteral(" wid=%1 ownerid=%2 popupid=%3")
               .arg(idOf(QApplication::activeWindow()), idOf(owner),
                    idOf(QApplication::activePopupWidget()));
}

void installFocusReport(QApplication& app) {
    const QByteArray path = qgetenv("LUMI_FOCUS_REPORT");
    if (path.isEmpty()) return;
    new FocusReporter(app, QString::fromLocal8Bit(path));
}

}  // namespace lumi
