#include "dialogs/info/dlgGetDisplayInfo.h"

namespace lumi {

dlgGetDisplayInfo::dlgGetDisplayInfo(DisplayDatabaseClass& disp, QWidget* parent)
    : QDialog(parent), disp_(disp) {
    setObjectName("dlgGetDisplayInfo");
    setWindowTitle("Display Information");
}

}  // namespace lumi
