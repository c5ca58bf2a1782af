#pragma once

// Every command of the main window: menu entries (by their control names),
// function keys and toolbar keys, routed to the active playfile document, to
// the main window itself or to the plug-in host.

#include <string>

#include "editor/MainWindowLogic.h"

namespace lumi::editor {

class CommandRouter {
  public:
    explicit CommandRouter(MainWindowLogic& main) : main_(main) {}

    // A menu entry by its control name ("mnuFileNew", "mnuDisplayTransmit",
    // "panelheight2", ...); false for an unknown name.
    bool Route(const std::string& menuName);
    // A toolbar button by its key; any key that is not a command runs the
    // plug-in with that ProgID.
    void RouteToolbarKey(const std::string& key);
    // A plug-in menu entry by its tag.
    void RunPlugin(const std::string& sKey);

    bool IsDocumentActive() { return main_.window().activeDocument() != nullptr; }
    void Transmit();
    void MultipleTransmit();
    void GetInfo();
    void Options();
    void HelpContents();
    void RefreshActiveDocument();
    void SaveAllPlayfiles();
    void SetWizardMode(bool& bWizard);
    void PreviewActiveDocument(int iStartFrame);
    void SetCurrentColumnSizeAsDefault();
    void OpenFromMenu();

    // The state of the View menu's ticks.
    bool toolbarTicked() const { return toolbarTicked_; }
    bool statusBarTicked() const { return statusBarTicked_; }

  private:
    void TransmitActivePlayfile();
    void MultipleTransmitActive();
    void SetAllDocumentsWindowState(int iState);

    MainWindowLogic& main_;
    bool refreshing_ = false;
    bool savingAll_ = false;
    bool toolbarTicked_ = true;
    bool statusBarTicked_ = true;
};

}  // namespace lumi::editor
