#pragma once

// The public face of the display options dialog "Options - Settings".
//
//   clsFrm_Disp_Options opt;
//   opt.DispData(&displays);   // positioned on the record to edit
//   opt.Show(1);               // returns when the user closed the window
//
// The caller keeps owning the display list; the class holds a reference
// only. After OK the current record holds the edited values, "Displays.dat"
// has been rewritten from the whole list and "LumicueLite.ini" from the
// library's settings object (librarySettings()); after Cancel nothing is
// written (a custom colour defined meanwhile is kept in the registry). A
// LightSensorMaximum of 0 becomes 9 in the record as soon as the window opens.
// Show without a DispData shows nothing. Every Show opens a fresh window.

#include <functional>

namespace lumi {

class DisplayDatabaseClass;
class frmOptions;

class clsFrm_Disp_Options {
  public:
    void DispData(DisplayDatabaseClass* dData) { dDisplayDatabase = dData; }
    DisplayDatabaseClass* DispData() const { return dDisplayDatabase; }
    // Shows the window modally whatever `modal` says (the callers pass 1).
    void Show(int modal);
    // True when the last Show ended with OK (the record and files written).
    bool Saved() const { return saved; }

    // Called with the window just before it is shown (tests drive it).
    std::function<void(frmOptions&)> onShown;

  private:
    DisplayDatabaseClass* dDisplayDatabase = nullptr;
    bool saved = false;
};

}  // namespace lumi
