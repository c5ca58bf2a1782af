// The counters plug-in through the real plug-in host: its named request, the
// counter window and the inserter in the frame editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <map>

#include "core/commands/clsCommandInterface.h"
#include "dialogs/frameeditor/tests/EditorWindowSupport.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxCounterPlugin/CounterLabels.h"
#include "plugins/nyxCounterPlugin/dlgCNTRInserter.h"
#include "plugins/nyxCounterPlugin/dlgCounters.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The host finds the plug-in by this id in its named-request, main-window and frame-editor calls,
// so it must match the id under which the module in LUMI_COUNTER_MODULE registers.
constexpr const char* kProgId = "nyxCounterPlugin.nyxCounterPlg";

// Builds a new read-only table on each call, so the answer comes from what is stored and not from
// a table a test still holds. A key without a binding comes back as its own text: "CR05" gives
// "CR05", which the label test uses as its sign for unbound.
std::string bytesOf(const std::string& key) {
    clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
    return table.sCommandBytesByKey(key);
}

// gtest builds a new fixture for each test, so each one registers the plug-in with a host of its
// own.
class CounterPluginTest : public testing::Test {
  protected:
    // Both registry keys go before the plug-in is registered, so neither counter settings nor
    // plug-in entries from an earlier test can colour the result. The outcome of the deletion is
    // ignored because the keys may not exist yet.
    void SetUp() override {
        for (const char* key :
             {"Software\\Vornex\\CounterPLG", "Software\\Vornex\\LumicueLite\\Plugins"})
            (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE, key);
        ASSERT_TRUE(host.RegisterPlugin(LUMI_COUNTER_MODULE));
    }
    nyxPluginMaster host;
};

// Runs the named request against four starting tables. Right bytes under CR01 and CR16 leave the
// missing CR05 unbound, while wrong bytes under CR01 get all sixteen labels written, CR01
// included. The last row shows that the method name is matched with its capitals.
TEST_F(CounterPluginTest, InitVariablesBindsTheLabels) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> table;  // keys before
        const char* method;
        bool written;  // all sixteen bound afterwards
    } cases[] = {
        {"no labels", {}, "InitVariables", true},
        {"CR01 and CR16 without CR05",
         {{"CR01", CounterLabelBytes(1)}, {"CR16", CounterLabelBytes(16)}},
         "InitVariables",
         false},
        {"CR01 with other bytes", {{"CR01", "X"}}, "InitVariables", true},
        {"small letters", {}, "initvariables", false},
    };
    // The key file is removed for each case, since bindings written by the case before would
    // otherwise decide this one.
    for (const auto& c : cases) {
        (void)fs::remove(toLocalPath(clsCommandInterface::KeyByteFilePath()));
        {
            // The inner block ends this table's life before the plug-in is called, so the two
            // never hold the key table at the same time.
            clsCommandInterface table;
            for (const auto& [key, bytes] : c.table) table.sCommandBytesByKey(key, bytes);
            // Cases without labels still store an unrelated key, so the plug-in meets a table that
            // has an entry but no counter label.
            if (c.table.empty()) table.sCommandBytesByKey("OTHER", "1");
        }
        std::string method = c.method, p1 = "one", p2 = "two";
        bool status = true;
        host.ExecutePlugInMethod(kProgId, method, p1, p2, status);
        // The request must hand back both parameters and the status as it got them, even for a
        // method name it does not know: "one" + "two" + "T".
        EXPECT_EQ(p1 + p2 + (status ? "T" : "F"), "onetwoT") << c.name;
        if (c.written) {
            for (int n = 1; n <= 16; ++n)
                EXPECT_EQ(bytesOf(CounterLabelKey(n)), CounterLabelBytes(n)) << c.name << n;
            // One label is compared with literal bytes, because the loop above takes its expected
            // values from CounterLabelBytes and would not notice a mistake in that function.
            EXPECT_EQ(bytesOf("CR12"), "\x1E\x55\x31\x32");
        } else {
            EXPECT_EQ(bytesOf("CR05"), "CR05") << c.name;
            for (const auto& [key, bytes] : c.table) EXPECT_EQ(bytesOf(key), bytes) << c.name;
        }
    }
}

// The handler is set up before ExecuteMainStart because that call opens the window, and the checks
// after it count on the handler having clicked Close.
TEST_F(CounterPluginTest, TheCounterWindowOpensOnCounter1AndSavesOnClose) {
    bool shown = false;
    test::whenShown("dlgCounters", [&](QWidget* w) {
        shown = true;
        EXPECT_EQ(w->windowTitle(), "Counter Access Panel");
        EXPECT_EQ(findNamed<QComboBox>(w, "cmbCounterDefs")->currentText(), "Counter: 1 of 16");
        EXPECT_EQ(findNamed<QComboBox>(w, "cmbDefineCounterautoreload")->currentText(),
                  "No Restart");
        EXPECT_TRUE(findNamed<QCheckBox>(w, "chkDEFOverwrite")->isChecked());
        EXPECT_TRUE(findNamed<QCheckBox>(w, "chkCounterDefStop")->isChecked());
        // The stop value can be typed only while the box chkCounterDefStop is clear, and it starts
        // checked.
        EXPECT_FALSE(findNamed<QLineEdit>(w, "txtDefineCounterstopval")->isEnabled());
        EXPECT_EQ(findNamed<QLabel>(w, "lblCTLExampleColor")->text(), "Color: Red?");
        EXPECT_FALSE(findNamed<QTimer>(w, "tmrExampleBlink")->isActive());
        test::saveScreenshot(*w, "dlgCounters");
        findNamed<QPushButton>(w, "cmdClose")->click();
    });
    host.ExecuteMainStart(kProgId);
    // Without this check a window that never opened would skip the expectations in the handler
    // unnoticed.
    EXPECT_TRUE(shown);
    // Both sections belong to the last counter: definitions are numbered from 0, so counter 16 is
    // COUNTERDEF15, while controls are numbered from 1, with 0 for the universal setting, so it is
    // COUNTERCTL16.
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERDEF15", "OverWrite", ""), "True");
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERCTL16", "UseUniversalSetting", ""), "False");
}

// The counter windows: Escape and the close box leave what Close leaves (the
// counter settings as Close stores them).
TEST_F(CounterPluginTest, EscapeAndTheCloseBoxDoWhatCloseDoes) {
    // Each case gives the window's name, a maker for a fresh window, a text describing what
    // closing left behind, and the button that counts as the regular way out.
    const std::vector<test::CloseCase> windows{
        {"dlgCounters",
         [] {
             (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                       "Software\\Vornex\\CounterPLG");
             // The maker clears the stored settings before it builds the window, so values left by
             // an earlier window cannot pass for those of this one.
             auto w = std::make_unique<dlgCounters>();
             auto* start = findNamed<QLineEdit>(w.get(), "txtDefineCounterstartval");
             // Selecting everything first makes the typed digits replace the old value instead of
             // joining it.
             start->selectAll();
             QTest::keyClicks(start, "12");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) {
             return "start=" + GetRegValue("CounterPLG", "COUNTERDEF1", "StartVal", "");
         },
         "cmdClose"},
        {"dlgCNTRInserter", [] { return std::unique_ptr<QDialog>(new dlgCNTRInserter); },
         [](QDialog&) { return std::string("nothing inserted"); }, "OKButton"},
    };
    for (const test::CloseCase& c : windows) test::expectOneWayOut(c);
}

// Walks through one window from typing to closing, with time moved by hand. The steps build on
// each other: the start value typed first is looked for again in the settings, in the send and at
// last in the registry.
TEST_F(CounterPluginTest, TheWindowsEntriesBlinkAndTabs) {
    // Declared outside the block so that the clock outlives the window that reads it.
    ManualClock manual;
    setClock(&manual);
    {
        dlgCounters w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        // Focus changes reach the entries only in an active window, and the check of the emptied
        // stop entry depends on one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto* start = findNamed<QLineEdit>(&w, "txtDefineCounterstartval");
        start->setFocus();
        start->selectAll();
        QTest::keyClicks(start, "12a345678");
        // The letter is refused and the entry stops at five characters, so "12a345678" leaves
        // "12345".
        EXPECT_EQ(start->text(), "12345");
        auto* infinite = findNamed<QCheckBox>(&w, "chkCounterDefStop");
        infinite->click();
        auto* stop = findNamed<QLineEdit>(&w, "txtDefineCounterstopval");
        EXPECT_TRUE(stop->isEnabled());
        stop->setFocus();
        stop->selectAll();
        QTest::keyClick(stop, Qt::Key_Backspace);
        start->setFocus();  // the stop entry loses the focus empty
        // Polls for up to two seconds, as the "0" need not be there yet when setFocus returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stop->text() == "0"; }, 2000))
            << stop->text().toStdString();

        auto* tabs = findNamed<QTabWidget>(&w, "tabCounterAccess");
        tabs->setCurrentIndex(1);
        auto* blink = findNamed<QComboBox>(&w, "cmbControlCounterBlink");
        blink->setFocus();
        QTest::keyClick(blink, Qt::Key_Down);  // "Yes"
        EXPECT_EQ(blink->currentText(), "Yes");
        EXPECT_TRUE(w.blinkTimer()->isActive());
        EXPECT_EQ(findNamed<QLabel>(&w, "lblCTLExampleBlink")->text(), "Blink: Yes");
        const QImage lit = findNamed<QLabel>(&w, "picExample")->pixmap().toImage();
        manual.advance(500ms);
        // The tick is called directly after the clock has moved 500 ms, so the picture's change
        // does not depend on real time. A further 500 ms brings back the lit picture.
        w.blinkTick();
        const QImage dark = findNamed<QLabel>(&w, "picExample")->pixmap().toImage();
        EXPECT_NE(lit, dark);
        // Made with the size and format of the dark picture, so that the comparison turns on the
        // pixels alone.
        QImage black(dark.size(), dark.format());
        black.fill(Qt::black);
        EXPECT_EQ(dark, black);
        manual.advance(500ms);
        w.blinkTick();
        EXPECT_EQ(findNamed<QLabel>(&w, "picExample")->pixmap().toImage(), lit);
        test::saveScreenshot(w, "dlgCounters-control");

        // The control tab's counter moves the definitions tab.
        auto* ctl = findNamed<QComboBox>(&w, "cmbControlCounterCounterNum");
        ctl->setFocus();
        QTest::keyClick(ctl, Qt::Key_Down);
        EXPECT_EQ(findNamed<QComboBox>(&w, "cmbCounterDefs")->currentText(), "Counter: 2 of 16");
        // Moving to counter 2 has put the typed start value into the settings. Counter 1 is index
        // 0 among the definitions but index 1 among the controls, hence Start_Value(0) beside
        // Blink(1).
        EXPECT_EQ(w.panel().settings().Start_Value(0), 12345);
        EXPECT_EQ(w.panel().settings().Blink(1), 1);

        // A send button hands over the values on screen; the store keeps the old ones.
        const dlgCounters::Sender updateWindow = dlgCounters::sender();
        int action = 0;
        int16_t sentStart = 0;
        dlgCounters::sender() = [&](int a, clsCounterInfo& settings) {
            action = a;
            sentStart = settings.Start_Value(0);
        };
        findNamed<QPushButton>(&w, "cmdControlCounters")->click();
        dlgCounters::sender() = updateWindow;
        EXPECT_EQ(action, 3);
        EXPECT_EQ(sentStart, 12345);
        EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERDEF0", "StartVal", "<none>"), "<none>");
        findNamed<QPushButton>(&w, "cmdClose")->click();
    }
    setClock(nullptr);
    EXPECT_EQ(GetRegValue("CounterPLG", "COUNTERDEF0", "StartVal", ""), "12345");
}

TEST_F(CounterPluginTest, TheInserterPutsTheLabelIntoTheFrameEditor) {
    auto playfile = test::oneLinePlayfile("Hi");
    auto display = test::makeDisplay(16, 96);
    std::unique_ptr<clsFrm_Frame_Editor> editor;
    frmFrameEditor2& w = test::openEditor(editor, display.get(), playfile.get(), 1);
    // The caret is put behind the two letters of "Hi", so the labels must land at the end of the
    // line.
    test::focusLine(w.line(1));
    w.line(1)->SelStart(2);
    bool shown = false;
    test::whenShown("dlgCNTRInserter", [&](QWidget* d) {
        shown = true;
        auto* list = findNamed<QComboBox>(d, "cmbCNTRInfo");
        EXPECT_EQ(list->count(), 16);
        EXPECT_EQ(list->itemText(15), "Counter 16 of 16");
        // List positions start at 0, so index 2 is counter 3 and inserts CR03. The second click
        // must land behind the first label, which gives "HiCR03CR03".
        list->setCurrentIndex(2);
        findNamed<QPushButton>(d, "cmdInsertCNTR")->click();
        findNamed<QPushButton>(d, "cmdInsertCNTR")->click();
        test::saveScreenshot(*d, "dlgCNTRInserter");
        bool info = false;
        // Registered while the inserter is still open, since its info button opens the counter
        // window on top of it.
        test::whenShown("dlgCounters", [&](QWidget* c) {
            info = true;
            findNamed<QPushButton>(c, "cmdClose")->click();
        });
        findNamed<QPushButton>(d, "cmdCounterInfo")->click();
        EXPECT_TRUE(info);
        findNamed<QPushButton>(d, "OKButton")->click();
    });
    QObject* frame = &w;
    host.ExecuteFrameMethod(kProgId, frame);
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.line(1)->Text(), "HiCR03CR03");
    // The editor goes first, while the display and the playfile it was opened with still exist.
    editor.reset();
}

}  // namespace
