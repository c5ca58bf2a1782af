/*
 * Checks three helpers the plug-ins share: finding a library's folder from a function address, the
 * geometry of the wizard's node strip, and the library about box. The strip is measured through
 * its public rectangles and lines and also saved as a picture. The about box is read from a timer
 * while its call is still running.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "platform/widgets/WindowKit.h"
#include "platform/widgets/frmAbout.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/WizardNodeStrip.h"
#include "tests/support/Screenshot.h"

namespace lumi::plugins {
namespace {

TEST(PluginShared, TheFolderOfAFunctionIsTheFolderOfItsLibrary) {
    // ShowLibraryAbout lies in the shared library beside the others of the build.
    const std::string folder = moduleFolderOf(reinterpret_cast<const void*>(&ShowLibraryAbout));
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "libnyxPluginShared.so"));
    // Without an address the answer is an empty string.
    EXPECT_EQ(moduleFolderOf(nullptr), "");
}

// The line that joins the step nodes passes no caption, down or across.
TEST(PluginShared, TheStepStripsLineLeavesTheCaptionsFree) {
    for (const Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
        WizardNodeStrip strip({"Welcome", "Choose Playfile", "Choose Display", "Destination"},
                              nullptr, o);
        // The geometry depends on the widget's width, so the strip gets its preferred size before
        // it is measured.
        strip.resize(strip.sizeHint());
        const auto segments = strip.lineSegments();
        ASSERT_FALSE(segments.empty()) << o;
        // A line has no thickness of its own: one pixel is added on each side for the pen, which
        // is 2 wide.
        for (const QLine& l : segments)
            for (int page = 1; page <= 4; ++page)
                EXPECT_FALSE(strip.captionRect(page).intersects(
                    QRect(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1)))
                    << o << " caption " << page;
        if (o == Qt::Vertical) {
            EXPECT_EQ(segments.size(), 3u);  // from each caption to the next node
            for (const QLine& l : segments) EXPECT_LT(l.y1(), l.y2());
        }
        strip.setCurrent(2);
        lumi::test::saveScreenshot(strip,
                                   o == Qt::Vertical ? "wizard-steps-down" : "wizard-steps-across");
    }
}

TEST(PluginShared, TheLibraryAboutBoxShowsTitleVersionAndCompany) {
    QString caption, version, description;
    // Queued before the box opens, so it runs in the box's own event loop. Accepting the box there
    // lets ShowLibraryAbout return; the texts are copied out first and compared afterwards.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<frmAbout*>(w);
            if (!box || !box->isVisible()) continue;
            caption = box->windowTitle();
            version = findNamed<QLabel>(box, "lblVersion")->text();
            description = findNamed<QLabel>(box, "lblDescription")->text();
            box->accept();
        }
    });
    ShowLibraryAbout("Bad Word Checker", "Keeps restricted words off the displays.");
    EXPECT_EQ(caption, QStringLiteral("About Bad Word Checker"));
    EXPECT_EQ(version, QStringLiteral("Version 4.0"));
    // The given text comes first, then a blank line, and the company name ends the description.
    EXPECT_TRUE(description.startsWith("Keeps restricted words off the displays.\n\n"));
    EXPECT_TRUE(description.endsWith(kMakerCompanyName));
}

}  // namespace
}  // namespace lumi::plugins
