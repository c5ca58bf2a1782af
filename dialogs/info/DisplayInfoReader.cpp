/*
 * Runs one read of a display over its link and turns the replies into the texts, rows and lists of
 * view_. GetDisplayInfo works out the connection, opens the link and calls the steps in turn;
 * GetBasicInfo must come first, because the type record and board flag it stores steer
 * GetAdvancedInfo, UpdateSoftSwitches and UpdateDisplayInformation. GetAdvancedInfo in turn
 * decides whether soft switches will be sent and whether the record may take over the display's
 * size. A cancel only sets bCancelled_ and aborts the running command; the read tests that flag
 * between steps. Once a read has started, its returns pass through closingSteps, which closes the
 * link and frees the buttons.
 */
#include "dialogs/info/DisplayInfoReader.h"

#include <chrono>
#include <cstdio>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/info/InfoText.h"
#include "dialogs/shared/modSignCodes.h"
#include "dialogs/transmit/modSetDisplay.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

using infotext::kCrLf;
using infotext::num;
using infotext::twoDigits;

namespace {

// ResetTypeLabels copies these by index into labels, so the order must match kTypeLabels; a
// caption out of place would show under the wrong label.
constexpr std::array<const char*, 14> kBareCaptions = {
    "Display Type: ",      "Pixel Width: ", "Pixel Height: ",  "App Desc: ",
    "Mem Banks: ",         "Groups: ",      "Last Download: ", "Max Frames: ",
    "Max Play Entries: ",  "Bad Frames: ",  "AutoDim: ",       "Current Level: ",
    "Last Var Download: ", "Group Master: "};

// Month, day and hour go through num, the other fields through twoDigits, unlike the directory
// list, where GetDirInfo puts all six through twoDigits.
std::string downloadText(int mon, int mday, int year, int hour, int min, int sec) {
    return num(mon) + "/" + num(mday) + "/" + twoDigits(year) + " " + num(hour) + ":" +
           twoDigits(min) + ":" + twoDigits(sec);
}

// Built in a named local (returned without a move): g++ 12 -O2 misreads the
// move of a by-value parameter as an out-of-bounds copy (-Warray-bounds).
std::string padRight(const std::string& s, std::size_t width) {
    std::string out = s;
    // Longer text stays whole; width is a minimum and cuts nothing off.
    if (out.size() < width) out.resize(width, ' ');
    return out;
}

}  // namespace

std::string& DisplayInfoView::label(const std::string& name) {
    // The position in kTypeLabels is also the position in labels, so the two arrays must keep the
    // same order.
    for (std::size_t i = 0; i < kTypeLabels.size(); ++i)
        if (name == kTypeLabels[i]) return labels[i];
    // A misspelled label name compiles and shows up only here, as an exception at run time.
    throw VbError(9);
}

const std::string& DisplayInfoView::label(const std::string& name) const {
    // Casting const away is sound because the other overload only searches and changes nothing,
    // and the caller gets a const reference back.
    return const_cast<DisplayInfoView*>(this)->label(name);
}

std::string FileKindOf(const std::string& name) {
    // No dot is looked for: the last three characters decide, in either case, so "logo.bmp" gives
    // "BMP" and then "GRAPHIC". A name of three characters or fewer is compared whole.
    const std::string ext = toUpper(name.size() > 3 ? name.substr(name.size() - 3) : name);
    if (ext == "CFF" || ext == "FNT") return "FONT";
    if (ext == "TXT" || ext == "FST") return "TEXT";
    if (ext == "BMP" || ext == "BSP" || ext == "BCP" || ext == "AVI" || ext == "PHT")
        return "GRAPHIC";
    if (ext == "CMD") return "CMD";
    return "UNKNOWN";
}

std::string GroupList(const std::string& field) {
    std::string out;
    for (char c : field) {
        // Bytes 1, 0, 3 give "1,3". The comma test below looks at out and not at the position, so
        // a leading zero byte leaves no stray comma.
        if (c == 0) continue;
        if (!out.empty()) out += ',';
        // Where char is signed, a byte of 200 would come out as -56 without this cast.
        out += num(static_cast<unsigned char>(c));
    }
    return out;
}

std::string GroupedNumber(std::int64_t n) {
    // The sign is taken off first so that the grouping below counts digits only.
    const bool neg = n < 0;
    std::string digits = std::to_string(neg ? -n : n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three: in "235567" that is i = 3 (6 - 3 = 3), giving "235,567". Testing i first prevents
        // a leading comma.
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return neg ? "-" + out : out;
}

void ResetTypeLabels(DisplayInfoView& v) {
    for (std::size_t i = 0; i < v.labels.size(); ++i) v.labels[i] = kBareCaptions[i];
    v.badFramesAlert = false;
}

void FillTypeLabels(DisplayInfoView& v, const classDIAG_SIGNTYPE& t) {
    v.label("lblSignTypePix_Width") = "Pixel Width: " + num(t.pix_width());
    v.label("lblSignTypePixHeight") = "Pixel Height: " + num(t.pix_height());
    // The description field is padded with NULs, which a label does not show.
    v.label("lblSignTypeAppDesc") = "App Desc: " + t.app_desc().substr(0, t.app_desc().find('\0'));
    v.label("lblSignTypeMemBanks") = "Mem Banks: " + num(t.mem_banks());
    v.label("lblSignTypeGroups") = "Groups: " + GroupList(t.groups());
    v.label("lblSignTypeTotalframes") = "Max Frames: " + num(t.tot_frames());
    v.label("lblSignTypeTotalPlays") = "Max Play Entries: " + num(t.tot_plays());
    v.label("lblSignTypeBadFrames") = "Bad Frames: " + num(t.bad_frames());
    // Set in both directions, so a read without bad frames also ends an earlier alert.
    v.badFramesAlert = t.bad_frames() > 0;
    v.label("lblSignTypeAutoDim") =
        std::string("AutoDim: ") + (t.autodim_set() != 0 ? "True" : "False");
    v.label("lblSignTypeMasterGroups") = "Group Master: " + GroupList(t.GROUP_MASTERS());
    v.label("lblSignTypeLastDownload") =
        "Last Download: " + downloadText(t.mon(), t.mday(), t.year(), t.hour(), t.min(), t.sec());
    v.label("lblSignTypeCurLevel") = "Current Level: " + num(t.cur_level());
    v.label("lblSignTypeLastVarDownload") =
        "Last Var Download: " + downloadText(t.LastVarMon(), t.LastVarMDay(), t.LastVarYear(),
                                             t.LastVarHour(), t.LastVarMin(), t.LastVarSec());
    // A description starting with "ZQX" overrides the name looked up by type number; the number
    // itself is still shown in front of the name.
    const std::string name =
        startsWith(t.app_desc(), "ZQX") ? std::string("Zantor-HD") : SignTypeName(t.signtype());
    v.label("lblSignTypeTYPE") = "Display Type: " + num(t.signtype()) + "- " + name;
}

DisplayInfoReader::DisplayInfoReader(DisplayDatabaseClass& disp, nyxDispTrans& ctl)
    : disp_(disp), ctl_(ctl) {
    ResetTypeLabels(view_);
    view_.playEntries = "";
    view_.dirNum = "";
    // The context object is the control, so Qt drops this connection by itself only when the
    // control goes. The lambda holds this, which is why the destructor has to disconnect both.
    statusEvents_ = QObject::connect(&ctl_, &nyxDispTrans::Status, &ctl_,
                                     [this](const std::string& s) { status(s); });
    messageEvents_ = QObject::connect(&ctl_, &nyxDispTrans::Message, &ctl_,
                                      [this](const std::string& s) { status(s); });
}

DisplayInfoReader::~DisplayInfoReader() {
    QObject::disconnect(statusEvents_);
    QObject::disconnect(messageEvents_);
}

void DisplayInfoReader::notify() {
    // The callback is optional, and calling an empty std::function throws.
    if (changed) changed();
}

void DisplayInfoReader::status(const std::string& text) {
    view_.status = text;
    notify();
}

void DisplayInfoReader::doWait(int seconds) {
    // A hook that is set replaces the wait entirely, including the watch for a cancel. Without
    // one, zero or negative seconds return at once.
    if (wait)
        wait(seconds);
    else if (seconds > 0)
        // Cancel ends the wait.
        (void)waitUntil([this] { return bCancelled_; }, std::chrono::seconds(seconds));
}

// The lines end with a line break, so GetDisplayInfo can append the display ID directly. An
// unknown method gives no lines and the header simply goes on.
std::string DisplayInfoReader::ConnectionHeader() const {
    switch (disp_.ConnectionMethod()) {
        case 1:
            return "Direct Connected" + kCrLf + "Comm Port=" + disp_.CommPort() + kCrLf +
                   "Baud Rate=" + disp_.BaudRate() + kCrLf;
        // For a network display the CommPort field carries the port. The "3001" shown for an empty
        // field exists in this text only; connectionForRead passes the field on as it is.
        case 2:
            return "Network Connected" + kCrLf + "IPAddress=" + disp_.IPAddress() + kCrLf +
                   "Port=" + (disp_.CommPort().empty() ? std::string("3001") : disp_.CommPort()) +
                   kCrLf;
        case 3:
            return "Modem Connected" + kCrLf + "Phone #=" + disp_.PhoneNumber() + kCrLf +
                   "Comm Port=" + disp_.CommPort() + kCrLf + "Baud Rate=" + disp_.BaudRate() +
                   kCrLf;
        default:
            return "";
    }
}

// The lists are emptied here because a read that fails early never reaches the steps that clear
// them, and old rows would then look like the new result.
void DisplayInfoReader::cmdGetSignInfo_Click() {
    ResetTypeLabels(view_);
    view_.files.clear();
    view_.playOrder.clear();
    view_.advanced.clear();
    view_.dirNum = "(0) Entries";
    view_.playEntries = "(0) Entries in display";
    notify();
    GetDisplayInfo();
}

// The caption doubles as the state: "Cancel" becomes "Cancelling" here, and closingSteps makes it
// "Close". A second press while cancelling matches neither test and returns false.
bool DisplayInfoReader::cmdOK_Click() {
    if (view_.okCaption == "Cancel") {
        view_.okCaption = "Cancelling";
        view_.okEnabled = false;
        // Set before UserAbort and doEvents, so that a wait or checkpoint reached while events run
        // already sees the cancel.
        bCancelled_ = true;
        status("Please wait! Cancelling Get Info!");
        ctl_.UserAbort();
        doEvents();
        return false;
    }
    return view_.okCaption == "Close";
}

void DisplayInfoReader::closingSteps() {
    view_.animating = false;
    // Replaces whatever status the read left, a connect error included. It is assigned directly
    // because the notify at the end shows it together with the other changes.
    if (bCancelled_) view_.status = "Process cancelled!";
    ctl_.CloseConnectionToDisplay();
    view_.okCaption = "Close";
    view_.okEnabled = true;
    view_.getSignInfoVisible = true;
    view_.txtIDVisible = true;
    // Cleared before notify, so a callback that looks at running() sees a finished read.
    // bCancelled_ is left alone and answers cancelled() until the next read starts.
    running_ = false;
    notify();
}

void DisplayInfoReader::GetDisplayInfo() {
    // Callbacks and waits inside a read can lead back here; a second call must not restart the
    // steps on the same link.
    if (running_) return;
    running_ = true;
    view_.getSignInfoVisible = false;
    bCancelled_ = false;
    // mySoftSwitches_ keeps its content from one read to the next; this flag limits sending to
    // switches prepared in the current read.
    preparedThisRead_ = false;
    softSwitchesSent_ = false;
    view_.okEnabled = true;
    view_.okCaption = "Cancel";
    view_.animating = true;
    status("WORKING...");

    sInfoHeader_ = disp_.DisplayName() + kCrLf;
    std::string why;
    const std::optional<classCONNECTION_METHOD> c = connectionForRead(&why);
    if (!c) {
        ErrorReport::report("dlgGetDisplayInfo.GetDisplayInfo", 13, why);
        status("Connect Error - " + why);
        closingSteps();
        return;
    }
    const classCONNECTION_METHOD conn = *c;
    // Taken from the connection and not from txtID, so the header and label show the converted
    // number and not the typed text.
    const std::int16_t node = conn.dispID();
    sInfoHeader_ += ConnectionHeader();
    sInfoHeader_ += "Display ID=" + num(node) + kCrLf + kCrLf +
                    formatDate(localNow(), "mm/dd/yyyy hh:nn:ss AM/PM");
    view_.lblID = "ID: " + num(node);
    // Written before the link opens, as in the two serial number methods; a node address that was
    // refused leaves the setting untouched.
    SetRegValue("Lumicue3", "Settings", "SignTypeModem",
                disp_.ConnectionMethod() == 3 ? "True" : "False");
    notify();

    if (!ctl_.OpenConnectionToDisplay(conn)) {
        status("Connect Error - " + ctl_.LastErrorMessage());
        closingSteps();
        return;
    }
    status("Connected ");

    bool ok = GetBasicInfo();
    // Options are sent only after the type record has arrived. ShowAppliedLevel then needs the
    // level that GetBasicInfo put in the label, and the wait comes before the display is asked
    // again.
    if (disp_.ResetOnGetParameters() && ok) {
        ok = ApplyDisplayOptions(ctl_, disp_);
        if (ok) {
            doWait(5);
            ok = ShowAppliedLevel();
        }
    }
    // Tested before ok, so a command that failed because of the abort is not announced as a
    // connect error.
    if (bCancelled_) return closingSteps();
    if (!ok) {
        status("Connect Error - " + ctl_.LastErrorMessage());
        return closingSteps();
    }
    (void)GetAdvancedInfo();
    // Missing statistics do not end the read: GetAdvancedInfo has then filled in its failure rows,
    // and its result is not needed here.
    notify();
    const std::int32_t plays = ctl_.PlayCountRead();
    // Added after GetAdvancedInfo because that step clears the list. Any negative count is shown
    // as -1, and a refused row is reported without stopping the read.
    if (!view_.advanced.add("Play Counter FNC=", num(plays < 0 ? -1 : plays)))
        ErrorReport::report("dlgGetDisplayInfo.GetDisplayInfo", 457,
                            "This key is already associated with an element of this collection");
    notify();

    if (bCancelled_) return closingSteps();
    status("Getting Playorder - May take a long time!");
    GetPLayOrder();
    if (bCancelled_) return closingSteps();
    status("Getting Files - May also take a long time!");
    GetDirInfo();
    status("Info Retrieved - Updating Display");
    // Comes after the last query, so the play order and directory on show were read before the
    // switches change.
    UpdateSoftSwitches();
    if (UpdateDisplayData) UpdateDisplayInformation();
    status("Info Retrieved");
    closingSteps();
}

// A typed node address wins over the record's list. The message in *why is set only when nullopt
// is returned.
std::optional<classCONNECTION_METHOD> DisplayInfoReader::connectionForRead(std::string* why) {
    std::int16_t node = 0;
    if (!view_.txtID.empty()) {
        const std::optional<double> typed = parseNumber(view_.txtID);
        // The limits lie half a unit outside the 16-bit range: 32767.4 passes, while 40000 is
        // refused before toInt16 sees it. The empty result must be tested first, since the
        // comparisons dereference it.
        if (!typed || *typed < -32768.5 || *typed > 32767.5) {
            *why = "The node address \"" + view_.txtID + "\" is not a number.";
            return std::nullopt;
        }
        node = toInt16(*typed);
    } else {
        const std::vector<std::string> ids = split(disp_.DisplayIDs(), ',');
        // Only the first address of the comma-separated list is used. The empty test must stay in
        // front, because front() on an empty vector is undefined.
        if (ids.empty() || trim(ids.front()).empty()) {
            *why = "The display has no node address.";
            return std::nullopt;
        }
        const double v = Val(ids.front());
        if (v < -32768.5 || v > 32767.5) {
            *why = "The node address \"" + ids.front() + "\" is not a number.";
            return std::nullopt;
        }
        node = toInt16(v);
        // From now on txtID is filled, so later calls use this number and look at the record's
        // list again only once txtID is emptied.
        view_.txtID = num(node);
    }
    classCONNECTION_METHOD conn;
    conn.dispID(node);
    switch (disp_.ConnectionMethod()) {
        case 1:
            conn.HowToConnect(DirectConnect);
            conn.CommPort(disp_.CommPort());
            conn.BaudRate(disp_.BaudRate());
            break;
        case 2:
            conn.HowToConnect(NetworkConnect);
            conn.CommPort(disp_.CommPort());
            conn.IPAddress(disp_.IPAddress());
            break;
        case 3:
            conn.HowToConnect(ModemConnect);
            conn.CommPort(disp_.CommPort());
            conn.BaudRate(disp_.BaudRate());
            conn.PhoneNumber(disp_.PhoneNumber());
            break;
        // An unknown method adds nothing to the node address, and the connection is still returned
        // to the caller.
        default:
            break;
    }
    return conn;
}

// The node follows the same rules as in a read, so an empty txtID is filled from the record here
// too.
std::optional<std::string> DisplayInfoReader::GetNameFromDisplay() {
    std::string why;
    const auto conn = connectionForRead(&why);
    if (!conn) {
        MsgBox(why, vbInformation, "Display Information");
        return std::nullopt;
    }
    SetRegValue("Lumicue3", "Settings", "SignTypeModem",
                disp_.ConnectionMethod() == 3 ? "True" : "False");
    (void)ctl_.OpenConnectionToDisplay(*conn);
    std::string name = ctl_.GetDisplayName();
    ctl_.CloseConnectionToDisplay();
    notify();
    return name;
}

bool DisplayInfoReader::SetNameOnDisplay(const std::string& name) {
    std::string why;
    const auto conn = connectionForRead(&why);
    if (!conn) {
        MsgBox(why, vbInformation, "Display Information");
        return false;
    }
    SetRegValue("Lumicue3", "Settings", "SignTypeModem",
                disp_.ConnectionMethod() == 3 ? "True" : "False");
    (void)ctl_.OpenConnectionToDisplay(*conn);
    std::string text = name;
    const bool ok = ctl_.SetDisplayName(text);
    status(ok ? "SET OK" : "SET FAILED");
    ctl_.CloseConnectionToDisplay();
    notify();
    return ok;
}

bool DisplayInfoReader::GetBasicInfo() {
    const std::int32_t kept = ctl_.TransmitTimeOut();
    // The changed time-out applies to this one query. It is put back before the reply is examined,
    // so both returns leave the control as it was.
    ctl_.TransmitTimeOut(3000);
    const classDIAG_SIGNTYPE t = ctl_.GetDisplayType();
    ctl_.TransmitTimeOut(kept);
    // An empty description stands for no reply. Returning here leaves the labels, dSignType_ and
    // bBoardTypeZ_ as they were.
    if (t.app_desc().empty()) return false;
    FillTypeLabels(view_, t);
    bBoardTypeZ_ = t.BoardType() == "Z";
    dSignType_ = t;
    notify();
    return true;
}

bool DisplayInfoReader::ShowAppliedLevel() {
    const classDIAG_SIGNTYPE t = ctl_.GetDisplayType();
    const std::int16_t level = disp_.BrightnessLevel();
    const std::string set = level == 11   ? std::string("AUTO")
                            : level == 21 ? std::string("Sched.")
                                          : num(t.cur_level());
    std::string& caption = view_.label("lblSignTypeCurLevel");
    // No reply to the second query: the label says so, and the false result makes GetDisplayInfo
    // end the read.
    if (t.app_desc().empty()) {
        caption += " [SET --> " + set + " ] [NEW --> N/A ]";
        notify();
        return false;
    }
    // The old level is read back from the end of the label, " 7" in "Current Level: 7". This
    // relies on a level of one or two digits and on a label fresh from FillTypeLabels, as the
    // texts added below end in " ]".
    const int old =
        static_cast<int>(Val(caption.size() >= 2 ? caption.substr(caption.size() - 2) : caption));
    // With 7 in the label, 9 reported and a record level of 11, the label becomes "Current Level:
    // 7 [SET --> AUTO ] [NEW --> 9 ]". An unchanged level adds nothing unless the record level is
    // 21.
    if (old != t.cur_level())
        caption += " [SET --> " + set + " ] [NEW --> " + num(t.cur_level()) + " ]";
    else if (level == 21)
        caption += " [SET --> Sched.] [NEW --> " + num(t.cur_level()) + " ]";
    notify();
    return true;
}

bool DisplayInfoReader::GetAdvancedInfo() {
    view_.advanced.clear();
    myDiagStats_ = ctl_.GetDisplayStats();
    const classDIAG_STATS& s = myDiagStats_;
    // Shared by the missing record and the exception below. The list is still empty in both cases,
    // because report rows are added only after the try block.
    auto failure = [this] {
        const std::string rt = GetRegValue("Lumicue3", "Settings", "MessageResponseTime", "12000");
        for (const InfoRow& r : AdvancedFailureRows(rt)) (void)view_.advanced.add(r.name, r.value);
        return false;
    };
    if (s.appl_name().empty()) return failure();
    try {
        bSkipSoftSwitches_ = s.soft_enabled() == 1;
        // The plan works from the size in the record, which is the wanted one, and compares it
        // with what the display reports.
        if (bBoardTypeZ_ && !bSkipSoftSwitches_) {
            std::string why;
            const auto plan = PlanSoftSwitches(dSignType_.signtype(), disp_.DisplayHeight(),
                                               disp_.DisplayWidth(), s, &why);
            if (!plan) {
                // Skipping also tells UpdateDisplayInformation that no change is pending, so the
                // record may take the display's size.
                bSkipSoftSwitches_ = true;
                MsgBox(why, vbOKOnly + vbExclamation, "Soft Switches");
            } else {
                disp_.DisplayType(num(plan->refinedType));
                // The object is created once and then reused. Bytes 3 to 5 are filled further down
                // only when the sizes differ; otherwise older ones may remain, but the skip flag
                // keeps them from being sent.
                if (!mySoftSwitches_) mySoftSwitches_.emplace();
                mySoftSwitches_->modebyte(plan->switches.modebyte());
                mySoftSwitches_->switch1byte(plan->switches.switch1byte());
                mySoftSwitches_->switch2byte(plan->switches.switch2byte());
                EventLogFile log(GetAppPath() + "bin\\SetQ5.log", 30000);
                for (const std::string& line : plan->logLines)
                    if (!log.EventLog(line))
                        ErrorReport::report("dlgGetDisplayInfo.GetAdvancedInfo", 75,
                                            log.lastError());
                if (!plan->sizesDiffer) {
                    bSkipSoftSwitches_ = true;
                } else {
                    mySoftSwitches_->switch3byte(plan->switches.switch3byte());
                    mySoftSwitches_->switch4byte(plan->switches.switch4byte());
                    mySoftSwitches_->switch5byte(plan->switches.switch5byte());
                    // Only a Yes prepares the sending. Any other answer sets the skip flag, and a
                    // record update then replaces the record's size with the one reported.
                    if (MsgBox(plan->question, vbYesNo + vbCritical, "") == vbYes)
                        preparedThisRead_ = true;
                    else
                        bSkipSoftSwitches_ = true;
                }
            }
        }
    } catch (const std::exception& e) {
        ErrorReport::report("dlgGetDisplayInfo.GetAdvancedInfo", e);
        return failure();
    }
    // Refusals are ignored on purpose of the list's key rule: a row repeating both name and value
    // appears once.
    for (const InfoRow& r : AdvancedReportRows(s)) (void)view_.advanced.add(r.name, r.value);
    notify();
    return true;
}

void DisplayInfoReader::GetPLayOrder() {
    const classPLAY_GET_NEXT po = ctl_.GetDisplayPlayOrder();
    view_.playOrder.clear();
    // This is the number the display announced; the list can be shorter when an entry below
    // throws.
    view_.playEntries = "(" + num(po.num_entries()) + ") Entries in display";
    try {
        // Entries are numbered from 1. An exception keeps the rows gathered so far, is reported,
        // and lets the read go on to the directory.
        for (std::int16_t i = 1; i <= po.num_entries(); ++i) {
            const std::string name = po.FileName(i);
            view_.playOrder.push_back(
                {FileKindOf(name),
                 {name, num(po.delay(i)) + "ms", padRight(EntryEffectName(po.prefix(i)), 25),
                  ExitEffectName(po.suffix(i))}});
        }
    } catch (const std::exception& e) {
        ErrorReport::report("dlgGetDisplayInfo.GetPLayOrder", e);
    }
    notify();
}

void DisplayInfoReader::GetDirInfo() {
    view_.files.clear();
    const classDIR_ALL dir = ctl_.GetAllDisplayDirInfo();
    view_.dirNum = "(" + num(dir.num_entries()) + ") Entries";
    std::int32_t total = 0;
    try {
        for (std::int16_t i = 1; i <= dir.num_entries(); ++i) {
            const std::string name = dir.fname(i);
            total += dir.size(i);
            view_.files.push_back(
                {FileKindOf(name),
                 {name,
                  twoDigits(dir.hour(i)) + ":" + twoDigits(dir.min(i)) + ":" +
                      twoDigits(dir.sec(i)),
                  twoDigits(dir.mon(i)) + "/" + twoDigits(dir.mday(i)) + "/" +
                      twoDigits(dir.year(i)),
                  GroupedNumber(dir.size(i)), dir.stat(i) > 0 ? "Used" : "Not Used",
                  num(dir.page(i)), num(dir.lp(i)), num(dir.offset(i))}});
        }
        // Added inside the try block, so a directory that breaks off shows no total instead of a
        // partial one. The blanks keep the eight columns of the file rows, with the sum under the
        // sizes.
        view_.files.push_back(
            {"SUM", {"Total Size=", "", "", GroupedNumber(total), "", "", "", ""}});
    } catch (const std::exception& e) {
        ErrorReport::report("dlgGetDisplayInfo.GetDirInfo", e);
    }
    notify();
}

void DisplayInfoReader::UpdateSoftSwitches() {
    // The optional is tested last but matters most for the next line, which dereferences it;
    // preparedThisRead_ keeps out switches left from an earlier read.
    if (!(bBoardTypeZ_ && !bSkipSoftSwitches_ && preparedThisRead_ && mySoftSwitches_)) return;
    (void)ctl_.SetDisplaySoftSwitches(*mySoftSwitches_);
    softSwitchesSent_ = true;
    // Holds the read here before the record update and the closing of the link.
    doWait(30);
}

void DisplayInfoReader::UpdateDisplayInformation() {
    const classDIAG_STATS& s = myDiagStats_;
    // While a change is pending, the record holds the wanted size and the replies still describe
    // the old one. Copying size or switch bytes then would undo the values the plan was made from.
    const bool pending = bBoardTypeZ_ && !bSkipSoftSwitches_;
    try {
        // Without statistics the record keeps its own description and frame size.
        if (!s.appl_name().empty()) {
            disp_.AppDesc(s.appl_name());
            disp_.FrameSize(s.framesize());
        }
        disp_.ScrollPauseDelay(1);
        if (!pending) {
            // The statistics come first, then the type record; if neither has a positive height,
            // the record keeps its own. The width below follows the same order.
            if (s.totpixels_high() > 0)
                disp_.DisplayHeight(s.totpixels_high());
            else if (dSignType_.pix_height() > 0)
                disp_.DisplayHeight(dSignType_.pix_height());
            if (s.totpixels_wide() > 0)
                disp_.DisplayWidth(s.totpixels_wide());
            else if (dSignType_.pix_width() > 0)
                disp_.DisplayWidth(dSignType_.pix_width());
        }
        if (!dSignType_.app_desc().empty()) {
            disp_.DisplayType(num(dSignType_.signtype()));
            if (!pending) {
                disp_.Switch1(dSignType_.sw_1());
                disp_.Switch2(dSignType_.sw_2());
            }
        }
        std::string file = "Displays.dat";
        // A failed write is reported, not thrown; the values already set in the record stay, and
        // the read finishes normally.
        if (!disp_.WriteAllDisplaysToDisk(file))
            ErrorReport::report("dlgGetDisplayInfo.UpdateDisplayInformation", 75,
                                disp_.LastFileError());
    } catch (const std::exception& e) {
        ErrorReport::report("dlgGetDisplayInfo.UpdateDisplayInformation", e);
    }
}

}  // namespace lumi
