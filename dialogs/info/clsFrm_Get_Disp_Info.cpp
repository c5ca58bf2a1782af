/*
 * Opens the information window modally on the caller's display list, passing the update flag on
 * before the window is shown.
 */
#include "dialogs/info/clsFrm_Get_Disp_Info.h"

#include "dialogs/DialogsLibrary.h"
#include "dialogs/info/dlgGetDisplayInfo.h"

namespace lumi {

void clsFrm_Get_Disp_Info::Show(int /*modal*/) {
    if (!dDisplayDatabase) return;
    Startup();
    dlgGetDisplayInfo w(*dDisplayDatabase);
    w.UpdateDisplayData = bUpdate;
    if (onShown) onShown(w);
    w.exec();
}

}  // namespace lumi
