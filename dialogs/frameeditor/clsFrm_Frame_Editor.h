#pragma once

// The frame editor's public wrapper: the document window sets the display
// list, the first frame and its playfile, then shows the editor modally. Every
// edit goes into the caller's own playfile object.

#include <cstdint>
#include <memory>

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;
class frmFrameEditor2;

class clsFrm_Frame_Editor {
  public:
    clsFrm_Frame_Editor();
    ~clsFrm_Frame_Editor();
    clsFrm_Frame_Editor(const clsFrm_Frame_Editor&) = delete;
    clsFrm_Frame_Editor& operator=(const clsFrm_Frame_Editor&) = delete;

    // Prepares the window on the playfile (not copied; it must outlive the
    // wrapper's use). DispData and FrameToBeginWith must be set before.
    void CurrentFrameInformation(FrameInfoClass* playfile);
    void FrameToBeginWith(int16_t frame);
    // Shows the window; 1 returns when it has closed.
    void Show(int16_t modal);
    void IsFrameEffects(bool) {}
    // The display list positioned on the target display (not owned).
    void DispData(DisplayDatabaseClass* displays);

    frmFrameEditor2& window();

  private:
    std::unique_ptr<frmFrameEditor2> form_;
};

}  // namespace lumi
