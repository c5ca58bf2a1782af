#pragma once

// "Auto Configure Spreadsheet": writes the built-in workbook template and
// links every variable to its own value cell in it.

#include <QDialog>
#include <string>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

class QLineEdit;

namespace lumi {

// The bytes of the built-in template workbook (an .xlsx file).
std::string VariablesTemplate();

// Writes the template byte for byte to `workbook` (replacing a file there);
// only then loads `variableFile` into the store and links variable n to
// "<workbook>!Variables!R<n+1>C2". False with the reason in *error when the
// workbook cannot be written: the store then keeps its file and links.
[[nodiscard]] bool ConfigureSpreadsheet(clsVariableAccess& store, const std::string& variableFile,
                                        const std::string& workbook, std::string* error);

class dlgAddSpreadSheet : public QDialog {
    Q_OBJECT

  public:
    explicit dlgAddSpreadSheet(QWidget* parent = nullptr);

    // Shows the window modally and, unless cancelled, configures `CVars`.
    void AutoConfigureSpreadSheet(clsVariableAccess& CVars);
    // True after Cancel, Escape or the close box.
    bool Cancelled() const { return cancelled_; }

  private:
    void browse(QLineEdit* box, const char* title, const char* filter);
    void create();

    QLineEdit* txtVarFile_ = nullptr;
    QLineEdit* txtSpreadSheet_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace lumi
