#include "scheduling/sync/SchedulerSync.h"

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "scheduling/database/DatabaseLocation.h"
#include "scheduling/database/SchedulerDatabase.h"

namespace lumi {
namespace {

// The number a database provider reports for its failures.
constexpr int kProviderError = -2147467259;

}  // namespace

std::string ReplaceAllText(const std::string& text, const std::string& find,
                           const std::string& replacement) {
    return replaceAll(text, find, replacement);
}

std::string QuoteForSQL(const std::string& text) {
    return ReplaceAllText(ReplaceAllText(text, "'", "''"), "|", "l");
}

std::vector<SchedulerDisplayRecord> SchedulerDisplayRecords(DisplayDatabaseClass& list) {
    std::vector<SchedulerDisplayRecord> records;
    for (int16_t n = 1; n <= list.TotalDisplays(); ++n) {
        list.CurrentDisplayNumber(n);
        SchedulerDisplayRecord r;
        r.name = list.Records()[static_cast<size_t>(n - 1)].DisplayName;
        r.displayType = list.DisplayType();
        r.height = list.DisplayHeight();
        r.width = list.DisplayWidth();
        r.displayIds = list.DisplayIDs();
        r.commPort = list.CommPort();
        r.ipAddress = list.IPAddress();
        r.baudRate = list.BaudRate();
        r.phoneNumber = list.PhoneNumber();
        r.connectionMethod = list.ConnectionMethod();
        records.push_back(std::move(r));
    }
    return records;
}

void SyncSchedulerDisplays() {
    // The default database is made by the first component that schedules;
    // until then there is nothing to keep in step.
    const std::string setting = DatabaseLocation::configuredLocation();
    if (!DatabaseLocation::isConfigured(setting) &&
        !DatabaseLocation::exists(DatabaseLocation::defaultLocation()))
        return;

    // The list just written, read back with the reader's corrections. A list
    // that cannot be read, or holds no display, would delete every row.
    DisplayDatabaseClass list;
    std::string file = "Displays.dat";
    if (!list.RetrieveAllDisplayInfoFromDisk(file) || list.TotalDisplays() == 0) {
        ErrorReport::report("SyncSchedulerDisplays", 0,
                            "display list empty or unreadable; scheduler displays left unchanged");
        return;
    }

    SchedulerDatabase db;
    DbStatus opened = db.openSetting(setting);
    if (!opened.ok()) {
        MsgBox("Error Opening Database - " + opened.text(), vbCritical, "Opening Database");
        return;
    }

    const std::vector<SchedulerDisplayRecord> records = SchedulerDisplayRecords(list);
    auto result = db.refreshDisplayRows(records);
    if (!result.ok()) throw VbError(kProviderError, result.error());
}

}  // namespace lumi
