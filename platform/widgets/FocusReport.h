#pragma once

// A report of where the keyboard goes, for tests that drive a program through
// the window system: with LUMI_FOCUS_REPORT naming a file, every change of the
// active window, the focused control, its current cell or the open popup
// appends one line to it:
//   window=<active window> focus=<focused control> cell=<row>,<column> popup=<menu>
//   item=<the menu entry highlighted, spaces as _> owner=<the focused control's
//   window> at=<x>,<y> (the focused control's middle on the screen)
//   wid=<active window> ownerid=<the focused control's window> popupid=<menu>
// Names are object names (the class name where a control has none), "-" for
// nothing; rows and columns count from 0, "-" outside item views. The ids are
// the windows' window-system ids in decimal (as xdotool gives them), so that
// windows of one name (two message boxes) are told apart.

#include <QString>

class QApplication;

namespace lumi {

// Starts the report when LUMI_FOCUS_REPORT is set; does nothing otherwise.
void installFocusReport(QApplication& app);
// The line the report would write now.
QString focusReportLine();

}  // namespace lumi
