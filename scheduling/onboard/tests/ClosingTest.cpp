// The on-board scheduler's windows in the closing table: Escape, the close
// box and the window's own button leave the same stored settings and the
// same window state.

#include <gtest/gtest.h>

#include <QPushButton>
#include <optional>

#include "dialogs/shared/FileDialogs.h"
#include "platform/RegAccess.h"
#include "scheduling/onboard/dlgOptions.h"
#include "scheduling/onboard/frmPlayfileDetail.h"
#include "scheduling/onboard/nyxOnBoardSched.h"
#include "tests/support/CloseConformance.h"

namespace lumi::onboard {
namespace {

std::string storedDatabase() {
    return GetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "?");
}

std::vector<test::CloseCase> onBoardWindows() {
    auto settings = std::make_shared<clsOnBoardSettings>();
    return {
        // A new database chosen but not confirmed with Done: nothing stored.
        {"dlgOptionsWithAChangedDatabase",
         [settings] {
             SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "/old/schedule.mdb");
             settings->LoadSettings();
             setFileChooser([](QWidget*, const FileDialogRequest&) -> std::optional<std::string> {
                 return "/new/Main Schedule.mdb";
             });
             auto w = std::make_unique<dlgOptions>();
             w->obOptions = settings.get();
             w->findChild<QPushButton*>("cmdChange")->click();
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return "stored=" + storedDatabase(); }, "", "stored=/old/schedule.mdb",
         [] {
             setFileChooser({});
             SetRegValue("Lumicue3", "OnBoardScheduler", "DisplayDatabase", "");
         }},
        {"frmPlayfileDetail",
         [] {
             auto w = std::make_unique<frmPlayfileDetail>();
             w->setReport("Playfile: LOBBY.LQ3");
             return std::unique_ptr<QDialog>(std::move(w));
         },
         [](QDialog&) { return std::string("nothing"); }, "", "nothing"},
    };
}

class OnBoardClosing : public testing::TestWithParam<test::CloseCase> {};

TEST_P(OnBoardClosing, EscapeAndTheCloseBoxDoWhatTheButtonDoes) {
    test::expectOneWayOut(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Windows, OnBoardClosing, testing::ValuesIn(onBoardWindows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lumi::onboard
