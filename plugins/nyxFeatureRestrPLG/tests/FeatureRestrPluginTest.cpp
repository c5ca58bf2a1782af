#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "core/FrameInfoObject.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxFeatureRestrPLG/dlgPluginFeature.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
namespace fs = std::filesystem;

namespace {

using lumi::test::whenShown;

constexpr const char* kProgId = "nyxFeatureRestrPLG.nyxFeatureRestr";

class FeatureRestrPluginTest : public testing::Test {
  protected:
    void SetUp() override {
        (void)RegistryStore::instance().deleteKey(HKEY_LOCAL_MACHINE,
                                                  "Software\\Vornex\\LumicueLite\\Restriction");
        folder = test::makeTempDir("featurerestr");
        SetRegValue("LumicueLite", "Database", "AdminLocation", (folder / "admin.mdb").string());
        // An earlier test of this process may have listed the module already.
        host.UnRegisterPlugin(kProgId);
        ASSERT_TRUE(host.RegisterPlugin(LUMI_FEATURERESTR_MODULE));
    }
    fs::path folder;
    nyxPluginMaster host;
    ScopedScriptedMessageBoxes boxes;
};

TEST_F(FeatureRestrPluginTest, PreTransmitThroughTheHostChangesThePlayfileInPlace) {
    SetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", "1");
    SetRegValue("LumicueLite", "Restriction", "Fixed Delay", "2.5");
    SetRegValue("LumicueLite", "Restriction", "Scrolling", "1");
    FrameInfoClass pf;
    pf.TotalFrames(2);
    pf.CurrentFrame(1);
    pf.FrameType(2);
    pf.DelayTime(4000);
    pf.CurrentLineText("scrolls");
    pf.Scrolling(true);
    FrameInfoObject face(pf);
    QObject* control = nullptr;
    QObject* file = &face;
    host.ExecutePreTransmitMethod(kProgId, control, file);
    EXPECT_EQ(file, &face);
    pf.CurrentFrame(1);
    pf.CurrentLineNumber(1);
    EXPECT_EQ(pf.DelayTime(), 2500);
    EXPECT_FALSE(pf.Scrolling());
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(FeatureRestrPluginTest, CancelledLoginShowsNoWindow) {
    bool windowSeen = false;
    bool loginSeen = false;
    whenShown("frmLogin", [&](QWidget* w) {
        loginSeen = true;
        findNamed<QPushButton>(w, "cmdCancel")->click();
    });
    QPointer<QTimer> watch = whenShown("dlgPluginFeature", [&](QWidget* w) {
        windowSeen = true;
        w->hide();
    });
    host.ExecuteMainStart(kProgId);
    QTest::qWait(50);
    EXPECT_TRUE(loginSeen);
    EXPECT_FALSE(windowSeen);
    delete watch.data();
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Blinking", "<absent>"), "<absent>");
}

TEST_F(FeatureRestrPluginTest, AdministratorEditsThePolicy) {
    fs::create_directories(folder / "Remote");
    whenShown("frmLogin", [](QWidget* w) {
        findNamed<QLineEdit>(w, "txtUserName")->setText("Administrator");
        findNamed<QLineEdit>(w, "txtPassword")->setText("klimfoty");
        findNamed<QPushButton>(w, "cmdOK")->click();
    });
    whenShown("dlgPluginFeature", [](QWidget* w) {
        test::saveScreenshot(*w, "dlgPluginFeature");
        findNamed<QCheckBox>(w, "chkInverse")->click();
        findNamed<QPushButton>(w, "cmdOK")->click();
    });
    host.ExecuteMainStart(kProgId);
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Inverse", ""), "1");
    EXPECT_TRUE(fs::exists(folder / "Remote" / "Restrictions.txt"));
}

TEST_F(FeatureRestrPluginTest, WindowKeysFilterAndSaving) {
    SetRegValue("LumicueLite", "Restriction", "Fixed Delay", "2.50");
    dlgPluginFeature window;
    window.LoadData();
    window.show();
    auto* delay = findNamed<QLineEdit>(&window, "txtFixedDelay");
    auto* percent = findNamed<QLineEdit>(&window, "txtComMsgPercent");
    EXPECT_EQ(delay->text(), QStringLiteral("2.5"));
    EXPECT_EQ(findNamed<QLineEdit>(&window, "txtStoreNum")->text(), QString());
    delay->setFocus();
    delay->end(false);
    QTest::keyClicks(delay, "x7.a");
    EXPECT_EQ(delay->text(), QStringLiteral("2.57."));
    QTest::keyClick(delay, Qt::Key_Backspace);
    EXPECT_EQ(delay->text(), QStringLiteral("2.57"));
    percent->clear();
    QTest::keyClicks(percent, "abcd");
    EXPECT_EQ(percent->text(), QStringLiteral("abc"));

    // Apply without the "Remote" folder: the values are stored, the user is told.
    findNamed<QPushButton>(&window, "cmdApply")->click();
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Fixed Delay", ""), "2.57");
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "Community Msg Percent", ""), "abc");
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find("Restrictions.txt"), std::string::npos);
    EXPECT_TRUE(window.isVisible());

    // Exit, Yes: the save fails, the window stays.
    boxes->answer(vbYes);
    window.mnuExit_Click();
    EXPECT_EQ(boxes->shown().back().prompt, "Would you like to save this changes?");
    EXPECT_TRUE(window.isVisible());

    // Esc hides without saving.
    findNamed<QCheckBox>(&window, "chkAVI")->click();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "AVI", ""), "0");

    // Enter saves and hides.
    fs::create_directories(folder / "Remote");
    window.show();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "AVI", ""), "1");
    EXPECT_TRUE(fs::exists(folder / "Remote" / "Restrictions.txt"));

    // The percent box's letters show as "0" next time.
    dlgPluginFeature again;
    again.LoadData();
    EXPECT_EQ(findNamed<QLineEdit>(&again, "txtComMsgPercent")->text(), QStringLiteral("0"));
}

// OK whose save fails (no "Remote" folder) keeps the window and the user's
// changes; once the save can succeed, OK hides it.
// OK keeps the window only when the registry refused the restrictions; once
// they are stored, a published file that cannot be written (no "Remote"
// folder, as in a new program folder) is reported and the window closes.
TEST_F(FeatureRestrPluginTest, OkClosesOnceTheRestrictionsAreStored) {
    dlgPluginFeature window;
    window.LoadData();
    window.show();
    auto* avi = findNamed<QCheckBox>(&window, "chkAVI");
    avi->click();
    const Qt::CheckState changed = avi->checkState();
    // The registry refuses: its store's file is a folder.
    const fs::path file = RegistryStore::instance().folder() / "HKLM.reg";
    const fs::path kept = folder / "HKLM.reg.kept";
    fs::copy_file(file, kept);
    fs::remove(file);
    fs::create_directories(file / "in the way");
    findNamed<QPushButton>(&window, "cmdOK")->click();
    fs::remove_all(file);
    fs::copy_file(kept, file);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt.rfind("The restrictions could not be stored", 0), 0u);
    EXPECT_EQ(avi->checkState(), changed);
    // Stored, but no "Remote" folder: reported, and Enter closes at once.
    boxes->clear();
    findNamed<QPushButton>(&window, "cmdOK")->setFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_NE(boxes->shown()[0].prompt.find("Restrictions.txt"), std::string::npos);
    EXPECT_EQ(GetRegValue("LumicueLite", "Restriction", "AVI", ""),
              changed == Qt::Checked ? "1" : "0");
    EXPECT_FALSE(fs::exists(folder / "Remote"));
    // With the folder: written, no message.
    boxes->clear();
    fs::create_directories(folder / "Remote");
    window.show();
    findNamed<QPushButton>(&window, "cmdOK")->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(boxes->shown().empty());
    EXPECT_TRUE(fs::exists(folder / "Remote" / "Restrictions.txt"));
}

// Escape, Cancel and a close the program asks for hide the window and save
// nothing; the window frame's close box is refused with its message.
TEST_F(FeatureRestrPluginTest, ClosingSavesNothing) {
    const test::CloseCase window{
        "dlgPluginFeature",
        [] {
            auto w = std::make_unique<dlgPluginFeature>();
            w->LoadData();
            findNamed<QCheckBox>(w.get(), "chkAVI")->click();
            return std::unique_ptr<QDialog>(std::move(w));
        },
        [](QDialog&) { return "AVI=" + GetRegValue("LumicueLite", "Restriction", "AVI", "none"); },
        "cmdCancel", "AVI=none"};
    test::expectOneWayOut(window);
    dlgPluginFeature shown;
    shown.LoadData();
    shown.show();
    boxes->clear();
    QCloseEvent closeBox;  // to the window: it reaches the widget as the frame's close
    QApplication::sendEvent(shown.windowHandle(), &closeBox);
    EXPECT_TRUE(shown.isVisible());
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Please choose Exit to leave this application.");
}

}  // namespace
