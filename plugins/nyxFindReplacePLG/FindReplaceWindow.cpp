/*
 * Puts up the dialog that finds and replaces text in a playfile's frames, and starts it for a
 * document or for a frame editor. The widgets hold no search logic: a click copies the input into
 * the search object and the frame model, runs one search method, then redraws the controls from
 * that state. Construction loads the frames, the first show activates the search, and closing goes
 * through done, which takes in the last typed text and stores the layout. The plug-in class at the
 * end builds the dialog on the stack and runs it modally.
 */
#include "plugins/nyxFindReplacePLG/FindReplaceWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/playfile/FrameInfoClass.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/frametext/FrameTextModel.h"
#include "plugins/frametext/FrameTextRun.h"
#include "plugins/frametext/FrameTextView.h"
#include "plugins/nyxFindReplacePLG/FindReplaceSearch.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/WizardNodeStrip.h"

namespace lumi::findreplace {

namespace {

// Refills a combo box from a history and puts `text` in its edit field. The text goes in last,
// because adding the first item to an empty box makes that item the current text.
void fillCombo(QComboBox* box, const std::vector<std::string>& list, const std::string& text) {
    // refresh passes search_->cbFind by reference, and the editTextChanged handler writes to that
    // same string. Without the blocker, clear() would empty it and the box would come back blank.
    QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& s : list) box->addItem(toQString(s));
    box->setEditText(toQString(text));
}

}  // namespace

const plugin::PluginTexts& pluginTexts() {
    // Built on the first call and kept until the program ends, so the plug-in class and the
    // module's catalogue can both refer to the one object.
    static const plugin::PluginTexts texts{QStringLiteral("nyxFindReplacePlg.nyxFindReplace"),
                                           QString::fromLatin1(kDescription),
                                           QStringLiteral("Find And Replace")};
    return texts;
}

dlgPluginAccess::dlgPluginAccess(FrameInfoClass& playfile, QObject* document, QWidget* parent)
    : QDialog(parent), document_(document) {
    setObjectName("dlgPluginAccess");
    setWindowTitle(QStringLiteral("Find & Replace"));
    // The model calls this with the number of a changed frame, which goes on to the document's
    // setdirty, called by name. With no document, or one destroyed meanwhile, the QPointer is null
    // and nothing is sent.
    frames_ = std::make_unique<FrameTextModel>(playfile, [this](int16_t frame) {
        if (!document_) return;
        QVariantList args{QVariant::fromValue<int16_t>(frame)};
        (void)com::CallByName(document_, u"setdirty", args);
    });
    // The search keeps a pointer to the frame model, so the model has to exist first.
    search_ = std::make_unique<FindReplaceSearch>(*frames_);

    auto* menu = new QMenuBar(this);
    QAction* exit = menu->addAction(QStringLiteral("&Exit"));
    exit->setObjectName("mnuExit");
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName("mnuAbout");

    SSTab1_ = named(new QTabWidget, "SSTab1");
    cbFind_ = named(new QComboBox, "cbFind");
    cbFind_->setEditable(true);
    cbReplace_ = named(new QComboBox, "cbReplace");
    cbReplace_->setEditable(true);
    cmdFindNext_ = plugins::namedButton("&Find Next", "cmdFindNext");
    cmdReplace_ = plugins::namedButton("&Replace", "cmdReplace");
    cmdReplaceAll_ = plugins::namedButton("Replace &All", "cmdReplaceAll");
    auto* cmdCancel = plugins::namedButton("Done", "cmdCancel");
    cmdMore_[0] = plugins::namedButton("&More", "cmdMore_0");
    cmdMore_[1] = plugins::namedButton("&More", "cmdMore_1");

    // Both pages get a find label and an empty slot. There is only one find box, which moves into
    // the slot of the page on show, so its text and history carry over between the tabs. Page 1
    // adds the replacement row and its buttons.
    for (int tab = 0; tab < 2; ++tab) {
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        auto* findRow = new QHBoxLayout;
        auto* label =
            named(new QLabel(QStringLiteral("Fi&nd what:")), tab == 0 ? "Label1_0" : "Label1_1");
        label->setMinimumWidth(90);
        findRow->addWidget(label);
        findSlot_[tab] = new QWidget;
        auto* slot = new QHBoxLayout(findSlot_[tab]);
        slot->setContentsMargins(0, 0, 0, 0);
        findRow->addWidget(findSlot_[tab], 1);
        rows->addLayout(findRow);
        if (tab == 1) {
            auto* replaceRow = new QHBoxLayout;
            auto* replaceLabel = named(new QLabel(QStringLiteral("Replace w&ith:")), "Label1_2");
            replaceLabel->setMinimumWidth(90);
            replaceLabel->setBuddy(cbReplace_);
            replaceRow->addWidget(replaceLabel);
            replaceRow->addWidget(cbReplace_, 1);
            rows->addLayout(replaceRow);
            auto* buttons = new QHBoxLayout;
            buttons->addStretch();
            buttons->addWidget(cmdReplace_);
            buttons->addWidget(cmdReplaceAll_);
            buttons->addWidget(cmdMore_[1]);
            rows->addLayout(buttons);
        } else {
            auto* buttons = new QHBoxLayout;
            buttons->addStretch();
            buttons->addWidget(cmdMore_[0]);
            rows->addLayout(buttons);
        }
        rows->addStretch();
        SSTab1_->addTab(page, tab == 0 ? QStringLiteral("Fin&d") : QStringLiteral("Re&place"));
        label->setBuddy(cbFind_);
    }
    // currentChanged is connected further down, so the opening page has to be given the box here.
    placeFindBox(0);

    fraOption_ = named(new QGroupBox(QStringLiteral("Search Options ")), "fraOption");
    chkWholeWords_ =
        named(new QCheckBox(QStringLiteral("Find whole words onl&y")), "chkWholeWords");
    chkMatchCase_ = named(new QCheckBox(QStringLiteral("Matc&h case")), "chkMatchCase");
    auto* options = new QVBoxLayout(fraOption_);
    options->addWidget(chkWholeWords_);
    options->addWidget(chkMatchCase_);

    auto* side = new QVBoxLayout;
    side->addWidget(cmdFindNext_);
    side->addWidget(cmdCancel);
    side->addStretch();
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(SSTab1_);
    left->addWidget(fraOption_);
    top->addLayout(left, 1);
    top->addLayout(side);

    cmbFrame_ = named(new QComboBox, "cmbFrame");
    lblSpellingInfo_ = named(new QLabel, "lblSpellingInfo");
    txtLineText_ = named(new FrameTextView(*frames_), "txtLineText");
    txtLineText_->setMinimumHeight(140);
    auto* frameRow = new QHBoxLayout;
    frameRow->addWidget(lblSpellingInfo_, 1);
    frameRow->addWidget(cmbFrame_);

    auto* status = named(new QStatusBar, "StatusBar1");
    status->addWidget(new QLabel(QStringLiteral(
                          "This will help you Find and Replace Text within Static and Scroll")),
                      1);
    // The date and time are read once, while the window is built, and do not advance while it is
    // open.
    status->addPermanentWidget(new QLabel(QDate::currentDate().toString(Qt::ISODate)));
    status->addPermanentWidget(new QLabel(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
    status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(top);
    layout->addLayout(frameRow);
    layout->addWidget(txtLineText_, 1);
    layout->addWidget(status);
    resize(560, 480);

    // Common path of the button clicks and the frame choice: input in, the action, then refresh.
    // Skipping takeInput would run the search on old options and let refresh overwrite text typed
    // in the frame box. The connections copy this lambda, since the local ends with the
    // constructor; it holds only `this`.
    const auto act = [this](const char* where, auto&& body) {
        runHandler(
            where,
            [&] {
                takeInput();
                body();
            },
            [this] { refresh(); });
    };
    connect(SSTab1_, &QTabWidget::currentChanged, this, [this](int tab) { placeFindBox(tab); });
    // Typing updates the search text and the three buttons directly. A full refresh here would
    // refill the very box being typed in.
    connect(cbFind_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        search_->cbFind = fromQString(text);
        const bool on = search_->buttonsEnabled();
        cmdFindNext_->setEnabled(on);
        cmdReplace_->setEnabled(on);
        cmdReplaceAll_->setEnabled(on);
    });
    connect(cmdFindNext_, &QPushButton::clicked, this, [this, act] {
        act("dlgPluginAccess.cmdFindNext_Click", [this] { search_->cmdFindNext_Click(); });
    });
    connect(cmdReplace_, &QPushButton::clicked, this, [this, act] {
        act("dlgPluginAccess.cmdReplace_Click", [this] { search_->cmdReplace_Click(); });
    });
    connect(cmdReplaceAll_, &QPushButton::clicked, this, [this, act] {
        act("dlgPluginAccess.cmdReplaceAll_Click", [this] { search_->cmdReplaceAll_Click(); });
    });
    for (QPushButton* more : cmdMore_) {
        connect(more, &QPushButton::clicked, this, [this, act] {
            act("dlgPluginAccess.cmdMore_Click", [this] { search_->cmdMore_Click(); });
        });
    }
    // activated is emitted for a user's choice only, so refresh can set the index without changing
    // frame again. Entries count from 0 and frames from 1: the third entry, index 2, selects frame
    // 3.
    connect(cmbFrame_, &QComboBox::activated, this, [this, act](int index) {
        act("dlgPluginAccess.cmbFrame_Click",
            [this, index] { frames_->ChangeToFrame(static_cast<int16_t>(index + 1)); });
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { accept(); });
    connect(exit, &QAction::triggered, this, [this] { accept(); });
    connect(about, &QAction::triggered, this,
            [this] { plugins::ShowLibraryAbout(fromQString(kProject), kDescription, this); });

    // The frame list is filled after Load, which is what loads the frames that FrameCount counts.
    runHandler(
        "dlgPluginAccess.Form_Load",
        [this] {
            CenterForm(*this);
            search_->Load();
            QSignalBlocker quiet(cmbFrame_);
            for (int16_t i = 1; i <= frames_->FrameCount(); ++i)
                cmbFrame_->addItem(QString::number(i));
        },
        [this] { refresh(); });
    // It opens in the find box, and Enter there finds the next match.
    cmdFindNext_->setDefault(true);
    cbFind_->setFocus(Qt::OtherFocusReason);
}

// Defined here, where FrameTextModel and FindReplaceSearch are complete types; the header only
// declares them, and unique_ptr cannot delete an incomplete type.
dlgPluginAccess::~dlgPluginAccess() = default;

// Adding the box to a slot's layout also takes it out of the other slot and makes it a child of
// the new one. The range check covers the -1 that QTabWidget reports when it has no current page.
void dlgPluginAccess::placeFindBox(int tab) {
    if (tab < 0 || tab > 1) return;
    findSlot_[tab]->layout()->addWidget(cbFind_);
}

// Carries what the user entered from the widgets to the model and the search. The frame text goes
// first into the model, so that the search works on the text as edited on screen.
void dlgPluginAccess::takeInput() {
    txtLineText_->readIntoModel();
    search_->cbFind = fromQString(cbFind_->currentText());
    search_->cbReplace = fromQString(cbReplace_->currentText());
    search_->chkMatchCase = chkMatchCase_->isChecked();
    search_->chkWholeWords = chkWholeWords_->isChecked();
}

// The reverse of takeInput: shows the state the search and the model are in after an action. It
// overwrites the widgets, so input has to be taken in beforehand.
void dlgPluginAccess::refresh() {
    fillCombo(cbFind_, search_->findList(), search_->cbFind);
    fillCombo(cbReplace_, search_->replaceList(), search_->cbReplace);
    // fillCombo blocks the find box's signals, so the handler that normally switches these buttons
    // has not run and they are set again here.
    const bool on = search_->buttonsEnabled();
    cmdFindNext_->setEnabled(on);
    cmdReplace_->setEnabled(on);
    cmdReplaceAll_->setEnabled(on);
    for (QPushButton* more : cmdMore_) more->setText(toQString(search_->cmdMoreCaption()));
    fraOption_->setVisible(search_->expanded());
    {
        // Frame 3 is shown by index 2; a selected frame of 0 would give -1, which leaves the box
        // with no current entry.
        QSignalBlocker quiet(cmbFrame_);
        cmbFrame_->setCurrentIndex(frames_->SelectedFrame() - 1);
    }
    lblSpellingInfo_->setText(toQString(frames_->FrameLabel()));
    txtLineText_->showModel();
}

// Only the first show activates the search; showing the window again keeps its state. The flag is
// set before the handler runs, so a show event arriving during activation does not start a second
// one.
void dlgPluginAccess::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    runHandler(
        "dlgPluginAccess.Form_Activate", [this] { search_->Activate(); }, [this] { refresh(); });
}

// Qt sends ActivationChange both when the window gains and when it loses activation, so
// isActiveWindow picks out the loss. Before the first show the stored layout has not been read,
// and storing then would replace it with the initial caption.
void dlgPluginAccess::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && shown_ && !isActiveWindow())
        runHandler("dlgPluginAccess.Form_Deactivate", [this] { search_->Deactivate(); });
}

// Done, the Exit menu item, Escape and the close box all end here, through accept or reject. Text
// still in the frame box is read into the model before QDialog::done ends the modal loop.
void dlgPluginAccess::done(int result) {
    runHandler("dlgPluginAccess.done", [this] {
        txtLineText_->readIntoModel();
        if (shown_) search_->Deactivate();
    });
    QDialog::done(result);
}

// ---- The plug-in class ------------------------------------------------

nyxFindReplace::nyxFindReplace() : PluginBase(kProject, pluginTexts()) {}

// Passing the document on makes the window report changed frames to it. exec returns only when the
// window is closed, so the local window outlives its use.
void nyxFindReplace::StartPlugin(QObject*& bActive) {
    RunOnDocument(bActive, [](FrameInfoClass& playfile, QObject* document) {
        dlgPluginAccess window(playfile, document);
        window.exec();
    });
}

// No document is passed here, so the window's change callback returns without calling anything.
void nyxFindReplace::StartFrameFeature(QObject*& fMyFrm) {
    RunOnFrameEditor(fMyFrm, true, [](FrameInfoClass& playfile) {
        dlgPluginAccess window(playfile, nullptr);
        window.exec();
    });
}

// Does nothing, in keeping with DoesPreTransmit, which answers false.
void nyxFindReplace::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::findreplace
