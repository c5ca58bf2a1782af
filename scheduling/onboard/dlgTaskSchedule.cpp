/*
 * Edits one schedule entry through editor_, which holds the entry's data and, in its
 * TaskScheduleRules, the times, dates and recurrence. A user action is passed to the editor or its
 * rules, and refresh() then copies the state back into the controls, with syncing_ set so that
 * this copying is not taken for more edits. load() has to run before the editor's values mean
 * anything, and finish() unloads the editor once at the end. Save and Delete set closing_ before
 * they accept; other ways of closing go through closeEvent(), which asks the editor first.
 */
#include "scheduling/onboard/dlgTaskSchedule.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/QtDates.h"
#include "scheduling/onboard/clsScheduleAccess.h"

namespace lumi::onboard {

namespace {

// Starts at Sunday because position i stands for weekday number i + 1 in the calls to the rules:
// Sunday is 1 and Saturday is 7.
const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

// The box is created empty and gets its numbers in refresh(), so its width is made to follow its
// contents.
QComboBox* numberList(QWidget* parent, const char* name) {
    auto* box = named(new QComboBox(parent), name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Refills the box with 1 to count and selects by value: count 31 and selected 15 give row 14,
// which reads "15". A selected value of 0 gives row -1, which shows nothing. The list is rebuilt
// each time because its length can change with the rules.
void fillNumbers(QComboBox* box, int count, int selected) {
    box->clear();
    for (int n = 1; n <= count; ++n) box->addItem(QString::number(n));
    box->setCurrentIndex(selected - 1);
}

}  // namespace

// build() must run before connectControls(), which uses the widget pointers build() sets, and
// before the loop over the buttons, which finds only buttons that already exist.
dlgTaskSchedule::dlgTaskSchedule(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgTaskSchedule");
    setWindowTitle("Task Schedule");
    build();
    connectControls();
    // Enter saves the entry (the window's main action), never a button's
    // chooser; the window opens on the first control of its first page.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    txtPlayfileName_->setFocus(Qt::OtherFocusReason);
}

// Covers a dialog that is destroyed without passing through done(); finish() does nothing if it
// has already run.
dlgTaskSchedule::~dlgTaskSchedule() { finish(); }

void dlgTaskSchedule::keyPressEvent(QKeyEvent* event) {
    // The Enter key on the number pad carries KeypadModifier, so that bit is removed before the
    // test for "no modifiers". Ctrl+Enter and the like still go to QDialog.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        mods == Qt::NoModifier) {
        // Goes through the menu action so Enter follows the same path as File/Save. The action is
        // looked up by its object name, so renaming it in build() would leave Enter without
        // effect.
        if (auto* save = findChild<QAction*>("mnuFileSave"); save && save->isEnabled())
            save->trigger();
        // Returns even when Save is disabled, so QDialog never gets a plain Enter and cannot press
        // a default button with it.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Creates the menu, tool bars and both tab pages. Widgets that other methods need are kept in
// members; the rest stay local, which is why their signals are connected at the end of this method
// and not in connectControls().
void dlgTaskSchedule::build() {
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("&File");
    QAction* save = named(file->addAction("&Save"), "mnuFileSave");
    save->setShortcut(QKeySequence("Ctrl+S"));
    QAction* print = named(file->addAction("&Print"), "mnuFilePrint");
    print->setShortcut(QKeySequence("Ctrl+P"));
    QAction* close = named(file->addAction("&Close"), "mnuFileClose");
    QMenu* view = menu->addMenu("&View");
    mnuViewTaskInformation_ = named(view->addAction("&Task Information"), "mnuViewTaskInformation");
    mnuViewTaskInformation_->setShortcut(QKeySequence(Qt::Key_F2));
    mnuViewTaskInformation_->setCheckable(true);
    mnuViewTaskInformation_->setChecked(true);
    mnuViewDetails_ = named(view->addAction("Task &Details"), "mnuViewDetails");
    mnuViewDetails_->setShortcut(QKeySequence(Qt::Key_F3));
    mnuViewDetails_->setCheckable(true);

    auto* toolBox = named(new QWidget(this), "cbToolBox");
    auto* tbCommandBar = named(new QToolBar(toolBox), "tbCommandBar");
    tbCommandBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* saveClose =
        named(tbCommandBar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                      "Save and Close"),
              "SaveAndClose");
    saveClose->setToolTip("This will add your task to the schedule.");
    tbCommandBar->addSeparator();
    QAction* printOverview =
        named(tbCommandBar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                      "Print Overview"),
              "Print");
    printOverview->setToolTip("This will print this schedule to your printer.");
    tbCommandBar->addSeparator();
    QAction* recurrence = named(
        tbCommandBar->addAction(style()->standardIcon(QStyle::SP_BrowserReload), "Recurrence"),
        "Recurrence");
    recurrence->setToolTip("Edit the Recurrance pattern here.");
    tbOptions_ = named(new QToolBar(toolBox), "tbOptions");
    QAction* high = named(tbOptions_->addAction(style()->standardIcon(QStyle::SP_ArrowUp), ""),
                          "IMPORTANT_HIGH");
    high->setToolTip("Set this task to HIGH importance.");
    high->setCheckable(true);
    QAction* low = named(tbOptions_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), ""),
                         "IMPORTANT_LOW");
    low->setToolTip("Set this task to LOW importance.");
    low->setCheckable(true);
    QAction* remove =
        named(tbOptions_->addAction(style()->standardIcon(QStyle::SP_TrashIcon), ""), "DELETE");
    remove->setToolTip("Delete this task");
    auto* toolRow = new QHBoxLayout(toolBox);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(tbCommandBar);
    toolRow->addStretch(1);
    toolRow->addWidget(tbOptions_);

    sstabTaskHolder_ = named(new QTabWidget(this), "sstabTaskHolder");
    sstabTaskHolder_->setToolTip("This is where you can edit your scheduled task.");
    auto* info = new QWidget;
    auto* lblPlayfileName = named(new QLabel("Playfile:", info), "lblPlayfileName");
    txtPlayfileName_ = named(new QLineEdit(info), "txtPlayfileName");
    txtPlayfileName_->setReadOnly(true);
    const char* playfileTip = "This is the playfile that will be associated with this task.";
    lblPlayfileName->setToolTip(playfileTip);
    txtPlayfileName_->setToolTip(playfileTip);
    auto* cmdChoosePlayfile =
        named(new QPushButton("Select Playfile...", info), "cmdChoosePlayfile");
    cmdChoosePlayfile->setToolTip("Click here to select a different playfile.");
    lstvDestination_ = named(new QTreeWidget(info), "lstvDestination");
    lstvDestination_->setHeaderLabels({"Destination Displays"});
    lstvDestination_->setRootIsDecorated(false);
    lstvDestination_->setMaximumHeight(90);
    auto* cmdEditDestination =
        named(new QPushButton(style()->standardIcon(QStyle::SP_ComputerIcon), "Select Sign", info),
              "cmdEditDestination");
    auto* lblSchedule = named(new QLabel("<b>Schedule:</b>", info), "lblSchedule");
    auto* label6 = named(
        new QLabel("Scheduled Time is based on the onboard clock time of the host display.", info),
        "Label6");

    auto* timeFrame = new QGroupBox("Schedule Time", info);
    clocStartime_ = named(new QDateTimeEdit(timeFrame), "clocStartime");
    ClocEndTime_ = named(new QDateTimeEdit(timeFrame), "ClocEndTime");
    // Only the time is displayed, but the control still holds a full date and time, and both parts
    // are passed to the rules when it changes.
    for (QDateTimeEdit* t : {clocStartime_, ClocEndTime_}) t->setDisplayFormat("h:mm:ss AP");
    auto* timeGrid = new QGridLayout(timeFrame);
    auto* startLabel = new QLabel("&Start:", timeFrame);
    startLabel->setBuddy(clocStartime_);
    auto* endLabel = new QLabel("E&nd:", timeFrame);
    endLabel->setBuddy(ClocEndTime_);
    timeGrid->addWidget(startLabel, 0, 0);
    timeGrid->addWidget(clocStartime_, 0, 1);
    timeGrid->addWidget(endLabel, 1, 0);
    timeGrid->addWidget(ClocEndTime_, 1, 1);

    auto* dateFrame = new QGroupBox("Schedule Date", info);
    StartDateBox_ = named(new QDateEdit(dateFrame), "StartDateBox");
    StopDateBox_ = named(new QDateEdit(dateFrame), "StopDateBox");
    // The popup has to be on before connectControls() runs, since calendarWidget() returns null
    // without it.
    for (QDateEdit* d : {StartDateBox_, StopDateBox_}) d->setCalendarPopup(true);
    auto* dateGrid = new QGridLayout(dateFrame);
    dateGrid->addWidget(new QLabel("Start:", dateFrame), 0, 0);
    dateGrid->addWidget(StartDateBox_, 0, 1);
    dateGrid->addWidget(new QLabel("End:", dateFrame), 1, 0);
    dateGrid->addWidget(StopDateBox_, 1, 1);

    auto* recurFrame = new QGroupBox("Recur pattern", info);
    // The order is fixed: the position of a button is cast to TaskScheduleRules::Pattern when it
    // is clicked, and refresh() uses the pattern as the index of both the button and the page. A
    // new pattern has to be added at the same place in all of them.
    const char* optionNames[4] = {"optDaily", "optWeekly", "optMonthly", "optYearly"};
    const char* optionTexts[4] = {"&Continuous", "&Weekly", "&Monthly", "&Yearly"};
    auto* optionColumn = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        options_[static_cast<size_t>(i)] =
            named(new QRadioButton(optionTexts[i], recurFrame), optionNames[i]);
        optionColumn->addWidget(options_[static_cast<size_t>(i)]);
    }
    optionColumn->addStretch(1);
    pages_ = new QStackedWidget(recurFrame);
    // An empty page for the first pattern, which has no settings of its own. It keeps the page
    // numbers equal to the pattern numbers: 1 weekly, 2 monthly, 3 yearly.
    pages_->addWidget(new QWidget);
    auto* picWeekly = named(new QWidget, "picWeekly");
    auto* weekGrid = new QGridLayout(picWeekly);
    weekGrid->addWidget(new QLabel("Recur every Week on:", picWeekly), 0, 0, 1, 4);
    for (int i = 0; i < 7; ++i) {
        chkWeekly_[static_cast<size_t>(i)] = named(new QCheckBox(kWeekdays[i], picWeekly),
                                                   qPrintable(QString("chkWeekly%1").arg(i + 1)));
        // Four boxes to a row below the heading: Sunday (i = 0) lands in row 1, column 0, Thursday
        // (i = 4) in row 2, column 0, and Saturday (i = 6) in row 2, column 2. That leaves row 2,
        // column 3 free for "Play Every Day".
        weekGrid->addWidget(chkWeekly_[static_cast<size_t>(i)], 1 + i / 4, i % 4);
    }
    chkEveryday_ = named(new QCheckBox("Play Every Day", picWeekly), "chkEveryday");
    weekGrid->addWidget(chkEveryday_, 2, 3);
    pages_->addWidget(picWeekly);
    auto* picMonthly = named(new QWidget, "picMonthly");
    auto* monthRow = new QHBoxLayout(picMonthly);
    monthRow->addWidget(new QLabel("Recur on the ", picMonthly));
    cmbMonthlyDay_ = numberList(picMonthly, "cmbMonthlyDay");
    monthRow->addWidget(cmbMonthlyDay_);
    lblMonthlydayEnding_ = named(new QLabel(picMonthly), "lblMonthlydayEnding");
    monthRow->addWidget(lblMonthlydayEnding_);
    monthRow->addStretch(1);
    pages_->addWidget(picMonthly);
    auto* picYearly = named(new QWidget, "picYearly");
    auto* yearRow = new QHBoxLayout(picYearly);
    yearRow->addWidget(new QLabel("Recur on the", picYearly));
    cmbYearlyDay_ = numberList(picYearly, "cmbYearlyDay");
    yearRow->addWidget(cmbYearlyDay_);
    lblYearlyMonthday_ = named(new QLabel(picYearly), "lblYearlyMonthday");
    yearRow->addWidget(lblYearlyMonthday_);
    cmbYearlyMonth_ = numberList(picYearly, "cmbYearlyMonth");
    yearRow->addWidget(cmbYearlyMonth_);
    lblYearlyMonth_ = named(new QLabel(picYearly), "lblYearlyMonth");
    yearRow->addWidget(lblYearlyMonth_);
    yearRow->addStretch(1);
    pages_->addWidget(picYearly);
    auto* recurRow = new QHBoxLayout(recurFrame);
    recurRow->addLayout(optionColumn);
    recurRow->addWidget(pages_, 1);

    frmPriority_ = named(new QGroupBox("Priority ", info), "frmPriority");
    cbPriority_ = named(new QComboBox(frmPriority_), "cbPriority");
    const char* priorities[7] = {"1 - Lowest Priority", "2", "3", "4", "5", "6",
                                 "7 - Highest Priority"};
    // The item data holds the priority 1 to 7, while the row runs from 0 to 6; the handler and
    // refresh() work with the row.
    for (int i = 0; i < 7; ++i) cbPriority_->addItem(priorities[i], i + 1);
    (new QVBoxLayout(frmPriority_))->addWidget(cbPriority_);
    // Hidden until showEvent() decides from priorityShown_ whether this dialog offers a priority.
    frmPriority_->setVisible(false);
    fraStrobe_ = named(new QGroupBox("Strobe / Buzzer ", info), "fraStrobe");
    chkStrobe_ = named(new QCheckBox("Turn it ON", fraStrobe_), "chkStrobe");
    (new QVBoxLayout(fraStrobe_))->addWidget(chkStrobe_);

    auto* infoGrid = new QGridLayout(info);
    infoGrid->addWidget(lblPlayfileName, 0, 0);
    infoGrid->addWidget(txtPlayfileName_, 0, 1, 1, 2);
    infoGrid->addWidget(cmdChoosePlayfile, 0, 3);
    infoGrid->addWidget(lstvDestination_, 1, 0, 1, 3);
    infoGrid->addWidget(cmdEditDestination, 1, 3, Qt::AlignTop);
    infoGrid->addWidget(lblSchedule, 2, 0);
    infoGrid->addWidget(label6, 2, 1, 1, 3);
    infoGrid->addWidget(timeFrame, 3, 0, 1, 2);
    infoGrid->addWidget(dateFrame, 3, 2, 1, 2);
    infoGrid->addWidget(recurFrame, 4, 0, 1, 4);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(frmPriority_);
    bottom->addWidget(fraStrobe_);
    bottom->addStretch(1);
    infoGrid->addLayout(bottom, 5, 0, 1, 4);
    infoGrid->setColumnStretch(1, 1);
    infoGrid->setColumnStretch(2, 1);
    sstabTaskHolder_->addTab(info, "Task Information");

    auto* details = new QWidget;
    rtxtDetails_ = named(new QTextEdit(details), "rtxtDetails");
    rtxtDetails_->setReadOnly(true);
    rtxtDetails_->setLineWrapMode(QTextEdit::NoWrap);
    rtxtDetails_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtxtDetails_->setToolTip(
        "This is a quick overview of the contents of the playfile. NOT EDITABLE.");
    (new QVBoxLayout(details))->addWidget(rtxtDetails_);
    sstabTaskHolder_->addTab(details, "Details");

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(toolBox);
    layout->addWidget(sstabTaskHolder_, 1);
    setMinimumSize(720, 520);

    // Wraps an action body so that it runs under runHandler with refresh() supplied to redraw the
    // controls. The name and body are captured by value because the slot is called long after
    // build() has returned.
    const auto run = [this](const char* where, std::function<void()> body) {
        return [this, where, body] { runHandler(where, body, [this] { refresh(); }); };
    };
    // When SaveTaskAndClose returns false the dialog stays open with the entry still in it.
    // closing_ is set before accept() so that a close event on the way out is let through without
    // asking the editor again.
    connect(save, &QAction::triggered, this, run("dlgTaskSchedule.mnuFileSave", [this] {
                if (!editor_.SaveTaskAndClose()) return;
                closing_ = true;
                accept();
            }));
    // Triggers the menu action and does not repeat its body, so the tool button and File/Save
    // cannot drift apart.
    connect(saveClose, &QAction::triggered, save, &QAction::trigger);
    connect(print, &QAction::triggered, this,
            [this] { runHandler("dlgTaskSchedule.PrintTask", [this] { PrintTask(); }); });
    connect(printOverview, &QAction::triggered, print, &QAction::trigger);
    connect(close, &QAction::triggered, this, [this] { QDialog::close(); });
    connect(mnuViewTaskInformation_, &QAction::triggered, this, [this] { showTab(0); });
    connect(mnuViewDetails_, &QAction::triggered, this, [this] { showTab(1); });
    connect(sstabTaskHolder_, &QTabWidget::tabBarClicked, this, [this](int tab) { showTab(tab); });
    // The two importance buttons exclude each other, yet both may be off, which an exclusive
    // action group would not allow by default. setChecked() does not emit triggered, so the two
    // handlers cannot set each other off.
    connect(high, &QAction::triggered, low, [low] { low->setChecked(false); });
    connect(low, &QAction::triggered, high, [high] { high->setChecked(false); });
    // Follows the same steps as saving: false keeps the dialog open, true closes it without the
    // closing question.
    connect(remove, &QAction::triggered, this, run("dlgTaskSchedule.DeleteTask", [this] {
                if (!editor_.DeleteTask()) return;
                closing_ = true;
                accept();
            }));
    connect(cmdChoosePlayfile, &QPushButton::clicked, this,
            run("dlgTaskSchedule.cmdChoosePlayfile",
                [this] { editor_.playfileChosen(services().choosePlayfile(this)); }));
    connect(cmdEditDestination, &QPushButton::clicked, this,
            run("dlgTaskSchedule.cmdEditDestination", [this] {
                editor_.destinationsChosen(services().chooseDisplaysRZ4(this, displays(), {}));
            }));
}

void dlgTaskSchedule::connectControls() {
    // Turns a change to the rules into a slot. setDateTime() and setDate() in refresh() raise the
    // same signals as the user does; without the syncing_ test each redraw would come back here as
    // an edit and cause a further redraw.
    const auto rule = [this](std::function<void(TaskScheduleRules&)> change) {
        return [this, change] {
            if (!syncing_) edited(change);
        };
    };
    connect(clocStartime_, &QDateTimeEdit::dateTimeChanged, this,
            rule([this](TaskScheduleRules& r) {
                r.startTimeChanged(fromQDateTime(clocStartime_->dateTime()));
            }));
    connect(ClocEndTime_, &QDateTimeEdit::dateTimeChanged, this, rule([this](TaskScheduleRules& r) {
                r.endTimeChanged(fromQDateTime(ClocEndTime_->dateTime()));
            }));
    // The date control has no time to give, so midnight is added to form the full value the rules
    // take.
    connect(StartDateBox_, &QDateEdit::dateChanged, this, rule([this](TaskScheduleRules& r) {
                r.startDateChanged(fromQDateTime(QDateTime(StartDateBox_->date(), QTime(0, 0))));
            }));
    // dateChanged arrives while the date is still being typed, part by part; editingFinished comes
    // when the field loses focus or Enter is pressed. The rules get both, as separate calls, so
    // they can treat a finished date differently from one in progress.
    connect(StartDateBox_, &QDateEdit::editingFinished, this, rule([this](TaskScheduleRules& r) {
                r.startDateLeft(fromQDateTime(QDateTime(StartDateBox_->date(), QTime(0, 0))));
            }));
    connect(StopDateBox_, &QDateEdit::dateChanged, this, rule([this](TaskScheduleRules& r) {
                r.stopDateChanged(fromQDateTime(QDateTime(StopDateBox_->date(), QTime(0, 0))));
            }));
    for (QDateEdit* box : {StartDateBox_, StopDateBox_})
        connect(box->calendarWidget(), &QCalendarWidget::clicked, this,
                rule([](TaskScheduleRules& r) { r.calendarClosed(); }));
    // The clicked signal is raised by the user and not by setChecked(), so refresh() can set the
    // buttons without choosing a pattern again. The same holds for the check boxes below.
    for (int i = 0; i < 4; ++i)
        connect(options_[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                rule([i](TaskScheduleRules& r) {
                    r.patternChosen(static_cast<TaskScheduleRules::Pattern>(i));
                }));
    for (int i = 0; i < 7; ++i)
        connect(chkWeekly_[static_cast<size_t>(i)], &QCheckBox::clicked, this,
                rule([this, i](TaskScheduleRules& r) {
                    // Passes the weekday as 1 to 7 together with the new state of the box: ticking
                    // Tuesday (i = 2) calls weekdayClicked(3, true).
                    r.weekdayClicked(i + 1, chkWeekly_[static_cast<size_t>(i)]->isChecked());
                }));
    connect(chkEveryday_, &QCheckBox::clicked, this,
            rule([this](TaskScheduleRules& r) { r.everydayClicked(chkEveryday_->isChecked()); }));
    // The activated signal comes only from a choice by the user, so refilling the lists in
    // refresh() does not reach these handlers. Row 14 is passed on as day 15.
    connect(cmbMonthlyDay_, &QComboBox::activated, this, rule([this](TaskScheduleRules& r) {
                r.monthlyDayChosen(cmbMonthlyDay_->currentIndex() + 1);
            }));
    connect(cmbYearlyDay_, &QComboBox::activated, this, rule([this](TaskScheduleRules& r) {
                r.yearlyDayChosen(cmbYearlyDay_->currentIndex() + 1);
            }));
    connect(cmbYearlyMonth_, &QComboBox::activated, this, rule([this](TaskScheduleRules& r) {
                r.yearlyMonthChosen(cmbYearlyMonth_->currentIndex() + 1);
            }));
    // Priority and strobe are not part of the date rules, so they go straight to the editor,
    // without datesEdited() and without a redraw.
    connect(cbPriority_, &QComboBox::activated, this, [this](int index) {
        runHandler("dlgTaskSchedule.cbPriority", [&] { editor_.priorityChosen(index); });
    });
    connect(chkStrobe_, &QCheckBox::clicked, this, [this](bool on) {
        runHandler("dlgTaskSchedule.chkStrobe", [&] { editor_.strobeClicked(on); });
    });
}

// The common path for edits to times, dates and recurrence. The change is applied to the rules
// first, and datesEdited() then tells the editor about it; in the other order the editor would be
// told before the new values were there.
void dlgTaskSchedule::edited(const std::function<void(TaskScheduleRules&)>& change) {
    runHandler(
        "dlgTaskSchedule.dates",
        [&] {
            change(editor_.rules());
            editor_.datesEdited();
        },
        [this] { refresh(); });
}

// Prefers the database the caller supplied. Otherwise the display file is read at the first
// request and kept, so later calls return the same object, which lives as long as the dialog.
DisplayDatabaseClass& dlgTaskSchedule::displays() {
    if (obDisplays) return *obDisplays;
    if (!ownDisplays_) {
        ownDisplays_ = readDisplayFile();
    }
    return *ownDisplays_;
}

// Runs once, from whichever comes first, presetStrobe() or showEvent(). The flag is set before the
// work starts, so a load that fails is not repeated at the next show, and finish() still unloads
// the editor.
void dlgTaskSchedule::load() {
    if (loaded_) return;
    loaded_ = true;
    trappedVoid("dlgTaskSchedule.Form_Load", [this] { editor_.load(); });
    refresh();
    CenterForm(*this);
}

// Loads first, because otherwise the load at the first show would come after the preset and could
// replace it. May be called before the dialog is visible.
void dlgTaskSchedule::presetStrobe(bool on) {
    load();
    editor_.presetStrobe(on);
    refresh();
}

void dlgTaskSchedule::showEvent(QShowEvent* event) {
    load();
    // Read at each show, so priorityShown_ has to be set before the dialog is shown.
    frmPriority_->setVisible(priorityShown_);
    QDialog::showEvent(event);
}

// Copies the editor's state into the controls and never the other way round. Everything that sets
// a control has to stay between the two syncing_ lines, or it could be taken for an edit by the
// user.
void dlgTaskSchedule::refresh() {
    syncing_ = true;
    const TaskScheduleRules& r = editor_.rules();
    txtPlayfileName_->setText(toQString(editor_.playfile()));
    rtxtDetails_->setPlainText(toQString(editor_.details()));
    // The list is rebuilt from nothing at each redraw, so a selection made in it does not survive.
    lstvDestination_->clear();
    for (const std::string& name : editor_.destinations()) {
        auto* item = new QTreeWidgetItem(lstvDestination_, {toQString(name)});
        item->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    }
    clocStartime_->setDateTime(toQDateTime(r.startTime()));
    ClocEndTime_->setDateTime(toQDateTime(r.endTime()));
    StartDateBox_->setDate(toQDateTime(r.startDate()).date());
    StopDateBox_->setDate(toQDateTime(r.stopDate()).date());
    // The radio buttons share a parent and so exclude each other; checking one clears the rest.
    options_[static_cast<size_t>(r.pattern())]->setChecked(true);
    pages_->setCurrentIndex(r.pattern());
    // The boxes show the rules' weekdays 1 to 7, and can be greyed out together while still
    // showing their state.
    for (int i = 0; i < 7; ++i) {
        chkWeekly_[static_cast<size_t>(i)]->setChecked(r.weekday(i + 1));
        chkWeekly_[static_cast<size_t>(i)]->setEnabled(r.weekdaysEnabled());
    }
    chkEveryday_->setChecked(r.everyday());
    // The two day lists share one length, so a change of that length is seen in both, whichever
    // pattern page is showing.
    fillNumbers(cmbMonthlyDay_, r.dayListCount(), r.monthlyDay());
    fillNumbers(cmbYearlyDay_, r.dayListCount(), r.yearlyDay());
    fillNumbers(cmbYearlyMonth_, r.monthListCount(), r.yearlyMonth());
    lblMonthlydayEnding_->setText(toQString(r.monthlyLabel()));
    lblYearlyMonthday_->setText(toQString(r.yearlyDayLabel()));
    lblYearlyMonth_->setText(toQString(r.yearlyMonthLabel()));
    cbPriority_->setCurrentIndex(editor_.priorityIndex());
    fraStrobe_->setVisible(editor_.strobeFrameVisible());
    chkStrobe_->setChecked(editor_.strobe());
    syncing_ = false;
}

// Sets both check marks outright. The View actions are checkable, so choosing the one already
// active would otherwise clear its mark while its page is still showing.
void dlgTaskSchedule::showTab(int tab) {
    sstabTaskHolder_->setCurrentIndex(tab);
    mnuViewTaskInformation_->setChecked(tab == 0);
    mnuViewDetails_->setChecked(tab == 1);
}

// What is printed depends on the page in front: the playfile details, or just the part of them
// that is selected, from the Details page, and the task overview from the other one.
void dlgTaskSchedule::PrintTask() {
    QPrinter printer;
    // Nothing is printed when the printer choice returns false.
    if (!services().choosePrinter(this, printer)) return;
    if (sstabTaskHolder_->currentIndex() == 1) {
        // Qt separates the lines of selectedText() with the character U+2029 and not with
        // newlines, which matters to code that would split this string.
        const QString selected = rtxtDetails_->textCursor().selectedText();
        if (selected.isEmpty()) {
            rtxtDetails_->document()->print(&printer);
        } else {
            QTextDocument part;
            // Gives the copy the same fixed-width font as the view, so columns in the selected
            // text stay aligned on paper.
            part.setDefaultFont(rtxtDetails_->font());
            part.setPlainText(selected);
            part.print(&printer);
        }
        return;
    }
    QTextDocument page;
    page.setHtml(toQString(taskOverviewHtml(editor_.playfile(), editor_.destinations())));
    page.print(&printer);
}

// The one place where the editor is asked whether the window may close. The window's close button,
// File/Close and, through reject(), the Escape key arrive here.
void dlgTaskSchedule::closeEvent(QCloseEvent* event) {
    if (closing_) {
        QDialog::closeEvent(event);
        return;
    }
    // Only an explicit false from requestClose() keeps the window open; without an answer the
    // starting value stands and it closes.
    bool close = true;
    runHandler(
        "dlgTaskSchedule.Form_QueryUnload", [&] { close = editor_.requestClose(); },
        [this] { refresh(); });
    if (!close) {
        // Ignoring the event leaves the dialog open, and since closing_ is still false the next
        // attempt asks again.
        event->ignore();
        return;
    }
    // Must be set before the base call: QDialog::closeEvent calls reject() on a visible dialog,
    // and with closing_ false that would call close() again in place of ending the dialog.
    closing_ = true;
    QDialog::closeEvent(event);
}

// Escape calls reject() directly, without a close event. It is turned into close() so that
// closeEvent() can ask the editor; when that agrees, reject() is called a second time with
// closing_ set and ends the dialog.
void dlgTaskSchedule::reject() {
    if (closing_) {
        QDialog::reject();
        return;
    }
    QDialog::close();
}

// Accepting and rejecting both end here, so the editor is unloaded before the dialog hides and a
// modal caller continues.
void dlgTaskSchedule::done(int result) {
    finish();
    QDialog::done(result);
}

// Unloads the editor at most once, though both done() and the destructor call it, and not at all
// if load() never ran. The flag is set first so that a failing unload is not tried again from the
// destructor.
void dlgTaskSchedule::finish() {
    if (unloaded_ || !loaded_) return;
    unloaded_ = true;
    trappedVoid("dlgTaskSchedule.Form_Unload", [this] { editor_.unload(); });
}

}  // namespace lumi::onboard
