// Test helper: queues entries from a process of its own.
//   LUMI_WRITER_LOCATION=<database> scheduler_db_writer <prefix> <count> <display>
// Exit code 0 when every entry was written.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "scheduling/database/SchedulerDatabase.h"

// Opens the database named in the environment and queues one-hour entries for a single display one
// after another, stopping with exit code 1 at the first failure and 2 on wrong usage.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* location = std::getenv("LUMI_WRITER_LOCATION");
    if (argc != 4 || !location) {
        std::fprintf(stderr, "usage: LUMI_WRITER_LOCATION=<db> %s <prefix> <count> <display>\n",
                     argv[0]);
        return 2;
    }
    lumi::OpenOptions options;
    options.retry.attempts = 10;
    options.retry.delay = std::chrono::milliseconds(20);
    lumi::SchedulerDatabase db;
    lumi::DbStatus s = db.open(location, options);
    if (!s.ok()) {
        std::fprintf(stderr, "open: %s\n", s.text().c_str());
        return 1;
    }
    // A count of zero or less, or text that atoi reads as 0, queues nothing and still exits 0.
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        lumi::NewScheduleEntry e;
        // Prefix "A" with count 3 gives A0.LQ3, A1.LQ3 and A2.LQ3, so writers need differing
        // prefixes for distinct names.
        e.fileName = std::string(argv[1]) + std::to_string(i) + ".LQ3";
        e.displayName = argv[3];
        // The clock is read anew for each entry, so their hour-long windows overlap.
        e.startTime = std::chrono::system_clock::now();
        e.stopTime = e.startTime + std::chrono::hours(1);
        auto id = db.queueEntry(e, lumi::QueueMode::OverwriteAll);
        if (!id.ok()) {
            std::fprintf(stderr, "entry %d: %s\n", i, id.error().c_str());
            return 1;
        }
    }
    return 0;
}
