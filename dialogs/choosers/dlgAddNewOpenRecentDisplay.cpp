/*
 * Shows the displays in a sortable list and lets the user open, add, edit, duplicate, delete,
 * rename or print them. The window holds widgets and passes decisions to state_ and commands_,
 * then refills the list or updates a row from their answers. Signals are wired in build, mostly
 * through runHandler with a handler name, and the constructor loads data only after that. OK, a
 * double click, the add request and an automatic choice on activation all end in OKButton_Click,
 * which hides the window. The wrapper's Show drives the whole exchange through a local host object
 * and copies the results out.
 */
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/choosers/LegacyImporter.h"
#include "dialogs/choosers/ReportList.h"
#include "dialogs/wizard/dlgDisplayWizard.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {
namespace {

// The static starts empty and is made on first use. While it is empty, runPrintDialog shows the
// real print dialog.
PrintDialogRunner& printRunner() {
    static PrintDialogRunner runner;
    return runner;
}

// Works like printRunner: an empty function means that Show runs the real wizard.
std::function<bool()>& wizardRunner() {
    static std::function<bool()> runner;
    return runner;
}

bool runPrintDialog(QWidget* owner, QPrinter& printer) {
    if (printRunner()) return printRunner()(owner, printer);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

std::vector<std::string> asVector(const DisplayRowTexts& t) { return {t.begin(), t.end()}; }

}  // namespace

void setPrintDialogRunner(PrintDialogRunner runner) { printRunner() = std::move(runner); }

dlgAddNewOpenRecentDisplay::dlgAddNewOpenRecentDisplay(DisplayChooser& state, QWidget* parent)
    : QDialog(parent),
      state_(state),
      commands_(state.MyDisplayInfo()),
      log_("", 30000),
      trans_(std::make_unique<nyxDispTrans>()) {
    setObjectName("dlgAddNewOpenRecentDisplay");
    setWindowTitle("Choose Display");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    trans_->setObjectName("nyxDispTrans1");
    // The widgets must exist before the load handler, which sets column widths, the check box and
    // the rows.
    build();
    runHandler("dlgAddNewOpenRecentDisplay.Form_Load", [this] {
        applyColumnLayout(lstvOpenExistingDisplay_, loadColumnLayout(chooserColumnTwips()));
        showStoredFlag();
        state_.Load([this](DisplayDatabaseClass& list) {
            trappedVoid("dlgAddNewOpenRecentDisplay.OneTimeSetup",
                        [&] { RunOneTimeSetup(list, *trans_, log_); });
        });
        // Load may leave state_ with a different list from the one commands_ was built on in the
        // initialiser list, so the commands are made again on the current one. The menu actions
        // reach commands_ through this and therefore use the new object.
        commands_ = DisplayListCommands(state_.MyDisplayInfo());
        InitOpenBox();
    });
    adjustSize();
    CenterForm(*this);
}

// Defined here because the header only forward-declares nyxDispTrans, and unique_ptr needs the
// complete type to delete it.
dlgAddNewOpenRecentDisplay::~dlgAddNewOpenRecentDisplay() = default;

void dlgAddNewOpenRecentDisplay::build() {
    auto* outer = new QVBoxLayout(this);
    tabChooseDisplay_ = named(new QTabWidget, "tabChooseDisplay");
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    picSelectExisting_ = named(new QLabel, "picSelectExisting");
    picSelectExisting_->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(24, 24));
    picNewDisplay_ = named(new QLabel, "picNewDisplay");
    picNewDisplay_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogNewFolder).pixmap(24, 24));
    // A QLabel has no clicked signal, so eventFilter turns a press on the picture into a click of
    // the button.
    picNewDisplay_->installEventFilter(this);
    picNewDisplay_->setAttribute(Qt::WA_Hover);
    // The link is a flat button: a Tab stop that Space and Enter press, with
    // its access key underlined and Ctrl+N beside it.
    lblAddDisplay_ = named(new QPushButton("&Add New Display"), "lblAddDisplay");
    lblAddDisplay_->setFlat(true);
    // An auto-default button would take over from OK as the dialog's default when it gets the
    // focus.
    lblAddDisplay_->setAutoDefault(false);
    lblAddDisplay_->setFocusPolicy(Qt::StrongFocus);
    lblAddDisplay_->installEventFilter(this);
    lblAddDisplay_->setAttribute(Qt::WA_Hover);
    lblAddDisplay_->setToolTip("Add New Display (Ctrl+N)");
    lblAddDisplay_->setAccessibleName("Add New Display");
    lblAddDisplay_->setAccessibleDescription("Ctrl+N");
    picNewDisplay_->setToolTip(lblAddDisplay_->toolTip());
    auto* keyHint = named(new QLabel("Ctrl+N"), "lblAddDisplayKey");
    keyHint->setEnabled(false);
    keyHint->setBuddy(lblAddDisplay_);
    // A press on the link or the picture, the access key and the shortcut all arrive as this one
    // signal, so the request has a single entry point.
    connect(lblAddDisplay_, &QPushButton::clicked, this, [this] {
        runHandler("dlgAddNewOpenRecentDisplay.lblAddDisplay_MouseDown",
                   [this] { AddNewRequest(); });
    });
    // The desktop's key for "new".
    auto* addNew = new QShortcut(QKeySequence::New, this);
    addNew->setObjectName("keyAddDisplay");
    connect(addNew, &QShortcut::activated, lblAddDisplay_, &QPushButton::click);
    top->addWidget(picSelectExisting_);
    top->addWidget(new QLabel("Select an existing display, or"));
    top->addSpacing(12);
    top->addWidget(picNewDisplay_);
    top->addWidget(lblAddDisplay_);
    top->addWidget(keyHint);
    top->addStretch();
    pageLayout->addLayout(top);
    const auto& h = displayColumnHeaders();
    const auto& tw = chooserColumnTwips();
    lstvOpenExistingDisplay_ =
        makeReportList("lstvOpenExistingDisplay", std::vector<const char*>(h.begin(), h.end()),
                       std::vector<int>(tw.begin(), tw.end()));
    lstvOpenExistingDisplay_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    lstvOpenExistingDisplay_->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    lstvOpenExistingDisplay_->setMinimumSize(940, 300);
    lstvOpenExistingDisplay_->setContextMenuPolicy(Qt::CustomContextMenu);
    pageLayout->addWidget(lstvOpenExistingDisplay_);
    tabChooseDisplay_->addTab(page, "Select Existing");
    outer->addWidget(tabChooseDisplay_);

    chkDontShowAgain_ = named(new QCheckBox("Don't show at startup"), "chkDontShowAgain");
    const OkCancelRow bottom = makeOkCancelRow(chkDontShowAgain_);
    OKButton_ = bottom.ok;
    CancelButton_ = bottom.cancel;
    outer->addLayout(bottom.layout);

    mnuEdit_ = named(new QMenu("EditPopup", this), "mnuEdit");
    struct Item {
        const char* name;
        const char* caption;
        std::function<void()> run;
    };
    const Item items[] = {
        {"mnuEdit_QueryDisplay", "&Query Display(Get Info)",
         [this] { commands_.mnuEdit_QueryDisplay_Click(selectedText(lstvOpenExistingDisplay_)); }},
        {"mnuDuplicate", "D&uplicate",
         [this] {
             // Only a returned name causes a refill, which then selects the new copy.
             if (auto name = commands_.mnuDuplicate_Click(selectedText(lstvOpenExistingDisplay_)))
                 RefreshDisplayList(*name);
         }},
        {"mnuEdit_Edit", "&Edit",
         [this] {
             // While the window is disabled Form_Activate returns at once, so activation changes
             // during the edit do not move the focus or trigger an automatic OK.
             setEnabled(false);
             // The row is noted before the command runs, so the result goes to the row that was
             // edited.
             QTreeWidgetItem* row = lstvOpenExistingDisplay_->currentItem();
             const int n = commands_.mnuEdit_Edit_Click(selectedText(lstvOpenExistingDisplay_));
             setEnabled(true);
             if (n > 0 && row) RefreshDisplayRow(n, row);
         }},
        {"mnuEditDelete", "&Delete",
         [this] {
             // The row is fetched before the command. Deleting a QTreeWidgetItem also takes it out
             // of the list, so no refill is needed and the other rows keep their order.
             const auto items = lstvOpenExistingDisplay_->selectedItems();
             if (commands_.mnuEditDelete_Click(selectedText(lstvOpenExistingDisplay_)) &&
                 !items.isEmpty())
                 delete items.first();
         }},
        {"mnuEdit_Rename", "&Rename", [this] { startRename(); }},
        {"mnuPrint_All", "&Print All", [this] { mnuPrint_All_Click(); }},
    };
    for (const Item& item : items) {
        QAction* a = mnuEdit_->addAction(item.caption);
        a->setObjectName(item.name);
        // The object name becomes part of the handler name, for example
        // dlgAddNewOpenRecentDisplay.mnuDuplicate_Click.
        const std::string where = std::string("dlgAddNewOpenRecentDisplay.") + item.name + "_Click";
        // The function is copied into the connection because the items array ends with this
        // method.
        auto run = item.run;
        connect(a, &QAction::triggered, this, [where, run] { runHandler(where, run); });
    }

    connect(OKButton_, &QPushButton::clicked, this, [this] {
        runHandler("dlgAddNewOpenRecentDisplay.OKButton_Click", [this] { OKButton_Click(); });
    });
    connect(CancelButton_, &QPushButton::clicked, this, &dlgAddNewOpenRecentDisplay::reject);
    // clicked is emitted for user clicks but not for setChecked, so showStoredFlag can set the box
    // without coming back here.
    connect(chkDontShowAgain_, &QCheckBox::clicked, this, [this] {
        runHandler("dlgAddNewOpenRecentDisplay.chkDontShowAgain_Click",
                   [this] { chkDontShowAgain_Click(); });
    });
    connect(lstvOpenExistingDisplay_, &QTreeWidget::itemDoubleClicked, this, [this] {
        runHandler("dlgAddNewOpenRecentDisplay.lstvOpenExistingDisplay_DblClick",
                   [this] { OKButton_Click(); });
    });
    connect(lstvOpenExistingDisplay_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                runHandler("dlgAddNewOpenRecentDisplay.lstvOpenExistingDisplay_MouseDown",
                           [&] { popupMenu(pos); });
            });
    connect(lstvOpenExistingDisplay_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) {
                runHandler("dlgAddNewOpenRecentDisplay.lstvOpenExistingDisplay_ColumnClick", [&] {
                    // sort_ keeps the column and direction after this call, so InitOpenBox can
                    // sort a refilled list the same way.
                    sort_.ColumnClick(column);
                    lstvOpenExistingDisplay_->sortItems(
                        column, sort_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
                });
            });
    // This signal reports changes to any cell made by code as well as by the user. afterLabelEdit
    // picks out the end of a rename, and bulk changes block the signal.
    connect(lstvOpenExistingDisplay_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) {
                runHandler("dlgAddNewOpenRecentDisplay.lstvOpenExistingDisplay_AfterLabelEdit",
                           [&] { afterLabelEdit(item, column); });
            });
    // Connected after addTab, so adding the first page does not run this.
    connect(tabChooseDisplay_, &QTabWidget::currentChanged, this, [this] {
        tabChooseDisplay_->setCurrentIndex(0);
        lstvOpenExistingDisplay_->setFocus();
    });
}

// Refills the list from state_. Clearing destroys every row object, so a row pointer taken earlier
// must not be used afterwards.
void dlgAddNewOpenRecentDisplay::InitOpenBox() {
    QTreeWidget* list = lstvOpenExistingDisplay_;
    // Filling would otherwise send itemChanged for the cells as they are set.
    const QSignalBlocker block(list);
    list->clear();
    const int selected = state_.InitOpenBox();
    const QIcon icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    for (const ChooserRow& row : state_.rows()) {
        QTreeWidgetItem* item = addReportRow(list, asVector(row.texts));
        item->setIcon(0, icon);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // The current display stands out in all its columns, not just in the name.
        if (row.current) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int c = 0; c < kDisplayColumns; ++c) {
                item->setFont(c, bold);
                item->setForeground(c, QColor(255, 0, 255));
            }
        }
    }
    // The index counts rows in the order they were filled, so it has to be used before the sort
    // below moves them. A negative value means no row is selected here.
    if (selected >= 0) {
        QTreeWidgetItem* item = list->topLevelItem(selected);
        list->setCurrentItem(item);
        list->scrollToItem(item);
    }
    if (sort_.column >= 0)
        list->sortItems(sort_.column, sort_.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Refills the list and selects the row whose first column equals the name exactly. If no row
// matches, the selection stays empty.
void dlgAddNewOpenRecentDisplay::RefreshDisplayList(const std::string& name) {
    InitOpenBox();
    QTreeWidget* list = lstvOpenExistingDisplay_;
    list->clearSelection();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (fromQString(item->text(0)) == name) {
            list->setCurrentItem(item);
            item->setSelected(true);
            list->scrollToItem(item);
        }
    }
}

// Makes displayNumber the current display of the chooser's own list and leaves it so. Column 0 is
// left alone; the itemChanged signals from the other columns are ignored by afterLabelEdit, which
// accepts only column 0.
void dlgAddNewOpenRecentDisplay::RefreshDisplayRow(int displayNumber, QTreeWidgetItem* row) {
    DisplayDatabaseClass& db = state_.MyDisplayInfo();
    db.CurrentDisplayNumber(static_cast<int16_t>(displayNumber));
    const DisplayRowTexts texts = displayRowTexts(db, false);
    for (int c = 1; c < kDisplayColumns; ++c) row->setText(c, toQString(texts[c]));
}

void dlgAddNewOpenRecentDisplay::OKButton_Click() {
    // The layout is saved before the state decides, so it is kept even when OK is refused;
    // cancelling does not save it.
    saveColumnLayout(columnLayoutOf(lstvOpenExistingDisplay_));
    // Hiding the dialog ends exec(). The choice is passed on in state_, not in the dialog's result
    // code.
    if (state_.OKButton_Click(selectedText(lstvOpenExistingDisplay_))) hide();
}

// Cancel, Escape and the window frame end alike: the frame also has the
// wrapper unload the window.
void dlgAddNewOpenRecentDisplay::reject() {
    // The state is told while the list still has its selection, before the dialog closes.
    runHandler("dlgAddNewOpenRecentDisplay.CancelButton_Click", [this] {
        state_.CancelButton_Click(selectedText(lstvOpenExistingDisplay_),
                                  lstvOpenExistingDisplay_->topLevelItemCount() > 0);
    });
    QDialog::reject();
}

void dlgAddNewOpenRecentDisplay::closeEvent(QCloseEvent* e) {
    // QDialog::closeEvent calls reject() for a visible dialog, so the frame also runs the cancel
    // handling. The flag is what lets Show tell the two apart once exec() returns.
    closedByFrame_ = true;
    QDialog::closeEvent(e);
}

void dlgAddNewOpenRecentDisplay::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The same window can be shown again after an OK or Cancel, so the flag from an earlier
    // showing has to go.
    closedByFrame_ = false;
    // Form_Activate may hide the window through OKButton_Click. The zero timer puts that off until
    // events are processed, when exec() has a loop that hiding can end.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void dlgAddNewOpenRecentDisplay::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // ActivationChange also arrives when the window loses activation, hence the second test.
    // Together with the timer in showEvent, Form_Activate can run more than once for one showing.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void dlgAddNewOpenRecentDisplay::Form_Activate() {
    // The timer may fire after the window was hidden again, and the Edit command disables the
    // window while it runs.
    if (!isVisible() || !isEnabled()) return;
    runHandler("dlgAddNewOpenRecentDisplay.Form_Activate", [this] {
        QTreeWidget* list = lstvOpenExistingDisplay_;
        list->setFocus();
        // A true answer means the choice is made without the user, so the window goes through the
        // normal OK path.
        if (state_.Form_Activate(list->topLevelItemCount() > 0)) {
            OKButton_Click();
            return;
        }
        // This only scrolls the current display into view; the selection stays as it is.
        if (!state_.CurrentDisplay().empty()) {
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (fromQString(list->topLevelItem(i)->text(0)) == state_.CurrentDisplay()) {
                    list->scrollToItem(list->topLevelItem(i));
                    break;
                }
            }
        }
    });
}

bool dlgAddNewOpenRecentDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblAddDisplay_ || watched == picNewDisplay_) {
        // The request runs as the mouse button goes down, on the picture too.
        if (event->type() == QEvent::MouseButtonPress) {
            lblAddDisplay_->click();
            // Swallowing the press keeps the button from handling it too, which would give a
            // second click on release.
            return true;
        }
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            // Hovering over either the picture or the text highlights the text, so the two look
            // like one link. Leaving sets an empty style sheet, which removes the highlight.
            const bool over = event->type() == QEvent::Enter;
            lblAddDisplay_->setStyleSheet(over ? "color: blue; text-decoration: underline;"
                                               : QString());
            setCursor(over ? Qt::UpArrowCursor : Qt::ArrowCursor);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dlgAddNewOpenRecentDisplay::AddNewRequest() {
    // When the state turns the request down, the window stays open unchanged. Otherwise the add
    // ends like OK, including saving the column layout.
    if (!state_.AddNewDisplay_Request()) return;
    tabChooseDisplay_->setCurrentIndex(0);
    OKButton_Click();
}

void dlgAddNewOpenRecentDisplay::chkDontShowAgain_Click() {
    // The box and the stored flag are opposites: a ticked box stores false. Reading the flag back
    // afterwards makes the box show what is really stored.
    DisplayChooser::SetShowNextTime(!chkDontShowAgain_->isChecked());
    showStoredFlag();
}

void dlgAddNewOpenRecentDisplay::showStoredFlag() {
    chkDontShowAgain_->setChecked(!DisplayChooser::ShowNextTime());
}

void dlgAddNewOpenRecentDisplay::popupMenu(const QPoint& pos) {
    QTreeWidget* list = lstvOpenExistingDisplay_;
    // Without rows there is nothing to act on, so no menu opens.
    if (list->topLevelItemCount() == 0) return;
    QTreeWidgetItem* item = list->itemAt(pos);
    // A click below the rows counts as a click on the last one shown.
    if (!item) item = list->topLevelItem(list->topLevelItemCount() - 1);
    // The menu commands read the selected row, so the row under the mouse has to be selected
    // before one of them runs. popup() returns at once and the actions run later.
    list->setCurrentItem(item);
    mnuEdit_->popup(list->viewport()->mapToGlobal(pos));
}

void dlgAddNewOpenRecentDisplay::startRename() {
    if (commands_.mnuEdit_Rename_Click()) editSelectedRow();
}

// Opens the editor on the selected row's name. The row and its old text are remembered so that
// afterLabelEdit can recognise the edit and put the text back.
void dlgAddNewOpenRecentDisplay::editSelectedRow() {
    QTreeWidget* list = lstvOpenExistingDisplay_;
    const auto items = list->selectedItems();
    if (items.isEmpty()) return;
    QTreeWidgetItem* item = items.first();
    commands_.BeforeLabelEdit(fromQString(item->text(0)));
    renaming_ = item;
    renamingText_ = item->text(0);
    {
        // Changing the flags reports a change of the row, and as renaming_ is already set,
        // afterLabelEdit would take it for the finished edit.
        const QSignalBlocker block(list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The list has no edit triggers, so editing starts only through this call, and only on a row
    // with the editable flag.
    list->editItem(item, 0);
}

void dlgAddNewOpenRecentDisplay::afterLabelEdit(QTreeWidgetItem* item, int column) {
    // Lets through only the name cell of the row being renamed; other changes to the list end
    // here.
    if (item != renaming_ || column != 0) return;
    QTreeWidget* list = lstvOpenExistingDisplay_;
    // The typed text must be read before the old one is put back below.
    const std::string typed = fromQString(item->text(0));
    {  // the list drops the typed text; the refill shows the new name
        const QSignalBlocker block(list);
        item->setText(0, renamingText_);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    // Cleared before the refill in RefreshDisplayList destroys the row it points to.
    renaming_ = nullptr;
    const RenameOutcome out = commands_.AfterLabelEdit(typed);
    if (out.renamed) {
        // The name to select is the stored one, which need not equal what was typed.
        RefreshDisplayList(out.storedName);
    } else if (out.restartEdit) {
        // This still runs inside the signal of the editor that is closing, so the next edit waits
        // until control is back in the event loop.
        QTimer::singleShot(0, this, [this] {
            runHandler("dlgAddNewOpenRecentDisplay.BeforeLabelEdit", [this] { editSelectedRow(); });
        });
    }
}

// Prints the rows in the order the list shows them, with the columns in their fixed order even if
// the user has moved them.
void dlgAddNewOpenRecentDisplay::mnuPrint_All_Click() {
    QTreeWidget* list = lstvOpenExistingDisplay_;
    std::vector<DisplayRowTexts> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        DisplayRowTexts t;
        for (int c = 0; c < kDisplayColumns; ++c)
            t[c] = fromQString(list->topLevelItem(i)->text(c));
        rows.push_back(t);
    }
    const QFontMetrics metrics(font());
    // The layout code works in twips and gets its text widths from this function: a text 40 pixels
    // wide counts as 600 twips. The widths come from the dialog's font.
    const auto runs = DisplayListCommands::PrintAllText(rows, [&](const std::string& text) {
        return metrics.horizontalAdvance(toQString(text)) * kTwipsPerPixel;
    });
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (const PrintRun& run : runs) {
        QTextCharFormat format;
        format.setForeground(Qt::black);
        format.setFontPointSize(10);
        format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        cursor.insertText(toQString(run.text), format);
    }
    QPrinter printer;
    // A cancelled print dialog drops the finished document and prints nothing.
    if (!runPrintDialog(this, printer)) return;
    doc.print(&printer);
}

// ---- clsFrm_NewOpenDisp -------------------------------------------------------------

clsFrm_NewOpenDisp::clsFrm_NewOpenDisp() = default;
clsFrm_NewOpenDisp::~clsFrm_NewOpenDisp() = default;

void clsFrm_NewOpenDisp::setWizardRunner(std::function<bool()> runner) {
    wizardRunner() = std::move(runner);
}

// Runs the chooser with a host object that lives only for this call. RunDisplayChooser calls back
// into it to show the window, unload it or run the wizard.
void clsFrm_NewOpenDisp::Show(int modal) {
    struct Host : DisplayChooserHost {
        clsFrm_NewOpenDisp& self;
        explicit Host(clsFrm_NewOpenDisp& s) : self(s) {}
        void showDialog(DisplayChooser& chooser, int) override {
            // The window is made, and with it the list loaded, only when none is held. After an OK
            // or Cancel the same one serves the next showing until unloadDialog drops it.
            if (!self.dialog_) self.dialog_ = std::make_unique<dlgAddNewOpenRecentDisplay>(chooser);
            // The chooser loop needs the dialog modal, whatever the flag.
            self.dialog_->exec();
            // Unloading waits until exec() has returned, so the window is not destroyed inside its
            // own close event.
            if (self.dialog_->closedByFrame()) unloadDialog();
        }
        void unloadDialog() override { self.dialog_.reset(); }
        bool runWizard() override {
            // True means the wizard was cancelled, and a replacement runner has to follow the same
            // rule.
            if (wizardRunner()) return wizardRunner()();
            clsFrm_Disp_Wiz wizard;
            wizard.Show(1);
            return wizard.IsCancelled();
        }
    } host(*this);
    // displayAddRemove_ goes in as well as out, so its value carries over from one Show to the
    // next, while the choice and its name are replaced each time.
    const DisplayChooserResult r = RunDisplayChooser(state_, host, modal, displayAddRemove_);
    displayChosen_ = r.displayChosen;
    chosenName_ = r.chosenDisplayName;
    displayAddRemove_ = r.displayAddRemove;
}

}  // namespace lumi
