/*
 * Settles whether a playfile goes to a display now or into its schedule. ConfirmTransmitToDisplay
 * looks the display up in the scheduler database and returns early when there is nothing to ask.
 * Otherwise it logs the user in, builds a ConfirmDialogModel and hands it to the current runner,
 * whose answer it returns. The model turns button presses into answers and saves the playfile
 * before it accepts a "No". OfferSchedule is a separate step that goes through the plug-in host.
 */
#include "dialogs/transmit/modConfirm.h"

#include "core/playfile/FrameInfoClass.h"
#include "core/settings/MostRecentlyUsed.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/shared/FileDialogs.h"
#include "dialogs/transmit/dlgConfirmTransmit.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "pluginhost/clsLogin.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi {

namespace {

const char* const kSchedulerProgID = "nyxScheduler.nyxSchedulerPlg";

// Holds the one runner shared by all confirmations. The reference lets setConfirmDialogRunner
// replace it for later calls.
ConfirmDialogRunner& runner() {
    static ConfirmDialogRunner r = &dlgConfirmTransmit::Ask;
    return r;
}

// A playfile name that counts as saved: more than 3 characters ending "LQ3".
bool hasPlayfileName(const FrameInfoClass* pf) {
    const std::string name = pf ? pf->CurrentFileName() : std::string();
    // The case counts: "show.LQ3" passes, "show.lq3" does not, nor does a bare "LQ3". A null
    // playfile has an empty name and fails.
    return name.size() > 3 && name.compare(name.size() - 3, 3, "LQ3") == 0;
}

void saveFailed() {
    (void)MsgBox("The playfile could not be saved, so it cannot be added to the schedule.",
                 vbOKOnly + vbExclamation, "Save Failed");
}

}  // namespace

std::string ReplaceSubString(const std::string& text, const std::string& find,
                             const std::string& replacement) {
    // An empty search text would match without moving forward, and the loop would never end.
    if (find.empty()) return text;
    std::string out;
    // The search resumes behind each hit in the source, so replacements are not searched again:
    // "aaa" with "aa" made "b" gives "ba".
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(find, at)) != std::string::npos; at = hit + find.size())
        out += text.substr(at, hit - at) + replacement;
    return out + text.substr(at);
}

// For example, "Bob's|A" becomes "Bob''slA".
std::string MakeSQLSafeString(const std::string& text) {
    std::string doubled;
    for (char ch : text) {
        doubled += ch;
        if (ch == '\'') doubled += ch;
    }
    return ReplaceSubString(doubled, "|", "l");
}

// The playfile is not owned and must outlive the model. "Yes" needs both its flag and the
// privilege: flags 5 without the privilege enable only "Cancel" of the two.
ConfirmDialogModel::ConfirmDialogModel(FrameInfoClass* playfile, std::string displayName, int flags,
                                       bool mayTransmit)
    : m_FrameFile(playfile),
      displayName_(std::move(displayName)),
      yesEnabled_((flags & kConfirmOfferYes) != 0 && mayTransmit),
      cancelEnabled_((flags & kConfirmOfferCancel) != 0),
      noCaption_((flags & kConfirmNamed) != 0 ? "No, Add to Schedule"
                                              : "No, Save && Add to Schedule") {}

bool ConfirmDialogModel::pressYes() {
    answer_ = 6;
    return true;
}

bool ConfirmDialogModel::pressCancel() {
    answer_ = 2;
    return true;
}

bool ConfirmDialogModel::pressNo(QWidget* owner) {
    // Set ahead of the save and put back to 2 when it fails, so a dialog closed after a failed
    // save means skip.
    answer_ = 7;
    if (hasPlayfileName(m_FrameFile)) {
        if (m_FrameFile->WritePlayfileToDisk(m_FrameFile->CurrentFileName())) return true;
        saveFailed();
        answer_ = 2;
        return false;
    }
    // The name is checked again because the user may have typed one that does not end in LQ3; such
    // a file is written, but the dialog stays open.
    if (SaveAsPlayfile(owner) && hasPlayfileName(m_FrameFile)) return true;
    answer_ = 2;
    return false;
}

bool ConfirmDialogModel::SaveAsPlayfile(QWidget* owner) {
    if (!m_FrameFile) return false;
    if (m_FrameFile->HowManyUsedFramesAreThere() == 0 &&
        MsgBox("This playfile is empty, are you sure you want to save?", vbYesNo,
               "Empty File Warning") == vbNo)
        return false;
    auto& settings = librarySettings();
    FileDialogRequest req;
    req.save = true;
    req.title = "Save As";
    req.initialDir = settings.LastPlayfilePath();
    req.filter = "LumiCue Files (*.LQ3)|*.LQ3";
    const auto chosen = ShowFileDialog(owner, req);
    if (!chosen || chosen->empty()) return false;
    const std::string folder = GetPathFromString(*chosen);
    // A folder on drive A: is not remembered as the next starting place.
    if (toUpper(folder).rfind("A:", 0) != 0) settings.LastPlayfilePath(folder);
    const std::string before = m_FrameFile->CurrentFileName();
    // The playfile takes the new name before it is written and gets the old one back if writing
    // fails.
    m_FrameFile->CurrentFileName(*chosen);
    const bool written = m_FrameFile->WritePlayfileToDisk(*chosen);
    if (written)
        MostRecentlyUsed().AddFileToMostRecentlyUsedList(*chosen);
    else {
        m_FrameFile->CurrentFileName(before);  // the next "No" asks again
        saveFailed();
    }
    return written;
}

void setConfirmDialogRunner(ConfirmDialogRunner r) {
    runner() = r ? std::move(r) : ConfirmDialogRunner(&dlgConfirmTransmit::Ask);
}

OpenOptions& confirmOpenOptions() {
    static OpenOptions o = [] {
        OpenOptions opts;
        // The lookup must not leave an empty database behind where there was none.
        opts.createIfMissing = false;
        opts.retry.attempts = 6;  // the first try and five retries
        opts.retry.delay = std::chrono::milliseconds(1000);
        opts.retry.wait = [](std::chrono::milliseconds d) {
            waitMilliseconds(static_cast<int>(d.count()));
        };
        return opts;
    }();
    return o;
}

int ConfirmTransmitToDisplay(const std::string& sDisplayName, int iFlags,
                             FrameInfoClass* oPlayfile) {
    return trapped("ConfirmTransmitToDisplay", 0, [&] {
        const std::string location = DatabaseLocation::effectiveLocation();
        // Without a database no display can be scheduled, so transmission goes ahead unasked.
        if (!DatabaseLocation::exists(location)) return 6;
        SchedulerDatabase db;
        if (!db.open(location, confirmOpenOptions())) return 0;
        const auto enabled = db.isDisplayEnabled(sDisplayName);
        // A failed lookup gives 0, whereas a display found not enabled gives 6 on the next line.
        if (!enabled) return 0;
        if (!enabled.value()) return 6;
        // The login comes only now, so users are not troubled over displays that need no question.
        clsLogin login;
        login.ShowMessage(false);
        login.Privilege(PrivTransmit);
        login.LogIn();
        // A failed login does not end the confirmation; it only disables "Yes".
        ConfirmDialogModel model(oPlayfile, sDisplayName, iFlags, login.LoginSucceed());
        if (!runner()) return 0;
        return runner()(model);
    });
}

std::optional<bool> OfferSchedule(nyxPluginMaster& host, const std::string& displayName,
                                  const std::string& playfilePath) {
    if (!host.IsPluginLoaded(kSchedulerProgID)) return std::nullopt;
    std::string method = "AddNewSchedule";
    std::string name = displayName;
    std::string path = playfilePath;
    // Starts false, so a plug-in that sets nothing counts as not confirmed.
    bool status = false;
    host.ExecutePlugInMethod(kSchedulerProgID, method, name, path, status);
    return status;
}

}  // namespace lumi
