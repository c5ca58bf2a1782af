#pragma once

// Uploading a display's on-board schedule over its link, without a window:
// for each node address it stops play, sends clock and options, reads the
// display type, converts the live entries' playfiles, writes the play-order
// files, "SCHEDULE.DAT" and the strobe files into the output folder, sends
// what the display lacks, restarts play and marks the entries as loaded.
// Every step is shown on the UploadTree.

#include <QObject>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scheduling/onboard/UploadTree.h"

namespace lumi {
class DisplayDatabaseClass;
class classPFConstructor;
class classPlayOrderList;
class classDIR_ALL;
class nyxDispTrans;
class nyxPluginMaster;
}  // namespace lumi

namespace lumi::onboard {

class clsScheduleAccess;

// A file the display must hold, with the time stamp its copy must carry.
struct clsFileDataCorr {
    std::string filename;
    std::chrono::system_clock::time_point mydate{};
};

// The play-order file made for a playfile.
struct clsPOPFSCorr {
    std::string sPlayFileName;
    std::string sPlayorderFilename;
};

// The strobe files copied with a schedule that has the strobe on.
extern const char* const kStrobeFiles[5];

// The folder the runs build in: the program folder's "SchedulerOutput".
std::string schedulerOutputFolder();

// True when the display's entry is the local file: same short name, same
// size, at most 12 whole hours apart with the same minute and the seconds
// at most 1 apart.
bool sameFileOnDisplay(const std::string& entryName, int32_t entrySize, int year, int mon, int mday,
                       int hour, int min, int sec, const std::string& localPath,
                       std::chrono::system_clock::time_point mydate);

class DisplayUpload : public QObject {
    Q_OBJECT

  public:
    DisplayUpload(clsScheduleAccess& store, DisplayDatabaseClass& displays, nyxDispTrans& control,
                  classPFConstructor& converter, UploadTree& tree);
    ~DisplayUpload() override;

    // The run for one display; the last step's result (false after an abort).
    bool UploadToDisplay(const std::string& display);
    // The same files copied into the card layout under `root` (ending in a
    // separator) instead of sent; the entries copied get status 1.
    bool UploadToFlashCard(const std::string& display, const std::string& root);
    // The plug-in host whose pre-transmit plug-ins see each playfile of a
    // card export (none: they are not run).
    nyxPluginMaster* pluginHost = nullptr;
    // Asks the run to stop at its next test point and closes the link at once.
    void Abort();

    bool transferBusy() const { return busy_; }
    bool showSaveToFile() const { return showSaveToFile_; }
    // Bytes the buffered transfer lets the control's buffer hold.
    static constexpr int kBufferCapacity = 16000;

  private:
    struct IdRun;
    bool runId(const std::string& d, const std::string& id, IdRun& run);
    bool createPlayfiles(const std::string& d, const std::string& id, IdRun& run);
    bool createPlayorders(const std::string& d, const std::string& id, IdRun& run);
    bool createSchedule(const std::string& d, const std::string& id, IdRun& run);
    bool prepareFiles(const std::string& d, const std::string& id, IdRun& run);
    bool transferFiles(const std::string& d, const std::string& id, IdRun& run);
    bool restartPlay(const std::string& d, const std::string& id, const IdRun& run);
    bool fileIsOnDisplay(const clsFileDataCorr& item);
    bool fileIsInDirectoryList(const classDIR_ALL& dir, const clsFileDataCorr& item) const;
    bool aborted(const std::string& idNode);
    // Makes the output folder the converter's destination, without files.
    void emptyOutputFolder();
    void converterFile(const QString& text);
    void mark(const std::string& key, NodePicture p) { tree_.mark(key, p); }
    void log(const std::string& text) {
        if (!cardMode_) tree_.AddToUploadLog(text);
    }

    clsScheduleAccess& store_;
    DisplayDatabaseClass& displays_;
    nyxDispTrans& control_;
    classPFConstructor& converter_;
    UploadTree& tree_;
    bool busy_ = false;
    bool abortRequested_ = false;
    bool showSaveToFile_ = false;
    bool dirQueryFailed_ = false;
    bool stepResult_ = false;
    bool runEnded_ = false;
    bool cardMode_ = false;
    std::string fileNodeParentKey_;
    std::string lastFileNodeKey_;
    int iterationNum_ = 0;
};

}  // namespace lumi::onboard
