/*
 * Holds the wizard's choices, answers the navigator's question whether a page may be entered, and
 * at the end packs the choices into a FirmwareRun for the update list. Showing a page runs through
 * ShowWizardPage, which also recomputes the mismatch and board family flags, so code that changes
 * the rows or the file refreshes the page afterwards. rows_ and displayList_ describe the same
 * displays and have to change together: the wizard judges by the rows, but the run receives the
 * joined names.
 */
#include "plugins/nyxFirmwarePlugin/FirmwareWizardModel.h"

#include <cstdlib>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/RegistryRoutines.h"
#include "platform/RegistryStore.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"

namespace lumi {

namespace {

// Seven characters long, which is the length IsRZ4Selection cuts from the type; another prefix
// needs that number changed as well.
constexpr const char* kRz4Prefix = "RZ-4 - ";
constexpr const char* kBinFilter = "Rabbit Files(*.BIN)|*.BIN";
constexpr const char* kShxFilter = "Motorola SHX Files(*.SHX)|*.SHX";

// An empty text still gives one empty name, so the caller rules that out first.
std::vector<std::string> splitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string part;
    for (char c : text) {
        if (c == ',') {
            names.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    names.push_back(part);
    return names;
}

}  // namespace

// Both callbacks capture this, so the model has to stay where it was built; a copy would go on
// asking the first object. In reset-only mode Next from page 3 is gated as page 4 and lands on 5,
// and Back from 5 lands on 3.
FirmwareWizardModel::FirmwareWizardModel(Services services)
    : services_(std::move(services)),
      nav_({5, [this](int page) { return CanEnterWizardPage(page); },
            [this](int page, bool forward) {
                // The firmware page is stepped over when only resetting.
                if (page == 4 && optJustResetDisplays) return forward ? 5 : 3;
                return page;
            }}) {}

std::string FirmwareWizardModel::ProgramFolder() { return GetAppPath(); }

std::string FirmwareWizardModel::DownloaderKey() {
    return "Software\\Lumicue\\kvSerDownload\\Settings";
}

void FirmwareWizardModel::Form_Load() { ShowWizardPage(1); }

// The order matters: UpdateWizardButtons may add a row on page 3, and the mismatch check after it
// has to see that row. The page is set without asking the gate, so callers pass one that is
// already admitted.
void FirmwareWizardModel::ShowWizardPage(int page) {
    nav_.show(page);
    UpdateWizardButtons(page);
    UpdateFirmwareSection();
}

void FirmwareWizardModel::UpdateWizardButtons(int page) {
    // Offers the display opened last as a first choice, and only while there are no rows, so a
    // selection already made is not overwritten.
    if (page == 3 && rows_.empty()) {
        const std::string name = GetRegValue("LumicueLite", "RecentDisplay", "LastOpened", "");
        if (!name.empty()) {
            DisplayDatabaseClass list;
            std::string file = "Displays.dat";
            list.RetrieveAllDisplayInfoFromDisk(file);
            const std::int16_t number = list.FindDisplayByName(name);
            list.CurrentDisplayNumber(number);
            // An RZ-4 display on connection method 2 is not preselected for a firmware load. A
            // name that is not found has a number below 1, so it counts as no such display and is
            // still added.
            const bool rz4Network = number >= 1 && !optJustResetDisplays &&
                                    list.ConnectionMethod() == 2 &&
                                    IsSignRZ4(static_cast<std::int16_t>(
                                        std::strtol(list.DisplayType().c_str(), nullptr, 10)));
            if (!rz4Network) {
                addRow(list, name);
                displayList_ = name;
            }
        }
    }
}

// Reads the details of the display the list stands on, so the caller positions the list first.
void FirmwareWizardModel::addRow(DisplayDatabaseClass& list, const std::string& name) {
    DisplayRow row{name, "", "", "", ""};
    // A name no longer in the list keeps its row with empty details.
    if (list.CurrentDisplayNumber() >= 1) {
        row.type = trapped("dlgFirmwareWizard.AddDisplayRow", std::string(),
                           [&] { return list.GetSignTypeDescription(); });
        row.port = list.CommPort();
        row.baud = list.BaudRate();
        row.phone = list.PhoneNumber();
    }
    rows_.push_back(row);
}

// Uses rz4_, which CheckSignTypeMismatch leaves at its last value in reset-only mode.
std::string FirmwareWizardModel::notification() const {
    return rz4_ ? "This file will be in Rabbit BIN format."
                : "This file will be in Motorola SHX format.";
}

// Reads the first row alone. For a firmware load the page gates refuse mixed types, so that row
// speaks for the others.
bool FirmwareWizardModel::IsRZ4Selection() const {
    return !rows_.empty() && toUpper(rows_.front().type.substr(0, 7)) == toUpper(kRz4Prefix);
}

// Comparing neighbours is enough, because the types are all equal exactly when each pair is: A, A,
// B is caught at the second pair. A reset does not depend on the type, so mixed displays are
// allowed there.
bool FirmwareWizardModel::CheckSignTypeMismatch() {
    if (optJustResetDisplays) {
        mismatch_ = false;
        return false;
    }
    rz4_ = IsRZ4Selection();
    bool mismatch = false;
    // Written as i + 1 < size because size() - 1 would wrap to a huge number when there are no
    // rows.
    for (size_t i = 0; i + 1 < rows_.size(); ++i)
        if (rows_[i].type != rows_[i + 1].type) mismatch = true;
    mismatch_ = mismatch;
    return mismatch;
}

// Asking is not free of effects: pages 4 and 5 refresh mismatch_ and, for a load, rz4_. Page 5
// needs displays in either mode, and its answer also decides whether Finish is offered.
bool FirmwareWizardModel::CanEnterWizardPage(int page) {
    const bool any = !rows_.empty();
    switch (page) {
        case 1:
        case 2:
        case 3:
            return true;
        case 4: {
            const bool mismatch = CheckSignTypeMismatch();
            return (any && !mismatch) || optJustResetDisplays;
        }
        case 5: {
            const bool mismatch = CheckSignTypeMismatch();
            return any && (!firmwareFile_.empty() || optJustResetDisplays) && !mismatch;
        }
        default:
            return false;
    }
}

// The navigator has already moved when Next returns true; the refresh then does the work tied to
// the new page.
void FirmwareWizardModel::cmdNext_Click() {
    if (nav_.Next()) RefreshWizardPage();
}

void FirmwareWizardModel::cmdBack_Click() {
    if (nav_.Back()) RefreshWizardPage();
}

bool FirmwareWizardModel::NavTreeHitTest(int node) {
    if (!nav_.JumpTo(node)) return false;
    ShowWizardPage(node);
    return true;
}

void FirmwareWizardModel::ChooseFirmwareDisplays() {
    const std::string chosen =
        services_.chooseDisplays ? services_.chooseDisplays() : std::string();
    DisplayDatabaseClass list;
    std::string file = "Displays.dat";
    list.RetrieveAllDisplayInfoFromDisk(file);
    // An empty answer leaves the earlier rows and names as they were.
    if (chosen.empty()) return;
    rows_.clear();
    for (const std::string& name : splitNames(chosen)) {
        list.CurrentDisplayNumber(list.FindDisplayByName(name));
        addRow(list, name);
    }
    displayList_ = chosen;
    RefreshWizardPage();
}

void FirmwareWizardModel::cmdFirmwareBrowse_Click() {
    const std::string start =
        GetRegValue("Lumicue3", "Firmware", "LastFilePath", ProgramFolder() + "bin/Firmware");
    const bool rz4 = IsRZ4Selection();
    const std::optional<std::string> path =
        services_.browse ? services_.browse(start, rz4 ? kBinFilter : kShxFilter) : std::nullopt;
    if (path && !path->empty()) {
        // Compares the last three characters without regard to case, so "fw.bin" gives "BIN". A
        // shorter path is compared whole, which keeps substr in range.
        const std::string ext = toUpper(path->size() >= 3 ? path->substr(path->size() - 3) : *path);
        if (ext == (rz4 ? "BIN" : "SHX"))
            firmwareFile_ = *path;
        else
            MsgBox(rz4 ? "Not a valid Rabbit file!" : "Not a valid SHX file!", vbOKOnly);
    }
    // The folder of the name the dialog holds: the one chosen, else the last.
    const std::string held = path && !path->empty() ? *path : firmwareFile_;
    // Cuts at the last slash of either kind, so "fw/new/a.bin" stores "fw/new". The folder of a
    // refused file is remembered too.
    const std::string::size_type cut = held.find_last_of("/\\");
    SetRegValue("Lumicue3", "Firmware", "LastFilePath",
                cut == std::string::npos ? held : held.substr(0, cut));
    RefreshWizardPage();
}

// Describes the first display only, as the settings have room for one port, one baud rate and one
// phone number.
void FirmwareWizardModel::WriteSerialDownloaderSettings() {
    if (rows_.empty()) return;
    const DisplayRow& first = rows_.front();
    RegistryRoutines reg;
    reg.hKey(HKEY_CURRENT_USER);
    reg.KeyRoot("Software");
    (void)reg.CreateKey("Lumicue\\kvSerDownload\\Settings");
    // The key is created relative to "Software"; root and subkey are then moved so that the values
    // land under the key DownloaderKey names.
    reg.KeyRoot("Software\\Lumicue\\kvSerDownload");
    reg.Subkey("Settings");
    const auto put = [&](const char* name, const std::string& value) {
        trappedVoid("dlgFirmwareWizard.WriteSerialDownloaderSettings",
                    [&] { (void)reg.SetRegistryValue(name, Variant(value), 1); });
    };
    put("RAM File", ProgramFolder() + "BIN/FIRMWARE/SL-RCM2000B.BIN");
    put("ROM File", firmwareFile_);
    // Any port name: "COM" names keep their colon, device paths stand as they are.
    if (!trim(first.port).empty())
        put("Com Port", startsWith(first.port, "COM") ? first.port + ":" : first.port);
    // Empty or non-numeric text parses to 0 and is not written, so a rate stored earlier stays.
    if (std::strtod(first.baud.c_str(), nullptr) > 0) put("Com Baud", first.baud);
    put("Phone Number", first.phone);
}

void FirmwareWizardModel::cmdFinish_Click() {
    // Written before the run is handed over, because a job in that run may start the downloader
    // that reads these settings.
    if (IsRZ4Selection()) WriteSerialDownloaderSettings();
    FirmwareRun run;
    run.bIsRZ4 = IsRZ4Selection();
    run.bJustReset = optJustResetDisplays;
    run.sFirmFile = firmwareFile_;
    // The names stay joined by commas; DispUpdaterModel::Form_Load splits them again.
    run.sDisplays = displayList_;
    run.bUseExternalApp = chkUseExternalApp;
    if (services_.runUpdates) services_.runUpdates(run);
}

}  // namespace lumi
