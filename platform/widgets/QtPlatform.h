#pragma once

// The window side of the platform layer. A windowed program calls
// installQtPlatform() once after creating its QApplication: message and input
// boxes then show as Qt dialogs with the exact texts and titles, and waits
// (doEvents, waitUntil) keep the windows alive.

#include <QMessageBox>
#include <optional>
#include <string>

#include "platform/MessageBox.h"

namespace lumi {

// Installs QtMessageBoxes as the message box handler and an idle hook that
// processes pending events (for at most a few milliseconds per call).
void installQtPlatform();

// Shows MsgBox and InputBox as modal Qt dialogs owned by the active window.
// Called on another thread, the dialog shows on the window thread while the
// caller waits; without a QApplication the boxes are logged (headless).
class QtMessageBoxes : public MessageBoxHandler {
  public:
    int msgBox(const std::string& prompt, int style, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

    // Gives `box` the text, title, icon, buttons and default button of a
    // MsgBox style (the runtime's button sets, icons and vbDefaultButton1..3).
    static void configure(QMessageBox& box, const std::string& prompt, int style,
                          const std::string& title);
    // The MsgBox answer for a pressed button (vbCancel for a closed box).
    static int answerOf(int standardButton);
};

}  // namespace lumi
