/*
 * Lets the user assign IDs to groups by dragging numbers from a list onto a tree, and hands the
 * result to the update window. Both trees are views of one GroupAssignment: a drop or the Delete
 * key changes the model first, then refreshTrees brings both trees into line. nodes_ maps keys to
 * the fixed root and folder items, while entries below the folders are recreated as needed. The
 * send buttons take a snapshot of the model and pass it to the replaceable sender. Handlers run
 * inside runHandler under a name of their own.
 */
#include "plugins/nyxGroupCommandPLG/dlgGroupCommand.h"

#include <QCloseEvent>
#include <QDate>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupUpdate.h"
#include "plugins/nyxGroupCommandPLG/nyxGroupCommand.h"
#include "plugins/shared/PluginShared.h"

namespace lumi {

namespace {

using Tree = GroupAssignment::Tree;
// The node's key is kept apart from its visible text, because the text alone is ambiguous: each
// folder of one kind carries the same label.
constexpr int kKeyRole = Qt::UserRole;

// Index into nodes_, which holds one key map per tree.
int treeIndex(Tree t) { return t == Tree::ById ? 0 : 1; }

}  // namespace

// ---- the list ----------------------------------------------------------------

GroupNumberList::GroupNumberList(QWidget* parent) : QListWidget(parent) {
    // Several numbers can be selected and dragged together; the list itself takes no drops.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

QStringList GroupNumberList::mimeTypes() const { return {QStringLiteral("text/plain")}; }

// The selection need not come in list order, so it is sorted by row: picking 005 and then 002
// gives "002", CR LF, "005". CR LF is the separator GroupAssignment::Drop expects.
QMimeData* GroupNumberList::mimeData(const QList<QListWidgetItem*>& items) const {
    QList<QListWidgetItem*> ordered = items;
    std::sort(ordered.begin(), ordered.end(),
              [this](QListWidgetItem* a, QListWidgetItem* b) { return row(a) < row(b); });
    QStringList lines;
    for (const QListWidgetItem* i : ordered) lines << i->text();
    auto* data = new QMimeData;
    data->setText(lines.join(QStringLiteral("\r\n")));
    return data;
}

// ---- the tree ------------------------------------------------------------------

GroupTree::GroupTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setAcceptDrops(true);
    // In a scroll area the viewport is the widget that receives drag events, so it must accept
    // drops too.
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// A null item gives an empty key, which dropEvent treats as no target.
std::string GroupTree::keyOf(const QTreeWidgetItem* item) {
    return item ? fromQString(item->data(0, kKeyRole).toString()) : std::string();
}

// Moves the highlight to another item, or removes it when given null. An empty brush returns the
// old item to its default background. highlight_ is more than decoration: dropEvent takes its
// target from it.
void GroupTree::setHighlight(QTreeWidgetItem* item) {
    if (highlight_ == item) return;
    if (highlight_) highlight_->setBackground(0, QBrush());
    highlight_ = item;
    if (highlight_) highlight_->setBackground(0, palette().highlight());
}

void GroupTree::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void GroupTree::dragMoveEvent(QDragMoveEvent* event) {
    // Over empty space itemAt gives null, which clears the target, so a drop there changes
    // nothing.
    setHighlight(itemAt(event->position().toPoint()));
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void GroupTree::dragLeaveEvent(QDragLeaveEvent* /*event*/) {}

void GroupTree::dropEvent(QDropEvent* event) {
    const std::string text =
        event->mimeData()->hasText() ? fromQString(event->mimeData()->text()) : std::string();
    // Text and key are copied out before the handler runs, because onDrop refreshes the trees and
    // may delete the item the key came from.
    const std::string key = keyOf(highlight_);
    event->acceptProposedAction();
    runHandler("dlgGroupCommand.OLEDragDrop", [&] {
        if (!text.empty() && !key.empty() && onDrop) onDrop(key, text);
    });
    setHighlight(nullptr);
}

void GroupTree::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        QTreeWidgetItem* selected = currentItem();
        if (selected && onDelete) {
            // Copied first: onDelete rebuilds changed folders, which can delete the selected item.
            const std::string key = keyOf(selected);
            runHandler("dlgGroupCommand.KeyDown", [&] { onDelete(key); });
        }
        // The Delete key stops here even with nothing selected; other keys keep the tree's normal
        // handling.
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// ---- the window ----------------------------------------------------------------

dlgGroupCommand::Sender& dlgGroupCommand::sender() {
    // One sender shared by the whole program and returned by reference, so a caller can replace
    // it. The default opens an update window on the model it is given; an action other than
    // MastersAndGroups or Masters sends the groups.
    static Sender s = [](int action, clsGroupInfo& model) {
        dlgGroupUpdate update;  // no owner window
        update.GroupInfo(&model);
        if (action == GroupUpdate::MastersAndGroups)
            update.SendMasterAndGroup();
        else if (action == GroupUpdate::Masters)
            update.SendMaster();
        else
            update.SendGroup();
    };
    return s;
}

dlgGroupCommand::dlgGroupCommand(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgGroupCommand"));
    setWindowTitle(QStringLiteral("Group Command"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Creates the lists and trees, so it must precede the code that fills them.
    build();
    // Load: the lists, then the trees.
    for (int n = GroupAssignment::kFirstId; n <= GroupAssignment::kLastId; ++n)
        ListID_->addItem(toQString(GroupAssignment::Number(n)));
    // The list runs to 255, while the group trees' roots stop at kLastGroup, 254.
    for (int n = GroupAssignment::kFirstGroup; n <= 255; ++n)
        listGroup_->addItem(toQString(GroupAssignment::Number(n)));
    InitTrees();
    showView(true);
}

GroupTree* dlgGroupCommand::tree(Tree which) const {
    return which == Tree::ById ? treeById_ : treeGroup_;
}

// The list that feeds a tree holds the opposite kind of number: groups for the tree by ID, IDs for
// the tree by group.
GroupNumberList* dlgGroupCommand::list(Tree droppedOn) const {
    return droppedOn == Tree::ById ? listGroup_ : ListID_;
}

// Finds the item for a key, or null. Roots and folders come straight from nodes_; entries are not
// stored there, so they are searched for in their folder. "GRP201007", three letters and two
// three-digit numbers, leads to folder "GID201"; an "MST" key leads to "MID".
QTreeWidgetItem* dlgGroupCommand::item(Tree which, const std::string& key) const {
    const auto& nodes = nodes_[treeIndex(which)];
    if (const auto it = nodes.find(key); it != nodes.end()) return it->second;
    // An entry: look in its folder.
    if (key.size() == 9) {
        const std::string folder = (key.substr(0, 3) == "GRP" ? "GID" : "MID") + key.substr(3, 3);
        if (const auto f = nodes.find(folder); f != nodes.end()) {
            for (int i = 0; i < f->second->childCount(); ++i)
                if (GroupTree::keyOf(f->second->child(i)) == key) return f->second->child(i);
        }
    }
    return nullptr;
}

void dlgGroupCommand::build() {
    auto* root = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QAction* exit = bar->addAction(QStringLiteral("&Exit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this,
            [this] { runHandler("dlgGroupCommand.mnuExit_Click", [this] { mnuExit_Click(); }); });
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    mnuIDinGroup_ = view->addAction(QStringLiteral("&ID's in Group"));
    mnuIDinGroup_->setObjectName(QStringLiteral("mnuIDinGroup"));
    mnuGroupInID_ = view->addAction(QStringLiteral("&Groups assigned to each ID"));
    mnuGroupInID_->setObjectName(QStringLiteral("mnuGroupInID"));
    for (QAction* a : {mnuIDinGroup_, mnuGroupInID_}) a->setCheckable(true);
    // showView sets both check marks itself, so choosing the view already shown leaves it checked.
    // setChecked does not emit triggered, so this cannot call itself again.
    connect(mnuIDinGroup_, &QAction::triggered, this, [this] { showView(true); });
    connect(mnuGroupInID_, &QAction::triggered, this, [this] { showView(false); });
    QAction* about = bar->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        runHandler("dlgGroupCommand.mnuAbout_Click", [this] {
            plugins::ShowLibraryAbout("nyxGroupCommandPLG", kGroupDescription, this);
        });
    });
    root->setMenuBar(bar);

    auto* frame = named(new QGroupBox(QStringLiteral("Group Commands"), this), "fraGroup");
    frame->setFont(QFont(QStringLiteral("Arial"), font().pointSize()));
    auto* row = new QHBoxLayout(frame);
    ListID_ = named(new GroupNumberList(frame), "ListID");
    listGroup_ = named(new GroupNumberList(frame), "listGroup");
    for (auto* l : {ListID_, listGroup_}) {
        l->setFixedWidth(70);
        row->addWidget(l);
    }
    // Both trees and both lists sit in the same row; showView decides which pair is visible.
    treeGroup_ = named(new GroupTree(frame), "treeGroup");
    treeById_ = named(new GroupTree(frame), "treeById");
    for (GroupTree* t : {treeGroup_, treeById_}) {
        t->setMinimumSize(220, 320);
        row->addWidget(t, 1);
        const Tree which = t == treeById_ ? Tree::ById : Tree::ByGroup;
        // Expansion comes after the refresh, since the model must first be reflected in the items.
        // The returned keys name nodes of the tree by group, even when the drop was on the tree by
        // ID.
        t->onDrop = [this, which](const std::string& key, const std::string& text) {
            const auto expand = model_.Drop(which, key, text);
            refreshTrees();
            for (const std::string& k : expand)
                if (QTreeWidgetItem* i = item(Tree::ByGroup, k)) i->setExpanded(true);
        };
        t->onDelete = [this, which](const std::string& key) {
            model_.Delete(which, key);
            refreshTrees();
        };
    }
    auto* side = new QVBoxLayout;
    auto* frame1 = named(new QGroupBox(QStringLiteral("Update on Displays"), frame), "Frame1");
    auto* f1 = new QVBoxLayout(frame1);
    // The numbers are GroupUpdate::Action values: 1 sends masters and groups, 2 masters, 3 groups.
    // The doubled ampersand in the caption shows as one, because Qt reads a single one as a
    // shortcut mark.
    const struct {
        const char *name, *caption;
        int action;
    } sends[] = {{"cmdSetGroupMaster", "Group && Master", 1},
                 {"cmdSetGroup", "Group ID", 3},
                 {"cmdSetMaster", "Master ID", 2}};
    for (const auto& s : sends) {
        auto* b = named(new QPushButton(QString::fromLatin1(s.caption), frame1), s.name);
        // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter
        // could start a transmission.
        b->setAutoDefault(false);
        // Copied so that the lambda holds its own value; the sends array is gone once build
        // returns.
        const int action = s.action;
        connect(b, &QPushButton::clicked, this, [this, action] { send(action); });
        f1->addWidget(b);
    }
    side->addWidget(frame1);
    auto* clear = named(new QPushButton(QStringLiteral("Clear ID's"), frame), "cmdClearID");
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this,
            [this] { runHandler("dlgGroupCommand.cmdClearID_Click", [this] { InitTrees(); }); });
    side->addWidget(clear);
    side->addStretch();
    row->addLayout(side);
    root->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // OK closes the window whatever SaveData answers, whereas the Exit menu keeps it open when a
    // save fails.
    connect(ok, &QPushButton::clicked, this, [this] {
        runHandler("dlgGroupCommand.cmdOK_Click", [this] {
            (void)SaveData();
            accept();
        });
    });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    auto* status = named(new QStatusBar(this), "sbStatus");
    status->setSizeGripEnabled(false);
    auto* welcome = new QLabel(QStringLiteral("Welcome to the Group Command"), status);
    welcome->setToolTip(QStringLiteral("You will be able to Set Group Commands."));
    status->addWidget(welcome, 1);
    // Date and time are read once, when the window is built, and do not advance.
    status->addPermanentWidget(
        new QLabel(QDate::currentDate().toString(QStringLiteral("M/d/yyyy")), status));
    status->addPermanentWidget(
        new QLabel(QTime::currentTime().toString(QStringLiteral("h:mm AP")), status));
    root->addWidget(status);
}

// Recreates a tree with a root per number and two empty folders under each. The key map is emptied
// together with the tree, because clear() deletes the items its pointers refer to. For group 201
// the keys are "IDS201", "GID201" and "MID201".
void dlgGroupCommand::buildTree(Tree which) {
    GroupTree* t = tree(which);
    auto& nodes = nodes_[treeIndex(which)];
    t->clear();
    nodes.clear();
    const bool byId = which == Tree::ById;
    const int lo = byId ? GroupAssignment::kFirstId : GroupAssignment::kFirstGroup;
    const int hi = byId ? GroupAssignment::kLastId : GroupAssignment::kLastGroup;
    const auto node = [&](QTreeWidgetItem* parent, const std::string& key, const QString& text) {
        // The constructor attaches the item to its parent or tree, which then owns it.
        auto* i = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(t);
        i->setText(0, text);
        i->setData(0, kKeyRole, toQString(key));
        nodes[key] = i;
        return i;
    };
    for (int n = lo; n <= hi; ++n) {
        const std::string number = GroupAssignment::Number(n);
        QTreeWidgetItem* r = node(nullptr, "IDS" + number, toQString(number));
        node(r, "GID" + number, QStringLiteral("Group ID"));
        node(r, "MID" + number, QStringLiteral("Master ID"));
    }
}

// Serves both the first load and the clear button. The new folders are empty, which matches the
// cleared model, so no refreshTrees is needed.
void dlgGroupCommand::InitTrees() {
    model_.Clear();
    buildTree(Tree::ByGroup);
    buildTree(Tree::ById);
}

// Brings the folders of both trees into line with the model. Both are visited because one change
// shows in each: membership of ID 007 in group 201 appears under "GID201" in one tree and "GID007"
// in the other.
void dlgGroupCommand::refreshTrees() {
    for (const Tree which : {Tree::ById, Tree::ByGroup}) {
        for (const auto& [key, folder] : nodes_[treeIndex(which)]) {
            // A root's children are its two folders, not entries, and must not be replaced.
            if (key.compare(0, 3, "IDS") == 0) continue;
            const auto entries = model_.Entries(which, key);
            // Compares count and then keys in order; a folder that already matches is left alone,
            // so its items and any selection there survive.
            bool same = folder->childCount() == static_cast<int>(entries.size());
            for (int i = 0; same && i < folder->childCount(); ++i)
                same = GroupTree::keyOf(folder->child(i)) == entries[static_cast<size_t>(i)].first;
            if (same) continue;
            // takeChildren only detaches the items, so they must be deleted here.
            for (QTreeWidgetItem* child : folder->takeChildren()) delete child;
            for (const auto& [k, text] : entries) {
                auto* i = new QTreeWidgetItem(folder);
                i->setText(0, toQString(text));
                i->setData(0, kKeyRole, toQString(k));
            }
        }
    }
}

// Shows the tree by group with the ID list, or the tree by ID with the group list, and keeps the
// two menu marks exclusive.
void dlgGroupCommand::showView(bool idsInGroup) {
    treeGroup_->setVisible(idsInGroup);
    ListID_->setVisible(idsInGroup);
    treeById_->setVisible(!idsInGroup);
    listGroup_->setVisible(!idsInGroup);
    mnuIDinGroup_->setChecked(idsInGroup);
    mnuGroupInID_->setChecked(!idsInGroup);
}

void dlgGroupCommand::send(int action) {
    runHandler("dlgGroupCommand.cmdSet_Click", [this, action] {
        // A local snapshot: moving its current ID while sending leaves the assignment untouched.
        // It must outlive the sender call, since the update window is given its address.
        clsGroupInfo info = model_.GetGroupInfo();
        if (sender()) sender()(action, info);
    });
}

void dlgGroupCommand::mnuExit_Click() {
    // SaveData runs only after Yes, and its failure keeps the window open. No closes without
    // saving.
    if (MsgBox("Would you like to save this changes?", vbYesNo | vbInformation, "Save and exit") ==
            vbYes &&
        !SaveData())
        return;
    accept();
}

// Escape arrives here as well as the Cancel button, because QDialog maps that key to reject();
// neither calls SaveData.
void dlgGroupCommand::reject() { QDialog::reject(); }

void dlgGroupCommand::closeEvent(QCloseEvent* event) {
    // When the shared helper refuses the close, the base handler must not run, as it would go on
    // to close the dialog.
    if (plugins::refuseFrameClose(event)) return;
    QDialog::closeEvent(event);
}

}  // namespace lumi
