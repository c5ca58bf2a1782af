#pragma once

// The small windows around the Variable Manager: the variable editor
// ("Variable Viewer"), "View All Variables" and "Variable Update Settings".

#include <QDialog>
#include <memory>
#include <string>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

class QLineEdit;
class QLabel;
class QRadioButton;
class QTextEdit;
class QTreeWidget;

namespace lumi {

class dlgVarEdit : public QDialog {
    Q_OBJECT

  public:
    explicit dlgVarEdit(QWidget* parent = nullptr);

    // Loads rich or plain text; black characters turn red, the whole text
    // Terminal 14; the text is remembered as the starting text.
    void SetText(const std::string& sRTF);
    // The plain text after "OK", else the starting text.
    std::string GetText() const { return result_; }
    void SetMaxLength(int16_t iLength) { maxLength_ = iLength; }
    void EnableEdit(bool iEnable);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    void limit();

    QTextEdit* rtbVar_ = nullptr;
    std::string start_;
    std::string result_;
    int maxLength_ = 32767;
};

// The public editor class: each member forwards to its own window.
class clsFrm_Var_Editor {
  public:
    clsFrm_Var_Editor();
    ~clsFrm_Var_Editor();
    void SetText(const std::string& sRTF);
    std::string GetText();
    // 1 shows the window modally.
    void Show(int16_t iMode);
    void SetMaxLength(int16_t iLength);
    void EnableEdit(bool iEnable);
    dlgVarEdit& window();

  private:
    std::unique_ptr<dlgVarEdit> window_;
};

class dlgViewAllVar : public QDialog {
    Q_OBJECT

  public:
    explicit dlgViewAllVar(QWidget* parent = nullptr);

    clsVariableAccess* store = nullptr;           // the Manager's store
    VariableLinkHolder* OLEVarGrabber = nullptr;  // reads linked values

    // Refills the list from the store.
    void SetVar();

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QTreeWidget* lstvVars_ = nullptr;
    QLabel* lblUpdating_ = nullptr;
};

class frmVariableSettings : public QDialog {
    Q_OBJECT

  public:
    explicit frmVariableSettings(QWidget* parent = nullptr);

  private:
    void ok();

    QRadioButton *optNoDelay_, *optDelay_, *optLastVars_, *optPromptVars_;
    QRadioButton* optDisplay_[3];
    QLineEdit *txtHours_, *txtMinutes_, *txtSeconds_;
};

}  // namespace lumi
