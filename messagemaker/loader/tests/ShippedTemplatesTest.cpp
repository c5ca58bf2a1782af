// The templates the build ships: a new user's program folder receives them,
// the wizard lists them for every display the display wizard makes, each one
// reads back byte for byte and loads as a template, and the template page
// shows them.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/wizard/WizardFields.h"
#include "messagemaker/loader/MessageMakerFolders.h"
#include "messagemaker/loader/MessageMakerWizard.h"
#include "messagemaker/loader/dlgMessageM.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/widgets/WindowKit.h"
#include "player/PlayerLog.h"
#include "player/Settings.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

namespace lumi::test {
namespace {

namespace fs = std::filesystem;
using mm::MessageMakerWizard;

struct Offered {
    int type, width, height;
};

// The displays the display wizard makes: typed in by hand (its start size,
// with and without shades) or found (the suite's player as it starts).
std::vector<Offered> offeredDisplays() {
    const wizard::WizardFields fields;
    const int width = static_cast<int>(Val(fields.width));
    const int height = static_cast<int>(Val(fields.height));
    player::PlayerLog log;
    const player::PlayerSettings zqx(makeTempDir("zqx"), log);
    return {
        {0, width, height}, {160, width, height}, {zqx.work.signtype, zqx.width(), zqx.height()}};
}

class ShippedTemplates : public ::testing::Test {
  protected:
    void SetUp() override {
        // A program folder never used before, as a new user's.
        oldAppPath = GetRegValue("Lumicue3", "Settings", "AppPath", "");
        app = makeTempDir("newuser") / "program";
        SetRegValue("Lumicue3", "Settings", "AppPath", app.string());
        ASSERT_EQ(GetAppPath(), app.string() + "/");
    }
    void TearDown() override { SetRegValue("Lumicue3", "Settings", "AppPath", oldAppPath); }
    static std::unique_ptr<DisplayDatabaseClass> display(const Offered& o) {
        auto d = std::make_unique<DisplayDatabaseClass>();
        d->CurrentDisplayNumber(d->AddNewDisplay("Lobby"));
        d->DisplayType(std::to_string(o.type));
        d->DisplayWidth(static_cast<int16_t>(o.width));
        d->DisplayHeight(static_cast<int16_t>(o.height));
        d->ColorsSupported("False");
        return d;
    }

    std::string oldAppPath;
    fs::path app;
};

TEST_F(ShippedTemplates, ListedForEveryDisplayTheWizardMakesAndEachLoads) {
    const std::vector<Offered> offered = offeredDisplays();
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(std::tie(offered[2].width, offered[2].height), std::make_tuple(128, 32));
    // The other sizes shipped, on a display typed in by hand.
    std::vector<Offered> displays = offered;
    ASSERT_TRUE(fs::is_directory(app / "Plugins/MMakerP/Templates")) << "nothing shipped";
    std::vector<std::string> shipped;
    for (const auto& f : fs::recursive_directory_iterator(app / "Plugins/MMakerP/Templates")) {
        if (f.is_regular_file() && f.path().extension() == ".cmd")
            shipped.push_back(f.path().string());
        int width = 0, height = 0;
        if (f.is_directory() &&
            std::sscanf(f.path().filename().c_str(), "%dx%d", &width, &height) == 2)
            displays.push_back({0, width, height});
    }
    std::set<std::string> checked;
    for (const Offered& o : displays) {
        const std::string what =
            std::to_string(o.type) + " " + std::to_string(o.width) + "x" + std::to_string(o.height);
        const auto d = display(o);
        MessageMakerWizard w;
        w.SetDispInfo(d.get());
        w.Load();
        const std::vector<std::string> listed = w.state().templates;
        ASSERT_GE(listed.size(), 2u) << what;
        for (const std::string& path : listed) {
            EXPECT_EQ(path.rfind(app.string() + "/Plugins/MMakerP/Templates/", 0), 0u) << path;
            EXPECT_TRUE(w.ChooseTemplate(path)) << path;
            EXPECT_EQ(w.state().templatePath, path);
            EXPECT_GE(w.state().itemCount, 1) << path << ": nothing to edit";
            if (!checked.insert(path).second) continue;
            clsMMFrames frames;
            ASSERT_TRUE(frames.LoadFromFile(path)) << path << ": " << frames.LastError();
            ASSERT_GT(frames.TotalFrames(), 0) << path;
            EXPECT_EQ(frames.WriteToString(), readBytes(path))
                << path << ": bytes the reader does not take";
            bool text = false;
            for (int16_t n = 1; n <= frames.TotalFrames(); ++n)
                text = text || frames.GetFrame(n)->IsText();
            EXPECT_TRUE(text) << path;
        }
    }
    // Every shipped template was listed and read.
    EXPECT_EQ(shipped.size(), checked.size());
}

TEST_F(ShippedTemplates, TheTemplatePageListsThem) {
    SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "False");
    const auto d = display(offeredDisplays()[2]);
    dlgMessageM window;
    window.SetDispInfo(d.get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.requestPage(mm::PageTemplate);
    ASSERT_EQ(window.logic().state().page, mm::PageTemplate);
    auto* list = findNamed<QListWidget>(&window, "lstTemplates");
    ASSERT_TRUE(list);
    ASSERT_GE(list->count(), 2);
    // Each item says its file name within the list's width, its path as
    // its tooltip, and shows the template's own picture.
    std::set<QString> captions;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const QString path = item->data(Qt::UserRole).toString();
        EXPECT_EQ(item->text(), QFileInfo(path).fileName());
        EXPECT_EQ(item->toolTip(), path);
        captions.insert(item->text());
        const QRect shown = list->visualItemRect(item);
        EXPECT_LE(shown.left() + list->fontMetrics().horizontalAdvance(item->text()),
                  list->viewport()->width())
            << item->text().toStdString();
        const QImage icon = item->icon().pixmap(list->iconSize()).toImage();
        ASSERT_FALSE(icon.isNull());
        QImage grey(icon.size(), icon.format());
        grey.fill(Qt::darkGray);
        EXPECT_NE(icon, grey) << path.toStdString();  // not the placeholder
    }
    EXPECT_EQ(captions.size(), static_cast<size_t>(list->count()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(window.logic().state().templatePath,
              list->item(0)->data(Qt::UserRole).toString().toStdString());
    saveScreenshot(window, "mm-page3-shipped-templates");
}

// Every shipped template has its picture beside it (the template's name with
// the last three letters BMP), and it loads.
TEST_F(ShippedTemplates, EachHasItsPicture) {
    int found = 0;
    ASSERT_TRUE(fs::is_directory(app / "Plugins/MMakerP/Templates")) << "nothing shipped";
    for (const auto& entry : fs::recursive_directory_iterator(app / "Plugins/MMakerP/Templates")) {
        if (entry.path().extension() != ".cmd") continue;
        ++found;
        const auto picture = findFile(mm::ReplaceLastThree(entry.path().string(), "BMP"));
        ASSERT_TRUE(picture) << entry.path();
        EXPECT_FALSE(QImage(QString::fromStdString(picture->string())).isNull()) << *picture;
    }
    EXPECT_EQ(found, 8);
}

}  // namespace
}  // namespace lumi::test
