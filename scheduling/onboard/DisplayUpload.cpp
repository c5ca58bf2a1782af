/*
 * Sends one display's schedule over a connection, address by address, or onto a flash card. Both
 * routes fill an IdRun: entries become converted graphics, then play-order files, then
 * SCHEDULE.DAT, all appended to one list that is thinned of files the target already holds before
 * sending. stepResult_ carries the latest step's outcome between methods, and progress is shown
 * through tree nodes keyed by display and address. Cancelling is cooperative: Abort raises a flag,
 * and a step that finds it through aborted must return at once.
 */
#include "scheduling/onboard/DisplayUpload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "converter/classPFConstructor.h"
#include "converter/classPlayOrderList.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/transmit/TransmitRules.h"
#include "dialogs/transmit/modRunPlugin.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "platform/FileCopy.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "scheduling/onboard/CardLayout.h"
#include "scheduling/onboard/clsScheduleAccess.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/protocol/TransHelpers.h"
#include "transmission/protocol/classDIR_ALL.h"
#include "transmission/protocol/classDIR_FILE.h"

namespace lumi::onboard {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

const char* const kStrobeFiles[5] = {"STBONOFF.CMD", "STBOFFON.CMD", "STRB_ON.CMD", "STRB_OFF.CMD",
                                     "STROBE.INI"};

namespace {

std::string yesNo(bool b) { return b ? "True" : "False"; }

// A file that cannot be read yields the clock's epoch; no error reaches the caller.
Clock::time_point modified(const std::string& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(toLocalPath(path), ec);
    if (ec) return {};
    return std::chrono::file_clock::to_sys(t);
}

std::optional<int64_t> lengthOf(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(toLocalPath(path), ec);
    if (ec) return std::nullopt;
    return static_cast<int64_t>(n);
}

bool endsWith(const std::string& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A font listed by bare name lies in the program folder's font folders.
std::string fontSource(const std::string& name) {
    for (const char* folder : {"CustomFonts", "Extended"}) {
        const std::string candidate = joinPath(joinPath(GetAppPath(), folder), name);
        if (fileExists(candidate)) return candidate;
    }
    return {};
}

// Finds the file to read for a list entry, or an empty string when there is none. A path with a
// folder wins if it exists; otherwise a name ending in upper-case CFF is looked up by its bare
// name in the font folders, and other names are tried as given.
std::string sourceOf(const std::string& filename) {
    if (GetFileNameFromString(filename) != filename && fileExists(filename)) return filename;
    if (endsWith(filename, "CFF")) return fontSource(GetFileNameFromString(filename));
    return fileExists(filename) ? filename : std::string();
}

Date toDate(Clock::time_point t) {
    const QDateTime q = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    return makeDate(q.date().year(), q.date().month(), q.date().day(), q.time().hour(),
                    q.time().minute(), q.time().second());
}

}  // namespace

std::string schedulerOutputFolder() { return joinPath(GetAppPath(), "SchedulerOutput"); }

// Decides whether a display's directory entry is the same file as localPath, by name, exact size
// and time. The time compared is mydate, not the local file's modification time, because converted
// graphics are listed with their original stamp. A local file whose size cannot be read counts as
// different.
bool sameFileOnDisplay(const std::string& entryName, int32_t entrySize, int year, int mon, int mday,
                       int hour, int min, int sec, const std::string& localPath,
                       Clock::time_point mydate) {
    if (toUpper(entryName) != DisplayFileName(localPath)) return false;
    const std::optional<int64_t> size = lengthOf(localPath);
    if (!size || *size != entrySize) return false;
    if (year < 100) year = FourDigitYear(year);
    const DateParts local = splitDate(toDate(mydate));
    // Day and hour become one running hour count, so midnight and month ends need no special case.
    // Day number 45000 at 23:00 gives 45000 * 24 + 23 = 1080023, and 01:00 the next day gives
    // 1080025, two hours apart. Adding 0.5 before floor guards against a product that lands just
    // under a whole hour.
    const long displayHours =
        static_cast<long>(std::floor(makeDate(year, mon, mday) * 24 + 0.5)) + hour;
    const long localHours =
        static_cast<long>(std::floor(makeDate(local.year, local.month, local.day) * 24 + 0.5)) +
        local.hour;
    // A shift of up to 12 whole hours is accepted, but the minutes must agree: 14:30:10 matches
    // 09:30:11 and does not match 09:31:10.
    return std::labs(displayHours - localHours) <= 12 && min == local.minute &&
           std::abs(local.second - sec) <= 1;
}

// What one address, or one card export, builds up and hands from step to step. A fresh one per
// address means that play-order numbers, the strobe files and the directory listing are not
// carried over. table pairs a playfile with its play-order path; lists holds the conversion result
// for the same playfile.
struct DisplayUpload::IdRun {
    std::vector<clsPOPFSCorr> table;
    std::map<std::string, std::shared_ptr<classPlayOrderList>> lists;  // by upper-cased path
    std::vector<clsFileDataCorr> files;
    std::vector<bool> inSchedule;  // per entry: got its play-order file in this run
    int counter = 0;
    bool strobePending = true;
    // Null until a directory has been fetched without error; prepareFiles then searches it instead
    // of asking per file.
    std::unique_ptr<classDIR_ALL> listing;
};

// The converter reports through signals while it works. Handling events on its progress signal
// keeps the window responsive, so that Abort can be reached during a long conversion.
DisplayUpload::DisplayUpload(clsScheduleAccess& store, DisplayDatabaseClass& displays,
                             nyxDispTrans& control, classPFConstructor& converter, UploadTree& tree)
    : store_(store), displays_(displays), control_(control), converter_(converter), tree_(tree) {
    connect(&converter_, &classPFConstructor::CurrentFile, this, &DisplayUpload::converterFile);
    connect(&converter_, &classPFConstructor::ErrorMessage, this, [this](const QString& text) {
        tree_.panel(3, fromQString(text));
        log("");
        log(fromQString(QDateTime::currentDateTime().toString("M/d/yyyy h:mm:ss AP")) + " " +
            fromQString(text));
    });
    connect(&converter_, &classPFConstructor::myProgress, this, [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    });
}

DisplayUpload::~DisplayUpload() = default;

// Only the start of a file is signalled, so the previous node is marked done when the next file
// begins, and createPlayfiles closes the last one. The running number in the key keeps nodes apart
// when a file name comes up twice.
void DisplayUpload::converterFile(const QString& text) {
    if (!lastFileNodeKey_.empty()) mark(lastFileNodeKey_, NodePicture::Success);
    const std::string event = fromQString(text);
    const std::string key = fileNodeParentKey_ + event + std::to_string(iterationNum_);
    tree_.addNode(key, fileNodeParentKey_, GetFileNameFromString(event), NodePicture::Sign);
    lastFileNodeKey_ = key;
    ++iterationNum_;
    QCoreApplication::processEvents();
}

// Raises the flag and drops the connection; the running step stops at its next call to aborted.
// The connection is closed here because UploadToDisplay returns early after an abort, before its
// own close.
void DisplayUpload::Abort() {
    abortRequested_ = true;
    control_.CloseConnectionToDisplay();
    tree_.panel(3, "Aborted by User");
}

// On true the caller must return false at once: the failed state and panel text are already set,
// and runEnded_ tells UploadToDisplay to skip its closing steps. An empty idNode means no address
// node is marked.
bool DisplayUpload::aborted(const std::string& idNode) {
    if (!abortRequested_) return false;
    busy_ = false;
    stepResult_ = false;
    if (!idNode.empty()) mark(idNode, NodePicture::Fail);
    tree_.panel(1, "Command Aborted");
    runEnded_ = true;
    return true;
}

// Removes what an earlier run left, so old play-order files do not mix with new ones. Only regular
// files directly in the folder go, and one that cannot be removed is passed over.
void DisplayUpload::emptyOutputFolder() {
    const std::string output = schedulerOutputFolder();
    std::error_code ec;
    fs::create_directories(toLocalPath(output), ec);
    converter_.DestinationPath(output);
    for (const auto& f : fs::directory_iterator(toLocalPath(output), ec))
        if (f.is_regular_file()) fs::remove(f.path(), ec);
}

// Runs the whole upload for display d and returns the last step's result. The display must be made
// current before its addresses and settings are read, and the tree must be built before the steps
// mark their nodes.
bool DisplayUpload::UploadToDisplay(const std::string& d) {
    tree_.panel(1, "Transmitting to Display ....");
    tree_.panel(3, "");
    busy_ = true;
    abortRequested_ = false;
    showSaveToFile_ = false;
    runEnded_ = false;
    stepResult_ = false;
    const int16_t number = displays_.FindDisplayByName(d);
    if (number >= 1) displays_.CurrentDisplayNumber(number);
    const std::vector<std::string> ids =
        number >= 1 ? splitIds(displays_.DisplayIDs()) : std::vector<std::string>{};
    if (!tree_.BuildDisplayUploadTree(d, ids)) {
        // An address that repeats would give two nodes one key.
        mark(d, NodePicture::Fail);
        log("The address list of " + d + " names an address twice; nothing was sent.");
        busy_ = false;
        showSaveToFile_ = true;
        tree_.panel(1, "Done");
        return false;
    }
    converter_.ResetCounters();
    mark(d, NodePicture::Sign);

    emptyOutputFolder();
    store_.CurrentDisplay(d);

    classCONNECTION_METHOD connection;
    if (number >= 1) {
        switch (displays_.ConnectionMethod()) {
            case 1:
            case 3:
                connection.BaudRate(displays_.BaudRate());
                connection.CommPort(displays_.CommPort());
                connection.HowToConnect(displays_.ConnectionMethod() == 1 ? DirectConnect
                                                                          : ModemConnect);
                if (displays_.ConnectionMethod() == 3)
                    connection.PhoneNumber(displays_.PhoneNumber());
                break;
            default:
                connection.IPAddress(displays_.IPAddress());
                connection.CommPort(displays_.CommPort());
                connection.HowToConnect(NetworkConnect);
                break;
        }
        // The connection gets an address only when there is exactly one and it parses as a number;
        // in each case runId also sets the address through DestinationNode.
        if (const auto id = parseNumber(displays_.DisplayIDs()); id && ids.size() == 1)
            connection.dispID(toInt16(*id));
    }

    mark(displayStepKey(d, "OPENCONNECTION"), NodePicture::Sign);
    // A display that was not found fails here without a connection being tried.
    stepResult_ = number >= 1 && control_.OpenConnectionToDisplay(connection);
    log("Connection Open = " + yesNo(stepResult_));
    if (!stepResult_) {
        mark(displayStepKey(d, "OPENCONNECTION"), NodePicture::Fail);
    } else {
        mark(displayStepKey(d, "OPENCONNECTION"), NodePicture::Success);
        for (const std::string& id : ids) {
            IdRun run;
            const bool ok = runId(d, id, run);
            // After an abort the connection is already closed, so the closing steps are skipped.
            // An ordinary failure breaks out instead: later addresses are not tried, but the
            // connection is still closed below.
            if (runEnded_) return false;
            if (!ok) {
                mark(addressKey(d, id) + "ID", NodePicture::Fail);
                break;
            }
        }
    }
    mark(displayStepKey(d, "CLOSECONNECTION"), NodePicture::Sign);
    control_.CloseConnectionToDisplay();
    log("Connection Closed");
    log("");
    mark(displayStepKey(d, "CLOSECONNECTION"), NodePicture::Success);
    mark(d, stepResult_ ? NodePicture::Success : NodePicture::Fail);
    busy_ = false;
    showSaveToFile_ = true;
    tree_.panel(1, "Done");
    return stepResult_;
}

bool DisplayUpload::runId(const std::string& d, const std::string& id, IdRun& run) {
    const std::string n = addressKey(d, id);
    if (aborted("")) return false;
    converter_.ResetCounters();
    control_.DestinationNode(toInt16(Val(id)));
    mark(n + "ID", NodePicture::Sign);

    mark(n + "STOPPLAY", NodePicture::Sign);
    // Play stops before files are replaced; restartPlay is the counterpart and is reached only if
    // the steps between succeed.
    stepResult_ = control_.StopPlayOnDisplayImmediately();
    log("Stopping Play on Display = " + yesNo(stepResult_));
    if (!stepResult_) {
        mark(n + "STOPPLAY", NodePicture::Fail);
        return false;
    }
    mark(n + "STOPPLAY", NodePicture::Success);
    if (aborted(n + "ID")) return false;

    control_.UseNewBccMethod(true);
    log("Use New BCC = " + yesNo(control_.UseNewBccMethod()));

    mark(n + "SETCLOCK", NodePicture::Sign);
    stepResult_ = ApplyDisplayOptions(control_, displays_);
    if (stepResult_) {
        const int z = displays_.TimeZoneAdjustment();
        // This time is worked out for the log only: at 10:00 with an offset of -2, adding -7200
        // seconds shows 8:00.
        const QDateTime t = QDateTime::currentDateTime().addSecs(z * 3600);
        log("Set Display Clock to = " + fromQString(t.toString("M/d/yyyy h:mm:ss AP")) +
            " Display Time Zone Offset by " + std::to_string(z) + " hour(s)");
        for (const char* step :
             {"SETCLOCK", "SETOPTIONS_BRIGHTNESS", "SETOPTIONS_SCROLLSPEED", "SETOPTIONS"})
            mark(n + step, NodePicture::Success);
    }

    const classDIAG_SIGNTYPE type = control_.GetDisplayType();
    log("Got Display Type = " + std::to_string(type.signtype()));
    if (aborted(n + "ID")) return false;
    // Type 0 is taken as a failed query. The run cannot go on without the type, because the
    // converter takes its sign type, switches and pixel size from this reply.
    if (type.signtype() == 0) {
        stepResult_ = false;
        mark(n + "GETSIGNTYPE", NodePicture::Fail);
        return false;
    }
    mark(n + "GETSIGNTYPE", NodePicture::Success);
    converter_.signtype(type.signtype());
    converter_.Switch1(type.sw_1());
    converter_.Switch2(type.sw_2());
    converter_.PixelsHigh(type.pix_height());
    converter_.PixelsWide(type.pix_width());

    // The order matters, as each step uses what earlier ones stored in run, and the || chain stops
    // at the first failure.
    if (!createPlayfiles(d, id, run) || !createPlayorders(d, id, run) ||
        !createSchedule(d, id, run) || !prepareFiles(d, id, run) || !transferFiles(d, id, run) ||
        !restartPlay(d, id, run))
        return false;
    return true;
}

// Converts each distinct playfile once and gives its entries the name of a play-order file, which
// createPlayorders writes later. Entries that are canceled, lack their playfile or, outside card
// mode, have already ended keep false in inSchedule and so stay out of the schedule.
bool DisplayUpload::createPlayfiles(const std::string& d, const std::string& id, IdRun& run) {
    const std::string n = addressKey(d, id);
    mark(n + "CREATEPF", NodePicture::Sign);
    fileNodeParentKey_ = n + "CREATEPF";
    converter_.AlternateMode(true);
    log("Preparing Files... ");
    const std::string output = schedulerOutputFolder();
    // A Date counts days, so hours are divided by 24: an offset of 6 adds 0.25.
    const Date displayTime = nowDate() + displays_.TimeZoneAdjustment() / 24.0;
    const int16_t count = store_.TotalScheduleEntries();
    run.inSchedule.assign(static_cast<size_t>(count) + 1, false);
    for (int16_t i = 1; i <= count; ++i) {
        if (aborted(n + "ID")) return false;
        const std::string playfile = store_.PlayfileName(i);
        const int32_t status = store_.StatusCode(i);
        if (playfile.empty() || !fileExists(playfile) || status == Status_Canceled ||
            status == Status_Cancel_Loaded) {
            if (status != Status_Canceled && status != Status_Cancel_Loaded)
                log("Left out, its playfile is missing: " + playfile);
            continue;
        }
        // The day comes from stopDate and the time of day from stopTime, whose own day part is
        // removed. A stop date of 45000 with a stop time of 0.75 gives 45000.75, or 18:00 on that
        // day.
        const Date stop =
            dayOf(store_.stopDate(i)) + (store_.stopTime(i) - dayOf(store_.stopTime(i)));
        // A stop equal to the display's present time counts as passed. Card exports keep ended
        // entries.
        if (!cardMode_ && !(stop > displayTime)) {
            log("Left out, its stop has passed on the display: " + playfile);
            continue;
        }
        const std::string key = toUpper(playfile);
        bool known = false;
        // A playfile already converted in this run is reused. If entries 1 and 3 show one file and
        // entry 2 another, 1 and 3 get PO00000.INI and 2 gets PO00001.INI. Upper-casing the paths
        // keeps a difference in letter case from causing a second conversion.
        for (const clsPOPFSCorr& r : run.table) {
            if (toUpper(r.sPlayFileName) != key) continue;
            store_.PlayOrderFileName(i, GetFileNameFromString(r.sPlayorderFilename));
            run.inSchedule[static_cast<size_t>(i)] = true;
            known = true;
            break;
        }
        if (known) continue;
        log("Converting " + playfile);
        const std::string node = n + "CREATEPF_" + GetFileNameFromString(playfile);
        tree_.addNode(node, n + "CREATEPF", GetFileNameFromString(playfile), NodePicture::Sign);
        fileNodeParentKey_ = node;
        std::shared_ptr<classPlayOrderList> list;
        {
            // The playfile and the plug-ins' replacements must last until the conversion returns.
            // The block then frees them before the next playfile loads, and only the list is kept.
            FrameInfoClass pf;
            (void)pf.GetPlayfileFromDisk(playfile);
            FrameInfoClass* converted = &pf;
            std::vector<std::unique_ptr<QObject>> replacements;
            if (cardMode_ && pluginHost)
                RunPreTransmitPlugins(control_, *pluginHost, converted, replacements);
            list = converter_.LoadFrameInfoAndMakeFileWithObject(*converted, 0, 0, -1, -1, false);
        }
        char po[32];
        std::snprintf(po, sizeof po, "PO%05d.INI", run.counter++);
        const std::string poPath = joinPath(output, po);
        run.lists[key] = list;
        run.table.push_back({playfile, poPath});
        mark(node, NodePicture::Success);
        if (list) {
            for (int16_t j = 1; j <= list->num_entries(); ++j) {
                const std::string name = list->FileName(j);
                bool listed = false;
                // For a display, a graphic shared by several playfiles is listed once, with the
                // time stamp it was first given.
                if (!cardMode_)
                    for (const clsFileDataCorr& f : run.files)
                        listed = listed || f.filename == name;
                if (!listed) run.files.push_back({name, list->OriginalTimeStamp(j)});
            }
        }
        store_.PlayOrderFileName(i, po);
        run.inSchedule[static_cast<size_t>(i)] = true;
        // The strobe files are queued at most once per run. The list names the program folder's
        // originals with their own times, while the output folder also receives copies.
        if (store_.StrobeOn(i) && run.strobePending) {
            for (const char* name : kStrobeFiles) {
                const std::string source = joinPath(GetAppPath(), name);
                std::error_code ec;
                (void)copyFileOnto(toLocalPath(source), toLocalPath(joinPath(output, name)), ec);
                run.files.push_back({source, modified(source)});
            }
            run.strobePending = false;
        }
    }
    // No later signal will close the last file's node. Clearing the key keeps the next conversion
    // from marking it again.
    if (!lastFileNodeKey_.empty()) {
        mark(lastFileNodeKey_, NodePicture::Success);
        lastFileNodeKey_.clear();
    }
    mark(n + "CREATEPF", NodePicture::Success);
    return true;
}

// Writes the play-order files from the lists kept by createPlayfiles and queues them behind the
// graphics. A null list is logged as False for its file and is not dereferenced.
bool DisplayUpload::createPlayorders(const std::string& d, const std::string& id, IdRun& run) {
    const std::string n = addressKey(d, id);
    mark(n + "CREATEPO", NodePicture::Sign);
    log("Creating PlayOrder... ");
    for (const clsPOPFSCorr& r : run.table) {
        const auto& list = run.lists[toUpper(r.sPlayFileName)];
        stepResult_ = list && list->CreateRZ4PlayorderFile(r.sPlayorderFilename);
        log("Playorder for " + r.sPlayorderFilename + " = " + yesNo(stepResult_));
        run.files.push_back({r.sPlayorderFilename, modified(r.sPlayorderFilename)});
    }
    log("Playorder Completed ");
    mark(n + "CREATEPO", stepResult_ ? NodePicture::Success : NodePicture::Fail);
    return stepResult_;
}

// Exports SCHEDULE.DAT, with a filter that accepts only entries given a play-order name in this
// run. It must follow createPlayfiles, which sets both the names and the filter's flags. The file
// joins the list last, behind the graphics and play orders it relies on.
bool DisplayUpload::createSchedule(const std::string& d, const std::string& id, IdRun& run) {
    const std::string n = addressKey(d, id);
    mark(n + "CREATESCHED", NodePicture::Sign);
    log("Creating Schedule File ");
    const std::string file = joinPath(schedulerOutputFolder(), "SCHEDULE.DAT");
    stepResult_ = store_.exportScheduleFile(
        file, [&](int16_t i) { return run.inSchedule[static_cast<size_t>(i)]; });
    log("Schedule File Completed = " + yesNo(stepResult_));
    if (aborted(n + "ID")) return false;
    run.files.push_back({file, modified(file)});
    mark(n + "CREATESCHED", stepResult_ ? NodePicture::Success : NodePicture::Fail);
    return stepResult_;
}

// The first directory entry with the right name decides; later ones are not looked at. Directory
// entries are numbered from 1.
bool DisplayUpload::fileIsInDirectoryList(const classDIR_ALL& dir,
                                          const clsFileDataCorr& item) const {
    const std::string name = DisplayFileName(item.filename);
    for (int16_t i = 1; i <= dir.num_entries(); ++i) {
        if (toUpper(TrimAtNul(dir.fname(i))) != name) continue;
        return sameFileOnDisplay(TrimAtNul(dir.fname(i)), dir.size(i), dir.year(i), dir.mon(i),
                                 dir.mday(i), dir.hour(i), dir.min(i), dir.sec(i), item.filename,
                                 item.mydate);
    }
    return false;
}

// Asks the display about one file. A false return covers both a failed query and a file that is
// absent or different, so dirQueryFailed_ tells them apart and prepareFiles reads it right after
// the call. It is cleared for a missing source, since no query was sent.
bool DisplayUpload::fileIsOnDisplay(const clsFileDataCorr& item) {
    const std::string source = sourceOf(item.filename);
    if (source.empty()) {
        dirQueryFailed_ = false;
        return false;
    }
    const std::string name = DisplayFileName(source);
    const classDIR_FILE reply = control_.GetDisplayDirInfo(name);
    dirQueryFailed_ = reply.CMDFailed();
    if (reply.CMDFailed() || toUpper(reply.fname()) != name) return false;
    return sameFileOnDisplay(reply.fname(), reply.size(), reply.year(), reply.mon(), reply.mday(),
                             reply.hour(), reply.min(), reply.sec(), source, item.mydate);
}

// Drops from run.files what the display already holds, then adds a tree node for each file left.
// The SearchFileRZ4 setting picks the method: Directory fetches the full listing first, File asks
// about one file at a time, and other values ask per file until a query fails, then fetch the
// listing and search it for the rest.
bool DisplayUpload::prepareFiles(const std::string& d, const std::string& id, IdRun& run) {
    const std::string n = addressKey(d, id);
    mark(n + "PREPAREFILES", NodePicture::Sign);
    mark(n + "PREPAREFILES_DOWNLOADDIRECTORY", NodePicture::Sign);
    const std::string mode = GetRegValue("Lumicue3", "Settings", "SearchFileRZ4", "Default");
    const auto fetch = [&]() -> bool {
        // Kept only after a good transmission, so a broken listing is not searched.
        auto listing = std::make_unique<classDIR_ALL>(control_.GetAllDisplayDirInfo());
        if (!control_.WasLastTransmitionGood()) return false;
        run.listing = std::move(listing);
        return true;
    };
    const auto fetchFailed = [&] {
        stepResult_ = false;
        mark(n + "PREPAREFILES_DOWNLOADDIRECTORY", NodePicture::Fail);
        mark(n + "PREPAREFILES", NodePicture::Fail);
        return false;
    };
    if (mode == "Directory") {
        log("Getting Display Directory... ");
        const bool got = fetch();
        // Abort is tested before the result, because cancelling closes the connection and can
        // itself make the fetch fail.
        if (aborted(n + "ID")) return false;
        if (!got) {
            log("Getting Display Directory FAILED ");
            return fetchFailed();
        }
        log("Getting Display Directory COMPLETED ");
    }
    mark(n + "PREPAREFILES_DOWNLOADDIRECTORY", NodePicture::Success);
    mark(n + "PREPAREFILES_COMPARE", NodePicture::Sign);
    // Going backwards makes erasing harmless to the walk: removing index 4 shifts only 5 and up,
    // which are already done.
    for (size_t k = run.files.size(); k-- > 0;) {
        if (aborted(n + "ID")) return false;
        const clsFileDataCorr item = run.files[k];
        const std::string tail =
            toUpper(item.filename.substr(item.filename.size() >= 3 ? item.filename.size() - 3 : 0));
        // Files of these kinds are sent without a check. Play-order numbers restart at 0 in each
        // run, so a PO00000.INI on the display may belong to another playfile.
        if (tail == "TXT" || tail == "FST" || tail == "INI" || tail == "DAT") continue;
        bool found = false;
        if (run.listing) {
            log("Checking if " + item.filename + " is already on Display ");
            found = fileIsInDirectoryList(*run.listing, item);
        } else {
            log("Checking if " + item.filename + " is already on Display");
            found = fileIsOnDisplay(item);
            // The file whose query failed is not looked up again: found is false, so it stays
            // queued, and the listing serves the files after it.
            if (dirQueryFailed_ && mode != "File") {
                log("Getting Directory...");
                const bool got = fetch();
                if (aborted(n + "ID")) return false;
                if (!got) return fetchFailed();
                mark(n + "PREPAREFILES_DOWNLOADDIRECTORY", NodePicture::Success);
            }
        }
        if (found) {
            log("Skipping " + item.filename);
            run.files.erase(run.files.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            log(item.filename + " not on Display");
        }
    }
    for (const clsFileDataCorr& item : run.files) {
        if (aborted(n + "ID")) return false;
        tree_.addNode(n + "TRANSFERFILES" + item.filename, n + "TRANSFERFILES",
                      GetFileNameFromString(item.filename));
    }
    mark(n + "PREPAREFILES_COMPARE", NodePicture::Success);
    mark(n + "PREPAREFILES", NodePicture::Success);
    return true;
}

// Sends the remaining files in list order until a transfer fails. A missing source only marks its
// own node as failed and does not stop the rest. With BufferedXmit set to True, files no larger
// than the buffer are collected and sent in batches; others are sent one by one.
bool DisplayUpload::transferFiles(const std::string& d, const std::string& id, IdRun& run) {
    const std::string n = addressKey(d, id);
    mark(n + "TRANSFERFILES", NodePicture::Sign);
    const bool buffered = GetRegValue("Lumicue3", "Settings", "BufferedXmit", "False") == "True";
    // The loop runs only while this is true, and it is the result when no file is left to send.
    // Clearing the buffer keeps an earlier run's data out of this one.
    stepResult_ = true;
    (void)control_.ClearBuffer();
    for (const clsFileDataCorr& item : run.files) {
        if (!stepResult_) break;
        if (aborted(n + "ID")) return false;
        const std::string node = n + "TRANSFERFILES" + item.filename;
        mark(node, NodePicture::Sign);
        const std::string source = sourceOf(item.filename);
        if (source.empty()) {
            log(item.filename + " Not Found");
        } else if (const auto length = lengthOf(source);
                   buffered && length && *length <= kBufferCapacity) {
            // Room is checked before adding, counting 36 bytes on top of the file's length. With a
            // capacity of 1000 and 700 bytes held, a 264-byte file just fits (264 + 36 + 700 =
            // 1000), while one of 265 bytes makes the buffer go out first.
            if (*length + 36 + control_.BufferSize() > kBufferCapacity) {
                log("Transmitting all files on buffer to display");
                stepResult_ = control_.TransferBufferedFile("", 0);
                log("Transfer Buffer = " + yesNo(stepResult_));
            }
            if (stepResult_) {
                (void)control_.AddFileToBuffer(source, item.mydate);
                log("Adding " + source + " to buffer");
            }
        } else {
            log("Transmitting " + source + "...");
            stepResult_ = control_.TransferGraphicFileToDisplayByFileName(source, item.mydate);
            log(source + " = " + yesNo(stepResult_));
        }
        if (aborted(n + "ID")) return false;
        mark(node, !source.empty() && stepResult_ ? NodePicture::Success : NodePicture::Fail);
    }
    // The last batch is still in the buffer when the loop ends and needs its own send.
    if (stepResult_ && control_.BufferSize() > 0) {
        log("Transmitting all files on buffer to display");
        stepResult_ = control_.TransferBufferedFile("", 0);
    }
    mark(n + "TRANSFERFILES", stepResult_ ? NodePicture::Success : NodePicture::Fail);
    return stepResult_;
}

// Starts play again, then records the new state in the store: active entries that were written
// become loaded, canceled ones become cancel-loaded, and each row is saved. A row that cannot be
// saved is logged and does not fail the upload.
bool DisplayUpload::restartPlay(const std::string& d, const std::string& id, const IdRun& run) {
    const std::string n = addressKey(d, id);
    mark(n + "RESTARTPLAY", NodePicture::Sign);
    classPLAY_RESTART restart;
    restart.loopctr(255);
    stepResult_ = control_.RestartPlayOnDisplay(restart);
    log("Restarted Play on Display = " + yesNo(stepResult_));
    if (aborted(n + "ID")) return false;
    if (!stepResult_) {
        mark(n + "RESTARTPLAY", NodePicture::Fail);
        return false;
    }
    mark(n + "RESTARTPLAY", NodePicture::Success);
    for (int16_t i = 1; i <= store_.TotalScheduleEntries(); ++i) {
        QCoreApplication::processEvents();
        const int32_t status = store_.StatusCode(i);
        // Only an entry SCHEDULE.DAT carried is on the display now.
        const bool written = static_cast<size_t>(i) < run.inSchedule.size() &&
                             run.inSchedule[static_cast<size_t>(i)];
        if (status == Status_Active && written) store_.StatusCode(i, Status_Loaded);
        if (status == Status_Canceled) store_.StatusCode(i, Status_Cancel_Loaded);
        if (!store_.SaveRow(i))
            log("Entry " + std::to_string(i) + " not saved: " + store_.errorText());
    }
    log("Set All Schedule Entries to Sent ");
    mark(n + "ID", NodePicture::Success);
    return true;
}

// Writes the files below root without a connection. Only the first address is used, for the node
// keys, and sign type and pixel size come from the display's stored settings. root must end in a
// separator, because folder names are appended to it directly.
bool DisplayUpload::UploadToFlashCard(const std::string& d, const std::string& root) {
    tree_.panel(1, "Sending to Flash Card / Media File ....");
    tree_.panel(3, "");
    // createPlayfiles reads this flag. It must be cleared before returning, or the next display
    // upload would keep ended entries and list shared graphics repeatedly.
    cardMode_ = true;
    abortRequested_ = false;
    const int16_t number = displays_.FindDisplayByName(d);
    if (number >= 1) displays_.CurrentDisplayNumber(number);
    const std::vector<std::string> ids =
        number >= 1 ? splitIds(displays_.DisplayIDs()) : std::vector<std::string>{};
    const std::string id = ids.empty() ? std::string() : ids.front();
    const std::string n = addressKey(d, id);
    const bool planned = tree_.BuildFlashCardTree(d, ids);
    converter_.ResetCounters();
    mark(d, NodePicture::Sign);
    emptyOutputFolder();
    store_.CurrentDisplay(d);
    CreateDirectories(root);
    mark(displayStepKey(d, "PREPFLASHCARD"), NodePicture::Success);
    converter_.ResetCounters();
    if (number >= 1) {
        converter_.signtype(toInt16(Val(displays_.DisplayType())));
        converter_.PixelsHigh(displays_.DisplayHeight());
        converter_.PixelsWide(displays_.DisplayWidth());
    }
    stepResult_ = planned;
    bool overall = planned;
    IdRun run;
    if (planned && createPlayfiles(d, id, run) && createPlayorders(d, id, run) &&
        createSchedule(d, id, run)) {
        const auto cardPath = [&](const std::string& filename) {
            std::string folder = GetTargetDirectory(filename);
            if (folder == "\\") folder.clear();
            return toLocalPath(root + folder + GetFileNameFromString(filename));
        };
        mark(n + "PREPAREFILES_COMPARE", NodePicture::Sign);
        for (size_t k = run.files.size(); k-- > 0;) {
            // A reference into the vector, so erasing must be its last use in each pass.
            const clsFileDataCorr& item = run.files[k];
            const std::string card = cardPath(item.filename);
            const std::optional<int64_t> have = lengthOf(card), want = lengthOf(item.filename);
            // Times must agree to the second here, without the 12-hour allowance used for
            // displays: 10:00:05.2 and 10:00:05.9 match after floor, 10:00:06.0 does not. If
            // either size cannot be read, the file stays queued.
            const bool same =
                have && want && *have == *want &&
                toUpper(fs::path(card).filename().string()) == DisplayFileName(item.filename) &&
                std::chrono::floor<std::chrono::seconds>(modified(card)) ==
                    std::chrono::floor<std::chrono::seconds>(item.mydate);
            if (same) run.files.erase(run.files.begin() + static_cast<std::ptrdiff_t>(k));
        }
        for (const clsFileDataCorr& item : run.files)
            tree_.addNode(n + "TRANSFERFILES" + item.filename, n + "TRANSFERFILES",
                          GetFileNameFromString(item.filename));
        mark(n + "PREPAREFILES_COMPARE", NodePicture::Success);
        mark(n + "PREPAREFILES", NodePicture::Success);
        mark(n + "TRANSFERFILES", NodePicture::Sign);
        for (const clsFileDataCorr& item : run.files) {
            const std::string node = n + "TRANSFERFILES" + item.filename;
            mark(node, NodePicture::Sign);
            const std::string source = sourceOf(item.filename);
            std::error_code copyError;
            bool copied = !source.empty() &&
                          copyFileOnto(toLocalPath(source), cardPath(item.filename), copyError);
            if (copied) {
                // The copy keeps its source's time, so the next export finds it unchanged.
                fs::last_write_time(cardPath(item.filename),
                                    fs::last_write_time(toLocalPath(source), copyError), copyError);
                // A copy whose time could not be set counts as failed, and the first failure ends
                // the export.
                copied = !copyError;
            }
            QCoreApplication::processEvents();
            mark(node, copied ? NodePicture::Success : NodePicture::Fail);
            stepResult_ = copied;
            if (!copied) {
                overall = false;
                break;
            }
        }
        if (overall) {
            mark(n + "TRANSFERFILES", NodePicture::Success);
            // Only entries that got a play-order file are updated, in one statement with a
            // placeholder per key: three keys give ?,?,?. With no keys the statement is not run,
            // as its IN list would be empty.
            std::vector<int32_t> keys;
            for (int16_t i = 1; i <= store_.TotalScheduleEntries(); ++i) {
                if (static_cast<size_t>(i) >= run.inSchedule.size() ||
                    !run.inSchedule[static_cast<size_t>(i)])
                    continue;
                keys.push_back(store_.ScheduleID(i));
            }
            std::string marks;
            for (size_t k = 0; k < keys.size(); ++k) marks += k ? ",?" : "?";
            if (!keys.empty() &&
                !store_.Execute(
                    "UPDATE Schedules SET Status_code = 1 WHERE ScheduleID IN (" + marks + ")",
                    keys))
                tree_.AddToUploadLog("The entries' status was not saved: " + store_.errorText());
        } else {
            mark(n + "TRANSFERFILES", NodePicture::Fail);
        }
    } else {
        overall = false;
    }
    mark(n + "ID", overall ? NodePicture::Success : NodePicture::Fail);
    mark(displayStepKey(d, "DONE"), NodePicture::Success);
    tree_.panel(1, "Done");
    cardMode_ = false;
    return stepResult_;
}

}  // namespace lumi::onboard
