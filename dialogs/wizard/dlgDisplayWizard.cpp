/*
 * Shows the wizard's window over a WizardFields object that holds the answers; the controls are
 * copies of it. A user's change runs through wire: the address and phone texts are read, the
 * field's setter runs, and sync copies the whole state back with signals blocked. Traverse asks
 * WizardNavigator for the next page and ShowFrame displays it. On page 16 the DisplayProber fills
 * the same fields and a successful search moves on by itself. Both searches run inside a click
 * handler while further clicks arrive, which is why searching_, scanning_ and closing_ are checked
 * around them.
 */
#include "dialogs/wizard/dlgDisplayWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <memory>

#include "controls/nyxInternetSuite/nyxIPBox.h"
#include "controls/nyxInternetSuite/nyxSimplePhone.h"
#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"
#include "core/controldata/ControlInterfaces.h"
#include "dialogs/shared/ControlFunction.h"
#include "dialogs/shared/modRememberPos.h"
#include "dialogs/shared/modSignCodes.h"
#include "dialogs/wizard/DisplayProber.h"
#include "dialogs/wizard/NewDisplayBuilder.h"
#include "dialogs/wizard/SoftSwitchStep.h"
#include "dialogs/wizard/WizardAnswers.h"
#include "dialogs/wizard/dlgAddMultipleIDs.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "scheduling/database/DatabaseLocation.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/SerialDevices.h"

namespace lumi {

using wizard::ListId;
using wizard::WizardNavigator;

namespace {

// Indexed by the value of ListId, so the order must follow that enumeration. A name in the wrong
// place gives a list another list's object name; a missing one leaves a null pointer at the end.
const char* const kListNames[wizard::kListCount] = {"cmbDisplayID",
                                                    "cmbPauseDelay",
                                                    "cmbTemperatureAdjust",
                                                    "cmbTimeZoneAdjust",
                                                    "cmbDisplayBrightness",
                                                    "cmbSensorMinimum",
                                                    "cmbSensorMaximum",
                                                    "cmbScheduleBrightnessLevel_1",
                                                    "cmbScheduleBrightnessLevel_2",
                                                    "cmbScheduleBrightnessLevel_3",
                                                    "cmbScheduleBrightnessLevel_4",
                                                    "cmbDefaultBrightnessLevel",
                                                    "cmbDirectPortBaudRate",
                                                    "cmbAutoBaudRates",
                                                    "cmbModemList",
                                                    "cmbPortList"};

// The captions the two search buttons go back to after a run; build gives them their first
// captions separately.
const char kSearchIdle[] = "Begin Search and Update!";
const char kIPSearchIdle[] = "Search for possible Network Display IP's";

// The picture strip at the left.
class WizardStrip : public QWidget {
  public:
    explicit WizardStrip(QWidget* parent) : QWidget(parent) {
        setObjectName("picDisplayWiz");
        setFixedWidth(96);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(20, 40, 110));
        g.setColorAt(1, QColor(70, 120, 200));
        p.fillRect(rect(), g);
        // A small display of lit dots.
        const int cols = 10, rows = 5, dot = 6;
        // Each dot takes 8 pixels with its gap, so ten columns need 80 and in a strip 96 wide the
        // first starts at (96 - 80) / 2 = 8. The black panel reaches 4 pixels beyond the dots on
        // each side.
        const int x0 = (width() - cols * (dot + 2)) / 2, y0 = 40;
        p.fillRect(x0 - 4, y0 - 4, cols * (dot + 2) + 6, rows * (dot + 2) + 6, Qt::black);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // Every third dot along a row stays dark, shifted by one per row: columns 0, 3, 6
                // and 9 in row 0, columns 2, 5 and 8 in row 1.
                const bool lit = (r + c) % 3 != 0;
                p.setBrush(lit ? QColor(255, 170, 30) : QColor(60, 40, 20));
                p.setPen(Qt::NoPen);
                p.drawEllipse(x0 + c * (dot + 2), y0 + r * (dot + 2), dot, dot);
            }
    }
};

// Up-down arrows bound to a number box: a click moves the number by 8.
QWidget* upDown(QWidget* parent, const char* name, QLineEdit* box, int bottom) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (int step : {8, -8}) {
        auto* b = new QToolButton(w);
        b->setObjectName(step > 0 ? "up" : "down");
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(18, 11);
        l->addWidget(b);
        // The box is the context object, so the connection ends with it and the lambda never holds
        // a dead pointer.
        QObject::connect(b, &QToolButton::clicked, box, [box, step, bottom] {
            // The step is added to the number as it stands, without rounding to a multiple of 8:
            // 20 becomes 28. An empty box counts as 0, so the first click up gives 8. The clamp
            // keeps the result between bottom and 10000; with bottom 8 a click down from 8 stays
            // at 8.
            const int v = static_cast<int>(Val(fromQString(box->text()))) + step;
            box->setText(QString::number(std::clamp(v, bottom, 10000)));
            // setText does not emit textEdited, the signal that wire listens to. Without this line
            // the field would keep its old number and the next sync would put it back into the
            // box.
            emit box->textEdited(box->text());
        });
    }
    return w;
}

void setRadio(QRadioButton* b, bool on) {
    // Only switches on. The other buttons of the group go off by themselves, and Qt ignores
    // switching off the chosen button of an exclusive group. Callers therefore go through a whole
    // group with one true condition among them.
    if (on) b->setChecked(true);
}

// Sets a box's text only when the logic changed it: setting it again while
// the user types would move the caret to the end and clear the undo history.
void keepText(QLineEdit* box, const QString& text) {
    if (box->text() != text) box->setText(text);
}

// Keeps a box to the characters typing lets in, also for pasted and dropped
// text: the refused characters go, the rest stays.
class TypedFilter : public QValidator {
  public:
    TypedFilter(wizard::TextBox box, QObject* parent) : QValidator(parent), box_(box) {}

    // Changes the text in place and always accepts the result, so a paste is cleaned rather than
    // rejected as a whole. The caret moves back by one for each character dropped in front of it:
    // if the letter in "12a4" is refused with the caret at 4, the text becomes "124" and the caret
    // 3.
    State validate(QString& text, int& pos) const override {
        QString kept;
        int caret = pos;
        for (int i = 0; i < text.size(); ++i) {
            // Beyond Latin-1 a character counts as a letter.
            const char16_t u = text[i].unicode();
            if (wizard::WizardFields::keyPasses(box_, u < 256 ? static_cast<char>(u) : 'A'))
                kept += text[i];
            else if (i < pos)
                --caret;
        }
        text = kept;
        pos = caret;
        return Acceptable;
    }

  private:
    wizard::TextBox box_;
};

}  // namespace

// Fills the lists from the devices of this computer; the other constructor takes whatever device
// names the caller gives.
dlgDisplayWizard::dlgDisplayWizard(QWidget* parent)
    : dlgDisplayWizard(installedDevices(), parent) {}

// The order matters. build creates the widgets that the validators, the connections and the
// callbacks point at, and also finder_, which the network scan needs. The prober works on trans_
// and fields_, so both exist before it. At the end sync shows the default answers; the remembered
// ones are loaded later, when the window is first shown.
dlgDisplayWizard::dlgDisplayWizard(const std::vector<std::string>& devices, QWidget* parent)
    : QDialog(parent), fields_(devices), trans_(std::make_unique<nyxDispTrans>()) {
    setObjectName("dlgDisplayWizard");
    setWindowTitle("New Display Wizard");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    trans_->setObjectName("nyxDispTrans1");
    build();
    const std::pair<QLineEdit*, wizard::TextBox> filtered[] = {
        {txtWidth_, wizard::TextBox::Width},
        {txtHeight_, wizard::TextBox::Height},
        {txtGetDispID_, wizard::TextBox::GetDispId},
        {txtSocketPort_, wizard::TextBox::SocketPort},
        {txtNameOfDisplay_, wizard::TextBox::Name}};
    // The box is the parent of its validator and deletes it.
    for (const auto& [box, kind] : filtered) box->setValidator(new TypedFilter(kind, box));
    wire();
    // The prober reports through these callbacks and so needs no knowledge of the widgets. They
    // capture this, and the prober belongs to the dialog.
    wizard::ProbeView view;
    view.status = [this](const std::string& t) { lblGetInfoStatus_->setText(toQString(t)); };
    view.connectionMethod = [this](const std::string& t) {
        lblConnectionMethod_->setText(toQString(t));
    };
    view.connectionColour = [this](wizard::LabelColour c) {
        // Any colour other than red and green clears the style sheet, which brings back the normal
        // text colour.
        lblConnectionMethod_->setStyleSheet(c == wizard::LabelColour::Red ? "color: rgb(255,0,0);"
                                            : c == wizard::LabelColour::Green
                                                ? "color: rgb(50,200,50);"
                                                : "");
    };
    view.connectionBold = [this](bool b) {
        QFont f = lblConnectionMethod_->font();
        f.setBold(b);
        lblConnectionMethod_->setFont(f);
    };
    view.progress = [this](int v) { prgDisplayIdentify_->setValue(v); };
    view.idFound = [this](const std::string& t) {
        // Both the field and the label are set here, because sync does not copy idFoundText into
        // its label.
        fields_.idFoundText = t;
        lblSignIdFINISH_->setText(toQString(t));
    };
    prober_ = std::make_unique<wizard::DisplayProber>(*trans_, fields_, view);
    scan_ = std::make_unique<wizard::NetworkScan>(*finder_);
    connect(scan_.get(), &wizard::NetworkScan::scanning, lblWorkingIpSearch_, &QLabel::setText);
    connect(scan_.get(), &wizard::NetworkScan::rowAdded, this, [this](int i) {
        const wizard::ScanRow& r = scan_->rows()[static_cast<std::size_t>(i)];
        auto* item = new QTreeWidgetItem(lstIPMAC_);
        item->setText(0, toQString(r.address));
        item->setText(1, toQString(r.hardware));
        item->setText(2, toQString(r.error));
        // The error column is widened only once a row has an error to show.
        if (!r.error.empty()) lstIPMAC_->setColumnWidth(2, 200);
    });

    // Form_Load
    RestoreFormPosition(*this);
    // The base address is no wizard field and sync never touches it, so it is set directly, from
    // the finder's own base address.
    nyxBaseIP_->IPText(finder_->MyBaseAddress());
    sync();
    // One call right away, since the timer's first signal comes a second later and the label would
    // show its placeholder until then.
    tick();
}

// The body runs before the members and child widgets are destroyed, so the finder and the prober
// can still be told to stop.
dlgDisplayWizard::~dlgDisplayWizard() {
    finder_->CancelSearch(true);
    prober_->requestStop();
}

// The stack numbers its pages in the order they are added, and n only goes into the object name.
// The calls must therefore come in page order from 0 to 18. The result is the group box that the
// controls go into, not the page widget around it.
QWidget* dlgDisplayWizard::page(int n, const char* frameName, const char* caption,
                                QGroupBox** frame) {
    auto* p = new QWidget(tabDispWizard_);
    p->setObjectName(QString("tab%1").arg(n));
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(caption, p);
    box->setObjectName(frameName);
    l->addWidget(box);
    tabDispWizard_->addWidget(p);
    if (frame) *frame = box;
    return box;
}

// Creates the widgets page by page and connects almost nothing; wire does that afterwards, so the
// texts and states set here run no reaction. The numbered blocks must keep their order, as the
// stack takes its page numbers from it.
void dlgDisplayWizard::build() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new WizardStrip(this));
    auto* right = new QVBoxLayout;
    right->setContentsMargins(8, 8, 8, 8);
    outer->addLayout(right, 1);

    lblDisplayWizardInfo_ = new QLabel("Display Help Information", this);
    lblDisplayWizardInfo_->setObjectName("lblDisplayWizardInfo");
    lblDisplayWizardInfo_->setWordWrap(true);
    lblDisplayWizardInfo_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblDisplayWizardInfo_->setFixedHeight(64);
    lblDisplayWizardInfo_->setFrameShape(QFrame::StyledPanel);
    right->addWidget(lblDisplayWizardInfo_);

    tabDispWizard_ = new QStackedWidget(this);
    tabDispWizard_->setObjectName("tabDispWizard");
    right->addWidget(tabDispWizard_, 1);

    // Also enters the list in lists_, where wire and sync reach all sixteen by index without a
    // null test. A ListId without a combo call here would crash both.
    auto combo = [this](ListId id, QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setObjectName(kListNames[static_cast<int>(id)]);
        lists_[static_cast<std::size_t>(id)] = c;
        return c;
    };
    auto radio = [](const char* name, const char* text, QWidget* parent) {
        auto* r = new QRadioButton(text, parent);
        r->setObjectName(name);
        return r;
    };
    auto check = [](const char* name, const char* text, QWidget* parent) {
        auto* c = new QCheckBox(text, parent);
        c->setObjectName(name);
        return c;
    };
    auto edit = [this](const char* name, QWidget* parent, int maxLength = 32767) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        // The dialog's eventFilter does the key check and the work on losing the focus, so a box
        // made without this helper gets neither.
        e->installEventFilter(this);
        return e;
    };
    auto label = [](const char* text, QWidget* parent, const char* name = nullptr) {
        auto* l = new QLabel(text, parent);
        if (name) l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };

    // 0: how to start
    {
        QWidget* f = page(0, "fraHowShouldIStart", "");
        auto* l = new QVBoxLayout(f);
        optEnterdataManually_ = radio("optEnterdataManually", "Enter Data Manually", f);
        optAttempToGetInfo_ = radio("optAttempToGetInfo", "Attempt to Get Info From Display", f);
        l->addStretch();
        l->addWidget(optEnterdataManually_);
        l->addWidget(optAttempToGetInfo_);
        l->addStretch();
    }
    // 1: size and colour
    {
        QWidget* f = page(1, "fraDisplaySize", "Display Size(Pixels)");
        auto* g = new QGridLayout(f);
        txtWidth_ = edit("txtWidth", f);
        txtHeight_ = edit("txtHeight", f);
        g->addWidget(label("Width:", f), 0, 0);
        g->addWidget(txtWidth_, 0, 1);
        // The width may go down to 0 by the arrows, the height only to 8.
        g->addWidget(upDown(f, "udWidth", txtWidth_, 0), 0, 2);
        g->addWidget(label("Height:", f), 1, 0);
        g->addWidget(txtHeight_, 1, 1);
        g->addWidget(upDown(f, "udHeight", txtHeight_, 8), 1, 2);
        chkDisplaySupportColor_ = check("chkDisplaySupportColor", "Display Supports Color", f);
        chkDisplaySupportShades_ =
            check("chkDisplaySupportShades", "Display Supports Shades (RZ-4)", f);
        g->addWidget(chkDisplaySupportColor_, 2, 0, 1, 4);
        g->addWidget(chkDisplaySupportShades_, 3, 0, 1, 4);
        g->setColumnStretch(3, 1);
        g->setRowStretch(4, 1);
    }
    // 2: node address
    {
        QWidget* f = page(2, "fraDisplayID", "Display ID");
        auto* g = new QGridLayout(f);
        g->addWidget(label("ID:", f), 0, 0);
        g->addWidget(combo(ListId::DisplayId, f), 0, 1);
        auto* multiple = new QPushButton("Multiple ID's", f);
        multiple->setObjectName("cmdMultipleIDS");
        multiple->setAutoDefault(false);
        connect(multiple, &QPushButton::clicked, this, [this] {
            trappedVoid("cmdMultipleIDS_Click", [&] {
                // The typed phone number and address are taken first, because the sync at the end
                // would otherwise overwrite them with the older field values.
                takeControlTexts();
                cmdMultipleIDS_Click();
                sync();
            });
        });
        g->addWidget(multiple, 1, 1);
        lstMultipleIDS_ = new QListWidget(f);
        lstMultipleIDS_->setObjectName("lstMultipleIDS");
        g->addWidget(lstMultipleIDS_, 0, 2, 3, 1);
        g->setRowStretch(2, 1);
    }
    // 3: daylight saving
    {
        QWidget* f = page(3, "fraDaylightSavings", "Daylight Savings Time");
        auto* l = new QVBoxLayout(f);
        optDaylightSavingsOn_ = radio("optDaylightSavingsOn", "On", f);
        optDaylightSavingsOff_ = radio("optDaylightSavingsOff", "Off", f);
        l->addWidget(optDaylightSavingsOn_);
        l->addWidget(optDaylightSavingsOff_);
        l->addStretch();
    }
    // 4: scroll pause (never reached)
    {
        // Built although no path leads here: leaving it out would shift the stack positions of
        // pages 5 to 18, and wire and sync expect its list.
        QWidget* f = page(4, "fraScrollPauseDelay", "Scroll Pause Delay");
        auto* g = new QGridLayout(f);
        g->addWidget(label("Pause Time:", f), 0, 0);
        g->addWidget(combo(ListId::Pause, f), 0, 1);
        g->setColumnStretch(2, 1);
        g->setRowStretch(1, 1);
    }
    // 5: temperature probe
    {
        QWidget* f = page(5, "Frame2", "Temperature Probe?");
        auto* l = new QVBoxLayout(f);
        optTempProbeYes_ = radio("optTempProbeYes", "Yes", f);
        optTempProbeNo_ = radio("optTempProbeNo", "No", f);
        auto* row = new QHBoxLayout;
        row->addWidget(optTempProbeYes_);
        row->addWidget(optTempProbeNo_);
        row->addStretch();
        l->addLayout(row);
        fraTemperatureAdjust_ = new QGroupBox("Temperature Probe Adjust", f);
        fraTemperatureAdjust_->setObjectName("fraTemperatureAdjust");
        auto* g = new QGridLayout(fraTemperatureAdjust_);
        g->addWidget(combo(ListId::Temperature, fraTemperatureAdjust_), 0, 0, 2, 1);
        g->addWidget(label("i.e Probe Reads 92F", fraTemperatureAdjust_), 0, 1);
        lblTempExampleDisplayReads_ =
            label("", fraTemperatureAdjust_, "lblTempExampleDisplayReads");
        g->addWidget(lblTempExampleDisplayReads_, 1, 1);
        l->addWidget(fraTemperatureAdjust_);
        l->addStretch();
    }
    // 6: time zone
    {
        QWidget* f = page(6, "fraTimeAdjust", "Time Zone Adjust");
        auto* g = new QGridLayout(f);
        g->addWidget(combo(ListId::TimeZone, f), 0, 0);
        lblTime_ = label("i.e 12:00 PM", f, "lblTime");
        g->addWidget(lblTime_, 0, 1);
        g->setColumnStretch(2, 1);
        g->setRowStretch(1, 1);
    }
    // 7: scrolling speed
    {
        QWidget* f = page(7, "fraScrollingTextSpeed", "Scrolling Text Speed");
        auto* l = new QVBoxLayout(f);
        optScrollSlow_ = radio("optScrollSlow", "Slow", f);
        optScrollMedium_ = radio("optScrollMedium", "Medium", f);
        optScrollFast_ = radio("optScrollFast", "Fast", f);
        for (QRadioButton* r : {optScrollSlow_, optScrollMedium_, optScrollFast_}) l->addWidget(r);
        l->addStretch();
    }
    // 8: apply options on get info
    {
        QWidget* f = page(8, "fraResetGetOnParameters", "Apply Options On Get Info");
        auto* l = new QVBoxLayout(f);
        optResetYes_ = radio("optResetYes", "Yes", f);
        optresetNo_ = radio("optresetNo", "No", f);
        l->addWidget(optResetYes_);
        l->addWidget(optresetNo_);
        l->addStretch();
    }
    // 9: light sensor and brightness
    {
        // This page holds two group boxes side by side in one column, which the page helper cannot
        // give, so it is put together by hand. It must be added to the stack before page 10 is
        // built.
        auto* p = new QWidget(tabDispWizard_);
        p->setObjectName("tab9");
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        auto* yn = new QGroupBox("Does this display have a light sensor:", p);
        yn->setObjectName("fraLightSensorYN");
        auto* ynl = new QHBoxLayout(yn);
        optLightSensorYes_ = radio("optLightSensorYes", "Yes", yn);
        optLightSensorNo_ = radio("optLightSensorNo", "No", yn);
        ynl->addWidget(optLightSensorYes_);
        ynl->addWidget(optLightSensorNo_);
        ynl->addStretch();
        auto* br = new QGroupBox("Brightness", p);
        br->setObjectName("fraBrightness");
        auto* brl = new QGridLayout(br);
        brl->addWidget(label("Display Brightness:", br), 0, 0);
        brl->addWidget(combo(ListId::Brightness, br), 0, 1);
        brl->addWidget(label("Level 10 is Max. 0 is off.", br), 1, 0, 1, 2);
        brl->setColumnStretch(2, 1);
        l->addWidget(yn);
        l->addWidget(br);
        l->addStretch();
        tabDispWizard_->addWidget(p);
    }
    // 10: brightness schedule
    {
        // The group box is kept in a member, because sync enables it only while the brightness
        // list stands on the schedule entry.
        QWidget* f =
            page(10, "fraBrightnessSchedule", "Brightness Schedule", &fraBrightnessSchedule_);
        auto* g = new QGridLayout(f);
        g->setVerticalSpacing(2);
        g->addWidget(label("Start Time", f), 0, 0);
        g->addWidget(label("Stop Time", f), 0, 1);
        g->addWidget(label("Brightness level", f), 0, 2);
        for (int k = 0; k < 4; ++k) {
            for (bool isStart : {true, false}) {
                auto* t = new QDateTimeEdit(f);
                // Slots count from 0 in the time editors and from 1 in the list names: slot 0 has
                // dtStart_0, dtStop_0 and cmbScheduleBrightnessLevel_1, all in grid row 1 under
                // the headings.
                t->setObjectName(QString(isStart ? "dtStart_%1" : "dtStop_%1").arg(k));
                t->setDisplayFormat("hh:mm AP");
                (isStart ? dtStart_ : dtStop_)[static_cast<std::size_t>(k)] = t;
                g->addWidget(t, k + 1, isStart ? 0 : 1);
            }
            // Adding k to Schedule1 works only while the four schedule values follow one another
            // in ListId.
            g->addWidget(combo(static_cast<ListId>(static_cast<int>(ListId::Schedule1) + k), f),
                         k + 1, 2);
        }
        g->addWidget(label("Default Brightness:", f), 5, 1, Qt::AlignRight);
        g->addWidget(combo(ListId::DefaultLevel, f), 5, 2);
    }
    // 11: sensor limits
    {
        QWidget* f = page(11, "fraSensorLimits", "Light Sensor Options");
        auto* g = new QGridLayout(f);
        g->addWidget(label("Sensor Brightness Limits", f), 0, 0, 1, 2);
        g->addWidget(label("Minimum:", f), 1, 0);
        g->addWidget(combo(ListId::SensorMinimum, f), 1, 1);
        g->addWidget(label("Maximum:", f), 2, 0);
        g->addWidget(combo(ListId::SensorMaximum, f), 2, 1);
        g->setColumnStretch(2, 1);
        g->setRowStretch(3, 1);
    }
    // 12: connection
    {
        QWidget* f = page(12, "fraHowToConnect_0", "This display is accessible through:");
        auto* l = new QVBoxLayout(f);
        optModem_ = radio("optModem", "Telephone Modem", f);
        optDirectConnect_ =
            radio("optDirectConnect", "Serial Cable directly into this PC (RS-232)", f);
        optLanConnect_ = radio("optLanConnect", "An IP Address", f);
        for (QRadioButton* r : {optModem_, optDirectConnect_, optLanConnect_}) l->addWidget(r);
        l->addStretch();
    }
    // 13: modem
    {
        QWidget* f = page(13, "fraModem", "Modem");
        auto* l = new QVBoxLayout(f);
        // The holder and the red label below it are alternatives: sync shows the holder when a
        // modem was found and the label when none was. Page 15 does the same for ports.
        picModemHolder_ = new QWidget(f);
        picModemHolder_->setObjectName("picModemHolder");
        auto* g = new QGridLayout(picModemHolder_);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(label("Modem To Use:", picModemHolder_), 0, 0);
        g->addWidget(combo(ListId::Modem, picModemHolder_), 0, 1);
        cmdConfigureModem_ = new QPushButton("Configure", picModemHolder_);
        cmdConfigureModem_->setObjectName("cmdConfigureModem");
        cmdConfigureModem_->setToolTip("View Modem Information");
        cmdConfigureModem_->setAutoDefault(false);
        g->addWidget(cmdConfigureModem_, 0, 2);
        nyxSimplePhone1_ = new nyxSimplePhone(picModemHolder_);
        nyxSimplePhone1_->setObjectName("nyxSimplePhone1");
        g->addWidget(nyxSimplePhone1_, 1, 1);
        g->setColumnStretch(1, 1);
        lblNoModem_ =
            label("           NO MODEMS FOUND!  PLEASE ADD ONE USING WINDOWS MODEM CONTROL PANEL!",
                  f, "lblNoModem");
        lblNoModem_->setStyleSheet("color: red; font-weight: bold;");
        l->addWidget(picModemHolder_);
        l->addWidget(lblNoModem_);
        l->addStretch();
    }
    // 14: network
    {
        QWidget* f = page(14, "fraNetwork", "Network");
        auto* g = new QGridLayout(f);
        g->setVerticalSpacing(3);
        g->addWidget(label("Enter 3 first octets of the Domain. i.e. 192.168.0", f), 0, 0, 1, 2);
        // Only the starting point for the address scan; the display's own address is entered in
        // nyxIPBox_ further down.
        nyxBaseIP_ = new nyxIPBox(f);
        nyxBaseIP_->setObjectName("nyxBaseIP");
        nyxBaseIP_->SetIPAddress("192.168.0.0");
        g->addWidget(nyxBaseIP_, 1, 0);
        cmdIPSearch_ = new QPushButton("Search For Possible Network Display IP's", f);
        cmdIPSearch_->setObjectName("cmdIPSearch");
        cmdIPSearch_->setAutoDefault(false);
        g->addWidget(cmdIPSearch_, 1, 1);
        lstIPMAC_ = new QTreeWidget(f);
        lstIPMAC_->setObjectName("lstIPMAC");
        lstIPMAC_->setHeaderLabels({"IP Address", "MAC Address", "Error"});
        lstIPMAC_->setRootIsDecorated(false);
        lstIPMAC_->setFixedHeight(62);
        g->addWidget(lstIPMAC_, 2, 0, 1, 2);
        lblWorkingIpSearch_ = label("Search Info", f, "lblWorkingIpSearch");
        g->addWidget(lblWorkingIpSearch_, 3, 0, 1, 2);
        g->addWidget(label("Please Enter the IP Address of the Display:", f), 4, 0, 1, 2);
        auto* modes = new QHBoxLayout;
        optShowIP_ = radio("optShowIP", "Enter IP", f);
        optShowFQDN_ = radio("optShowFQDN", "Enter Fully Qualified Domain Name", f);
        modes->addWidget(optShowIP_);
        modes->addWidget(optShowFQDN_);
        modes->addStretch();
        g->addLayout(modes, 5, 0, 1, 2);
        nyxIPBox_ = new nyxIPBox(f);
        nyxIPBox_->setObjectName("nyxIPBox");
        g->addWidget(nyxIPBox_, 6, 0);
        auto* port = new QHBoxLayout;
        port->addWidget(label("Socket Port:", f));
        // Five characters are enough for the highest port accepted, 32000.
        txtSocketPort_ = edit("txtSocketPort", f, 5);
        txtSocketPort_->setFixedWidth(60);
        port->addWidget(txtSocketPort_);
        port->addStretch();
        g->addLayout(port, 6, 1);
    }
    // 15: serial port
    {
        QWidget* f = page(15, "fraSerial", "Serial Port");
        auto* l = new QVBoxLayout(f);
        picPortHolder_ = new QWidget(f);
        picPortHolder_->setObjectName("picPortHolder");
        auto* g = new QGridLayout(picPortHolder_);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(label("Port Display Is Connected to:", picPortHolder_), 0, 0);
        g->addWidget(combo(ListId::Port, picPortHolder_), 0, 1);
        g->addWidget(label("Port Baud Rate:", picPortHolder_), 1, 0);
        g->addWidget(combo(ListId::Baud, picPortHolder_), 1, 1);
        chkIDontKnowMyPort_ =
            check("chkIDontKnowMyPort", "I don't know this information, please search for me.",
                  picPortHolder_);
        g->addWidget(chkIDontKnowMyPort_, 2, 0, 1, 2);
        g->setColumnStretch(1, 1);
        // Never shown, but created so that its place in lists_ is filled.
        combo(ListId::AutoBaud, f)->hide();
        lblNoPortFound_ = label(
            "           NO PORTS FOUND!       PLEASE ADD ONE USING WINDOWS MODEM CONTROL PANEL!", f,
            "lblNoPortFound");
        lblNoPortFound_->setStyleSheet("color: red; font-weight: bold;");
        l->addWidget(picPortHolder_);
        l->addWidget(lblNoPortFound_);
        l->addStretch();
    }
    // 16: identification
    {
        QWidget* f = page(16, "fraGetInfo", "Identify Display");
        auto* g = new QGridLayout(f);
        lblGetInfoDispID_ = label("Display ID:", f, "lblGetInfoDispID");
        // Three characters are enough for the highest node address, 200.
        txtGetDispID_ = edit("txtGetDispID", f, 3);
        txtGetDispID_->setFixedWidth(50);
        g->addWidget(lblGetInfoDispID_, 0, 0);
        g->addWidget(txtGetDispID_, 0, 1);
        lblDoYouKnowID_ = label("Do you know the Display ID?", f, "lblDoYouKnowID");
        picDoYouKnowTheDisplayID_ = new QWidget(f);
        picDoYouKnowTheDisplayID_->setObjectName("picDoYouKnowTheDisplayID");
        auto* yn = new QHBoxLayout(picDoYouKnowTheDisplayID_);
        yn->setContentsMargins(0, 0, 0, 0);
        optGetInfoKnowIDYes_ = radio("optGetInfoKnowIDYes", "Yes", picDoYouKnowTheDisplayID_);
        optGetInfoKnowIDNo_ = radio("optGetInfoKnowIDNo", "No", picDoYouKnowTheDisplayID_);
        yn->addWidget(optGetInfoKnowIDYes_);
        yn->addWidget(optGetInfoKnowIDNo_);
        g->addWidget(lblDoYouKnowID_, 1, 0);
        g->addWidget(picDoYouKnowTheDisplayID_, 1, 1, 1, 2);
        // The question about the ID stays hidden until a first search has ended;
        // cmdBeginSearch_Click shows it from then on.
        lblDoYouKnowID_->hide();
        picDoYouKnowTheDisplayID_->hide();
        cmdBeginSearch_ = new QPushButton("Begin Search And Update", f);
        cmdBeginSearch_->setObjectName("cmdBeginSearch");
        cmdBeginSearch_->setAutoDefault(false);
        g->addWidget(cmdBeginSearch_, 2, 0, 1, 3);
        prgDisplayIdentify_ = new QProgressBar(f);
        prgDisplayIdentify_->setObjectName("prgDisplayIdentify");
        prgDisplayIdentify_->setRange(0, 200);
        prgDisplayIdentify_->setTextVisible(false);
        prgDisplayIdentify_->hide();
        g->addWidget(prgDisplayIdentify_, 3, 0, 1, 3);
        lblConnectionMethod_ = label("Connection Method:", f, "lblConnectionMethod");
        g->addWidget(lblConnectionMethod_, 4, 0, 1, 3);
        lblGetInfoStatus_ = label("Status: Nominal", f, "lblGetInfoStatus");
        g->addWidget(lblGetInfoStatus_, 5, 0, 1, 3);
        g->setColumnStretch(2, 1);
        g->setRowStretch(6, 1);
    }
    // 17: name and finish
    {
        QWidget* f = page(17, "fraFinish", "Finish");
        auto* g = new QGridLayout(f);
        g->addWidget(label("Please choose display name:", f), 0, 0);
        txtNameOfDisplay_ = edit("txtNameOfDisplay", f, 50);
        g->addWidget(txtNameOfDisplay_, 0, 1);
        g->addWidget(label("This display is of the type:", f), 1, 0);
        txtTypeOfDisplay_ = edit("txtTypeOfDisplay", f);
        txtTypeOfDisplay_->setReadOnly(true);
        g->addWidget(txtTypeOfDisplay_, 1, 1);
        lblSignIdFINISH_ = label("The display ID found was: ", f, "lblSignIdFINISH");
        g->addWidget(lblSignIdFINISH_, 2, 0, 1, 2);
        chkDisplaySupportColorAuto_ =
            check("chkDisplaySupportColorAuto", "Display Supports Color", f);
        g->addWidget(chkDisplaySupportColorAuto_, 3, 0, 1, 2);
        chkPCScheduler_ = check("chkPCScheduler", "Enable for PC Scheduler", f);
        g->addWidget(chkPCScheduler_, 4, 0, 1, 2);
        g->setRowStretch(5, 1);
    }
    // 18: size of a soft-switch board
    {
        QWidget* f = page(18, "Frame1", "Display Size(Pixels)");
        auto* g = new QGridLayout(f);
        // Made without the edit helper, so these two boxes have no key filter and no rounding to a
        // multiple of 8 when the focus leaves. Their numbers are copied over the normal size when
        // Next leaves this page.
        txtZ2Width_ = new QLineEdit(f);
        txtZ2Width_->setObjectName("txtZ2Width");
        txtZ2Height_ = new QLineEdit(f);
        txtZ2Height_->setObjectName("txtZ2Height");
        g->addWidget(label("Width:", f), 0, 0);
        g->addWidget(txtZ2Width_, 0, 1);
        g->addWidget(upDown(f, "UpDownZ2Width", txtZ2Width_, 0), 0, 2);
        g->addWidget(label("Height:", f), 1, 0);
        g->addWidget(txtZ2Height_, 1, 1);
        g->addWidget(upDown(f, "UpDownZ2Height", txtZ2Height_, 8), 1, 2);
        g->setColumnStretch(3, 1);
        g->setRowStretch(2, 1);
    }
    for (QLineEdit* e : {txtWidth_, txtHeight_, txtZ2Width_, txtZ2Height_}) e->setFixedWidth(70);

    // Buttons under a line
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    right->addWidget(line);
    auto* buttons = new QHBoxLayout;
    cmdCancelButton_ = new QPushButton("Cancel", this);
    cmdCancelButton_->setObjectName("cmdCancelButton");
    cmdPrev_ = new QPushButton("<< Back", this);
    cmdPrev_->setObjectName("cmdPrev");
    cmdNext_ = new QPushButton("Next >>", this);
    cmdNext_->setObjectName("cmdNext");
    cmdFinish_ = new QPushButton("Finish", this);
    cmdFinish_->setObjectName("cmdFinish");
    // With auto-default on, Return would click whichever of these buttons has the focus. Off, it
    // is left to keyPressEvent, which gives it to Finish alone.
    for (QPushButton* b : {cmdCancelButton_, cmdPrev_, cmdNext_, cmdFinish_})
        b->setAutoDefault(false);
    cmdFinish_->setDefault(true);
    // Keys for the buttons that keep their captions: Alt+B, Alt+N, Alt+F.
    cmdPrev_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    cmdNext_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_N));
    cmdFinish_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F));
    cmdPrev_->setEnabled(false);
    cmdFinish_->setEnabled(false);
    buttons->addWidget(cmdCancelButton_);
    buttons->addStretch();
    buttons->addWidget(cmdPrev_);
    buttons->addWidget(cmdNext_);
    buttons->addWidget(cmdFinish_);
    right->addLayout(buttons);

    // A widget without a visible part in this window; as a child it is deleted with the dialog.
    finder_ = new nyxLANBoxFinder2(this);
    finder_->setObjectName("nyxLANBoxFinder");
    finder_->hide();
    tmrTimeUpdate_ = new QTimer(this);
    tmrTimeUpdate_->setObjectName("tmrTimeUpdate");
    tmrTimeUpdate_->setInterval(1000);
    // Started before its signal is connected, which loses nothing, because timeouts arrive only
    // once the event loop runs.
    tmrTimeUpdate_->start();
    setFixedSize(600, 390);
}

void dlgDisplayWizard::wire() {
    // The common frame for a user's change: read the phone and address boxes, run the body with
    // the signal's arguments, then copy the state back. The closing sync is what makes a reaction
    // visible, for instance when one answer changes another or a setter corrects the value.
    auto onUser = [this](auto* sender, auto signal, auto body) {
        connect(sender, signal, this, [this, body](auto... args) {
            trappedVoid("dlgDisplayWizard", [&] {
                takeControlTexts();  // what was typed into the address and phone boxes
                body(args...);
                sync();
            });
        });
    };
    auto onChosen = [&](QRadioButton* r, std::function<void()> body) {
        // toggled comes from both the button going off and the one coming on. Only the latter
        // acts, so a change runs one setter.
        onUser(r, &QRadioButton::toggled, [body](bool on) {
            if (on) body();
        });
    };
    using wizard::Link;
    using wizard::Speed;
    onChosen(optEnterdataManually_, [this] { fields_.manual(true); });
    onChosen(optAttempToGetInfo_, [this] { fields_.manual(false); });
    onChosen(optDaylightSavingsOn_, [this] { fields_.daylightOn(true); });
    onChosen(optDaylightSavingsOff_, [this] { fields_.daylightOn(false); });
    onChosen(optTempProbeYes_, [this] { fields_.tempProbe(true); });
    onChosen(optTempProbeNo_, [this] { fields_.tempProbe(false); });
    onChosen(optScrollSlow_, [this] { fields_.speed(Speed::Slow); });
    onChosen(optScrollMedium_, [this] { fields_.speed(Speed::Medium); });
    onChosen(optScrollFast_, [this] { fields_.speed(Speed::Fast); });
    onChosen(optResetYes_, [this] { fields_.resetYes(true); });
    onChosen(optresetNo_, [this] { fields_.resetYes(false); });
    onChosen(optLightSensorYes_, [this] { fields_.lightSensor(true); });
    onChosen(optLightSensorNo_, [this] { fields_.lightSensor(false); });
    onChosen(optModem_, [this] { fields_.link(Link::Modem); });
    onChosen(optDirectConnect_, [this] { fields_.link(Link::Direct); });
    onChosen(optLanConnect_, [this] { fields_.link(Link::Network); });
    onChosen(optGetInfoKnowIDYes_, [this] { fields_.knowIdYes(true); });
    onChosen(optGetInfoKnowIDNo_, [this] { fields_.knowIdYes(false); });
    // Whether an address or a name is entered is a state of the box itself, not a wizard field.
    // clicked is used because setChecked does not emit it, so the next connection can move the
    // option without calling back into the box.
    connect(optShowFQDN_, &QRadioButton::clicked, this, [this] { nyxIPBox_->ShowFQDN(true); });
    connect(optShowIP_, &QRadioButton::clicked, this, [this] { nyxIPBox_->ShowFQDN(false); });
    connect(nyxIPBox_, &nyxIPBox::FQDNChanged, this,
            [this] { (nyxIPBox_->ShowFQDN() ? optShowFQDN_ : optShowIP_)->setChecked(true); });

    // clicked comes from a user's action and not from setChecked, so sync can set the check boxes
    // without running the setters.
    onUser(chkDisplaySupportColor_, &QCheckBox::clicked, [this](bool on) { fields_.color(on); });
    onUser(chkDisplaySupportShades_, &QCheckBox::clicked, [this](bool on) { fields_.shades(on); });
    onUser(chkDisplaySupportColorAuto_, &QCheckBox::clicked,
           [this](bool on) { fields_.colorAuto(on); });
    onUser(chkPCScheduler_, &QCheckBox::clicked, [this](bool on) { fields_.pcScheduler(on); });
    onUser(chkIDontKnowMyPort_, &QCheckBox::clicked, [this](bool on) { fields_.dontKnowPort(on); });

    for (int i = 0; i < wizard::kListCount; ++i) {
        const auto id = static_cast<ListId>(i);
        // currentIndexChanged also comes when code changes the list. The index is passed on as it
        // is, since sync keeps the entries of control and field in the same order.
        onUser(lists_[static_cast<std::size_t>(i)], &QComboBox::currentIndexChanged,
               [this, id](int index) { fields_.select(id, index); });
    }
    auto text = [&](QLineEdit* e, std::string wizard::WizardFields::*field) {
        // textEdited is not emitted by setText, so only typing and the up-down arrows reach the
        // field.
        onUser(e, &QLineEdit::textEdited,
               [this, field](const QString& t) { fields_.*field = fromQString(t); });
    };
    text(txtWidth_, &wizard::WizardFields::width);
    text(txtHeight_, &wizard::WizardFields::height);
    text(txtZ2Width_, &wizard::WizardFields::z2Width);
    text(txtZ2Height_, &wizard::WizardFields::z2Height);
    text(txtSocketPort_, &wizard::WizardFields::socketPort);
    text(txtNameOfDisplay_, &wizard::WizardFields::name);
    // This one needs the setter, which holds the number within 1 to 200; when it changes the text,
    // the sync afterwards puts the corrected one into the box.
    onUser(txtGetDispID_, &QLineEdit::textEdited,
           [this](const QString& t) { fields_.getDispId(fromQString(t)); });
    for (int k = 0; k < 4; ++k) {
        // Setting one time can move others through the schedule time chain. The sync that follows
        // shows all eight.
        onUser(dtStart_[static_cast<std::size_t>(k)], &QDateTimeEdit::dateTimeChanged,
               [this, k](const QDateTime& t) { fields_.start(k, t); });
        onUser(dtStop_[static_cast<std::size_t>(k)], &QDateTimeEdit::dateTimeChanged,
               [this, k](const QDateTime& t) { fields_.stop(k, t); });
    }
    // The clicked row's address is stored after the address box was read, so it wins over what was
    // typed there, and sync then copies it into the box.
    onUser(lstIPMAC_, &QTreeWidget::itemClicked,
           [this](QTreeWidgetItem* item, int) { fields_.ipAddress = fromQString(item->text(0)); });

    // The buttons from here on are connected without the common frame: their handlers read the
    // boxes and sync where they need it, and some of them close the window.
    connect(cmdNext_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdNext_Click", [&] { Traverse(true); }); });
    connect(cmdPrev_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdPrev_Click", [&] { Traverse(false); }); });
    // The same way out as Esc, so closing is handled in one place.
    connect(cmdCancelButton_, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdFinish_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdFinish_Click", [&] { cmdFinish_Click(); }); });
    connect(cmdBeginSearch_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdBeginSearch_Click", [&] { cmdBeginSearch_Click(); }); });
    connect(cmdIPSearch_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdIPSearch_Click", [&] { cmdIPSearch_Click(); }); });
    connect(cmdConfigureModem_, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdConfigureModem_Click", [&] { cmdConfigureModem_Click(); }); });
    connect(tmrTimeUpdate_, &QTimer::timeout, this,
            [this] { trappedVoid("tmrTimeUpdate_Timer", [&] { tick(); }); });
}

// Copies every field into its control, whatever has changed, so a caller need not know which
// answers a reaction touched. Text still waiting in the phone and address boxes is lost unless
// takeControlTexts ran before.
void dlgDisplayWizard::sync() {
    std::vector<QSignalBlocker> blockers;
    // Child widgets at all depths stay silent until the function returns. Without this, setting a
    // list or a time would emit its change signal, run a setter and call sync again from inside
    // itself. Each blocker puts back the state it found, so a nested call does not unblock too
    // early.
    for (QObject* o : findChildren<QWidget*>()) blockers.emplace_back(o);
    using wizard::Link;
    using wizard::Speed;
    setRadio(optEnterdataManually_, fields_.manual());
    setRadio(optAttempToGetInfo_, !fields_.manual());
    keepText(txtWidth_, toQString(fields_.width));
    keepText(txtHeight_, toQString(fields_.height));
    keepText(txtZ2Width_, toQString(fields_.z2Width));
    keepText(txtZ2Height_, toQString(fields_.z2Height));
    chkDisplaySupportColor_->setChecked(fields_.color());
    chkDisplaySupportShades_->setChecked(fields_.shades());
    for (int i = 0; i < wizard::kListCount; ++i) {
        QComboBox* c = lists_[static_cast<std::size_t>(i)];
        const wizard::PickList& l = fields_.list(static_cast<ListId>(i));
        // A list is refilled only when its number of entries or a caption differs. This keeps an
        // unchanged drop-down list intact while the user works in it. Item values are not
        // compared, since wire passes on just the index.
        bool same = c->count() == l.count();
        for (int k = 0; same && k < l.count(); ++k)
            same = fromQString(c->itemText(k)) == l.captionAt(k);
        if (!same) {
            c->clear();
            for (const wizard::PickEntry& e : l.entries())
                c->addItem(toQString(e.caption), e.value);
        }
        // Index -1 leaves the list without a selection, as in the field.
        c->setCurrentIndex(l.index());
    }
    lstMultipleIDS_->clear();
    for (const std::string& id : fields_.multipleIds) lstMultipleIDS_->addItem(toQString(id));
    setRadio(optDaylightSavingsOn_, fields_.daylightOn());
    setRadio(optDaylightSavingsOff_, !fields_.daylightOn());
    setRadio(optTempProbeYes_, fields_.tempProbe());
    setRadio(optTempProbeNo_, !fields_.tempProbe());
    fraTemperatureAdjust_->setVisible(fields_.tempFrameVisible());
    lblTempExampleDisplayReads_->setText(toQString(fields_.temperatureExample()));
    setRadio(optScrollSlow_, fields_.speed() == Speed::Slow);
    setRadio(optScrollMedium_, fields_.speed() == Speed::Medium);
    setRadio(optScrollFast_, fields_.speed() == Speed::Fast);
    setRadio(optResetYes_, fields_.resetYes());
    setRadio(optresetNo_, !fields_.resetYes());
    setRadio(optLightSensorYes_, fields_.lightSensor());
    setRadio(optLightSensorNo_, !fields_.lightSensor());
    fraBrightnessSchedule_->setEnabled(fields_.scheduleEnabled());
    for (std::size_t k = 0; k < 4; ++k) {
        // Also writes back times that the chain has moved, not only the one the user changed.
        dtStart_[k]->setDateTime(fields_.start(static_cast<int>(k)));
        dtStop_[k]->setDateTime(fields_.stop(static_cast<int>(k)));
    }
    setRadio(optModem_, fields_.link() == Link::Modem);
    setRadio(optDirectConnect_, fields_.link() == Link::Direct);
    setRadio(optLanConnect_, fields_.link() == Link::Network);
    picModemHolder_->setVisible(fields_.modemFound());
    lblNoModem_->setVisible(!fields_.modemFound());
    picPortHolder_->setVisible(fields_.portFound());
    lblNoPortFound_->setVisible(!fields_.portFound());
    cmdConfigureModem_->setEnabled(fields_.configureEnabled());
    // When takeControlTexts has just run, the box and the field differ only if the logic gave a
    // new number, and only then is the box written.
    if (nyxSimplePhone1_->GetPhoneNumber() != fields_.phone)
        nyxSimplePhone1_->SetPhoneNumber(fields_.phone);
    if (nyxIPBox_->GetIPAddress() != fields_.ipAddress) {
        nyxIPBox_->SetIPAddress(fields_.ipAddress);
        (nyxIPBox_->ShowFQDN() ? optShowFQDN_ : optShowIP_)->setChecked(true);
    }
    // No field holds this choice, so on the first call neither option is on, and entering an
    // address becomes the default.
    if (!optShowFQDN_->isChecked() && !optShowIP_->isChecked()) optShowIP_->setChecked(true);
    keepText(txtSocketPort_, toQString(fields_.socketPort));
    chkIDontKnowMyPort_->setChecked(fields_.dontKnowPort());
    // While the port is unknown, the port and its speed are left to the search and cannot be
    // chosen.
    lists_[static_cast<std::size_t>(ListId::Port)]->setEnabled(fields_.portListsEnabled());
    lists_[static_cast<std::size_t>(ListId::Baud)]->setEnabled(fields_.portListsEnabled());
    keepText(txtGetDispID_, toQString(fields_.getDispId()));
    setRadio(optGetInfoKnowIDYes_, fields_.knowIdYes());
    setRadio(optGetInfoKnowIDNo_, !fields_.knowIdYes());
    keepText(txtNameOfDisplay_, toQString(fields_.name));
    keepText(txtTypeOfDisplay_, toQString(fields_.typeText));
    chkDisplaySupportColorAuto_->setChecked(fields_.colorAuto());
    chkPCScheduler_->setChecked(fields_.pcScheduler());
    chkPCScheduler_->setVisible(fields_.pcSchedulerOffered());
}

// These two boxes are not connected to their fields, which therefore lag behind until this runs.
// It has to come before a sync and before the fields are used for saving, searching or changing
// the page.
void dlgDisplayWizard::takeControlTexts() {
    fields_.phone = nyxSimplePhone1_->GetPhoneNumber();
    fields_.ipAddress = nyxIPBox_->GetIPAddress();
}

// The position in the stack is the wizard's page number, because build adds the pages in that
// order.
int dlgDisplayWizard::currentPage() const { return tabDispWizard_->currentIndex(); }

bool dlgDisplayWizard::StopSearch() const { return prober_->stopRequested(); }

// Sets the buttons before looking for the focus, because whether Next can take it depends on its
// new state. A click handler that wants other button states has to set them after this call.
void dlgDisplayWizard::ShowFrame(int theFrame) {
    const wizard::ButtonStates b = WizardNavigator::buttonsFor(theFrame, fields_.navFlags());
    cmdPrev_->setEnabled(b.back);
    cmdNext_->setEnabled(b.next);
    cmdFinish_->setEnabled(b.finish);
    // The ID found and the colour box belong to an identification. With manual entry there was
    // none, and the colour was asked on page 1.
    if (theFrame == 17) {
        lblGetInfoStatus_->clear();
        lblSignIdFINISH_->setVisible(!fields_.manual());
        chkDisplaySupportColorAuto_->setVisible(!fields_.manual());
    }
    // The page has to be the current one before the focus is set, as a widget on a hidden page
    // cannot take it at once.
    tabDispWizard_->setCurrentIndex(theFrame);
    lblDisplayWizardInfo_->setText(toQString(WizardNavigator::helpText(theFrame)));
    if (theFrame == 17) {
        cmdFinish_->setFocus();
        return;
    }
    // The page's first control takes the focus (Next on a page of text only).
    QWidget* page = tabDispWizard_->widget(theFrame);
    // Follows the window's tab order once round, starting behind the page and stopping when it
    // comes back to it. An unknown page number gives no widget and the loop does not run.
    for (QWidget* w = page ? page->nextInFocusChain() : nullptr; w && w != page;
         w = w->nextInFocusChain()) {
        // The chain runs through the whole window, so controls of other pages and the buttons
        // below are passed over.
        if (!page->isAncestorOf(w)) continue;
        // isVisibleTo asks about the page rather than the screen, so it also works while the
        // dialog itself is not visible yet.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page)) {
            // In a group of options the chosen one, as Tab would reach it.
            if (auto* option = qobject_cast<QRadioButton*>(w); option && !option->isChecked())
                for (QRadioButton* o : option->parentWidget()->findChildren<QRadioButton*>(
                         QString(), Qt::FindDirectChildrenOnly))
                    if (o->isChecked() && o->isEnabled() && o->isVisibleTo(page)) w = o;
            // As Tab would: a line of text comes with its text selected, so
            // that what the user types replaces it.
            w->setFocus(Qt::TabFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(w)) line->selectAll();
            return;
        }
    }
    // Reached when the page offers nothing to focus. On page 13 without a modem Next is disabled
    // as well, and no focus is set here.
    if (cmdNext_->isEnabled()) cmdNext_->setFocus(Qt::OtherFocusReason);
}

// Moves one page in either direction. The flags are taken fresh from the answers on each call, so
// a changed answer alters the path from the current page on.
void dlgDisplayWizard::Traverse(bool Forward) {
    takeControlTexts();
    const int from = currentPage();
    const wizard::NavFlags flags = fields_.navFlags();
    const int to = Forward ? WizardNavigator::nextPage(from, flags)
                           : WizardNavigator::previousPage(from, flags);
    // A negative number means there is no page in this direction, and the window stays as it is.
    if (to < 0) return;
    // A running network scan belongs to page 14 and is stopped whichever way the user leaves it.
    if (from == 14) finder_->CancelSearch(true);
    // Only Next accepts the size typed on page 18; Back leaves width and height as they were. The
    // type text is rebuilt with the new size, so 96 and 16 end it with "(96x16)".
    if (from == 18 && Forward) {
        fields_.width = fields_.z2Width;
        fields_.height = fields_.z2Height;
        fields_.typeText = SignTypeName(toInt16(Val(fields_.typeTag))) + " (" + fields_.width +
                           "x" + fields_.height + ")";
        // Needed before page 17 appears, because ShowFrame does not copy fields and the type box
        // would still show the old text.
        sync();
    }
    ShowFrame(to);
}

void dlgDisplayWizard::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (activated_) return;
    // A window gets this event each time it is shown. The flag is set before the work starts, so
    // page 0 and the remembered answers are set up once and later shows do not overwrite what the
    // user has entered.
    activated_ = true;
    trappedVoid("Form_Activate", [&] {
        ShowFrame(0);
        CenterForm(*this);
        // The remembered answers replace the defaults only now, and the sync after it brings them
        // into the controls. Page 0 can be shown before, as its buttons do not depend on them.
        wizard::WizardAnswers::load(fields_);
        sync();
    });
}

// Serves the line edits made by the edit helper: checks keys before they arrive and acts when the
// focus comes or goes. Only a refused key is swallowed; focus events are passed on, as the box
// needs them itself.
bool dlgDisplayWizard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A box not listed below, such as the read-only type box, keeps Other.
        wizard::TextBox box = wizard::TextBox::Other;
        if (watched == txtWidth_) box = wizard::TextBox::Width;
        if (watched == txtHeight_) box = wizard::TextBox::Height;
        if (watched == txtGetDispID_) box = wizard::TextBox::GetDispId;
        if (watched == txtSocketPort_) box = wizard::TextBox::SocketPort;
        if (watched == txtNameOfDisplay_) box = wizard::TextBox::Name;
        char c = 0;
        // Ctrl, Alt and Meta make a shortcut (Ctrl+V pastes), not a typed character.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return QDialog::eventFilter(watched, event);
        // Backspace is given its character code 8, so that keyPasses can judge it like a
        // character. Arrows and other keys without text leave c at 0 and pass. So does a character
        // outside Latin-1, for which toLatin1 gives 0; the validator on the box then decides about
        // it.
        if (key->key() == Qt::Key_Backspace)
            c = 8;
        else if (key->text().size() == 1 && key->text()[0].unicode() >= 32)
            c = static_cast<char>(key->text()[0].toLatin1());
        if (c != 0 && !wizard::WizardFields::keyPasses(box, c)) return true;
    } else if (event->type() == QEvent::FocusOut) {
        trappedVoid("LostFocus", [&] {
            takeControlTexts();
            if (watched == txtWidth_ || watched == txtHeight_) {
                std::string& text = watched == txtWidth_ ? fields_.width : fields_.height;
                // Rounds down to a multiple of 8, so "100" becomes "96". Without a result the
                // typed text stays for the user to correct.
                if (auto rounded = wizard::WizardFields::sizeOnFocusLost(text)) text = *rounded;
                sync();
            } else if (watched == txtSocketPort_ &&
                       static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                // A context menu over the box takes the focus for a moment with the popup reason.
                // That is not leaving the box, so the question about the port waits until the
                // focus really goes elsewhere.
                portBoxLeft(static_cast<QFocusEvent*>(event)->reason());
            }
        });
    } else if (event->type() == QEvent::FocusIn && watched == txtSocketPort_ &&
               static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Coming back from a context menu is left out here as well. Otherwise a port changed
        // before the menu opened would count as the one in force, and leaving the box would no
        // longer ask about it.
        fields_.socketPortFocusGained();
    }
    return QDialog::eventFilter(watched, event);
}

// Runs the port rule and, if its question swallowed a click on Back, Next or Finish, carries that
// click out afterwards so the user need not press twice.
void dlgDisplayWizard::portBoxLeft(Qt::FocusReason reason) {
    // A press on a wizard button took the focus from the port: the button it
    // went to, known now (under a window manager no window has the focus
    // while the question closes, and the pointer is then over the question).
    QPushButton* button = nullptr;
    // Only a mouse press can be cut short like this; leaving the box by Tab has no button to
    // finish.
    if (reason == Qt::MouseFocusReason) {
        button = qobject_cast<QPushButton*>(QApplication::focusWidget());
        if (!button)
            for (QPushButton* b : {cmdNext_, cmdPrev_, cmdFinish_})
                if (b->isVisible() && b->rect().contains(b->mapFromGlobal(QCursor::pos())))
                    button = b;
        // A press on any button other than these three is not repeated.
        if (button != cmdNext_ && button != cmdPrev_ && button != cmdFinish_) button = nullptr;
    }
    const bool asked = fields_.socketPortFocusLost();
    // The rule may have put back another port. An entry of "5" becomes "3001" without a question,
    // and the box has to show it.
    sync();
    // The question took the press's release (the window system drops what
    // reaches a window behind a modal one): finish the press once, whatever
    // the answer, unless its own click came after all.
    if (!button || !asked) return;
    // The function has returned by the time the timer fires. The guarded pointer notices a deleted
    // button, and the flag is shared so that both lambdas can still reach it.
    QPointer<QPushButton> pressed(button);
    auto clicked = std::make_shared<bool>(false);
    const QMetaObject::Connection seen =
        connect(button, &QPushButton::clicked, this, [clicked] { *clicked = true; });
    // A delay of 0 lets events already waiting go first. If the real release arrives among them,
    // its click sets the flag and the press is not carried out a second time.
    QTimer::singleShot(0, this, [pressed, clicked, seen] {
        QObject::disconnect(seen);
        if (!pressed || *clicked) return;
        // The button never got its release and would stay drawn as pressed.
        pressed->setDown(false);
        if (pressed->isEnabled()) pressed->click();
    });
}

void dlgDisplayWizard::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (cmdFinish_->isEnabled()) cmdFinish_->click();
        // Return ends here even while Finish is disabled, so it does nothing on the earlier pages.
        // Other keys go on to QDialog, where Esc leads to reject.
        return;
    }
    QDialog::keyPressEvent(e);
}

void dlgDisplayWizard::closeEvent(QCloseEvent* e) {
    // spontaneous is true for a close that comes from the window system. Once closing_ is set the
    // event goes straight on, so the shutdown below does not run twice.
    if (e->spontaneous() && !closing_) {
        e->ignore();  // the close box does nothing
        return;
    }
    if (!closing_) {  // closed by the system
        // The same steps as in finishWindow: mark first, then stop both searches, then store the
        // position.
        closing_ = true;
        finder_->CancelSearch(true);
        prober_->requestStop();
        SaveFormPosition(*this);
    }
    QDialog::closeEvent(e);
}

void dlgDisplayWizard::reject() {
    // Closing can lead here again, and a second pass must not turn a finished wizard into a
    // cancelled one.
    if (closing_) return;
    trappedVoid("cmdCancelButton_Click", [&] { finishWindow(true); });
}

// The single way out for Cancel and Finish. closing_ is set before the searches are stopped,
// because a search still running further up the call stack returns later and looks at it before it
// touches the page. The position is stored before done hides the window.
void dlgDisplayWizard::finishWindow(bool cancelled) {
    cancelled_ = cancelled;
    closing_ = true;
    finder_->CancelSearch(true);
    prober_->requestStop();
    SaveFormPosition(*this);
    done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

// Turns the chosen address or list into text, lets the dialog edit it and reads it back. Cancel
// leaves the text unchanged, so the same answer is then read in again.
void dlgDisplayWizard::cmdMultipleIDS_Click() {
    std::string ids = wizard::NewDisplayBuilder::displayIds(fields_);
    dlgAddMultipleIDs::GetIDs(ids, this);
    ListBoxData list;
    // The chooser stands in for the address list: it knows how many entries there are and receives
    // the position that fits the text.
    IdChooserData chooser(fields_.list(ListId::DisplayId).count());
    SetMultipleIDsFromString(ids, list, &chooser);
    fields_.multipleIds.clear();
    for (const ListBoxData::Item& item : list.items()) fields_.multipleIds.push_back(item.text);
    // Goes through select, so the list's reaction runs as for a user's choice; the caller syncs
    // afterwards.
    fields_.select(ListId::DisplayId, chooser.ListIndex());
}

void dlgDisplayWizard::cmdConfigureModem_Click() {
    const std::string device = fields_.list(ListId::Modem).caption();
    // The line speed the modem link opens with (its record carries none: 9600),
    // not the direct port's speed chosen on another page.
    wizard::WizardFields modem = fields_;
    modem.link(wizard::Link::Modem);
    const double speed = Val(wizard::NewDisplayBuilder::connectionFromFields(modem).BaudRate());
    // The range is tested while the speed is still a double, so no number too large for an int is
    // converted. "19200" stays 19200; an empty text counts as 0 and gives 9600.
    const int line = speed >= 300 && speed <= 4000000 ? static_cast<int>(speed) : 9600;
    MsgBox("Modem: " + device + "\nLine: " + std::to_string(line) + ",N,8,1",
           vbOKOnly + vbInformation, "Modem Information");
}

// One button starts and cancels the search. The first click stays inside search while events are
// still handled, so a second click enters this function again, asks for the stop and returns. The
// first call then continues behind search and restores the page.
void dlgDisplayWizard::cmdBeginSearch_Click() {
    cmdPrev_->setEnabled(false);
    cmdNext_->setEnabled(false);
    cmdFinish_->setEnabled(false);
    takeControlTexts();
    if (searching_) {
        // The prober and the transmission object it works with are told separately.
        prober_->requestStop();
        trans_->UserAbort();
        lblGetInfoDispID_->hide();
        txtGetDispID_->hide();
        picDoYouKnowTheDisplayID_->hide();
        lblDoYouKnowID_->hide();
        cmdBeginSearch_->setText(kSearchIdle);
        prgDisplayIdentify_->hide();
        for (QWidget* w :
             {static_cast<QWidget*>(picDoYouKnowTheDisplayID_),
              static_cast<QWidget*>(lblDoYouKnowID_), static_cast<QWidget*>(lblGetInfoDispID_),
              static_cast<QWidget*>(txtGetDispID_)})
            w->show();
        // Only Back comes on again here. searching_ stays set until the outer call returns from
        // search, so further clicks are still taken as a cancel and no second search starts.
        cmdPrev_->setEnabled(true);
        return;
    }
    searching_ = true;
    cmdBeginSearch_->setText("Cancel");
    // The search starts from the answer "Yes", whichever option was chosen before, and sync shows
    // it.
    fields_.knowIdYes(true);
    sync();
    lblGetInfoDispID_->hide();
    txtGetDispID_->hide();
    picDoYouKnowTheDisplayID_->hide();
    lblDoYouKnowID_->hide();
    prgDisplayIdentify_->show();
    // Returns only when the search has ended, failed or been stopped. Meanwhile the user may have
    // cancelled, changed the page or closed the window, so each of these is checked below.
    const bool found = prober_->search();
    searching_ = false;
    // The prober wrote the display's replies into the fields; this brings them into the controls.
    sync();
    // The wizard was finished or cancelled during the search, and its result and position are
    // already settled.
    if (closing_) return;
    cmdBeginSearch_->setText(kSearchIdle);
    prgDisplayIdentify_->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(picDoYouKnowTheDisplayID_), static_cast<QWidget*>(lblDoYouKnowID_),
          static_cast<QWidget*>(lblGetInfoDispID_), static_cast<QWidget*>(txtGetDispID_)})
        w->show();
    if (!found) {
        // Next stays off after a failure. Back leads to the connection pages and from there to
        // manual entry.
        cmdPrev_->setEnabled(true);
        return;
    }
    if (currentPage() != 16) return;  // the user left the page meanwhile
    // Page 18 follows, where the size is still to be entered: Back and Next stay on and Finish
    // off, as buttonsFor sets them.
    if (fields_.navFlags().sizeEntryNeeded()) {
        Traverse(true);
        return;
    }
    // From here the way leads to page 17, the last one, so Finish is on and Next is off.
    Traverse(true);
    cmdPrev_->setEnabled(true);
    cmdNext_->setEnabled(false);
    cmdFinish_->setEnabled(true);
}

// Works like the identification search: run stays inside this call while events are handled, and a
// second click on the button arrives in the branch below and cancels.
void dlgDisplayWizard::cmdIPSearch_Click() {
    if (scanning_) {
        scan_->cancel();
        return;
    }
    scanning_ = true;
    cmdIPSearch_->setText("Cancel");
    lblWorkingIpSearch_->setText("Beginning Search");
    const std::string base = nyxBaseIP_->GetIPAddress();
    lstIPMAC_->clear();
    lblWorkingIpSearch_->setText("Scanning: ");
    // Next is held back during the scan. Back is not, and Traverse then cancels the scan on
    // leaving the page.
    cmdNext_->setEnabled(false);
    scan_->run(base);
    scanning_ = false;
    // Closing the window also cancels the scan, and then the page needs no more updates.
    if (closing_) return;
    lblWorkingIpSearch_->setText("Done Searching");
    cmdNext_->setEnabled(true);
    cmdIPSearch_->setText(kIPSearchIdle);
}

// sync does not touch this label, so a newly chosen time difference appears with the next tick,
// within about a second.
void dlgDisplayWizard::tick() {
    lblTime_->setText(toQString(fields_.timeExample(QDateTime::currentDateTime())));
}

// Saves in a fixed order: the display first, then its entry in the scheduler's database, then the
// remembered answers, and last the soft switches. If the display cannot be stored, nothing after
// it runs and the window stays open.
void dlgDisplayWizard::cmdFinish_Click() {
    takeControlTexts();
    const wizard::SaveResult saved = wizard::NewDisplayBuilder::saveAllDisplayInfo(fields_);
    if (saved.outcome == wizard::SaveOutcome::NameRejected) {
        MsgBox("Error saving Data! Display Name must be unique!", vbOKOnly + vbInformation,
               "Display Wizard Add Display Error!");
        // The window stays on the last page, where the user can enter another name and press
        // Finish again.
        return;
    }
    if (saved.outcome == wizard::SaveOutcome::WriteFailed) return;  // the failure was shown
    // Both are needed: the box can still be checked while it is not offered and therefore hidden.
    if (fields_.pcScheduler() && fields_.pcSchedulerOffered()) {
        const DbStatus s = wizard::NewDisplayBuilder::addDisplayToSchedulerDatabase(
            saved.storedName, DatabaseLocation::configuredLocation());
        // A database that cannot be opened gets a plain message, other errors go to the error
        // report. Neither stops the wizard, because the display itself is already saved.
        if (s.kind() == DbErrorKind::OpenFailed || s.kind() == DbErrorKind::NotOpen)
            MsgBox(s.text(), vbOKOnly, "Open OLEDB");
        else if (!s.ok())
            ErrorReport::report("AddDisplayToSchedulerDatabase", 0, s.text());
    }
    wizard::WizardAnswers::save(fields_);
    // The same condition that leads to page 18, so the size entered there is known by now.
    if (fields_.navFlags().sizeEntryNeeded()) runSoftSwitchStep();
    finishWindow(false);
}

void dlgDisplayWizard::runSoftSwitchStep() {
    const wizard::SoftSwitchOutcome out = wizard::sendSoftSwitches(fields_, *trans_);
    // A refusal is only shown. The caller then closes the window as after a success, since the
    // display is stored already.
    if (out.refused) MsgBox(out.message, vbOKOnly + vbExclamation, "Display Wizard");
}

// Runs the wizard for callers that know only this class. The window lives inside the call, and its
// result is copied out before it is destroyed.
void clsFrm_Disp_Wiz::Show(std::int16_t modal) {
    cancelled_ = false;
    trappedVoid("clsFrm_Disp_Wiz.Show", [&] {
        dlgDisplayWizard window;
        if (modal == 1) {
            window.exec();
        } else {
            // With a value other than 1 the window is shown and closed again at once, as it cannot
            // outlive this function.
            window.show();
            window.close();
        }
        cancelled_ = window.Cancelled();
    });
}

}  // namespace lumi
