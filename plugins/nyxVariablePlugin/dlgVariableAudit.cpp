/*
 * Reads variables back from the nodes of the chosen displays and writes what they answer as a
 * coloured report. The run takes the displays one after another, opens a connection, walks the
 * nodes and their slaves, and asks for each variable in turn until a read fails or the user
 * cancels. Each piece of text is stored in the report and signalled at once, and the dialog copies
 * it into its text box. The dialog starts the run once, after it is first shown, and uses its
 * Close button as Cancel while the run is going. Cancelling just sets a flag that the loops test
 * between steps.
 */
#include "plugins/nyxVariablePlugin/dlgVariableAudit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/widgets/OneWayClose.h"
#include "plugins/nyxVariablePlugin/VariableUpdateRun.h"
#include "plugins/shared/NodeWalk.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"
#include "transmission/protocol/classCELL_READ_Req.h"
#include "transmission/protocol/classCELL_READ_Res.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classVARIABLE_READ_Req.h"
#include "transmission/protocol/classVARIABLE_READ_Res.h"

namespace lumi {

namespace {

using plugins::kReportBlue;
using plugins::kReportGreen;
using plugins::kReportMagenta;
using plugins::kReportRed;

// Codes count from 1: 1 gives "Red" and 7 gives "White". Anything outside 1 to 7 gives an empty
// name, so the table is never indexed out of bounds.
std::string colourName(int code) {
    static const char* const kNames[] = {"Red",     "Green", "Yellow", "Blue",
                                         "Magenta", "Cyan",  "White"};
    return code >= 1 && code <= 7 ? kNames[code - 1] : "";
}

// Pads to at least two digits and drops the sign: 5 gives "05", -7 gives "07", and 123 stays
// "123".
std::string twoDigits(int v) {
    std::string s = std::to_string(v < 0 ? -v : v);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

VariableAuditRun::VariableAuditRun(const VariableEdition& edition, nyxDispTrans& control)
    : edition_(edition), control_(control) {}

// The signal carries the run just stored, so a listener sees the same text, in the same order, as
// the report that is saved later.
void VariableAuditRun::append(const std::string& text, RtfColor colour, int points) {
    report_.append(text, colour, points);
    emit appended(report_.runs().back());
}

// Clears an earlier cancel but not the report, so a second call adds to the text already there. A
// cancel lets the current display close its connection before the loop ends.
void VariableAuditRun::Run(const std::string& displays) {
    cancel_ = false;
    for (const std::string& name : SplitText(displays)) {
        display(name);
        if (cancel_) break;
    }
    if (cancel_) append("VARIABLE AUDIT CANCELLED.....", kReportRed, 18);
}

// Reports one display from opening to closing. An unlisted name or a failed opening is written as
// FAILED, and the next display still gets its turn.
void VariableAuditRun::display(const std::string& name) {
    append("-----------------------------------------\r\n", kReportGreen, 18);
    append(name + "\r\n", kReportBlue, 18);
    DisplayDatabaseClass list;
    (void)list.RetrieveAllDisplayInfoFromDisk();
    const int16_t number = list.FindDisplayByName(name);
    append("Opening connection...", kReportBlue);
    bool readable = false;
    std::string ids;
    if (number >= 0) {  // a display no longer listed fails like a link that cannot open
        list.CurrentDisplayNumber(number);
        ids = list.DisplayIDs();
        ConnectionRules rules;
        rules.otherMethods = NetworkConnect;  // opened at the display's first node
        readable = control_.OpenConnectionToDisplay(ConnectionFromDisplay(list, rules));
    }
    append(readable ? "Passed" : "FAILED", readable ? kReportGreen : kReportRed);
    append("\r\n", kReportBlue);
    for (const std::int16_t a : ParseDisplayIDs(ids)) {
        // The slaves are taken to sit at the addresses right after the master: a = 10 with 2
        // slaves reads nodes 10, 11 and 12.
        const int slaves = plugins::SlavesAt(control_, a, plugins::MasterTest::IsMaster);
        for (int k = a; k <= a + slaves && !cancel_; ++k) {
            control_.DestinationNode(static_cast<std::int16_t>(k));
            append("ID=" + std::to_string(k) + "\r\n", kReportBlue);
            const classDIAG_SIGNTYPE t = control_.GetDisplayType();
            // Month, day and hour are not padded, the rest is: 7 March 2005 at 9:04:09 prints as
            // "3/7/05 9:04:09".
            append("Last Var Download: " + std::to_string(t.LastVarMon()) + "/" +
                       std::to_string(t.LastVarMDay()) + "/" + twoDigits(t.LastVarYear() % 100) +
                       " " + std::to_string(t.LastVarHour()) + ":" + twoDigits(t.LastVarMin()) +
                       ":" + twoDigits(t.LastVarSec()) + "\r\n",
                   kReportBlue);
            append(mode == DataOnly         ? "Variable\t Data\r\n"
                   : mode == AttributesOnly ? "Variable\tBlink\tInverse\tColor\r\n"
                                            : "Variable\tBlink\tInverse\tColor\t Data\r\n",
                   kReportBlue);
            for (const auto& v : cVarSPColl) {
                // The flag belongs to the whole display, not to one node. After a failed read, the
                // remaining nodes get their headings but no variables.
                if (!readable) break;
                readable = readVariable(v);
                append("\r\n", kReportBlue);
                if (cancel_) break;
            }
        }
        if (cancel_) break;
    }
    // The loops above leave with break rather than return, so this is reached after a cancel or a
    // failed read too.
    append("Closing Connection\r\n", kReportBlue);
    control_.CloseConnectionToDisplay();
}

// Asks the current destination node for one variable and appends its line. Returns false when the
// transmission failed, which stops further variable reads on this display.
bool VariableAuditRun::readVariable(const clsVarSetupInfo& v) {
    const bool xjq = edition_.textVariables != VariableEdition::general().textVariables;
    const std::int16_t texts = edition_.textVariables;
    int blink = 0, inverse = 0, colour = 0;
    std::string text;
    if (v.IsText) {
        classVARIABLE_READ_Req req;
        // The number sent for a text depends on the edition: where its count of text variables
        // differs from the general one, VarNum 5 is asked for as 4, otherwise as 5.
        req.variable_num(static_cast<std::int16_t>(xjq ? v.VarNum - 1 : v.VarNum));
        const auto res = control_.GetDisplayVariable(req);
        blink = res.blink();
        inverse = res.inverse();
        colour = res.color();
        text = res.text_variable();
    } else {
        classCELL_READ_Req req;
        // Cells are asked for from 0, after the texts are taken off. With 100 text variables,
        // VarNum 101 becomes cell 0, while the report calls it "Cell Var 1".
        req.cell_num(static_cast<std::int16_t>(v.VarNum - texts - 1));
        const auto res = control_.GetDisplayCell(req);
        blink = res.blink();
        inverse = res.inverse();
        colour = res.color();
        text = res.cell_variable();
    }
    // One check serves both branches. It must come before the label line, because the values
    // copied above mean nothing if the transmission failed.
    if (!control_.WasLastTransmitionGood()) {
        append("Read Error - FAILED", kReportRed);
        return false;
    }
    const std::string label = v.IsText ? "Text Var " + std::to_string(v.VarNum)
                                       : "Cell Var " + std::to_string(v.VarNum - texts);
    // Codes as they were sent and the player keeps them: 1 is yes, 2 no.
    const std::string attrs = std::string(blink == 1 ? "Yes" : "No") + "\t" +
                              (inverse == 1 ? "Yes" : "No") + "\t" + colourName(colour);
    // Counted before the entry is appended. The text box is updated during append, so the second
    // count below already includes it: 12 lines growing to 14 is a wrapped entry and gets an extra
    // line end, 12 growing to 13 does not.
    const int before = lineCount ? lineCount() : 0;
    if (mode == DataOnly)
        append(label + "\t " + text + " ", kReportMagenta);
    else if (mode == AttributesOnly)
        append(label + "\t" + attrs, kReportMagenta);
    else
        append(label + "\t" + attrs + "\t " + text + " ", kReportMagenta);
    if (mode != AttributesOnly && lineCount && lineCount() - before > 1)
        append("\r\n", kReportMagenta);
    return true;
}

dlgVariableAudit::dlgVariableAudit(const VariableEdition& edition, QWidget* parent,
                                   std::function<std::string()> chooseDisplays)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      choose_(std::move(chooseDisplays)),
      nyxDispTrans1_(std::make_unique<nyxDispTrans>()) {
    if (!choose_) choose_ = [] { return clsGetMultipleDisplays().GetMultipleDisplays(); };
    setObjectName(QStringLiteral("dlgVariableAudit"));
    setWindowTitle(QStringLiteral("Variable Audit"));
    nyxDispTrans1_->setObjectName(QStringLiteral("nyxDispTrans1"));
    // The run keeps a reference to the transmitter, so the transmitter is made first. In the
    // header it is also declared first, so it is destroyed after the run.
    run_ = std::make_unique<VariableAuditRun>(edition, *nyxDispTrans1_);
    rtxtAuditInfo_ = new QTextEdit(this);
    rtxtAuditInfo_->setObjectName(QStringLiteral("rtxtAuditInfo"));
    rtxtAuditInfo_->setReadOnly(true);
    rtxtAuditInfo_->setMinimumSize(520, 360);
    auto* cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    auto* cmdSave = new QPushButton(QStringLiteral("Save To File"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSaveToFile"));
    cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
    cmdClose_->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtxtAuditInfo_);
    layout->addLayout(buttons);

    // A block wrapped over three lines counts as 3. A block without a layout, or not yet laid out,
    // still counts as 1.
    run_->lineCount = [this] {
        int lines = 0;
        for (QTextBlock b = rtxtAuditInfo_->document()->begin(); b.isValid(); b = b.next())
            lines += b.layout() ? std::max(1, b.layout()->lineCount()) : 1;
        return lines;
    };
    connect(run_.get(), &VariableAuditRun::appended, this,
            [this](const plugins::RichReport::Run& r) { plugins::appendRun(rtxtAuditInfo_, r); });
    // During a run the first click only asks for the cancel. The button stays disabled until
    // audit() has ended, and closeEvent reads that state to refuse closing.
    connect(cmdClose_, &QPushButton::clicked, this, [this] {
        if (running_) {
            cmdClose_->setEnabled(false);
            cmdClose_->setText(QStringLiteral("Cancelling"));
            run_->Cancel();
            return;
        }
        close();
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdSaveToFile_Click", [this] {
            plugins::ReportSaveRequest r;
            r.fileNamePrefix = "Audit Log ";
            r.filter = "Audit Log Files (*.doc)|*.doc";
            r.title = "Choose where to save audit log - This File viewable in WordPad!";
            r.askOverwrite = false;
            (void)plugins::SaveReportToFile(this, run_->report(), r);
        });
    });
    connect(cmdPrint, &QPushButton::clicked, this, [this] {
        trappedVoid("cmdPrint_Click", [this] {
            QPrinter printer;
            QPrintDialog dialog(&printer, this);
            // Printing just the selection is offered only when some text is marked.
            if (rtxtAuditInfo_->textCursor().hasSelection())
                dialog.setOption(QAbstractPrintDialog::PrintSelection);
            if (dialog.exec() != QDialog::Accepted) return;
            rtxtAuditInfo_->print(&printer);
        });
    });
    closeOneWay(this);
}

dlgVariableAudit::~dlgVariableAudit() = default;

// A later show must not start a second audit. The zero timer lets the show event finish first, so
// the window is up before the chooser appears.
void dlgVariableAudit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (started_) return;
    started_ = true;
    QTimer::singleShot(0, this, [this] { audit(); });
}

// The variables and the mode are copied into the run only here, after the choice of displays, so
// the caller has to set them before the dialog is shown. An empty choice skips the run and goes
// straight to the finished state.
void dlgVariableAudit::audit() {
    repaint();
    const std::string displays = choose_();
    if (!displays.empty()) {
        running_ = true;
        cmdClose_->setText(QStringLiteral("Cancel"));
        run_->cVarSPColl = cVarSPColl;
        run_->mode = mode;
        // An exception is caught here so that the lines below still reset running_ and the button.
        // Otherwise the window could not be closed any more.
        try {
            run_->Run(displays);
        } catch (const std::exception& e) {
            MsgBox(std::string("Error Getting Variables from Display ") + e.what(), vbCritical);
        }
        running_ = false;
    }
    cmdClose_->setText(QStringLiteral("Close"));
    cmdClose_->setEnabled(true);
    finished_ = true;
}

// Closing goes through up to three states: during a run it becomes a cancel, while that cancel is
// pending it is ignored, and after the run it really closes.
void dlgVariableAudit::closeEvent(QCloseEvent* event) {
    if (!cmdClose_->isEnabled()) {
        event->ignore();
        return;
    }
    if (running_) {  // closing while the audit runs is Cancel
        event->ignore();
        cmdClose_->click();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace lumi
