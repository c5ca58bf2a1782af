/*
 * Runs the ID routines and both adapters on real Qt widgets. Results are read from the widgets as
 * well as through the adapters, so two conversion errors that cancel each other out still show.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "dialogs/shared/QtListControls.h"

namespace lumi {
namespace {

// The ID chooser as the dialogs fill it: entry n is the address n.
void fillChooser(ComboBoxList& chooser) {
    chooser.AddItem("Use Multiple ID's");
    for (int n = 1; n <= 254; ++n) chooser.AddItem(std::to_string(n));
}

TEST(QtListControls, DisplayIdsThroughRealControls) {
    QComboBox combo;
    ComboBoxList chooser(combo);
    fillChooser(chooser);
    QListWidget listWidget;
    ListWidgetList list(listWidget);

    SetMultipleIDsFromString("3,4,7", list, &chooser);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.currentText(), "Use Multiple ID's");
    ASSERT_EQ(listWidget.count(), 3);
    EXPECT_EQ(listWidget.item(2)->text(), "7");
    // Index 0 counts as no single address, so the text comes from the list; further down, index 12
    // gives the text by itself.
    EXPECT_EQ(PutIDInfoIntoString(list, static_cast<int16_t>(chooser.ListIndex())), "3,4,7");

    SetMultipleIDsFromString("12", list, &chooser);
    EXPECT_EQ(combo.currentText(), "12");
    EXPECT_EQ(listWidget.count(), 0);
    EXPECT_EQ(PutIDInfoIntoString(list, static_cast<int16_t>(chooser.ListIndex())), "12");
}

TEST(QtListControls, ItemsTextsAndData) {
    QListWidget listWidget;
    ListWidgetList list(listWidget);
    // The single byte 0xE9 must become one é in the widget and the same byte again when read.
    list.AddItem("Caf\xE9");
    list.AddItem("Two");
    list.ItemData(1, 20001);
    EXPECT_EQ(listWidget.item(0)->text(), QString::fromUtf8("Café"));
    EXPECT_EQ(list.List(0), "Caf\xE9");
    EXPECT_EQ(list.ItemData(1), 20001);
    EXPECT_EQ(list.NewIndex(), 1);
    list.RemoveItem(0);
    EXPECT_EQ(list.ListCount(), 1);
    // Only row 0 is left, so row 5 has no item and reads as an empty text.
    EXPECT_EQ(list.List(5), "");

    QComboBox combo;
    ComboBoxList box(combo);
    box.AddItem("Wipe On");
    box.ItemData(0, -7);
    EXPECT_EQ(box.ItemData(0), -7);
    box.Clear();
    EXPECT_EQ(box.ListCount(), 0);
    EXPECT_EQ(box.NewIndex(), -1);
}

}  // namespace
}  // namespace lumi
