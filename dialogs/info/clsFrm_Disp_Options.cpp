/*
 * Runs one options window per Show; the saved flag is reset first, so an early return reports
 * false.
 */
#include "dialogs/info/clsFrm_Disp_Options.h"

#include "dialogs/DialogsLibrary.h"
#include "dialogs/info/frmOptions.h"

namespace lumi {

void clsFrm_Disp_Options::Show(int /*modal*/) {
    saved = false;
    if (!dDisplayDatabase) return;
    Startup();
    frmOptions w(*dDisplayDatabase);
    if (onShown) onShown(w);
    w.exec();
    saved = w.Saved();
}

}  // namespace lumi
