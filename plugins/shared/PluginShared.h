#pragma once

// Services every plug-in library uses: its about box and the folder it was
// loaded from.

#include <string>

class QCloseEvent;
class QWidget;

namespace lumi::plugins {

// Shows the library's about box modally: caption "About " + title, "Version "
// with the suite's major and minor version, the description followed by the
// private-label company name.
void ShowLibraryAbout(const std::string& title, const std::string& description,
                      QWidget* parent = nullptr);

// A close asked from the window frame is refused with "Please choose Exit to
// leave this application."; true when the event was refused (a close the
// program asks for passes).
bool refuseFrameClose(QCloseEvent* event);

// The folder (with no trailing separator) of the loaded library or program
// that holds `address`; empty when it cannot be told.
std::string moduleFolderOf(const void* address);

}  // namespace lumi::plugins
