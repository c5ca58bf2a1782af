#pragma once

// The public face of the display information window "Display Information".
//
//   clsFrm_Get_Disp_Info info;
//   info.DispData(&displays);        // positioned on the display to query
//   info.UpdateDisplayData(true);    // a complete read updates the record
//   info.Show(1);                    // reads at once; returns when closed
//
// The caller keeps owning the display list; the class holds a reference
// only. With UpdateDisplayData set, a complete read copies what the display
// reported (size, type, switches, application name, frame size) into the
// current record and rewrites "Displays.dat" itself. Show without a DispData
// shows nothing. Every Show opens a fresh window and one read.

#include <functional>

namespace lumi {

class DisplayDatabaseClass;
class dlgGetDisplayInfo;

class clsFrm_Get_Disp_Info {
  public:
    void DispData(DisplayDatabaseClass* dData) { dDisplayDatabase = dData; }
    DisplayDatabaseClass* DispData() const { return dDisplayDatabase; }
    void UpdateDisplayData(bool b) { bUpdate = b; }
    bool UpdateDisplayData() const { return bUpdate; }
    // Shows the window modally whatever `modal` says (the callers pass 1).
    void Show(int modal);

    // Called with the window just before it is shown (tests drive it).
    std::function<void(dlgGetDisplayInfo&)> onShown;

  private:
    DisplayDatabaseClass* dDisplayDatabase = nullptr;
    bool bUpdate = false;
};

}  // namespace lumi
