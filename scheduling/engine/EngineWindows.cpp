/*
 * Puts the scheduler engine on screen: a tray icon with its menu, a main window, and dialogs for
 * the event log, the options and a display's schedule. EngineProgram joins the two sides. The
 * engine reports through the hooks set there, and tray clicks or further program starts become
 * calls on the main window. The windows share the engine's one settings object and change it in
 * memory; it goes to the ini file when the main window is put away or its Disable entry is used.
 * Putting the window away only hides it, and the engine runs on until Main_exit.
 */
#include "scheduling/engine/EngineWindows.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/MessageBox.h"
#include "platform/clsDynamicLabeling.h"
#include "platform/qt/QtText.h"
#include "platform/starts/OtherStarts.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/cHyperLink.h"
#include "platform/widgets/frmAbout.h"
#include "scheduling/engine/EngineLog.h"
#include "scheduling/engine/EngineRules.h"
#include "scheduling/engine/SchedulerEngine.h"

namespace lumi::engine {

namespace {

// Indexed by the same number as the pictures in trayIcon() and the flags in on_: 0 normal, 1
// transmitting, 2 error. A higher number wins in the tray, so the order matters here.
constexpr const char* kTips[3] = {"Display Manager", "Transmitting...", "Error Transmitting"};

// `which` must be 0 to 2, as the array is read without a check. refresh() only calls this once it
// has found a flag that is set.
QIcon trayIcon(int which) {
    const QStyle::StandardPixmap p[3] = {QStyle::SP_ComputerIcon, QStyle::SP_ArrowUp,
                                         QStyle::SP_MessageBoxCritical};
    return QApplication::style()->standardIcon(p[which]);
}

QString Q(const std::string& s) { return toQString(s); }

}  // namespace

// --- Tray ------------------------------------------------------------------------------------

EngineTray::EngineTray(QObject* parent) : QObject(parent), menu_(std::make_unique<QMenu>()) {
    menu_->setObjectName("frmMenu");
    access_ = named(menu_->addAction("&Access PC-Scheduler Engine"), "mnuAccess");
    minimize_ = named(menu_->addAction("&Minimize PC-Scheduler Engine"), "mnuMinimize");
    disable_ = named(menu_->addAction("&Disable PC-Scheduler Engine"), "mnuDisable");
    // With no system tray no icon is made, and refresh() returns at once. The flags are still
    // kept, so toolTip() answers either way.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        icon_ = new QSystemTrayIcon(this);
        // QSystemTrayIcon does not take ownership of its context menu, which is why menu_ holds
        // it.
        icon_->setContextMenu(menu_.get());
        // A right click opens the menu (the context menu does that).
    }
    // The main window does not exist yet, so the menu starts with Access enabled and Minimize
    // disabled.
    windowShown(false);
}

EngineTray::~EngineTray() = default;

// Each state has its own flag, so switching one off uncovers the next. With 0 and 1 on, the arrow
// shows; after setIcon(1, false) the normal icon is back. Numbers outside 0 to 2 are ignored.
void EngineTray::setIcon(int which, bool on) {
    if (which < 0 || which > 2) return;
    on_[which] = on;
    refresh();
}

// Searches from the error state down and takes the first flag set, which gives the same priority
// as refresh(). The result is empty when no flag is on.
QString EngineTray::toolTip() const {
    for (int i : {2, 1, 0})
        if (on_[i]) return kTips[i];
    return {};
}

void EngineTray::refresh() {
    if (!icon_) return;
    int which = -1;
    // The loop runs upwards without stopping, so the last flag found wins: with 0 and 2 on,
    // `which` ends as 2.
    for (int i : {0, 1, 2})
        if (on_[i]) which = i;  // error over transmitting over normal
    if (which < 0) {
        icon_->hide();
        return;
    }
    icon_->setIcon(trayIcon(which));
    icon_->setToolTip(kTips[which]);
    icon_->show();
}

// Keeps the two menu entries opposite to each other. Code that shows or hides the main window has
// to call this as well, since nothing here watches the window itself.
void EngineTray::windowShown(bool shown) {
    access_->setEnabled(!shown);
    minimize_->setEnabled(shown);
}

// --- Event log ---------------------------------------------------------------------------------

frmEventLogger::frmEventLogger(QWidget* parent) : QDialog(parent) {
    setObjectName("frmEventLogger");
    setWindowTitle("Event Log");
    lstLog_ = named(new QListWidget(this), "lstLog");
    btnClear_ = named(new QPushButton("Clear", this), "btnClear");
    btnOK_ = named(new QPushButton("OK", this), "btnOK");
    btnAutoRefresh_ = named(new QPushButton("Auto Refresh", this), "btnAutoRefresh");
    btnAutoRefresh_->hide();
    // Mouse presses in a list widget arrive at its viewport, not at the list, so the filter has to
    // sit there.
    lstLog_->viewport()->installEventFilter(this);
    connect(btnOK_, &QPushButton::clicked, this, [this] { hide(); });
    connect(btnClear_, &QPushButton::clicked, this, [this] {
        runHandler(
            "frmEventLogger.btnClear_Click", [] { engineLog().Clear(); }, [this] { refresh(); });
    });
    // Ends the hold that a click in the list began: the button hides again and the log goes back
    // to following its newest line.
    connect(btnAutoRefresh_, &QPushButton::clicked, this, [this] {
        runHandler(
            "frmEventLogger.btnAutoRefresh_Click",
            [this] {
                btnAutoRefresh_->hide();
                engineLog().follow();
            },
            [this] { refresh(); });
    });
    // The log keeps a callback that captures this dialog, so the destructor must take it out
    // again. Otherwise the next change in the log would call into a destroyed object.
    engineLog().setListener([this] { refresh(); });
    resize(560, 360);
    refresh();
}

frmEventLogger::~frmEventLogger() { engineLog().setListener({}); }

// A click in the list stops the automatic following, so the line being read does not scroll away,
// and offers the Auto Refresh button. The event is then passed on, so the list still does its own
// selecting.
bool frmEventLogger::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstLog_->viewport() && event->type() == QEvent::MouseButtonPress) {
        btnAutoRefresh_->show();
        engineLog().hold();
        const int row = lstLog_->indexAt(static_cast<QMouseEvent*>(event)->pos()).row();
        // A click below the last line gives row -1. It holds the log but leaves the log's
        // selection as it was.
        if (row >= 0) engineLog().select(row);
    }
    return QDialog::eventFilter(watched, event);
}

void frmEventLogger::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // Twips at 15 per pixel.
    const int w = width(), h = height();
    const int bh = 28, bw = 90;
    // Positions count from the right and bottom edges. At 560 by 360, OK stands at x = 462 and
    // Clear at x = 368, both at y = 305, while the list ends at 298.
    btnOK_->setGeometry(w - 8 - bw, h - bh - 27, bw, bh);
    btnClear_->setGeometry(w - 8 - 2 * bw - 4, h - bh - 27, bw, bh);
    btnAutoRefresh_->setGeometry(8, h - bh - 27 + 9, bw + 20, bh);
    // The max() calls keep the list's size from going negative in a very small window.
    lstLog_->setGeometry(0, 0, std::max(0, w - 8), std::max(0, h - bh - 34));
}

// Changes the list by difference instead of refilling it. If it shows A, B, C and the log now
// holds B, C, D, then A is dropped from the top and D is added at the end. An empty log empties
// the list.
void frmEventLogger::refresh() {
    const auto& lines = engineLog().lines();
    // Lines leave at the top and arrive at the bottom: bring the list in step.
    while (lstLog_->count() > 0 &&
           (lines.empty() || lstLog_->count() > static_cast<int>(lines.size()) ||
            lstLog_->item(0)->text() != Q(lines.front())))
        delete lstLog_->takeItem(0);
    for (auto i = static_cast<std::size_t>(lstLog_->count()); i < lines.size(); ++i)
        lstLog_->addItem(Q(lines[i]));
    const long sel = engineLog().selected();
    // The row and scroll position are set only while the log is following, so a held list stays
    // where the user left it.
    if (sel >= 0 && sel < lstLog_->count()) {
        if (engineLog().following()) {
            lstLog_->setCurrentRow(static_cast<int>(sel));
            lstLog_->scrollToBottom();
        }
    }
}

// --- Options -----------------------------------------------------------------------------------

frmSettings::frmSettings(SchedulerEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName("frmSettings");
    setWindowTitle("Options");
    setAttribute(Qt::WA_DeleteOnClose);
    const auto& s = engine_.settings();
    const char* names[4] = {"chkEventTimer", "chkStartMinimized", "chkSystemTray", "chkLogEvents"};
    const char* texts[4] = {
        "Event Timer Visible", "Start Minimized",
        "Leave running on System Tray when close application                         ***PLEASE "
        "UNSELECT IF NO SYSTEM TRAY AVAILABLE***",
        "Log events to a file"};
    // The three arrays share one index, and cmdOK_Click reads chk_ by the same numbers. Changing
    // the order here without changing it there would store a tick in the wrong setting.
    const bool values[4] = {s.EventTimer, s.StartMinimized, s.SystemTray, s.LogEventEnabled};
    auto* top = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        chk_[i] = named(new QCheckBox(texts[i]), names[i]);
        chk_[i]->setChecked(values[i]);
        top->addWidget(chk_[i]);
    }
    auto* frame = named(new QGroupBox("Combination Remote x Local Playfile "), "fraCombination");
    auto* fl = new QHBoxLayout(frame);
    auto* combineBox = named(new QGroupBox("Combine :"), "fraCombine");
    auto* startBox = named(new QGroupBox("Start with :"), "fraStart");
    auto* cl = new QVBoxLayout(combineBox);
    auto* sl = new QVBoxLayout(startBox);
    // The button ids 0 to 3 are the very values stored in CombineDistribution and
    // CombineStartOption. The captions must therefore keep their order, or saved settings change
    // their meaning.
    combine_ = new QButtonGroup(this);
    start_ = new QButtonGroup(this);
    start_->setExclusive(true);
    const char* combineTexts[4] = {"Play 1 from each list (no repeating)",
                                   "Play 1 from each list repeating shortest list if possible.",
                                   "Play short list spread out evenly over long list",
                                   "No Special Combination"};
    const char* startTexts[4] = {"Remote (Corporate)", "Local (Store)", "Shortest Playfile List",
                                 "Longest Playfile List"};
    for (int i = 0; i < 4; ++i) {
        auto* c =
            named(new QRadioButton(combineTexts[i]), ("optCombine" + std::to_string(i)).c_str());
        combine_->addButton(c, i);
        cl->addWidget(c);
        auto* st = named(new QRadioButton(startTexts[i]), ("optStart" + std::to_string(i)).c_str());
        start_->addButton(st, i);
        sl->addWidget(st);
    }
    fl->addWidget(combineBox);
    fl->addWidget(startBox);
    top->addWidget(frame);
    auto* samplesRow = new QHBoxLayout;
    for (int k = 0; k < 2; ++k) {
        auto* box = named(new QGroupBox(k == 0 ? "Sample 1" : "Sample 2"),
                          k == 0 ? "fraSample1" : "fraSample2");
        auto* bl = new QVBoxLayout(box);
        bl->setSpacing(1);
        // 13 labels for the 13 captions that combineSamples() returns per sample. drawSamples()
        // indexes both without a check, so the two counts must stay equal.
        for (int i = 0; i < 13; ++i) {
            samples_[k][i] =
                named(new QLabel,
                      ("lblSample" + std::to_string(k + 1) + "_" + std::to_string(i)).c_str());
            samples_[k][i]->setMinimumHeight(16);
            // A label does not paint its Window colour by itself, so without this the background
            // set in drawSamples() would not show.
            samples_[k][i]->setAutoFillBackground(true);
            bl->addWidget(samples_[k][i]);
        }
        samplesRow->addWidget(box);
    }
    top->addLayout(samplesRow);
    auto* buttons = new QHBoxLayout;
    auto* ok = named(new QPushButton("OK"), "cmdOK");
    auto* cancel = named(new QPushButton("Cancel"), "cmdCancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    // A number from the ini file outside 0 to 3 has no button, and button() would return null for
    // it. Such a value, 7 for example, shows as option 0.
    const int comb =
        s.CombineDistribution >= 0 && s.CombineDistribution <= 3 ? s.CombineDistribution : 0;
    const int st =
        s.CombineStartOption >= 0 && s.CombineStartOption <= 3 ? s.CombineStartOption : 0;
    combine_->button(comb)->setChecked(true);
    // "No Special Combination" has no starting list, so the start group stays disabled with
    // nothing checked, as optCombine_Click leaves it too.
    if (comb == 3) {
        startBox->setEnabled(false);
    } else {
        start_->button(st)->setChecked(true);
    }
    // idClicked comes from clicks by the user, not from setChecked(). The presets above therefore
    // run no handler, and the samples need the explicit drawSamples() at the end.
    connect(combine_, &QButtonGroup::idClicked, this, [this](int id) {
        runHandler("frmSettings.optCombine_Click", [&] { optCombine_Click(id); });
    });
    connect(start_, &QButtonGroup::idClicked, this,
            [this](int) { runHandler("frmSettings.optStart_Click", [&] { drawSamples(); }); });
    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("frmSettings.cmdOK_Click", [&] { cmdOK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    drawSamples();
}

// Choosing option 3 clears and disables the start group. Going from 3 back to 0, 1 or 2 enables it
// with "Remote (Corporate)" checked, while moving between 0, 1 and 2 keeps the start choice.
void frmSettings::optCombine_Click(int index) {
    auto* box = findNamed<QGroupBox>(this, "fraStart");
    if (index == 3) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while all buttons are cleared.
        start_->setExclusive(false);
        for (auto* b : start_->buttons()) b->setChecked(false);
        start_->setExclusive(true);
        box->setEnabled(false);
    } else if (!box->isEnabled() || start_->checkedId() < 0) {
        box->setEnabled(true);
        start_->button(0)->setChecked(true);
    }
    drawSamples();
}

// Previews the choice as it stands in the dialog, not as stored in the settings. checkedId() is -1
// when nothing is checked, as in the start group under option 3, and counts as 0 here.
void frmSettings::drawSamples() {
    const int comb = std::max(0, combine_->checkedId());
    const int st = std::max(0, start_->checkedId());
    const auto s = combineSamples(st, comb);
    const std::vector<std::string>* lists[2] = {&s.sample1, &s.sample2};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 13; ++i) {
            const std::string& text = (*lists[k])[i];
            QLabel* l = samples_[k][i];
            l->setText(Q(text));
            QPalette p = l->palette();
            // True when the caption begins with "Local". Everything else gets the other colours,
            // including the empty captions beyond the end of a sample.
            const bool local = text.rfind("Local", 0) == 0;
            p.setColor(QPalette::Window,
                       local ? QColor(0x80, 0x80, 0x80) : QColor(0xFF, 0xC0, 0x80));
            p.setColor(QPalette::WindowText, local ? QColor(0, 0x80, 0) : QColor(0, 0, 0));
            l->setPalette(p);
        }
}

// Takes the choices into the engine's settings in memory only; the file is written later by
// SaveEngineSettings(). The event log is the exception that needs telling at once, since it has
// its own switch for the file.
void frmSettings::cmdOK_Click() {
    auto& s = engine_.settings();
    s.EventTimer = chk_[0]->isChecked();
    s.StartMinimized = chk_[1]->isChecked();
    s.SystemTray = chk_[2]->isChecked();
    s.LogEventEnabled = chk_[3]->isChecked();
    engineLog().setFileEnabled(s.LogEventEnabled);
    // Under option 3 no start button is checked and the id is -1. The stored start option is then
    // left alone instead of being overwritten with -1.
    if (start_->checkedId() >= 0)
        s.CombineStartOption = static_cast<std::int16_t>(start_->checkedId());
    if (combine_->checkedId() >= 0)
        s.CombineDistribution = static_cast<std::int16_t>(combine_->checkedId());
    // Shows or hides the event timer panel right away instead of at the window's next one-second
    // tick.
    if (auto* w = qobject_cast<frmManagerDisplay*>(parentWidget())) w->refresh();
    // The dialog deletes itself on closing, so nothing may use its members after this.
    close();
}

// --- Master schedule ---------------------------------------------------------------------------

frmMasterSchedule::frmMasterSchedule(SchedulerEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setObjectName("frmMasterSchedule");
    setWindowTitle("Master Schedule");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(named(new QLabel("Active Display ID"), "Label1"));
    cmbActiveDisplay_ = named(new QComboBox, "cmbActiveDisplay");
    cmbActiveDisplay_->setEnabled(false);
    cmbActiveDisplay_->setMinimumWidth(200);
    row->addWidget(cmbActiveDisplay_);
    row->addStretch();
    auto* ok = named(new QPushButton("OK"), "btnOK");
    row->addWidget(ok);
    top->addLayout(row);
    grid_ = named(new QTableWidget(0, 10), "grdSchedule");
    grid_->setHorizontalHeaderLabels({"ID", "File Name", "Author", "Date Created", "Start Time",
                                      "Stop Time", "Recurrence Code", "Status", "Play Counter",
                                      "Play Entry Number"});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    top->addWidget(grid_);
    connect(ok, &QPushButton::clicked, this, [this] { close(); });
    resize(900, 380);

    LogEvent("Creating Recordset", 4);
    LogEvent("Opening Recordset", 4);
    // Only displays listed under this engine's DMName are offered. On a failed query the
    // constructor returns early, leaving an empty grid and a disabled box with no handler
    // connected.
    const auto rows = engine_.db().engineDisplays(engine_.settings().DMName);
    if (!rows.ok()) {
        LogEvent("Error opening database in -" + rows.error() + "[" +
                     std::to_string(static_cast<int>(rows.status().kind())) +
                     "] - master schedule load",
                 1);
        return;
    }
    if (rows->empty())
        LogEvent("No Records Found in Display List Enabled for " + engine_.settings().DMName, 4);
    for (const auto& d : *rows) cmbActiveDisplay_->addItem(Q(d.displayId));
    LogEvent("Filling up the grid", 4);
    FillGrid();
    cmbActiveDisplay_->setEnabled(true);
    // Connected only after the box is filled. The first addItem() on an empty box already changes
    // the current index from -1 to 0, which would load the grid once before the explicit
    // FillGrid().
    connect(cmbActiveDisplay_, &QComboBox::currentIndexChanged, this, [this](int) {
        runHandler("frmMasterSchedule.cmbActiveDisplay_Click", [&] { FillGrid(); });
    });
}

// Reloads the grid from the database for the display chosen in the box, so each new choice shows
// the entries as they are at that moment.
void frmMasterSchedule::FillGrid() {
    LogEvent("Creating Playfile Recordset", 4);
    // Emptied before anything can fail, so that an error or a missing choice does not leave
    // another display's rows under the current name.
    grid_->setRowCount(0);
    if (cmbActiveDisplay_->currentIndex() < 0) return;
    const auto rows = engine_.db().entriesOfDisplay(fromQString(cmbActiveDisplay_->currentText()));
    LogEvent("Opening Playfile Recordset", 4);
    if (!rows.ok()) {
        LogEvent("Error opening database in -" + rows.error() + "[" +
                     std::to_string(static_cast<int>(rows.status().kind())) +
                     "] -master schedule fill grid",
                 1);
        return;
    }
    // Read once, so that the status texts of all rows are judged against the same moment.
    const DbTime now = clock().now();
    grid_->setRowCount(static_cast<int>(rows->size()));
    int r = 0;
    for (const auto& e : *rows) {
        const std::string cells[10] = {std::to_string(e.id),
                                       e.fileName,
                                       e.author,
                                       gridTime(e.dateCreated),
                                       gridTime(e.startTime),
                                       gridTime(e.stopTime),
                                       std::to_string(e.reoccuranceCode),
                                       gridStatusText(e, now),
                                       std::to_string(e.playCounter),
                                       std::to_string(e.playEntryNumber)};
        // The column order must match the header labels set in the constructor. The grid takes
        // ownership of each item.
        for (int c = 0; c < 10; ++c) grid_->setItem(r, c, new QTableWidgetItem(Q(cells[c])));
        ++r;
    }
    grid_->resizeColumnsToContents();
}

void frmMasterSchedule::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }

// --- Main window -------------------------------------------------------------------------------

frmManagerDisplay::frmManagerDisplay(SchedulerEngine& engine, EngineTray& tray, QWidget* parent)
    : QMainWindow(parent), engine_(engine), tray_(tray) {
    setObjectName("frmManagerDisplay");
    setWindowTitle(Q("PC-Scheduler Engine (" + engine_.settings().DMName + ")"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* file = menuBar()->addMenu("&File");
    auto* schedule = named(file->addAction("&Schedule..."), "mnuSchedule");
    auto* logs = named(file->addAction("&Log's"), "mnuLogs");
    auto* transmit = named(file->addAction("&Transmit..."), "mnuTransmit");
    auto* minimize = named(file->addAction("&Minimize"), "mnuMinimize");
    auto* disable = named(file->addAction("&Disable"), "mnuDisable");
    menuBar()->addMenu("&Edit")->setEnabled(false);
    auto* options = menuBar()->addMenu("&Options...");
    auto* settingsAct = named(options->addAction("&Settings"), "mnuSettings");
    auto* help = menuBar()->addMenu("&Help");
    auto* about = named(help->addAction("&About"), "mnuAbout");
    help->addSeparator();
    auto* web = help->addMenu("&Resources on the Web");
    const clsDynamicLabeling labels;
    // A single & marks the shortcut letter in menu text, so those in the company name are doubled
    // to appear as written. "A & B homepage" becomes "&A && B homepage"; the leading one is added
    // outside replace() and stays single.
    auto* home =
        named(web->addAction("&" + Q(labels.CompanyName() + " homepage").replace("&", "&&")),
              "mnuVornexHomePage");

    auto* bar = named(addToolBar("Toolbar1"), "Toolbar1");
    bar->setMovable(false);
    auto* tbSchedule =
        named(bar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "Schedule"),
              "Schedule");
    auto* tbLog = named(
        bar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), "Log"), "Log");
    auto* tbTransmit =
        named(bar->addAction(style()->standardIcon(QStyle::SP_ArrowUp), "Transmit"), "Transmit");
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    auto* central = named(new QWidget, "picBackground");
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::black);
    central->setPalette(pal);
    central->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(central);
    lblCompany_ = named(new QLabel(Q(labels.CompanyName())), "lblCompany");
    QFont f("Arial");
    f.setPointSizeF(14.25);
    lblCompany_->setFont(f);
    lblCompany_->setStyleSheet("color: white;");
    lblCompany_->setAlignment(Qt::AlignCenter);
    v->addStretch();
    v->addWidget(lblCompany_);
    v->addStretch();
    fraEventTimer_ = named(new QWidget, "fraEventTimer");
    fraEventTimer_->setToolTip("Event Timer");
    fraEventTimer_->setStyleSheet("QLabel { color: white; }");
    auto* h = new QHBoxLayout(fraEventTimer_);
    h->addWidget(new QLabel("Now :"));
    lblNow_ = named(new QLabel("00:00:00"), "lblNow");
    lblNow_->setToolTip("System Time");
    h->addWidget(lblNow_);
    h->addStretch();
    h->addWidget(new QLabel("Next Transmission :"));
    lblNextTransmission_ = named(new QLabel("00:00:00"), "lblNextTransmission");
    lblNextTransmission_->setToolTip("Next Transmission Scheduled");
    h->addWidget(lblNextTransmission_);
    v->addWidget(fraEventTimer_);
    setCentralWidget(central);
    setFixedSize(460, 260);

    // Ties an action to runHandler() under a fixed name, with refresh() handed along. `where` and
    // `body` are captured by value because the connection outlives this constructor.
    const auto act = [this](QAction* a, const char* where, std::function<void()> body) {
        connect(a, &QAction::triggered, this,
                [this, where, body] { runHandler(where, body, [this] { refresh(); }); });
    };
    act(schedule, "frmManagerDisplay.mnuSchedule_Click", [this] { showSchedule(); });
    act(tbSchedule, "frmManagerDisplay.Toolbar1_ButtonClick", [this] { showSchedule(); });
    act(logs, "frmManagerDisplay.mnuLogs_Click", [this] { eventLog().show(); });
    act(tbLog, "frmManagerDisplay.Toolbar1_ButtonClick", [this] { eventLog().show(); });
    act(transmit, "frmManagerDisplay.mnuTransmit_Click", [this] { engine_.TransmitManually(); });
    // The toolbar button and the menu entry take different ways into the engine: TransmitSoon()
    // here, TransmitManually() there.
    act(tbTransmit, "frmManagerDisplay.Toolbar1_ButtonClick", [this] { engine_.TransmitSoon(); });
    act(minimize, "frmManagerDisplay.mnuMinimize_Click", [this] {
        if (schedule_) schedule_->close();
        if (!tray_.hasTray()) {
            showMinimized();  // hidden, it could not be brought back
            return;
        }
        unloadAll();
    });
    act(disable, "frmManagerDisplay.mnuDisable_Click", [this] {
        // Written before Main_exit(), since this path does not go through unloadAll(), which does
        // the saving elsewhere.
        SaveEngineSettings(engine_.settings());
        engine_.Main_exit();
    });
    act(settingsAct, "frmManagerDisplay.mnuSettings_Click", [this] { showSettings(); });
    act(about, "frmManagerDisplay.mnuAbout_Click", [this] {
        auto* box =
            new frmAbout(libraryAboutInfo("PC-Scheduler Engine", "The scheduler engine"), this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
    act(home, "frmManagerDisplay.mnuVornexHomePage_Click", [] {
        cHyperLink link;
        link.URL(clsDynamicLabeling().CompanyWebsite());
        link.Normal(true);
        link.OpenURL();
    });
    connect(&clock_, &QTimer::timeout, this, [this] { refresh(); });
    clock_.start(1000);
    // Fills the labels at once; the timer's first tick comes a second later.
    refresh();
}

frmManagerDisplay::~frmManagerDisplay() = default;

// Built at first use and then kept. Its OK button only hides it, so opening it again shows the
// same dialog, with a hold still in force.
frmEventLogger& frmManagerDisplay::eventLog() {
    if (!log_) log_ = std::make_unique<frmEventLogger>();
    return *log_;
}

void frmManagerDisplay::showSchedule() {
    if (!schedule_) schedule_ = new frmMasterSchedule(engine_, this);
    schedule_->show();
}

void frmManagerDisplay::showSettings() {
    if (!settings_) settings_ = new frmSettings(engine_, this);
    settings_->show();
}

// Runs every second and after changes, so it only copies values the engine already has. A next
// transmission of "0:0:0" is shown as blank.
void frmManagerDisplay::refresh() {
    fraEventTimer_->setVisible(engine_.settings().EventTimer);
    lblNow_->setText(Q(longTime(clock().now())));
    const std::string next = engine_.sNextTransmission();
    lblNextTransmission_->setText(next == "0:0:0" ? QString() : Q(next));
}

// Despite its name this destroys nothing: it switches the tray menu to Access, saves the settings
// and hides the window. OpenDM() later shows the same window again.
void frmManagerDisplay::unloadAll() {
    tray_.windowShown(false);
    SaveEngineSettings(engine_.settings());
    hide();
}

// The order of the tests decides what closing means: wait while the engine is serving events,
// accept at once when the program is ending, hide when there is a tray or in silent mode, and only
// then ask the user.
void frmManagerDisplay::closeEvent(QCloseEvent* e) {
    // Asked while the database keeps the engine waiting: asked again after.
    if (engine_.servingEvents()) {
        e->ignore();
        // The close is refused now and tried again after 200 ms, as often as needed until the
        // engine is free.
        QTimer::singleShot(200, this, [this] { close(); });
        return;
    }
    const auto& s = engine_.settings();
    if (ending_) {
        e->accept();
        return;
    }
    // Without a tray a hidden engine could be neither reached nor ended.
    if ((s.SystemTray && tray_.hasTray()) || s.SilentMode) {
        unloadAll();
        e->accept();
        return;
    }
    const int answer =
        MsgBox("Are you sure you want to close Scheduler?\r\nScheduled Messages will not update.",
               vbOKCancel | vbQuestion, "Exit");
    if (answer != vbOK) {
        e->ignore();
        return;
    }
    // Reached only after OK in the question: the settings are saved through unloadAll() and then
    // the engine itself is ended.
    e->accept();
    unloadAll();
    engine_.Main_exit();
}

// --- Program -----------------------------------------------------------------------------------

EngineProgram::EngineProgram(SchedulerEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {
    EngineHooks h;
    h.tray = [this](TrayIcon icon, bool on) { tray_.setIcon(static_cast<int>(icon), on); };
    h.stateChanged = [this] {
        // The engine may report before the main window has been built, hence the null test. A
        // hidden window is left out.
        if (main_ && main_->isVisible()) main_->refresh();
    };
    h.quit = [this] {
        // The window hears of the end before quit(), because quitting can close open windows and
        // so run closeEvent().
        if (main_) main_->engineEnds();
        QApplication::quit();
    };
    // Returns an empty string when the user cancels the file dialog.
    h.chooseDatabase = [] {
        return fromQString(
            QFileDialog::getOpenFileName(nullptr, {}, {}, "DataBase (*.mdb);;*.mdb"));
    };
    engine_.setHooks(std::move(h));
    connect(tray_.access(), &QAction::triggered, this,
            [this] { runHandler("frmMenu.mnuAccess_Click", [this] { OpenDM(); }); });
    connect(tray_.minimize(), &QAction::triggered, this, [this] {
        runHandler("frmMenu.mnuMinimize_Click", [this] {
            tray_.windowShown(false);
            if (main_) main_->hide();
        });
    });
    connect(tray_.disable(), &QAction::triggered, this,
            [this] { runHandler("frmMenu.mnuDisable_Click", [this] { engine_.Main_exit(); }); });
}

EngineProgram::~EngineProgram() = default;

// The only place that builds the main window. Later calls return the same one, so its state
// survives hiding.
frmManagerDisplay& EngineProgram::ensureMain() {
    if (!main_) main_ = std::make_unique<frmManagerDisplay>(engine_, tray_);
    return *main_;
}

// Starts minimised only when the setting asks for it and a tray exists. With StartMinimized on and
// no tray, the window opens at normal size.
void EngineProgram::showAtStart() {
    auto& w = ensureMain();
    const auto& s = engine_.settings();
    // Without a tray a minimised window may have nothing to bring it back.
    const bool minimized = s.StartMinimized && tray_.hasTray();
    tray_.windowShown(!minimized);
    if (minimized)
        w.showMinimized();
    else
        w.showNormal();
    // Silent mode comes last, so it hides the window whichever way it was just shown.
    if (s.SilentMode) w.hide();
}

// Lets a second start of the program bring up this window instead of running beside it. The
// listener is built once; further calls reuse it with the given path.
bool EngineProgram::listenForOtherStarts(const std::string& socketPath) {
    if (!others_)
        others_ = new OtherStarts(
            [this](const std::vector<std::string>&) {
                runHandler("frmMenu.mnuAccess_Click", [this] {
                    OpenDM();
                    // main_ is certain to be set here, because OpenDM() has just gone through
                    // ensureMain().
                    main_->activateWindow();
                    main_->statusBar()->showMessage(
                        "The engine was already running: this is its window.", 15000);
                });
                // This word is the agreed answer: showRunningEngine() compares against it, so the
                // two must change together.
                return std::string("shown");
            },
            this);
    return others_->listen(socketPath);
}

// Puts the socket in the lock file's folder, so starts that share a lock also meet at the same
// socket. "/run/x/a.lock" gives "/run/x/L3_Display_Scheduler.show".
std::string otherStartsSocket(const std::string& lockPath) {
    return (std::filesystem::path(lockPath).parent_path() / "L3_Display_Scheduler.show").string();
}

// True only when a running copy answered "shown". Any other answer, or none, gives false.
bool showRunningEngine(const std::string& socketPath) {
    return handToRunningCopy(socketPath, {}) == std::optional<std::string>("shown");
}

// Silent mode is switched off in memory, or the next close would hide the window without asking
// even with no tray. SaveEngineSettings() does not write that key, so the file's value applies
// again at the next start.
void EngineProgram::OpenDM() {
    engine_.settings().SilentMode = false;
    tray_.windowShown(true);
    ensureMain().showNormal();
    main_->raise();
}

}  // namespace lumi::engine
