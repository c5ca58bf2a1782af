#pragma once

// The editor's logic wired to the rest of the suite: the plug-in host
// control, the login family, and the dialogs of the dialogs library.

#include <optional>
#include <string>

#include "editor/EditorPorts.h"

namespace lumi {
class nyxPluginMaster;
}

namespace lumi::editor {

// IPluginHost over the plug-in host control on the main window.
class PluginMasterHost : public IPluginHost {
  public:
    explicit PluginMasterHost(nyxPluginMaster& master) : master_(master) {}
    std::vector<PluginFacts> GetAllPluginsInfo() override;
    std::vector<PluginFacts> GetLoadedPluginsInfo() override;
    void ExecutePlugInMethod(const std::string& progId, const std::string& method) override;
    void ExecuteMainStart(const std::string& progId, IPlayfileDocument* active) override;
    void ShowPluginForm() override;

  private:
    nyxPluginMaster& master_;
};

// The privilege check of the login family (clsLogin); privilege 0 is the
// settings check.
bool CheckPrivilege(int privilege, bool showMessage);
// The start-up login (clsLogin with MustLogin): the user's group, or
// nullopt when cancelled or refused.
std::optional<std::string> StartupLogin();

// The dialogs the main window opens, from the dialogs library.
class EditorDialogs : public IEditorDialogs {
  public:
    DisplayChooserResult NewOpenDisp(bool newDisplay, bool checkForShowNextTime,
                                     const std::string& currentDisplayName) override;
    PlayfileChooserResult NewOpenPFile(bool justShowNew, bool justShowOpen,
                                       bool checkForShowNextTime) override;
    void DispOptions(DisplayDatabaseClass& dispData) override;
    void GetDispInfo(DisplayDatabaseClass& dispData) override;
};

}  // namespace lumi::editor
