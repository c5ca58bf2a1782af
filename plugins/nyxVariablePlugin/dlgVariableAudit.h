#pragma once

// The variable audit "Variable Audit": reads the chosen variables back from
// every node of the chosen displays into a coloured report.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "plugins/shared/RichReport.h"

class QPushButton;
class QTextEdit;

namespace lumi {

class nyxDispTrans;

// The audit without the window.
class VariableAuditRun : public QObject {
    Q_OBJECT

  public:
    enum Mode { DataAndAttributes, DataOnly, AttributesOnly };

    VariableAuditRun(const VariableEdition& edition, nyxDispTrans& control);

    std::vector<clsVarSetupInfo> cVarSPColl;
    Mode mode = DataAndAttributes;
    // The report's line count as its box shows it (wrapped lines counted);
    // unset: long entries get no extra line end.
    std::function<int()> lineCount;

    // Reads every chosen display (names joined by ","); returns when done.
    void Run(const std::string& displays);
    void Cancel() { cancel_ = true; }
    bool cancelled() const { return cancel_; }
    const plugins::RichReport& report() const { return report_; }

  signals:
    void appended(const plugins::RichReport::Run& run);

  private:
    void append(const std::string& text, RtfColor colour, int points = 10);
    void display(const std::string& name);
    bool readVariable(const clsVarSetupInfo& v);

    const VariableEdition& edition_;
    nyxDispTrans& control_;
    plugins::RichReport report_;
    bool cancel_ = false;
};

class dlgVariableAudit : public QDialog {
    Q_OBJECT

  public:
    // `chooseDisplays` answers display names joined by ","; by default the
    // multi-display chooser.
    explicit dlgVariableAudit(const VariableEdition& edition, QWidget* parent = nullptr,
                              std::function<std::string()> chooseDisplays = {});
    ~dlgVariableAudit() override;

    std::vector<clsVarSetupInfo> cVarSPColl;
    VariableAuditRun::Mode mode = VariableAuditRun::DataAndAttributes;

    VariableAuditRun& run() { return *run_; }
    bool finished() const { return finished_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void audit();

    std::function<std::string()> choose_;
    std::unique_ptr<nyxDispTrans> nyxDispTrans1_;
    std::unique_ptr<VariableAuditRun> run_;
    QTextEdit* rtxtAuditInfo_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    bool started_ = false;
    bool running_ = false;
    bool finished_ = false;
};

}  // namespace lumi
