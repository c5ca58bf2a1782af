/*
 * Builds the Qt windows of the spell check and starts them from the plug-in's entry points. The
 * frame window holds a text model over the playfile, and its handlers keep one order: what was
 * typed in the box is read into the model, the model is changed or saved, then the widgets are
 * redrawn from it. A check runs inside the menu handler, where a callback opens a modal question
 * for an unknown word and hands the answer back. One settings object, owned by the frame window,
 * is shared with the options dialog and the check.
 */
#include "plugins/nyxSpellCheckerPLG/SpellWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/playfile/FrameInfoClass.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/frametext/FrameTextModel.h"
#include "plugins/frametext/FrameTextRun.h"
#include "plugins/frametext/FrameTextView.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/WizardNodeStrip.h"

namespace lumi::spelling {

namespace {

// A static inside the function is built on the first call, so the folder can be set while a module
// is being loaded, whatever the order of other statics. It is empty until then.
std::string& folderSetting() {
    static std::string folder;
    return folder;
}

}  // namespace

// Takes effect at the next check, because each check reads the folder anew when it builds its
// dictionary.
void setLibraryFolder(const std::string& folder) { folderSetting() = folder; }
const std::string& libraryFolder() { return folderSetting(); }

// Callers get a reference, so the texts have to live in a static and not in a temporary.
const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxSpellCheckerPlg.nyxSpellChecker"),
                                           QStringLiteral("Spell Check"),
                                           QStringLiteral("Spelling")};
    return texts;
}

// ---- Options ----------------------------------------------------------

dlgOptions::dlgOptions(clsSpellChkSettings* settings, QWidget* parent)
    : QDialog(parent), obMySettings(settings) {
    setObjectName("dlgOptions");
    setWindowTitle(QStringLiteral("Spell Checker Options"));
    chkIgnoreNumbers_ =
        named(new QCheckBox(QStringLiteral("Ignore words that contain numbers (e.g. 'GammaRay6')")),
              "chkIgnoreNumbers");
    chkMixedCase_ =
        named(new QCheckBox(QStringLiteral("Ignore words with uppercase characters "
                                           "after lowercase characters (e.g. 'LumiCue').")),
              "chkMixedCase");
    chkIgnoreUpperCase_ =
        named(new QCheckBox(QStringLiteral("Ignore words in all uppercase (e.g. 'VORNEX').")),
              "chkIgnoreUpperCase");
    auto* ok = plugins::namedButton("OK", "OKButton");
    auto* cancel = plugins::namedButton("Cancel", "CancelButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chkIgnoreNumbers_);
    layout->addWidget(chkMixedCase_);
    layout->addWidget(chkIgnoreUpperCase_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Without a settings object the boxes stay unticked, and OK then stores nothing.
    if (obMySettings) {
        chkIgnoreNumbers_->setChecked(obMySettings->bIgnoreNumbers);
        chkMixedCase_->setChecked(obMySettings->bIgnoreMixedCase);
        chkIgnoreUpperCase_->setChecked(obMySettings->bIgnoreUpperCase);
    }
    // The options are stored before the dialog closes, so whoever waits in exec() finds the new
    // values in the shared object.
    connect(ok, &QPushButton::clicked, this, [this] {
        runHandler("dlgOptions.OKButton_Click", [this] { SaveOptions(); });
        accept();
    });
    // Nothing is copied back here: the ticks live in the boxes alone until OK is pressed.
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// Updates the caller's object first and then writes it to the user's settings. The frame window
// passes its own object, so a change made from a question during a check reaches the object that
// check was given.
void dlgOptions::SaveOptions() {
    if (!obMySettings) return;
    obMySettings->bIgnoreMixedCase = chkMixedCase_->isChecked();
    obMySettings->bIgnoreNumbers = chkIgnoreNumbers_->isChecked();
    obMySettings->bIgnoreUpperCase = chkIgnoreUpperCase_->isChecked();
    obMySettings->SaveSettings();
}

// ---- The question about one word -------------------------------------

dlgSpellCheck::dlgSpellCheck(const std::string& word, const std::vector<std::string>& suggestions,
                             std::function<void()> options, QWidget* parent)
    : QDialog(parent) {
    setObjectName("dlgSpellCheck");
    setWindowTitle(QStringLiteral("Spelling"));
    auto* txtWord = named(new QLineEdit(toQString(word)), "txtWord");
    txtWord->setReadOnly(true);
    txtChangeTo_ = named(new QLineEdit, "txtChangeTo");
    lstSuggestions_ = named(new QListWidget, "lstSuggestions");
    for (const std::string& s : suggestions) lstSuggestions_->addItem(toQString(s));
    // The field starts with the best guess: "quick" when the list begins with "quick", or the
    // unknown word itself when the list is empty, ready to be edited by hand.
    txtChangeTo_->setText(suggestions.empty() ? toQString(word) : toQString(suggestions.front()));
    if (!suggestions.empty()) lstSuggestions_->setCurrentRow(0);
    // Connected after the first row is chosen, so that choice does not set the field again. From
    // here on, picking a row replaces whatever was typed.
    connect(lstSuggestions_, &QListWidget::currentTextChanged, txtChangeTo_, &QLineEdit::setText);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Not in dictionary:")), 0, 0);
    grid->addWidget(txtWord, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Change to:")), 1, 0);
    grid->addWidget(txtChangeTo_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:")), 2, 0, Qt::AlignTop);
    grid->addWidget(lstSuggestions_, 2, 1);
    auto* side = new QVBoxLayout;
    // The order of the rows is the order of the buttons. The letter after each "&" is the access
    // key, and I, G, C, H and A must stay different from each other and from the O of the options
    // button.
    const struct {
        const char* caption;
        const char* name;
        SpellAnswer::Action action;
    } buttons[] = {{"&Ignore", "cmdIgnore", SpellAnswer::Ignore},
                   {"I&gnore All", "cmdIgnoreAll", SpellAnswer::IgnoreAll},
                   {"&Change", "cmdChange", SpellAnswer::Change},
                   {"C&hange All", "cmdChangeAll", SpellAnswer::ChangeAll},
                   {"&Add", "cmdAdd", SpellAnswer::Add}};
    for (const auto& b : buttons) {
        auto* pb = plugins::namedButton(b.caption, b.name);
        side->addWidget(pb);
        // The row belongs to a local table that is gone by the time a button is clicked, so the
        // lambda takes a copy of the action.
        const SpellAnswer::Action action = b.action;
        connect(pb, &QPushButton::clicked, this, [this, action] { finish(action); });
    }
    auto* cmdOptions = plugins::namedButton("&Options...", "cmdOptions");
    side->addWidget(cmdOptions);
    // Opens the options on top of the question without answering it; the question stays open. The
    // callback is copied into the lambda because the constructor's parameter ends with the
    // constructor.
    connect(cmdOptions, &QPushButton::clicked, this, [options] {
        if (options) options();
    });
    auto* cmdCancel = plugins::namedButton("Cancel", "cmdCancel");
    side->addWidget(cmdCancel);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { finish(SpellAnswer::Cancel); });
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(side);
}

// Every button that answers comes through here, Cancel included, so exec() reports Accepted even
// for Cancel and the caller has to look at the action. The field's text is stored for every
// action, though it has a meaning only for the two changes.
void dlgSpellCheck::finish(SpellAnswer::Action action) {
    answer.action = action;
    answer.replacement = fromQString(txtChangeTo_->text());
    accept();
}

// ---- The frame window -------------------------------------------------

dlgPluginAccess::dlgPluginAccess(FrameInfoClass& playfile, QObject* document, QWidget* parent)
    : QDialog(parent), document_(document) {
    setObjectName("dlgPluginAccess");
    setWindowTitle(QStringLiteral(" "));
    // The model calls this with the number of a frame it has changed, and the document is told to
    // mark that frame. The guarded pointer turns null when the document is destroyed, and it is
    // null from the start when the window was opened from the frame editor; both cases end quietly
    // here.
    frames_ = std::make_unique<FrameTextModel>(playfile, [this](int16_t frame) {
        if (!document_) return;
        QVariantList args{QVariant::fromValue<int16_t>(frame)};
        (void)com::CallByName(document_, u"setdirty", args);
    });

    auto* menu = new QMenuBar(this);
    QAction* exit = menu->addAction(QStringLiteral("&Exit And Save"));
    exit->setObjectName("mnuExit");
    QMenu* tools = menu->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName("mnuTools");
    QAction* begin = tools->addAction(QStringLiteral("&Begin Spell Check"));
    begin->setObjectName("mnuToolsBeginSpellCheck");
    begin->setShortcut(QKeySequence(Qt::Key_F2));
    // Adding the action to the dialog as well ties F2 to the whole window and not only to the
    // menu.
    addAction(begin);
    QAction* options = tools->addAction(QStringLiteral("&Options"));
    options->setObjectName("mnuToolsOptions");
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName("mnuAbout");

    cmbFrame_ = named(new QComboBox, "cmbFrame");
    lblSpellingInfo_ = named(new QLabel, "lblSpellingInfo");
    txtLineText_ = named(new FrameTextView(*frames_), "txtLineText");
    auto* status = named(new QStatusBar, "StatusBar1");
    status->addWidget(new QLabel(QStringLiteral("Welcome to the Spell Checker")), 1);
    // Date and time are read once, so the status bar shows when the window was opened.
    status->addPermanentWidget(new QLabel(QDate::currentDate().toString(Qt::ISODate)));
    status->addPermanentWidget(new QLabel(QTime::currentTime().toString(QStringLiteral("HH:mm"))));
    status->setSizeGripEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(lblSpellingInfo_, 1);
    row->addWidget(cmbFrame_);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(row);
    layout->addWidget(txtLineText_, 1);
    layout->addWidget(status);
    resize(520, 360);

    connect(begin, &QAction::triggered, this, [this] { mnuToolsBeginSpellCheck_Click(); });
    connect(options, &QAction::triggered, this, [this] {
        runHandler("dlgPluginAccess.mnuToolsOptions_Click", [this] { ShowOptions(); });
    });
    connect(exit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    connect(about, &QAction::triggered, this,
            [this] { plugins::ShowLibraryAbout(kTitle, "Spell Check", this); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex(), so
    // refresh() cannot start another frame change.
    connect(cmbFrame_, &QComboBox::activated, this, [this](int index) {
        runHandler(
            "dlgPluginAccess.cmbFrame_Click",
            [this, index] {
                // The box still shows the old frame here. Its text has to reach the model before
                // the model moves on, or the typing would be overwritten by the redraw. List index
                // 0 stands for frame 1.
                txtLineText_->readIntoModel();
                frames_->ChangeToFrame(static_cast<int16_t>(index + 1));
            },
            [this] { refresh(); });
    });

    runHandler(
        "dlgPluginAccess.Form_Load",
        [this] {
            // The model is loaded first because the list is filled from its frame count. Signals
            // are held back meanwhile, as the first item added would change the current index.
            frames_->Load();
            QSignalBlocker quiet(cmbFrame_);
            for (int16_t i = 1; i <= frames_->FrameCount(); ++i)
                cmbFrame_->addItem(QString::number(i));
            obSettings_.GetSettings();
            ApplySpellSettings();
        },
        [this] { refresh(); });
}

// Defined here because the header only declares FrameTextModel, and deleting it through the
// unique_ptr needs the full type.
dlgPluginAccess::~dlgPluginAccess() = default;

// Goes one way, from the model to the widgets: frame 2 selects index 1, and the box is filled
// again. Text typed but not yet read into the model is lost, so handlers call readIntoModel()
// first.
void dlgPluginAccess::refresh() {
    {
        QSignalBlocker quiet(cmbFrame_);
        cmbFrame_->setCurrentIndex(frames_->SelectedFrame() - 1);
    }
    lblSpellingInfo_->setText(toQString(frames_->FrameLabel()));
    txtLineText_->showModel();
}

// The result of exec() does not matter: OK has already written into obSettings_, and Cancel has
// left it alone.
void dlgPluginAccess::ShowOptions() {
    dlgOptions options(&obSettings_, this);
    options.exec();
    ApplySpellSettings();
}

void dlgPluginAccess::mnuToolsBeginSpellCheck_Click() {
    runHandler(
        "dlgPluginAccess.mnuToolsBeginSpellCheck_Click",
        [this] {
            txtLineText_->readIntoModel();
            // A new dictionary for each check: the files are read again, and the words ignored in
            // one run are forgotten when it ends.
            SpellDictionary dictionary(libraryFolder());
            const SpellPrompt prompt = [this](const std::string& word,
                                              const std::vector<std::string>& suggestions) {
                refresh();  // the frame being checked, its word selected
                dlgSpellCheck ask(
                    word, suggestions, [this] { ShowOptions(); }, this);
                // Escape and the close box reject the dialog without setting an answer. The
                // default action is Ignore, so without this line the check would go on to the next
                // word instead of stopping.
                if (ask.exec() != QDialog::Accepted) return SpellAnswer{SpellAnswer::Cancel, {}};
                return ask.answer;
            };
            SpellCheckPlayfile(*frames_, dictionary, obSettings_, prompt, kTitle);
        },
        [this] { refresh(); });
}

void dlgPluginAccess::mnuExit_Click() {
    runHandler("dlgPluginAccess.mnuExit_Click", [this] {
        // The box is read before saving; the other way round, the last edits would miss the saved
        // frame. Leaving the window with Escape does not pass through here.
        txtLineText_->readIntoModel();
        frames_->SaveCurrentFrame();
    });
    accept();
}

// ---- The plug-in class ------------------------------------------------

nyxSpellChecker::nyxSpellChecker() : PluginBase(kProject, pluginTexts()) {}

// The window is modal and lives on the stack, so the playfile and the document are used only until
// exec() returns. The document is passed on so that changed frames can be marked in it.
void nyxSpellChecker::StartPlugin(QObject*& bActive) {
    RunOnDocument(bActive, [](FrameInfoClass& playfile, QObject* document) {
        dlgPluginAccess window(playfile, document);
        window.exec();
    });
}

// The frame editor gives a playfile but no document, so the window gets null and sends no
// "setdirty" calls.
void nyxSpellChecker::StartFrameFeature(QObject*& fMyFrm) {
    RunOnFrameEditor(fMyFrm, false, [](FrameInfoClass& playfile) {
        dlgPluginAccess window(playfile, nullptr);
        window.exec();
    });
}

// The class reports that it takes part in pre-transmit, so the host may call this; both arguments
// are left as they came.
void nyxSpellChecker::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::spelling
