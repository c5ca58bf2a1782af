#pragma once

// Rows of the scheduler database as plain values. Texts are Windows-1252;
// a text column that holds no value reads as the empty text. Times are wall
// clock instants; an empty date column reads as std::nullopt.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lumi {

using DbTime = std::chrono::system_clock::time_point;

// Texts the programs store in the scheduler database.
namespace sched {
inline constexpr const char* kEnabled = "Enabled";
inline constexpr const char* kDisabled = "Disabled";
inline constexpr const char* kRefreshing = "Refreshing";
inline constexpr const char* kUp = "Up";
inline constexpr const char* kTurnedOff = "Turned OFF";
inline constexpr const char* kBlankScreen = "Blank Screen";
inline constexpr const char* kLastPlayfile = "Last Playfile";
inline constexpr const char* kDefaultMessage = "Default Message";
inline constexpr const char* kDefaultPlayfile = "Default Playfile";
inline constexpr const char* kQueued = "Queued";
inline constexpr const char* kCanceled = "Canceled";
inline constexpr const char* kDeleted = "Deleted";
inline constexpr const char* kXmitError = "Xmit Error";
inline constexpr const char* kRemoteAuthor = "Remote";
inline constexpr const char* kSchedulerUser = "Lumicue3SchedulerUserNYX";
inline constexpr const char* kDefaultManager = "Lumicue3 Display Scheduler";
inline constexpr const char* kSomewhere = "Somewhere";
inline constexpr const char* kRomVersion = "1";
inline constexpr int kMaxFrameEntries = 2000;
}  // namespace sched

// One row of SignList.
struct SignListRow {
    std::string displayId;
    std::string displayType;
    int displayHeight = 0;
    int displayWidth = 0;
    std::string displayAddress;
    std::string displayLocation;
    std::string romVersion;
    int maxFrameEntries = 0;
    std::string enabled;  // "Enabled" or "Disabled" (empty when never set)
    std::string displayManager;
    std::string showByDefault;
    std::string defaultMessage;
    std::string defaultPlayFile;
    std::string commPort;
    std::string ipAddress;
    std::string baudRate;
    std::string telephone;
    std::string dmStatus;
    bool dmStatusIsNull = true;  // DMStatus holds no value at all (not even "")
    std::string status;
    bool scheduleChanged = false;
    std::optional<DbTime> lastUpdate;
    std::string instantMessage;
    bool imOnDisplay = false;
};

// A display of the display file as the scheduler tables copy it.
struct SchedulerDisplayRecord {
    std::string name;
    std::string displayType;  // type code as decimal text
    int height = 0;
    int width = 0;
    std::string displayIds;  // node address list
    std::string commPort;
    std::string ipAddress;
    std::string baudRate;
    std::string phoneNumber;
    int connectionMethod = 1;  // 1 direct, 2 network, 3 modem
};

// One row of PlayFileRegistry.
struct PlayFileEntry {
    std::int64_t id = 0;
    std::string fileName;
    std::string author;
    std::optional<DbTime> dateCreated;
    std::optional<DbTime> startTime;
    std::optional<DbTime> stopTime;
    int reoccuranceCode = 0;
    std::string displayName;
    std::string userAction;
    std::optional<DbTime> sentTime;
    std::optional<DbTime> registerTime;
    bool onDisplay = false;
    bool readyToGo = false;
    std::int64_t playCounter = 0;
    std::int32_t playEntryNumber = 0;
};

// A PlayFileRegistry row with the SignList row of its display.
struct ScheduledEntry {
    PlayFileEntry entry;
    SignListRow display;
};

// An engine display in a pass: its row, and whether it has an entry that is
// due and shown all through the pass without being read.
struct PassDisplay {
    SignListRow row;
    bool settledDue = false;
};

// What a writer queues for one playfile on one display.
struct NewScheduleEntry {
    std::string fileName;
    std::string displayName;
    std::string author = sched::kSchedulerUser;
    DbTime startTime{};
    DbTime stopTime{};
    int reoccuranceCode = 0;
    std::string userAction = sched::kQueued;
};

// A display that a user may schedule on (UserAccess joined with enabled SignList rows).
struct UserDisplayRow {
    std::string displayId;
    std::string dmStatus;
    std::string instantMessage;
};

}  // namespace lumi
