// The group-command plug-in through the real plug-in host, and the Group
// Command window driven by mouse, keys and drops.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <memory>

#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupCommand.h"
#include "plugins/nyxGroupCommandPLG/dlgGroupUpdate.h"
#include "tests/support/AccessKeys.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

using namespace lumi;

namespace {

using Tree = GroupAssignment::Tree;
constexpr const char* kProgId = "nyxGroupCommandPLG.nyxGroupCommand";

// Finds the action by object name and fires it without opening its menu. An unknown name fails the
// test instead of passing unnoticed.
void trigger(QWidget* w, const char* name) {
    for (QAction* a : w->findChildren<QAction*>())
        if (a->objectName() == QLatin1String(name)) return a->trigger();
    ADD_FAILURE() << "no action " << name;
}

// Selects the lines (Ctrl-click for each after the first) and drops them on
// the node `key` of the tree, as a drag from the list does.
void dragLines(dlgGroupCommand& w, Tree onto, std::initializer_list<const char*> lines,
               const std::string& key) {
    // list() takes the tree that is dropped on, so the tree by ID brings the list of groups, and
    // the tree by group the list of IDs.
    GroupNumberList* list = w.list(onto);
    list->clearSelection();
    bool first = true;
    for (const char* line : lines) {
        const auto found = list->findItems(QString::fromLatin1(line), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << line;
        // Clicks go to viewport coordinates, so a line outside the visible part has to be scrolled
        // in before its rectangle is taken.
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          first ? Qt::NoModifier : Qt::ControlModifier,
                          list->visualItemRect(found[0]).center());
        first = false;
    }
    // The caller owns the data, and the three events below carry only a pointer to it, so it has
    // to live until the drop has been delivered.
    const std::unique_ptr<QMimeData> data(list->selectionData());
    GroupTree* tree = w.tree(onto);
    QTreeWidgetItem* target = w.item(onto, key);
    ASSERT_NE(target, nullptr) << key;
    tree->scrollToItem(target);
    const QPoint at = tree->visualItemRect(target).center();
    // Enter, move and drop follow each other as in a real drag and go to the viewport, where a
    // view receives them. After the move the target must be highlighted; after the drop the
    // highlight must be gone.
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    EXPECT_EQ(tree->dropHighlight(), target);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_EQ(tree->dropHighlight(), nullptr);
}

// Texts of the entries in a folder, in the order shown. An unknown folder gives an empty list, the
// same as a folder without entries.
QStringList children(dlgGroupCommand& w, Tree t, const std::string& folder) {
    QStringList out;
    QTreeWidgetItem* f = w.item(t, folder);
    for (int i = 0; f && i < f->childCount(); ++i) out << f->child(i)->text(0);
    return out;
}

class GroupPluginTest : public testing::Test {
  protected:
    // Clears the stored plug-in entries, so that registrations left by an earlier test or run do
    // not influence the host.
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\LumicueLite\\Plugins");
    }
    // Records the message boxes and answers them from the script, so that no test stops at a
    // question.
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(GroupPluginTest, ThroughTheHostTheCloseBoxIsRefusedAndExitCloses) {
    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_GROUP_MODULE));
    EXPECT_FALSE(host.CheckIfFrameMethod(kProgId));
    // Two passes cover both answers and both entry points: No with the main start, Yes with the
    // frame method. Either answer must let the window close.
    for (const int answer : {int(vbNo), int(vbYes)}) {
        bool shown = false;
        // Registered before the host is called, because that call blocks in the modal window until
        // the Exit action below closes it.
        test::whenShown("dlgGroupCommand", [&](QWidget* window) {
            shown = true;
            auto& w = *static_cast<dlgGroupCommand*>(window);
            EXPECT_EQ(w.windowTitle(), "Group Command");
            // One root for each group from 201 to 254 makes 54, and one for each ID from 001 to
            // 200 makes 200.
            EXPECT_EQ(w.tree(Tree::ByGroup)->topLevelItemCount(), 54);
            EXPECT_EQ(w.tree(Tree::ById)->topLevelItemCount(), 200);
            for (const Tree t : {Tree::ById, Tree::ByGroup}) {
                QTreeWidgetItem* root = w.tree(t)->topLevelItem(0);
                ASSERT_EQ(root->childCount(), 2);
                EXPECT_EQ(root->child(0)->text(0), "Group ID");
                EXPECT_EQ(root->child(1)->text(0), "Master ID");
                EXPECT_EQ(root->child(0)->childCount() + root->child(1)->childCount(), 0);
            }
            EXPECT_TRUE(w.tree(Tree::ByGroup)->isVisible());
            EXPECT_FALSE(w.tree(Tree::ById)->isVisible());
            // The recorder serves both passes, so it is emptied here; the counts of 1 and later 2
            // then belong to this pass alone.
            boxes->clear();
            QCloseEvent closeBox;  // to the window: it reaches the widget as the frame's close
            QApplication::sendEvent(w.windowHandle(), &closeBox);
            ASSERT_EQ(boxes->shown().size(), 1u);
            EXPECT_EQ(boxes->shown()[0].prompt, "Please choose Exit to leave this application.");
            EXPECT_EQ(boxes->shown()[0].title, "Invalid exit attempt!");
            EXPECT_TRUE(w.isVisible());
            // The answer has to be ready before Exit is triggered, since the question is asked
            // during that call.
            boxes->answer(answer);
            trigger(&w, "mnuExit");
        });
        if (answer == vbNo) {
            host.ExecuteMainStart(kProgId);
        } else {
            QObject* frame = nullptr;
            host.ExecuteFrameMethod(kProgId, frame);
        }
        // The checks inside the callback prove nothing if the window never appeared, so this
        // confirms that they ran.
        EXPECT_TRUE(shown);
        // The refusal of the close box and the question on Exit, in that order.
        ASSERT_EQ(boxes->shown().size(), 2u);
        EXPECT_EQ(boxes->shown()[1].prompt, "Would you like to save this changes?");
        EXPECT_EQ(boxes->shown()[1].title, "Save and exit");
    }
}

// The group window's menus and the update window's pop-up.
TEST_F(GroupPluginTest, EveryMenuEntryHasItsOwnAccessKey) {
    dlgGroupCommand group;
    dlgGroupUpdate update;
    // The casts give both windows one common pointer type, which the braced list needs.
    for (const QWidget* w : {static_cast<QWidget*>(&group), static_cast<QWidget*>(&update)}) {
        const auto faults = lumi::test::accessKeyFaults(*w);
        EXPECT_TRUE(faults.empty())
            << w->objectName().toStdString() << ": " << ::testing::PrintToString(faults);
    }
}

// Uses the plug-in and the group model only by name, as an outside caller would. This shows which
// members are callable and how values and errors come through.
TEST_F(GroupPluginTest, TheClassesByProgId) {
    nyxPluginMaster host;
    ASSERT_TRUE(host.RegisterPlugin(LUMI_GROUP_MODULE));
    auto plugin = com::CreateObject(QString::fromLatin1(kProgId));
    ASSERT_TRUE(plugin);
    for (const char* member : {"DoesFrameEdit", "DoesPreTransmit"}) {
        const auto r = com::CallByName(plugin.get(), QString::fromLatin1(member));
        ASSERT_TRUE(r.ok()) << member;
        EXPECT_FALSE(r.value.toBool()) << member;
    }
    EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyName").value.toString(), kProgId);
    EXPECT_EQ(com::CallByName(plugin.get(), u"GetMyDescriptiveName").value.toString(),
              "Group Command");
    EXPECT_FALSE(com::CallByName(plugin.get(), u"ExecuteMethod").ok());

    auto model = com::CreateObject(QStringLiteral("nyxGroupCommandPLG.clsGroupInfo"));
    ASSERT_TRUE(model);
    const auto call = [&](const char* member, QVariantList args) {
        return com::CallByName(model.get(), QString::fromLatin1(member), args);
    };
    // The model's rule that nothing works before Initialize also holds here, and shows as a failed
    // call instead of a C++ exception.
    EXPECT_FALSE(call("AddID", {QStringLiteral("001")}).ok());  // before Initialize
    ASSERT_TRUE(call("Initialize", {}).ok());
    ASSERT_TRUE(call("AddID", {QStringLiteral("001")}).ok());
    ASSERT_TRUE(call("AddGroup", {QStringLiteral("201")}).ok());
    ASSERT_TRUE(call("AddGroup", {QStringLiteral("201")}).ok());
    EXPECT_EQ(call("GroupCount", {}).value.toInt(), 2);
    EXPECT_EQ(call("Group", {2}).value.toString(), "201");
    // Only two groups were added, duplicates included, so the error thrown for index 3 arrives as
    // a status.
    EXPECT_EQ(call("Group", {3}).status, com::DispStatus::Exception);
    EXPECT_EQ(call("IDCount", {}).value.toInt(), 1);
}

// One continuous session in which every step builds on the state left by the one before, so steps
// cannot be moved or removed alone. The drops go through the real lists and trees, and the results
// are read from the tree items, not from the assignment.
TEST_F(GroupPluginTest, DragsDeleteAndSend) {
    dlgGroupCommand w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    trigger(&w, "mnuGroupInID");
    ASSERT_TRUE(w.tree(Tree::ById)->isVisible());
    // Both groups are without a master, so 005 enters the group folder and the master folder for
    // each, and the other tree shows the same four entries from its side.
    dragLines(w, Tree::ById, {"201", "202"}, "IDS005");
    EXPECT_EQ(children(w, Tree::ById, "GID005"), (QStringList{"201", "202"}));
    EXPECT_EQ(children(w, Tree::ById, "MID005"), (QStringList{"201", "202"}));
    EXPECT_NE(w.item(Tree::ByGroup, "GRP201005"), nullptr);
    EXPECT_NE(w.item(Tree::ByGroup, "MST202005"), nullptr);
    EXPECT_TRUE(w.item(Tree::ByGroup, "GID201")->isExpanded());
    dragLines(w, Tree::ById, {"255"}, "IDS005");  // no root for 255: nothing
    EXPECT_EQ(children(w, Tree::ById, "GID005").size(), 2);

    trigger(&w, "mnuIDinGroup");
    ASSERT_TRUE(w.tree(Tree::ByGroup)->isVisible());
    // 201 already has 005 as its master, so a drop on its root makes 006 a member only.
    dragLines(w, Tree::ByGroup, {"006"}, "IDS201");
    EXPECT_EQ(children(w, Tree::ByGroup, "GID201"), (QStringList{"005", "006"}));
    EXPECT_EQ(children(w, Tree::ByGroup, "MID201"), QStringList{"005"});
    // The master folder moves the mastership from 005 to 006. 005 keeps 202 in its master folder
    // and stays a member of 201.
    dragLines(w, Tree::ByGroup, {"006"}, "MID201");
    EXPECT_EQ(children(w, Tree::ByGroup, "MID201"), QStringList{"006"});
    EXPECT_EQ(children(w, Tree::ById, "MID005"), QStringList{"202"});
    EXPECT_EQ(children(w, Tree::ByGroup, "GID201"), (QStringList{"005", "006"}));
    // The lines are taken in turn: 007 becomes master first and is then replaced by 008.
    dragLines(w, Tree::ByGroup, {"007", "008"}, "MID220");
    EXPECT_EQ(children(w, Tree::ByGroup, "MID220"), QStringList{"008"});
    test::saveScreenshot(w, "dlgGroupCommand");

    // Delete on the group folder of ID 005 keeps its masterships.
    trigger(&w, "mnuGroupInID");
    // The Delete key acts on the selected node, so the folder has to be made current first.
    w.tree(Tree::ById)->setCurrentItem(w.item(Tree::ById, "GID005"));
    QTest::keyClick(w.tree(Tree::ById), Qt::Key_Delete);
    EXPECT_TRUE(children(w, Tree::ById, "GID005").isEmpty());
    EXPECT_EQ(children(w, Tree::ById, "MID005"), QStringList{"202"});
    // The deletion also shows in the other tree: 005 has left group 201, and 006 remains.
    EXPECT_EQ(children(w, Tree::ByGroup, "GID201"), QStringList{"006"});

    int action = 0;
    clsGroupInfo sent;
    // The sender is one object shared by the windows of the program. It is kept here and put back
    // right after the click, so that later tests get the real update window again.
    const dlgGroupCommand::Sender updateWindow = dlgGroupCommand::sender();
    dlgGroupCommand::sender() = [&](int a, clsGroupInfo& model) {
        action = a;
        // The model arrives by reference and is built for the one click, so it is copied to be
        // examined afterwards.
        sent = model;
    };
    findNamed<QPushButton>(&w, "cmdSetGroup")->click();
    dlgGroupCommand::sender() = updateWindow;
    EXPECT_EQ(action, 3);
    ASSERT_EQ(sent.IDCount(), 200);
    // After the steps above, 006 is both member and master of 201 and has no other group.
    sent.SelectID("006");
    ASSERT_EQ(sent.GroupCount(), 1);
    EXPECT_EQ(sent.Group(1), "201");
    EXPECT_EQ(sent.MasterCount(), 1);

    // Clearing empties the masterships in both trees, and the last check shows that neither it nor
    // any step before it asked a question.
    findNamed<QPushButton>(&w, "cmdClearID")->click();
    EXPECT_TRUE(children(w, Tree::ByGroup, "MID201").isEmpty());
    EXPECT_TRUE(children(w, Tree::ById, "MID005").isEmpty());
    EXPECT_TRUE(boxes->shown().empty());
}

// Escape, Cancel and a close the program asks for leave the window without
// its OK (the frame's close box is refused: see the test through the host).
TEST_F(GroupPluginTest, ClosingTakesCancelsWay) {
    // The effect compared is the dialog's result, so a way out that ended in Accepted would differ
    // from the expected "not accepted".
    const test::CloseCase window{
        "dlgGroupCommand", [] { return std::unique_ptr<QDialog>(new dlgGroupCommand); },
        [](QDialog& w) {
            return std::string(w.result() == QDialog::Accepted ? "accepted" : "not accepted");
        },
        "cmdCancel", "not accepted"};
    test::expectOneWayOut(window);
}

}  // namespace
