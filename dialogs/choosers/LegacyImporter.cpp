/*
 * Brings the settings of the legacy program into the display list as one new display, then
 * contacts its signs and offers newer firmware. The import first reads the ini files, then fills
 * and writes the record, and only then opens connections, so the display is kept even when no sign
 * answers. The connection data goes both into the record and into a link object used for the
 * calls. RunOneTimeSetup decides from flag files and an empty list whether this runs at all, and
 * handles the scheduler flag after it.
 */
#include "dialogs/choosers/LegacyImporter.h"

#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/FileSearch.h"
#include "dialogs/choosers/SchedulerExport.h"
#include "dialogs/shared/modSignCodes.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/PrivateIni.h"
#include "platform/RegAccess.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi {
namespace {

// The runtime's Val for the texts of the legacy files: a leading decimal
// number, blanks skipped; 0 without one.
long long valOf(const std::string& text) {
    // Blanks are skipped between digits too, so "1 200" gives 1200, while "-12abc" gives -12 and
    // "abc" gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long n = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t') continue;
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // Once the number is close to the largest value, further digits are dropped, which keeps
        // the multiplication from overflowing.
        if (n < LLONG_MAX / 10 - 10) n = n * 10 + (c - '0');
    }
    return negative ? -n : n;
}

// Values outside the 16-bit range stop at its ends instead of wrapping: "70000" gives 32767,
// "-40000" gives -32768.
int16_t val16(const std::string& text) {
    const long long v = valOf(text);
    return static_cast<int16_t>(v < SHRT_MIN ? SHRT_MIN : v > SHRT_MAX ? SHRT_MAX : v);
}

// The folder part of a path up to and including its last separator.
std::string folderPart(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Gives the path as it is found on disk, or the text unchanged when nothing is found; a later read
// then falls back to its defaults.
std::string existingPath(const std::string& stored) {
    auto found = findFile(stored);
    return found ? storedNameOf(*found) : stored;
}

struct MarkedEntry {
    std::string description;
    std::string value;
};

// The first entry i = 1..20 whose check key reads "YES".
MarkedEntry firstMarked(const std::string& file, const std::string& section,
                        const std::string& check, const std::string& desc,
                        const std::string& value) {
    // Selects the file and section that the PrivGetString calls after it read, and this stays
    // selected on return. A caller must finish reading its own section first.
    PrivIniRegister(section, file);
    for (int i = 1; i <= 20; ++i) {
        const std::string n = std::to_string(i);
        if (PrivGetString(check + n, "0") == "YES")
            return {PrivGetString(desc + n, ""), PrivGetString(value + n, "")};
    }
    return {};
}

}  // namespace

// Drops the dots and returns the first number that isn't zero: "HSC1.23.SHX" becomes "HSC123SHX"
// and gives 123. A run of zeros is passed over, and 0 means that no number was found. File names
// and the text a sign reports both go through here, so their results can be compared.
int32_t FirmwareVersionNumber(const std::string& text) {
    std::string t;
    for (char c : text)
        if (c != '.') t += c;
    for (std::size_t pos = 0; pos + 1 < t.size(); ++pos) {
        if (!std::isdigit(static_cast<unsigned char>(t[pos])) && t[pos] != ' ') continue;
        long long n = 0;
        for (std::size_t i = pos; i < t.size(); ++i) {
            if (t[i] == ' ') continue;
            if (!std::isdigit(static_cast<unsigned char>(t[i]))) break;
            // Digits beyond the 32-bit range are ignored; below this limit n * 10 + 9 still fits.
            if (n < INT32_MAX / 10) n = n * 10 + (t[i] - '0');
        }
        if (n != 0) return static_cast<int32_t>(n);
    }
    return 0;
}

std::string FirmwarePrefix(int16_t displayType) {
    const std::string family = SignTypeName(displayType);
    if (family == "Zephyrline") return "ZPL";
    if (family == "Herald Single Color") return "HSC";
    if (family == "Herald MultiColor") return "HMC";
    if (family == "Gridon") return "GRD";
    if (family == "Orbfire") return "ORB";
    // A type without a firmware family gets a prefix of its own, not an empty one, which would
    // match every firmware file in the folder.
    return "xxx";
}

// Picks the file with the highest version among those named prefix + anything + ".SHX", letter
// case ignored. Of two files with equal versions the one listed first stays. A missing folder
// gives the empty result.
BestFirmware FindBestFirmware(const std::string& folder, const std::string& prefix) {
    BestFirmware best;
    auto dir = findFile(folder);
    if (!dir) return best;
    std::error_code ec;
    const std::string pre = toUpper(prefix);
    for (std::filesystem::directory_iterator it(*dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = storedNameOf(it->path().filename());
        const std::string up = toUpper(name);
        // The length test comes first: it keeps up.size() - 4 from wrapping below zero and the
        // prefix and the extension from sharing characters.
        if (up.size() < pre.size() + 4 || up.rfind(pre, 0) != 0 ||
            up.compare(up.size() - 4, 4, ".SHX") != 0)
            continue;
        const int32_t v = FirmwareVersionNumber(name);
        if (v > best.version) best = {name, v};
    }
    return best;
}

// The result is dropped on purpose: a line that can't be logged does not stop the import.
void LegacyImporter::log(const std::string& line) { (void)log_.EventLog(line); }

LegacyImportEnd LegacyImporter::run() {
    const std::string systemFolder = GetSystemDirectoryPath();
    // The parent folder of the system folder: "/win/system32" gives "/win/". This relies on
    // GetSystemDirectoryPath having removed the trailing separator; otherwise the system folder
    // itself would come back.
    const std::string winDir = folderPart(systemFolder);
    log(" WinNT Dir = [" + winDir + "]");
    const std::string ini = joinPath(winDir, "Lumi2000.ini");
    // An unset system folder leaves winDir empty and ends here, before a bare file name could be
    // looked up somewhere else.
    if (winDir.empty() || !fileExists(ini)) {
        log("Lumi2000.ini NOT FOUND");
        return LegacyImportEnd::NotFound;
    }
    log("Lumi2000.ini FOUND");
    PrivIniRegister("Options", existingPath(ini));
    // The default -1 marks a missing key. A key that is present but holds no number reads as 0 and
    // passes.
    if (valOf(PrivGetString("FlushSize", "-1")) == -1) {
        log("FlushSize NOT FOUND in Lumi2000.ini, Might not have been initialized");
        return LegacyImportEnd::NotInitialized;
    }
    log("Lumi2000.ini INITIALIZED");

    // A missing key reads as 0, which is the direct connection.
    const int connection = static_cast<int>(valOf(PrivGetString("Connection", "")));
    const std::string ids = PrivGetString("Sign ID List", "1");
    const std::string height = PrivGetString("Display Height", "8");
    const std::string width = PrivGetString("Display Width", "8");
    log("Display Size OK");
    const std::string comPort = PrivGetString("Com Port", "1");
    const std::string baud = PrivGetString("Baud Rate", "19200");
    std::string tcpPort = PrivGetString("TCPIPPort", "3001");
    if (tcpPort == "14001") tcpPort = "3001";
    log("Connection Mode OK");
    const std::string tempAdjust = PrivGetString("Temp Probe Adjust", "0");
    const std::string brightness = PrivGetString("Brightness", "10");
    const std::string timeZone = PrivGetString("Time Zone", "10");
    log("Temperature Setting OK");
    const std::string sensorMin = PrivGetString("Minimum Sensor Brightness", "1");
    const std::string sensorMax = PrivGetString("Maximum Sensor Brightness", "10");
    std::string from[4], to[4], level[4];
    for (int k = 0; k < 4; ++k) {
        const std::string n = std::to_string(k + 1);
        from[k] = PrivGetString("Schedule From " + n, "12:00");
        to[k] = PrivGetString("Schedule To " + n, "12:00");
        level[k] = PrivGetString("Schedule Brightness " + n, "10");
    }
    log("Brightness Setting OK");
    const std::string dictionary = PrivGetString("Dictionary Path", "C:\\");
    log("Dictionary Path = [" + dictionary + "]");
    // The dictionary path is cut after its last separator, so "C:\Data\Main.dic" leads to
    // "C:\Data\Display.ini" and the default "C:\" to "C:\Display.ini".
    const std::string displayIni = existingPath(folderPart(dictionary) + "Display.ini");
    log("Display.INI = [" + displayIni + "]");

    // Stays empty for a direct connection, or when no entry is marked. The "Options" values have
    // all been read by now, because firstMarked switches to another file and section.
    MarkedEntry marked;
    if (connection == 2)
        marked = firstMarked(displayIni, "IPADDRESS", "IPCHECK", "IPDESC", "IPADD");
    else if (connection == 1)
        marked = firstMarked(displayIni, "PhoneNumbers", "Phone#CHECK", "Phone#Desc", "Phone#");

    log("Adding Display1 Height=[" + height + "] Width=[" + width + "]");
    const int16_t number = list_.AddNewDisplay("Display1");
    log("New Display Item # [" + std::to_string(number) + "]");
    if (number < 1) return LegacyImportEnd::WriteFailed;
    // The setters that follow write to the list's current display, so the new one must be selected
    // first.
    list_.CurrentDisplayNumber(number);
    list_.ColorsSupported("False");
    list_.DisplayHeight(val16(height));
    list_.DisplayWidth(val16(width));

    classCONNECTION_METHOD link;
    // The ini and the record number the methods differently: 0, 1, 2 in the ini (direct, modem,
    // network) become 1, 3, 2 in the record. The link gets the same data because the connection
    // loop below uses it and not the record.
    switch (connection) {
        case 0:
            log("Connection Method = Direct Connect");
            log("CommPort = COM" + comPort);
            log("BaudRate = " + baud);
            list_.ConnectionMethod(1);
            list_.CommPort("COM" + comPort);
            list_.BaudRate(baud);
            link.HowToConnect(DirectConnect);
            link.CommPort("COM" + comPort);
            link.BaudRate(baud);
            break;
        case 1:
            log("Connection Method = MODEM");
            log("Phone # = " + marked.value);
            list_.ConnectionMethod(3);
            list_.PhoneNumber(marked.value);
            // The marked entry's description replaces the provisional "Display1"; without one,
            // that name stays.
            if (!marked.description.empty()) list_.DisplayName(marked.description);
            link.HowToConnect(ModemConnect);
            link.PhoneNumber(marked.value);
            break;
        case 2:
            log("Connection Method = NETWORK");
            log("IP Address = " + marked.value);
            log("Port = " + tcpPort);
            list_.ConnectionMethod(2);
            list_.IPAddress(marked.value);
            if (!marked.description.empty()) list_.DisplayName(marked.description);
            // For a network display the port field holds the TCP port, here and in the link.
            list_.CommPort(tcpPort);
            link.HowToConnect(NetworkConnect);
            link.IPAddress(marked.value);
            link.CommPort(tcpPort);
            break;
        default:
            break;
    }
    list_.LightSensorMinimum(val16(sensorMin));
    list_.LightSensorMaximum(val16(sensorMax));
    list_.TempProbeAdjust(val16(tempAdjust));
    list_.BrightnessLevel(val16(brightness));
    // The ini stores the zone shifted up by 10: "10" gives 0 and "4" gives -6. The missing-key
    // default is therefore no adjustment.
    list_.TimeZoneAdjustment(static_cast<int16_t>(val16(timeZone) - 10));
    for (int16_t k = 1; k <= 4; ++k) {
        // Selects the schedule that the three setters below fill; schedules count from 1, the
        // arrays from 0.
        list_.CurrentBrightnessScheduleNumber(k);
        list_.BrightnessScheduleXStartTime(from[k - 1]);
        list_.BrightnessScheduleXStopTime(to[k - 1]);
        list_.BrightnessScheduleXBrightnessLevel(val16(level[k - 1]));
    }
    list_.BrightnessScheduleDefaultBrightness(10);
    list_.DisplayIDs(ids);

    std::string file = "Displays.dat";
    // Written before any sign is contacted: a failed connection further down ends the run but
    // leaves the imported display in the file.
    if (!list_.WriteAllDisplaysToDisk(file)) return LegacyImportEnd::WriteFailed;
    log("DATA SAVED TO DISK");
    log("Total Displays = " + std::to_string(list_.TotalDisplays()));

    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = ids.find(',', start);
        // For "3,12" the first pass takes "3" and the second starts at 2 and takes "12". Without
        // another comma, the length comma - start is far larger than the text and substr stops at
        // its end.
        const std::string address = ids.substr(start, comma - start);
        link.dispID(val16(address));
        log("Open Connection to ID=" + address);
        SetRegValue("Lumicue3", "Settings", "SignTypeModem", connection == 1 ? "True" : "False");
        // The first address that can't be reached ends the import; later addresses are not tried.
        if (!trans_.OpenConnectionToDisplay(link)) {
            MsgBox(
                "Attempt to Connect Failed, Please make sure your Display is On and Connected "
                "\r\n",
                vbCritical, "Automatic Display Update");
            return LegacyImportEnd::ConnectFailed;
        }
        // The time limit is changed for the type query only and put back right after it, so the
        // firmware transfer below runs with the normal one.
        const int32_t timeout = trans_.TransmitTimeOut();
        trans_.TransmitTimeOut(3000);
        const classDIAG_SIGNTYPE type = trans_.GetDisplayType();
        trans_.TransmitTimeOut(timeout);
        list_.CurrentDisplayNumber(number);
        // The record is shared by all addresses of the list, so each sign that is reached writes
        // its type there and the file is saved again.
        list_.DisplayType(std::to_string(type.signtype()));
        file = "Displays.dat";
        if (!list_.WriteAllDisplaysToDisk(file)) {
            // The connection is open at this point, so this early return has to close it as the
            // normal path does.
            trans_.CloseConnectionToDisplay();
            return LegacyImportEnd::WriteFailed;
        }
        offerFirmware(type.app_desc(), type.signtype());
        trans_.CloseConnectionToDisplay();
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return LegacyImportEnd::Imported;
}

void LegacyImporter::offerFirmware(const std::string& reported, int16_t type) {
    // The record's text field is padded with NULs.
    const std::string appDesc = TrimAtNull(reported);
    const std::string folder = GetAppPath() + "bin/FIRMWARE/";
    const BestFirmware best = FindBestFirmware(folder, FirmwarePrefix(type));
    log("Firmware File for Upgrade=" + best.fileName);
    // The text shown to the user leaves out the last two characters: "ABCDE" is shown as "ABC",
    // and a text of two characters or fewer as nothing. The version comparison below uses the full
    // text.
    const std::string shown = appDesc.size() > 2 ? appDesc.substr(0, appDesc.size() - 2) : "";
    if (IsSignRZ4(type)) {
        log("RZ-4 Display does not support Firmware Upgrade");
        return;
    }
    if (best.version == 0) {
        const std::string text = "No Upgrade was found for [" + shown + "]";
        MsgBox(text, vbInformation, "Upgrade Information");
        log(text);
        return;
    }
    // A reported text without a number counts as version 0, so the file found is offered in that
    // case too.
    if (FirmwareVersionNumber(appDesc) < best.version) {
        const std::string question =
            "There is a new Firmware Version available\r\n"
            "It takes several minutes to update it.\r\n"
            "Do you want to update it Now ?\r\n"
            "If you choose not to update now,\r\n"
            "you will have to update manually later and\r\n"
            "there will be no warning of missing features.";
        if (MsgBox(question, vbYesNo, "Automatic Display Update") != vbYes) {
            log("User did not confirm Firmware Upgraded ");
            return;
        }
        // The search gave only a file name, so the path is resolved again; a file that has gone in
        // the meantime takes the failure branch.
        const auto path = findFile(folder + best.fileName);
        if (path && trans_.TransmitFirmware(storedNameOf(*path))) {
            log("Firmware Upgraded ");
        } else {
            const std::string why = "Firmware Upgrade Failed: " + trans_.LastErrorMessage();
            log(why);
            MsgBox(why, vbCritical, "Automatic Display Update");
        }
        return;
    }
    const std::string text = "Your Firmware Version is Up to Date for [" + shown + "]";
    MsgBox(text, vbInformation, "Upgrade Information");
    log(text);
}

void RunOneTimeSetup(DisplayDatabaseClass& list, nyxDispTrans& trans, EventLogFile& log) {
    const std::string app = GetAppPath();
    const bool importFlag = fileExists(app + "bin/LoadLumi2000.flg");
    const bool schedulerFlag = fileExists(app + "bin/EnablePCScheduler.flg");
    // The import flag file is not removed here. What prevents a second import is the display that
    // a successful one adds, since the list is then no longer empty.
    if (list.TotalDisplays() == 0) {
        log.FileName(app + "bin/Lumicue.log");
        (void)log.EventLog(std::string(" LoadLumi2000.flg ") +
                           (importFlag ? "Found" : " Not Found"));
        if (importFlag) {
            LegacyImporter importer(list, trans, log);
            const LegacyImportEnd end = importer.run();
            // These two results also put off the scheduler step, whose flag file stays for a later
            // run. With the other results the function goes on to it.
            if (end == LegacyImportEnd::NotInitialized || end == LegacyImportEnd::ConnectFailed)
                return;
        }
    }
    // The flag file is deleted only after SaveChanges succeeded, so a failed attempt is repeated
    // the next time this runs.
    if (schedulerFlag && SaveChanges()) {
        if (auto flag = findFile(app + "bin/EnablePCScheduler.flg")) {
            std::error_code ec;
            std::filesystem::remove(*flag, ec);
        }
    }
}

}  // namespace lumi
