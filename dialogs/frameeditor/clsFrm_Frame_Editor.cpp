/*
 * Owns one editor window, made on first use by window(), and passes the caller's objects on to it;
 * each call here acts on that same window.
 */
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"

#include "dialogs/frameeditor/frmFrameEditor2.h"

namespace lumi {

clsFrm_Frame_Editor::clsFrm_Frame_Editor() = default;
// Defined here, where frmFrameEditor2 is a complete type, because the unique_ptr member needs that
// to delete the window.
clsFrm_Frame_Editor::~clsFrm_Frame_Editor() = default;

frmFrameEditor2& clsFrm_Frame_Editor::window() {
    if (!form_) form_ = std::make_unique<frmFrameEditor2>();
    return *form_;
}

void clsFrm_Frame_Editor::CurrentFrameInformation(FrameInfoClass* playfile) {
    window().setFrameInformation(playfile);
    window().MyForm_Load();
}

void clsFrm_Frame_Editor::FrameToBeginWith(int16_t frame) {
    window().state().FrameToBeginWith = frame;
}

void clsFrm_Frame_Editor::Show(int16_t modal) {
    if (modal == 1)
        window().exec();
    else
        window().show();
}

void clsFrm_Frame_Editor::DispData(DisplayDatabaseClass* displays) {
    window().setDisplayList(displays);
}

}  // namespace lumi
