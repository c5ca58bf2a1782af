/*
 * Runs the modal window in which the user picks a new playfile, an existing one or a recent one.
 * The choices live in a NewOpenPlayfile shared by reference: handlers pass the user's actions to
 * it and refresh copies its page, file name and lists back into the widgets. showModal posts the
 * first activation and then blocks in exec until something hides the window. OK and Cancel report
 * to that state, and callers read the outcome from it, not from the dialog's result code. The
 * wrapper at the end owns both state and window and can answer without showing anything.
 */
#include "dialogs/choosers/dlgNewOpenExisting.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStorageInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "dialogs/choosers/ReportList.h"
#include "dialogs/choosers/frmFileSearch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

// state is kept by reference and must outlive the window, since even the destructor reports to it.
// build comes first because the load handler and refresh use its widgets.
dlgNewOpenExisting::dlgNewOpenExisting(NewOpenPlayfile& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName("dlgNewOpenExisting");
    setWindowTitle("New Message File");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    build();
    runHandler(
        "dlgNewOpenExisting.Form_Load",
        [this] {
            chkDontShowAgain_->setChecked(!NewOpenPlayfile::ShowNextTime());
            state_.Form_Load();
        },
        [this] { refresh(); });
    adjustSize();
    CenterForm(*this);
}

// OK only hides the window, so no close event has unloaded it by then; the destructor covers that
// case.
dlgNewOpenExisting::~dlgNewOpenExisting() { unload(); }

// Creates the three pages in the order New, Existing, Recent. Page numbers 0, 1 and 2 are cast to
// PlayfilePage and back elsewhere, so the tab order must match that enum.
void dlgNewOpenExisting::build() {
    auto* outer = new QVBoxLayout(this);
    tabNewExistingRecent_ = named(new QTabWidget, "tabNewExistingRecent");
    const QIcon display = style()->standardIcon(QStyle::SP_FileIcon);

    auto* pageNew = new QWidget;
    auto* newLayout = new QVBoxLayout(pageNew);
    lstvNew_ = named(new QListWidget, "lstvNew");
    lstvNew_->setViewMode(QListView::IconMode);
    lstvNew_->setIconSize(QSize(32, 32));
    lstvNew_->addItem(new QListWidgetItem(display, "LumiCue 3 PlayFile"));
    newLayout->addWidget(lstvNew_);

    auto* pageExisting = new QWidget;
    auto* ex = new QVBoxLayout(pageExisting);
    auto* fileRow = new QHBoxLayout;
    txtFileName_ = named(new QLineEdit, "txtFileName");
    txtFileName_->setReadOnly(true);
    cmdChooseFile_ = named(new QPushButton("Browse"), "cmdChooseFile");
    fileRow->addWidget(txtFileName_);
    fileRow->addWidget(cmdChooseFile_);
    ex->addLayout(fileRow);
    auto* optRow = new QHBoxLayout;
    optAutoViewLastDirectory_ =
        named(new QRadioButton("Auto View Last Directory"), "optAutoViewLastDirectory");
    optAutoViewLastSearch_ =
        named(new QRadioButton("Auto View Last Search"), "optAutoViewLastSearch");
    for (QRadioButton* o : {optAutoViewLastDirectory_, optAutoViewLastSearch_}) {
        o->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);  // never cut the caption
        optRow->addWidget(o);
    }
    optRow->addStretch();
    // The drive sits with the search it is for, leaving its row to the two options.
    auto* driveLabel = new QLabel("Drive To Search:");
    drvDriveList_ = named(new QComboBox, "drvDriveList");
    // Volumes that are not ready, such as an empty drive, are left out. If none remain, the root
    // path is offered, so the box is never empty.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) drvDriveList_->addItem(volume.rootPath());
    if (drvDriveList_->count() == 0) drvDriveList_->addItem("/");
    // Prefers the root volume. Where there is none, as with C:/ and D:/, findText returns -1 and
    // max turns that into 0, the first entry.
    drvDriveList_->setCurrentIndex(std::max(0, drvDriveList_->findText("/")));
    ex->addLayout(optRow);
    lstvFileSearch_ = makeReportList("lstvFileSearch", {"File Name", "Path"}, {3000, 5200});
    ex->addWidget(lstvFileSearch_);
    cmdSearchForPlayfiles_ =
        named(new QPushButton("AutoSearch For Playfiles"), "cmdSearchForPlayfiles");
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(driveLabel);
    searchRow->addWidget(drvDriveList_, 1);
    searchRow->addStretch(1);
    searchRow->addWidget(cmdSearchForPlayfiles_);
    ex->addLayout(searchRow);

    auto* pageRecent = new QWidget;
    auto* rl = new QVBoxLayout(pageRecent);
    lstvRecent_ = makeReportList("lstvRecent", {"File", "Folder"}, {3000, 5200});
    rl->addWidget(lstvRecent_);

    tabNewExistingRecent_->addTab(pageNew, "New");
    tabNewExistingRecent_->addTab(pageExisting, "Existing");
    tabNewExistingRecent_->addTab(pageRecent, "Recent");
    tabNewExistingRecent_->setMinimumSize(580, 320);
    outer->addWidget(tabNewExistingRecent_);
    // Alt+N, Alt+E and Alt+R bring up the pages, their list taking the keys.
    const std::pair<Qt::Key, QWidget*> pageKeys[] = {
        {Qt::Key_N, lstvNew_}, {Qt::Key_E, lstvFileSearch_}, {Qt::Key_R, lstvRecent_}};
    // i is both the index in pageKeys and the tab number, so the two orders must agree.
    for (int i = 0; i < 3; ++i) {
        auto* key = new QShortcut(QKeySequence(Qt::ALT | pageKeys[i].first), this);
        QWidget* list = pageKeys[i].second;
        connect(key, &QShortcut::activated, this, [this, i, list] {
            // Switching the page comes before the focus, because pageChanged moves the focus to
            // Browse on the Existing page and the list has to win.
            tabNewExistingRecent_->setCurrentIndex(i);
            list->setFocus();
        });
    }

    chkDontShowAgain_ = named(new QCheckBox("Don't show at startup or when adding new playfile"),
                              "chkDontShowAgain");
    const OkCancelRow bottom = makeOkCancelRow(chkDontShowAgain_);
    OKButton_ = bottom.ok;
    CancelButton_ = bottom.cancel;
    outer->addLayout(bottom.layout);

    auto refreshed = [this] { refresh(); };
    connect(OKButton_, &QPushButton::clicked, this, [this] {
        runHandler("dlgNewOpenExisting.OKButton_Click", [this] { OKButton_Click(); });
    });
    connect(CancelButton_, &QPushButton::clicked, this, &dlgNewOpenExisting::reject);
    connect(lstvNew_, &QListWidget::itemDoubleClicked, this, [this] {
        runHandler("dlgNewOpenExisting.lstvNew_DblClick", [this] { OKButton_Click(); });
    });
    connect(lstvRecent_, &QTreeWidget::itemDoubleClicked, this, [this] {
        runHandler("dlgNewOpenExisting.lstvRecent_DblClick", [this] { OKButton_Click(); });
    });
    // clicked reports the user's clicks only, so the setChecked calls in the constructor and below
    // do not store anything. The setting is the reverse of the box and is read back, so the box
    // shows what is really stored.
    connect(chkDontShowAgain_, &QCheckBox::clicked, this, [this] {
        runHandler("dlgNewOpenExisting.chkDontShowAgain_Click", [this] {
            NewOpenPlayfile::SetShowNextTime(!chkDontShowAgain_->isChecked());
            chkDontShowAgain_->setChecked(!NewOpenPlayfile::ShowNextTime());
        });
    });
    connect(cmdChooseFile_, &QPushButton::clicked, this, [this, refreshed] {
        runHandler(
            "dlgNewOpenExisting.cmdChooseFile_Click", [this] { state_.cmdChooseFile_Click(this); },
            refreshed);
    });
    for (QRadioButton* option : {optAutoViewLastDirectory_, optAutoViewLastSearch_}) {
        connect(option, &QRadioButton::clicked, this, [this, refreshed] {
            runHandler(
                "dlgNewOpenExisting.optAutoView_Click",
                [this] {
                    // One flag stands for both options: the buttons exclude each other, so the
                    // directory option being off means that the search option is on.
                    state_.AutoViewLastDirectory(optAutoViewLastDirectory_->isChecked());
                    state_.ShowAutoView();
                },
                refreshed);
        });
    }
    connect(cmdSearchForPlayfiles_, &QPushButton::clicked, this, [this, refreshed] {
        runHandler(
            "dlgNewOpenExisting.cmdSearchForPlayfiles_Click",
            [this] { cmdSearchForPlayfiles_Click(); }, refreshed);
    });
    // An item chooses when clicked or when a key makes it current.
    auto choose = [this, refreshed](QTreeWidgetItem* item) {
        // currentItemChanged passes null when no row is current any more.
        if (!item) return;
        runHandler(
            "dlgNewOpenExisting.lstvFileSearch_ItemClick",
            [&] { state_.lstvFileSearch_ItemClick(lstvFileSearch_->indexOfTopLevelItem(item)); },
            refreshed);
    };
    // Both signals are needed: the arrow keys raise only currentItemChanged, and a click on the
    // row that is already current raises only itemClicked.
    connect(lstvFileSearch_, &QTreeWidget::itemClicked, this, choose);
    connect(lstvFileSearch_, &QTreeWidget::currentItemChanged, this, choose);
    // Connected after the tabs were added, as adding the first one already raises currentChanged.
    connect(tabNewExistingRecent_, &QTabWidget::currentChanged, this, [this](int index) {
        runHandler("dlgNewOpenExisting.tabNewExistingRecent_Click", [&] { pageChanged(index); });
    });
}

// Brings the widgets in line with state_ after a handler has changed it.
void dlgNewOpenExisting::refresh() {
    for (int p = 0; p < 3; ++p)
        tabNewExistingRecent_->setTabVisible(p, state_.pageVisible(static_cast<PlayfilePage>(p)));
    {
        // Without the blocker this would run pageChanged, which stores the page again and moves
        // focus and rows.
        const QSignalBlocker block(tabNewExistingRecent_);
        tabNewExistingRecent_->setCurrentIndex(static_cast<int>(state_.page()));
    }
    txtFileName_->setText(toQString(state_.txtFileName()));
    // Both calls are needed, since a checked button of an exclusive pair cannot be unchecked
    // directly. With the flag false, the first call leaves a checked directory option alone and
    // the second checks the search option, which unchecks the other.
    optAutoViewLastDirectory_->setChecked(state_.AutoViewLastDirectory());
    optAutoViewLastSearch_->setChecked(!state_.AutoViewLastDirectory());
    auto fill = [](QTreeWidget* list, const std::vector<PlayfileListItem>& items) {
        list->clear();
        const QIcon icon = list->style()->standardIcon(QStyle::SP_FileIcon);
        for (const PlayfileListItem& i : items)
            addReportRow(list, {i.text, i.folder})->setIcon(0, icon);
    };
    const int recentRow = lstvRecent_->currentItem()
                              ? lstvRecent_->indexOfTopLevelItem(lstvRecent_->currentItem())
                              : -1;
    // The recent list is refilled only when its length differs from the state's, so the chosen row
    // normally lasts until OK reads it.
    if (lstvRecent_->topLevelItemCount() != static_cast<int>(state_.recent().size()))
        fill(lstvRecent_, state_.recent());
    else if (recentRow >= 0)
        lstvRecent_->setCurrentItem(lstvRecent_->topLevelItem(recentRow));
    // Refilling the list and setting its current row raise currentItemChanged, whose handler calls
    // refresh again; blocking the signals prevents that loop.
    const QSignalBlocker quiet(lstvFileSearch_);
    const int searchRow = lstvFileSearch_->currentItem()
                              ? lstvFileSearch_->indexOfTopLevelItem(lstvFileSearch_->currentItem())
                              : -1;
    fill(lstvFileSearch_, state_.searchList());
    // The search list is rebuilt every time, so its current row is kept by number, provided the
    // new list still reaches that far: row 4 is dropped when only 3 rows remain.
    if (searchRow >= 0 && searchRow < lstvFileSearch_->topLevelItemCount())
        lstvFileSearch_->setCurrentItem(lstvFileSearch_->topLevelItem(searchRow));
}

// Records the page in the state and prepares it for the keyboard. On New and Recent the first row
// becomes current, so OK has a selection to read straight away.
void dlgNewOpenExisting::pageChanged(int index) {
    state_.page(static_cast<PlayfilePage>(index));
    if (index == 0) {
        lstvNew_->setCurrentRow(0);
    } else if (index == 1) {
        // Before the window is shown there is no focus to move.
        if (isVisible()) cmdChooseFile_->setFocus();
    } else if (lstvRecent_->topLevelItemCount() > 0) {
        lstvRecent_->setCurrentItem(lstvRecent_->topLevelItem(0));
    }
}

// The activation step is posted before exec because exec blocks; the zero timer fires inside its
// event loop, once the window is up. It runs once for each call.
void dlgNewOpenExisting::showModal() {
    firstActivation_ = true;
    QTimer::singleShot(0, this, [this] {
        runHandler("dlgNewOpenExisting.Form_Activate", [this] {
            const bool first = firstActivation_;
            firstActivation_ = false;
            // A true answer means that no choice is needed; hiding the window ends exec.
            if (state_.Form_Activate(first)) {
                hide();
                return;
            }
            const int page = tabNewExistingRecent_->currentIndex();
            // Called directly, since currentChanged is not raised for a page that is already in
            // front. The focus set below then overrides the one that pageChanged gives to Browse.
            pageChanged(page);
            // The page's list takes the keys (not the tab bar); Enter is OK.
            QWidget* list = page == 0   ? static_cast<QWidget*>(lstvNew_)
                            : page == 1 ? static_cast<QWidget*>(lstvFileSearch_)
                                        : static_cast<QWidget*>(lstvRecent_);
            list->setFocus(Qt::OtherFocusReason);
        });
    });
    exec();
}

// Lets the search window fill the list widget itself, then reads the rows back as name and path
// and hands them to the state. They are copied into strings because the refresh that follows
// clears the list and deletes its items.
void dlgNewOpenExisting::cmdSearchForPlayfiles_Click() {
    lstvFileSearch_->clear();
    frmFileSearch search(this);
    search.FindSomeFiles("*.LQ3", fromQString(drvDriveList_->currentText()), lstvFileSearch_);
    std::vector<PlayfileListItem> found;
    for (int i = 0; i < lstvFileSearch_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstvFileSearch_->topLevelItem(i);
        found.push_back({fromQString(item->text(0)), fromQString(item->text(1))});
    }
    state_.SearchFinished(found);
}

// Passes on what is selected on New and Recent, with -1 for no recent row. A selection stays when
// its page is left, so both can be set and the state decides. A file from the Existing page is
// already known to it through Browse or the search list. The window stays open when the answer is
// false.
void dlgNewOpenExisting::OKButton_Click() {
    const bool newSelected = !lstvNew_->selectedItems().isEmpty();
    const auto recent = lstvRecent_->selectedItems();
    const int recentRow = recent.isEmpty() ? -1 : lstvRecent_->indexOfTopLevelItem(recent.first());
    if (state_.OKButton_Click(newSelected, recentRow)) hide();
}

// The state learns of the cancel before exec returns, so the caller finds it already recorded.
void dlgNewOpenExisting::reject() {
    state_.CancelButton_Click();
    QDialog::reject();
}

// The close box unloads first; the base class then calls reject on a visible dialog, so the cancel
// is recorded after Form_Unload.
void dlgNewOpenExisting::closeEvent(QCloseEvent* e) {
    unload();
    QDialog::closeEvent(e);
}

void dlgNewOpenExisting::LoadNew() {
    runHandler(
        "dlgNewOpenExisting.LoadNew", [this] { state_.LoadNew(); }, [this] { refresh(); });
}

void dlgNewOpenExisting::unload() {
    if (unloaded_) return;
    // Set before the handler runs, so a second call, such as the destructor's after the close box,
    // does nothing.
    unloaded_ = true;
    runHandler("dlgNewOpenExisting.Form_Unload", [this] { state_.Form_Unload(); });
}

// ---- clsFrm_New_Open_PFile ---------------------------------------------------------------

clsFrm_New_Open_PFile::clsFrm_New_Open_PFile() = default;
// window_ is declared after state_ and so is destroyed first; its unload still finds a live state.
clsFrm_New_Open_PFile::~clsFrm_New_Open_PFile() = default;

// Blocks until the window is closed, unless takeShortcut answers for the user: then the result is
// a new file and no window is made or shown.
void clsFrm_New_Open_PFile::Show(int /*modal: the dialog is always modal*/) {
    if (state_.takeShortcut()) {
        doNewFile_ = true;
        return;
    }
    // Built at the first showing and kept for later ones, so Form_Load runs only once; settings
    // made through the wrapper before that are in place when it does.
    if (!window_) window_ = std::make_unique<dlgNewOpenExisting>(state_);
    window_->showModal();
    doNewFile_ = state_.DoNewFile();
}

}  // namespace lumi
