#pragma once

// The Group Command window: IDs dragged onto groups and groups onto IDs, in
// two trees that show one GroupAssignment from its two sides, and three
// buttons that hand the assignment, as a clsGroupInfo, to the group update
// window. It stores nothing.

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>

#include "plugins/nyxGroupCommandPLG/GroupAssignment.h"

class QAction;

namespace lumi {

// A list whose selected lines are dragged out as text, the numbers joined by
// carriage return and line feed.
class GroupNumberList : public QListWidget {
    Q_OBJECT
  public:
    explicit GroupNumberList(QWidget* parent = nullptr);
    // What a drag of the selected lines carries; the caller owns it.
    QMimeData* selectionData() const { return mimeData(selectedItems()); }

  protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// A tree that takes dropped text on the node under the pointer (its drop
// highlight) and the Delete key on its selected node.
class GroupTree : public QTreeWidget {
    Q_OBJECT
  public:
    explicit GroupTree(QWidget* parent = nullptr);
    std::function<void(const std::string& key, const std::string& text)> onDrop;
    std::function<void(const std::string& key)> onDelete;
    QTreeWidgetItem* dropHighlight() const { return highlight_; }
    static std::string keyOf(const QTreeWidgetItem* item);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void setHighlight(QTreeWidgetItem* item);
    QTreeWidgetItem* highlight_ = nullptr;
};

class dlgGroupCommand : public QDialog {
    Q_OBJECT

  public:
    // What a send button runs: the action (1 masters and groups, 2 masters,
    // 3 groups) with a freshly built model. By default the group update window.
    using Sender = std::function<void(int action, clsGroupInfo& model)>;
    static Sender& sender();

    explicit dlgGroupCommand(QWidget* parent = nullptr);

    // Storage hooks: nothing is stored or loaded.
    void LoadData() {}
    bool SaveData() { return true; }
    bool IsDatabaseSet() const { return true; }
    std::string GetDatabasePath() const { return {}; }

    const GroupAssignment& assignment() const { return model_; }
    GroupTree* tree(GroupAssignment::Tree which) const;
    GroupNumberList* list(GroupAssignment::Tree droppedOn) const;
    // The item of a key in a tree; null when there is none.
    QTreeWidgetItem* item(GroupAssignment::Tree which, const std::string& key) const;

    void reject() override;  // Cancel and Esc hide the window

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build();
    void InitTrees();
    void buildTree(GroupAssignment::Tree which);
    void refreshTrees();
    void showView(bool idsInGroup);
    void send(int action);
    void mnuExit_Click();

    GroupAssignment model_;
    GroupTree *treeGroup_ = nullptr, *treeById_ = nullptr;
    GroupNumberList *ListID_ = nullptr, *listGroup_ = nullptr;
    QAction *mnuIDinGroup_ = nullptr, *mnuGroupInID_ = nullptr;
    std::map<std::string, QTreeWidgetItem*> nodes_[2];  // roots and folders by key
};

}  // namespace lumi
