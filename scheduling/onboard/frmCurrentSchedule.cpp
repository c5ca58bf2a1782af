/*
 * Main window of the scheduler: it shows the schedule as a list and offers the commands that work
 * on it. The rules live in a ScheduleWindowModel, which is built on the first showing. Menu items,
 * buttons and keys go through run(), which calls a do... method and hands over refresh() so that
 * the widgets are redrawn from the model. Widget signals travel the other way, telling the model
 * which row or display was picked, and syncing_ keeps refresh() from setting them off again. List
 * rows are counted from 1, with 0 meaning that no row is selected.
 */
#include "scheduling/onboard/frmCurrentSchedule.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/onboard/OnBoardServices.h"
#include "scheduling/onboard/PlayfileReport.h"
#include "scheduling/onboard/ScheduleWindowModel.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "scheduling/onboard/dlgOptions.h"
#include "scheduling/onboard/dlgPreviewAtPoint.h"
#include "scheduling/onboard/dlgTaskSchedule.h"
#include "scheduling/onboard/frmPlayfileDetail.h"
#include "scheduling/onboard/nyxOnBoardSched.h"

namespace lumi::onboard {

namespace {

QFrame* etchedRule(QWidget* parent, const char* name) {
    auto* rule = named(new QFrame(parent), name);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

QToolButton* barButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                       const char* text, const char* tip) {
    auto* button = named(new QToolButton(parent), name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(72);
    return button;
}

}  // namespace

// Builds the widgets and connections only. model_ doesn't exist until load() runs from the first
// showEvent, which is why the signal handlers test it before use.
frmCurrentSchedule::frmCurrentSchedule(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCurrentSchedule");
    setWindowTitle("OnBoard Scheduler");
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* menu = new QMenuBar(this);
    QMenu* schedule = menu->addMenu("&Schedule");
    // Adds one menu action and ties it to a do... method. The lambda keeps the name as a bare
    // pointer and passes it on as the handler label when the action fires, so callers must pass a
    // string literal or other text that outlives the window.
    const auto item = [this](QMenu* m, const char* text, const char* name, QKeySequence key,
                             void (frmCurrentSchedule::*command)()) {
        QAction* a = named(m->addAction(text), name);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, name, command] { run(name, command); });
        return a;
    };
    item(schedule, "&Add", "mnuAdd", QKeySequence("Ctrl+A"), &frmCurrentSchedule::doAddNewEntry);
    item(schedule, "&Edit", "mnuEdit", QKeySequence("Ctrl+E"), &frmCurrentSchedule::doEditEntry);
    item(schedule, "&Delete", "mnuDelete", QKeySequence("Ctrl+D"),
         &frmCurrentSchedule::doDeleteEntry);
    item(schedule, "&Cancel", "mnuCancel", QKeySequence("Ctrl+C"),
         &frmCurrentSchedule::doCancelEntry);
    schedule->addSeparator();
    item(schedule, "&Upload to Display", "mnuUpload", QKeySequence(Qt::Key_F5),
         &frmCurrentSchedule::doUploadToDisplay);
    item(schedule, "Upload to Compact &Flash", "mnuUploadCF", QKeySequence(Qt::Key_F8),
         &frmCurrentSchedule::doUploadToCompactFlash);
    QMenu* view = menu->addMenu("&View");
    item(view, "&Playfile Details", "mnuPlayfileDetails", {},
         &frmCurrentSchedule::doShowPlayfileDetails);
    item(view, "Preview &Selected Entry", "mnuPreviewEntry", {},
         &frmCurrentSchedule::doPreviewEntryPlayfile);
    // The doubled ampersand shows as one; a single one would mark a shortcut letter, as the one
    // before T does.
    item(view, "Preview @ &Time && Date", "mnuPreviewAtTime", {},
         &frmCurrentSchedule::doPreviewAtTime);
    QMenu* tools = menu->addMenu("&Tools");
    item(tools, "&Options", "mnuOptions", {}, &frmCurrentSchedule::doShowOptions);
    QAction* about = named(menu->addAction("&About"), "mnuAbout");
    connect(about, &QAction::triggered, this, [this] {
        runHandler("frmCurrentSchedule.mnuAbout", [this] {
            services().showAbout(this);
            childClosed();
        });
    });

    // One popup serves every right click. The four actions that need a row are kept in members so
    // that preparePopup() can switch them before each showing; the others stay as they are.
    popup_ = named(new QMenu(this), "mnuPopup");
    item(popup_, "&Add New Entry", "popAdd", {}, &frmCurrentSchedule::doAddNewEntry);
    popEdit_ = item(popup_, "&Edit Entry", "popEdit", {}, &frmCurrentSchedule::doEditEntry);
    popDelete_ = item(popup_, "&Delete Entry", "popDelete", {}, &frmCurrentSchedule::doDeleteEntry);
    item(popup_, "&Cancel Entry", "popCancel", {}, &frmCurrentSchedule::doCancelEntry);
    popup_->addSeparator();
    popDetails_ = item(popup_, "&View Playfile Details", "popDetails", {},
                       &frmCurrentSchedule::doShowPlayfileDetails);
    popup_->addSeparator();
    popPreview_ = item(popup_, "&Preview Selected Entries Playfile", "popPreview", {},
                       &frmCurrentSchedule::doPreviewEntryPlayfile);
    popup_->addSeparator();
    item(popup_, "Preview @ &Time and Date", "popPreviewAtTime", {},
         &frmCurrentSchedule::doPreviewAtTime);

    cmbDisplayList_ = named(new QComboBox(this), "cmbDisplayList");
    cmbDisplayList_->setPlaceholderText("All Displays");
    cmbDisplayList_->setMinimumWidth(260);
    // A focused child widget gets key presses before the dialog does. The filter here and on the
    // list lets the window's own keys work wherever the focus is.
    cmbDisplayList_->installEventFilter(this);
    lstScheduleData_ = named(new QTreeWidget(this), "lstScheduleData");
    lstScheduleData_->setHeaderLabels({"ScheduleID", "Target Display", "Playfile Name",
                                       "Scheduled Period", "Recurrence", "Status", "Playfile Path",
                                       "Priority", "Special"});
    lstScheduleData_->setRootIsDecorated(false);
    lstScheduleData_->setUniformRowHeights(true);
    lstScheduleData_->setContextMenuPolicy(Qt::CustomContextMenu);
    lstScheduleData_->installEventFilter(this);
    // One width for each of the nine headers above. A new column needs a header, a width and a
    // larger bound in the loop below, besides the cell in the model's row.
    const int widths[9] = {80, 110, 120, 360, 200, 150, 200, 60, 80};
    for (int c = 0; c < 9; ++c) lstScheduleData_->setColumnWidth(c, widths[c]);
    // Parented to the list's viewport so that it lies over the empty rows area. No layout manages
    // it there, hence the explicit move and adjustSize below.
    txtNoDisplaysHere_ =
        named(new QLabel("There are no entries currently scheduled.", lstScheduleData_->viewport()),
              "txtNoDisplaysHere");
    QFont bold("MS Sans Serif", 10);
    bold.setBold(true);
    txtNoDisplaysHere_->setFont(bold);
    txtNoDisplaysHere_->setEnabled(false);
    txtNoDisplaysHere_->move(8, 8);
    txtNoDisplaysHere_->adjustSize();

    auto* bar = named(new QWidget(this), "picBottomToolbar");
    // Add and Upload are locals because their state never changes here. Edit, Delete and Compact
    // Flash are members, since refresh() enables or disables them from the model.
    auto* cmdAdd = barButton(bar, "cmdAddNewentry", QStyle::SP_FileDialogNewFolder, "Add",
                             "Add a new entry to the schedule.");
    cmdEditEntry_ = barButton(bar, "cmdEditEntry", QStyle::SP_FileDialogDetailedView, "Edit",
                              "Edit the selected entry.");
    cmdRemove_ =
        barButton(bar, "cmdRemove", QStyle::SP_TrashIcon, "Delete", "Delete the selected entry.");
    auto* cmdUpload = barButton(bar, "cmdUpload", QStyle::SP_ArrowUp, "Upload",
                                "Upload the schedule to the display.");
    cmdUploadCF_ = barButton(bar, "cmdUploadCF", QStyle::SP_DriveFDIcon, "Compact Flash",
                             "Write the schedule to a compact flash card.");
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {cmdAdd, cmdEditEntry_, cmdRemove_, cmdUpload, cmdUploadCF_})
        barRow->addWidget(b);
    connect(cmdAdd, &QToolButton::clicked, this,
            [this] { run("cmdAddNewentry", &frmCurrentSchedule::doAddNewEntry); });
    connect(cmdEditEntry_, &QToolButton::clicked, this,
            [this] { run("cmdEditEntry", &frmCurrentSchedule::doEditEntry); });
    connect(cmdRemove_, &QToolButton::clicked, this,
            [this] { run("cmdRemove", &frmCurrentSchedule::doDeleteEntry); });
    connect(cmdUpload, &QToolButton::clicked, this,
            [this] { run("cmdUpload", &frmCurrentSchedule::doUploadToDisplay); });
    connect(cmdUploadCF_, &QToolButton::clicked, this,
            [this] { run("cmdUploadCF", &frmCurrentSchedule::doUploadToCompactFlash); });

    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new QLabel("Schedule to view:", this));
    chooserRow->addWidget(cmbDisplayList_, 1);
    auto* layout = new QVBoxLayout(this);
    // A QDialog has no menu bar area of its own as a QMainWindow has, so the layout must reserve
    // the space above the other rows.
    layout->setMenuBar(menu);
    layout->addLayout(chooserRow);
    layout->addWidget(etchedRule(this, "lnTop"));
    layout->addWidget(lstScheduleData_, 1);
    layout->addWidget(etchedRule(this, "lnLowTop"));
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    resize(900, 480);
    setMinimumHeight(400);

    // The signal also fires when refresh() refills the chooser or sets its index. Without the
    // syncing_ test those changes would come back as a choice by the user.
    connect(cmbDisplayList_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_ || !model_) return;
        runHandler(
            "frmCurrentSchedule.cmbDisplayList_Click", [&] { model_->chooseEntry(index); },
            [this] { refresh(); });
    });
    // Reports the click even when the row was already current, a case in which currentItemChanged
    // stays silent. The first item has index 0 and is passed as row 1.
    connect(lstScheduleData_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!model_) return;
        model_->clickRow(lstScheduleData_->indexOfTopLevelItem(item) + 1);
    });
    // Covers moves by keyboard as well as by mouse. The item is null when the list loses its
    // current item, for example on clear(), and there is then no row to report.
    connect(lstScheduleData_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) {
                if (syncing_ || !model_ || !item) return;
                model_->clickRow(lstScheduleData_->indexOfTopLevelItem(item) + 1);
                refresh();
            });
    connect(lstScheduleData_, &QTreeWidget::itemDoubleClicked, this,
            [this] { run("lstScheduleData_DblClick", &frmCurrentSchedule::doEditEntry); });
    // A click below the last row hits no item and gives row 0, so the popup still opens but
    // without a row to act on. The position is in viewport coordinates, so the viewport must do
    // the mapping to the screen.
    connect(lstScheduleData_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                QTreeWidgetItem* hit = lstScheduleData_->itemAt(at);
                const int row = hit ? lstScheduleData_->indexOfTopLevelItem(hit) + 1 : 0;
                QMenu* menu = preparePopup(row);
                if (menu) menu->exec(lstScheduleData_->viewport()->mapToGlobal(at));
            });
}

frmCurrentSchedule::~frmCurrentSchedule() = default;

// The first showing does the loading, which leaves the caller time to set the inputs after
// construction. Later showings, such as after a restore, stop at the loaded_ test.
void frmCurrentSchedule::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (loaded_) return;
    // Set before load() so that a show event arriving while loading is still under way doesn't
    // start a second load.
    loaded_ = true;
    trappedVoid("frmCurrentSchedule.Form_Load", [this] { load(); });
    refresh();
    CenterForm(*this);
    runHandler("frmCurrentSchedule.Form_Activate", [this] { (void)model_->activate(); });
}

// A display list given by the caller is used but not owned; otherwise the list is read here and
// ownDisplays_ keeps it alive behind the plain pointer. obMasterSchedule is dereferenced without a
// test, so it must be set before the window is first shown.
void frmCurrentSchedule::load() {
    if (!obDisplays) {
        ownDisplays_ = readDisplayFile();
        obDisplays = ownDisplays_.get();
    }
    model_ =
        std::make_unique<ScheduleWindowModel>(*obMasterSchedule, *obDisplays, sharedSettings());
    model_->load(sDisplay);
}

// Brings all widgets in line with the model and changes nothing in the model itself. The syncing_
// flag must stay set until the last widget is updated, because filling the lists and setting the
// current item emit the same signals as the user's actions.
void frmCurrentSchedule::refresh() {
    if (!model_) return;
    syncing_ = true;
    if (cmbDisplayList_->count() != static_cast<int>(model_->chooserEntries().size())) {
        cmbDisplayList_->clear();
        bool first = true;
        for (const std::string& name : model_->chooserEntries()) {
            // The first entry stands flush left with a folder icon and the rest are indented by
            // four spaces below it. The shown text therefore differs from the name, and choices
            // are passed on by index, not by text.
            const QString text = first ? toQString(name) : QStringLiteral("    ") + toQString(name);
            cmbDisplayList_->addItem(
                style()->standardIcon(first ? QStyle::SP_DirIcon : QStyle::SP_ComputerIcon), text);
            first = false;
        }
    }
    cmbDisplayList_->setCurrentIndex(model_->chosenEntry());
    // Refilled only when the rows changed: a click keeps the pressed item, so
    // that its double click still arrives.
    if (model_->rows() != shownRows_ ||
        lstScheduleData_->topLevelItemCount() != static_cast<int>(shownRows_.size())) {
        lstScheduleData_->clear();
        const QIcon entryIcon = style()->standardIcon(QStyle::SP_FileIcon);
        for (const ScheduleWindowModel::Row& row : model_->rows()) {
            QStringList cells;
            for (const std::string& cell : row) cells << toQString(cell);
            // Passing the list as parent appends the item at the end, so items keep the order of
            // the model's rows. The index-to-row arithmetic in this class depends on that, so the
            // list must not be sorted on its own.
            auto* item = new QTreeWidgetItem(lstScheduleData_, cells);
            item->setIcon(0, entryIcon);
        }
        // Remembers what is on screen for the comparison at the next refresh. It must be updated
        // together with the items.
        shownRows_ = model_->rows();
    }
    // Turns the model's row back into an index: row 3 is item 2. topLevelItem() returns null past
    // the end and the result is used untested, so the selected row must not exceed the number of
    // rows.
    if (model_->selectedRow() > 0) {
        QTreeWidgetItem* selected = lstScheduleData_->topLevelItem(model_->selectedRow() - 1);
        if (lstScheduleData_->currentItem() != selected) lstScheduleData_->setCurrentItem(selected);
        selected->setSelected(true);
    } else {
        lstScheduleData_->clearSelection();
    }
    cmdEditEntry_->setEnabled(model_->editEnabled());
    cmdRemove_->setEnabled(model_->removeEnabled());
    cmdUploadCF_->setEnabled(model_->uploadCFEnabled());
    txtNoDisplaysHere_->setVisible(model_->noEntriesShown());
    syncing_ = false;
}

// Common path for the commands. It does nothing before the model exists, so the do... methods can
// use model_ without testing it, and it supplies refresh() as the follow-up, so they don't redraw
// the window themselves.
void frmCurrentSchedule::run(const char* where, void (frmCurrentSchedule::*command)()) {
    if (!model_) return;
    runHandler(
        where, [this, command] { (this->*command)(); }, [this] { refresh(); });
}

// Called after a child window closes to let the model activate again, as showEvent does after
// loading. The result isn't needed here.
void frmCurrentSchedule::childClosed() { (void)model_->activate(); }

// The order matters: the model must learn the row first, then refresh() moves the highlight to it,
// and only then does rowItemsEnabled() answer for the clicked row. Returns null while there is no
// model, and the caller then shows no menu.
QMenu* frmCurrentSchedule::preparePopup(int row) {
    if (!model_) return nullptr;
    model_->rightClickRow(row);
    refresh();
    const bool on = model_->rowItemsEnabled();
    for (QAction* a : {popDelete_, popEdit_, popDetails_, popPreview_}) a->setEnabled(on);
    return popup_;
}

// This and the similar methods below are the guarded forms of the do... methods: they add the
// model test, the handler label and the refresh. Calling a do... method directly skips all three.
void frmCurrentSchedule::AddNewEntry() {
    run("frmCurrentSchedule.AddNewEntry", &frmCurrentSchedule::doAddNewEntry);
}

// Opens the task dialog without setting iEntryToEdit, which is what sets it apart from
// doEditEntry(). The inputs must be in place before exec(), since the dialog loads at its first
// showing at the latest.
void frmCurrentSchedule::doAddNewEntry() {
    dlgTaskSchedule dialog(this);
    dialog.editor().obCurrSchedule = obMasterSchedule;
    dialog.editor().sDefaultDisplay = model_->GetSelectedDisplay();
    dialog.obDisplays = obDisplays;
    // A new entry takes its strobe state from the stored setting. With no stored value the default
    // "0" gives 0 and the box starts off; "1" would start it on.
    dialog.presetStrobe(Val(GetRegValue("LumicueLite", "Settings", "Strobe", "0")) != 0);
    dialog.showPriority();
    dialog.exec();
    // Done whatever exec() returned, so the list is rebuilt after a cancelled dialog too.
    model_->RefreshScheduleList();
    childClosed();
}

void frmCurrentSchedule::EditEntry() {
    run("frmCurrentSchedule.EditEntry", &frmCurrentSchedule::doEditEntry);
}

// Without a selection the row is 0 and nothing opens. The list row also serves as the entry number
// for both the editor and StrobeOn(), so the two numberings must agree.
void frmCurrentSchedule::doEditEntry() {
    const int row = model_->selectedRow();
    if (row < 1) return;
    dlgTaskSchedule dialog(this);
    dialog.editor().obCurrSchedule = obMasterSchedule;
    dialog.editor().iEntryToEdit = static_cast<int16_t>(row);
    dialog.obDisplays = obDisplays;
    dialog.showPriority();
    // Here the strobe box follows the entry being edited, not the stored setting used for new
    // entries.
    dialog.presetStrobe(obMasterSchedule->StrobeOn(static_cast<int16_t>(row)));
    dialog.exec();
    model_->RefreshScheduleList();
    childClosed();
}

void frmCurrentSchedule::CancelEntry() {
    run("frmCurrentSchedule.CancelEntry", &frmCurrentSchedule::doCancelEntry);
}

void frmCurrentSchedule::doCancelEntry() { model_->CancelEntry(); }

void frmCurrentSchedule::DeleteEntry() {
    run("frmCurrentSchedule.DeleteEntry", &frmCurrentSchedule::doDeleteEntry);
}

void frmCurrentSchedule::doDeleteEntry() { model_->DeleteEntry(); }

void frmCurrentSchedule::UploadToDisplay() {
    run("frmCurrentSchedule.UploadToDisplay", &frmCurrentSchedule::doUploadToDisplay);
}

// The display chooser is passed as a callback, so the model decides whether it needs to be opened.
// An empty result ends the command before anything is uploaded.
void frmCurrentSchedule::doUploadToDisplay() {
    const std::string names = model_->uploadDisplayNames(
        [this] { return services().chooseDisplaysRZ4(this, *obDisplays, {}); });
    if (names.empty()) return;
    services().upload(this, UploadRequest{obMasterSchedule, obDisplays, false, names});
    model_->RefreshScheduleList();
    childClosed();
}

void frmCurrentSchedule::UploadToCompactFlash() {
    run("frmCurrentSchedule.UploadToCompactFlash", &frmCurrentSchedule::doUploadToCompactFlash);
}

// Differs from the display upload in that no chooser is offered: the model names the one display,
// and the true in the request marks the card as the destination.
void frmCurrentSchedule::doUploadToCompactFlash() {
    const std::string name = model_->cardDisplayName();
    if (name.empty()) return;
    services().upload(this, UploadRequest{obMasterSchedule, obDisplays, true, name});
    model_->RefreshScheduleList();
    childClosed();
}

void frmCurrentSchedule::ShowPlayfileDetails() {
    run("frmCurrentSchedule.ShowPlayfileDetails", &frmCurrentSchedule::doShowPlayfileDetails);
}

// playfileReport() returns success and fills the text through its second argument. On failure only
// the message appears and the detail window is never created.
void frmCurrentSchedule::doShowPlayfileDetails() {
    const std::string path = model_->selectedPlayfile();
    if (path.empty()) return;
    std::string report;
    if (!playfileReport(path, report)) {
        (void)MsgBox("Invalid or Corrupt playfile!", vbOKOnly);
        return;
    }
    frmPlayfileDetail detail(this);
    detail.setReport(report);
    detail.exec();
    childClosed();
}

void frmCurrentSchedule::PreviewEntryPlayfile() {
    run("frmCurrentSchedule.PreviewEntryPlayfile", &frmCurrentSchedule::doPreviewEntryPlayfile);
}

// Needs both the target display and the playfile path of the selected row; if either is empty the
// command ends quietly.
void frmCurrentSchedule::doPreviewEntryPlayfile() {
    const std::string display = model_->selectedTarget();
    const std::string path = model_->selectedPlayfile();
    if (display.empty() || path.empty()) return;
    services().previewFile(display, path);
    childClosed();
}

void frmCurrentSchedule::PreviewAtTime() {
    run("frmCurrentSchedule.PreviewAtTime", &frmCurrentSchedule::doPreviewAtTime);
}

void frmCurrentSchedule::doPreviewAtTime() {
    dlgPreviewAtPoint dialog(this);
    dialog.obCurrSched = obMasterSchedule;
    dialog.obDisplays = obDisplays;
    dialog.sDisplayToSelect = model_->cardDisplayName();
    dialog.exec();
    model_->RefreshScheduleList();
    childClosed();
}

void frmCurrentSchedule::ShowOptions() {
    run("frmCurrentSchedule.ShowOptions", &frmCurrentSchedule::doShowOptions);
}

// The dialog works through a pointer on the shared settings that load() also handed to the model.
// followSettings() must come after exec(), so that the model takes up the values as the dialog
// left them.
void frmCurrentSchedule::doShowOptions() {
    dlgOptions dialog(this);
    dialog.obOptions = &sharedSettings();
    dialog.exec();
    (void)model_->followSettings();
    childClosed();
}

// Offers each key pressed in the list or the chooser to the window first, and stops there if it
// was used. Of the remaining keys the list gets all, but the chooser gets only Up and Down, so
// typing a letter doesn't jump to another display.
bool frmCurrentSchedule::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == lstScheduleData_ || watched == cmbDisplayList_)) {
        auto* key = static_cast<QKeyEvent*>(event);
        keyPressEvent(key);
        if (key->isAccepted()) return true;
        if (watched == cmbDisplayList_ && key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces QDialog's own key handling, which is not called here: Enter edits the selected entry
// instead of pressing a default button, and Escape goes through close().
void frmCurrentSchedule::keyPressEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
        case Qt::Key_Insert:
            run("Form_KeyDown", &frmCurrentSchedule::doAddNewEntry);
            return event->accept();
        case Qt::Key_Delete:
            run("Form_KeyDown", &frmCurrentSchedule::doDeleteEntry);
            return event->accept();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            run("Form_KeyDown", &frmCurrentSchedule::doEditEntry);
            return event->accept();
        case Qt::Key_Escape:
            close();
            return event->accept();
        case Qt::Key_Plus:
            // Only the plus and minus of the numeric keypad are commands. The same keys on the
            // main block leave the switch and end up ignored, like any other unused key.
            if (!keypad) break;
            run("Form_KeyDown", &frmCurrentSchedule::doAddNewEntry);
            return event->accept();
        case Qt::Key_Minus:
            if (!keypad) break;
            run("Form_KeyDown", &frmCurrentSchedule::doDeleteEntry);
            return event->accept();
        default:
            break;
    }
    // Key events start out accepted, so unused ones must be refused explicitly. eventFilter()
    // reads this flag, and without the call every key would count as used and the list would lose
    // its arrow keys.
    event->ignore();
}

}  // namespace lumi::onboard
