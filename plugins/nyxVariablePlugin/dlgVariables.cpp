/*
 * Fills two tabs of editors from one shared variable store and passes the edits back to it.
 * Picking a list entry runs choose, which stores the editors for the variable shown so far and
 * then shows the new one; a reentry flag on the tab stops the signals raised by that filling from
 * starting it again. An edit sits in the widgets until Store hands it to the tab's logic, and
 * SaveVariables then saves the store. After the store has been switched to other data, refresh
 * goes the opposite way and reloads the editors without storing. The Edit menu commands act on the
 * data box of the front tab and share that tab's undo stack.
 */
#include "plugins/nyxVariablePlugin/dlgVariables.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "plugins/nyxVariablePlugin/VariableDialogs.h"
#include "plugins/nyxVariablePlugin/VariableLabels.h"
#include "plugins/nyxVariablePlugin/WorkbookLink.h"
#include "plugins/nyxVariablePlugin/dlgAddSpreadSheet.h"
#include "plugins/nyxVariablePlugin/dlgChooseVars.h"
#include "plugins/nyxVariablePlugin/dlgUpdateDelay.h"
#include "plugins/nyxVariablePlugin/dlgVariableAudit.h"
#include "plugins/nyxVariablePlugin/dlgVariableUpdate.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/PluginShell.h"

namespace lumi {

namespace {

// Row captions of the grid, in the same order as the editors array in buildTab; the two must be
// changed together.
const char* const kTitles[7] = {"Friendly Name",    "Variable Color", "Should Var Blink",
                                "Show Var Inverse", "Variable Data",  "OLE Source",
                                "Max Var Length"};

// Selects the entry whose item data equals the number, or the last entry when there is none. A
// length of 300 in the text tab's box of 1 to 250 therefore selects 250, and a blink value of 0
// selects "No". An empty box gets index -1, which means no selection.
void chooseCarried(QComboBox* box, int number) {
    const int i = box->findData(number);
    box->setCurrentIndex(i >= 0 ? i : box->count() - 1);
}

// Accepts just these two spellings, so "true" or "1" counts as false.
bool isTrue(const std::string& text) { return text == "True" || text == "TRUE"; }

}  // namespace

std::string ClipboardLinkText(const QMimeData* data) {
    if (!data) return {};
    for (const QString& format : data->formats()) {
        if (!format.contains(QLatin1String("link"), Qt::CaseInsensitive)) continue;
        const QList<QByteArray> parts = data->data(format).split('\0');
        if (parts.size() < 3 || parts[1].isEmpty() || parts[2].isEmpty()) continue;
        QString file = QString::fromUtf8(parts[1]);
        if (file.startsWith(QLatin1String("file:"))) file = QUrl(file).toLocalFile();
        // The range "Sheet.B22" (or "$Sheet.$B$22").
        QString range = QString::fromUtf8(parts[2]).remove(QLatin1Char('$'));
        // The last dot is the one that separates sheet from cell, so a sheet name that contains
        // dots stays whole.
        const int dot = range.lastIndexOf(QLatin1Char('.'));
        // Rejects both a range without a dot (-1) and one with nothing before the dot (0), since
        // neither names a sheet.
        if (dot <= 0) continue;
        return fromQString(file + QLatin1Char('!') + range.left(dot) + QLatin1Char('!') +
                           range.mid(dot + 1));
    }
    return data->hasText() ? fromQString(data->text()) : std::string();
}

// Creates the store first, because both tab logics are built on it, then the widgets and
// connections, and fills the window last. The edition is kept by reference and must outlive the
// dialog.
dlgVariables::dlgVariables(const VariableEdition& edition, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      edition_(edition) {
    setObjectName(QStringLiteral("dlgVariables"));
    cVarInfo = std::make_unique<clsVariableAccess>(edition);
    tabs_[0].logic = std::make_unique<VariableTab>(*cVarInfo, false);
    tabs_[1].logic = std::make_unique<VariableTab>(*cVarInfo, true);
    // A default that callers may replace after construction; updates, audits and the menu command
    // all read this member when they run.
    chooseDisplays = [] { return clsGetMultipleDisplays().GetMultipleDisplays(); };

    tabVars_ = new QTabWidget(this);
    tabVars_->setObjectName(QStringLiteral("tabVars"));
    tabVars_->addTab(buildTab(tabs_[0], "Text", false), QStringLiteral("Text"));
    tabVars_->addTab(buildTab(tabs_[1], "Cell", true), QStringLiteral("Cell"));

    auto* note = new QLabel(
        QStringLiteral("A linked value is read from the workbook file: it changes when the "
                       "workbook is saved."),
        this);
    note->setObjectName(QStringLiteral("lblLinkNote"));
    note->setWordWrap(true);

    auto* cmdUpdate = new QPushButton(QStringLiteral("Update Display"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    auto* cmdAudit =
        new QPushButton(QStringLiteral("Perform Variable Audit - Compare Variable Values"), this);
    cmdAudit->setObjectName(QStringLiteral("cmdAudit"));
    auto* fraOptions = new QGroupBox(QStringLiteral("Options: "), this);
    optAll_ = new QRadioButton(QStringLiteral("Data && Attributes"), fraOptions);
    optAll_->setObjectName(QStringLiteral("optAll"));
    optData_ = new QRadioButton(QStringLiteral("Data Only"), fraOptions);
    optData_->setObjectName(QStringLiteral("optData"));
    optAttributes_ = new QRadioButton(QStringLiteral("Attributes Only"), fraOptions);
    optAttributes_->setObjectName(QStringLiteral("optAttributes"));
    auto* options = new QHBoxLayout(fraOptions);
    options->addWidget(optAll_);
    options->addWidget(optData_);
    options->addWidget(optAttributes_);
    auto* cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    chkUpdateOnTransmit_ = new QCheckBox(QStringLiteral("Update On Transmit!"), this);
    chkUpdateOnTransmit_->setObjectName(QStringLiteral("chkUpdateOnTransmit"));
    // The box is hidden but still connected and loaded, so its state follows the setting for this
    // edition.
    chkUpdateOnTransmit_->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdAudit, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(fraOptions, 1);
    bottom->addWidget(cmdDone, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabVars_);
    layout->addWidget(note);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
    // The menus must exist before the window receives events, because ShowPopMenu uses their
    // actions without testing for null. The next line finds the bar by the object name that
    // buildMenus gives it.
    buildMenus();
    layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("mnuBar")));

    connect(cmdUpdate, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdUpdate_Click", [this] { updateDisplay(); }); });
    connect(cmdAudit, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdAudit_Click", [this] { audit(); }); });
    connect(cmdDone, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdDone_Click", [this] { done(); }); });
    connect(chkUpdateOnTransmit_, &QCheckBox::toggled, this,
            [this](bool on) { UpdateOnTransmit(edition_, on); });

    // Runs after the connections are made, because the first variable of each tab is shown through
    // the list's own change signal.
    load();
    // Taken after loading, so the size hint reflects the filled widgets; the width is at least
    // 470.
    setFixedSize(sizeHint().expandedTo(QSize(470, 0)));
}

// The logics are unloaded while the store and the workbook holders still exist, since members are
// destroyed only after this body has run.
dlgVariables::~dlgVariables() {
    for (Tab& tab : tabs_) tab.logic->unload();
}

// Builds one page and connects it to its Tab. The lambdas keep a reference to that Tab, which
// stays valid because tabs_ is a fixed array inside the dialog. The cell flag limits the length
// choices to 58 instead of 250 and leaves out the immediate reaction to a changed length.
QWidget* dlgVariables::buildTab(Tab& tab, const char* prefix, bool cell) {
    const QString p = QString::fromLatin1(prefix);
    auto* page = new QWidget;
    tab.list = new QComboBox(page);
    tab.list->setObjectName(QStringLiteral("cmb%1Vars").arg(p));
    tab.grid = new QTableWidget(7, 2, page);
    tab.grid->setObjectName(QStringLiteral("grd%1").arg(p));
    tab.grid->horizontalHeader()->hide();
    tab.grid->verticalHeader()->hide();
    tab.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tab.grid->setSelectionMode(QAbstractItemView::NoSelection);
    tab.grid->setFocusPolicy(Qt::NoFocus);
    tab.grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab.grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tab.grid->setColumnWidth(0, 133);
    tab.grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < 7; ++r) {
        tab.grid->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(kTitles[r])));
        tab.grid->setRowHeight(r, 26);
    }
    // Seven rows of 26 plus 4 for the frame give 186, so all rows fit with the scroll bars
    // switched off.
    tab.grid->setFixedHeight(7 * 26 + 4);
    tab.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tab.grid, &QWidget::customContextMenuRequested, this, [this, &tab](const QPoint& at) {
        ShowPopMenu();
        // The default entry is marked just for this popup. The same menu also hangs in the menu
        // bar, so the mark is removed once exec returns.
        mnuEdit_->setDefaultAction(mnuViewEdit_);
        mnuEdit_->exec(tab.grid->viewport()->mapToGlobal(at));
        mnuEdit_->setDefaultAction(nullptr);
    });

    // Names a widget by its role and the tab prefix, such as "txtNameCell", so the same role can
    // be found separately on each tab.
    auto named = [&](auto* w, const char* what) {
        w->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(what), p));
        return w;
    };
    tab.name = named(new QLineEdit(QStringLiteral("Variable Name")), "txtName");
    tab.color = named(new QComboBox, "cmbColor");
    const char* colours[7] = {"Red", "Green", "Yellow", "Blue", "Magenta", "Cyan", "White"};
    // The item data is the colour's number, 1 for Red up to 7 for White; chooseCarried and
    // fieldsOf work with that number and not with the list index.
    for (int i = 0; i < 7; ++i) tab.color->addItem(QString::fromLatin1(colours[i]), i + 1);
    tab.blink = named(new QComboBox, "cmbBlink");
    tab.inverse = named(new QComboBox, "cmbInverse");
    for (QComboBox* yesNo : {tab.blink, tab.inverse}) {
        yesNo->addItem(QStringLiteral("Yes"), 1);
        yesNo->addItem(QStringLiteral("No"), 2);
    }
    tab.data = named(new QLineEdit, "txtData");
    // Lets eventFilter see the keys before the box does, which the undo stack needs in order to
    // record the text as it was before a change.
    tab.data->installEventFilter(this);
    tab.data->setContextMenuPolicy(Qt::DefaultContextMenu);
    auto* linkCell = new QWidget;
    tab.link = named(new QLineEdit(linkCell), "txtLink");
    tab.link->setReadOnly(true);
    tab.link->setToolTip(
        QStringLiteral("The linked cell is read from the workbook file; its "
                       "value changes when the workbook is saved."));
    tab.linkButton = named(new QPushButton(QStringLiteral("Paste"), linkCell), "cmdLink");
    auto* linkLayout = new QHBoxLayout(linkCell);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(2);
    linkLayout->addWidget(tab.link, 2);
    linkLayout->addWidget(tab.linkButton, 1);
    tab.maxLength = named(new QComboBox, "cmbMaxLength");
    for (int i = 1; i <= (cell ? 58 : 250); ++i) tab.maxLength->addItem(QString::number(i), i);

    QWidget* editors[7] = {tab.name, tab.color, tab.blink,    tab.inverse,
                           tab.data, linkCell,  tab.maxLength};
    // The grid takes ownership of each editor placed in a cell, which is why several of them are
    // created without a parent.
    for (int r = 0; r < 7; ++r) tab.grid->setCellWidget(r, 1, editors[r]);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(tab.list);
    layout->addWidget(tab.grid);

    connect(tab.list, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, &tab] { trappedVoid("cmbVars_Click", [&] { choose(tab); }); });
    connect(tab.linkButton, &QPushButton::clicked, this,
            [this, &tab] { trappedVoid("cmdLink_Click", [&] { linkButton(tab); }); });
    if (!cell) {
        connect(tab.maxLength, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, &tab] {
            // Lowering the limit cuts longer text at once, so choose then stores the shortened
            // text: 25 characters with a new limit of 10 keep the first 10. While showVariable is
            // filling the editors, this line still runs but choose returns early.
            tab.data->setMaxLength(tab.maxLength->currentData().toInt());
            trappedVoid("cmbMaxLength_Click", [&] { choose(tab); });
        });
    }
    return page;
}

void dlgVariables::buildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnuBar"));
    // Adds an entry whose name serves both as object name and as the label given to trappedVoid.
    // The pointer itself is captured, so the name must be a string literal or live as long as the
    // action.
    auto action = [this](QMenu* menu, const char* text, const char* name, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this,
                [this, name, slot] { trappedVoid(name, [&] { (this->*slot)(); }); });
        return a;
    };
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    action(tools, "&New Configuration", "mnuNew", &dlgVariables::newConfiguration);
    action(tools, "&Load Configuration", "mnuLoad", &dlgVariables::loadConfiguration);
    action(tools, "&Save Configuration", "mnuSave", &dlgVariables::saveConfiguration);
    tools->addSeparator();
    action(tools, "&View All Variables", "mnuViewAll", &dlgVariables::viewAll);
    tools->addSeparator();
    action(tools, "&AutoConfigured Spreadsheet", "mnuSpreadsheet", &dlgVariables::spreadsheet);

    mnuEdit_ = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit_->setObjectName(QStringLiteral("mnuEdit"));
    mnuViewEdit_ = action(mnuEdit_, "&View/Edit Variable", "mnuViewEdit", &dlgVariables::viewEdit);
    mnuEdit_->addSeparator();
    mnuUndo_ = action(mnuEdit_, "&Undo", "mnuUndo", &dlgVariables::undo);
    mnuUndo_->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    mnuEdit_->addSeparator();
    mnuCut_ = action(mnuEdit_, "Cu&t", "mnuCut", &dlgVariables::cut);
    mnuCut_->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    mnuCopy_ = action(mnuEdit_, "&Copy", "mnuCopy", &dlgVariables::copy);
    mnuCopy_->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    mnuPaste_ = action(mnuEdit_, "&Paste", "mnuPaste", &dlgVariables::paste);
    mnuPaste_->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    mnuDelete_ = action(mnuEdit_, "&Delete", "mnuDelete", &dlgVariables::deleteSelection);
    mnuDelete_->setShortcut(QKeySequence(QStringLiteral("Del")));
    mnuEdit_->addSeparator();
    mnuSelectAll_ = action(mnuEdit_, "&Select All", "mnuSelectAll", &dlgVariables::selectAll);
    // Window scope makes the shortcuts work wherever the focus is in this dialog; the loop also
    // passes over the separators, where the setting has no effect.
    for (QAction* a : mnuEdit_->actions()) a->setShortcutContext(Qt::WindowShortcut);

    QMenu* update = bar->addMenu(QStringLiteral("&Update"));
    update->setObjectName(QStringLiteral("mnuUpdate"));
    action(update, "&Update Display Now", "mnuUpdateNow", &dlgVariables::updateDisplay);
    update->addSeparator();
    action(update, "Choose &Variables to Update", "mnuChooseVars", &dlgVariables::chooseVariables);
    action(update, "Choose &Displays", "mnuChooseDisplays", &dlgVariables::chooseDisplaysOnly);
    update->addSeparator();
    action(update, "Variable Update &Settings", "mnuSettings", &dlgVariables::settings);

    QAction* about = bar->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        // The edition is recognised by its address, so a copy of the xjq edition would get the
        // texts of the other library.
        const plugin::PluginTexts texts = plugins::shellTexts(
            &edition_ == &VariableEdition::xjq() ? plugins::ShellLibrary::XJQVariables
                                                 : plugins::ShellLibrary::Variables);
        plugins::ShowLibraryAbout(fromQString(texts.descriptiveName),
                                  fromQString(texts.description), this);
    });
}

void dlgVariables::load() {
    holders_.clear();
    // Runs up to and including the capacity, so a variable's number is its index directly: a
    // capacity of 50 creates 51 holders, numbered 0 to 50.
    for (int n = 0; n <= edition_.capacity(); ++n)
        holders_.push_back(std::make_unique<WorkbookLinkHolder>());
    try {
        for (Tab& tab : tabs_) {
            // Adding the first item to an empty combo box already selects it and raises the change
            // signal, which choose must ignore at this point.
            tab.reentry = true;  // filling is not choosing
            tab.maxLength->setCurrentIndex(tab.maxLength->count() - 1);
            tab.list->clear();
            for (const auto& [text, n] : tab.logic->entries())
                tab.list->addItem(toQString(text), n);
            tab.reentry = false;
            // Index 0 is already current after filling, so selecting it again would raise no
            // signal. Going through -1, which choose ignores, makes the next line a real change
            // that shows the first variable.
            tab.list->setCurrentIndex(-1);
            tab.list->setCurrentIndex(0);
        }
    } catch (const std::exception& e) {
        MsgBox(std::string("Error Initializing Variable Data ") + e.what(), vbCritical);
    }
    {
        // Without the blocker, setting the box from the stored value would raise toggled and write
        // that value straight back.
        const QSignalBlocker block(chkUpdateOnTransmit_);
        chkUpdateOnTransmit_->setChecked(UpdateOnTransmit(edition_));
    }
    tabVars_->setCurrentIndex(0);
    setWindowTitle(toQString("Variable Manager - " + cVarInfo->CurrFileName()));
    // With nothing stored, the defaults select "Data & Attributes". The three buttons exclude one
    // another, so if more than one is stored as true, the last one set here wins.
    optAll_->setChecked(isTrue(GetRegValue(kVariablesApp, kVariablesSection, "UpdateAll", "True")));
    optData_->setChecked(
        isTrue(GetRegValue(kVariablesApp, kVariablesSection, "UpdateData", "False")));
    optAttributes_->setChecked(
        isTrue(GetRegValue(kVariablesApp, kVariablesSection, "UpdateAttribute", "False")));
    for (Tab& tab : tabs_) tab.undo.clear();
}

// Fills the editors from the tab's logic, together with the holder that has the same number; a
// number beyond the holders throws out_of_range. Callers set reentry first, because changing the
// length box raises a signal that leads to choose.
void dlgVariables::showVariable(Tab& tab, int16_t n) {
    const VariableFields f = tab.logic->Show(n, holders_.at(static_cast<size_t>(n)).get());
    tab.name->setText(toQString(f.name));
    chooseCarried(tab.color, f.color);
    chooseCarried(tab.blink, f.blink);
    chooseCarried(tab.inverse, f.inverse);
    chooseCarried(tab.maxLength, f.maxLength);
    // The limit has to be set before the text. Going from a variable with limit 10 to one with
    // limit 50, the old limit would otherwise cut the new text to 10 characters.
    tab.data->setMaxLength(f.maxLength);
    tab.data->setText(toQString(f.data));
    tab.link->setText(toQString(f.link));
    // A linked variable takes its value from the workbook, so its data box is locked. The button's
    // caption is also the state that linkButton tests.
    tab.data->setEnabled(f.link.empty());
    tab.linkButton->setText(f.link.empty() ? QStringLiteral("Paste") : QStringLiteral("Clear"));
}

// Reads the editors into one record, taking numbers from the item data. A combo box with no
// selection yields 0.
VariableFields dlgVariables::fieldsOf(const Tab& tab) const {
    VariableFields f;
    f.name = fromQString(tab.name->text());
    f.color = tab.color->currentData().toInt();
    f.blink = tab.blink->currentData().toInt();
    f.inverse = tab.inverse->currentData().toInt();
    f.maxLength = tab.maxLength->currentData().toInt();
    f.data = fromQString(tab.data->text());
    f.link = fromQString(tab.link->text());
    return f;
}

// Serves a new list choice, a new text length, a pasted link and the Done button. With the same
// entry still selected, it stores the edits and shows the result again. It does nothing while the
// list has no selection or a fill is in progress.
void dlgVariables::choose(Tab& tab) {
    if (tab.list->currentIndex() < 0 || tab.reentry) return;
    tab.reentry = true;
    // Resets the flag on leaving the function, also when Store or Show throws; otherwise the tab
    // would ignore later choices.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{tab.reentry};
    // Store is given no variable number, so it must run before showVariable passes the new number
    // to the logic. In the other order the old editor contents would go to the wrong variable.
    tab.logic->Store(fieldsOf(tab));
    showVariable(tab, static_cast<int16_t>(tab.list->currentData().toInt()));
}

// Passes the edits of both tabs to their logic without showing anything again. Commands call it
// before SaveVariables, which knows nothing of the widgets.
void dlgVariables::storeShown() {
    for (Tab& tab : tabs_) tab.logic->Store(fieldsOf(tab));
}

// Shows the selected numbers again from the store, on both tabs. It deliberately does not store
// first: after a switch of file the editors still hold the old file's values, which would end up
// in the new one.
void dlgVariables::refresh() {
    for (Tab* tab : {&tabs_[1], &tabs_[0]}) {
        Tab& t = *tab;
        if (t.list->currentIndex() < 0) continue;
        // Keeps the length box's signal from running choose in the middle of the fill, when only
        // some of the editors have their new values.
        t.reentry = true;
        showVariable(t, static_cast<int16_t>(t.list->currentData().toInt()));
        t.reentry = false;
    }
    setWindowTitle(toQString("Variable Manager - " + cVarInfo->CurrFileName()));
}

// The caption decides what a click does. Clearing only empties the widgets, and the change reaches
// the logic with the next Store. Pasting runs choose at once, so the link is stored and the
// variable is shown again with it.
void dlgVariables::linkButton(Tab& tab) {
    if (tab.linkButton->text().toUpper() == QLatin1String("CLEAR")) {
        tab.link->clear();
        tab.linkButton->setText(QStringLiteral("Paste"));
    } else {
        const std::string link = pasteLink();
        if (!link.empty()) {
            tab.link->setText(toQString(link));
            tab.linkButton->setText(QStringLiteral("Clear"));
            choose(tab);
        }
    }
    // Reads the link box again instead of relying on the branch taken, because choose may have
    // refilled it and an unsuccessful paste leaves it unchanged.
    tab.data->setEnabled(tab.link->text().isEmpty());
}

// Returns the link that PastedLink accepts from the clipboard text and shows its message if there
// is one. An empty result tells linkButton to leave the variable alone.
std::string dlgVariables::pasteLink() {
    std::string message;
    const std::string link =
        PastedLink(ClipboardLinkText(QApplication::clipboard()->mimeData()), &message);
    if (!message.empty()) MsgBox(message, vbOKOnly | vbInformation, "OLE Link Paste Error");
    return link;
}

// An index other than 1, including -1 for no page, means the text tab.
dlgVariables::Tab& dlgVariables::front() { return tabs_[tabVars_->currentIndex() == 1 ? 1 : 0]; }

// Must be called before the data box changes, since it records the text as it is now.
void dlgVariables::pushUndo(Tab& tab) { tab.undo.Push(fromQString(tab.data->text())); }

// Handles the data boxes of both tabs: routes the editing keys to the menu commands, records undo
// steps and keeps the menu's enabled states current. Events that are not consumed continue to the
// box as usual.
bool dlgVariables::eventFilter(QObject* watched, QEvent* event) {
    for (Tab& tab : tabs_) {
        if (watched != tab.data) continue;
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                // The Edit menu's commands, not the box's own.
                const std::pair<QKeySequence::StandardKey, void (dlgVariables::*)()> commands[] = {
                    {QKeySequence::Undo, &dlgVariables::undo},
                    {QKeySequence::Cut, &dlgVariables::cut},
                    {QKeySequence::Copy, &dlgVariables::copy},
                    {QKeySequence::Paste, &dlgVariables::paste}};
                for (const auto& entry : commands) {
                    if (!key->matches(entry.first)) continue;
                    const auto command = entry.second;
                    trappedVoid("txtData_KeyDown", [&] { (this->*command)(); });
                    // Consuming the key stops the box from acting too; otherwise a paste would
                    // insert the text twice.
                    return true;
                }
                // Control characters lie below 32, so Ctrl+A records no undo step. Backspace is
                // such a character as well, which is why it is tested by key. Typing "a" after
                // "12" records "12", and the box then makes it "12a".
                const bool typed = !key->text().isEmpty() && key->text()[0].unicode() >= 32;
                if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace || typed)
                    pushUndo(tab);
                break;
            }
            // The cursor, selection or focus may have changed, and with it which menu entries
            // apply.
            case QEvent::FocusIn:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonRelease:
                ShowPopMenu();
                break;
            // Shows the Edit menu in place of the line edit's built-in context menu, so its
            // entries go through the dialog's undo stack.
            case QEvent::ContextMenu: {
                ShowPopMenu();
                mnuEdit_->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dlgVariables::ShowPopMenu() {
    const Tab& tab = front();
    const bool selected = tab.data->hasSelectedText();
    // Compares lengths, so the entry is off when everything is selected and also when the box is
    // empty (0 < 0 is false).
    mnuSelectAll_->setEnabled(tab.data->selectedText().size() < tab.data->text().size());
    mnuCut_->setEnabled(selected);
    mnuCopy_->setEnabled(selected);
    mnuDelete_->setEnabled(selected);
    mnuPaste_->setEnabled(QApplication::clipboard()->mimeData() &&
                          QApplication::clipboard()->mimeData()->hasText());
    mnuUndo_->setEnabled(!tab.undo.empty());
}

void dlgVariables::undo() {
    Tab& tab = front();
    bool ok = false;
    // The flag tells a recorded empty text from an empty stack; only a recorded text replaces the
    // contents.
    const std::string text = tab.undo.Pop(&ok);
    if (ok) tab.data->setText(toQString(text));
    ShowPopMenu();
}

void dlgVariables::cut() {
    Tab& tab = front();
    pushUndo(tab);
    QApplication::clipboard()->setText(tab.data->selectedText());
    tab.data->del();
    ShowPopMenu();
}

void dlgVariables::copy() {
    Tab& tab = front();
    pushUndo(tab);
    QApplication::clipboard()->setText(tab.data->selectedText());
    ShowPopMenu();
}

void dlgVariables::paste() {
    Tab& tab = front();
    pushUndo(tab);
    // insert replaces the selection, if any, and keeps to the box's maximum length, so an overlong
    // clipboard text is cut.
    tab.data->insert(QApplication::clipboard()->text());
    ShowPopMenu();
}

void dlgVariables::deleteSelection() {
    Tab& tab = front();
    pushUndo(tab);
    tab.data->del();
    ShowPopMenu();
}

void dlgVariables::selectAll() {
    front().data->selectAll();
    ShowPopMenu();
}

// Edits the text in a separate window with the same length limit. For a linked variable the data
// box is disabled, and the editor is then opened with editing off too. The text is recorded
// beforehand, so one undo takes back the whole edit.
void dlgVariables::viewEdit() {
    Tab& tab = front();
    pushUndo(tab);
    clsFrm_Var_Editor editor;
    editor.SetText(fromQString(tab.data->text()));
    editor.SetMaxLength(static_cast<int16_t>(tab.maxLength->currentData().toInt()));
    editor.EnableEdit(tab.data->isEnabled());
    editor.Show(1);
    tab.data->setText(toQString(editor.GetText()));
    ShowPopMenu();
}

// Saves the edits, then gathers variables, displays and delays in that order before sending. An
// empty answer at any of these steps ends the command quietly with nothing sent.
void dlgVariables::updateDisplay() {
    try {
        storeShown();
        cVarInfo->SaveVariables();
        dlgChooseVars chooser(this);
        chooser.oVars = cVarInfo.get();
        // Asks for the variables unless PromptForVariable is stored as something other than
        // "TRUE". The comparison is exact, so "True" counts as not asking here, unlike in isTrue.
        const std::vector<clsVarSetupInfo> vars =
            GetRegValue(kVariablesApp, kVariablesSection, "PromptForVariable", "TRUE") == "TRUE"
                ? chooser.GetChosenVars()
                : chooser.GetLastVars();
        if (vars.empty()) return;
        dlgVariableUpdate update(edition_, this);
        update.cVarSPColl = vars;
        update.cVarInfo = cVarInfo.get();
        std::string displays, delays;
        // Without the delay prompt, the delays are derived from the chosen displays by NowDelays;
        // with it, the dialog supplies both lists.
        if (GetRegValue(kVariablesApp, kVariablesSection, "PromptForDelay", "FALSE") != "TRUE") {
            displays = DisplaysWithoutPrompt(chooseDisplays);
            if (displays.empty()) return;
            delays = NowDelays(displays);
        } else {
            dlgUpdateDelay later(this, chooseDisplays);
            later.exec();
            if (later.bCancel || later.strDisplays.empty()) return;
            displays = later.strDisplays;
            delays = later.strDelays;
        }
        // The inputs must be complete before one of the Send calls, because each of them shows the
        // window modally and returns only when it closes. The store remains owned by this dialog.
        update.strDisplays = displays;
        update.strDelay = delays;
        if (optData_->isChecked())
            update.SendVarData();
        else if (optAttributes_->isChecked())
            update.SendVarAttributes();
        else
            update.SendAllVarInfo();
    } catch (const std::exception& e) {
        MsgBox(std::string("Error Occurred ") + e.what(), vbCritical);
    }
}

// Unlike updateDisplay, it asks for the variables each time, whatever PromptForVariable says. The
// option buttons choose the mode in the same order as there, with data and attributes as the
// fallback.
void dlgVariables::audit() {
    cVarInfo->SaveVariables();
    dlgChooseVars chooser(this);
    chooser.oVars = cVarInfo.get();
    const std::vector<clsVarSetupInfo> vars = chooser.GetChosenVars();
    if (vars.empty()) return;
    dlgVariableAudit window(edition_, this, chooseDisplays);
    window.cVarSPColl = vars;
    window.mode = optData_->isChecked()         ? VariableAuditRun::DataOnly
                  : optAttributes_->isChecked() ? VariableAuditRun::AttributesOnly
                                                : VariableAuditRun::DataAndAttributes;
    window.exec();
}

// Switches the store to another file and shows it. For a new configuration the current variables
// are stored and saved first, even if the file dialog is then cancelled. A cancelled dialog or
// empty path leaves the current file in use.
void dlgVariables::newOrLoad(bool isNew) {
    if (isNew) saveConfiguration();
    FileDialogRequest r;
    r.save = isNew;  // a new name is a file that does not exist yet
    r.title = isNew ? "Choose name for new configuration!" : "Choose file to load!";
    r.filter = "Variable Configuration File(*.vls)|*.vls";
    r.initialDir = clsVariableAccess::dataFolder();
    const auto path = ShowFileDialog(this, r);
    if (!path || path->empty()) {
        MsgBox(isNew ? "No name chosen! Not loading new configuration!"
                     : "No file chosen! No configuration will be loaded!");
        return;
    }
    cVarInfo->LoadVariables(*path);
    refresh();
}

void dlgVariables::newConfiguration() { newOrLoad(true); }
void dlgVariables::loadConfiguration() { newOrLoad(false); }

// Stores both tabs before saving, so edits still in the widgets are included.
void dlgVariables::saveConfiguration() {
    tabs_[1].logic->Store(fieldsOf(tabs_[1]));
    tabs_[0].logic->Store(fieldsOf(tabs_[0]));
    cVarInfo->SaveVariables();
}

void dlgVariables::viewAll() {
    storeShown();
    cVarInfo->SaveVariables();
    // The window is created on first use and kept. Its pointers are borrowed from this dialog and
    // set again each time, and SetVar runs after them and before the window is shown.
    if (!viewAll_) viewAll_ = std::make_unique<dlgViewAllVar>(this);
    viewAll_->store = cVarInfo.get();
    viewAll_->OLEVarGrabber = holders_.at(1).get();
    viewAll_->SetVar();
    viewAll_->exec();
}

// The window is handed the live store, so the editors and the title are reloaded from it
// afterwards.
void dlgVariables::spreadsheet() {
    dlgAddSpreadSheet window(this);
    window.AutoConfigureSpreadSheet(*cVarInfo);
    refresh();
}

// Saves first, so the chooser works on the current edits. The returned list is dropped;
// updateDisplay asks a chooser of its own, through GetLastVars when it is not set to prompt.
void dlgVariables::chooseVariables() {
    storeShown();
    cVarInfo->SaveVariables();
    dlgChooseVars chooser(this);
    chooser.oVars = cVarInfo.get();
    (void)chooser.GetChosenVars();
}

void dlgVariables::chooseDisplaysOnly() {
    // The member can be replaced, and calling an empty std::function would throw. The returned
    // names are not used here.
    if (chooseDisplays) (void)chooseDisplays();
}

void dlgVariables::settings() {
    frmVariableSettings window(this);
    window.exec();
}

// Writes the spellings that isTrue accepts when the window is next loaded. Only done calls this,
// so closing the window in another way does not write the options.
void dlgVariables::writeOptions() {
    SetRegValue(kVariablesApp, kVariablesSection, "UpdateAll",
                optAll_->isChecked() ? "True" : "False");
    SetRegValue(kVariablesApp, kVariablesSection, "UpdateData",
                optData_->isChecked() ? "True" : "False");
    SetRegValue(kVariablesApp, kVariablesSection, "UpdateAttribute",
                optAttributes_->isChecked() ? "True" : "False");
}

// Stores both tabs through choose, saves, writes the options and closes last. If saving throws,
// the options are not written and accept is not reached, so the window stays open.
void dlgVariables::done() {
    for (Tab& tab : tabs_) choose(tab);
    cVarInfo->SaveVariables();
    writeOptions();
    accept();
}

}  // namespace lumi
