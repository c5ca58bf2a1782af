/*
 * Runs one transmission to a list of displays and shows its progress. Transmit loads the display
 * list, lets the MultiTransmitRun prepare its rows and opens the window modally; the first show
 * event then starts the run. The run holds the state, and its signals make the window redraw a
 * row, add a log line or copy the button and menu flags, while the buttons and menus call back
 * into the run. The log exists twice: as text in the window for viewing and printing, and in the
 * run for saving.
 */
#include "dialogs/transmit/dlgTransmissionStatus.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/shared/FileDialogs.h"
#include "dialogs/shared/modRememberPos.h"
#include "dialogs/transmit/Transmitters.h"
#include "dialogs/transmit/modConfirm.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Rtf.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/StatusIcons.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi {

namespace {

// Red sits in the lowest byte and blue in the third: 0x0000FF is pure red, 0xFF0000 pure blue.
QColor logColour(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// refreshRow fills the cells by position, so this order and the count of 8 must match its cols
// array.
const char* const kColumns[] = {"Display Name",    "Display Type", "Trans. Status",
                                "Height",          "Width",        "Connection Method",
                                "Connection Info", "Error Message"};

}  // namespace

dlgTransmissionStatus::dlgTransmissionStatus(QWidget* parent, TransmitOneDisplay transmit,
                                             RetryTimer* timer)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      displays_(std::make_unique<DisplayDatabaseClass>()) {
    setObjectName(QStringLiteral("dlgTransmissionStatus"));
    setWindowTitle(QStringLiteral("Transmission Status"));
    // Comes to a fixed 533 by 276 pixels.
    setFixedSize(7995 / 15, 4140 / 15);

    auto* bar = new QMenuBar(this);
    auto* logMenu = bar->addMenu(QStringLiteral("&Log"));
    logMenu->setObjectName(QStringLiteral("mnuLog"));
    mnuShow_ = logMenu->addAction(QStringLiteral("&Show"));
    mnuShow_->setObjectName(QStringLiteral("mnuLogShow"));
    mnuHide_ = logMenu->addAction(QStringLiteral("&Hide"));
    mnuHide_->setObjectName(QStringLiteral("mnuLogHide"));
    // Show and Hide take turns in the menu; ShowLog swaps them.
    mnuHide_->setVisible(false);
    mnuSave_ = logMenu->addAction(QStringLiteral("S&ave"));
    mnuSave_->setObjectName(QStringLiteral("mnuLogSave"));
    mnuPrint_ = logMenu->addAction(QStringLiteral("&Print"));
    mnuPrint_->setObjectName(QStringLiteral("mnuLogPrint"));
    // These stay disabled until refreshControls finds logMenuEnabled set in the run.
    for (auto* a : {mnuShow_, mnuSave_, mnuPrint_}) a->setEnabled(false);

    lstvDisplayStatus_ = new QTreeWidget(this);
    lstvDisplayStatus_->setObjectName(QStringLiteral("lstvDisplayStatus"));
    lstvDisplayStatus_->setRootIsDecorated(false);
    lstvDisplayStatus_->setColumnCount(8);
    QStringList headers;
    for (const char* c : kColumns) headers << QString::fromLatin1(c);
    lstvDisplayStatus_->setHeaderLabels(headers);
    // Without this policy the list would not emit customContextMenuRequested, and popupAt would
    // not be reached.
    lstvDisplayStatus_->setContextMenuPolicy(Qt::CustomContextMenu);
    rtxtLog_ = new QTextEdit(this);
    rtxtLog_->setObjectName(QStringLiteral("rtxtLog"));
    rtxtLog_->setReadOnly(true);
    rtxtLog_->setVisible(false);

    OKButton_ = new QPushButton(QStringLiteral("OK"), this);
    OKButton_->setObjectName(QStringLiteral("OKButton"));
    cmdRetryFailed_ = new QPushButton(QStringLiteral("Retry Failed Locations"), this);
    cmdRetryFailed_->setObjectName(QStringLiteral("cmdRetryFailed"));
    cmdRetryFailed_->setVisible(false);
    cmdStopRetry_ = new QPushButton(QStringLiteral("Stop Retry"), this);
    cmdStopRetry_->setObjectName(QStringLiteral("cmdStopRetry"));
    cmdStopRetry_->setVisible(false);
    lblRetry_ =
        new QLabel(QStringLiteral("Retry # out of ##.  Retrying Failed Connections in ...."), this);
    lblRetry_->setObjectName(QStringLiteral("lblRetry"));
    lblRetry_->setVisible(false);
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("mnuPopup"));
    auto* reTransmit = popup_->addAction(QStringLiteral("&ReTransmit"));
    reTransmit->setObjectName(QStringLiteral("mnuReTransmit"));
    layoutControls();

    host_ = new nyxPluginMaster(this);
    host_->setVisible(false);
    // A caller may supply its own timer, which it goes on owning; otherwise the window makes one
    // and keeps it in ownTimer_. The run receives the timer and the display list by reference, so
    // both must exist before it and stay alive while it uses them.
    if (!timer) {
        ownTimer_ = std::make_unique<QtRetryTimer>();
        timer = ownTimer_.get();
    }
    if (!transmit) transmit = WindowTransmitter(this);
    // The run asks its questions through these callbacks: the first confirms a transmission to one
    // display, the second offers to put the playfile on that display's schedule. The second
    // accepts a null playfile and passes an empty file name for it.
    run_ = std::make_unique<MultiTransmitRun>(
        *displays_, *timer, std::move(transmit),
        [](const std::string& name, int flags, FrameInfoClass* pf) {
            return ConfirmTransmitToDisplay(name, flags, pf);
        },
        [this](const std::string& name, FrameInfoClass* pf) {
            return OfferSchedule(*host_, name, pf ? pf->CurrentFileName() : std::string());
        });
    // Connected before anything starts the run, so the rows and log lines it reports from Prepare
    // onwards reach the window.
    connect(run_.get(), &MultiTransmitRun::rowChanged, this, [this](int r) { refreshRow(r); });
    connect(run_.get(), &MultiTransmitRun::logLine, this,
            [this](const QString& t, std::int32_t c) { appendLog(t, c); });
    connect(run_.get(), &MultiTransmitRun::controlsChanged, this, [this] { refreshControls(); });

    // While a run goes on Escape and the close box leave the window open.
    closeOneWay(this, [this] { return !run_->running(); });
    connect(OKButton_, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(cmdRetryFailed_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdRetryFailed_Click", [&] { run_->RetryButton(); }); });
    connect(cmdStopRetry_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdStopRetry_Click", [&] { run_->StopRetryButton(); }); });
    connect(mnuShow_, &QAction::triggered, this, [this] { ShowLog(true); });
    connect(mnuHide_, &QAction::triggered, this, [this] { ShowLog(false); });
    connect(mnuSave_, &QAction::triggered, this, [this] {
        trappedVoid("mnuLogSave_Click", [&] {
            FileDialogRequest req;
            req.save = true;
            req.title = "Save As";
            req.initialDir = librarySettings().LastPlayfilePath();
            req.filter = "Text Files (*.log)|*.log";
            const auto path = ShowFileDialog(this, req);
            // A cancelled dialog gives no path or an empty one, and nothing is written.
            if (path && !path->empty()) (void)SaveLogTo(*path);
        });
    });
    connect(mnuPrint_, &QAction::triggered, this, [this] {
        trappedVoid("mnuLogPrint_Click", [&] {
            QPrinter printer;
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() == QDialog::Accepted) PrintLog(printer);
        });
    });
    connect(lstvDisplayStatus_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                trappedVoid("lstvDisplayStatus_MouseDown", [&] { popupAt(pos); });
            });
    connect(reTransmit, &QAction::triggered, this, [this] {
        trappedVoid("mnuReTransmit_Click", [&] {
            auto* item = lstvDisplayStatus_->currentItem();
            if (!item) return;
            // The name comes from the user data that refreshRow stores. Rows added only to fill up
            // the list have none yet and are skipped. The item's index is passed as the run's row
            // number, which holds because the list keeps the run's order; sorting it would
            // retransmit the wrong row.
            const std::string name = fromQString(item->data(0, Qt::UserRole).toString());
            if (!name.empty())
                run_->ReTransmitDisplay(name, lstvDisplayStatus_->indexOfTopLevelItem(item));
        });
    });
    RestoreFormPosition(*this);
}

dlgTransmissionStatus::~dlgTransmissionStatus() = default;

void dlgTransmissionStatus::layoutControls() {
    const int top = 24;
    const int w = width();
    lstvDisplayStatus_->setGeometry(4, top, w - 8, height() - top - 40);
    // The log covers exactly the same rectangle as the list, so showing it hides the list.
    rtxtLog_->setGeometry(lstvDisplayStatus_->geometry());
    const int y = height() - 34;
    OKButton_->setGeometry(w - 84, y, 80, 28);
    cmdRetryFailed_->setGeometry(4, y, 140, 28);
    cmdStopRetry_->setGeometry(148, y, 80, 28);
    // The label fills the space between Stop Retry and OK: at a width of 533 it runs from 232 to
    // 445, and OK begins at 449.
    lblRetry_->setGeometry(232, y, w - 320, 28);
}

void dlgTransmissionStatus::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutControls();
}

// The displays are loaded first because the run works on this same list. When the run answers
// false, Transmit returns without opening the window.
bool dlgTransmissionStatus::Prepare() {
    std::string file = "Displays.dat";
    (void)displays_->RetrieveAllDisplayInfoFromDisk(file);
    return run_->Prepare(sDisplayString, sPlayfile);
}

void dlgTransmissionStatus::Transmit() {
    if (!Prepare()) return;
    exec();
}

void dlgTransmissionStatus::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Later show events, such as a restore after minimising, must not start the transmission
    // again.
    if (!firstActivation_) return;
    firstActivation_ = false;
    // Starting from the event loop lets the show event finish before the run begins.
    QTimer::singleShot(0, this, [this] {
        trappedVoid("Form_Activate", [&] {
            run_->TransmitToMultipleDisplay();
            // The run's playfile is taken back once the call returns, so sPlayfile names the file
            // the run ended with.
            sPlayfile = run_->playfile();
        });
    });
}

void dlgTransmissionStatus::closeEvent(QCloseEvent* e) {
    SaveFormPosition(*this);
    QDialog::closeEvent(e);
}

// The row must be a valid index into the run's rows. Items are added until it exists: row 2 on an
// empty list creates items 0, 1 and 2, and the first two stay blank until their own signals
// arrive.
void dlgTransmissionStatus::refreshRow(int row) {
    const auto& r = run_->rows()[row];
    while (lstvDisplayStatus_->topLevelItemCount() <= row)
        lstvDisplayStatus_->addTopLevelItem(new QTreeWidgetItem);
    auto* item = lstvDisplayStatus_->topLevelItem(row);
    const std::string cols[] = {r.name,  r.type,   r.status, r.height,
                                r.width, r.method, r.info,   r.error};
    for (int c = 0; c < 8; ++c) item->setText(c, toQString(cols[c]));
    item->setData(0, Qt::UserRole, toQString(r.name));
    item->setIcon(0, statusIcon(r.icon));
    // The match is on the exact status text. Making the row current and scrolling to it keeps the
    // display being sent in view in a long list.
    if (r.status == "In Progress") {
        lstvDisplayStatus_->setCurrentItem(item);
        lstvDisplayStatus_->scrollToItem(item);
    }
}

// Copies the run's public flags to the controls, so a change to them shows only after the run
// emits controlsChanged.
void dlgTransmissionStatus::refreshControls() {
    const auto& r = *run_;
    cmdRetryFailed_->setVisible(r.retryButtonVisible);
    cmdStopRetry_->setVisible(r.stopButtonVisible);
    lblRetry_->setVisible(r.retryLabelVisible);
    lblRetry_->setText(toQString(r.retryLabel));
    for (auto* a : {mnuShow_, mnuSave_, mnuPrint_}) a->setEnabled(r.logMenuEnabled);
    // The run can close the log this way but not open it; opening is left to the Show entry.
    if (!r.logVisible && rtxtLog_->isVisible()) ShowLog(false);
    OKButton_->setEnabled(r.okEnabled);
}

void dlgTransmissionStatus::appendLog(const QString& text, std::int32_t colour) {
    // Writes through a cursor of its own placed at the end of the document, so the text goes there
    // wherever the user has clicked, and each line gets its own colour.
    QTextCursor c(rtxtLog_->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(logColour(colour));
    c.insertText(text + QStringLiteral("\n"), f);
}

void dlgTransmissionStatus::ShowLog(bool show) {
    rtxtLog_->setGeometry(lstvDisplayStatus_->geometry());
    rtxtLog_->setVisible(show);
    mnuHide_->setVisible(show);
    mnuShow_->setVisible(!show);
    // Tells the run what is shown; otherwise the next refreshControls would find logVisible false
    // and close a log the user has just opened.
    run_->logVisible = show;
}

// Writes rich text taken from the run's log, not from the text box. The path arrives in code page
// 1252 and is converted to UTF-8 first.
bool dlgTransmissionStatus::SaveLogTo(const std::string& path) {
    return saveFileAtomically(std::filesystem::path(cp1252ToUtf8(path)),
                              writeRtf(run_->log().richText()));
}

void dlgTransmissionStatus::PrintLog(QPrinter& printer) { rtxtLog_->document()->print(&printer); }

void dlgTransmissionStatus::popupAt(const QPoint& pos) {
    // OK is disabled while the run does not allow closing, and retransmitting is held back for the
    // same time.
    if (!OKButton_->isEnabled()) return;
    auto* item = lstvDisplayStatus_->itemAt(pos);
    // A click in the blank space below the rows counts as one on the last row: with three rows it
    // picks index 2.
    if (!item && lstvDisplayStatus_->topLevelItemCount() > 0 && pos.y() > 0)
        item = lstvDisplayStatus_->topLevelItem(lstvDisplayStatus_->topLevelItemCount() - 1);
    if (!item) return;
    // The ReTransmit handler reads the current item, so the clicked row has to become current
    // before the menu opens. popup returns at once, without waiting for a choice.
    lstvDisplayStatus_->setCurrentItem(item);
    popup_->popup(lstvDisplayStatus_->viewport()->mapToGlobal(pos));
}

// Each call builds a new window on the stack, so every transmission starts with an empty list and
// log and its own first activation. Transmit blocks until the window closes, after which it is
// destroyed.
void clsFrm_TransmitStatus::Show(int& /*iMode*/) {
    Startup();
    dlgTransmissionStatus w;
    w.sPlayfile = sPlayfile;
    w.sDisplayString = sDisplayString;
    w.Transmit();
}

}  // namespace lumi
