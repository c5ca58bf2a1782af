#pragma once

// The Variable Selector: puts a variable's key ("VBL005") into the line the
// frame editor is editing.

#include <QDialog>
#include <memory>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

class QComboBox;

namespace lumi {

class WorkbookLinkHolder;

class dlgVarCmdInserter : public QDialog {
    Q_OBJECT

  public:
    explicit dlgVarCmdInserter(const VariableEdition& edition, QWidget* parent = nullptr);
    ~dlgVarCmdInserter() override;

    QObject* fFrm = nullptr;  // the frame editor to insert into

  private:
    void insert();
    void currentValue();

    std::unique_ptr<clsVariableAccess> store_;  // only reads
    std::unique_ptr<WorkbookLinkHolder> links_;
    QComboBox* cmbVars_ = nullptr;
};

}  // namespace lumi
