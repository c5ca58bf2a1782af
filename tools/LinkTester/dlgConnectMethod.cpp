/*
 * Builds the modal dialog that collects connection settings and turns them into a
 * classCONNECTION_METHOD. Both constructors pass a device list to build(), which creates the
 * controls, fills the lists, connects the signals and ends by selecting the modem option. Toggling
 * an option runs chooseKind(), which leaves one frame enabled. GetConnectMethod() runs the dialog,
 * notes a cancel in cancelled_ and hands over to currentMethod(), which copies the controls into a
 * ConnectChoice for buildConnectMethod().
 */
#include "tools/LinkTester/dlgConnectMethod.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

#include "controls/nyxInternetSuite/nyxIPBox.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi::linktester {

namespace {

// An empty list or one without a selection has index -1 and gives an empty string, so callers need
// no check of their own.
std::string selected(const QComboBox* c) {
    return c->currentIndex() < 0 ? std::string() : fromQString(c->currentText());
}

}  // namespace

dlgConnectMethod::dlgConnectMethod(QWidget* parent) : QDialog(parent) { build(installedDevices()); }

dlgConnectMethod::dlgConnectMethod(const std::vector<std::string>& devices, QWidget* parent)
    : QDialog(parent) {
    build(devices);
}

void dlgConnectMethod::build(const std::vector<std::string>& devices) {
    setObjectName("dlgConnectMethod");
    setWindowTitle("Connection Method");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    optModem_ = named(new QRadioButton, "optModemConnect");
    optNetwork_ = named(new QRadioButton, "optNetworkConnect");
    optDirect_ = named(new QRadioButton, "optDirectConnect");

    fraModem_ = named(new QGroupBox("Modem Information"), "fraModemInfo");
    auto* ml = new QGridLayout(fraModem_);
    cmbModemList_ = named(new QComboBox, "cmbModemList");
    cmbModemList_->setToolTip("Choose The Modem To Use");
    auto* configure = named(new QPushButton("Configure"), "cmdConfigureModem");
    configure->setToolTip("View Modem Information");
    // Push buttons in a QDialog are auto-default, so a focused one would take over the Enter key.
    // Turning that off here and on Cancel leaves Enter to OK.
    configure->setAutoDefault(false);
    nyxPhoneNum_ = named(new QLineEdit("Text1"), "nyxPhoneNum");
    cmbModemRate_ = named(new QComboBox, "cmbModemRate");
    ml->addWidget(cmbModemList_, 0, 0);
    ml->addWidget(configure, 0, 1);
    ml->addWidget(nyxPhoneNum_, 1, 0);
    ml->addWidget(cmbModemRate_, 1, 1);

    fraIP_ = named(new QGroupBox("Network Information"), "fraIPInformation");
    auto* il = new QVBoxLayout(fraIP_);
    il->addWidget(named(new QLabel("Please Enter the IP Address of the Display:"), "lblIpAddress"));
    nyxIPBox_ = named(new nyxIPBox, "nyxIPBox");
    nyxIPBox_->SetIPAddress("0.0.0.0");
    il->addWidget(nyxIPBox_);

    fraDirect_ = named(new QGroupBox("Direct Connect Information"), "fraDirectConnectInfo");
    auto* dl = new QHBoxLayout(fraDirect_);
    cmbPortList_ = named(new QComboBox, "cmbPortList");
    cmbPortBaudRate_ = named(new QComboBox, "cmbPortBaudRate");
    dl->addWidget(cmbPortList_, 1);
    dl->addWidget(cmbPortBaudRate_);

    txtDispID_ = named(new QLineEdit("1"), "txtDispID");
    txtDispID_->setMaximumWidth(80);
    auto* ok = named(new QPushButton("OK"), "OKButton");
    auto* cancel = named(new QPushButton("Cancel"), "CancelButton");
    ok->setDefault(true);
    cancel->setAutoDefault(false);

    // Placing widgets in a layout installed on the dialog makes the dialog their parent. That
    // frees them with it, and it also makes the three option buttons siblings, which is what makes
    // them mutually exclusive.
    auto* g = new QGridLayout(this);
    g->addWidget(optModem_, 0, 0, Qt::AlignTop);
    g->addWidget(fraModem_, 0, 1);
    g->addWidget(optNetwork_, 1, 0, Qt::AlignTop);
    g->addWidget(fraIP_, 1, 1);
    g->addWidget(optDirect_, 2, 0, Qt::AlignTop);
    g->addWidget(fraDirect_, 2, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(named(new QLabel("Display ID"), "lblDisplayId"));
    bottom->addWidget(txtDispID_);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    g->addLayout(bottom, 3, 0, 1, 2);

    // One device list fills both combo boxes in the same order, since a listed device may be a
    // modem or a plain port.
    for (const auto& d : devices) {
        cmbModemList_->addItem(toQString(d));
        cmbPortList_->addItem(toQString(d));
    }
    // The starting selections depend on how many devices were added, so they are set after the
    // loop; QComboBox drops its selection when given an index beyond its items.
    cmbModemList_->setCurrentIndex(initialModemSelection(devices.size()));
    cmbPortList_->setCurrentIndex(initialPortSelection(devices.size()));
    for (const auto& r : kPortBaudRates) cmbPortBaudRate_->addItem(toQString(r));
    for (const auto& r : kModemRates) cmbModemRate_->addItem(toQString(r));
    // Index 1 is the second entry of each rate table, so reordering a table changes the starting
    // rate.
    cmbPortBaudRate_->setCurrentIndex(1);
    cmbModemRate_->setCurrentIndex(1);

    // A change of option emits toggled twice, once for the button going off and once for the one
    // going on. chooseKind() works from the current state, so the extra call does no harm.
    for (auto* o : {optModem_, optNetwork_, optDirect_})
        connect(o, &QRadioButton::toggled, this, [this] { chooseKind(); });
    connect(configure, &QPushButton::clicked, this, [this] { configureModem(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    // The flag is set before the dialog closes, so the description built afterwards already
    // carries the cancel.
    connect(cancel, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        QDialog::reject();
    });
    optModem_->setChecked(true);
    chooseKind();
}

// Disables every frame first and then enables the one whose option is checked, so the result does
// not depend on which frame was enabled before.
void dlgConnectMethod::chooseKind() {
    fraModem_->setEnabled(false);
    fraIP_->setEnabled(false);
    fraDirect_->setEnabled(false);
    if (optModem_->isChecked()) fraModem_->setEnabled(true);
    if (optNetwork_->isChecked()) fraIP_->setEnabled(true);
    if (optDirect_->isChecked()) fraDirect_->setEnabled(true);
}

void dlgConnectMethod::configureModem() {
    // What the system knows of the device the modem list names.
    const QString path = cmbModemList_->currentText();
    std::string info = "No device chosen.";
    // A port matches when its system location equals the listed text exactly. The loop has no
    // break, so a later match would replace an earlier one.
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) {
        if (p.systemLocation() != path) continue;
        info = "Device: " + fromQString(p.systemLocation()) +
               "\nDescription: " + fromQString(p.description()) +
               "\nManufacturer: " + fromQString(p.manufacturer());
    }
    // The starting text doubles as the sign that no port matched. A chosen name that the system
    // does not report is then shown alone, as "Device: " plus the name; with nothing chosen the
    // starting text stays.
    if (!path.isEmpty() && info == "No device chosen.") info = "Device: " + fromQString(path);
    MsgBox(info, 64, "Modem Information");
}

// Copies every setting, including those in disabled frames, and lets kind tell which group
// applies. It changes nothing, so it can be called without showing the dialog.
classCONNECTION_METHOD dlgConnectMethod::currentMethod() const {
    ConnectChoice c;
    c.cancelled = cancelled_;
    // Direct is the fallback: it is chosen whenever neither of the other two options is checked.
    c.kind = optModem_->isChecked()     ? ConnectChoice::Modem
             : optNetwork_->isChecked() ? ConnectChoice::Network
                                        : ConnectChoice::Direct;
    c.modem = selected(cmbModemList_);
    c.modemRate = selected(cmbModemRate_);
    c.phone = fromQString(nyxPhoneNum_->text());
    c.ipAddress = nyxIPBox_->GetIPAddress();
    c.port = selected(cmbPortList_);
    c.baudRate = selected(cmbPortBaudRate_);
    c.dispId = fromQString(txtDispID_->text());
    return buildConnectMethod(c);
}

classCONNECTION_METHOD dlgConnectMethod::GetConnectMethod() {
    // Closing the window counts as Cancel.
    if (exec() != QDialog::Accepted) cancelled_ = true;
    // The controls keep their contents after the dialog closes, so they can still be read here.
    // cancelled_ is never set back to false, so a second run on the same instance would still
    // report an earlier cancel.
    return currentMethod();
}

}  // namespace lumi::linktester
