#pragma once

// The windows of other libraries that the scheduler's windows open: the
// playfile chooser, the multi-display chooser, the display emulator, the about
// box and the upload window. Each is one replaceable function, so tests answer
// them and a window that is not there yet has a stand-in.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPrinter;
class QWidget;

namespace lumi {
class DisplayDatabaseClass;
class FrameInfoClass;
}  // namespace lumi

namespace lumi::onboard {

class clsScheduleAccess;

// What the schedule window hands the upload window.
struct UploadRequest {
    clsScheduleAccess* obSchedule = nullptr;
    DisplayDatabaseClass* obDisplays = nullptr;
    bool SendToCF = false;
    std::string obChosenDisplays;  // display names joined by ","
};

struct OnBoardServices {
    // The open-playfile chooser (open pages only, always shown): the chosen
    // file's full path; nullopt when cancelled.
    std::function<std::optional<std::string>(QWidget* owner)> choosePlayfile;
    // The multi-display chooser over the RZ4 displays of the list, with
    // `preselect` (names joined by ",") ticked: the ticked names joined by
    // ","; empty when none was ticked or it was cancelled.
    std::function<std::string(QWidget* owner, DisplayDatabaseClass& displays,
                              const std::string& preselect)>
        chooseDisplaysRZ4;
    // The display emulator, modal: a playfile file, or one held in memory.
    std::function<void(const std::string& display, const std::string& file)> previewFile;
    std::function<void(const std::string& display, FrameInfoClass& playfile)> previewPlayfile;
    std::function<void(QWidget* owner)> showAbout;
    // The printer dialog: false when cancelled.
    std::function<bool(QWidget* owner, QPrinter& printer)> choosePrinter;
    // The upload window, modal.
    std::function<void(QWidget* owner, const UploadRequest& request)> upload;
};

// A display list read from the program's display file "Displays.dat".
std::unique_ptr<DisplayDatabaseClass> readDisplayFile();

// The functions in use; tests replace members and restore them with
// resetServices().
OnBoardServices& services();
void resetServices();

}  // namespace lumi::onboard
