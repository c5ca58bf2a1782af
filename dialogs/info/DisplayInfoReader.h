#pragma once

// The read behind the display information window, without a window: opens
// the link of a display record, reads the type record, optionally sends the
// record's options, reads the statistics, play counter, play order and
// directory, sends prepared soft switches, optionally updates the record, and
// closes the link. Everything it shows lives in view(); `changed` runs after
// each change so a window can refresh while the read waits. Cancel() during
// a read ends it at its next checkpoint.

#include <QMetaObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/info/AdvancedInfoRows.h"
#include "transmission/link/classCONNECTION_METHOD.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_SOFT_SWITCHES.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi {

class DisplayDatabaseClass;
class nyxDispTrans;

// One row of the play order or directory list: its icon key and its columns.
struct FileRow {
    std::string icon;
    std::vector<std::string> columns;
    bool operator==(const FileRow&) const = default;
};

// The fourteen type labels by object name, in report order.
inline constexpr std::array<const char*, 14> kTypeLabels = {"lblSignTypeTYPE",
                                                            "lblSignTypePix_Width",
                                                            "lblSignTypePixHeight",
                                                            "lblSignTypeAppDesc",
                                                            "lblSignTypeMemBanks",
                                                            "lblSignTypeGroups",
                                                            "lblSignTypeLastDownload",
                                                            "lblSignTypeTotalframes",
                                                            "lblSignTypeTotalPlays",
                                                            "lblSignTypeBadFrames",
                                                            "lblSignTypeAutoDim",
                                                            "lblSignTypeCurLevel",
                                                            "lblSignTypeLastVarDownload",
                                                            "lblSignTypeMasterGroups"};

struct DisplayInfoView {
    std::array<std::string, 14> labels;  // in kTypeLabels order
    bool badFramesAlert = false;         // red and bold
    std::string status = "Working: ";
    std::string lblID = "ID:";
    std::string txtID;
    bool txtIDVisible = false;
    bool getSignInfoVisible = false;
    std::string okCaption = "Cancel";
    bool okEnabled = true;
    bool animating = false;
    DiagnosticRows advanced;
    std::vector<FileRow> playOrder;
    std::vector<FileRow> files;
    std::string playEntries;
    std::string dirNum;

    std::string& label(const std::string& name);
    const std::string& label(const std::string& name) const;
};

// The icon key of a file name by its last three characters.
std::string FileKindOf(const std::string& name);
// The group list of a type record's text: byte values of the non-zero
// characters joined by ",".
std::string GroupList(const std::string& field);
// "(", n, ") Entries" style texts and the type labels of a type record.
void FillTypeLabels(DisplayInfoView& v, const classDIAG_SIGNTYPE& t);
// The bare captions ("Pixel Width: ", ...), badFramesAlert off.
void ResetTypeLabels(DisplayInfoView& v);
// A number with thousands separators ("235,567"; 0 gives "0").
std::string GroupedNumber(std::int64_t n);

class DisplayInfoReader {
  public:
    DisplayInfoReader(DisplayDatabaseClass& disp, nyxDispTrans& ctl);
    // Stops following the control's events (the control may outlive it).
    ~DisplayInfoReader();
    DisplayInfoReader(const DisplayInfoReader&) = delete;
    DisplayInfoReader& operator=(const DisplayInfoReader&) = delete;

    // A complete read ends with the record update and "Displays.dat".
    bool UpdateDisplayData = false;
    // Runs after each visible change.
    std::function<void()> changed;
    // The waits after applying options (5 s) and after sending soft switches
    // (30 s), which Cancel ends; tests shorten them.
    std::function<void(int seconds)> wait;

    const DisplayInfoView& view() const { return view_; }
    // The node address typed by the user ("" for the record's first).
    void txtID(const std::string& text) { view_.txtID = text; }
    bool running() const { return running_; }
    bool cancelled() const { return bCancelled_; }
    const std::string& sInfoHeader() const { return sInfoHeader_; }
    const classDIAG_SIGNTYPE& dSignType() const { return dSignType_; }
    bool bBoardTypeZ() const { return bBoardTypeZ_; }
    const classDIAG_STATS& myDiagStats() const { return myDiagStats_; }
    bool bSkipSoftSwitches() const { return bSkipSoftSwitches_; }
    const std::optional<classDIAG_SOFT_SWITCHES>& mySoftSwitches() const { return mySoftSwitches_; }
    // True when the last read sent soft switches.
    bool softSwitchesSent() const { return softSwitchesSent_; }

    // One read (the window's first activation and "Get Sign Info").
    void GetDisplayInfo();
    // "Get Sign Info": bare labels and empty lists, then a read.
    void cmdGetSignInfo_Click();
    // "Cancel" during a read: asks the running command and the read to
    // stop. True when the button closes the window ("Close").
    bool cmdOK_Click();

    // The steps, public for tests that drive them on an open link.
    bool GetBasicInfo();
    bool ShowAppliedLevel();
    bool GetAdvancedInfo();
    void GetPLayOrder();
    void GetDirInfo();
    void UpdateSoftSwitches();
    void UpdateDisplayInformation();
    // The header lines of the record's connection (no display name or ID).
    std::string ConnectionHeader() const;

    // "Get Ser. #" and "Set Ser. #": the name stored in the display, read or
    // written over a link of its own. A node text that is no number is said
    // in a message and opens no link (Get gives nullopt, Set false).
    std::optional<std::string> GetNameFromDisplay();
    bool SetNameOnDisplay(const std::string& name);

  private:
    // The connection of the record to `node`; the node from txtID or the
    // record (txtID takes it when empty); nullopt when it is no number.
    std::optional<classCONNECTION_METHOD> connectionForRead(std::string* why);
    void status(const std::string& text);
    void notify();
    void closingSteps();
    void doWait(int seconds);

    DisplayDatabaseClass& disp_;
    nyxDispTrans& ctl_;
    QMetaObject::Connection statusEvents_, messageEvents_;
    DisplayInfoView view_;
    bool running_ = false;
    bool bCancelled_ = false;
    std::string sInfoHeader_;
    classDIAG_SIGNTYPE dSignType_;
    bool bBoardTypeZ_ = false;
    classDIAG_STATS myDiagStats_;
    bool bSkipSoftSwitches_ = false;
    std::optional<classDIAG_SOFT_SWITCHES> mySoftSwitches_;
    bool preparedThisRead_ = false;
    bool softSwitchesSent_ = false;
};

}  // namespace lumi
