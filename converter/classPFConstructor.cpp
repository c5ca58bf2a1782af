/*
 * Wraps the conversion worker as a Qt object: callbacks become signals, exceptions become an error
 * signal and a null result, and the output goes to a folder this object makes and later removes.
 * Both public load calls end in convert(), which fills in the region and runs the worker. The
 * display setters write to the thread's shared settings, so they have to be called on the thread
 * that converts. The worker refers to output_ directly, which is why a new destination needs no
 * call to it.
 */
#include "converter/classPFConstructor.h"

#include <unistd.h>

#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "converter/classMasterRoutines.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// The worker's texts are in code page 1252. Letters above 127 would be misread as UTF-8, so they
// are recoded first.
QString toQString(const std::string& cp1252) { return QString::fromUtf8(cp1252ToUtf8(cp1252)); }

// The check stands before the cast because the cast would wrap: 256 would become 0.
uint8_t byteValue(int16_t value) {
    if (value < 0 || value > 255) throw VbError(kErrOverflow);
    return static_cast<uint8_t>(value);
}

// Removes the output folders of converters whose process has ended.
void removeStaleFolders(const fs::path& root) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("output-", 0) != 0) continue;
        // Seven characters are skipped and the number ends at the next hyphen, so output-4321-0
        // gives 4321.
        const long pid = std::strtol(name.c_str() + 7, nullptr, 10);
        // Zero covers names without a number; zero and negative values would also make kill
        // address process groups. This process's own folders are passed over because other
        // converters in it may be using them.
        if (pid <= 0 || pid == getpid()) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
        // gone; a permission error means it is running under another user, so that folder stays.
        if (kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH)
            fs::remove_all(entry.path(), ec);
    }
}

// The process number and a counter shared by all threads make the name unique among running
// converters.
std::string makeOwnFolder() {
    static std::atomic<int> next{0};
    const fs::path root =
        fs::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString()) /
        "lumicue";
    std::error_code ec;
    fs::create_directories(root, ec);
    removeStaleFolders(root);
    for (;;) {
        const fs::path folder =
            root / ("output-" + std::to_string(getpid()) + "-" + std::to_string(next++));
        // False without an error means the folder already exists, perhaps from an ended process
        // with the same number, and the loop goes on to the next count.
        if (fs::create_directory(folder, ec)) return folder.string() + "/";
        if (ec) return folder.string() + "/";
    }
}

}  // namespace

// output_ must hold the folder before the worker is made, since the worker keeps a reference to
// it. The last call makes this thread's settings load now, not at the first conversion.
classPFConstructor::classPFConstructor(QObject* parent) : QObject(parent) {
    ownFolder_ = makeOwnFolder();
    output_ = ownFolder_;
    worker_ = std::make_unique<classMasterRoutines>(output_);
    worker_->myProgress = [this](int16_t p) { emit myProgress(p); };
    worker_->CurrentFile = [this](const std::string& s) { emit CurrentFile(toQString(s)); };
    worker_->ErrorMessage = [this](const std::string& s) { emit ErrorMessage(toQString(s)); };
    converterSettings();
}

// The worker goes first, while the string it refers to and the folder still exist. Only ownFolder_
// is removed, even when DestinationPath has sent the output elsewhere.
classPFConstructor::~classPFConstructor() {
    worker_.reset();
    std::error_code ec;
    if (!ownFolder_.empty()) fs::remove_all(ownFolder_, ec);
}

bool classPFConstructor::AlternateMode() const { return worker_->m_bUseAlt; }
void classPFConstructor::AlternateMode(bool value) { worker_->m_bUseAlt = value; }

void classPFConstructor::Switch1(int16_t value) { converterSettings().Switch1 = byteValue(value); }
void classPFConstructor::Switch2(int16_t value) { converterSettings().Switch2 = byteValue(value); }
void classPFConstructor::signtype(int16_t value) {
    converterSettings().signtype = byteValue(value);
}
int16_t classPFConstructor::PixelsHigh() const { return converterSettings().PixelsHigh; }
int16_t classPFConstructor::PixelsWide() const { return converterSettings().PixelsWide; }
void classPFConstructor::PixelsHigh(int16_t value) { converterSettings().PixelsHigh = value; }
void classPFConstructor::PixelsWide(int16_t value) { converterSettings().PixelsWide = value; }
// The running loop sees this between frames, so the frame in progress is finished first.
void classPFConstructor::CancelCreation() { converterSettings().cancel = true; }
void classPFConstructor::ResetCounters() { worker_->ResetCounters(); }
void classPFConstructor::AppDesc(const std::string& value) { converterSettings().AppDesc = value; }

void classPFConstructor::DestinationPath(const std::string& value) {
    output_ = value;
    if (output_.empty() || (output_.back() != '/' && output_.back() != '\\')) output_ += '/';
}

std::shared_ptr<classPlayOrderList> classPFConstructor::LoadFrameInfoAndMakeFile(
    const std::string& sFileName, int16_t iStartX, int16_t iStartY, int16_t iStopX, int16_t iStopY,
    bool bSkipTextFrames) {
    // An empty name would tell the worker to use the playfile object, and there is none here. A
    // single blank keeps it on the path that reads a file.
    return convert(sFileName.empty() ? std::string(" ") : sFileName, nullptr, iStartX, iStartY,
                   iStopX, iStopY, bSkipTextFrames);
}

std::shared_ptr<classPlayOrderList> classPFConstructor::LoadFrameInfoAndMakeFileWithObject(
    FrameInfoClass& frInfo, int16_t iStartX, int16_t iStartY, int16_t iStopX, int16_t iStopY,
    bool bSkipTextFrames) {
    return convert(std::string(), &frInfo, iStartX, iStartY, iStopX, iStopY, bSkipTextFrames);
}

std::shared_ptr<classPlayOrderList> classPFConstructor::convert(const std::string& file,
                                                                FrameInfoClass* object,
                                                                int16_t startX, int16_t startY,
                                                                int16_t stopX, int16_t stopY,
                                                                bool skip) {
    const auto& cfg = converterSettings();
    // With the default of -1 and PixelsWide at 24, the region stops at 24. The sizes are read at
    // each conversion, so later changes count.
    if (stopX <= 0) stopX = cfg.PixelsWide;
    if (stopY <= 0) stopY = cfg.PixelsHigh;
    worker_->SetRegion(startX, startY, stopX, stopY);
    try {
        return worker_->CreatePlayfileFilesAndPlayorder(file, object, skip);
    } catch (const std::exception& e) {
        // The exception skipped the loop's own clearing of the flag, so it is done here for the
        // next run.
        converterSettings().cancel = false;
        emit ErrorMessage(toQString(std::string("Conversion failed: ") + e.what()));
        return nullptr;
    }
}

}  // namespace lumi
