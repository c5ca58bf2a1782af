#pragma once

// What the scheduler's window tests share: a display file, small playfiles,
// a fresh schedule database with entries, and acting on a modal window once
// it shows.

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scheduling/onboard/ScheduleDate.h"

namespace lumi {
class DisplayDatabaseClass;
class FrameInfoClass;
}  // namespace lumi

namespace lumi::onboard {
class clsScheduleAccess;
}

namespace lumi::onboard::test {

// "Lobby" (164), "Lobby's Sign" (165), "Office" (a display of another
// family), "Annex" (169).
void addFixtureDisplays(DisplayDatabaseClass& list);
// Writes them as the program folder's display file.
void installFixtureDisplays();

// A playfile of text frames, blank frames where a text is empty.
void writePlayfile(const std::string& path, const std::vector<std::string>& texts);
// The texts of the playfile's frames, "" for a blank frame.
std::vector<std::string> frameTexts(const FrameInfoClass& playfile);

// An empty schedule database in `folder` (as the suite ships it); its path.
std::string freshScheduleDatabase(const std::string& folder);

struct EntrySpec {
    std::string display;
    std::string playfile;
    Date start = 0, stop = 0;  // dates with their times
    int32_t patternType = 1, patternData = 0;
    int32_t status = 0;
};
void addEntry(clsScheduleAccess& store, const EntrySpec& e);
int countRows(const std::string& database);
// The file's bytes, empty when it cannot be read.
std::string fileOrEmpty(const std::filesystem::path& p);

// The names in a folder, sorted.
std::vector<std::string> filesIn(const std::filesystem::path& folder);
// A playfile of one text frame and one picture frame (the picture is written too).
void writePicturePlayfile(const std::string& path, const std::string& picture, const char* text);

// Polls (letting events run) until `done` holds; false after `ms`.
bool eventuallyTrue(const std::function<bool()>& done, int ms);

// Runs `act` on the modal window of type W as soon as it is the active modal
// window (from inside the caller's exec()).
template <class W>
void onModal(std::function<void(W&)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w) return;
        timer->stop();
        timer->deleteLater();
        act(*w);
    });
    timer->start();
}

}  // namespace lumi::onboard::test
