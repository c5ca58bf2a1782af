/*
 * Puts an event filter on a dialog that turns Escape into close() and asks a handler before a
 * visible dialog closes. The filter is a child of the dialog and is found again by name when one
 * close has to skip the handler.
 */
#include "platform/widgets/OneWayClose.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <utility>

#include "platform/Error.h"

namespace lumi {

namespace {

// The filter class has no Q_OBJECT, so findChild tells it from other child objects by this name
// alone.
constexpr const char* kFilterName = "lumiOneWayClose";

class OneWayCloseFilter : public QObject {
  public:
    OneWayCloseFilter(QDialog* dialog, std::function<bool()> onClose)
        : QObject(dialog), dialog_(dialog), onClose_(std::move(onClose)) {
        setObjectName(QString::fromLatin1(kFilterName));
    }

    bool quiet = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != dialog_) return false;
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->matches(QKeySequence::Cancel) || !dialog_->isVisible()) return false;
            dialog_->close();
            // Consuming the key keeps QDialog from calling reject() on it.
            return true;
        }
        if (event->type() == QEvent::Close && !quiet && dialog_->isVisible() && onClose_) {
            QPointer<QDialog> alive = dialog_;
            const bool go = trapped("closeOneWay", true, [this] { return onClose_(); });
            // The handler may have deleted the dialog and, with it, this filter; no member may be
            // touched after that.
            if (!alive) return true;
            if (!go) {
                event->ignore();
                return true;
            }
        }
        return false;
    }

  private:
    QDialog* dialog_;
    std::function<bool()> onClose_;
};

}  // namespace

void closeOneWay(QDialog* dialog, std::function<bool()> onClose, QAbstractButton* cancelButton) {
    auto* filter = new OneWayCloseFilter(dialog, std::move(onClose));
    dialog->installEventFilter(filter);
    if (cancelButton)
        QObject::connect(cancelButton, &QAbstractButton::clicked, dialog,
                         [dialog] { dialog->close(); });
}

void closeQuietly(QDialog* dialog) {
    auto* filter = dialog->findChild<OneWayCloseFilter*>(QString::fromLatin1(kFilterName),
                                                         Qt::FindDirectChildrenOnly);
    if (filter) filter->quiet = true;
    // close() delivers its event before it returns, so the flag covers just this one close.
    dialog->close();
    if (filter) filter->quiet = false;
}

}  // namespace lumi
