#pragma once

// The four exchanges of the file manager with its display, run on the
// window's transmission control: connect and read type, directory and play
// order (1), send the play order (2), re-read the directory (3), send one
// file, converted first on request (4). The progress dialog shows this
// object's state; Activate runs the chosen action once. A link opened here
// stays open on the control.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/nyxFileManagement/ConversionOptions.h"
#include "plugins/nyxFileManagement/PlayOrderEditor.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classPLAY_ORDER.h"

namespace lumi {

class DisplayDatabaseClass;
class classPFConstructor;
class nyxDispTrans;

// A row of the directory list.
struct DirRow {
    std::string FileName, icon, time, date, size, status, page, lp, offset;
    bool operator==(const DirRow&) const = default;
};

class ConnectAndUpdate {
  public:
    enum Action : std::int16_t {
        None = 0,
        Connect = 1,
        SendPlayOrder = 2,
        Directory = 3,
        SendOne = 4
    };
    // Shows the conversion options dialog modally and leaves its answers.
    using OptionsRunner = std::function<void(ConversionOptions&)>;

    explicit ConnectAndUpdate(nyxDispTrans& sDispTrans);
    ~ConnectAndUpdate();

    // ---- inputs and results --------------------------------------------------
    DisplayDatabaseClass* sDispInfo = nullptr;
    std::int16_t iHandleAction = None;
    std::vector<DirRow>* lstDirBox = nullptr;
    std::vector<PlayOrderRow>* lstPlayOrder = nullptr;
    classDIAG_SIGNTYPE sSignType;
    classPLAY_ORDER* sPOInfo = nullptr;
    std::string sFileToSend;
    bool bGood = false;
    OptionsRunner runOptions;

    // ---- what the dialog shows -----------------------------------------------
    struct View {
        std::string lblStatus = "Status:";
        std::string lblFileDetails = std::string(44, ' ');
        std::string lblPacketDetails = std::string(44, ' ');
        std::string lblErrorCount = "Error:";
        std::string lblConnectionStatus = "Status:";
        std::string cmdCancel = "Cancel";
        int progressMin = 0, progressMax = 100, progress = 0;
        bool hidden = false;
    };
    const View& view() const { return view_; }
    bool Finished() const { return bFinished_; }
    // What the converter reported during a file action.
    const std::vector<std::string>& conversionErrors() const { return conversionErrors_; }
    // Called after every change of the view (the dialog repaints).
    std::function<void()> changed;

    // First activation runs the action; later ones nothing.
    void Activate();
    void cmdCancel_Click();

    // ---- the actions ---------------------------------------------------------
    bool ConnectAndRetrieve(std::vector<DirRow>* dirBox, std::vector<PlayOrderRow>* playOrder);
    bool SendUpdatedPlayOrder(classPLAY_ORDER& sNewPlayorder);
    bool GetDIRInfo(std::vector<DirRow>* lstvDir);
    bool SendFile(std::string& sFile);
    bool GetStatInformation();

    // The name shown for a file being sent: ".." and the last 13 characters
    // of a path of 16 or more.
    static std::string ShownName(const std::string& path);

  private:
    bool ConnectToDisplay();
    bool LoadDirectoryList(std::vector<DirRow>* list);
    bool LoadPlayOrderList(std::vector<PlayOrderRow>* list);
    void status(const std::string& text);
    void progressRange(int max);
    void progressAt(int value);
    void notify();

    nyxDispTrans& trans_;
    std::unique_ptr<classPFConstructor> nyxPFConverter1_;
    std::unique_ptr<QObject> events_;
    View view_;
    bool bFinished_ = false;
    int iErrorCount_ = 0;
    std::vector<std::string> conversionErrors_;
};

}  // namespace lumi
