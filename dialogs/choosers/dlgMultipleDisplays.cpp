/*
 * Shows the displays and the stored groups in two tick lists and returns the user's choice as one
 * string. MultiDisplayChooser holds the ticks: a handler passes a user's action to it, then
 * refresh copies its rows, groups and selection line back into the widgets. That copying runs with
 * the lists' signals blocked, because itemChanged would otherwise be read as another tick. Callers
 * load the list first and then run one of the two modal getters, which return what OK stored or an
 * empty string. A smaller window asks for a group's name and warns when it is taken.
 */
#include "dialogs/choosers/dlgMultipleDisplays.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/choosers/ReportList.h"
#include "dialogs/shared/modRememberPos.h"
#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi {

// ---- dlgPreDefinedLocation ------------------------------------------------------------------

dlgPreDefinedLocation::dlgPreDefinedLocation(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgPreDefinedLocation");
    setWindowTitle("Pre-Defined Multiple Location");
    // The fixed-size hint acts on Windows only; elsewhere the minimum width set below is just a
    // lower bound.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter a Name for the Pre-Defined Multiple Location"));
    txtName_ = named(new QLineEdit, "txtName");
    QFont font("MS Sans Serif");
    font.setPointSize(12);
    txtName_->setFont(font);
    layout->addWidget(txtName_);
    const OkCancelRow row = makeOkCancelRow(nullptr);
    QPushButton* ok = row.ok;
    QPushButton* cancel = row.cancel;
    layout->addLayout(row.layout);
    setMinimumWidth(380);
    connect(ok, &QPushButton::clicked, this, [this] {
        runHandler("dlgPreDefinedLocation.OKButton_Click", [this] { OKButton_Click(); });
    });
    // reject is virtual, so the button, Esc and the close box all reach the override that clears
    // the name.
    connect(cancel, &QPushButton::clicked, this, &dlgPreDefinedLocation::reject);
}

// Read after exec has returned. An empty string means that the window was cancelled or that the
// overwrite question was answered with Cancel.
std::string dlgPreDefinedLocation::GetName() const { return fromQString(txtName_->text()); }

// Looks the name up in the group store and closes the window unless the user wants to pick another
// name. A count of 0 skips the question and accepts at once. The count belongs to the latest press
// of OK, so it is looked up again after the name was changed.
void dlgPreDefinedLocation::OKButton_Click() {
    const std::string name = GetName();
    count_ = static_cast<int16_t>(DisplayGroupStore::count(name));
    if (count_ > 0) {
        switch (MsgBox("Name already in use. Do you want to overwrite it?",
                       vbYesNoCancel + vbCritical, "Pre-Defined Multiple Location")) {
            case vbYes:
                break;
            // No keeps the window open with the typed name still in the box, so it can be edited
            // and tried again.
            case vbNo:
                return;
            // Cancel, or closing the message, gives up the name but still accepts: the caller then
            // gets an empty name together with a count above 0.
            default:
                txtName_->clear();
                break;
        }
    }
    accept();
}

// The name is cleared before the window closes, as the caller reads GetName without looking at the
// result of exec.
void dlgPreDefinedLocation::reject() {
    txtName_->clear();
    QDialog::reject();
}

// ---- dlgMultipleDisplays --------------------------------------------------------------------

dlgMultipleDisplays::dlgMultipleDisplays(std::shared_ptr<DisplayDatabaseClass> list,
                                         std::string startDisplays, QWidget* parent)
    : QDialog(parent), chooser_(std::move(list), std::move(startDisplays)) {
    // Only the widgets are built here; the lists stay empty until LoadDisplayList. The position is
    // restored last, once adjustSize has given the window its size.
    setObjectName("dlgMultipleDisplays");
    setWindowTitle("Choose A Display To Transmit To!");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
    adjustSize();
    RestoreFormPosition(*this);
}

dlgMultipleDisplays::~dlgMultipleDisplays() = default;

// Creates the widgets and connects each to a handler that changes chooser_, mostly followed by
// refresh. The display list is page 0 and the group list page 1; the currentChanged handler and
// LoadDisplayList rely on that order.
void dlgMultipleDisplays::build() {
    auto* outer = new QVBoxLayout(this);
    tabMultipleDisplays_ = named(new QTabWidget, "tabMultipleDisplays");
    const auto& h = displayColumnHeaders();
    const auto& tw = multiColumnTwips();
    lstvDisplays_ = makeReportList("lstvDisplays", std::vector<const char*>(h.begin(), h.end()),
                                   std::vector<int>(tw.begin(), tw.end()));
    lstvDisplays_->setMinimumSize(780, 280);
    lstvPreDefined_ = makeReportList("lstvPreDefined", {"Name", "# Locations"}, {8150, 1500});
    // Several groups can be selected at once, which is why the delete handler collects a list of
    // rows.
    lstvPreDefined_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstvPreDefined_->setContextMenuPolicy(Qt::CustomContextMenu);
    tabMultipleDisplays_->addTab(lstvDisplays_, "Display For Transmission");
    tabMultipleDisplays_->addTab(lstvPreDefined_, "Pre-Defined Multiple Locations");
    outer->addWidget(tabMultipleDisplays_);

    auto* row = new QHBoxLayout;
    cmdSelectAll_ = named(new QPushButton("Select All"), "cmdSelectAll");
    cmdUnselectAll_ = named(new QPushButton("Unselect All"), "cmdUnselectAll");
    cmdSaveAsPreDefined_ = named(
        new QPushButton("Save Selected Displays As         \"Pre-Defined Multiple Location\""),
        "cmdSaveAsPreDefined");
    row->addWidget(cmdSelectAll_);
    row->addWidget(cmdUnselectAll_);
    row->addWidget(cmdSaveAsPreDefined_);
    row->addStretch();
    outer->addLayout(row);
    lblSelected_ = named(new QLabel("No displays selected!"), "lblSelected");
    // The selection label goes into the button row, so refresh can update it while either page is
    // in front.
    const OkCancelRow bottom = makeOkCancelRow(lblSelected_);
    OKButton_ = bottom.ok;
    CancelButton_ = bottom.cancel;
    outer->addLayout(bottom.layout);

    mnuGroups_ = named(new QMenu(this), "mnuGroups");
    QAction* del = mnuGroups_->addAction("&Delete");
    del->setObjectName("mnuGroupDelete");
    QAction* ren = mnuGroups_->addAction("&Rename");
    ren->setObjectName("mnuGroupRename");

    // Handed to runHandler as its last argument by the handlers that change chooser_, so the
    // widgets follow the new state.
    auto refreshed = [this] { refresh(); };
    connect(cmdSelectAll_, &QPushButton::clicked, this, [this, refreshed] {
        runHandler(
            "dlgMultipleDisplays.cmdSelectAll_Click", [this] { chooser_.SelectAll(true); },
            refreshed);
    });
    connect(cmdUnselectAll_, &QPushButton::clicked, this, [this, refreshed] {
        runHandler(
            "dlgMultipleDisplays.cmdUnselectAll_Click", [this] { chooser_.SelectAll(false); },
            refreshed);
    });
    connect(cmdSaveAsPreDefined_, &QPushButton::clicked, this, [this, refreshed] {
        runHandler(
            "dlgMultipleDisplays.cmdSaveAsPreDefined_Click",
            [this] {
                // SaveGroup receives the naming window as a callback and gets back the name with
                // the count found for it. For example, agreeing to overwrite a name whose count is
                // 3 returns that name and 3, while Cancel returns an empty name.
                chooser_.SaveGroup([this] {
                    dlgPreDefinedLocation naming(this);
                    naming.exec();
                    return std::make_pair(naming.GetName(),
                                          static_cast<int>(naming.DisplayCount()));
                });
            },
            refreshed);
    });
    connect(lstvDisplays_, &QTreeWidget::itemChanged, this,
            [this, refreshed](QTreeWidgetItem* item, int column) {
                // The check box sits in column 0, so a change in another column is not a tick.
                if (column != 0) return;
                runHandler(
                    "dlgMultipleDisplays.lstvDisplays_ItemCheck",
                    [&] {
                        chooser_.tickDisplay(
                            static_cast<std::size_t>(lstvDisplays_->indexOfTopLevelItem(item)),
                            item->checkState(0) == Qt::Checked);
                    },
                    refreshed);
            });
    connect(lstvPreDefined_, &QTreeWidget::itemChanged, this,
            [this, refreshed](QTreeWidgetItem* item, int column) {
                if (column != 0) return;
                // A tick and an edited label arrive through the same signal. Only the item marked
                // by the Rename command is read as a label edit; the others are ticks.
                if (item == renaming_) {
                    runHandler(
                        "dlgMultipleDisplays.lstvPreDefined_AfterLabelEdit",
                        [&] { groupLabelEdited(item, column); }, refreshed);
                    return;
                }
                runHandler(
                    "dlgMultipleDisplays.lstvPreDefined_ItemCheck",
                    [&] {
                        chooser_.tickGroup(
                            static_cast<std::size_t>(lstvPreDefined_->indexOfTopLevelItem(item)),
                            item->checkState(0) == Qt::Checked);
                    },
                    refreshed);
            });
    connect(lstvPreDefined_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        runHandler("dlgMultipleDisplays.lstvPreDefined_MouseDown", [&] { groupsPopup(p); });
    });
    connect(del, &QAction::triggered, this, [this, refreshed] {
        runHandler(
            "dlgMultipleDisplays.mnuDelete_Click",
            [this] {
                // The rows are gathered before anything is deleted, because the indexes match
                // chooser_.groups() only while the list still shows the old groups.
                std::vector<std::size_t> rows;
                for (QTreeWidgetItem* item : lstvPreDefined_->selectedItems())
                    rows.push_back(
                        static_cast<std::size_t>(lstvPreDefined_->indexOfTopLevelItem(item)));
                chooser_.DeleteGroups(rows);
            },
            refreshed);
    });
    connect(ren, &QAction::triggered, this, [this] {
        runHandler("dlgMultipleDisplays.mnuRename_Click", [this] {
            const auto items = lstvPreDefined_->selectedItems();
            if (items.isEmpty()) return;
            renaming_ = items.first();
            // Changing an item's flags raises itemChanged. With renaming_ already set, that would
            // be taken for a finished edit before the user has typed anything.
            const QSignalBlocker block(lstvPreDefined_);
            // Rows can be edited only while they are being renamed; the flag is removed again when
            // the edit is committed or dropped.
            renaming_->setFlags(renaming_->flags() | Qt::ItemIsEditable);
            lstvPreDefined_->editItem(renaming_, 0);
        });
    });
    // A rename left with Escape commits nothing: the next tick is a tick again.
    connect(lstvPreDefined_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // After a committed edit groupLabelEdited has already cleared renaming_, as the delegate
        // commits its data before it closes the editor, so nothing is left to do here.
        if (!renaming_) return;
        const QSignalBlocker block(lstvPreDefined_);
        renaming_->setFlags(renaming_->flags() & ~Qt::ItemIsEditable);
        renaming_ = nullptr;
    });
    // Saving a group works on the ticked displays, so its button shows only on page 0, the page
    // that is in front when the window opens.
    connect(tabMultipleDisplays_, &QTabWidget::currentChanged, this,
            [this](int index) { cmdSaveAsPreDefined_->setVisible(index == 0); });
    connect(OKButton_, &QPushButton::clicked, this, [this] {
        runHandler("dlgMultipleDisplays.OKButton_Click", [this] { OKButton_Click(); });
    });
    connect(CancelButton_, &QPushButton::clicked, this, &dlgMultipleDisplays::reject);
}

// Call this before either getter. The rows must exist before the column layout and the current row
// are set, so refresh comes first. Both flags false asks for neither restriction.
void dlgMultipleDisplays::LoadDisplayList(bool bRZ4Only, bool bNORZ4) {
    runHandler("dlgMultipleDisplays.LoadDisplayList", [&] {
        chooser_.LoadDisplayList(bRZ4Only, bNORZ4);
        refresh();
        // The default widths given here are the ones build used for the same columns.
        applyColumnLayout(lstvDisplays_, loadColumnLayout(multiColumnTwips()));
        if (lstvDisplays_->topLevelItemCount() > 0) {
            lstvDisplays_->setCurrentItem(lstvDisplays_->topLevelItem(0));
            lstvDisplays_->scrollToItem(lstvDisplays_->topLevelItem(0));
        }
        tabMultipleDisplays_->setCurrentIndex(0);
        // The user starts by ticking displays.
        lstvDisplays_->setFocus(Qt::OtherFocusReason);
    });
}

// Copies the chooser's state into the widgets. Rows are rebuilt only when the lists no longer
// match; otherwise just the ticks are rewritten, which keeps the scroll position and selection and
// leaves the items alive for an itemChanged handler that is still running.
void dlgMultipleDisplays::refresh() {
    const QIcon icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    {
        const QSignalBlocker block(lstvDisplays_);
        const auto& rows = chooser_.rows();
        // Only the number of rows is compared, so a caller that changes the texts must clear the
        // list first, as GetDisplaysToTransmitToNoGroup does.
        if (lstvDisplays_->topLevelItemCount() != static_cast<int>(rows.size())) {
            lstvDisplays_->clear();
            for (const auto& r : rows)
                addReportRow(lstvDisplays_, {r.texts.begin(), r.texts.end()}, true, r.ticked)
                    ->setIcon(0, icon);
        }
        for (std::size_t i = 0; i < rows.size(); ++i)
            lstvDisplays_->topLevelItem(static_cast<int>(i))
                ->setCheckState(0, rows[i].ticked ? Qt::Checked : Qt::Unchecked);
    }
    {
        const QSignalBlocker block(lstvPreDefined_);
        const auto& groups = chooser_.groups();
        bool same = lstvPreDefined_->topLevelItemCount() == static_cast<int>(groups.size());
        // Names are compared too, since a rename leaves the number of rows as it was. The loop
        // starts only when the counts agree, so topLevelItem never returns null: with 2 rows and 3
        // groups, same is false at once and the list is rebuilt.
        for (std::size_t i = 0; same && i < groups.size(); ++i)
            same = fromQString(lstvPreDefined_->topLevelItem(static_cast<int>(i))->text(0)) ==
                   groups[i].group.name;
        if (!same) {
            lstvPreDefined_->clear();
            for (const auto& g : groups)
                addReportRow(lstvPreDefined_, {g.group.name, g.group.count}, true, g.ticked)
                    ->setIcon(0, icon);
        }
        for (std::size_t i = 0; i < groups.size(); ++i)
            lstvPreDefined_->topLevelItem(static_cast<int>(i))
                ->setCheckState(0, groups[i].ticked ? Qt::Checked : Qt::Unchecked);
    }
    lblSelected_->setText(toQString(chooser_.selectionLine()));
}

// Opens the Delete and Rename menu for one row. pos is in viewport coordinates, which both itemAt
// and mapToGlobal expect here. An empty list gets no menu.
void dlgMultipleDisplays::groupsPopup(const QPoint& pos) {
    if (lstvPreDefined_->topLevelItemCount() == 0) return;
    QTreeWidgetItem* item = lstvPreDefined_->itemAt(pos);
    // A click below the last row counts as a click on the last row.
    if (!item) item = lstvPreDefined_->topLevelItem(lstvPreDefined_->topLevelItemCount() - 1);
    // The old selection is dropped first, because both menu commands work on selectedItems.
    lstvPreDefined_->clearSelection();
    lstvPreDefined_->setCurrentItem(item);
    item->setSelected(true);
    mnuGroups_->popup(lstvPreDefined_->viewport()->mapToGlobal(pos));
}

// Offers the typed text to the chooser as the group's new name and puts the stored name back when
// it is refused. renaming_ is cleared first, so the closing editor finds nothing to undo.
void dlgMultipleDisplays::groupLabelEdited(QTreeWidgetItem* item, int) {
    renaming_ = nullptr;
    const std::size_t row = static_cast<std::size_t>(lstvPreDefined_->indexOfTopLevelItem(item));
    const std::string typed = fromQString(item->text(0));
    const bool renamed = chooser_.RenameGroup(row, typed);
    // From here on the item no longer counts as being renamed, so the changes to its flags and
    // text would be taken for a tick if the signals got through.
    const QSignalBlocker block(lstvPreDefined_);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (!renamed) item->setText(0, toQString(chooser_.groups()[row].group.name));
}

void dlgMultipleDisplays::saveLayout() { saveColumnLayout(columnLayoutOf(lstvDisplays_)); }

// Saves the column layout on every press, even when the chooser returns no result and the window
// stays open. result_ is filled before hide, since hiding the window ends the exec loop whose
// caller reads it.
void dlgMultipleDisplays::OKButton_Click() {
    saveLayout();
    if (auto result = chooser_.OK()) {
        result_ = *result;
        hide();
        accept();
    }
}

// Cancel and Esc save the column layout; the close box arrives here through closeEvent with
// byCloseBox_ set and skips that. In both cases the result is emptied.
void dlgMultipleDisplays::reject() {
    if (!byCloseBox_)
        runHandler("dlgMultipleDisplays.CancelButton_Click", [this] { saveLayout(); });
    result_.clear();
    QDialog::reject();
}

void dlgMultipleDisplays::closeEvent(QCloseEvent* e) {
    // Set before the base class runs, because QDialog::closeEvent calls reject on a visible
    // dialog.
    byCloseBox_ = true;
    QDialog::closeEvent(e);
}

// Takes the group addresses out of the chooser, then runs the window as usual. LoadDisplayList
// must have run before, or there would be no loaded rows to remove them from.
std::string dlgMultipleDisplays::GetDisplaysToTransmitToNoGroup() {
    runHandler("dlgMultipleDisplays.GetDisplaysToTransmitToNoGroup", [this] {
        chooser_.RemoveGroupAddresses();
        // Emptying the list forces refresh to build the rows anew even if their number stayed the
        // same. The header and its column widths survive clear.
        lstvDisplays_->clear();
        refresh();
    });
    return GetDisplaysToTransmitTo();
}

std::string dlgMultipleDisplays::GetDisplaysToTransmitTo() {
    // Emptied before the window runs, so an earlier choice cannot be returned. The position is
    // saved however the window was closed.
    result_.clear();
    exec();
    SaveFormPosition(*this);
    return result_;
}

// Builds a new window for each call, so ticks do not carry over except through start_.
// NoGroupNoRZ4, for example, loads with false and true and then takes the getter that removes the
// group addresses; All loads with false and false and takes the plain one.
std::string clsGetMultipleDisplays::GetMultipleDisplaysByMode(MultiMode mode) {
    dlgMultipleDisplays window(list_, start_);
    window.LoadDisplayList(mode == MultiMode::RZ4Only, mode == MultiMode::NoGroupNoRZ4);
    return mode == MultiMode::NoGroup || mode == MultiMode::NoGroupNoRZ4
               ? window.GetDisplaysToTransmitToNoGroup()
               : window.GetDisplaysToTransmitTo();
}

}  // namespace lumi
