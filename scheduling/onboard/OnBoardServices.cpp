/*
 * Supplies the default functions through which the scheduler opens its dialogs, and reads the
 * display list from disk. defaults() builds a full set of functions, services() keeps one set for
 * the whole program, and resetServices() writes a fresh default set over it. Each function creates
 * its dialog as a local object, so a dialog lasts no longer than the call that opened it.
 */
#include "scheduling/onboard/OnBoardServices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <sstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "dialogs/transmit/dlgPreview.h"
#include "platform/Numbers.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/frmAbout.h"
#include "scheduling/onboard/frmTransmissionUpdate.h"

namespace lumi::onboard {

namespace {

// The dialog is set up before Show, and its answer is read straight after. Cancelled is tested
// first, so a cancelled dialog gives nullopt and its OpenFile value is not used.
std::optional<std::string> openPlayfile(QWidget* /*owner*/) {
    clsFrm_New_Open_PFile dialog;
    dialog.JustShowOpen(true);
    dialog.CheckForShowNextTime(false);
    dialog.Show(1);
    if (dialog.Cancelled()) return std::nullopt;
    return dialog.OpenFile();
}

// The suite's multiple-display chooser over the RZ4 displays of the list;
// names come and go joined by commas.
std::string chooseRZ4Displays(QWidget* /*owner*/, DisplayDatabaseClass& displays,
                              const std::string& preselect) {
    clsGetMultipleDisplays chooser;
    // The chooser takes a shared_ptr, but the list belongs to the caller. The empty deleter keeps
    // the list from being destroyed when the last shared pointer goes.
    chooser.obDisplayList(
        std::shared_ptr<DisplayDatabaseClass>(&displays, [](DisplayDatabaseClass*) {}));
    // The chooser's start list separates names with the byte 0xFF, so "A,B" goes in as "A", 0xFF,
    // "B".
    chooser.SetDisplayStartList(replaceAll(preselect, ",", std::string(1, '\xFF')));
    return chooser.GetMultipleDisplayRZ4();
}

OnBoardServices defaults() {
    OnBoardServices s;
    s.choosePlayfile = openPlayfile;
    s.chooseDisplaysRZ4 = chooseRZ4Displays;
    s.previewFile = [](const std::string& display, const std::string& file) {
        clsFrm_Preview preview;
        preview.ShowPreview(display, file, nullptr);
    };
    s.previewPlayfile = [](const std::string& display, FrameInfoClass& playfile) {
        clsFrm_Preview preview;
        preview.ShowPreviewByObject(display, playfile, nullptr);
    };
    s.showAbout = [](QWidget* owner) {
        frmAbout box(libraryAboutInfo("OnBoard Scheduler",
                                      "Schedules playfiles on displays that play by themselves."),
                     owner);
        box.exec();
    };
    // The dialog works directly on the caller's printer, so the settings the user accepts are in
    // that object when this returns true.
    s.choosePrinter = [](QWidget* owner, QPrinter& printer) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    // The request's pointers are passed on without a copy, so the schedule and the display list
    // must stay alive until exec returns.
    s.upload = [](QWidget* owner, const UploadRequest& r) {
        frmTransmissionUpdate window(owner);
        window.obSchedule = r.obSchedule;
        window.obDisplays = r.obDisplays;
        window.SendToCF(r.SendToCF);
        window.obChosenDisplays = r.obChosenDisplays;
        window.exec();
    };
    return s;
}

}  // namespace

// The returned pointer is not null even when the read fails, and the caller is not told of the
// failure.
std::unique_ptr<DisplayDatabaseClass> readDisplayFile() {
    auto list = std::make_unique<DisplayDatabaseClass>();
    std::string file = "Displays.dat";
    (void)list->RetrieveAllDisplayInfoFromDisk(file);
    return list;
}

OnBoardServices& services() {
    static OnBoardServices s = defaults();
    return s;
}

// Assigns into the one shared object, so references obtained from services() stay valid and see
// the defaults again. It must not run from inside one of these functions, because the assignment
// destroys the function being executed.
void resetServices() { services() = defaults(); }

}  // namespace lumi::onboard
