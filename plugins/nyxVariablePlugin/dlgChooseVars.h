#pragma once

// The variable chooser "Variable Update - Choose Variables To Update": ticks
// per variable, ranges such as "1,3,5-12", the last confirmed choice kept in
// "Lumicue3"/"VariablePlugin"/"LastUsed".

#include <QDialog>
#include <string>
#include <vector>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lumi {

// The ticks of the chooser's rows (row n is variable n), without a window.
class VariableChoice {
  public:
    explicit VariableChoice(const VariableEdition& edition);

    int rows() const { return static_cast<int>(ticked_.size()); }
    bool ticked(int n) const { return ticked_.at(static_cast<size_t>(n - 1)); }
    void tick(int n, bool on) { ticked_.at(static_cast<size_t>(n - 1)) = on; }
    void all(bool on);
    void allTexts();
    void allCells();
    // Unticks everything, then ticks what the range text names.
    void range(const std::string& text);
    // The numbers of "LastUsed" ticked (others keep their state).
    void lastUsed();
    static std::string LastUsedSetting();

    // The ticked variables in ascending order; writes "LastUsed". Empty when
    // nothing is ticked ("You didn't select anything" was shown).
    std::vector<clsVarSetupInfo> build();

  private:
    const VariableEdition& edition_;
    std::vector<bool> ticked_;
};

class dlgChooseVars : public QDialog {
    Q_OBJECT

  public:
    explicit dlgChooseVars(QWidget* parent = nullptr);

    clsVariableAccess* oVars = nullptr;  // set first

    std::vector<clsVarSetupInfo> GetChosenVars();
    std::vector<clsVarSetupInfo> GetLastVars();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fill();
    void toList();
    void fromList();

    std::unique_ptr<VariableChoice> choice_;
    std::vector<clsVarSetupInfo> output_;
    QTreeWidget* lstvVarsToChoose_ = nullptr;
    QLineEdit* txtVarRange_ = nullptr;
    QPushButton* cmdLastUsed_ = nullptr;
    bool filled_ = false;
};

}  // namespace lumi
