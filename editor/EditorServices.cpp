/*
 * Translates between the small interfaces of the editor's logic and the classes that do the work:
 * the plug-in master, clsLogin and the dialog classes. Logins and dialogs follow one pattern: a
 * fresh local object gets its properties, runs, and has its answers copied out before it is
 * destroyed. No state is kept between calls except the reference to the plug-in master, which must
 * outlive its PluginMasterHost.
 */
#include "editor/EditorServices.h"

#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "dialogs/info/clsFrm_Disp_Options.h"
#include "dialogs/info/clsFrm_Get_Disp_Info.h"
#include "pluginhost/clsLogin.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi::editor {
namespace {

// Copies each entry into a record of its own, so the result does not depend on info afterwards;
// null gives an empty list.
std::vector<PluginFacts> factsOf(const clsPluginInfo* info) {
    std::vector<PluginFacts> out;
    if (!info) return out;
    for (int16_t i = 0; i < info->iTotalPlugins(); ++i) {
        PluginFacts p;
        p.progId = info->sPluginNames(i);
        p.descriptiveName = info->sDescriptiveName(i);
        p.description = info->sPluginDescriptions(i);
        p.picture = info->sPluginPicture(i);
        p.loaded = info->bIsLoaded(i);
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

std::vector<PluginFacts> PluginMasterHost::GetAllPluginsInfo() {
    // The temporary that get() is called on lives until the end of this statement, long enough for
    // factsOf to copy from it.
    return factsOf(master_.GetAllPluginsInfo().get());
}

std::vector<PluginFacts> PluginMasterHost::GetLoadedPluginsInfo() {
    auto facts = factsOf(master_.GetLoadedPluginsInfo().get());
    // Being in this list is what counts as loaded, whatever flag the entry itself carried.
    for (auto& f : facts) f.loaded = true;
    return facts;
}

void PluginMasterHost::ExecutePlugInMethod(const std::string& progId, const std::string& method) {
    // The call gets local variables; whatever it leaves in them is dropped, so callers learn
    // nothing about the outcome.
    std::string m = method, p1, p2;
    bool status = false;
    master_.ExecutePlugInMethod(progId, m, p1, p2, status);
}

void PluginMasterHost::ExecuteMainStart(const std::string& progId, IPlayfileDocument* active) {
    master_.ExecuteMainStart(progId, active ? active->automationObject() : nullptr);
}

void PluginMasterHost::ShowPluginForm() { (void)master_.ShowPluginForm(); }

bool CheckPrivilege(int privilege, bool showMessage) {
    clsLogin login;
    login.ShowMessage(showMessage);
    // AccessSettings is set only for PrivNone; other values are checked as plain privileges. All
    // properties must be set before LogIn.
    if (privilege == PrivNone) login.AccessSettings(true);
    login.Privilege(static_cast<Privileges>(privilege));
    login.LogIn();
    return login.LoginSucceed();
}

std::optional<std::string> StartupLogin() {
    clsLogin login;
    login.MustLogin(true);
    login.LogIn();
    // Refusal is nullopt, which keeps it apart from a successful login whose group name is empty.
    if (!login.LoginSucceed()) return std::nullopt;
    return login.GroupName();
}

DisplayChooserResult EditorDialogs::NewOpenDisp(bool newDisplay, bool checkForShowNextTime,
                                                const std::string& currentDisplayName) {
    clsFrm_NewOpenDisp chooser;
    chooser.NewDisplay(newDisplay);
    chooser.CheckForShowNextTime(checkForShowNextTime);
    chooser.CurrentDisplayName(currentDisplayName);
    // Show(1) is modal and returns once the dialog is done, so the answers are read only after it.
    chooser.Show(1);
    return {chooser.DisplayChosen(), chooser.Cancelled(), chooser.ChosenDisplayName()};
}

PlayfileChooserResult EditorDialogs::NewOpenPFile(bool justShowNew, bool justShowOpen,
                                                  bool checkForShowNextTime) {
    clsFrm_New_Open_PFile dialog;
    dialog.CheckForShowNextTime(checkForShowNextTime);
    // Both flags false offers new and open together, as NewOrOpenPlayfile asks for when bOfferOpen
    // is true.
    dialog.JustShowNew(justShowNew);
    dialog.JustShowOpen(justShowOpen);
    dialog.Show(1);
    return {dialog.Cancelled(), dialog.DoNewFile(), dialog.OpenFile()};
}

void EditorDialogs::DispOptions(DisplayDatabaseClass& dispData) {
    clsFrm_Disp_Options options;
    // The dialog is given the caller's own object, not a copy, so nothing needs to be returned.
    options.DispData(&dispData);
    options.Show(1);
}

void EditorDialogs::GetDispInfo(DisplayDatabaseClass& dispData) {
    clsFrm_Get_Disp_Info info;
    info.DispData(&dispData);
    info.UpdateDisplayData(true);
    info.Show(1);
}

}  // namespace lumi::editor
