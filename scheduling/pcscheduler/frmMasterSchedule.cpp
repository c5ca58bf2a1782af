/*
 * Shows the schedules as a grid with a view menu, a right-click menu and a display chooser, and
 * leaves the decisions to model_. Most commands change the model inside runHandler, and refresh()
 * then copies the model's state into the widgets; the selected rows and the scroll position live
 * in the grid alone and are handed to the model as arguments. The grid is refilled by commands, by
 * the one-shot timer and by window activation.
 */
#include "scheduling/pcscheduler/frmMasterSchedule.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/WindowLook.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"

namespace lumi::pcsched {

// The load near the end comes with a refresh(), which touches the view actions, both combo boxes
// and the grid, so all of them must be built before it.
frmMasterSchedule::frmMasterSchedule(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMasterSchedule"));
    setWindowTitle(QStringLiteral("Master Schedule View"));
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    QMenu* viewMenu = menus->addMenu(QStringLiteral("&Views"));
    viewMenu->addAction(QStringLiteral("&Refresh"), this, [this] {
        runHandler(
            "frmMasterSchedule.mnuRefresh_Click", [&] { (void)model_.FillGrid(); },
            [this] { refresh(); });
    });
    viewMenu->addSeparator();
    static const char* const texts[] = {"Show &Any Status", "Currently &Playing", "Pending &Today"};
    static const char* const keys[] = {"Ctrl+A", "Ctrl+P", "Ctrl+T"};
    static const char* const names[] = {"mnuVAll", "mnuCPlaying", "mnuPending"};
    // The index i is cast to ScheduleView, so the three arrays must keep that enum's order. A
    // click toggles the check mark by itself; refresh() then sets all three marks from
    // model_.view().
    for (int i = 0; i < 3; ++i) {
        views_[i] = viewMenu->addAction(QString::fromLatin1(texts[i]));
        views_[i]->setObjectName(QString::fromLatin1(names[i]));
        views_[i]->setShortcut(QKeySequence(QString::fromLatin1(keys[i])));
        views_[i]->setCheckable(true);
        connect(views_[i], &QAction::triggered, this, [this, i] {
            runHandler(
                "frmMasterSchedule.mnuView_Click",
                [&] { model_.setView(static_cast<ScheduleView>(i)); }, [this] { refresh(); });
        });
    }
    views_[0]->setChecked(true);
    viewMenu->addSeparator();
    QAction* all = viewMenu->addAction(QStringLiteral("Show All &User's Messages"), this, [this] {
        runHandler(
            "frmMasterSchedule.mnuShowAllUserMessage_Click", [&] { model_.showAllUsers(); },
            [this] { refresh(); });
    });
    all->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    all->setObjectName(QStringLiteral("mnuShowAllUserMessage"));
    QAction* local = viewMenu->addAction(QStringLiteral("Show &Only Local Messages"), this,
                                         [this] { model_.onlyLocalUsers(); });
    local->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    local->setObjectName(QStringLiteral("mnuOnlyLocalMsg"));
    menus->addAction(QStringLiteral("&Help"), this, [] {
        MsgBox(
            "Don't see all of the Displays you should have? You need to close this view, choose "
            "Tools|Update Display Information",
            vbInformation, "Master Schedule Help");
    });

    popup_ = named(new QMenu(this), "mnuPopUp");
    // The connected lambda holds its own copies of name and body, since addCommand is gone once
    // the constructor returns. The name pointer stays valid only because callers pass string
    // literals.
    auto addCommand = [this](const char* text, const char* name, auto body) {
        QAction* a = popup_->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, name, body] {
            runHandler(
                std::string("frmMasterSchedule.") + name + "_Click", [&] { body(); },
                [this] { refresh(); });
        });
        return a;
    };
    addCommand("&Activate", "mnuActivate", [this] {
        auto [row, sel] = selection();
        model_.ChangeStatus("", row, sel);
    });
    addCommand("&Cancel", "mnuCancel", [this] {
        auto [row, sel] = selection();
        model_.ChangeStatus("Canceled", row, sel);
    });
    addCommand("&Delete", "mnuDelete", [this] {
        auto [row, sel] = selection();
        model_.DeleteSchedule(row, sel);
    });
    mnuEdit_ = addCommand("&Edit", "mnuEdit", [this] {
        auto [row, sel] = selection();
        // With the timer stopped, tick() cannot refill the grid while the edit is running. Row and
        // sel were read before that and stay the ones the user picked.
        timer_->stop();
        (void)model_.mnuEdit_Click(editActive_, row, sel);
        timer_->start(model_.timerInterval());
    });

    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Active Display"));
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    label->setFont(bold);
    top->addWidget(label);
    cmbActiveDisplay_ = named(new QComboBox, "cmbActiveDisplay");
    cmbActiveDisplay_->setMinimumWidth(twips(3630));
    cmbActiveDisplay_->setEnabled(false);
    top->addWidget(cmbActiveDisplay_, 1);
    cbxDisplayStatus_ = named(new QComboBox, "cbxDisplayStatus");
    // An editable box with a read-only line can show a text that is not one of its items, which
    // refresh() needs for setEditText, while the user still cannot type into it.
    cbxDisplayStatus_->setEditable(true);
    cbxDisplayStatus_->lineEdit()->setReadOnly(true);
    cbxDisplayStatus_->setFont(bold);
    cbxDisplayStatus_->setMinimumWidth(twips(2895));
    cbxDisplayStatus_->setEditText(QStringLiteral("Load Error"));
    top->addWidget(cbxDisplayStatus_);
    auto* ok = named(new QPushButton(QStringLiteral("&OK")), "cmdOK");
    top->addWidget(ok);
    layout->addLayout(top);
    // close() passes through closeEvent, where the model is told; accept() would hide the dialog
    // without that event.
    connect(ok, &QPushButton::clicked, this, [this] { close(); });
    // The activated signal comes from the user's choice only, so the setCurrentIndex in refresh()
    // does not lead back into chooseDisplay.
    connect(cmbActiveDisplay_, &QComboBox::activated, this, [this](int index) {
        runHandler(
            "frmMasterSchedule.cmbActiveDisplay_Click", [&] { model_.chooseDisplay(index); },
            [this] { refresh(); });
    });

    // The single starting row is the heading row: headings are ordinary cells in row 0, which is
    // why both built-in headers are hidden.
    MSFlexGrid1_ = named(new QTableWidget(1, kGridColumns), "MSFlexGrid1");
    MSFlexGrid1_->verticalHeader()->hide();
    MSFlexGrid1_->verticalHeader()->setDefaultSectionSize(22);
    MSFlexGrid1_->setWordWrap(false);
    MSFlexGrid1_->horizontalHeader()->hide();
    MSFlexGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous selection yields one block of rows, which selection() relies on when it reads
    // just the first range.
    MSFlexGrid1_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    MSFlexGrid1_->setTabKeyNavigation(false);  // Tab goes on to the next control
    MSFlexGrid1_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Per-item scrolling makes the bar's value a number of columns instead of pixels; leftCol()
    // and setLeftCol() depend on this.
    MSFlexGrid1_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(MSFlexGrid1_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scrolled(); });
    connect(MSFlexGrid1_, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(MSFlexGrid1_->viewport()->mapToGlobal(at)); });
    layout->addWidget(MSFlexGrid1_, 1);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerDisplayUpdate"));
    // One-shot, so a slow tick cannot overlap the next one, and each restart asks the model for
    // the interval again.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    setMinimumSize(twips(9015), twips(7290));
    resize(twips(11790), twips(7290));

    model_.setEditor([](const std::string& file, const std::string& display, clsHeaderType& header,
                        const std::string& code) {
        (void)clsScheduleInterface::edit(file, display, header, code);
    });
    runHandler(
        "frmMasterSchedule.Form_Load", [&] { (void)model_.Load(); }, [this] { refresh(); });
    timer_->start(model_.timerInterval());
}

frmMasterSchedule::~frmMasterSchedule() = default;

// The grid is redrawn only when timerTick() returns true. The restart stands outside the handler's
// body, after the work is done.
void frmMasterSchedule::tick() {
    runHandler("frmMasterSchedule.TimerDisplayUpdate_Timer", [&] {
        if (model_.timerTick()) refresh();
    });
    timer_->start(model_.timerInterval());
}

int frmMasterSchedule::leftCol() const {
    // Column 0 is hidden by refresh(), so the header would report 1 or 2 for a grid scrolled fully
    // left; the early return makes that position 0.
    if (MSFlexGrid1_->horizontalScrollBar()->value() == 0) return 0;
    return MSFlexGrid1_->horizontalHeader()->logicalIndexAt(0);
}

// Scrolled per column: the bar's value counts the shown columns left of the
// first visible one.
void frmMasterSchedule::setLeftCol(int col) {
    // With columns 0 and 1 hidden, setLeftCol(4) counts columns 2 and 3 and sets the bar to 2.
    int shownBefore = 0;
    for (int c = 0; c < col; ++c)
        if (!MSFlexGrid1_->isColumnHidden(c)) ++shownBefore;
    MSFlexGrid1_->horizontalScrollBar()->setValue(shownBefore);
}

void frmMasterSchedule::scrolled() {
    // setLeftCol() moves the bar, which fires valueChanged and enters this method again; the flag
    // ends that inner call at once.
    if (scrolling_) return;
    scrolling_ = true;
    const int want = model_.scrollTarget(leftCol());
    if (want != leftCol()) setLeftCol(want);
    // The column is read anew because the bar stops at its maximum and may not have reached the
    // wanted one.
    model_.scrolledTo(leftCol());
    scrolling_ = false;
}

// The first number is the row the user ended on, the second the opposite end of the block.
// Dragging from row 2 down to 5 gives {5, 2}, dragging from 5 up to 2 gives {2, 5}, and a single
// row 3 gives {3, 3}. Without a selection both are the current row, or 0 when there is none.
std::pair<int, int> frmMasterSchedule::selection() const {
    const auto ranges = MSFlexGrid1_->selectedRanges();
    const int current = MSFlexGrid1_->currentRow() < 0 ? 0 : MSFlexGrid1_->currentRow();
    if (ranges.isEmpty()) return {current, current};
    const int top = ranges.first().topRow(), bottom = ranges.first().bottomRow();
    return current == bottom ? std::pair{bottom, top} : std::pair{top, bottom};
}

PopupState frmMasterSchedule::popupState() const {
    auto [row, sel] = selection();
    return model_.popup(row, sel);
}

void frmMasterSchedule::showPopup(const QPoint& at) {
    runHandler("frmMasterSchedule.MSFlexGrid1_MouseUp", [&] {
        const PopupState p = popupState();
        findNamed<QAction>(popup_, "mnuDelete")->setEnabled(p.deleteEnabled);
        mnuEdit_->setEnabled(p.editEnabled);
        // popup() returns at once and Edit is chosen later, so the flag is kept in a member for
        // the mnuEdit command to pass on.
        editActive_ = p.editActive;
        findNamed<QAction>(popup_, "mnuCancel")->setEnabled(p.cancelEnabled);
        findNamed<QAction>(popup_, "mnuActivate")->setEnabled(p.activateEnabled);
        popup_->popup(at);
    });
}

// Must run after each model change that should be seen. The old selection is taken before the rows
// are replaced, because shrinking the table can drop selected rows.
void frmMasterSchedule::refresh() {
    {
        const QSignalBlocker block(cmbActiveDisplay_);
        if (cmbActiveDisplay_->count() != static_cast<int>(model_.chooser().size())) {
            cmbActiveDisplay_->clear();
            for (const std::string& d : model_.chooser()) cmbActiveDisplay_->addItem(toQString(d));
        }
        cmbActiveDisplay_->setCurrentIndex(model_.chosen());
        cmbActiveDisplay_->setEnabled(model_.loaded());
    }
    cbxDisplayStatus_->setEditText(toQString(model_.statusBoxText()));
    for (int i = 0; i < 3; ++i) views_[i]->setChecked(static_cast<int>(model_.view()) == i);
    const auto& rows = model_.rows();
    // A refill keeps the selected rows where they still exist, as the
    // timer and every activation refill while the user works.
    const auto [current, end] = selection();
    const int currentCol = std::max(MSFlexGrid1_->currentColumn(), 0);
    MSFlexGrid1_->clearContents();
    MSFlexGrid1_->setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            auto* item = new QTableWidgetItem(toQString(rows[r][static_cast<size_t>(c)]));
            if (r == 0) styleHeaderCell(*item, palette());
            MSFlexGrid1_->setItem(static_cast<int>(r), c, item);
        }
    const int last = static_cast<int>(rows.size()) - 1;
    // Row 0 holds the headings and is not selected again. If the current row 3 with end 8 meets a
    // refill whose last row is 5, rows 3 to 5 are selected; if the current row itself is gone,
    // nothing is reselected.
    if (current > 0 && current <= last) {
        MSFlexGrid1_->setCurrentCell(current, currentCol);
        const int to = std::min(end, last);
        if (to != current)
            MSFlexGrid1_->setRangeSelected(
                QTableWidgetSelectionRange(std::min(current, to), 0, std::max(current, to),
                                           kGridColumns - 1),
                true);
    }
    // Columns 0 and 9 are filled like the others but kept out of sight.
    MSFlexGrid1_->setColumnHidden(0, true);
    MSFlexGrid1_->setColumnHidden(1, !model_.displayColumnShown());
    MSFlexGrid1_->setColumnWidth(1, twips(1200));
    MSFlexGrid1_->setColumnWidth(2, 50);
    MSFlexGrid1_->setColumnWidth(3, 220);
    for (int c : {4, 5, 6}) MSFlexGrid1_->setColumnWidth(c, 165);
    MSFlexGrid1_->setColumnWidth(7, 120);
    MSFlexGrid1_->setColumnWidth(8, twips(3200));
    MSFlexGrid1_->setColumnHidden(9, true);
}

bool frmMasterSchedule::event(QEvent* e) {
    // Activation can arrive before the model has loaded, and then no refill is tried. The event
    // goes on to QDialog in either case, or the dialog would lose its normal handling.
    if (e->type() == QEvent::WindowActivate && model_.loaded())
        runHandler(
            "frmMasterSchedule.Form_Activate", [&] { (void)model_.FillGrid(); },
            [this] { refresh(); });
    return QDialog::event(e);
}

void frmMasterSchedule::closeEvent(QCloseEvent* e) {
    model_.closing();
    QDialog::closeEvent(e);
}

}  // namespace lumi::pcsched
