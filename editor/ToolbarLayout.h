#pragma once

// The stored toolbar layouts (per user: "Software\Microsoft\Lumicue3\Toolbar"
// and "...\ToolbarDefault", one subkey "ButtonNN" per button) and the two
// toolbars they rebuild. Loading keeps both toolbars in step: an entry that
// one toolbar cannot take (a picture its image list lacks) is left off both.

#include <functional>
#include <string>

#include "editor/Toolbar.h"

namespace lumi::editor {

// A silent privilege check: true when the current user holds the privilege.
using PrivilegeCheck = std::function<bool(int privilege)>;

inline constexpr const char* kUserLayoutKey = "Software\\Microsoft\\Lumicue3\\Toolbar";
inline constexpr const char* kDefaultLayoutKey = "Software\\Microsoft\\Lumicue3\\ToolbarDefault";

// "Button" + the 1-based position in at least two digits.
std::string buttonSubkey(int position);

class ToolbarLayout {
  public:
    ToolbarLayout();

    Toolbar& hidden() { return hidden_; }  // tbToolBar
    const Toolbar& hidden() const { return hidden_; }
    Toolbar& visible() { return visible_; }  // newtool
    const Toolbar& visible() const { return visible_; }

    // Writes the hidden toolbar's buttons as the default layout or the user
    // layout. The user layout loses the records of a longer earlier layout
    // and ends with the list-mode record.
    void SaveToolbarLayout(bool bDefault);
    // Writes the default layout when none is stored.
    void CreateDefaultToolbarLayout();
    // Rebuilds both toolbars from the default or the user layout. An empty
    // layout writes the default layout instead and leaves the toolbars.
    void LoadToolbarLayout(bool bDefault, const PrivilegeCheck& allowed);

  private:
    Toolbar hidden_;
    Toolbar visible_;
};

}  // namespace lumi::editor
