/*
 * Shows one scheduled task for editing and hands the result back through the objects the caller
 * supplied. The setters for the task item and header come first, then load(), which copies them
 * into model_. From there an edit in a widget goes to model_, and refresh() writes the model's
 * state back into the widgets. save() writes to the caller's objects once model_.validate() has no
 * complaint. m_bCancelled and deleted_ record how the dialog ended, and closingQuietly_ tells
 * closeEvent() not to ask.
 */
#include "scheduling/pcscheduler/dlgTaskSchedule.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileListing.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/DefaultButton.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/EditorSeams.h"
#include "scheduling/pcscheduler/clsHeaderType.h"

namespace lumi::pcsched {

namespace {

using Pattern = TaskScheduleModel::Pattern;

const char* const kWhere = "dlgTaskSchedule";

}  // namespace

// build() must come first, because the focus call needs the tab widget it creates. No task values
// are shown until refresh() runs, from load() or one of the other methods.
dlgTaskSchedule::dlgTaskSchedule(bool dailyOptionOld, QWidget* parent)
    : QDialog(parent), model_(dailyOptionOld) {
    setObjectName(QStringLiteral("dlgTaskSchedule"));
    setWindowTitle(QStringLiteral("Task Schedule"));
    build();
    // The window names no default button.
    noDefaultButton(this);
    // The keys start in the first page, not on its tab bar.
    (void)focusFirstControl(sstabTaskHolder_->currentWidget());
}

dlgTaskSchedule::~dlgTaskSchedule() = default;

// Creates the widgets and their connections once and leaves the task's values to refresh(). The
// View actions come before the tab widget because adding its first tab emits currentChanged, whose
// handler uses both of them.
void dlgTaskSchedule::build() {
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    QAction* a = file->addAction(QStringLiteral("&Save"), this, [this] { save(); });
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    a = file->addAction(QStringLiteral("&Print"), this, [this] { print(); });
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // Leaves without the closing question. m_bCancelled keeps the true that load() gave it, so the
    // caller sees a cancelled task.
    file->addAction(QStringLiteral("&Close"), this, [this] {
        closingQuietly_ = true;
        reject();
    });
    QMenu* view = menus->addMenu(QStringLiteral("&View"));
    viewInfo_ = view->addAction(QStringLiteral("&Task Information"), this, [this] { showPage(0); });
    viewInfo_->setShortcut(QKeySequence(Qt::Key_F2));
    viewDetails_ = view->addAction(QStringLiteral("Task &Details"), this, [this] { showPage(1); });
    viewDetails_->setShortcut(QKeySequence(Qt::Key_F3));
    viewInfo_->setCheckable(true);
    viewDetails_->setCheckable(true);
    viewInfo_->setChecked(true);

    auto* bars = new QHBoxLayout;
    auto* commands = named(new QToolBar, "tbCommandBar");
    QAction* saveClose =
        commands->addAction(QStringLiteral("Save and Close"), this, [this] { save(); });
    saveClose->setObjectName(QStringLiteral("SaveAndClose"));
    saveClose->setToolTip(QStringLiteral("This will add your task to the schedule."));
    commands->addSeparator();
    QAction* printAction =
        commands->addAction(QStringLiteral("Print Overview"), this, [this] { print(); });
    printAction->setObjectName(QStringLiteral("Print"));
    printAction->setToolTip(QStringLiteral("This will print this schedule to your printer."));
    commands->addSeparator();
    commands->addAction(QStringLiteral("Recurrence"))
        ->setToolTip(QStringLiteral("Edit the Recurrance pattern here."));
    auto* options = named(new QToolBar, "tbOptions");
    high_ = options->addAction(QStringLiteral("High"));
    high_->setObjectName(QStringLiteral("IMPORTANT_HIGH"));
    high_->setToolTip(QStringLiteral("Set this task to HIGH importance."));
    low_ = options->addAction(QStringLiteral("Low"));
    low_->setObjectName(QStringLiteral("IMPORTANT_LOW"));
    low_->setToolTip(QStringLiteral("Set this task to LOW importance."));
    high_->setCheckable(true);
    low_->setCheckable(true);
    // High and Low exclude each other but may both be off. Switching one off emits toggled(false),
    // which the handlers ignore, so the two do not call back and forth.
    connect(high_, &QAction::toggled, this, [this](bool on) {
        if (on) low_->setChecked(false);
    });
    connect(low_, &QAction::toggled, this, [this](bool on) {
        if (on) high_->setChecked(false);
    });
    QAction* del = options->addAction(QStringLiteral("Delete"), this, [this] { deleteTask(); });
    del->setObjectName(QStringLiteral("DELETE"));
    del->setToolTip(QStringLiteral("Delete this task"));
    bars->addWidget(commands);
    bars->addWidget(options);
    bars->addStretch();
    layout->addLayout(bars);

    sstabTaskHolder_ = named(new QTabWidget, "sstabTaskHolder");
    sstabTaskHolder_->setToolTip(QStringLiteral("This is where you can edit your scheduled task."));
    layout->addWidget(sstabTaskHolder_);
    connect(sstabTaskHolder_, &QTabWidget::currentChanged, this, [this](int page) {
        viewInfo_->setChecked(page == 0);
        viewDetails_->setChecked(page == 1);
    });

    auto* info = new QWidget;
    auto* grid = new QGridLayout(info);
    grid->addWidget(new QLabel(QStringLiteral("Playfile:")), 0, 0);
    txtPlayfileName_ = named(new QLineEdit, "txtPlayfileName");
    txtPlayfileName_->setReadOnly(true);
    grid->addWidget(txtPlayfileName_, 0, 1);
    auto* choose =
        named(new QPushButton(QStringLiteral("Select Playfile...")), "cmdChoosePlayfile");
    connect(choose, &QPushButton::clicked, this, [this] { choosePlayfile(); });
    grid->addWidget(choose, 0, 2);
    lstvDestination_ = named(new QTreeWidget, "lstvDestination");
    lstvDestination_->setHeaderLabels({QStringLiteral("Destination Displays")});
    lstvDestination_->setRootIsDecorated(false);
    lstvDestination_->setMaximumHeight(90);
    grid->addWidget(lstvDestination_, 1, 0, 1, 2);
    auto* sign = named(new QPushButton(QStringLiteral("Select Sign")), "cmdEditDestination");
    connect(sign, &QPushButton::clicked, this, [this] { chooseDestination(); });
    grid->addWidget(sign, 1, 2, Qt::AlignTop);

    auto* times = new QGroupBox(QStringLiteral("Schedule Time"));
    auto* tl = new QGridLayout(times);
    clocStartime_ = named(new QTimeEdit, "clocStartime");
    ClocEndTime_ = named(new QTimeEdit, "ClocEndTime");
    for (QTimeEdit* t : {clocStartime_, ClocEndTime_})
        t->setDisplayFormat(QStringLiteral("h:mm AP"));
    tl->addWidget(new QLabel(QStringLiteral("Start:")), 0, 0);
    tl->addWidget(clocStartime_, 0, 1);
    tl->addWidget(new QLabel(QStringLiteral("End:")), 1, 0);
    tl->addWidget(ClocEndTime_, 1, 1);
    auto* dates = new QGroupBox(QStringLiteral("Schedule Date"));
    auto* dl = new QGridLayout(dates);
    StartDateBox_ = named(new QDateEdit, "StartDateBox");
    StopDateBox_ = named(new QDateEdit, "StopDateBox");
    for (QDateEdit* d : {StartDateBox_, StopDateBox_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    }
    dl->addWidget(new QLabel(QStringLiteral("Start:")), 0, 0);
    dl->addWidget(StartDateBox_, 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("Stop:")), 1, 0);
    dl->addWidget(StopDateBox_, 1, 1);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(times);
    timeRow->addWidget(dates);
    grid->addLayout(timeRow, 2, 0, 1, 3);

    auto* recur = new QGroupBox(QStringLiteral("Recur Pattern"));
    auto* rl = new QHBoxLayout(recur);
    auto* radios = new QVBoxLayout;
    // The position in these arrays is also the Pattern value and the page number in SSTab1_: 2 is
    // optWeekly, Pattern(2) and the page p2. A new pattern must take the same place in all of
    // them.
    static const char* const optionNames[] = {"optContinuous", "optDaily", "optWeekly",
                                              "optMonthly", "optYearly"};
    // "Re&cur every Week on:" holds Alt+C.
    static const char* const optionTexts[] = {"C&ontinuous", "&Daily", "&Weekly", "&Monthly",
                                              "&Yearly"};
    for (int i = 0; i < 5; ++i) {
        options_[i] = named(new QRadioButton(QString::fromLatin1(optionTexts[i])), optionNames[i]);
        radios->addWidget(options_[i]);
        // clicked comes from the user and not from setChecked(), so refresh() can set the buttons
        // without choosing a pattern again.
        connect(options_[i], &QRadioButton::clicked, this, [this, i] {
            runHandler(
                "dlgTaskSchedule.opt_Click", [&] { model_.choosePattern(Pattern(i)); },
                [this] { refresh(); });
        });
    }
    radios->addStretch();
    rl->addLayout(radios);
    SSTab1_ = named(new QStackedWidget, "SSTab1");
    rl->addWidget(SSTab1_, 1);

    auto* p0 = new QWidget;
    auto* p0l = new QVBoxLayout(p0);
    p0l->addWidget(new QLabel(QStringLiteral("The Selected Playfile will:")));
    for (int i = 0; i < 3; ++i) {
        lblContinuousMsg_[i] =
            named(new QLabel, ("lblContinuousMsg" + std::to_string(i + 1)).c_str());
        p0l->addWidget(lblContinuousMsg_[i]);
    }
    p0l->addStretch();
    auto* p1 = new QWidget;
    auto* p1l = new QVBoxLayout(p1);
    // The View menu holds Alt+V.
    Option2_ = named(new QRadioButton(QStringLiteral("&Every Day")), "Option2");
    Option3_ = named(new QRadioButton(QStringLiteral("Every other day")), "Option3");
    p1l->addWidget(Option2_);
    p1l->addWidget(Option3_);
    p1l->addStretch();
    // The two buttons share a parent and so exclude each other by themselves. The handlers only
    // tell the model which was taken: true for every day, false for every other day.
    connect(Option2_, &QRadioButton::clicked, this, [this] { model_.chooseDaily(true); });
    connect(Option3_, &QRadioButton::clicked, this, [this] { model_.chooseDaily(false); });
    auto* p2 = new QWidget;
    auto* p2l = new QGridLayout(p2);
    auto* recurWeekly = new QLabel(QStringLiteral("Re&cur every Week on:"));
    p2l->addWidget(recurWeekly, 0, 0, 1, 4);
    static const char* const dayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    // Sunday is 0, here and in the model's dayBox(). Four boxes go in a row: Wednesday, 3, lands
    // in row 1, column 3, and Thursday, 4, in row 2, column 0.
    for (int i = 0; i < 7; ++i) {
        chkWeekly_[i] = named(new QCheckBox(QString::fromLatin1(dayNames[i])),
                              ("chkWeekly" + std::to_string(i)).c_str());
        p2l->addWidget(chkWeekly_[i], 1 + i / 4, i % 4);
        connect(chkWeekly_[i], &QCheckBox::clicked, this, [this, i](bool on) {
            runHandler(
                "dlgTaskSchedule.chkWeekly_Click", [&] { model_.dayBoxClicked(i, on); },
                [this] { refresh(); });
        });
    }
    // A label's mnemonic works only through its buddy, so Alt+C moves the focus to the Sunday box.
    recurWeekly->setBuddy(chkWeekly_[0]);
    chkEveryday_ = named(new QCheckBox(QStringLiteral("Play Every Day")), "chkEveryday");
    p2l->addWidget(chkEveryday_, 3, 0, 1, 2);
    connect(chkEveryday_, &QCheckBox::clicked, this, [this](bool on) {
        runHandler(
            "dlgTaskSchedule.chkEveryday_Click", [&] { model_.everydayClicked(on); },
            [this] { refresh(); });
    });
    auto* p3 = new QWidget;
    auto* p3l = new QHBoxLayout(p3);
    p3l->addWidget(new QLabel(QStringLiteral("Recur on the ")));
    cmbMonthlyDay_ = named(new QComboBox, "cmbMonthlyDay");
    p3l->addWidget(cmbMonthlyDay_);
    lblMonthlydayEnding_ = named(new QLabel, "lblMonthlydayEnding");
    p3l->addWidget(lblMonthlydayEnding_);
    p3l->addStretch();
    // The lists show days from 1 while indexes start at 0, so index 14 is passed on as day 15, and
    // refresh() takes the 1 off again. The yearly lists below work the same way.
    connect(cmbMonthlyDay_, &QComboBox::activated, this, [this](int index) {
        runHandler(
            "dlgTaskSchedule.cmbMonthlyDay_Click", [&] { model_.monthlyDayPicked(index + 1); },
            [this] { refresh(); });
    });
    auto* p4 = new QWidget;
    auto* p4l = new QGridLayout(p4);
    p4l->addWidget(new QLabel(QStringLiteral("Recur on the")), 0, 0);
    cmbYearlyDay_ = named(new QComboBox, "cmbYearlyDay");
    p4l->addWidget(cmbYearlyDay_, 0, 1);
    lblYearlyMonthday_ = named(new QLabel, "lblYearlyMonthday");
    p4l->addWidget(lblYearlyMonthday_, 0, 2);
    cmbYearlyMonth_ = named(new QComboBox, "cmbYearlyMonth");
    // The months can be filled in here once. The day lists cannot, as their length follows the
    // model, so refresh() fills them.
    for (int m = 1; m <= 12; ++m) cmbYearlyMonth_->addItem(QString::number(m));
    p4l->addWidget(cmbYearlyMonth_, 1, 1);
    lblYearlyMonth_ = named(new QLabel, "lblYearlyMonth");
    p4l->addWidget(lblYearlyMonth_, 1, 2);
    p4l->setColumnStretch(3, 1);
    p4l->setRowStretch(2, 1);
    connect(cmbYearlyDay_, &QComboBox::activated, this, [this](int index) {
        runHandler(
            "dlgTaskSchedule.cmbYearlyDay_Click", [&] { model_.yearlyDayPicked(index + 1); },
            [this] { refresh(); });
    });
    connect(cmbYearlyMonth_, &QComboBox::activated, this, [this](int index) {
        runHandler(
            "dlgTaskSchedule.cmbYearlyMonth_Click", [&] { model_.yearlyMonthPicked(index + 1); },
            [this] { refresh(); });
    });
    for (QComboBox* c : {cmbMonthlyDay_, cmbYearlyDay_, cmbYearlyMonth_}) c->setFixedWidth(56);
    for (QWidget* page : {p0, p1, p2, p3, p4}) SSTab1_->addWidget(page);
    grid->addWidget(recur, 3, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral(
                        "Scheduled Time is based on the Time set on the Display Manager.")),
                    4, 0, 1, 3);
    sstabTaskHolder_->addTab(info, QStringLiteral("Task Information"));

    auto* details = new QWidget;
    auto* detailsLayout = new QVBoxLayout(details);
    rtxtDetails_ = named(new QTextEdit, "rtxtDetails");
    rtxtDetails_->setReadOnly(true);
    rtxtDetails_->setToolTip(
        QStringLiteral("This is a quick overview of the contents of the playfile. NOT EDITABLE."));
    detailsLayout->addWidget(rtxtDetails_);
    sstabTaskHolder_->addTab(details, QStringLiteral("Task Details"));

    // refresh() sets this editor too, and refreshing_ keeps such a change from being taken for the
    // user's. The other time and date editors are guarded in the same way.
    connect(clocStartime_, &QTimeEdit::timeChanged, this, [this](QTime t) {
        if (!refreshing_)
            runHandler(
                kWhere, [&] { model_.startTimeChanged(t); }, [this] { refresh(); });
    });
    connect(ClocEndTime_, &QTimeEdit::timeChanged, this, [this](QTime t) {
        if (!refreshing_)
            runHandler(
                kWhere, [&] { model_.endTimeChanged(t); }, [this] { refresh(); });
    });
    connect(StartDateBox_, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (!refreshing_)
            runHandler(
                "dlgTaskSchedule.StartDateBox_Change", [&] { model_.startDateChanged(d); },
                [this] { refresh(); });
    });
    connect(StopDateBox_, &QDateEdit::dateChanged, this, [this](QDate d) {
        if (!refreshing_)
            runHandler(
                "dlgTaskSchedule.StopDateBox_Change", [&] { model_.stopDateChanged(d); },
                [this] { refresh(); });
    });
    // calendarWidget() gives a calendar only after setCalendarPopup(true), which was called above.
    // A click on the date already set emits no dateChanged but still arrives here, so the model
    // hears that the user picked a day.
    connect(StartDateBox_->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
        runHandler(
            "dlgTaskSchedule.StartDateBox_CloseUp", [&] { model_.startCalendarClosed(); },
            [this] { refresh(); });
    });
    connect(StopDateBox_->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
        runHandler(
            "dlgTaskSchedule.StopDateBox_CloseUp", [&] { model_.stopCalendarClosed(); },
            [this] { refresh(); });
    });
    setMinimumSize(601, 486);  // 9015 by 7290 twips
    // Without tracking, mouseMoveEvent() would be called only while a button is held.
    setMouseTracking(true);
    closeOneWay(this);  // Escape asks as the close box does
}

// Brings the caller's task into the model. It must run after the setters and before save(), which
// uses obTaskItem without testing it. With no item given, the dialog makes one and owns it through
// ownItem_; a given item is only pointed to.
void dlgTaskSchedule::load() {
    m_bCancelled = true;
    if (!obTaskItem) {
        ownItem_ = std::make_unique<clsPlayfileSavedInfo>();
        obTaskItem = ownItem_.get();
    } else {
        model_.setPlayfile(obTaskItem->FrameFile);
        // FrameText holds display names parted by semicolons, and empty parts are dropped: "A;;B;"
        // gives A and B.
        for (const std::string& part : split(obTaskItem->FrameText, ';'))
            if (!part.empty()) model_.addDestination(part);
    }
    if (obTaskSchedule) model_.showHeader(*obTaskSchedule);
    // This replaces whatever playfileHeaderObject() was given before load().
    PlayfileHeader = obTaskSchedule;
    refresh();
}

QObject* dlgTaskSchedule::taskItemObject() const { return obTaskItem; }
// Null, or an object of another type, leaves obTaskItem null, and load() then makes its own item.
void dlgTaskSchedule::taskItemObject(QObject* o) {
    obTaskItem = qobject_cast<clsPlayfileSavedInfo*>(o);
}
QObject* dlgTaskSchedule::taskScheduleObject() const { return obTaskSchedule; }
// The same cast applies here, but null stays null: load() then shows no header and save() writes
// none.
void dlgTaskSchedule::taskScheduleObject(QObject* o) {
    obTaskSchedule = qobject_cast<clsHeaderType*>(o);
}
QObject* dlgTaskSchedule::playfileHeaderObject() const { return PlayfileHeader; }
void dlgTaskSchedule::playfileHeaderObject(QObject* o) {
    PlayfileHeader = qobject_cast<clsHeaderType*>(o);
}

// A mouse move that reaches the dialog puts the keyboard focus in the playfile field, which is
// read-only.
void dlgTaskSchedule::mouseMoveEvent(QMouseEvent* e) {
    QDialog::mouseMoveEvent(e);
    txtPlayfileName_->setFocus(Qt::MouseFocusReason);
}

void dlgTaskSchedule::presetPlayfile(const std::string& path) {
    model_.setPlayfile(path);
    refresh();
}

void dlgTaskSchedule::presetDestination(const std::string& display) {
    model_.addDestination(display);
    refresh();
}

void dlgTaskSchedule::SetCurrentDisplays(const std::string& sDisplays) {
    model_.SetCurrentDisplays(sDisplays);
    refresh();
}

void dlgTaskSchedule::SetCode(int16_t iCode) {
    model_.SetCode(iCode);
    refresh();
}

// Copies the model into the widgets. Setting an editor would otherwise emit its change signal,
// feed values back into the model halfway through and start another refresh, so signals are
// blocked and refreshing_ is raised. The blockers let go when the function returns. Check boxes
// and radio buttons need none, as their handlers listen to clicked.
void dlgTaskSchedule::refresh() {
    refreshing_ = true;
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (QObject* o :
         std::initializer_list<QObject*>{clocStartime_, ClocEndTime_, StartDateBox_, StopDateBox_,
                                         cmbMonthlyDay_, cmbYearlyDay_, cmbYearlyMonth_})
        blocks.push_back(std::make_unique<QSignalBlocker>(o));
    txtPlayfileName_->setText(toQString(model_.playfile()));
    lstvDestination_->clear();
    for (const std::string& d : model_.destinations())
        new QTreeWidgetItem(lstvDestination_, {toQString(d)});
    clocStartime_->setTime(model_.startTime());
    ClocEndTime_->setTime(model_.endTime());
    StartDateBox_->setDate(model_.startDate());
    StopDateBox_->setDate(model_.stopDate());
    // The date is set even when the box is hidden, so it is right when the box comes back.
    StopDateBox_->setVisible(!model_.stopDateHidden());
    options_[1]->setVisible(model_.dailyVisible());
    // The pattern picks both the button and the page. Checking one radio button clears its
    // siblings, so the others need no call.
    const int page = static_cast<int>(model_.pattern());
    options_[page]->setChecked(true);
    SSTab1_->setCurrentIndex(page);
    lblContinuousMsg_[0]->setText(toQString(model_.overview1()));
    lblContinuousMsg_[1]->setText(toQString(model_.overview2()));
    // An empty second line is hidden so that it leaves no gap before the third.
    lblContinuousMsg_[1]->setVisible(!model_.overview2().empty());
    lblContinuousMsg_[2]->setText(toQString(model_.overview3()));
    // The checked button of an exclusive group cannot be unchecked directly; it is
    // setChecked(true) on the other one that moves the mark.
    Option2_->setChecked(model_.everyDayOption());
    Option3_->setChecked(model_.otherDayOption());
    for (int i = 0; i < 7; ++i) {
        chkWeekly_[i]->setChecked(model_.dayBox(i));
        chkWeekly_[i]->setEnabled(!model_.everyday());
    }
    chkEveryday_->setChecked(model_.everyday());
    for (QComboBox* c : {cmbMonthlyDay_, cmbYearlyDay_}) {
        // The list is refilled only when its length differs: if it holds 30 entries and the model
        // asks for 28, it is cleared and filled with 1 to 28. Clearing loses the selection, so the
        // current indexes are set afterwards.
        if (c->count() != model_.dayListCount()) {
            c->clear();
            for (int d = 1; d <= model_.dayListCount(); ++d) c->addItem(QString::number(d));
        }
    }
    cmbMonthlyDay_->setCurrentIndex(model_.monthlyDay() - 1);
    cmbYearlyDay_->setCurrentIndex(model_.yearlyDay() - 1);
    cmbYearlyMonth_->setCurrentIndex(model_.yearlyMonth() - 1);
    lblMonthlydayEnding_->setText(toQString(model_.monthlyLabel()));
    lblYearlyMonthday_->setText(toQString(model_.yearlyDayLabel()));
    lblYearlyMonth_->setText(toQString(model_.yearlyMonthLabel()));
    refreshing_ = false;
}

// The check marks are set here as well as in the currentChanged handler. Pressing F2 while page 0
// is already showing toggles its action off, and setCurrentIndex(0) then emits nothing, so only
// these lines put the mark back.
void dlgTaskSchedule::showPage(int page) {
    sstabTaskHolder_->setCurrentIndex(page);
    viewInfo_->setChecked(page == 0);
    viewDetails_->setChecked(page == 1);
}

// Save in the menu and Save and Close both end here. A message from validate() stops the save,
// with the dialog still open and the caller's objects untouched. Otherwise the playfile goes into
// obTaskItem, model_.save() fills the header if there is one, and the dialog is accepted.
void dlgTaskSchedule::save() {
    runHandler("dlgTaskSchedule.SaveAndClose", [&] {
        if (auto why = model_.validate()) {
            MsgBox(*why, vbCritical, "Invalid Task Option");
            return;
        }
        m_bCancelled = false;
        obTaskItem->FrameFile = model_.playfile();
        if (obTaskSchedule) model_.save(*obTaskSchedule);
        closingQuietly_ = true;
        accept();
    });
}

// Nothing is removed from the schedule here: a confirmed deletion only sets flags and closes.
// m_bCancelled is set as well, so it takes deleted_ to tell a deletion from a cancelled edit.
void dlgTaskSchedule::deleteTask() {
    runHandler("dlgTaskSchedule.DELETE", [&] {
        if (MsgBox("Are you sure you want to delete this task?", vbYesNo + vbCritical,
                   "Task Deletion Confirmation") != vbYes)
            return;
        deleted_ = true;
        m_bCancelled = true;
        closingQuietly_ = true;
        reject();
    });
}

// Reads the model's playfile and lists its contents on the details page. With no playfile it
// returns true and leaves the page as it is. A file that cannot be read is dropped from the model,
// so its path is not kept for saving.
bool dlgTaskSchedule::fillDetails() {
    if (model_.playfile().empty()) return true;
    FrameInfoClass playfile;
    if (!playfile.GetPlayfileFromDisk(model_.playfile())) {
        model_.setPlayfile("");
        rtxtDetails_->clear();
        MsgBox("Invalid or Corrupt playfile!");
        return false;
    }
    rtxtDetails_->setPlainText(toQString(ListingText(playfile, true)));
    return true;
}

void dlgTaskSchedule::choosePlayfile() {
    runHandler(
        "dlgTaskSchedule.cmdChoosePlayfile_Click",
        [&] {
            // Cancelling the choice leaves the model alone. The result of fillDetails() can be
            // ignored, because on failure it has already told the user and emptied the model's
            // playfile, which refresh() then shows.
            auto chosen = openPlayfile(this);
            if (!chosen) return;
            model_.setPlayfile(*chosen);
            (void)fillDetails();
        },
        [this] { refresh(); });
}

// Offers those displays from Displays.dat that the scheduler's table lists as enabled. The model
// is changed only at the end, so an unreadable table or an empty choice keeps the present
// destinations.
void dlgTaskSchedule::chooseDestination() {
    runHandler(
        "dlgTaskSchedule.cmdEditDestination_Click",
        [&] {
            std::string start;
            // The present choice is passed as one string with the byte 0xFF between names, and
            // none before the first or after the last.
            for (const std::string& d : model_.destinations())
                start += (start.empty() ? "" : "\xFF") + d;
            DisplayDatabaseClass list;
            std::string file = "Displays.dat";
            (void)list.RetrieveAllDisplayInfoFromDisk(file);
            std::string error;
            auto db = openSchedulerDatabaseQuietly(&error);
            // A database that did not open becomes a failed result carrying its error, so the one
            // test below covers both that and a failed read.
            auto signs = db ? db->displays()
                            : DbResult<std::vector<SignListRow>>(
                                  DbStatus::failure(DbErrorKind::NotOpen, error));
            if (!signs.ok()) {
                MsgBox("The scheduler's display table could not be read; the destinations " +
                           std::string("were left as they are.\r\n") + signs.error(),
                       vbExclamation, "Select Sign");
                return;
            }
            // Only the displays the scheduler serves (an enabled row in its
            // table): an entry for any other would stay queued for ever.
            std::set<std::string> served;
            // Both sides are put in upper case, so Lobby in one list matches LOBBY in the other.
            for (const SignListRow& s : *signs)
                if (s.enabled == "Enabled") served.insert(toUpper(s.displayId));
            // Display numbers start at 1 and records at 0, hence n - 1. Going down from the end
            // means a removal does not shift entries still to be looked at: with 3 displays,
            // taking out 3 leaves 1 and 2 in place.
            for (int16_t n = list.TotalDisplays(); n >= 1; --n)
                if (!served.count(toUpper(list.Records()[static_cast<size_t>(n - 1)].DisplayName)))
                    (void)list.RemoveDisplay(n);
            // A QPointer turns null if the widget is deleted while the chooser is open, and the
            // focus step is then skipped.
            QPointer<QWidget> before = focusWidget();
            const std::string chosen = chooseDisplays(this, list, start);
            if (!chosen.empty()) model_.SetCurrentDisplays(chosen);
            // Back where the user was, taking keys at once.
            activateWindow();
            if (before) before->setFocus(Qt::OtherFocusReason);
        },
        [this] { refresh(); });
}

// Follows the page in view: the details page gives its own text, the other an overview built from
// the model. Names are escaped so that an ampersand or angle bracket in them prints as itself and
// is not read as markup.
void dlgTaskSchedule::composePrintout(QTextDocument& doc) const {
    if (sstabTaskHolder_->currentIndex() == 1) {
        doc.setHtml(rtxtDetails_->toHtml());
        return;
    }
    // Both values go into one arg() call, which fills the places in a single pass, so a playfile
    // name that contains %1 is left as it is. The first value is a rule of 55 underscores.
    QString html =
        QStringLiteral(
            "<p align=center style='font-size:14pt'><b>Task Schedule - "
            "Overview<br>%1</b></p>"
            "<p style='font-size:12pt'><b>&bull;&nbsp;Playfile Name: "
            "</b><br>&nbsp;&nbsp;%2<br>"
            "<b>&bull;&nbsp;Displays to schedule for:</b><br>")
            .arg(QString(55, QLatin1Char('_')), toQString(model_.playfile()).toHtmlEscaped());
    for (const std::string& d : model_.destinations())
        html +=
            QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;-*-%1<br>").arg(toQString(d).toHtmlEscaped());
    doc.setHtml(html + QStringLiteral("</p>"));
}

void dlgTaskSchedule::print() {
    runHandler("dlgTaskSchedule.Print", [&] {
        QPrinter printer;
        if (!choosePrinter(this, printer)) return;
        QTextDocument doc;
        composePrintout(doc);
        doc.print(&printer);
    });
}

// Asks before an edit is thrown away. Save, Delete and the Close menu item set closingQuietly_
// beforehand and so pass without the question. Yes goes on to QDialog::closeEvent(), which rejects
// the dialog; any other answer ignores the event and keeps it open.
void dlgTaskSchedule::closeEvent(QCloseEvent* e) {
    if (closingQuietly_) return QDialog::closeEvent(e);
    if (MsgBox("Are you sure you want to cancel this task?", vbYesNo + vbCritical,
               "Task Confirmation") == vbYes) {
        m_bCancelled = true;
        QDialog::closeEvent(e);
    } else {
        e->ignore();
    }
}

}  // namespace lumi::pcsched
