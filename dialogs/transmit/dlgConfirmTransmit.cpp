/*
 * Asks whether to overwrite a display's schedule files and leaves the decisions to the model,
 * which supplies the display name, the No caption and the button states and is told of each click.
 * A handler hides the dialog only when the model accepts the press, and hiding ends exec. Ask then
 * reads the answer from the model, not from exec's result.
 */
#include "dialogs/transmit/dlgConfirmTransmit.h"

#include <QLabel>
#include <QPushButton>

#include "platform/Error.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/DefaultButton.h"

namespace lumi {

namespace {

// Converts to pixels at 15 units each; integer division drops the rest, so a left of 308 gives 20.
QRect confirmPlace(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont sized(double points, bool bold = false) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace

dlgConfirmTransmit::dlgConfirmTransmit(ConfirmDialogModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      model_(model) {
    setObjectName(QStringLiteral("dlgConfirmTransmit"));
    setWindowTitle(QStringLiteral("Confirm Transmit"));
    // This gives 390 by 142 pixels. The buttons below are placed in pixels directly and end at 85
    // + 48 = 133, inside that height.
    setFixedSize(5850 / 15, 2280 / 15 - 10);
    auto* name = new QLabel(toQString(model.displayName()), this);
    name->setObjectName(QStringLiteral("lblDisplayName"));
    name->setGeometry(confirmPlace(308, 75, 5235, 405));
    name->setAlignment(Qt::AlignCenter);
    name->setFont(sized(12, true));
    name->setStyleSheet(QStringLiteral("color: blue"));
    auto* w1 = new QLabel(QStringLiteral("This Display is on Scheduler Mode."), this);
    w1->setObjectName(QStringLiteral("lblWarning1"));
    w1->setGeometry(confirmPlace(75, 495, 5700, 345));
    w1->setAlignment(Qt::AlignCenter);
    w1->setFont(sized(11));
    auto* w2 = new QLabel(QStringLiteral("Do you wish to Overwrite Schedule Files?"), this);
    w2->setObjectName(QStringLiteral("lblWarning2"));
    w2->setGeometry(confirmPlace(75, 840, 5700, 360));
    w2->setAlignment(Qt::AlignCenter);
    w2->setFont(sized(11));
    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    yes->setObjectName(QStringLiteral("cmdYes"));
    yes->setGeometry(QRect(12, 85, 80, 48));
    yes->setFont(sized(11));
    // Read once, here and for Cancel below, so later changes in the model do not reach the
    // buttons.
    yes->setEnabled(model.yesEnabled());
    auto* no = new QPushButton(toQString(model.noCaption()), this);
    no->setObjectName(QStringLiteral("cmdNo"));
    no->setGeometry(QRect(98, 85, 186, 48));
    no->setFont(sized(9));
    auto* cancel = new QPushButton(QStringLiteral("Cancel - Skip it"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setGeometry(QRect(290, 85, 96, 48));
    cancel->setFont(sized(8));
    cancel->setEnabled(model.cancelEnabled());
    connect(yes, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdYes_Click", [&] {
            if (model_.pressYes()) hide();
        });
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdCancel_Click", [&] {
            if (model_.pressCancel()) hide();
        });
    });
    // Unlike the other two, pressNo is given the dialog itself; a false return keeps it open for
    // another choice.
    connect(no, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdNo_Click", [&] {
            if (model_.pressNo(this)) hide();
        });
    });
    // No default button: Enter presses the focused button only.
    noDefaultButton(this);
}

int dlgConfirmTransmit::Ask(ConfirmDialogModel& model) {
    dlgConfirmTransmit w(model);
    w.exec();
    // Closing by the title bar runs none of the click handlers, so the answer is then whatever the
    // model already held.
    return model.answer();
}

}  // namespace lumi
