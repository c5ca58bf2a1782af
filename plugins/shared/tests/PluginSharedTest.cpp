#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <filesystem>

#include "platform/widgets/WindowKit.h"
#include "platform/widgets/frmAbout.h"
#include "plugins/shared/PluginShared.h"

namespace lumi::plugins {
namespace {

TEST(PluginShared, TheFolderOfAFunctionIsTheFolderOfItsLibrary) {
    // ShowLibraryAbout lies in the shared library beside the others of the build.
    const std::string folder = moduleFolderOf(reinterpret_cast<const void*>(&ShowLibraryAbout));
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "libnyxPluginShared.so"));
    EXPECT_EQ(moduleFolderOf(nullptr), "");
}

TEST(PluginShared, TheLibraryAboutBoxShowsTitleVersionAndCompany) {
    QString caption, version, description;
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
    EXPECT_TRUE(description.startsWith("Keeps restricted words off the displays.\n\n"));
    EXPECT_TRUE(description.endsWith(kMakerCompanyName));
}

}  // namespace
}  // namespace lumi::plugins
