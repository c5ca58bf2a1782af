/*
 * Shows a SerialPortTester as a dialog. The tester holds the state: each handler pairs a call on
 * the tester with refresh(), which copies the state into the widgets, so no setting is read back
 * from a widget. The constructor builds the widgets, loads the tester, fills the two lists and
 * only then connects the signals. During a port test the tester gets refresh() as a callback too,
 * so the button and report can follow the run before it returns.
 */
#include "plugins/KVPCommsTest/frmSerialControl.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

frmSerialControl::frmSerialControl(std::unique_ptr<SerialPortTester> tester, QWidget* parent)
    : QDialog(parent), tester_(std::move(tester)) {
    // The default argument is a null tester. It is replaced here, before anything else uses it, so
    // the handlers and tester() can dereference tester_ without a check.
    if (!tester_)
        tester_ = std::make_unique<SerialPortTester>(makeQtSerialPortIo(), systemSerialPorts());
    setObjectName(QStringLiteral("frmSerialControl"));
    setWindowTitle(QStringLiteral("Serial Port Test Interface"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);

    cmbPort_ = named(new QComboBox, "cmbPort");
    cmbBaudRate_ = named(new QComboBox, "cmbBaudRate");
    txtComSet_ = named(new QLineEdit, "txtComSet");
    txtComSet_->setEnabled(false);
    CmdTest_ = named(new QPushButton(QStringLiteral("Test Port")), "CmdTest");
    CmdTest_->setDefault(true);
    txtRec_ = named(new QPlainTextEdit, "txtRec");
    txtRec_->setReadOnly(true);
    txtRec_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont terminal = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    terminal.setPointSize(12);
    terminal.setBold(true);
    txtRec_->setFont(terminal);
    txtRec_->setMinimumSize(520, 160);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Com Port:"), cmbPort_);
    form->addRow(QStringLiteral("Baud Rate:"), cmbBaudRate_);
    form->addRow(QStringLiteral("Com Settings:"), txtComSet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(CmdTest_, 0, Qt::AlignRight);
    layout->addWidget(new QLabel(QStringLiteral("Port Status Results:")));
    layout->addWidget(txtRec_);

    // The lists are filled in the second step because Form_Load sets up the ports and rates.
    // refresh() comes after the loops, since a combo box can only select an index whose item
    // exists.
    runHandler(
        "frmSerialControl.Form_Load", [this] { tester_->Form_Load(); },
        [this] {
            for (const std::string& p : tester_->state().ports) cmbPort_->addItem(toQString(p));
            for (const std::string& r : tester_->state().rates) cmbBaudRate_->addItem(toQString(r));
            refresh();
        });
    // QComboBox::activated fires for a choice by the user but not for setCurrentIndex, so
    // refresh() can set the index without calling this handler again.
    connect(cmbPort_, &QComboBox::activated, this, [this](int i) {
        runHandler(
            "frmSerialControl.cmbPort_Click", [&] { tester_->cmbPort_Click(i); },
            [this] { refresh(); });
    });
    connect(cmbBaudRate_, &QComboBox::activated, this, [this](int i) {
        runHandler(
            "frmSerialControl.cmbBaudRate_Click", [&] { tester_->cmbBaudRate_Click(i); },
            [this] { refresh(); });
    });
    connect(CmdTest_, &QPushButton::clicked, this, [this] {
        runHandler(
            "frmSerialControl.CmdTest_Click",
            [this] { tester_->CmdTest_Click([this] { refresh(); }); }, [this] { refresh(); });
    });
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The window stays while a test runs: the test ends within its limit.
    closeOneWay(this, [this] { return tester_->state().testEnabled; });
}

frmSerialControl::~frmSerialControl() = default;

void frmSerialControl::refresh() {
    const auto& s = tester_->state();
    cmbPort_->setCurrentIndex(s.port);
    cmbBaudRate_->setCurrentIndex(s.rate);
    txtComSet_->setText(toQString(s.comSet));
    CmdTest_->setEnabled(s.testEnabled);
    showReport();
}

void frmSerialControl::showReport() {
    const auto& s = tester_->state();
    const char* colour = s.colour == SerialPortTester::Colour::Green    ? "#00ff00"
                         : s.colour == SerialPortTester::Colour::Yellow ? "#ffff00"
                                                                        : "#ff0000";
    // The colour is set on every call, even when the text stays the same, because the report can
    // change from running to finished in colour and text separately.
    txtRec_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: %1; }")
                               .arg(QLatin1String(colour)));
    QString text = toQString(s.report);
    // toPlainText() separates lines with a bare "\n". Without this conversion a report of several
    // lines would differ from the box on every call.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // setPlainText resets the cursor and the scroll position, so the text is replaced only when it
    // differs, and the newest line is then scrolled into view.
    if (txtRec_->toPlainText() != text) {
        txtRec_->setPlainText(text);
        txtRec_->moveCursor(QTextCursor::End);
    }
}

}  // namespace lumi
