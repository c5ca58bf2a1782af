/*
 * Builds the window widget by widget and serves as the view that a SingleTransmission reports to.
 * Transmit and TransferToDisplay set the mode and enter the modal loop. The show event then queues
 * startOnActivation, which runs the whole transmission inside that loop and leaves its result in
 * the run's state. Meanwhile the setters below change the labels, bars and log. The caption of
 * cmdOK_ doubles as state: while it reads "Cancel", a click or the close box asks about cancelling
 * instead of closing. With bShowXmitStatus off, TransferToDisplay bypasses the window and runs
 * hidden.
 */
#include "dialogs/transmit/dlgTransmitForm.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/DefaultButton.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi {

namespace {

// Places in twips at 15 twips a pixel.
QRect tw(int left, int top, int width, int height) {
    // Whole-number division drops any remainder: tw(90, 105, 6405, 645) gives a place at 6, 7 that
    // is 427 by 43 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The lowest byte is red and the third is blue, so 255 is pure red and 0xFF0000 pure blue. The top
// byte is ignored.
QColor colourOf(std::int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QLabel* label(QWidget* parent, const char* name, const char* text, QRect where, int points = 0,
              bool bold = false) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The size comes in hundredths of a point, so 975 is 9.75 points. With 0 the label keeps the
    // inherited font, and `bold` has no effect.
    if (points) {
        QFont f(QStringLiteral("Tahoma"));
        f.setPointSizeF(points / 100.0);
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}

}  // namespace

dlgTransmitForm::dlgTransmitForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("dlgTransmitForm"));
    setWindowTitle(QStringLiteral("Transmission Status"));
    // A row below the details for the time left: the counters take the line.
    setFixedSize(6735 / 15, 4620 / 15);

    lblTransmitionInfo_ = label(this, "lblTransmitionInfo",
                                "Transmission Information:", tw(90, 105, 6405, 645), 975, true);
    lblFileProccessed_ =
        label(this, "lblFileProccessed", "File Processed", tw(105, 840, 6390, 435), 825);
    lblFailureStatus_ =
        label(this, "lblFailureStatus", "Failure Status", tw(105, 1350, 6390, 660), 900, true);
    // The helper aligns every label to the left, so centring has to follow it.
    lblFailureStatus_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    rtxtXmitStatus_ = new QTextEdit(this);
    rtxtXmitStatus_->setObjectName(QStringLiteral("rtxtXmitStatus"));
    // The log lies over the three labels above. Being created after them it is stacked on top, and
    // they show only while it is hidden; see eventFilter.
    rtxtXmitStatus_->setGeometry(tw(75, 0, 6510, 1965));
    rtxtXmitStatus_->setReadOnly(true);
    // A read-only log keeps no undo history.
    rtxtXmitStatus_->setUndoRedoEnabled(false);
    rtxtXmitStatus_->installEventFilter(this);

    label(this, "Label1", "Total", tw(90, 2145, 480, 255));
    prgProgress_ = new QProgressBar(this);
    prgProgress_->setObjectName(QStringLiteral("prgProgress"));
    prgProgress_->setGeometry(tw(570, 2085, 5625, 300));
    prgProgress_->setTextVisible(false);
    label(this, "Label2", "File", tw(105, 2475, 465, 255));
    ProgressFileTransfer_ = new QProgressBar(this);
    ProgressFileTransfer_->setObjectName(QStringLiteral("ProgressFileTransfer"));
    ProgressFileTransfer_->setGeometry(tw(570, 2460, 5625, 300));
    ProgressFileTransfer_->setTextVisible(false);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(tw(2715, 2850, 1215, 375));
    cmdOK_->installEventFilter(this);
    connect(cmdOK_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdOK_Click", [&] { cmdOKClicked(); }); });
    lblCurrentDisplayID_ = label(this, "lblCurrentDisplayID",
                                 "Current Display ID: ", tw(4230, 2910, 2400, 300), 975, true);

    fraDetails_ = new QGroupBox(QStringLiteral("Details"), this);
    fraDetails_->setObjectName(QStringLiteral("fraDetails"));
    fraDetails_->setGeometry(tw(75, 3285, 6555, 1245));
    // The details in a smaller type, so that the counters fit on one line.
    label(fraDetails_, "lblTransmissionInfo", "Transmission Info:", tw(120, 255, 1425, 255), 750);
    lblTransInfo_ = label(fraDetails_, "lblTransInfo", "Transaction #: 0  Retry Count: 0",
                          tw(1560, 255, 4860, 255), 750);
    lblEstTimeLeft_ =
        label(fraDetails_, "lblEstTimeLeft", "Est.Time Left: ", tw(1560, 915, 4860, 255), 750);
    label(fraDetails_, "lblFileTransInfo", "File Trans. Info.", tw(120, 585, 1425, 255), 750);
    lblFileTransInfoData_ =
        label(fraDetails_, "lblFileTransInfoData", "Packet # of #   Sent: 0 KB of 0 KB",
              tw(1560, 585, 4860, 255), 750);
    // Undoes the word wrap that the helper switches on. This has to come after the last label of
    // the group is made, since it only reaches those that exist.
    for (auto* l : fraDetails_->findChildren<QLabel*>()) l->setWordWrap(false);

    cmdCreateFiles_ = new QPushButton(QStringLiteral("Create && Transmit"), this);
    cmdCreateFiles_->setObjectName(QStringLiteral("cmdCreateFiles"));
    cmdCreateFiles_->setGeometry(tw(2415, 4710, 2115, 1020));
    cmdCreateFiles_->setVisible(false);
    connect(cmdCreateFiles_, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdCreateFiles_Click", [&] {
            run_->state().mode = 1;
            (void)run_->MakeandTransfer();
        });
    });

    // Qt deletes the host as a child of this window. That happens after the members are gone, so
    // run_, which uses the host, is destroyed first.
    host_ = new nyxPluginMaster(this);
    host_->setObjectName(QStringLiteral("nyxPluginMaster"));
    host_->setVisible(false);
    // The run receives this window as its view, so it is created once every widget that the
    // setters touch exists.
    run_ = std::make_unique<SingleTransmission>(*this, host_);
    run_->converter().setObjectName(QStringLiteral("nyxPFConverter1"));
    run_->control().setObjectName(QStringLiteral("nyxDispTrans1"));
    CenterForm(*this);
    // The window names no default button.
    noDefaultButton(this);
}

dlgTransmitForm::~dlgTransmitForm() = default;

bool dlgTransmitForm::TransferToDisplay(int iMode) {
    auto& st = run_->state();
    // A cancel left from an earlier run would otherwise carry over into this one.
    st.Cancel = false;
    st.bCloseWhenDone = true;
    st.mode = iMode;
    if (st.bShowXmitStatus) {
        startedThisShowing_ = false;  // a new showing: the last run may have hidden it
        // Blocks until the window is hidden. The run is called from within this loop, so even when
        // it hides the window itself, it returns and stores its result before exec does.
        exec();
        return st.result;
    }
    return run_->TransferHidden(iMode);
}

// Unlike TransferToDisplay, this leaves Cancel and bCloseWhenDone as the caller set them and
// returns nothing; the result is read from state().
void dlgTransmitForm::Transmit(int iMode) {
    run_->state().mode = iMode;
    startedThisShowing_ = false;
    exec();
}

void dlgTransmitForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Qt can send further show events for the same showing, for example after the window was
    // minimised.
    if (startedThisShowing_) return;
    // Set before the timer is queued, so a second show event cannot queue a second run. The zero
    // timer lets this handler return before the long call begins.
    startedThisShowing_ = true;
    // One transmission per showing; later activations start none.
    QTimer::singleShot(0, this,
                       [this] { trappedVoid("Form_Activate", [&] { startOnActivation(); }); });
}

void dlgTransmitForm::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    // When a run hides the window before it has ended, the flag stays set. That is why both
    // callers of exec clear it themselves.
    if (!run_->running()) startedThisShowing_ = false;
}

void dlgTransmitForm::startOnActivation() {
    setWindowTitle(QStringLiteral("Transmission Status 4.0"));
    auto& st = run_->state();
    // Transmit does not look at this flag before showing. When it is off, the window closes again
    // without transmitting and the earlier result stands.
    if (!st.bShowXmitStatus) {
        hideView();
        return;
    }
    // The window can be shown again, so what the last run left is wiped before the new one
    // reports.
    lblFailureStatus_->clear();
    lblFileProccessed_->clear();
    prgProgress_->setValue(0);
    ProgressFileTransfer_->setValue(0);
    clearLog();
    st.result = run_->MakeandTransfer();
}

void dlgTransmitForm::cmdOKClicked() {
    // The caption decides what the button means, so setButton changes behaviour as well as text.
    if (cmdOK_->text().compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0) {
        const int answer = MsgBox(
            "Are you sure you want to cancel?\r\n - Cancelling will stop the transmission of "
            "this playfile.\r\n - The display may also be left blank.\r\n - This WILL NOT "
            "rollback actions already taken.",
            vbYesNo + vbQuestion, "Cancel Transmission Confirmation");
        if (answer == vbYes) {
            // This only asks the run to stop; the window stays until the run ends. Disabling the
            // button keeps it from being pressed again meanwhile.
            run_->RequestCancel();
            cmdOK_->setEnabled(false);
        }
        return;
    }
    // In mode 1 the button does not close the window; the close box still does.
    if (run_->state().mode == 1) return;
    done(QDialog::Accepted);
}

void dlgTransmitForm::closeEvent(QCloseEvent* e) {
    trappedVoid("Form_QueryUnload", [&] {
        if (cmdOK_->text().compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0) {
            // Refused before the question is asked, because even a "Yes" only requests the cancel
            // and the run still needs its window.
            e->ignore();
            cmdOKClicked();
            return;
        }
        e->accept();
    });
}

void dlgTransmitForm::keyPressEvent(QKeyEvent* e) {
    // Escape in the middle of a run asks as the close box and the button do.
    if (e->key() == Qt::Key_Escape && run_->running()) {
        // QDialog would answer Escape by rejecting, which hides the window without passing through
        // closeEvent and its question.
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool dlgTransmitForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Ctrl+F5 hides the log while the log has the focus, uncovering the labels, and brings it
        // back while the button has it. The key is swallowed in both cases.
        if (k->key() == Qt::Key_F5 && (k->modifiers() & Qt::ControlModifier)) {
            if (watched == rtxtXmitStatus_) rtxtXmitStatus_->setVisible(false);
            if (watched == cmdOK_) rtxtXmitStatus_->setVisible(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void dlgTransmitForm::setTransmitionInfo(const std::string& text) {
    lblTransmitionInfo_->setText(toQString(text));
}
void dlgTransmitForm::setFileProccessed(const std::string& text) {
    lblFileProccessed_->setText(toQString(text));
}
void dlgTransmitForm::setFailureStatus(const std::string& text, std::int32_t colour) {
    lblFailureStatus_->setText(toQString(text));
    QPalette p = lblFailureStatus_->palette();
    p.setColor(QPalette::WindowText, colourOf(colour));
    lblFailureStatus_->setPalette(p);
}
std::string dlgTransmitForm::failureStatus() const {
    return fromQString(lblFailureStatus_->text());
}
void dlgTransmitForm::setCurrentDisplayID(const std::string& text) {
    lblCurrentDisplayID_->setText(toQString(text));
}
void dlgTransmitForm::setTransInfo(const std::string& text) {
    lblTransInfo_->setText(toQString(text));
}
void dlgTransmitForm::setFileTransInfo(const std::string& text) {
    lblFileTransInfoData_->setText(toQString(text));
}
void dlgTransmitForm::setEstimate(const std::string& text) {
    lblEstTimeLeft_->setText(toQString(text));
}
void dlgTransmitForm::setTotalMaximum(int maximum) { prgProgress_->setMaximum(maximum); }
void dlgTransmitForm::setTotal(int value) {
    // QProgressBar ignores a value outside its range, so 120 of 100 would leave the bar where it
    // was; clamped, it shows full.
    prgProgress_->setValue(std::clamp(value, prgProgress_->minimum(), prgProgress_->maximum()));
}
void dlgTransmitForm::setFileBar(int value, int maximum) {
    // The maximum goes first so that the value is judged against the new range. It must not be
    // negative, as std::clamp needs ordered bounds; 0 makes Qt show a busy bar.
    ProgressFileTransfer_->setMaximum(maximum);
    ProgressFileTransfer_->setValue(std::clamp(value, 0, maximum));
}
void dlgTransmitForm::setButton(const std::string& caption) { cmdOK_->setText(toQString(caption)); }
void dlgTransmitForm::setButtonEnabled(bool enabled) { cmdOK_->setEnabled(enabled); }
void dlgTransmitForm::focusButton() {
    // A hidden run drives the same view and has no window to focus.
    if (isVisible()) cmdOK_->setFocus();
}

void dlgTransmitForm::appendLog(const std::string& text, std::int32_t colour, bool bold) {
    // The stored entry holds the bare text; the "> " exists only on screen.
    log_.add(text, colour, bold);
    // A cursor of its own writes at the end wherever the user has placed the caret or a selection.
    QTextCursor c(rtxtXmitStatus_->document());
    c.movePosition(QTextCursor::End);
    // One edit: the document lays the line out once.
    c.beginEditBlock();
    QTextCharFormat f;
    f.setForeground(colourOf(colour));
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.insertText(QStringLiteral("> ") + toQString(text), f);
    f.setFontWeight(QFont::Normal);
    c.insertText(QStringLiteral("\n"), f);
    c.endEditBlock();
    // Moving the visible caret to the end is what makes the next call scroll to the new line.
    rtxtXmitStatus_->setTextCursor(c);
    rtxtXmitStatus_->ensureCursorVisible();
}

void dlgTransmitForm::clearLog() {
    log_.clear();
    rtxtXmitStatus_->clear();
}

void dlgTransmitForm::hideView() {
    // Ends the modal loop. In a hidden run there is none, so nothing happens.
    if (isVisible()) done(QDialog::Accepted);
}

}  // namespace lumi
