/*
 * Lists the displays in a grid and lets the user enable or disable them. The first activation of
 * the window loads the model, and refresh() copies its rows into the grid; a double-click, Enter
 * or Space passes the row to the model, which gets the choice through switchDialog_. Row 0 holds
 * the column titles in the model and in the grid alike, so a grid row number is also the model's
 * row number. Slow work is bracketed by setWaiting(true) and setWaiting(false), which lock the
 * grid and show the animated panel.
 */
#include "scheduling/pcscheduler/dlgDisplayManagementInterface.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/WindowLook.h"

namespace lumi::pcsched {

namespace {
// In twips, one per column: 4000 becomes 266 pixels and 2000 becomes 133. A 0 hides the column,
// here 0 and 8.
const int kWidths[kDisplayColumns] = {0, 4000, 2000, 2000, 2000, 2000, 2000, 2000, 0, 2000, 2000};
}  // namespace

dlgDisplayEnableDisable::dlgDisplayEnableDisable(const std::string& name, bool enabled,
                                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgDisplayEnableDisable"));
    setWindowTitle(QStringLiteral("Display Management Control - Sign Activation"));
    setWindowFlags(Qt::Dialog | Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sign to perform operation on:")));
    auto* sign = named(new QLabel(toQString(name)), "lblSignName");
    QFont terminal(QStringLiteral("Terminal"), 9);
    terminal.setStyleHint(QFont::TypeWriter);
    terminal.setBold(true);
    sign->setFont(terminal);
    sign->setStyleSheet(QStringLiteral("color: #0000C0"));
    layout->addWidget(sign);
    auto* status = named(
        new QLabel(QStringLiteral(
            "Please choose the status of this display.\n - Enabled will cause Display Manager to "
            "take over transmission control.\n - Disabled will allow you to manually control what "
            "appears on this sign via LumiCue 4.0")),
        "lblStatus");
    status->setWordWrap(true);
    layout->addWidget(status);
    cmbEnableDisable_ = named(new QComboBox, "cmbEnableDisable");
    cmbEnableDisable_->addItems({QStringLiteral("Enabled"), QStringLiteral("Disabled")});
    cmbEnableDisable_->setCurrentIndex(enabled ? 0 : 1);
    layout->addWidget(cmbEnableDisable_);
    auto* buttons = new QHBoxLayout;
    auto* ok = named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Set before the dialog closes, because the caller reads bCancelled rather than the result
        // of exec().
        bCancelled = false;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        bCancelled = true;
        reject();
    });
    // The layout fixes the dialog at its size hint, so this width decides where the wrapped text
    // breaks.
    status->setMinimumWidth(360);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool dlgDisplayEnableDisable::enabledChosen() const {
    // Compares the visible text, so the wording must stay the same as the item added in the
    // constructor.
    return cmbEnableDisable_->currentText() == QStringLiteral("Enabled");
}

UpdatePanel::UpdatePanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picUpdate"));
    setFixedSize(twips(3840), twips(3000));
    // Same size as the panel, 256 by 200 pixels, so step() and paintEvent() can use the same
    // coordinates.
    drawing_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    clearDrawing();
}

void UpdatePanel::clearDrawing() {
    drawing_.fill(Qt::transparent);
    // 90 degrees points straight up, where the fixed hand stands.
    angle_ = 90;
    red_ = true;
    update();
}

// Moves the hand one degree clockwise and draws it into the kept image, so the lines add up to a
// filled disc. From 90 it goes to 89 and on down to 2; the next step reaches 1, which becomes 360
// and swaps the colour, so the next turn paints over the last. A full turn takes 359 steps, about
// 1.8 seconds at the timer's 5 ms.
void UpdatePanel::step() {
    angle_ -= 1;
    if (angle_ <= 1) {
        angle_ = 360;
        red_ = !red_;
    }
    const QPointF centre(twips(1920), twips(1800));
    // Gives 40 pixels around the centre (128, 120). paintEvent() repeats these figures, and both
    // must change together or the lines miss the disc.
    const double radius = twips(1200) / 2.0;
    const QPointF hand(centre.x() + radius * qCos(qDegreesToRadians(double(angle_))),
                       centre.y() - radius * qSin(qDegreesToRadians(double(angle_))));
    QPainter p(&drawing_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(red_ ? QColor(255, 0, 0) : QColor(0, 0, 255), 2));
    p.drawLine(centre, hand);
    update();
}

void UpdatePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xC0, 0x40, 0x00));
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Tahoma"));
    big.setPointSizeF(21.75);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 8, width(), 40), Qt::AlignHCenter, QStringLiteral("Please Wait"));
    QFont small(QStringLiteral("Tahoma"), 10);
    p.setFont(small);
    p.drawText(QRect(0, 50, width(), 24), Qt::AlignHCenter,
               QStringLiteral("Updating Display Information"));
    const QPointF centre(twips(1920), twips(1800));
    const double radius = twips(1200) / 2.0;
    p.setBrush(Qt::white);
    p.drawEllipse(centre, radius, radius);
    // Drawn after the white disc and before the hands: the image is transparent where no line has
    // been drawn, so the disc shows through, and the hands stay on top.
    p.drawImage(0, 0, drawing_);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(centre, QPointF(centre.x(), centre.y() - radius));
    p.drawLine(centre, QPointF(centre.x() + radius * qCos(qDegreesToRadians(double(angle_))),
                               centre.y() - radius * qSin(qDegreesToRadians(double(angle_)))));
}

dlgDisplayManagementInterface::dlgDisplayManagementInterface(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgDisplayManagementInterface"));
    setWindowTitle(QStringLiteral("Display Management Interface - PC-Scheduler"));
    auto* menus = new QMenuBar(this);
    QMenu* tools = menus->addMenu(QStringLiteral("&Tools"));
    QAction* r = tools->addAction(QStringLiteral("&Refresh"), this, [this] {
        runHandler("dlgDisplayManagementInterface.mnuRefresh_Click", [&] { fill(); });
    });
    r->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* update = tools->addAction(QStringLiteral("&Update Display Table"), this, [this] {
        runHandler("dlgDisplayManagementInterface.mnuUpdate_Click", [&] {
            // Shown before saving so that the panel covers that time too; fill() takes it down at
            // its end.
            setWaiting(true);
            (void)SaveChanges();
            fill();
        });
    });
    update->setVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->setContentsMargins(2, 2, 2, 2);
    gridDisplays_ = named(new QTableWidget(1, kDisplayColumns), "gridDisplays");
    gridDisplays_->verticalHeader()->hide();
    // The titles are ordinary cells in row 0, so Qt's own header is hidden and clicks on row 0 are
    // handled below.
    gridDisplays_->horizontalHeader()->hide();
    gridDisplays_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDisplays_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDisplays_->setTabKeyNavigation(false);  // Tab goes on to the next control
    layout->addWidget(gridDisplays_);
    connect(gridDisplays_, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (row != 0) return;
        runHandler(
            "dlgDisplayManagementInterface.gridDisplays_MouseDown",
            [&] { model_.headerClicked(col); }, [this] { refresh(); });
    });
    connect(gridDisplays_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row == 0) return;
        runHandler(
            "dlgDisplayManagementInterface.gridDisplays_DblClick",
            [&] { model_.switchDisplay(row, switchDialog_); }, [this] { refresh(); });
    });
    // Enter or Space on a display row switches it, as a double-click does.
    gridDisplays_->installEventFilter(this);
    // A child outside the layout, so it can float over the grid; layoutWaiting() places it.
    picUpdate_ = new UpdatePanel(this);
    picUpdate_->hide();
    tmrProgress_ = new QTimer(this);
    tmrProgress_->setObjectName(QStringLiteral("tmrProgress"));
    tmrProgress_->setInterval(5);
    // A timer fires only while events are processed, so the hand stands still during work that
    // does not let them through.
    connect(tmrProgress_, &QTimer::timeout, picUpdate_, &UpdatePanel::step);
    // Gives the model a way to ask the user without knowing the window: no value means cancelled,
    // otherwise the state chosen.
    switchDialog_ = [this](const std::string& name, bool enabled) -> std::optional<bool> {
        dlgDisplayEnableDisable dlg(name, enabled, this);
        dlg.exec();
        if (dlg.bCancelled) return std::nullopt;
        return dlg.enabledChosen();
    };
    resize(1000, 400);
}

dlgDisplayManagementInterface::~dlgDisplayManagementInterface() = default;

// Calls are not counted, so a single false ends the waiting state however many times true was set.
// Disabling the grid keeps the user from switching a display during the work, but also costs it
// the focus, which callers give back afterwards.
void dlgDisplayManagementInterface::setWaiting(bool on) {
    m_bShowingUpdating = on;
    gridDisplays_->setEnabled(!on);
    picUpdate_->setVisible(on);
    if (on) {
        tmrProgress_->start();
        picUpdate_->raise();
    } else {
        tmrProgress_->stop();
        picUpdate_->clearDrawing();
    }
    layoutWaiting();
    // Lets the panel appear or vanish before the caller goes on with work that blocks the event
    // loop. Other pending events are delivered too, so handlers may run before this returns.
    QApplication::processEvents();
}

void dlgDisplayManagementInterface::layoutWaiting() {
    // Keeps the window at least 260 by 204 pixels so the panel fits with a small margin. The
    // resize leads back here through resizeEvent(), and stops there because the size is then
    // sufficient.
    if (height() < picUpdate_->height() + 4) resize(width(), picUpdate_->height() + 4);
    if (width() < picUpdate_->width() + 4) resize(picUpdate_->width() + 4, height());
    picUpdate_->move((width() - picUpdate_->width()) / 2, (height() - picUpdate_->height()) / 2);
}

void dlgDisplayManagementInterface::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutWaiting();
}

void dlgDisplayManagementInterface::fill() {
    setWaiting(true);
    (void)model_.FillGridWithDatabaseValues();
    refresh();
    setWaiting(false);
    // Comes after setWaiting(false), since a disabled widget cannot take the focus.
    gridDisplays_->setFocus();
}

void dlgDisplayManagementInterface::firstActivation() {
    if (activated_) return;
    // Set before the work, because setWaiting() processes events and a second queued call could
    // arrive during it.
    activated_ = true;
    setWaiting(true);
    (void)model_.firstActivation();
    refresh();
    setWaiting(false);
    gridDisplays_->setFocus();  // the waiting panel took it
}

// Rebuilds the grid completely from the model. clearContents() deletes the old items, and
// setItem() hands each new one to the table, which then owns it.
void dlgDisplayManagementInterface::refresh() {
    const auto& rows = model_.rows();
    gridDisplays_->clearContents();
    gridDisplays_->setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        const bool enabled = DisplayTableModel::rowEnabled(rows[r]);
        for (int c = 0; c < kDisplayColumns; ++c) {
            auto* item = new QTableWidgetItem(toQString(rows[r][static_cast<size_t>(c)]));
            if (r == 0)
                styleHeaderCell(*item, palette());
            else if (c >= 1) {
                // Green for enabled, red for disabled; hidden column 0 is left uncoloured.
                item->setBackground(enabled ? QColor(0, 255, 0) : QColor(255, 0, 0));
            }
            gridDisplays_->setItem(static_cast<int>(r), c, item);
        }
    }
    for (int c = 0; c < kDisplayColumns; ++c) {
        gridDisplays_->setColumnHidden(c, kWidths[c] == 0);
        if (kWidths[c]) gridDisplays_->setColumnWidth(c, twips(kWidths[c]));
    }
}

bool dlgDisplayManagementInterface::eventFilter(QObject* watched, QEvent* e) {
    if (watched == gridDisplays_ && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Enter on the numeric keypad carries KeypadModifier, so that one is ignored while Ctrl,
        // Shift and Alt still rule the key out.
        const bool plain = (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const bool switchKey =
            k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space;
        const int row = gridDisplays_->currentRow();
        // Rules out the title row and also -1, which means no current cell.
        if (plain && switchKey && row >= 1) {
            runHandler(
                "dlgDisplayManagementInterface.gridDisplays_KeyDown",
                [&] { model_.switchDisplay(row, switchDialog_); },
                [this, row] {
                    refresh();
                    // Keeps the cursor on the same row number after the rebuild, so the keyboard
                    // can go on from there; column 1 because 0 is hidden.
                    gridDisplays_->setCurrentCell(row, 1);
                });
            // Consumes the key so the grid does not act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

bool dlgDisplayManagementInterface::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_)
        QTimer::singleShot(0, this, [this] {
            runHandler("dlgDisplayManagementInterface.Form_Activate", [&] { firstActivation(); });
        });
    return QDialog::event(e);
}

}  // namespace lumi::pcsched
