#pragma once

// The "&Plug-ins" menu entries and the plug-in buttons of the hidden toolbar,
// built from the host's list of loaded plug-ins. A "nyx" button whose plug-in
// is no longer loaded leaves the toolbar and its user-layout record is marked
// "Deleted" (the record the button was loaded from).

#include <string>
#include <vector>

#include "editor/EditorPorts.h"
#include "editor/ToolbarLayout.h"

namespace lumi::editor {

struct PluginMenuEntry {
    std::string caption;  // the descriptive name
    std::string tag;      // the ProgID
};

class PluginMenu {
  public:
    const std::vector<PluginMenuEntry>& entries() const { return entries_; }

    void BuildPluginMenu(IPluginHost& host, Toolbar& hidden);

    // Removes "Transmit", "TransmitMultiple" and "GetInfo" from the hidden
    // toolbar when the current user lacks their privilege.
    static void RefreshToolbar(Toolbar& hidden, const PrivilegeCheck& allowed);

  private:
    std::vector<PluginMenuEntry> entries_;
};

// Adds the picture of every installed plug-in to the hidden toolbar's image
// list under its descriptive name (a name already used keeps the first
// picture) and sends "InitVariables" to the loaded counter and variables
// plug-ins.
void InitPlugins(IPluginHost& host, Toolbar& hidden);

// A menu caption with an access key no other entry of its menu has: "&"
// before the first free letter or digit that starts a word, else before any
// free one; an "&" of the caption itself shows as it stands ("&&"). `taken`
// holds the menu's keys in lower case and receives the new one. A caption
// without a free letter gets no key.
std::string WithAccessKey(const std::string& caption, std::string& taken);

}  // namespace lumi::editor
