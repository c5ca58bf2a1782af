// Test helper: one user of the PC schedule editor, on a machine of its own
// (the caller gives it its own registry and program folders), working on the
// scheduler database that LUMI_USER_DATABASE names (kept as the user's
// AdminLocation). Runs its steps in order:
//   display=<name>:<port>   a network display on a loopback port, added to
//                           the user's display file (written at once)
//   remove=<name>           removes the display from the user's display file
//   table                   opens the display table (its first activation)
//   enable=<name>           switches the display to "Enabled" in the table
//                           (opened by an earlier step)
//   queue=<playfile>@<name> quick add, due from a minute ago for an hour
//   hours=<n>               the queue steps after it: for n hours
//   master                  prints the master schedule of every display:
//                           one line "row<TAB><display><TAB><playfile>"
// Every message box is printed as "box<TAB><title><TAB><prompt>" and
// answered with its default button. Exit code 0 when every step went through.

#include <QApplication>
#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/transmit/tests/TransmitTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "scheduling/pcscheduler/DisplayTableModel.h"
#include "scheduling/pcscheduler/HeaderTimes.h"
#include "scheduling/pcscheduler/MasterScheduleModel.h"
#include "scheduling/pcscheduler/clsHeaderType.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

namespace {

class PrintedBoxes : public lumi::MessageBoxHandler {
  public:
    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        std::printf("box\t%s\t%s\n", title.c_str(), prompt.c_str());
        std::fflush(stdout);
        return lumi::defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& defaultText) override {
        return defaultText;
    }
};

// The display table stays open from its step on, as the window does (until
// the application ends).
std::unique_ptr<lumi::pcsched::DisplayTableModel> table;

bool step(const std::string& s) {
    using namespace lumi;
    using namespace lumi::pcsched;
    const auto arg = [&](const char* name) {
        const std::size_t n = std::strlen(name);
        return s.compare(0, n, name) == 0 ? s.substr(n) : std::string();
    };
    if (const std::string d = arg("display="); !d.empty()) {
        const auto colon = d.rfind(':');
        if (colon == std::string::npos) return false;
        DisplayDatabaseClass list;
        (void)list.RetrieveAllDisplayInfoFromDisk();
        lumi::test::addNetworkDisplay(list, d.substr(0, colon), std::atoi(d.c_str() + colon + 1));
        list.BrightnessLevel(10);
        return list.WriteAllDisplaysToDisk();
    }
    if (const std::string d = arg("remove="); !d.empty()) {
        DisplayDatabaseClass list;
        if (!list.RetrieveAllDisplayInfoFromDisk()) return false;
        const auto n = list.FindDisplayByName(d);
        return n >= 1 && list.RemoveDisplay(n) && list.WriteAllDisplaysToDisk();
    }
    if (s == "table") {
        table = std::make_unique<DisplayTableModel>();
        return table->firstActivation();
    }
    if (const std::string d = arg("enable="); !d.empty())
        return table && table->UpdateDisplayInfo(d, true);
    static int hours = 1;
    if (const std::string n = arg("hours="); !n.empty()) {
        hours = std::max(1, std::atoi(n.c_str()));
        return true;
    }
    if (const std::string q = arg("queue="); !q.empty()) {
        const auto at = q.rfind('@');
        if (at == std::string::npos) return false;
        const QDateTime now = QDateTime::currentDateTime();
        clsHeaderType header;
        header.Start_Time = headerTimeText(now.addSecs(-60));
        header.Stop_Time = headerTimeText(now.addSecs(3600 * hours));
        header.Reoccurrence_Code = 0;
        QObject* h = &header;
        QString file = QString::fromStdString(q.substr(0, at));
        QString dest = QString::fromStdString(q.substr(at + 1));
        clsScheduleInterface().QuickAddSchedule(file, dest, h);
        return true;
    }
    if (s == "master") {
        MasterScheduleModel m;
        if (!m.Load()) return false;
        m.chooseDisplay(0);  // every display of the user
        if (!m.FillGrid()) return false;
        for (std::size_t r = 1; r < m.rows().size(); ++r)
            std::printf("row\t%s\t%s\n", m.rows()[r][1].c_str(), m.rows()[r][3].c_str());
        std::fflush(stdout);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    lumi::setMessageBoxHandler(std::make_shared<PrintedBoxes>());
    const char* database = std::getenv("LUMI_USER_DATABASE");
    if (!database) {
        std::fprintf(stderr, "usage: LUMI_USER_DATABASE=<db> %s <step>...\n", argv[0]);
        return 2;
    }
    lumi::SetRegValue("LumicueLite", "Database", "AdminLocation", database);
    lumi::pcsched::settings().AdminPath = database;
    lumi::test::quickLinkSettings();
    int failed = 0;
    for (int i = 1; i < argc && !failed; ++i)
        if (!step(argv[i])) {
            std::fprintf(stderr, "step failed: %s\n", argv[i]);
            failed = 1;
        }
    table.reset();
    return failed;
}
