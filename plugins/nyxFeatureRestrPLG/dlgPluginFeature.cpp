/*
 * Shows the stored restriction policy in a fixed-size dialog and writes it back when the user
 * asks. LoadData copies a RestrictionPolicy into the controls, and shown() builds a new one from
 * them, so between the two the controls are the only copy of unsaved edits. OK, Apply and Exit
 * save through that path, while Cancel and Esc just hide the window. LoadData has to run before
 * the window is shown, because the constructor fills in only placeholder values. Hiding, not
 * closing, is how OK, Cancel, Exit and Esc leave the window.
 */
#include "plugins/nyxFeatureRestrPLG/dlgPluginFeature.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/shared/PluginShared.h"

namespace lumi {

namespace {

// The object name is what the tests use to find the control, so renaming one breaks those lookups.
QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
    return named(new QCheckBox(QString::fromLatin1(caption), parent), name);
}

// The "0" is only a starting text that LoadData replaces. A maxLength of 0 means no limit is set
// here, as for the fixed delay box.
QLineEdit* box(QWidget* parent, const char* name, int maxLength) {
    auto* edit = named(new QLineEdit(QStringLiteral("0"), parent), name);
    edit->setAlignment(Qt::AlignRight);
    // QLineEdit applies this limit to text set by code as well as to typing: a stored "1234567"
    // shows as "123456" in the six-character box, and the next save stores the shortened text.
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setFixedWidth(110);
    return edit;
}

// Any number other than 1 or 2 gives a clear box. Setting the greyed state also makes a QCheckBox
// three-state, so a box loaded as 2 can be clicked through all three states, while the others only
// toggle between 0 and 1.
Qt::CheckState toState(int state) {
    return state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// The reverse of toState, so a greyed box that nobody touches is saved as 2 again and not turned
// into 0 or 1.
int fromState(const QCheckBox* box) {
    switch (box->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

dlgPluginFeature::dlgPluginFeature(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgPluginFeature"));
    setWindowTitle(QStringLiteral(" "));
    // No control box and no minimize or maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Integer division gives 531 by 386, and the added 24 makes the window 531 by 410 pixels.
    setFixedSize(7965 / 15, 5790 / 15 + 24);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QAction* exitAction = menu->addAction(QStringLiteral("&Exit"));
    exitAction->setObjectName(QStringLiteral("mnuExit"));
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    layout->setMenuBar(menu);

    auto* restrictions = named(new QGroupBox(QStringLiteral("Lumicue Restrictions "), this),
                               "fraLumicueRestrictions");
    auto* r = new QGridLayout(restrictions);
    chkBlinking_ = check(restrictions, "chkBlinking", "Restrict Blinking Text");
    chkInverse_ = check(restrictions, "chkInverse", "Restrict Inverse Text");
    chkScrolling_ = check(restrictions, "chkScrolling", "Restrict Scrolling Text");
    chkAVI_ = check(restrictions, "chkAVI", "Restrict AVI");
    chkFixedDelay_ = check(restrictions, "chkFixedDelay", "Fixed Delay:");
    txtFixedDelay_ = box(restrictions, "txtFixedDelay", 0);
    // Only this box gets the key filter, so the three store boxes accept letters. The filter is
    // this dialog's own eventFilter.
    txtFixedDelay_->installEventFilter(this);
    r->addWidget(chkBlinking_, 0, 0, 1, 3);
    r->addWidget(chkInverse_, 1, 0, 1, 3);
    r->addWidget(chkScrolling_, 2, 0, 1, 3);
    r->addWidget(chkAVI_, 3, 0, 1, 3);
    r->addWidget(chkFixedDelay_, 4, 0);
    r->addWidget(txtFixedDelay_, 4, 1);
    r->addWidget(named(new QLabel(QStringLiteral("Seconds"), restrictions), "lblSeconds"), 4, 2);
    r->setColumnStretch(2, 1);
    layout->addWidget(restrictions);

    auto* store = named(new QGroupBox(QStringLiteral("Store Data "), this), "fraStoreData");
    auto* s = new QGridLayout(store);
    txtComMsgPercent_ = box(store, "txtComMsgPercent", 3);
    txtPlayPerDay_ = box(store, "txtPlayPerDay", 6);
    txtStoreNum_ = box(store, "txtStoreNum", 8);
    s->addWidget(new QLabel(QStringLiteral("Community Message Percent:"), store), 0, 0);
    s->addWidget(txtComMsgPercent_, 0, 1, Qt::AlignRight);
    s->addWidget(new QLabel(QStringLiteral("Plays Per Day..........................:"), store), 1,
                 0);
    s->addWidget(txtPlayPerDay_, 1, 1, Qt::AlignRight);
    s->addWidget(new QLabel(QStringLiteral("Store #.....................................:"), store),
                 2, 0);
    s->addWidget(txtStoreNum_, 2, 1, Qt::AlignRight);
    layout->addWidget(store);

    auto* buttons = new QHBoxLayout;
    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    auto* apply = named(new QPushButton(QStringLiteral("Apply"), this), "cmdApply");
    // Marks OK as the default button; keyPressEvent also sends Enter to the OK handler when the
    // key reaches the dialog itself.
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    layout->addLayout(buttons);

    sbStatus_ = named(new QStatusBar(this), "sbStatus");
    sbStatus_->setSizeGripEnabled(false);
    // Permanent widgets stay visible when the status bar shows a temporary message. The label is
    // returned so that the caller can add a tool tip.
    auto panel = [this](const QString& text, int stretch) {
        auto* label = new QLabel(text, sbStatus_);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        sbStatus_->addPermanentWidget(label, stretch);
        return label;
    };
    panel(QStringLiteral("Welcome to the Feature Restriction Plug-In"), 3)
        ->setToolTip(QStringLiteral("You will be able to Restrict Features."));
    panel(QString(), 1);
    panel(QString(), 1);
    // The clock is read once, so both panels keep the moment the window was built, in the short
    // format of the user's locale.
    const QDateTime now = QDateTime::currentDateTime();
    panel(QLocale().toString(now.date(), QLocale::ShortFormat), 1);
    panel(QLocale().toString(now.time(), QLocale::ShortFormat), 1);
    layout->addWidget(sbStatus_);

    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("dlgPluginFeature.cmdOK_Click", [this] { cmdOK_Click(); }); });
    // Cancel leaves the edits in the hidden controls; they are dropped only when LoadData runs
    // again or the window is destroyed.
    connect(cancel, &QPushButton::clicked, this, [this] { hide(); });
    connect(apply, &QPushButton::clicked, this, [this] {
        runHandler("dlgPluginFeature.cmdApply_Click", [this] { cmdApply_Click(); });
    });
    connect(exitAction, &QAction::triggered, this,
            [this] { runHandler("dlgPluginFeature.mnuExit_Click", [this] { mnuExit_Click(); }); });
    connect(about, &QAction::triggered, this, [this] {
        runHandler("dlgPluginFeature.mnuAbout_Click", [this] {
            plugins::ShowLibraryAbout(kFeatureRestrTitle, kFeatureRestrDescription, this);
        });
    });
}

// Overwrites every edit in the window with the stored values. The texts arrive already normalised
// by RestrictionPolicy::LoadData, so a stored "2.50" shows as "2.5".
void dlgPluginFeature::LoadData() {
    const RestrictionPolicy p = RestrictionPolicy::LoadData();
    chkBlinking_->setCheckState(toState(p.blinking));
    chkInverse_->setCheckState(toState(p.inverse));
    chkScrolling_->setCheckState(toState(p.scrolling));
    chkFixedDelay_->setCheckState(toState(p.fixedDelay));
    chkAVI_->setCheckState(toState(p.avi));
    txtFixedDelay_->setText(toQString(p.fixedDelayText));
    txtComMsgPercent_->setText(toQString(p.comMsgPercent));
    txtPlayPerDay_->setText(toQString(p.playsPerDay));
    txtStoreNum_->setText(toQString(p.storeNum));
}

// Takes the texts exactly as typed, with no check or conversion. Letters in the percent box are
// therefore stored as they are, and read back as "0" on the next load.
RestrictionPolicy dlgPluginFeature::shown() const {
    RestrictionPolicy p;
    p.blinking = fromState(chkBlinking_);
    p.inverse = fromState(chkInverse_);
    p.scrolling = fromState(chkScrolling_);
    p.fixedDelay = fromState(chkFixedDelay_);
    p.avi = fromState(chkAVI_);
    p.fixedDelayText = fromQString(txtFixedDelay_->text());
    p.comMsgPercent = fromQString(txtComMsgPercent_->text());
    p.playsPerDay = fromQString(txtPlayPerDay_->text());
    p.storeNum = fromQString(txtStoreNum_->text());
    return p;
}

// Drops the reason for a failure and does not tell a refused registry write from an unwritten
// file; saveAndReport keeps the two apart.
bool dlgPluginFeature::SaveData() { return shown().SaveData(); }

// Returns whether the restrictions are in force, not whether everything worked. If the registry
// took the values but "Restrictions.txt" could not be written, the user sees the message and the
// result is still true; if the registry refused them, it is false.
bool dlgPluginFeature::saveAndReport() {
    std::string error;
    // Starts as false so that a save which fails before storing counts as not stored.
    bool stored = false;
    if (shown().SaveData(&error, &stored)) return true;
    MsgBox(error, vbOKOnly | vbExclamation, kFeatureRestrTitle);
    return stored;
}

void dlgPluginFeature::cmdOK_Click() {
    // Restrictions the registry refused keep the window and the user's
    // changes; once stored, only the published file may have failed.
    if (saveAndReport()) hide();
}

// The window stays open whatever the result, and saveAndReport has already told the user about a
// failure.
void dlgPluginFeature::cmdApply_Click() { (void)saveAndReport(); }

// Yes saves and then hides, No hides at once. Unlike OK, any failed save keeps the window open,
// even when only the published file is missing.
void dlgPluginFeature::mnuExit_Click() {
    if (MsgBox("Would you like to save this changes?", vbYesNo | vbInformation, "Save and exit") ==
        vbYes) {
        if (!SaveData()) return;
    }
    hide();
}

// refuseFrameClose decides whether this close came from the window frame; when it returns true the
// event is already dealt with and must not reach QDialog.
void dlgPluginFeature::closeEvent(QCloseEvent* event) {
    if (!plugins::refuseFrameClose(event)) QDialog::closeEvent(event);
}

void dlgPluginFeature::keyPressEvent(QKeyEvent* event) {
    // Esc is Cancel: hide without saving; Enter presses OK.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        runHandler("dlgPluginFeature.cmdOK_Click", [this] { cmdOK_Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returning true swallows the key before the box sees it. Keys without printable text, such as
// Backspace and the arrows, pass through so that editing still works.
bool dlgPluginFeature::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFixedDelay_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text[0].isPrint()) {
            const QChar c = text[0];
            // isDigit also accepts digits of other scripts, so the test below 128 narrows it to 0
            // to 9. Points are not counted: typing "x7.a" after "2.5" gives "2.57.".
            if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.')) return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumi
