/*
 * Checks how a document's four effect lists are filled with and without a NewEffects.ini in the
 * application folder. A test writes the file or leaves it out, loads the lists and compares their
 * counts and chosen entries. That the file was found is remembered in a flag shared by all
 * documents, so the order of writing, loading and opening an effect editor decides which lists
 * change.
 */
#include <gtest/gtest.h>

#include "core/settings/SettingsInfoClass.h"
#include "editor/PickLists.h"
#include "editor/tests/EditorFixtures.h"

using namespace lumi;
using namespace lumi::editor;

namespace {

// One document's four effect lists.
struct DocumentLists {
    ListBoxData entry, exit, entryNoLoop, exitNoLoop;
    void load() { FillDocumentEffectLists(&entry, &exit, &entryNoLoop, &exitNoLoop); }
    // Takes the same four lists as load(), but leaves them alone when the flag was already set
    // before the call.
    void effectEditorOpens() { LoadNewEffects(&entry, &exit, &entryNoLoop, &exitNoLoop); }
    std::vector<int> counts() const {
        // The order entry, exit, entry without loop, exit without loop is the one in which the
        // expected counts are written.
        return {entry.ListCount(), exit.ListCount(), entryNoLoop.ListCount(),
                exitNoLoop.ListCount()};
    }
};

class PickListsTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        // The flag outlives a test. Left set, it would give the long lists to the next test that
        // expects the built-in ones.
        ResetNewEffectsFileFound();
    }
    void TearDown() override {
        ResetNewEffectsFileFound();
        EditorTest::TearDown();
    }
    static void writeIni(const std::string& text) {
        lumi::test::writeBytes(std::filesystem::path(GetAppPath()) / "NewEffects.ini", text);
    }
    static bool has(const ListBoxData& l, const std::string& text) {
        for (const auto& i : l.items())
            if (i.text == text) return true;
        return false;
    }
};

TEST_F(PickListsTest, BuiltInListsWithoutTheFile) {
    DocumentLists d;
    d.load();
    // Each list without loops is one shorter, as it lacks the loop entry: 13 - 1 = 12 and 12 - 1 =
    // 11.
    EXPECT_EQ(d.counts(), (std::vector<int>{13, 12, 12, 11}));
    EXPECT_EQ(d.entry.List(11), "Overlay Frame with Text");
    EXPECT_EQ(d.entry.ItemData(11), 15);
    EXPECT_EQ(d.entry.List(12), "Start Loop");
    EXPECT_EQ(d.entry.ItemData(12), 20000);
    EXPECT_EQ(d.exit.List(11), "End Loop");
    EXPECT_EQ(d.exit.ItemData(11), 20001);
    EXPECT_EQ(d.entry.List(1), "Scroll Left to Right");
    EXPECT_EQ(d.entry.ItemData(1), 5001);
    EXPECT_EQ(d.exit.ItemData(6), 10);  // "Reveal to Middle"
    EXPECT_FALSE(has(d.exit, "Overlay Frame with Text"));
}

TEST_F(PickListsTest, ADocumentGetsItsDelayListFromTheSettings) {
    DocumentLists d;
    ListBoxData delay;
    SettingsInfoClass settings;
    settings.GetSettingsFromDisk();  // no ini: minimum 0, maximum 10000, step 500
    FillDocumentPickLists(&d.entry, &d.exit, &d.entryNoLoop, &d.exitNoLoop, delay, settings);
    EXPECT_EQ(d.counts(), (std::vector<int>{13, 12, 12, 11}));
    ASSERT_EQ(delay.ListCount(), 21);
    EXPECT_EQ(delay.List(0), "0");
    EXPECT_EQ(delay.List(1), "0.5");
    EXPECT_EQ(delay.List(20), "10");
}

TEST_F(PickListsTest, AFileWithoutAnEffectsSectionOffersEveryNewEffect) {
    writeIni("[Other]\r\nX=1\r\n");
    DocumentLists d;
    d.load();
    // The file adds 16 entries to the entry lists and 15 to the exit lists: 13 + 16 = 29, 12 + 15
    // = 27.
    EXPECT_EQ(d.counts(), (std::vector<int>{29, 27, 28, 26}));
    EXPECT_EQ(d.entry.List(12), "Checker Board On");
    EXPECT_TRUE(has(d.entry, "Border"));
    EXPECT_FALSE(has(d.exit, "Border Off"));
}

TEST_F(PickListsTest, KeysSwitchEffectsOffCaseSensitively) {
    // Of these values only the upper-case TRUE keeps its effect; "True" counts as off, just like
    // "no".
    writeIni("[Effects]\r\nBORDER=no\r\nCHECKER=True\r\nDROP=TRUE\r\n");
    DocumentLists d;
    d.load();
    EXPECT_FALSE(has(d.entry, "Border"));
    EXPECT_FALSE(has(d.entry, "Checker Board On"));
    EXPECT_FALSE(has(d.exit, "Checker Board Off"));
    EXPECT_TRUE(has(d.entry, "Drop On"));
    // One less than the full 27, for the missing "Checker Board Off".
    EXPECT_EQ(d.exit.ListCount(), 26);  // BORDER changes nothing there
}

TEST_F(PickListsTest, AFileThatAppearsLaterReachesADocumentWhenItsEffectEditorOpens) {
    DocumentLists early, other;
    early.load();
    other.load();
    writeIni("[Effects]\r\n");
    early.effectEditorOpens();
    EXPECT_EQ(early.counts(), (std::vector<int>{29, 27, 28, 26}));
    other.effectEditorOpens();  // the flag is set: the other keeps its lists
    EXPECT_EQ(other.counts(), (std::vector<int>{13, 12, 12, 11}));
    DocumentLists later;
    later.load();
    EXPECT_EQ(later.counts(), (std::vector<int>{29, 27, 28, 26}));
    // Once found, the flag stays for the run even without the file.
    std::filesystem::remove(std::filesystem::path(GetAppPath()) / "NewEffects.ini");
    DocumentLists after;
    after.load();
    EXPECT_EQ(after.counts(), (std::vector<int>{29, 27, 28, 26}));
}

}  // namespace
