/*
 * Lets the user edit a comma-joined list of node addresses in a modal dialog. MultipleIdList holds
 * the addresses as text and decides on range, duplicates and order; the dialog passes it the typed
 * text or the selected row and then rebuilds the list widget from it, so that a row number is also
 * a position in the list. GetIDs is the way in: it loads the caller's text, runs the dialog and
 * writes the result back unless the dialog was cancelled.
 */
#include "dialogs/wizard/dlgAddMultipleIDs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/controldata/ControlInterfaces.h"
#include "dialogs/shared/ControlFunction.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"

namespace lumi {

void MultipleIdList::load(const std::string& ids) {
    ListBoxData box;
    SetMultipleIDsFromString(ids, box, nullptr);
    items_.clear();
    for (const ListBoxData::Item& item : box.items()) items_.push_back(item.text);
    // Sorted as text, because add looks for the insert position with a binary search that needs
    // this order.
    std::sort(items_.begin(), items_.end());
}

// Checks the range first, then looks for the same number, and changes the list only when both
// tests pass.
MultipleIdList::AddResult MultipleIdList::add(const std::string& typed) {
    const double v = Val(typed);
    if (v <= 0 || v > 200) return AddResult::Refused;
    // The number is turned back into text, so an entry has one spelling: "007" is listed as "7".
    const std::string id = std::to_string(static_cast<int>(v));
    for (const std::string& item : items_)
        if (Val(item) == static_cast<int>(v)) return AddResult::AlreadyListed;
    // Text order, not number order: 10 added to 1 and 2 gives "1", "10", "2".
    items_.insert(std::upper_bound(items_.begin(), items_.end(), id), id);
    return AddResult::Added;
}

// An index outside the list, such as -1 for no row, changes nothing.
void MultipleIdList::remove(int index) {
    if (index >= 0 && index < static_cast<int>(items_.size())) items_.erase(items_.begin() + index);
}

// The comma is added only once something is in the result, so there is none at the front; an empty
// list gives an empty string.
std::string MultipleIdList::text() const {
    std::string joined;
    for (const std::string& item : items_) joined += (joined.empty() ? "" : ",") + item;
    return joined;
}

dlgAddMultipleIDs::dlgAddMultipleIDs(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgAddMultipleIDs");
    setWindowTitle("Add Multiple ID's");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    edit_ = new QLineEdit(this);
    edit_->setObjectName("cmbMultipleIDs");
    // The filter sees keys before the line edit does; Return and the digits-only rule depend on
    // it.
    edit_->installEventFilter(this);
    items_ = new QListWidget(this);
    items_->setObjectName("cmbMultipleIDsList");
    auto* add = new QToolButton(this);
    add->setObjectName("imgAdd");
    add->setText("+");
    add->setToolTip("Add ID to list");
    auto* remove = new QToolButton(this);
    remove->setObjectName("imgRemove");
    remove->setText(QString::fromUtf8("\xe2\x80\x93"));
    remove->setToolTip("Remove ID from list");
    for (QToolButton* b : {add, remove}) b->setFixedSize(28, 28);
    auto* done = new QPushButton("Done", this);
    done->setObjectName("OKButton");
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    // Buttons in a dialog are auto-default unless told otherwise, and Return could then press Done
    // while the user is still adding addresses.
    for (QPushButton* b : {done, cancel}) b->setAutoDefault(false);

    auto* help = new QGroupBox("More Information", this);
    help->setObjectName("fraHelpInfo");
    auto* label = new QLabel(help);
    label->setObjectName("lblMoreInformation");
    label->setWordWrap(true);
    label->setStyleSheet("color: #800000;");
    label->setText(toQString(
        "     Click on the (+) button to add a new ID to the list.                 To remove an "
        "ID from the list, select the ID to remove then press the (-) button."));
    (new QVBoxLayout(help))->addWidget(label);

    auto* grid = new QGridLayout(this);
    grid->addWidget(edit_, 0, 0);
    grid->addWidget(items_, 1, 0, 3, 1);
    grid->addWidget(add, 0, 1);
    grid->addWidget(remove, 1, 1, Qt::AlignTop);
    grid->addWidget(help, 0, 2, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(done);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 4, 0, 1, 3);
    items_->setFixedWidth(120);
    help->setFixedWidth(220);
    setFixedSize(sizeHint().expandedTo(QSize(400, 230)));

    connect(add, &QToolButton::clicked, this,
            [this] { trappedVoid("imgAdd_Click", [&] { addTyped(); }); });
    connect(remove, &QToolButton::clicked, this,
            [this] { trappedVoid("imgRemove_Click", [&] { removeSelected(); }); });
    connect(done, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    CenterForm(*this);
}

// Replaces the list and drops a half-typed address; the widget is filled last, from the new list.
void dlgAddMultipleIDs::load(const std::string& ids) {
    list_.load(ids);
    edit_->clear();
    refresh();
}

// Rebuilds the widget in list order, which removeSelected relies on. The selection is lost with
// the old rows.
void dlgAddMultipleIDs::refresh() {
    items_->clear();
    for (const std::string& id : list_.items()) items_->addItem(toQString(id));
}

void dlgAddMultipleIDs::addTyped() {
    switch (list_.add(fromQString(edit_->text()))) {
        case MultipleIdList::AddResult::Refused:
            MsgBox("The Display ID must be 1..200", vbOKOnly, "Display ID Error Notification");
            edit_->clear();
            break;
        case MultipleIdList::AddResult::AlreadyListed:
            // The typed text stays in the box and no message appears.
            break;
        case MultipleIdList::AddResult::Added:
            edit_->clear();
            refresh();
            break;
    }
}

void dlgAddMultipleIDs::removeSelected() {
    const int row = items_->currentRow();
    // A row can be current without being selected, and then nothing is removed.
    if (row < 0 || !items_->item(row)->isSelected()) return;
    list_.remove(row);
    refresh();
}

bool dlgAddMultipleIDs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            trappedVoid("cmbMultipleIDs_KeyDown", [&] { addTyped(); });
            // Return is used up here, so that the dialog does not also act on it.
            return true;
        }
        const QString t = key->text();
        // Only printable characters that are not digits are dropped. Backspace has a code below 32
        // and arrow keys carry no text, so both go through.
        if (t.size() == 1 && t[0].unicode() >= 32 && !t[0].isDigit()) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Esc and the close box also end up here, not just the Cancel button; accept leaves the flag
// unset.
void dlgAddMultipleIDs::reject() {
    cancelled_ = true;
    QDialog::reject();
}

void dlgAddMultipleIDs::GetIDs(std::string& IDString, QWidget* parent) {
    trappedVoid("dlgAddMultipleIDs::GetIDs", [&] {
        dlgAddMultipleIDs dialog(parent);
        dialog.load(IDString);
        dialog.exec();
        // The caller's string is written at this one point, after Done.
        if (!dialog.Cancelled()) IDString = dialog.text();
    });
}

}  // namespace lumi
