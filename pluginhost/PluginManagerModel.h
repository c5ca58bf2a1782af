#pragma once

// The state and commands of the Plug-in Manager, below its window: the list
// of installed plug-ins with their status, the remembered item, the
// description, loading, unloading and installing. Messages go through MsgBox
// (caption "Plug-in Manager"); the file dialog through a chooser.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pluginhost/clsPluginInfo.h"

namespace lumi {

class PluginManagerModel {
  public:
    struct Item {
        std::string key;      // the plug-in's name (ProgID)
        std::string text;     // its descriptive name
        std::string iconKey;  // its descriptive name, the key of its small icon
        std::string status;   // "Loaded" or "Unloaded"
    };

    // Shows the file-open dialog (filter, title, starting folder); the chosen
    // file or nullopt when cancelled.
    using FileChooser = std::function<std::optional<std::string>(
        const std::string& filter, const std::string& title, const std::string& folder)>;

    // Remembers item 1 and refreshes with icons.
    void open();
    // Reads the installed plug-ins again; a list without entries leaves the
    // items as they were. With icons, the icon table is rebuilt.
    void refresh(bool withIcons);
    // The user clicked item `number` (1-based).
    void click(int number);
    // "Load Plug-in" / "Unload Plug-in".
    void setSelectedLoaded(bool load);
    // "Install Plug-in".
    void install(const FileChooser& chooser);

    const std::vector<Item>& items() const { return items_; }
    // The selected item (1-based), 0 when none.
    int selected() const { return selected_; }
    const std::string& description() const { return description_; }
    // The small icons: descriptive name -> built-in icon number.
    const std::map<std::string, int>& icons() const { return icons_; }

    // The folder the file dialog starts in: "PluginsPath" of section
    // "PluginCTL", by default the host library's folder and "/../plugins".
    static std::string pluginsPath();
    static constexpr const char* kFilter = "Plug-in Files (*.so *.SO *.dll *.DLL)";

  private:
    std::unique_ptr<clsPluginInfo> info_ = std::make_unique<clsPluginInfo>();
    std::vector<Item> items_;
    std::map<std::string, int> icons_;
    int remembered_ = 1;
    int selected_ = 0;
    std::string description_ = "Plug-in Description";
};

}  // namespace lumi
