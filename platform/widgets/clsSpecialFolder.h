#pragma once

// The folder-browse dialog: the user chooses one existing folder.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace lumi {

class clsSpecialFolder {
  public:
    // The folder selected when the dialog opens ("" for none; a folder that
    // does not exist leaves the dialog's own choice). Either separator.
    std::string StartPath;
    // The instruction shown with the dialog.
    std::string DlgCaption;

    // Shows the modal dialog owned by `ownerWindow` (may be null) and returns
    // the chosen folder's full path (no trailing '/' except for the root);
    // "" when cancelled or when anything fails.
    std::string GetDirectory(QWidget* ownerWindow) const;

    // Replaces the dialog (tests): gets the owner, the caption and the start
    // folder as found on this system ("" for none), and returns the chosen
    // folder or nullopt when cancelled. An empty chooser restores the dialog.
    using Chooser = std::function<std::optional<std::string>(
        QWidget* owner, const std::string& caption, const std::string& startPath)>;
    static void setChooser(Chooser chooser);
};

}  // namespace lumi
