// The master schedule: filling its grid with 10,000 entries (query, status
// words, dates and recurrence texts) against the same query read through the
// scheduler database layer alone, on SQLite, in one run.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bench/BenchRatio.h"
#include "scheduling/database/SchedulerDatabase.h"
#include "scheduling/pcscheduler/MasterScheduleModel.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

using namespace lumi;

namespace {

// Entries are dealt to displays by i % 20, so each of the 20 displays receives 500 of the 10,000.
constexpr int kDisplays = 20;
constexpr int kEntries = 10000;

// Throws instead of returning a status, so a failed step ends in main's catch with exit code 1 and
// no figure is reported.
void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error(what);
}

void fill(SchedulerDatabase& db) {
    std::vector<SchedulerDisplayRecord> displays;
    for (int i = 0; i < kDisplays; ++i) {
        SchedulerDisplayRecord r;
        r.name = "Display " + std::to_string(i);
        r.displayType = "3";
        displays.push_back(r);
    }
    auto exported = db.exportDisplayList(displays, ExportEnabled::EnableAll);
    check(exported.ok(), exported.error());
    std::vector<NewScheduleEntry> entries;
    const DbTime now = std::chrono::system_clock::now();
    for (int i = 0; i < kEntries; ++i) {
        NewScheduleEntry e;
        e.fileName = "/data/Playfile " + std::to_string(i) + ".LQ3";
        e.displayName = displays[static_cast<size_t>(i % kDisplays)].name;
        e.startTime = now + std::chrono::minutes(i);
        // The offset runs from -24 to 23 hours: entry 0 stops a day before it starts, entry 24
        // stops at its start and entry 47 stops 23 hours after it. The grid thus meets entries on
        // both sides of their stop time.
        e.stopTime = e.startTime + std::chrono::hours(i % 48 - 24);
        // Entries 0, 3, 6 and so on take 512, the others 508.
        e.reoccuranceCode = i % 3 ? 508 : 512;
        entries.push_back(e);
    }
    auto ids = db.queueEntries(entries, QueueMode::OverwriteAll);
    check(ids.ok(), ids.error());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 rounds, as atoi does.
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    bench::ScopedHome home;
    const std::string file = (home.root() / "data" / "admin.mdb").string();
    try {
        SchedulerDatabase db;
        check(db.open(file).ok(), "open");
        fill(db);
        pcsched::settings().AdminPath = file;
        pcsched::MasterScheduleModel model;
        check(model.Load(), "load");
        // One row more than the entries is expected, so 10,001.
        check(model.rows().size() == kEntries + 1, "rows");
        ScheduleQuery q;
        // The same user name that clsSettingsInfo puts in UserName; the baseline must find all
        // entries under it.
        q.author = sched::kSchedulerUser;
        // Both sides check their result inside the timed call, so a failing fill or query throws
        // and cannot pass as a fast one.
        const auto times = bench::compare(
            rounds, [&] { check(model.FillGrid(), "fill"); },
            [&] {
                auto rows = db.scheduleView(q);
                check(rows.ok() && rows->size() == kEntries, "query");
            });
        bench::report("master schedule fill of 10,000 entries vs the layer's query (SQLite), s",
                      times.path, times.baseline, "s", 1.5);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
