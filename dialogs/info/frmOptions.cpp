#include "dialogs/info/frmOptions.h"

namespace lumi {

frmOptions::frmOptions(DisplayDatabaseClass& disp, QWidget* parent) : QDialog(parent), disp_(disp) {
    setObjectName("frmOptions");
    setWindowTitle("Options - Settings");
}

}  // namespace lumi
