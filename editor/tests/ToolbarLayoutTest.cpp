/*
 * Checks how toolbar layouts travel between the registry and the two toolbars. A layout is a row
 * of numbered subkeys, one for each button, under a default key or a user key. Saving takes the
 * buttons from the hidden toolbar, while loading turns records into buttons on both. The helpers
 * write and read records directly, so a test can plant damaged ones or see exactly what was
 * stored.
 */
#include <gtest/gtest.h>

#include "editor/ToolbarLayout.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegistryRoutines.h"
#include "pluginhost/users/Privileges.h"

using namespace lumi;
using namespace lumi::editor;

namespace {

// Every field is text, as in the registry, so a test can also store values that make no sense,
// such as "abc" for the style.
struct Record {
    std::string visible, key, image, caption, tip, style, desc, deleted;
};

class ToolbarLayoutTest : public fx::EditorTest {
  protected:
    static std::vector<std::string> subkeys(const char* layout) {
        return RegistryRoutines().EnumRegistryKeys(HKEY_CURRENT_USER, layout);
    }
    static std::string value(const char* layout, int record, const char* name) {
        RegistryRoutines r;
        r.hKey(HKEY_CURRENT_USER);
        r.KeyRoot(layout);
        r.Subkey(buttonSubkey(record));
        // The default tells an absent value from one stored as empty, a difference that matters
        // because separators have an empty key.
        return r.GetRegistryValue(name, Variant(std::string("<missing>"))).toString();
    }
    static void write(const char* layout, const std::string& subkey, const Record& rec) {
        RegistryRoutines r;
        r.hKey(HKEY_CURRENT_USER);
        r.KeyRoot(layout);
        r.Subkey(subkey);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(r.CreateKey(), "0");
        const std::pair<const char*, std::string> values[] = {
            {"Visible", rec.visible}, {"Key", rec.key},        {"Image", rec.image},
            {"Caption", rec.caption}, {"ToolTip", rec.tip},    {"Style", rec.style},
            {"Desc", rec.desc},       {"Deleted", rec.deleted}};
        for (const auto& [n, v] : values) ASSERT_TRUE(r.SetRegistryValue(n, v, 1));
    }
    static Record button(const std::string& key, const std::string& image,
                         const std::string& visible = "True") {
        // Caption, tip and description are derived from the key, "New" giving "New tip" for
        // example, so a mixed-up record shows in the comparison.
        return {visible, key, image, key + " caption", key + " tip", "0", key + " desc", ""};
    }
    static std::vector<std::string> keys(const Toolbar& t) {
        std::vector<std::string> out;
        for (const auto& b : t.buttons()) out.push_back(b.Key);
        return out;
    }
    static PrivilegeCheck all() {
        return [](int) { return true; };
    }
};

TEST_F(ToolbarLayoutTest, FirstStartWritesTheDesignedDefaultAndKeepsTheVisibleToolbar) {
    ToolbarLayout layout;
    layout.CreateDefaultToolbarLayout();
    // The default holds just the 19 designed buttons. No list-mode record is appended, which
    // happens for the user layout only.
    ASSERT_EQ(subkeys(kDefaultLayoutKey).size(), 19u);
    EXPECT_EQ(value(kDefaultLayoutKey, 1, "Key"), "New");
    EXPECT_EQ(value(kDefaultLayoutKey, 1, "Desc"), "New PlayFile");
    // Record 4 is the first separator checked: style 3, picture "0" standing for none, and a
    // description although it has no key.
    EXPECT_EQ(value(kDefaultLayoutKey, 4, "Style"), "3");
    EXPECT_EQ(value(kDefaultLayoutKey, 4, "Image"), "0");
    EXPECT_EQ(value(kDefaultLayoutKey, 4, "Desc"), "Separator");
    EXPECT_EQ(value(kDefaultLayoutKey, 8, "Visible"), "False");
    EXPECT_EQ(value(kDefaultLayoutKey, 13, "ToolTip"), "Get Information From The Display!");
    EXPECT_EQ(value(kDefaultLayoutKey, 18, "Key"), "TransmitMultiple");
    EXPECT_EQ(value(kDefaultLayoutKey, 18, "Deleted"), "");

    // A plug-in button added before the load: the empty user layout makes
    // the load write the default again, now with record 20.
    ASSERT_TRUE(layout.hidden().add("nyxA.Plg", "Spelling", kButtonStyle, ""));
    layout.LoadToolbarLayout(false, all());
    EXPECT_EQ(subkeys(kDefaultLayoutKey).size(), 20u);
    EXPECT_EQ(value(kDefaultLayoutKey, 20, "Key"), "nyxA.Plg");
    EXPECT_TRUE(subkeys(kUserLayoutKey).empty());
    EXPECT_EQ(layout.visible().count(), 18);
    EXPECT_EQ(layout.visible().button(18).Caption, "Spelling");

    // A second start stores nothing new.
    ToolbarLayout again;
    again.CreateDefaultToolbarLayout();
    EXPECT_EQ(subkeys(kDefaultLayoutKey).size(), 20u);
}

TEST_F(ToolbarLayoutTest, AShorterUserLayoutDropsTheOlderRecordsAndEndsInListMode) {
    ToolbarLayout layout;
    std::vector<ToolbarButton> twenty = designedHiddenButtons();
    twenty.push_back({});
    twenty.back().Key = "Extra";
    ASSERT_EQ(twenty.size(), 20u);
    layout.hidden().setButtons(twenty);
    layout.SaveToolbarLayout(false);
    // 20 buttons plus the list-mode record at the end.
    ASSERT_EQ(subkeys(kUserLayoutKey).size(), 21u);
    EXPECT_EQ(value(kUserLayoutKey, 21, "Key"), "Wizard");

    twenty.resize(12);
    layout.hidden().setButtons(twenty);
    layout.SaveToolbarLayout(false);
    // 12 buttons and the list-mode record make 13, so the older records 14 to 21 have to go. Left
    // in place, they would come back as buttons at the next load, which goes by the number of
    // subkeys.
    ASSERT_EQ(subkeys(kUserLayoutKey).size(), 13u);
    EXPECT_EQ(value(kUserLayoutKey, 12, "Key"), "");  // the separator
    EXPECT_EQ(value(kUserLayoutKey, 13, "Key"), "Wizard");
    EXPECT_EQ(value(kUserLayoutKey, 13, "Image"), "Tiles");
    EXPECT_EQ(value(kUserLayoutKey, 13, "Desc"), "Change to List Mode");
    EXPECT_EQ(value(kUserLayoutKey, 14, "Key"), "<missing>");
}

TEST_F(ToolbarLayoutTest, AShorterDefaultLayoutKeepsTheOlderRecords) {
    ToolbarLayout layout;
    layout.SaveToolbarLayout(true);
    auto fewer = designedHiddenButtons();
    fewer.resize(5);
    layout.hidden().setButtons(fewer);
    layout.SaveToolbarLayout(true);
    // Five buttons are saved over 19 records, and the 14 beyond them stay. Only the user layout is
    // cut to length.
    EXPECT_EQ(subkeys(kDefaultLayoutKey).size(), 19u);
}

TEST_F(ToolbarLayoutTest, DeletedRecordsAreSkippedAndGapsReadAsEmptyRecords) {
    write(kUserLayoutKey, "Button01", button("New", "New"));
    Record gone = button("Open", "Open");
    // A deleted record keeps its subkey, so it still counts towards the number of records to read.
    gone.deleted = "Yes";
    write(kUserLayoutKey, "Button02", gone);
    write(kUserLayoutKey, "Button03", button("Save", "Save"));
    write(kUserLayoutKey, "Button05", button("Cut", "Cut"));  // no Button04
    ToolbarLayout layout;
    layout.LoadToolbarLayout(false, all());
    // Four subkeys: records 1 to 4 are read; record 4 has none, Button05 is never read.
    EXPECT_EQ(keys(layout.hidden()), (std::vector<std::string>{"New", "Save", ""}));
    EXPECT_EQ(keys(layout.visible()), keys(layout.hidden()));
    const ToolbarButton& empty = layout.hidden().button(3);
    // A gap becomes a hidden button with empty fields and does not stop the load.
    EXPECT_FALSE(empty.Visible);
    EXPECT_EQ(empty.Style, 0);
    EXPECT_EQ(empty.Caption, "");
    // The second button comes from record 3, because record 2 was skipped. Position and record
    // number drift apart after a deleted entry.
    EXPECT_EQ(layout.hidden().button(2).sourceRecord, 3);
    EXPECT_EQ(layout.hidden().button(1).Description, "New desc");
    EXPECT_EQ(layout.visible().button(1).ToolTipText, "New tip");
}

TEST_F(ToolbarLayoutTest, PrivilegesHideTransmitAndInformationButtons) {
    int i = 0;
    for (const char* k : {"Transmit", "TransmitMultiple", "GetInfo", "Display"})
        write(kUserLayoutKey, buttonSubkey(++i),
              button(k, k == std::string("TransmitMultiple") ? "Multiple" : k));
    struct Case {
        std::vector<int> denied;
        std::vector<bool> visible;
    };
    // Denying the transmit right hides both transmit buttons, and denying the information right
    // hides one. "Display" depends on neither and stays visible in every case.
    const Case cases[] = {{{}, {true, true, true, true}},
                          {{PrivTransmit}, {false, false, true, true}},
                          {{PrivGetInfo}, {true, true, false, true}}};
    for (const auto& c : cases) {
        // A new layout for each case keeps buttons hidden by one case from carrying over into the
        // next.
        ToolbarLayout layout;
        layout.LoadToolbarLayout(false, [&](int p) {
            return std::find(c.denied.begin(), c.denied.end(), p) == c.denied.end();
        });
        ASSERT_EQ(layout.hidden().count(), 4);
        for (int b = 1; b <= 4; ++b) {
            // Button positions start at 1 and the expected values at 0, hence b - 1.
            EXPECT_EQ(layout.hidden().button(b).Visible, c.visible[b - 1]) << b;
            EXPECT_EQ(layout.visible().button(b).Visible, c.visible[b - 1]) << b;
        }
    }
}

TEST_F(ToolbarLayoutTest, RecordsBecomeButtonsOnBothToolbars) {
    // Each of these records has its own oddity, and a plain "Copy" comes last to show that loading
    // goes on after the entry that is dropped. Six records give five buttons.
    Record sep{"True", "", "0", "-", "", "3", "Separator", ""};
    Record noPicture = button("Preview", "0");
    Record listMode = button("Wizard", "Tiles");
    Record odd = button("Paste", "Paste", "abc");
    odd.style = "abc";
    Record foreign = button("nyxOther.Plg", "Not A Picture");
    int i = 0;
    for (const Record& r : {sep, noPicture, listMode, odd, foreign, button("Copy", "Copy")})
        write(kUserLayoutKey, buttonSubkey(++i), r);
    ToolbarLayout layout;
    layout.LoadToolbarLayout(false, all());
    // The picture key neither image list holds leaves its entry off both toolbars.
    EXPECT_EQ(keys(layout.hidden()),
              (std::vector<std::string>{"", "Preview", "Wizard", "Paste", "Copy"}));
    EXPECT_EQ(keys(layout.visible()), keys(layout.hidden()));
    for (const Toolbar* t : {&layout.hidden(), &layout.visible()}) {
        EXPECT_EQ(t->button(1).Style, kSeparatorStyle);
        EXPECT_FALSE(t->button(1).Enabled);
        EXPECT_TRUE(t->button(1).Visible);
        // Picture "0" means a button without a picture; unlike an unknown picture key, it does not
        // cost the button its place.
        EXPECT_EQ(t->button(2).Image, "");
        EXPECT_TRUE(t->button(2).Enabled);
        EXPECT_FALSE(t->button(3).Visible);  // list mode: always hidden
        // A text that is not a truth value reads as hidden, and a style that is not a number reads
        // as 0.
        EXPECT_FALSE(t->button(4).Visible);  // "abc"
        EXPECT_EQ(t->button(4).Style, 0);
    }
}

TEST_F(ToolbarLayoutTest, ResetWithoutADefaultLayoutWritesItAndKeepsTheToolbars) {
    ToolbarLayout layout;
    ASSERT_TRUE(layout.hidden().add("nyxB.Plg", "B", kButtonStyle, "0"));
    const auto before = layout.visible().buttons();
    layout.LoadToolbarLayout(true, all());
    EXPECT_EQ(layout.visible().buttons(), before);
    // With no default to read, the reset writes one from the hidden toolbar: 19 designed buttons
    // and the added plug-in make 20.
    EXPECT_EQ(subkeys(kDefaultLayoutKey).size(), 20u);
}

}  // namespace
