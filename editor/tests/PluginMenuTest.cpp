/*
 * Checks how the plug-ins a host reports become menu entries, toolbar buttons, pictures and access
 * keys. Most tests fill the fixture host's plug-in list, run BuildPluginMenu or InitPlugins on the
 * hidden toolbar of a ToolbarLayout, and then look buttons up by position or key. Positions start
 * at 1, and find() gives 0 for a key that is not there. One test also saves the layout to the
 * registry and loads it into a second layout, so that button positions and record numbers differ.
 */
#include <gtest/gtest.h>

#include "editor/PluginMenu.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegistryRoutines.h"
#include "pluginhost/users/Privileges.h"

using namespace lumi;
using namespace lumi::editor;
using fx::FixtureHost;

namespace {

class PluginMenuTest : public fx::EditorTest {
  protected:
    // A single solid colour lets a test tell from one pixel whose picture was stored.
    static QImage picture(Qt::GlobalColor c) {
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(c);
        return img;
    }
    // GoogleTest builds a new fixture object for each test, so plug-ins and recorded calls do not
    // carry over.
    FixtureHost host;
};

TEST_F(PluginMenuTest, LoadedPluginsGiveMenuEntriesAndHiddenButtons) {
    host.plugins = {
        FixtureHost::plugin("nyxSpellCheckerPlg.nyxSpellChecker", "Spelling"),
        FixtureHost::plugin("nyxWinFontGraphPlugin.nyxWinFont", "Windows Font Graphic Editor"),
        FixtureHost::plugin("nyxCounterPlugin.nyxCounterPlg", "Counter Access!", false),
        FixtureHost::plugin("kvMMLoader.kvMMInterface", "Message Maker Editor")};
    ToolbarLayout layout;
    PluginMenu menu;
    menu.BuildPluginMenu(host, layout.hidden());
    // The counter plug-in is not loaded and gets no entry. This is an ASSERT because the next
    // lines index into the list.
    ASSERT_EQ(menu.entries().size(), 3u);
    EXPECT_EQ(menu.entries()[1].caption, "Windows Font Graphic Editor");
    EXPECT_EQ(menu.entries()[1].tag, "nyxWinFontGraphPlugin.nyxWinFont");

    Toolbar& t = layout.hidden();
    // The 19 buttons the hidden toolbar starts with plus 3 loaded plug-ins make 22, so the new
    // ones stand at 20 to 22 in host order.
    ASSERT_EQ(t.count(), 22);
    const ToolbarButton& spelling = t.button(20);
    EXPECT_EQ(spelling.Key, "nyxSpellCheckerPlg.nyxSpellChecker");
    EXPECT_EQ(spelling.Caption, "Spelling");
    EXPECT_TRUE(spelling.Visible);
    EXPECT_EQ(spelling.Image, "Spelling");
    const ToolbarButton& font = t.button(21);
    // The caption holds just the first eight characters, trailing space included; "Spelling" has
    // exactly eight and stays whole. The full name goes to the description and is the picture's
    // key.
    EXPECT_EQ(font.Caption, "Windows ");
    EXPECT_EQ(font.Description, "Windows Font Graphic Editor");
    EXPECT_EQ(font.ToolTipText, "Windows Font Graphic Editor description");
    EXPECT_FALSE(font.Visible);
    EXPECT_TRUE(t.images().has("Windows Font Graphic Editor"));

    // A second build adds nothing and keeps the buttons as they are.
    t.button(21).Visible = true;
    menu.BuildPluginMenu(host, t);
    EXPECT_EQ(t.count(), 22);
    EXPECT_TRUE(t.button(21).Visible);
    EXPECT_EQ(menu.entries().size(), 3u);
}

TEST_F(PluginMenuTest, UnloadedNyxButtonsLeaveAndTheirRecordIsMarked) {
    host.plugins = {FixtureHost::plugin("nyxA.Plg", "Variable"),
                    FixtureHost::plugin("nyxB.Plg", "Password"),
                    FixtureHost::plugin("kvMMLoader.kvMMInterface", "Message Maker Editor")};
    ToolbarLayout layout;
    PluginMenu menu;
    menu.BuildPluginMenu(host, layout.hidden());
    layout.SaveToolbarLayout(false);  // records 20 to 22 are the plug-in buttons
    // The next start: the "Open" record has been marked, so every later
    // button stands one place before its record.
    RegistryRoutines r;
    r.hKey(HKEY_CURRENT_USER);
    r.KeyRoot(kUserLayoutKey);
    r.Subkey("Button02");
    ASSERT_TRUE(r.SetRegistryValue("Deleted", std::string("Yes"), 1));
    ToolbarLayout next;
    InitPlugins(host, next.hidden());
    next.LoadToolbarLayout(false, [](int) { return true; });
    // nyxB was saved as record 21; with record 2 skipped it loads at position 20.
    ASSERT_EQ(next.hidden().find("nyxB.Plg"), 20);

    host.plugins[1].loaded = false;
    menu.BuildPluginMenu(host, next.hidden());
    EXPECT_EQ(next.hidden().find("nyxB.Plg"), 0);
    EXPECT_NE(next.hidden().find("nyxA.Plg"), 0);
    EXPECT_NE(next.hidden().find("kvMMLoader.kvMMInterface"), 0);
    // The mark must go by record number, not position. Using position 20 would mark nyxA's record,
    // which is checked below to be unmarked.
    r.Subkey("Button21");  // the record nyxB came from
    EXPECT_EQ(r.GetRegistryValue("Deleted").toString(), "Yes");
    r.Subkey("Button20");
    EXPECT_EQ(r.GetRegistryValue("Deleted").toString(), "");
    ASSERT_EQ(menu.entries().size(), 2u);

    // No plug-in loaded: every "nyx" button goes, the others stay.
    host.plugins.clear();
    menu.BuildPluginMenu(host, next.hidden());
    EXPECT_TRUE(menu.entries().empty());
    EXPECT_EQ(next.hidden().find("nyxA.Plg"), 0);
    EXPECT_NE(next.hidden().find("kvMMLoader.kvMMInterface"), 0);
    EXPECT_NE(next.hidden().find("Transmit"), 0);
}

TEST_F(PluginMenuTest, RefreshToolbarRemovesWhatTheUserMayNotUse) {
    ToolbarLayout layout;
    PluginMenu::RefreshToolbar(layout.hidden(), [](int) { return true; });
    EXPECT_EQ(layout.hidden().count(), 19);
    // Refusing this one privilege takes out two buttons, 19 to 17. The visible toolbar was not
    // passed in and keeps its 18.
    PluginMenu::RefreshToolbar(layout.hidden(), [](int p) { return p != PrivTransmit; });
    EXPECT_EQ(layout.hidden().count(), 17);
    EXPECT_EQ(layout.hidden().find("Transmit"), 0);
    EXPECT_EQ(layout.hidden().find("TransmitMultiple"), 0);
    EXPECT_NE(layout.hidden().find("GetInfo"), 0);
    EXPECT_EQ(layout.visible().count(), 18);
}

TEST_F(PluginMenuTest, InitPluginsGivesPicturesAndInitVariables) {
    auto counter = FixtureHost::plugin("nyxCounterPlugin.nyxCounterPlg", "Counter Access!");
    counter.picture = picture(Qt::red);
    auto variables = FixtureHost::plugin("nyxVariablePlugin.nyxVariables", "Variable", false);
    auto xjq = FixtureHost::plugin("nyxXJQVariablePlugin.nyxXJQVariables", "Variable Access/XJQ");
    auto sameName = FixtureHost::plugin("nyxOther.Plg", "Counter Access!");
    sameName.picture = picture(Qt::blue);
    auto lowerCase = FixtureHost::plugin("nyxcounterplugin.nyxcounterplg", "Lower");
    host.plugins = {counter, variables, xjq, sameName, lowerCase};
    ToolbarLayout layout;
    InitPlugins(host, layout.hidden());
    // Calls come in host order. The unloaded plug-in gets none, nor does the one that merely
    // shares a name, nor the one whose key differs in case.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"InitVariables nyxCounterPlugin.nyxCounterPlg",
                                        "InitVariables nyxXJQVariablePlugin.nyxXJQVariables"}));
    EXPECT_TRUE(layout.hidden().images().has("Variable"));  // installed, not loaded
    // Two plug-ins share this name; the first one's red picture stays and the later blue one does
    // not replace it.
    EXPECT_EQ(layout.hidden().images().picture("Counter Access!").pixelColor(0, 0),
              QColor(Qt::red));
}

// A plug-in's caption gets the first free letter of a word, then any free
// letter; its own "&" stays a character.
TEST(PluginMenuKeys, AFreeLetterOfTheCaption) {
    struct Case {
        const char* caption;
        // Letters already in use, in lower case.
        const char* taken;
        const char* shown;
        // The chosen letter is appended in lower case. For "Send Later" with "ms", S is taken, so
        // the next word's L is chosen before the e, giving "msl". "Mm" has no free letter, so
        // caption and list stay unchanged.
        const char* takenAfter;
    };
    const Case cases[] = {
        {"Spelling", "m", "&Spelling", "ms"},
        {"Send Later", "ms", "Send &Later", "msl"},
        {"Sums", "ms", "S&ums", "msu"},
        {"Find & Replace", "m", "&Find && Replace", "mf"},
        {"Mm", "m", "Mm", "m"},
        {"3D Text", "", "&3D Text", "3"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because WithAccessKey changes the string it is given.
        std::string taken = c.taken;
        EXPECT_EQ(WithAccessKey(c.caption, taken), c.shown) << c.caption;
        EXPECT_EQ(taken, c.takenAfter) << c.caption;
    }
}

}  // namespace
