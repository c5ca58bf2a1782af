/*
 * Edits one play-order entry through PlayOrderEntryModel. The constructor builds the widgets,
 * loads the model and then connects the signals, so a change runs from widget to model handler
 * and, for the lists and the delay, back through refresh(). The refreshing_ flag marks text the
 * code sets itself, so that it is not taken for typing. OK closes the dialog when the model
 * agrees, while a close event runs the model's cancel handler first.
 */
#include "plugins/nyxFileManagement/dlgPlayOrderEntry.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

namespace {

// Rows keep the order of the model's list, so a combo index can be passed to the click handlers
// and `selected` can be used as a combo index without translation.
void fill(QComboBox* box, const PlayOrderEntryModel::EffectList& list) {
    box->clear();
    for (int i = 0; i < list.items.ListCount(); ++i) box->addItem(toQString(list.items.List(i)));
}

}  // namespace

dlgPlayOrderEntry::dlgPlayOrderEntry(PlayOrderEntryEdit& edit, PlayOrderEntryModel::Limits limits,
                                     QWidget* parent)
    : QDialog(parent), model_(edit, limits) {
    setObjectName(QStringLiteral("dlgPlayOrderEntry"));
    setWindowTitle(QStringLiteral("Play Order Entry Editor"));
    txtEntryName_ = named(new QLineEdit, "txtEntryName");
    txtEntryName_->setMaxLength(13);
    cmbDelay_ = named(new QComboBox, "cmbDelay");
    cmbDelay_->setEditable(true);
    cmbPrefix_ = named(new QComboBox, "cmbPrefix");
    cmbPrefixNoLoop_ = named(new QComboBox, "cmbPrefixNoLoop");
    cmbSuffix_ = named(new QComboBox, "cmbSuffix");
    cmbSuffixNoLoop_ = named(new QComboBox, "cmbSuffixNoLoop");
    lblLoopTimes_ = named(new QLabel(QStringLiteral("Times:")), "lblLoopTimes");
    txtLoopTimes_ = named(new QLineEdit, "txtLoopTimes");
    txtLoopTimes_->setMaxLength(2);
    txtLoopTimes_->setFixedWidth(40);
    // Lets eventFilter() see key presses before the line edit acts on them.
    txtLoopTimes_->installEventFilter(this);
    auto* cmdOk = named(new QPushButton(QStringLiteral("OK")), "cmdOk");
    auto* cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    cmdOk->setDefault(true);

    // Both lists of a pair occupy one grid cell; the member pointer is kept because refresh()
    // picks the page to show.
    auto* appear = appear_ = new QStackedLayout;
    appear->addWidget(cmbPrefix_);
    appear->addWidget(cmbPrefixNoLoop_);
    auto* disappear = disappear_ = new QStackedLayout;
    disappear->addWidget(cmbSuffix_);
    disappear->addWidget(cmbSuffixNoLoop_);
    auto* grid = new QGridLayout(this);
    grid->addWidget(named(new QLabel(QStringLiteral("Play Order File Reference:")), "lblFileName"),
                    0, 0);
    grid->addWidget(txtEntryName_, 0, 1, 1, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Delay:")), "lblDelay"), 1, 0);
    grid->addWidget(cmbDelay_, 1, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Appear Mode:")), "lblPrefix"), 2, 0);
    grid->addLayout(appear, 2, 1);
    grid->addWidget(lblLoopTimes_, 2, 2);
    grid->addWidget(txtLoopTimes_, 2, 3);
    grid->addWidget(named(new QLabel(QStringLiteral("Disappear Mode:")), "lblSuffix"), 3, 0);
    grid->addLayout(disappear, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 4, 0, 1, 4);
    grid->setColumnMinimumWidth(1, 220);

    // Form_Load runs before the widgets are filled from the model. refresh() comes last, since it
    // selects rows that must already exist and replaces the delay text that adding the first
    // choice puts into the empty combo.
    runHandler(
        "dlgPlayOrderEntry.Form_Load", [this] { model_.Form_Load(); },
        [this] {
            refreshing_ = true;
            fill(cmbPrefix_, model_.cmbPrefix);
            fill(cmbPrefixNoLoop_, model_.cmbPrefixNoLoop);
            fill(cmbSuffix_, model_.cmbSuffix);
            fill(cmbSuffixNoLoop_, model_.cmbSuffixNoLoop);
            for (const std::string& d : model_.delayChoices) cmbDelay_->addItem(toQString(d));
            refreshing_ = false;
            refresh();
        });

    // `activated` reports choices made by the user and not setCurrentIndex(), so these handlers
    // need no refreshing_ check. The refresh afterwards shows what the choice changed elsewhere,
    // such as the loop count or the other list of a pair.
    const auto onList = [this](QComboBox* box, auto handler, const char* where) {
        connect(box, &QComboBox::activated, this, [this, handler, where](int i) {
            runHandler(
                where, [&] { (model_.*handler)(i); }, [this] { refresh(); });
        });
    };
    onList(cmbPrefix_, &PlayOrderEntryModel::cmbPrefix_Click, "dlgPlayOrderEntry.cmbPrefix_Click");
    onList(cmbSuffix_, &PlayOrderEntryModel::cmbSuffix_Click, "dlgPlayOrderEntry.cmbSuffix_Click");
    onList(cmbPrefixNoLoop_, &PlayOrderEntryModel::cmbPrefixNoLoop_Click,
           "dlgPlayOrderEntry.cmbPrefixNoLoop_Click");
    onList(cmbSuffixNoLoop_, &PlayOrderEntryModel::cmbSuffixNoLoop_Click,
           "dlgPlayOrderEntry.cmbSuffixNoLoop_Click");
    connect(cmbDelay_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // setEditText() in refresh() raises this signal too; without the check, refresh() would
        // call the handler, which would call refresh() again.
        if (refreshing_) return;
        runHandler(
            "dlgPlayOrderEntry.cmbDelay_Change", [&] { model_.cmbDelay_Change(fromQString(text)); },
            [this] { refresh(); });
    });
    // No refresh follows here or for the entry name, because setText() would move the cursor to
    // the end while the user is typing in the middle.
    connect(txtLoopTimes_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!refreshing_) model_.txtLoopTimes_Change(fromQString(text));
    });
    connect(txtEntryName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!refreshing_) model_.txtEntryName_Change(fromQString(text));
    });
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        // Stays false unless cmdOk_Click() returns true, so a refused entry leaves the dialog open
        // for correction.
        bool hide = false;
        runHandler("dlgPlayOrderEntry.cmdOk_Click", [&] { hide = model_.cmdOk_Click(); });
        if (hide) accept();
    });
    closeOneWay(this, {}, cmdCancel);
}

// The cancel handler runs before the base class handles the event, so the entry is already marked
// as cancelled when the caller looks at it.
void dlgPlayOrderEntry::closeEvent(QCloseEvent* event) {
    model_.cmdCancel_Click();
    QDialog::closeEvent(event);
}

// Returning true swallows the key. Keys without text, such as the arrows, and control characters
// below 32 go on to the line edit; the key "7" (code 55) is put to the model first.
bool dlgPlayOrderEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtLoopTimes_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace) return false;
        if (!text.isEmpty() && text.at(0).unicode() >= 32 &&
            !PlayOrderEntryModel::txtLoopTimes_KeyPress(text.at(0).toLatin1()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void dlgPlayOrderEntry::refresh() {
    refreshing_ = true;
    txtEntryName_->setText(toQString(model_.txtEntryName));
    cmbDelay_->setEditText(toQString(model_.cmbDelay));
    cmbPrefix_->setCurrentIndex(model_.cmbPrefix.selected);
    cmbPrefixNoLoop_->setCurrentIndex(model_.cmbPrefixNoLoop.selected);
    cmbSuffix_->setCurrentIndex(model_.cmbSuffix.selected);
    cmbSuffixNoLoop_->setCurrentIndex(model_.cmbSuffixNoLoop.selected);
    // A pair is switched by the visible flag of its first list: with a loop count as appear
    // effect, for instance, cmbSuffixNoLoop takes the place of cmbSuffix.
    appear_->setCurrentWidget(model_.cmbPrefix.visible ? cmbPrefix_ : cmbPrefixNoLoop_);
    disappear_->setCurrentWidget(model_.cmbSuffix.visible ? cmbSuffix_ : cmbSuffixNoLoop_);
    lblLoopTimes_->setVisible(model_.loopTimesVisible);
    txtLoopTimes_->setVisible(model_.loopTimesVisible);
    txtLoopTimes_->setText(toQString(model_.txtLoopTimes));
    refreshing_ = false;
}

}  // namespace lumi
