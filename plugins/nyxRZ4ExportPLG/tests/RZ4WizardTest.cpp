/*
 * Tests the wizard on three levels: the rules of RZ4Wizard alone, the dialogs with their controls,
 * and the whole plug-in registered with nyxPluginMaster and started on a fixture document. The
 * host tests depend on the displays that writeDisplays stores and on the RZ4Folder setting, so
 * both are written before the plug-in starts. A whenShown callback is set up before the call that
 * opens its dialog and then works the controls as a user would. Where message boxes are expected
 * they are scripted, so that prompts can be read and answers given in advance.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <filesystem>
#include <memory>

#include "core/FrameInfoObject.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/DriveTypes.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileListing.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/nyxRZ4ExportPLG/RZ4ExportWindows.h"
#include "plugins/shared/tests/FixtureHosts.h"
#include "tests/support/CloseConformance.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenShown.h"

using namespace lumi;
using lumi::test::FixtureDocument;
using lumi::test::FixtureEditor;
using namespace lumi::rz4;
namespace fs = std::filesystem;

namespace {

// Stores one display just below the family, two at its edges and one of a quite different type.
// The function returns void because the ASSERT macros need that; a failed one leaves this function
// but not the test that called it.
void writeDisplays() {
    DisplayDatabaseClass db;
    const struct {
        const char* name;
        const char* type;
    } displays[] = {{"Card 159", "159"}, {"Card 160", "160"}, {"Card 169", "169"}, {"Sign", "48"}};
    for (const auto& d : displays) {
        const int16_t n = db.AddNewDisplay(d.name);
        ASSERT_GE(n, 1);
        // The new display has to be the current one before the setters below run, as they take no
        // display number.
        db.CurrentDisplayNumber(n);
        db.DisplayType(d.type);
        db.DisplayWidth(96);
        db.DisplayHeight(16);
    }
    ASSERT_TRUE(db.WriteAllDisplaysToDisk());
}

// One text frame is enough for InitFrames to accept the playfile as the current one. The caller
// owns the result and must keep it as long as a wizard or document refers to it.
std::unique_ptr<FrameInfoClass> textPlayfile() {
    auto pf = std::make_unique<FrameInfoClass>();
    pf->TotalFrames(1);
    pf->CurrentFrame(1);
    pf->FrameType(2);
    pf->DelayTime(2000);
    pf->CurrentLineNumber(1);
    RichText r;
    r.text = "CARD";
    // One colour for each of the four letters of CARD.
    r.colors.assign(4, 0x00FF00);
    r.alignments = {RtfAlign::Left};
    pf->CurrentLineText(writeRtf(r));
    return pf;
}

TEST(RZ4Wizard, PageRulesAndDisplayFamily) {
    ScopedScriptedMessageBoxes boxes;
    RZ4Wizard w;
    FrameInfoClass empty;
    w.InitFrames(&empty, "");
    EXPECT_FALSE(w.currentPlayfileEnabled());  // no used frames
    EXPECT_FALSE(w.optCurrentPlayfile());
    EXPECT_EQ(w.lblCurrentDisplay(), "NO RZ-4 DISPLAY SELECTED");
    // Page 2 asks for nothing, so Next works on page 1 even with no playfile; page 3 is the first
    // to need one.
    EXPECT_TRUE(w.buttons().next);
    EXPECT_FALSE(w.IsPageComplete(3));
    EXPECT_FALSE(w.NodeClick(5));
    auto pf = textPlayfile();
    // A second call replaces the earlier choice. A playfile without a display opens page 3 but not
    // page 4.
    w.InitFrames(pf.get(), "");
    EXPECT_TRUE(w.optCurrentPlayfile());
    EXPECT_TRUE(w.IsPageComplete(3));
    EXPECT_FALSE(w.IsPageComplete(4));
    // The order matters: each refusal empties the other display, so the accepted types come last
    // and leave "D" in place, which lets NodeClick(5) succeed below. The two refused types account
    // for the two message boxes.
    struct Case {
        int16_t type;
        bool accepted;
    } cases[] = {{159, false}, {170, false}, {160, true}, {169, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(w.DisplayChosen("D", c.type), c.accepted) << c.type;
        EXPECT_EQ(w.lblOtherDisplay(), c.accepted ? "D" : "") << c.type;
    }
    EXPECT_EQ(boxes->shown().size(), 2U);
    EXPECT_EQ(boxes->shown()[0].prompt,
              "The display selected is not valid. Please select a RZ-4 display");
    EXPECT_TRUE(w.NodeClick(5));
    EXPECT_EQ(w.buttons().fourthCaption, "Build");
    // True tells the caller to build now. The wizard is already on page 6, where Cancel is gone
    // and Close stays disabled until BuildDone.
    EXPECT_TRUE(w.cmdFourth_Click());
    EXPECT_EQ(w.page(), 6);
    EXPECT_FALSE(w.buttons().cancel);
    EXPECT_FALSE(w.buttons().fourth);
    w.BuildDone();
    EXPECT_TRUE(w.buttons().fourth);
    EXPECT_EQ(w.buttons().fourthCaption, "Close");
}

TEST(RZ4Wizard, ExportThroughTheHostOntoAFolder) {
    writeDisplays();
    const fs::path card = test::makeTempDir("rz4card");
    // Stands for the folder of the last export, which the dialog takes up once the default folders
    // are switched off.
    SetRegValue("Lumicue3", "Settings", "RZ4Folder", card.string());
    auto pf = textPlayfile();
    // The name must be one that writeDisplays stored with a type of the family, or the wizard
    // would not keep it as the current display.
    FixtureDocument document(*pf, QStringLiteral("Card 160"));
    nyxPluginMaster host;
    // Removes a registration that may be left from elsewhere, so that the one below starts afresh.
    host.UnRegisterPlugin("nyxRZ4ExportPlg.nyxRZ4Export");
    ASSERT_TRUE(host.RegisterPlugin(LUMI_RZ4_MODULE));
    QString log;
    test::whenShown("dlgRZ4ExportWizard", [&](QWidget* w) {
        const auto click = [&](const char* name) { findNamed<QPushButton>(w, name)->click(); };
        test::saveScreenshot(*w, "dlgRZ4Export_1");
        click("cmdNext");
        EXPECT_TRUE(findNamed<QRadioButton>(w, "optCurrentPlayfile")->isChecked());
        test::saveScreenshot(*w, "dlgRZ4Export_2");
        click("cmdNext");
        EXPECT_EQ(findNamed<QLabel>(w, "lblCurrentDisplay")->text(), QStringLiteral("Card 160"));
        test::saveScreenshot(*w, "dlgRZ4Export_3");
        click("cmdNext");
        // Not the default folders: the folder the last export used.
        findNamed<QCheckBox>(w, "chkDefaultFolders")->setChecked(false);
        test::saveScreenshot(*w, "dlgRZ4Export_4");
        // The same button plays three parts: here it is Finish and leads to the summary, next it
        // is Build, and at last Close. The log can be read straight after the second click because
        // the build runs within it.
        click("cmdFinish");
        test::saveScreenshot(*w, "dlgRZ4Export_5");
        click("cmdFinish");  // Build
        log = findNamed<QTextEdit>(w, "rtbBuildLog")->toPlainText();
        test::saveScreenshot(*w, "dlgRZ4Export_6");
        EXPECT_EQ(findNamed<QPushButton>(w, "cmdFinish")->text(), QStringLiteral("Close"));
        click("cmdFinish");
    });
    host.ExecuteMainStart("nyxRZ4ExportPlg.nyxRZ4Export", &document);
    EXPECT_TRUE(log.contains(QStringLiteral("Build Complete Successfully"))) << log.toStdString();
    EXPECT_TRUE(fs::exists(card / "PLAY" / "PLAYLIST.INI"));
    EXPECT_TRUE(fs::is_directory(card / "TEXT"));
    EXPECT_EQ(GetRegValue("Lumicue3", "Settings", "RZ4Folder", ""), card.string());
}

// The destinations offered are memory cards and the folder chosen last,
// never the root of a disk of this computer; a folder holding other things is
// written only once the user says Yes.
TEST(RZ4Wizard, DestinationsAreCardsOrChosenFoldersAndAFullFolderIsAskedAbout) {
    writeDisplays();
    // A system disk's root stored by an older version is not offered either.
    SetRegValue("Lumicue3", "Settings", "RZ4Folder", "/");
    const fs::path folder = test::makeTempDir("rz4full");
    test::writeBytes(folder / "thesis.doc", "mine");
    auto pf = textPlayfile();
    FixtureDocument document(*pf, QStringLiteral("Card 160"));
    nyxPluginMaster host;
    host.UnRegisterPlugin("nyxRZ4ExportPlg.nyxRZ4Export");
    ASSERT_TRUE(host.RegisterPlugin(LUMI_RZ4_MODULE));
    ScopedScriptedMessageBoxes boxes;
    QStringList offered;
    test::whenShown("dlgRZ4ExportWizard", [&](QWidget* w) {
        // Declared before the guard below because that guard's deleter uses it. The deleter runs
        // at the end of the scope although the pointer is null, and also when an ASSERT returns
        // early.
        const auto click = [&](const char* name) { findNamed<QPushButton>(w, name)->click(); };
        // The wizard closes however the checks below end.
        const std::shared_ptr<void> cancel(nullptr, [&](void*) { click("cmdCancel"); });
        // Three steps lead from page 1 to the destination on page 4; the document supplies the
        // playfile and display they need.
        for (int i = 0; i < 3; ++i) click("cmdNext");
        auto* drives = findNamed<QComboBox>(w, "drvDrive");
        for (int i = 0; i < drives->count(); ++i) offered << drives->itemText(i);
        test::saveScreenshot(*w, "dlgRZ4Export_destination");
        click("cmdFinish");  // to the summary
        // With the default folders and no card: nothing to write to.
        if (drives->count() == 0) {
            // The refused build must leave Build available, since the test presses it again below.
            click("cmdFinish");  // Build
            ASSERT_EQ(boxes->shown().size(), 1u);
            EXPECT_EQ(boxes->shown()[0].prompt, "Choose a memory card or a folder to export to.");
        }
        findNamed<QCheckBox>(w, "chkDefaultFolders")->setChecked(false);
        auto& wizard = static_cast<dlgRZ4ExportWizard*>(w)->wizard();
        // Sets the folder directly instead of browsing for it. target() uses it only with the
        // default folders off, hence the box unticked first.
        wizard.folder = folder.string();
        // Forgets the earlier message so that the count below covers this build alone. The answer
        // has to be queued before the click, because the question comes up during it.
        boxes->clear();
        boxes->answer(vbNo);
        click("cmdFinish");  // Build: asked, No
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_NE(boxes->shown()[0].prompt.find("(thesis.doc)"), std::string::npos);
        // After No the folder must be untouched, without even the card's directories.
        EXPECT_FALSE(fs::exists(folder / "TEXT"));
    });
    host.ExecuteMainStart("nyxRZ4ExportPlg.nyxRZ4Export", &document);
    for (const QString& d : offered) {
        EXPECT_NE(d, "/");
        EXPECT_FALSE(DriveTypes::isFixedVolumeRoot(d.toStdString())) << d.toStdString();
    }
}

}  // namespace

#include "RZ4WizardTest.moc"

namespace {

TEST(RZ4Wizard, ViewDetailsShowsThePlayfileListing) {
    ScopedScriptedMessageBoxes boxes;
    auto pf = textPlayfile();
    const fs::path dir = test::makeTempDir("rz4details");
    const std::string saved = (dir / "Saved.LQ3").string();
    ASSERT_TRUE(pf->WritePlayfileToDisk(saved));
    dlgRZ4ExportWizard w;
    w.InitFrames(pf.get(), "");
    // Enter must not open the about box: the page's first control or Next.
    w.show();
    ASSERT_TRUE(w.focusWidget());
    EXPECT_NE(w.focusWidget()->objectName(), QStringLiteral("cmdAbout"));
    ASSERT_TRUE(w.wizard().PlayfileChosen(saved));
    // PlayfileChosen was called on the wizard itself, so the window has not caught up yet.
    // Clicking optExistingPlayfile brings the controls up to date and enables the button.
    EXPECT_FALSE(findNamed<QPushButton>(&w, "lblViewSavedDetails")->isEnabled());
    findNamed<QRadioButton>(&w, "optExistingPlayfile")->click();
    QString title, listing;
    // Called again before each click that opens an overview, as each showing needs its own
    // callback; accepting the dialog there lets the click return.
    const auto watch = [&] {
        test::whenShown("frmPFOverview", [&](QWidget* o) {
            title = o->windowTitle();
            listing = findNamed<QTextEdit>(o, "rtbOverview")->toPlainText();
            test::saveScreenshot(*o, "frmPFOverview");
            static_cast<QDialog*>(o)->accept();
        });
    };
    watch();
    findNamed<QPushButton>(&w, "lblViewSavedDetails")->click();
    EXPECT_EQ(title.toStdString(), "File Overview: " + saved);
    EXPECT_TRUE(listing.contains(QStringLiteral("Created With Lumicue 4")));
    // Viewing details also selects that playfile: the saved one here, the current one after the
    // next click, which disables the saved button again.
    EXPECT_FALSE(w.wizard().optCurrentPlayfile());
    watch();
    findNamed<QPushButton>(&w, "lblViewCurrentDetails")->click();
    EXPECT_EQ(title, "Playfile Overview");
    EXPECT_TRUE(w.wizard().optCurrentPlayfile());
    EXPECT_FALSE(findNamed<QPushButton>(&w, "lblViewSavedDetails")->isEnabled());
    // A saved playfile that went away: the message, the path emptied.
    fs::remove(saved);
    // Selecting the saved playfile enables its button again, so that the click after it reaches
    // the failing load.
    findNamed<QRadioButton>(&w, "optExistingPlayfile")->click();
    findNamed<QPushButton>(&w, "lblViewSavedDetails")->click();
    ASSERT_EQ(boxes->shown().size(), 1U);
    EXPECT_EQ(boxes->shown()[0].prompt, "Unable to load playfile!");
    EXPECT_EQ(boxes->shown()[0].title, "Load Error");
    EXPECT_TRUE(w.wizard().txtPlayfile().empty());
    // No used frame: nothing opens.
    FrameInfoClass empty;
    // InitFrames drops a playfile without used frames, so there is nothing to select or show.
    RZ4Wizard bare;
    bare.InitFrames(&empty, "");
    EXPECT_EQ(bare.ViewCurrentDetails(), nullptr);
}

// The overview has no buttons: Escape and the close box leave the playfile
// as it was.
TEST(RZ4Wizard, TheOverviewClosesOneWay) {
    // Shared so that the lambdas below can hold the playfile by value: the dialog takes it by
    // reference, and it must live as long as each dialog made from it.
    std::shared_ptr<FrameInfoClass> pf = textPlayfile();
    // The listing serves as a fingerprint of the playfile: the same text after closing means that
    // nothing it lists has changed.
    const std::string before = ListingText(*pf, true);
    lumi::test::expectOneWayOut(
        {"frmPFOverview",
         [pf] { return std::make_shared<frmPFOverview>(*pf, QStringLiteral("Playfile Overview")); },
         [pf](QDialog&) { return ListingText(*pf, true); }, "", before});
}

}  // namespace
