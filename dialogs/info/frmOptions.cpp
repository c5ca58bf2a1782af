/*
 * Builds and runs the four-tab options dialog over two models, one for the display record and one
 * for the global settings. build() creates the widgets and ties their signals to model fields, the
 * constructor then loads both models, and refresh() copies model state back into the controls.
 * User edits go into the models first, and most handlers end in refresh(), so the models hold the
 * truth and the controls mirror them. The refreshing_ flag stops that copying from being taken for
 * user input. The record is written when OK calls SaveOptions.
 */
#include "dialogs/info/frmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/nyxInternetSuite/nyxIPBox.h"
#include "controls/nyxInternetSuite/nyxSimplePhone.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/wizard/dlgAddMultipleIDs.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/ColorDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "transmission/link/SerialDevices.h"

namespace lumi {

namespace {

// The first control of `page` Tab reaches (nullptr when none).
QWidget* firstOptionsControlOf(QWidget* page) {
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // `page`, and widgets outside the page are filtered by ancestry. isVisibleTo(page) is used
    // because the constructor calls this before the dialog is shown, when plain isVisible() would
    // be false for every control.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(page))
            return w;
    // Reached for instance when the user's rights disable the page's outer frame, which makes
    // every control in it fail isEnabled(). The caller then leaves the focus where it is.
    return nullptr;
}

const char* kFrameTip = "Click Here For More Information!";

QLabel* label(const char* text, QWidget* parent = nullptr) { return new QLabel(text, parent); }

QLabel* wrapped(const char* text) {
    QLabel* l = label(text);
    l->setWordWrap(true);
    return l;
}

// The widgets are taken over by the new container once it joins a parented layout. The container
// itself has no parent, so the caller must add it to a layout that gets one. The closing stretch
// packs the widgets to the left.
QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets) l->addWidget(x);
    l->addStretch();
    return w;
}

// The pattern limits which characters can be typed, not whether they form a number: "[0-9.]*"
// accepts "1.2.3". It also accepts empty text, which matters because QLineEdit holds back
// editingFinished while its validator rejects the text, and the focus-lost checks hang on that
// signal. The validator is a child of the box and is freed with it.
QLineEdit* numberBox(const char* name, const char* pattern, int maxLength) {
    auto* e = named(new QLineEdit, name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    e->setMaxLength(maxLength);
    e->setFixedWidth(70);
    return e;
}

// The colour value has red in its lowest byte, then green, then blue. For 0xFF8000 the three steps
// give 0, 128 and 255, so the text is drawn in rgb(0,128,255). Anything above the low 24 bits is
// ignored.
QString colourCss(std::uint32_t c) {
    return QString("color: rgb(%1,%2,%3); background: #404040;")
        .arg(c & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg((c >> 16) & 0xFF);
}

}  // namespace

// Delegates with the devices found on this machine; the other constructor takes the list from its
// caller, so the dialog can be opened with any set of devices.
frmOptions::frmOptions(DisplayDatabaseClass& disp, QWidget* parent)
    : frmOptions(disp, installedDevices(), parent) {}

// The order of steps matters: rights before build(), build() before anything touches a label, and
// both loads before refresh(), which would otherwise show the models' unloaded state.
frmOptions::frmOptions(DisplayDatabaseClass& disp, const std::vector<std::string>& devices,
                       QWidget* parent)
    : QDialog(parent), disp_(disp), model_(devices) {
    setObjectName("frmOptions");
    setWindowTitle("Options - Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Must come before build(), whose last lines use the rights to enable or disable the four page
    // frames.
    rights_ = CurrentPageRights();
    build();
    CenterForm(*this);
    // The numbers 9, 3 and 1 here are the help numbers of the three "More Information" frames
    // themselves, so each help panel opens with its own text. The global text is held in global_
    // and reaches its label through refresh().
    lblDisplayHelpInformation_->setText(toQString(DisplayHelpText(9)));
    lblBrightnessMoreInformation_->setText(toQString(BrightnessHelpText(3)));
    global_.ShowGlobalHelp(1);
    runHandler("frmOptions.LoadOptions", [this] {
        model_.load(disp_);
        global_.load(librarySettings());
    });
    refresh();
    // It opens on the first page's first control, not the tab bar; Enter is OK.
    if (QWidget* first = firstOptionsControlOf(tabOptions_->widget(0)))
        first->setFocus(Qt::OtherFocusReason);
    // The timer rewrites just the clock example once a second instead of calling refresh(), so no
    // other control is touched while the user works. refresh() has already filled the label, so it
    // isn't blank before the first tick. The timer is a child of the dialog and stops with it.
    tmrTimeUpdate_ = new QTimer(this);
    tmrTimeUpdate_->setInterval(1000);
    connect(tmrTimeUpdate_, &QTimer::timeout, this,
            [this] { lblTime_->setText(toQString(model_.timeExample(QTime::currentTime()))); });
    tmrTimeUpdate_->start();
}

frmOptions::~frmOptions() = default;

// Creates the combo box for one model list and records it in combos_, from which refresh() fills
// it; the box starts empty. Each id needs its own box, since a second one would replace the first
// in the map and never be filled.
QComboBox* frmOptions::combo(const char* name, OptList id) {
    auto* c = named(new QComboBox, name);
    combos_[id] = c;
    // `activated` is sent for a user's choice and not for setCurrentIndex(), so refresh() can move
    // the index without coming back here. The row number goes straight to the model, which is
    // valid because refresh() keeps the box's rows equal to the list's entries.
    connect(c, &QComboBox::activated, this, [this, id](int i) {
        runHandler(
            "frmOptions.List_Click", [this, id, i] { (void)model_.choose(id, i); },
            [this] { refresh(); });
    });
    return c;
}

// Uses `clicked`, which setChecked() doesn't send, so refresh() can set the buttons without
// running onClick. The handler changes the model and refresh() then shows what follows from it,
// such as frames that appear or become enabled.
QRadioButton* frmOptions::option(const char* name, const char* text,
                                 std::function<void()> onClick) {
    auto* b = named(new QRadioButton(text), name);
    connect(b, &QRadioButton::clicked, this, [this, onClick] {
        runHandler("frmOptions.Option_Click", onClick, [this] { refresh(); });
    });
    return b;
}

// `page` and `help` say what a mouse press on the frame does in eventFilter(). Pages 0, 1 and 3
// take a help text number, while page 2 takes a Connection value. A negative `help` leaves the
// frame unregistered, as for the outer frame of each page.
QGroupBox* frmOptions::frame(const char* name, const char* title, int help, int page) {
    auto* g = named(new QGroupBox(title), name);
    g->setToolTip(kFrameTip);
    if (help >= 0) {
        helpOf_[g] = {page, help};
        g->installEventFilter(this);
    }
    return g;
}

// Catches presses on the frames registered by frame(), including those that a label inside passes
// up to its frame. It ends in the base class call instead of returning true, so the press still
// gets its normal handling.
bool frmOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto it = helpOf_.find(watched);
        if (it != helpOf_.end()) {
            const auto [page, n] = it->second;
            if (page == 0) lblDisplayHelpInformation_->setText(toQString(DisplayHelpText(n)));
            if (page == 1) lblBrightnessMoreInformation_->setText(toQString(BrightnessHelpText(n)));
            // The global page keeps its help text in the model, because refresh() also picks the
            // label's colour from helpAlert(). The first two pages write their labels directly.
            if (page == 3) {
                global_.ShowGlobalHelp(n);
                refresh();
            }
            if (page == 2) {  // a press on a connection frame chooses its link
                auto* frame = static_cast<QWidget*>(watched);
                // The frame of the current connection is the enabled one, so a press there
                // confirms the link already chosen. A press on another frame finds it disabled and
                // is resolved by its height on the page instead.
                if (frame->isEnabled()) {
                    model_.connection = static_cast<Connection>(n);
                    refresh();
                } else {
                    // The page gets the presses on a disabled frame.
                    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
                    // The press position is relative to the frame, while SelectConnectionAt()
                    // compares with frame positions inside fraCommSettings_, so it is mapped to
                    // that parent first.
                    SelectConnectionAt(frame->mapTo(fraCommSettings_, at).y());
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The three frames are stacked as modem, network, direct, so testing from the bottom up finds the
// lowest frame whose top edge lies above y. With tops at 10, 120 and 260, y = 150 fails the first
// test, passes the second and selects Network. A gap below a frame counts as that frame, and y = 5
// changes nothing. A new order of rows in buildCommPage() needs a new order of tests here.
void frmOptions::SelectConnectionAt(int y) {
    if (y > fraDirectConnectInfo_->y()) {
        model_.connection = Connection::Direct;
    } else if (y > fraIPInformation_->y()) {
        model_.connection = Connection::Network;
    } else if (y > fraModemInfo_->y()) {
        model_.connection = Connection::Modem;
    } else {
        return;
    }
    refresh();
}

// Creates every widget that refresh() later uses without a null check, so it has to finish before
// the first refresh(). Widgets are made without a parent and get one when their layout is
// attached, after which Qt deletes them with the dialog.
void frmOptions::build() {
    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* g = menu->addMenu("&Global");
    g->setObjectName("mnuGlobal");
    QAction* custom = g->addAction("&Define Custom Color");
    custom->setObjectName("mnuDefineCustomColor");
    connect(custom, &QAction::triggered, this, [this] { defineCustomColour(); });
    QMenu* ext = menu->addMenu("&Extended Settings");
    ext->setObjectName("mnuExtendedSettings");
    QAction* enable = ext->addAction("&Enable");
    enable->setObjectName("mnuEnable");
    // Enabling the extended settings changes just the model; the broadcast, auto play and audio
    // frames appear when refresh() asks extendedVisible().
    connect(enable, &QAction::triggered, this, [this] {
        runHandler(
            "frmOptions.mnuEnable_Click", [this] { global_.enableExtended(); },
            [this] { refresh(); });
    });
    top->setMenuBar(menu);

    tabOptions_ = named(new QTabWidget, "tabOptions");
    // The tabs stand in the order of the page numbers given to frame(): 0 display, 1 brightness, 2
    // communication, 3 global. The constructor also relies on the display page being widget 0 when
    // it sets the first focus.
    tabOptions_->addTab(buildDisplayPage(), "Display Settings");
    tabOptions_->addTab(buildBrightnessPage(), "Brightness Settings");
    tabOptions_->addTab(buildCommPage(), "Comm. Settings");
    tabOptions_->addTab(buildGlobalPage(), "Global Settings");
    tabOptions_->setCurrentIndex(0);
    top->addWidget(tabOptions_);

    auto* ok = named(new QPushButton("OK"), "cmdOK");
    auto* cancel = named(new QPushButton("Cancel"), "cmdCancel");
    // Enter presses OK, not the first button of the pages.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // When a delay box has been refused, the check is run again before closing. If the value is
    // still refused the dialog stays open with the focus sent back to the box; if the check now
    // passes, Cancel closes as usual.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (stayBox_ && delayCheck(stayBox_)) return;
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    // Disabling an outer frame disables everything inside it, and Qt keeps a child disabled under
    // a disabled parent even if setEnabled(true) is called on it. The rights therefore outweigh
    // the connection and schedule frames that refresh() enables later.
    fraDisplaySettings_->setEnabled(rights_.display);
    fraBrightnessSettings_->setEnabled(rights_.brightness);
    fraCommSettings_->setEnabled(rights_.comm);
    fraGlobalSettings_->setEnabled(rights_.global);
}

// Lays out the settings frames on the left and the help panel on the right. The help numbers
// passed to frame() select the text from DisplayHelpText(), so they must stay matched to it when
// frames are moved.
QWidget* frmOptions::buildDisplayPage() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    fraDisplaySettings_ = frame("fraDisplaySettings", "", -1, 0);
    fraDisplaySettings_->setFlat(true);
    auto* grid = new QGridLayout(fraDisplaySettings_);

    auto* size = frame("fraDisplaySize", "Display Size (Pixels)", 0, 0);
    auto* sl = new QGridLayout(size);
    txtHeight_ = numberBox("txtHeight", "[0-9]*", 5);
    txtWidth_ = numberBox("txtWidth", "[0-9]*", 5);
    udHeight_ = named(new QSpinBox, "udHeight");
    udWidth_ = named(new QSpinBox, "udWidth");
    for (QSpinBox* ud : {udHeight_, udWidth_}) {
        // Narrowed to 18 pixels, the spin box serves as a pair of arrows beside the text box,
        // which is where the number is read and typed. The range of 8 to 10000 limits stepping
        // with the arrows and not what can be typed.
        ud->setRange(8, 10000);
        ud->setFixedWidth(18);
        ud->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
    // Ties a text box and its arrows to one size string in the model. The lambda is gone after
    // build(), so the slots capture the pointers by value; `text` points into model_, a member of
    // this dialog. On leaving the box, sizeOnFocusLost() settles the typed text and refresh()
    // shows the result.
    auto sizeBox = [this](QLineEdit* box, QSpinBox* ud, std::string* text) {
        connect(box, &QLineEdit::editingFinished, this, [this, box, text] {
            *text = DisplayOptionsModel::sizeOnFocusLost(fromQString(box->text()));
            refresh();
        });
        // Each keystroke is stored as typed, with no correction and no refresh(), so half-typed
        // numbers survive and the model is current even if OK is pressed at once. `textEdited`
        // isn't sent for setText(), so refresh() doesn't trigger it.
        connect(box, &QLineEdit::textEdited, this,
                [text](const QString& t) { *text = fromQString(t); });
        // `valueChanged` is also sent when refresh() calls setValue(), and the spin box may have
        // clamped the value by then. Without the guard that clamped number would overwrite the
        // text the user typed.
        connect(ud, &QSpinBox::valueChanged, this, [this, text](int v) {
            if (refreshing_) return;
            *text = std::to_string(v);
            refresh();
        });
    };
    sizeBox(txtHeight_, udHeight_, &model_.height);
    sizeBox(txtWidth_, udWidth_, &model_.width);
    sl->addWidget(label("Height:"), 0, 0);
    sl->addWidget(row({txtHeight_, udHeight_}), 0, 1);
    sl->addWidget(label("Width:"), 1, 0);
    sl->addWidget(row({txtWidth_, udWidth_}), 1, 1);
    chkDisplaySupportColor_ =
        named(new QCheckBox("Display Supports Color"), "chkDisplaySupportColor");
    connect(chkDisplaySupportColor_, &QCheckBox::clicked, this,
            [this](bool on) { model_.colorSupport = on; });
    sl->addWidget(chkDisplaySupportColor_, 2, 0, 1, 2);
    grid->addWidget(size, 0, 0);

    auto* ids = frame("fraDisplayID", "Display ID", 1, 0);
    auto* il = new QGridLayout(ids);
    il->addWidget(label("ID:"), 0, 0);
    il->addWidget(combo("cmbDisplayID", OptList::DisplayId), 0, 1);
    lstMultipleIDS_ = named(new QListWidget, "lstMultipleIDS");
    lstMultipleIDS_->setFixedHeight(48);
    il->addWidget(lstMultipleIDS_, 1, 0, 1, 2);
    auto* multi = named(new QPushButton("Multiple ID's"), "cmdMultipleIDS");
    connect(multi, &QPushButton::clicked, this, [this] { cmdMultipleIDS_Click(); });
    il->addWidget(multi, 2, 0, 1, 2);
    grid->addWidget(ids, 0, 1);

    // This frame and the pause frame after it are hidden and disabled but still built, because
    // refresh() sets the switch buttons and fills the pause list each time. Removing the widgets
    // means removing those uses as well.
    auto* sw = frame("fraSwitchOperated", "Switch Operated", 2, 0);
    auto* swl = new QHBoxLayout(sw);
    optSwitchYes_ = option("optSwitchYes", "Yes", [this] { model_.switchOperated = true; });
    optSwitchNo_ = option("optSwitchNo", "No", [this] { model_.switchOperated = false; });
    swl->addWidget(optSwitchYes_);
    swl->addWidget(optSwitchNo_);
    sw->hide();
    sw->setEnabled(false);
    auto* pause = frame("fraScrollPauseDelay", "Scroll Pause Delay", 3, 0);
    auto* pl = new QHBoxLayout(pause);
    pl->addWidget(label("Pause Time:"));
    pl->addWidget(combo("cmbPauseDelay", OptList::Pause));
    pause->hide();
    pause->setEnabled(false);
    grid->addWidget(sw, 4, 0);
    grid->addWidget(pause, 4, 1);

    auto* temp = frame("fraTempProbe", "Temperature Probe Adjust", 4, 0);
    auto* tl = new QVBoxLayout(temp);
    optTempProbeYes_ = option("optTempProbeYes", "Yes", [this] { model_.tempProbe = true; });
    optTempProbeNo_ = option("optTempProbeNo", "No", [this] { model_.tempProbe = false; });
    tl->addWidget(row({label("Installed:"), optTempProbeYes_, optTempProbeNo_}));
    // A container of its own lets refresh() show or hide the adjustment list and its example line
    // in one call, following tempAdjustVisible().
    picTempProbeAdjust_ = named(new QWidget, "picTempProbeAdjust");
    auto* pa = new QGridLayout(picTempProbeAdjust_);
    pa->setContentsMargins(0, 0, 0, 0);
    pa->addWidget(combo("cmbTemperatureAdjust", OptList::Temperature), 0, 0);
    pa->addWidget(label("  Degrees Fahrenheit"), 0, 1);
    pa->addWidget(label("i.e Probe Reads 92F"), 1, 0);
    lblTempExampleDisplayReads_ = named(new QLabel, "lblTempExampleDisplayReads");
    pa->addWidget(lblTempExampleDisplayReads_, 1, 1);
    tl->addWidget(picTempProbeAdjust_);
    grid->addWidget(temp, 1, 0);

    auto* tz = frame("fraTimeZone", "Time Zone Adjust", 5, 0);
    auto* zl = new QVBoxLayout(tz);
    zl->addWidget(combo("cmbTimeZoneAdjust", OptList::TimeZone));
    lblTime_ = named(new QLabel, "lblTime");
    zl->addWidget(lblTime_);
    grid->addWidget(tz, 1, 1);

    auto* reset = frame("fraApplyOptions", "Apply Options On Get Info", 6, 0);
    auto* rl = new QHBoxLayout(reset);
    optResetYes_ = option("optResetYes", "Yes", [this] { model_.resetOnGetInfo = true; });
    optresetNo_ = option("optresetNo", "No", [this] { model_.resetOnGetInfo = false; });
    rl->addWidget(optResetYes_);
    rl->addWidget(optresetNo_);
    grid->addWidget(reset, 2, 0);

    auto* speed = frame("fraScrollSpeed", "Scrolling Text Speed", 7, 0);
    auto* spl = new QHBoxLayout(speed);
    optScrollSlow_ = option("optScrollSlow", "Slow", [this] { model_.speed = ScrollSpeed::Slow; });
    optScrollMedium_ =
        option("optScrollMedium", "Medium", [this] { model_.speed = ScrollSpeed::Medium; });
    optScrollFast_ = option("optScrollFast", "Fast", [this] { model_.speed = ScrollSpeed::Fast; });
    spl->addWidget(optScrollSlow_);
    spl->addWidget(optScrollMedium_);
    spl->addWidget(optScrollFast_);
    grid->addWidget(speed, 2, 1);

    auto* dst = frame("fraDaylightSavings", "Daylight Savings Time", 8, 0);
    auto* dl = new QHBoxLayout(dst);
    optDaylightSavingsOn_ =
        option("optDaylightSavingsOn", "On", [this] { model_.daylightSavings = true; });
    optDaylightSavingsOff_ =
        option("optDaylightSavingsOff", "Off", [this] { model_.daylightSavings = false; });
    dl->addWidget(optDaylightSavingsOn_);
    dl->addWidget(optDaylightSavingsOff_);
    grid->addWidget(dst, 3, 0, 1, 2);
    // Option groups of one frame exclude each other only inside it.
    for (QGroupBox* f : {sw, temp, reset, speed, dst}) (void)f;

    auto* help = frame("fraDisplayHelpInfo", "More Information", 9, 0);
    auto* hl = new QVBoxLayout(help);
    hl->addWidget(wrapped(" Click on one of the Captions to receive more information!"));
    lblDisplayHelpInformation_ = named(new QLabel("No Item Selected"), "lblDisplayHelpInformation");
    lblDisplayHelpInformation_->setWordWrap(true);
    lblDisplayHelpInformation_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    hl->addWidget(lblDisplayHelpInformation_, 1);
    help->setFixedWidth(190);
    outer->addWidget(fraDisplaySettings_, 1);
    outer->addWidget(help);
    return page;
}

// The help numbers here don't follow the order on the page: the sensor frame is 2 and the schedule
// below it is 1. They index BrightnessHelpText(), so they stay with their frames if the layout
// changes.
QWidget* frmOptions::buildBrightnessPage() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    fraBrightnessSettings_ = frame("fraBrightnessSettings", "", -1, 1);
    fraBrightnessSettings_->setFlat(true);
    auto* v = new QVBoxLayout(fraBrightnessSettings_);

    auto* b = frame("fraBrightness", "Brightness", 0, 1);
    auto* bl = new QVBoxLayout(b);
    bl->addWidget(
        row({label("Display Brightness:"), combo("cmbDisplayBrightness", OptList::Brightness)}));
    bl->addWidget(label("Level 10 is Max. 0 is off."));
    v->addWidget(b);

    auto* sensor = frame("fraLightSensor", "Light Sensor Options", 2, 1);
    auto* sl = new QVBoxLayout(sensor);
    // lightSensor(bool) sets the choice and lightSensor() without an argument reads it in
    // refresh(), which then also updates the limits row and whether the schedule can be edited.
    optLightSensorYes_ = option("optLightSensorYes", "Yes", [this] { model_.lightSensor(true); });
    optLightSensorNo_ = option("optLightSensorNo", "No", [this] { model_.lightSensor(false); });
    sl->addWidget(row(
        {label("Does this display have a light sensor:"), optLightSensorYes_, optLightSensorNo_}));
    picLightSensor_ = named(new QWidget, "picLightSensor");
    auto* pl = new QHBoxLayout(picLightSensor_);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(label("Minimum:"));
    pl->addWidget(combo("cmbSensorMinimum", OptList::SensorMinimum));
    pl->addWidget(label("Maximum:"));
    pl->addWidget(combo("cmbSensorMaximum", OptList::SensorMaximum));
    pl->addStretch();
    sl->addWidget(picLightSensor_);
    v->addWidget(sensor);

    fraBrightnessSchedule_ = frame("fraBrightnessSchedule", "Brightness Schedule", 1, 1);
    auto* g = new QGridLayout(fraBrightnessSchedule_);
    g->addWidget(label("Start"), 0, 1);
    g->addWidget(label("Stop"), 0, 2);
    g->addWidget(label("Level"), 0, 3);
    // k runs from 0 to 3 and is the period index in the model. The captions and the level list
    // names count from 1, while the time edit names count from 0: k = 2 gives "Period 3:",
    // "dtStart2" and "cmbScheduleBrightnessLevel3".
    for (int k = 0; k < 4; ++k) {
        g->addWidget(label(("Period " + std::to_string(k + 1) + ":").c_str()), k + 1, 0);
        const std::string si = "dtStart" + std::to_string(k), so = "dtStop" + std::to_string(k);
        dtStart_[k] = named(new QTimeEdit, si.c_str());
        dtStop_[k] = named(new QTimeEdit, so.c_str());
        for (QTimeEdit* t : {dtStart_[k], dtStop_[k]}) t->setDisplayFormat("hh:mm AP");
        // Unlike `clicked` and `activated`, `timeChanged` is sent for setTime() too. While
        // refresh() fills the eight time edits the guard keeps each one from writing to the model
        // and starting a refresh() inside the running one.
        connect(dtStart_[k], &QTimeEdit::timeChanged, this, [this, k](const QTime& t) {
            if (refreshing_) return;
            model_.start(k, t);
            refresh();
        });
        connect(dtStop_[k], &QTimeEdit::timeChanged, this, [this, k](const QTime& t) {
            if (refreshing_) return;
            model_.stop(k, t);
            refresh();
        });
        g->addWidget(dtStart_[k], k + 1, 1);
        g->addWidget(dtStop_[k], k + 1, 2);
        const std::string cn = "cmbScheduleBrightnessLevel" + std::to_string(k + 1);
        // The level lists are reached by adding k to Schedule1, so the enumerators for the four
        // periods must stay consecutive in OptList, in period order.
        g->addWidget(
            combo(cn.c_str(), static_cast<OptList>(static_cast<int>(OptList::Schedule1) + k)),
            k + 1, 3);
    }
    g->addWidget(label("Default Brightness:"), 5, 0, 1, 2);
    g->addWidget(combo("cmbDefaultBrightnessLevel", OptList::DefaultLevel), 5, 3);
    v->addWidget(fraBrightnessSchedule_);
    v->addStretch();

    auto* help = frame("fraBrightnessHelpInfo", "More Information", 3, 1);
    auto* hl = new QVBoxLayout(help);
    hl->addWidget(wrapped("Please click on one of the captions for more information!"));
    lblBrightnessMoreInformation_ =
        named(new QLabel("No information is available."), "lblBrightnessMoreInformation");
    lblBrightnessMoreInformation_->setWordWrap(true);
    lblBrightnessMoreInformation_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    hl->addWidget(lblBrightnessMoreInformation_, 1);
    help->setFixedWidth(190);
    outer->addWidget(fraBrightnessSettings_, 1);
    outer->addWidget(help);
    return page;
}

// Each link has an option button without text next to its frame. The three buttons share
// fraCommSettings_ as parent, which makes Qt treat them as one exclusive group, apart from the
// address kind buttons that sit in a container of their own.
QWidget* frmOptions::buildCommPage() {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    fraCommSettings_ = frame("fraCommSettings", "", -1, 2);
    fraCommSettings_->setFlat(true);
    auto* g = new QGridLayout(fraCommSettings_);
    optModemConnect_ =
        option("optModemConnect", "", [this] { model_.connection = Connection::Modem; });
    optNetworkConnect_ =
        option("optNetworkConnect", "", [this] { model_.connection = Connection::Network; });
    optDirectConnect_ =
        option("optDirectConnect", "", [this] { model_.connection = Connection::Direct; });

    // The number passed is the Connection value, not a help text number; eventFilter() casts it
    // back when the frame is pressed. The network and direct frames below do the same.
    fraModemInfo_ =
        frame("fraModemInfo", "Modem Information", static_cast<int>(Connection::Modem), 2);
    auto* ml = new QGridLayout(fraModemInfo_);
    QComboBox* modems = combo("cmbModemList", OptList::Modem);
    modems->setToolTip("Choose The Modem To Use");
    cmdConfigure_ = named(new QPushButton("Configure"), "cmdConfigure");
    cmdConfigure_->setToolTip("View Modem Information");
    connect(cmdConfigure_, &QPushButton::clicked, this, [this] {
        MsgBox("The modem " + model_.list(OptList::Modem).caption() +
                   " is set up by the system; it has no settings of its own here.",
               vbInformation, "Modem Information");
    });
    phone_ = named(new nyxSimplePhone, "nyxSimplePhone1");
    ml->addWidget(modems, 0, 0);
    ml->addWidget(cmdConfigure_, 0, 1);
    ml->addWidget(phone_, 1, 0, 1, 2);

    fraIPInformation_ =
        frame("fraIPInformation", "Network Information", static_cast<int>(Connection::Network), 2);
    auto* nl = new QGridLayout(fraIPInformation_);
    nl->addWidget(label("Please Enter the IP Address of the Display:"), 0, 0, 1, 3);
    ipBox_ = named(new nyxIPBox, "nyxIPBox1");
    optNumericIP_ = option("optNumericIP", "Enter Numeric IP", [this] { model_.fqdn = false; });
    optFQDN_ =
        option("optFQDN", "Enter Fully Qualified Domain Name", [this] { model_.fqdn = true; });
    auto* ipKind = new QWidget;
    auto* kl = new QHBoxLayout(ipKind);
    kl->setContentsMargins(0, 0, 0, 0);
    kl->addWidget(optNumericIP_);
    kl->addWidget(optFQDN_);
    nl->addWidget(ipKind, 1, 0, 1, 3);
    nl->addWidget(ipBox_, 2, 0, 1, 2);
    txtSocketPort_ = numberBox("txtSocketPort", "[0-9.]*", 5);
    // Typing stores the raw text, and leaving the box lets socketPortFocusLost() settle it before
    // refresh() shows the outcome. The pattern lets dots through, so the text may not be a plain
    // whole number until then.
    connect(txtSocketPort_, &QLineEdit::textEdited, this,
            [this](const QString& t) { model_.socketPort = fromQString(t); });
    connect(txtSocketPort_, &QLineEdit::editingFinished, this, [this] {
        runHandler(
            "frmOptions.txtSocketPort_LostFocus", [this] { model_.socketPortFocusLost(); },
            [this] { refresh(); });
    });
    nl->addWidget(label("Port:"), 3, 0);
    nl->addWidget(txtSocketPort_, 3, 1);
    // The address box can switch between numeric and name entry by itself, so its state is copied
    // to the model and refresh() moves the option buttons to match. refresh() calls ShowFQDN(bool)
    // just when the two differ, which keeps the box and the model from answering each other
    // endlessly.
    connect(ipBox_, &nyxIPBox::FQDNChanged, this, [this] {
        model_.fqdn = ipBox_->ShowFQDN();
        refresh();
    });

    fraDirectConnectInfo_ = frame("fraDirectConnectInfo", "Direct Connect Information",
                                  static_cast<int>(Connection::Direct), 2);
    auto* dl = new QGridLayout(fraDirectConnectInfo_);
    dl->addWidget(label("Port Display Is Connected To:"), 0, 0);
    dl->addWidget(combo("cmbPortList", OptList::Port), 0, 1);
    dl->addWidget(label("Port Baud Rate:"), 1, 0);
    dl->addWidget(combo("cmbDirectPortBaudRate", OptList::Baud), 1, 1);

    g->addWidget(optModemConnect_, 0, 0, Qt::AlignTop);
    g->addWidget(fraModemInfo_, 0, 1);
    g->addWidget(optNetworkConnect_, 1, 0, Qt::AlignTop);
    g->addWidget(fraIPInformation_, 1, 1);
    g->addWidget(optDirectConnect_, 2, 0, Qt::AlignTop);
    g->addWidget(fraDirectConnectInfo_, 2, 1);
    g->setRowStretch(3, 1);
    outer->addWidget(fraCommSettings_);
    return page;
}

// Like the other pages, but its controls write to global_, whose values are library settings and
// not part of the display record.
QWidget* frmOptions::buildGlobalPage() {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    fraGlobalSettings_ = frame("fraGlobalSettings", "", -1, 3);
    fraGlobalSettings_->setFlat(true);
    auto* g = new QGridLayout(fraGlobalSettings_);

    auto* delays = frame("fraDelaySettings", "Delay Settings", 0, 3);
    auto* dl = new QGridLayout(delays);
    txtDelayMinimum_ = numberBox("txtDelayMinimum", "[0-9.]*", 5);
    txtDelayMaximum_ = numberBox("txtDelayMaximum", "[0-9.]*", 5);
    txtDelayStep_ = numberBox("txtDelayStep", "[0-9.]*", 6);
    txtDefaultDelay_ = numberBox("txtDefaultDelay", "[0-9.]*", 6);
    // Pairs each delay box with its string in the model. `captions` has the same order, and the
    // loop uses one index for both. A further box needs an entry in both arrays, a new loop limit
    // and its own branch in delayCheck().
    const std::pair<QLineEdit*, std::string*> boxes[] = {{txtDelayMinimum_, &global_.delayMinimum},
                                                         {txtDelayMaximum_, &global_.delayMaximum},
                                                         {txtDelayStep_, &global_.delayStep},
                                                         {txtDefaultDelay_, &global_.defaultDelay}};
    const char* captions[] = {"Delay Minimum:", "Delay Maximum:", "Delay Step:", "Default Delay:"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = boxes[i].first;
        std::string* text = boxes[i].second;
        connect(box, &QLineEdit::textEdited, this,
                [text](const QString& t) { *text = fromQString(t); });
        // The result can be dropped here because delayCheck() itself records the refused box and
        // sends the focus back. Cancel and OK use the return value.
        connect(box, &QLineEdit::editingFinished, this, [this, box] { (void)delayCheck(box); });
        dl->addWidget(label(captions[i]), i, 0);
        dl->addWidget(box, i, 1);
        dl->addWidget(label("Sec."), i, 2);
    }
    g->addWidget(delays, 0, 0, 2, 1);

    auto* choose = frame("fraChooseDisplay", "Choose Display", 4, 3);
    auto* cl = new QVBoxLayout(choose);
    chkChooseDisplaySignInfo_ =
        named(new QCheckBox("Every Time Before Get Sign Info"), "chkChooseDisplaySignInfo");
    chkChooseDispTransmit_ =
        named(new QCheckBox("Every Time Before Transmit"), "chkChooseDispTransmit");
    connect(chkChooseDisplaySignInfo_, &QCheckBox::clicked, this,
            [this](bool on) { global_.chooseGetInfo = on; });
    connect(chkChooseDispTransmit_, &QCheckBox::clicked, this,
            [this](bool on) { global_.chooseTransmit = on; });
    cl->addWidget(chkChooseDisplaySignInfo_);
    cl->addWidget(chkChooseDispTransmit_);
    g->addWidget(choose, 0, 1);

    auto* avi = frame("fraAVIOptions", "AVI File Options (Default)", 5, 3);
    auto* al = new QVBoxLayout(avi);
    optAVICropGraphic_ =
        option("optAVICropGraphic", "Crop Animation", [this] { global_.aviCrop = true; });
    optAVIStretchGraphic_ =
        option("optAVIStretchGraphic", "Stretch Animation", [this] { global_.aviCrop = false; });
    al->addWidget(optAVICropGraphic_);
    al->addWidget(optAVIStretchGraphic_);
    g->addWidget(avi, 1, 1);

    auto* bmp = frame("fraBMPOptions", "BMP File Options (Default)", 6, 3);
    auto* bml = new QVBoxLayout(bmp);
    optBMPCropGraphic_ =
        option("optBMPCropGraphic", "Crop Graphic", [this] { global_.bmpCrop = true; });
    optBMPStretchGraphic_ =
        option("optBMPStretchGraphic", "Stretch Graphic", [this] { global_.bmpCrop = false; });
    bml->addWidget(optBMPCropGraphic_);
    bml->addWidget(optBMPStretchGraphic_);
    g->addWidget(bmp, 2, 1);

    auto* colour = frame("fraDefaultColor", "Default Color", -1, 3);
    colour->setToolTip(kFrameTip);
    auto* col = new QHBoxLayout(colour);
    // Filled once from the colour list; refresh() later moves just the index. Rows must keep the
    // order of colours(), since chooseColour() takes a row number and colourIndex() gives one
    // back.
    cboDefColor_ = named(new QComboBox, "cboDefColor");
    for (const ColourEntry& e : global_.colours()) cboDefColor_->addItem(toQString(e.caption));
    connect(cboDefColor_, &QComboBox::activated, this, [this](int i) {
        global_.chooseColour(i);
        refresh();
    });
    txtColorTest_ = named(new QLineEdit("Test"), "txtColorTest");
    txtColorTest_->setReadOnly(true);
    txtColorTest_->setFixedWidth(60);
    col->addWidget(cboDefColor_);
    col->addWidget(txtColorTest_);
    g->addWidget(colour, 2, 0);

    // The broadcast, auto play and audio frames are created in any case, and refresh() shows them
    // when extendedVisible() is true.
    fraBroadcast_ = frame("fraBroadcast", "Broadcast", 7, 3);
    auto* brl = new QGridLayout(fraBroadcast_);
    txtBroadcastTRDelay_ = numberBox("txtBroadcastTRDelay", "[0-9.]*", 5);
    txtBroadcastTRDelay_->setAlignment(Qt::AlignRight);
    connect(txtBroadcastTRDelay_, &QLineEdit::textEdited, this,
            [this](const QString& t) { global_.broadcastDelay = fromQString(t); });
    connect(txtBroadcastTRDelay_, &QLineEdit::editingFinished, this, [this] {
        runHandler("frmOptions.txtBroadcastTRDelay_LostFocus",
                   [this] { global_.broadcastFocusLost(); });
    });
    brl->addWidget(label("Trasmission Packet's Delay"), 0, 0, 1, 2);
    brl->addWidget(txtBroadcastTRDelay_, 1, 0);
    brl->addWidget(label("(Miliseconds)"), 1, 1);
    fraAutoPlay_ = frame("fraAutoPlay", "Auto Play", 2, 3);
    auto* apl = new QVBoxLayout(fraAutoPlay_);
    chkAutoPlay_ = named(new QCheckBox("Enabled"), "chkAutoPlay");
    connect(chkAutoPlay_, &QCheckBox::clicked, this, [this](bool on) { global_.autoPlay = on; });
    apl->addWidget(chkAutoPlay_);
    fraAudio_ = frame("fraAudio", "Audio", 8, 3);
    auto* aul = new QVBoxLayout(fraAudio_);
    chkAudioEnabled_ = named(new QCheckBox("Enable Audio"), "chkAudioEnabled");
    connect(chkAudioEnabled_, &QCheckBox::clicked, this,
            [this](bool on) { global_.audioEnabled = on; });
    aul->addWidget(chkAudioEnabled_);
    g->addWidget(fraBroadcast_, 3, 0);
    g->addWidget(fraAutoPlay_, 3, 1);
    g->addWidget(fraAudio_, 4, 0);
    g->setRowStretch(5, 1);

    auto* help = frame("fraAdvancedSettingsHelp", "More Information", 1, 3);
    auto* hl = new QVBoxLayout(help);
    hl->addWidget(wrapped("Please click on one of the captions for more information!"));
    lblAdvancedHelpInformation_ =
        named(new QLabel("No information is available."), "lblAdvancedHelpInformation");
    lblAdvancedHelpInformation_->setWordWrap(true);
    lblAdvancedHelpInformation_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    hl->addWidget(lblAdvancedHelpInformation_, 1);
    help->setFixedWidth(190);
    outer->addWidget(fraGlobalSettings_, 1);
    outer->addWidget(help);
    return page;
}

// Runs the focus-lost rule of one delay box and returns true if the user must stay in it. Just the
// minimum and maximum can refuse; for the step and the default `stay` remains false, whatever
// those rules do to the text. `stay` is captured by reference and read right afterwards, so this
// depends on runHandler() running its body before it returns.
bool frmOptions::delayCheck(QLineEdit* box) {
    bool stay = false;
    runHandler(
        "frmOptions.Delay_Validate",
        [this, box, &stay] {
            if (box == txtDelayMinimum_) stay = global_.minimumFocusLost();
            if (box == txtDelayMaximum_) stay = global_.maximumFocusLost();
            if (box == txtDelayStep_) global_.stepFocusLost();
            if (box == txtDefaultDelay_) global_.defaultDelayFocusLost();
        },
        [this] { refresh(); });
    // Remembers the refused box for OK and Cancel, and clears the memory as soon as any delay box
    // passes its check.
    stayBox_ = stay ? box : nullptr;
    // The focus is still moving to the next widget while editingFinished is handled, so setFocus()
    // waits until control is back in the event loop. With `box` as the timer's context the call is
    // dropped if the box has been destroyed.
    if (stay) QTimer::singleShot(0, box, [box] { box->setFocus(); });
    return stay;
}

// Copies both models into all controls, in one direction. It is called after nearly every change,
// so it must be cheap to repeat and must not disturb what the user is doing; that is why several
// controls are compared first and written just when they differ.
void frmOptions::refresh() {
    // Read by the size arrows and the time edits, whose signals are also sent for changes made by
    // code. An early return added below would have to clear the flag, or those controls would stop
    // reaching the model.
    refreshing_ = true;
    setWindowTitle(toQString(model_.caption));
    for (auto& [id, c] : combos_) {
        const wizard::PickList& l = model_.list(id);
        // The box is rebuilt just when its rows differ from the list, first by count and then by
        // caption. Three rows against three entries with one changed caption still leads to a
        // refill; equal lists go straight to setting the index.
        bool same = c->count() == l.count();
        for (int i = 0; same && i < l.count(); ++i)
            same = fromQString(c->itemText(i)) == l.captionAt(i);
        if (!same) {
            c->clear();
            for (const auto& e : l.entries()) c->addItem(toQString(e.caption));
        }
        // Runs even if the rows were kept, since the model may have moved the choice. An index of
        // -1 leaves the box with nothing selected.
        c->setCurrentIndex(l.index());
    }
    // QLineEdit::setText() moves the cursor to the end and drops the undo history, so equal text
    // is left alone.
    auto setText = [](QLineEdit* e, const std::string& t) {
        if (fromQString(e->text()) != t) e->setText(toQString(t));
    };
    setText(txtHeight_, model_.height);
    setText(txtWidth_, model_.width);
    // setValue() clamps to the range of 8 to 10000. With "5" in the model the arrows stand at 8,
    // while the model and the text box keep "5", because refreshing_ stops the change signal from
    // being stored.
    udHeight_->setValue(static_cast<int>(Val(model_.height)));
    udWidth_->setValue(static_cast<int>(Val(model_.width)));
    chkDisplaySupportColor_->setChecked(model_.colorSupport);
    lstMultipleIDS_->clear();
    for (int i = 0; i < model_.multipleIds().ListCount(); ++i)
        lstMultipleIDS_->addItem(toQString(model_.multipleIds().List(i)));
    (model_.switchOperated ? optSwitchYes_ : optSwitchNo_)->setChecked(true);
    (model_.tempProbe ? optTempProbeYes_ : optTempProbeNo_)->setChecked(true);
    picTempProbeAdjust_->setVisible(model_.tempAdjustVisible());
    lblTempExampleDisplayReads_->setText(toQString(model_.temperatureExample()));
    lblTime_->setText(toQString(model_.timeExample(QTime::currentTime())));
    (model_.resetOnGetInfo ? optResetYes_ : optresetNo_)->setChecked(true);
    (model_.speed == ScrollSpeed::Slow     ? optScrollSlow_
     : model_.speed == ScrollSpeed::Medium ? optScrollMedium_
                                           : optScrollFast_)
        ->setChecked(true);
    (model_.daylightSavings ? optDaylightSavingsOn_ : optDaylightSavingsOff_)->setChecked(true);
    (model_.lightSensor() ? optLightSensorYes_ : optLightSensorNo_)->setChecked(true);
    picLightSensor_->setVisible(model_.sensorLimitsVisible());
    fraBrightnessSchedule_->setEnabled(model_.scheduleEnabled());
    for (int k = 0; k < 4; ++k) {
        dtStart_[k]->setTime(model_.start(k));
        dtStop_[k]->setTime(model_.stop(k));
    }
    // The connection: its option chosen, its frame alone enabled.
    for (QRadioButton* b : {optModemConnect_, optNetworkConnect_, optDirectConnect_}) {
        // Qt doesn't let the checked button of an exclusive group be unchecked by code, so
        // exclusivity is lifted for a moment. Once all three are clear, the tests below check the
        // one that matches, and a connection value outside the three leaves none checked.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (model_.connection == Connection::Modem) optModemConnect_->setChecked(true);
    if (model_.connection == Connection::Network) optNetworkConnect_->setChecked(true);
    if (model_.connection == Connection::Direct) optDirectConnect_->setChecked(true);
    fraModemInfo_->setEnabled(model_.connection == Connection::Modem);
    fraIPInformation_->setEnabled(model_.connection == Connection::Network);
    fraDirectConnectInfo_->setEnabled(model_.connection == Connection::Direct);
    cmdConfigure_->setEnabled(model_.configureEnabled());
    // The address box, its entry kind and the phone box are written just when they differ from the
    // model, so a refresh() caused by some other control leaves them untouched.
    if (ipBox_->GetIPAddress() != model_.ipAddress) ipBox_->SetIPAddress(model_.ipAddress);
    if (ipBox_->ShowFQDN() != model_.fqdn) ipBox_->ShowFQDN(model_.fqdn);
    (model_.fqdn ? optFQDN_ : optNumericIP_)->setChecked(true);
    if (phone_->GetPhoneNumber() != model_.phone) phone_->SetPhoneNumber(model_.phone);
    setText(txtSocketPort_, model_.socketPort);

    setText(txtDelayMinimum_, global_.delayMinimum);
    setText(txtDelayMaximum_, global_.delayMaximum);
    setText(txtDelayStep_, global_.delayStep);
    setText(txtDefaultDelay_, global_.defaultDelay);
    setText(txtBroadcastTRDelay_, global_.broadcastDelay);
    chkChooseDisplaySignInfo_->setChecked(global_.chooseGetInfo);
    chkChooseDispTransmit_->setChecked(global_.chooseTransmit);
    (global_.aviCrop ? optAVICropGraphic_ : optAVIStretchGraphic_)->setChecked(true);
    (global_.bmpCrop ? optBMPCropGraphic_ : optBMPStretchGraphic_)->setChecked(true);
    chkAutoPlay_->setChecked(global_.autoPlay);
    chkAudioEnabled_->setChecked(global_.audioEnabled);
    cboDefColor_->setCurrentIndex(global_.colourIndex());
    txtColorTest_->setStyleSheet(colourCss(global_.chosenColour()));
    for (QGroupBox* f : {fraBroadcast_, fraAutoPlay_, fraAudio_})
        f->setVisible(global_.extendedVisible());
    // The text was set earlier by ShowGlobalHelp() or by the model's own checks. An alert is shown
    // in bold red and ordinary help in a plain darker orange, so the style has to be set each time
    // to undo a former alert.
    lblAdvancedHelpInformation_->setText(toQString(global_.helpText()));
    lblAdvancedHelpInformation_->setStyleSheet(
        global_.helpAlert() ? "color: rgb(255,0,0); font-weight: bold;" : "color: rgb(192,64,0);");
    refreshing_ = false;
}

// The model gives the IDs as one text, the dialog works on the local copy, and the copy is written
// back whatever the outcome. refresh() then rebuilds the list from multipleIds().
void frmOptions::cmdMultipleIDS_Click() {
    runHandler(
        "frmOptions.cmdMultipleIDS_Click",
        [this] {
            std::string ids = model_.idText();
            dlgAddMultipleIDs::GetIDs(ids, this);
            model_.idText(ids);
        },
        [this] { refresh(); });
}

void frmOptions::defineCustomColour() {
    runHandler(
        "frmOptions.mnuDefineCustomColor_Click",
        [this] {
            // The last entry of colours() gives the colour dialog its starting value, so the list
            // must not be empty. The colour dialog closes before defineCustomColour() gets its
            // result.
            global_.defineCustomColour(ShowColorDialog(this, global_.colours().back().value));
        },
        [this] { refresh(); });
}

// Pressing Enter comes here too, as OK is the default button. A refused delay box is checked again
// first, so nothing is saved while its value is still refused.
void frmOptions::cmdOK_Click() {
    if (stayBox_ && delayCheck(stayBox_)) return;
    runHandler("frmOptions.cmdOK_Click", [this] {
        // SaveOptions() receives both models' state and the same library settings that the
        // constructor loaded from. When it returns false the dialog stays open with the entries
        // intact.
        if (!model_.SaveOptions(disp_, global_, librarySettings())) return;
        // Set before accept(), so code that runs as the dialog closes already finds it true.
        // Cancel never sets it.
        saved_ = true;
        accept();
    });
}

}  // namespace lumi
