#pragma once

// The plug-in classes of the variables plug-in's two editions, and the
// pre-transmit update window they open before a playfile transmission.

#include <QDialog>
#include <QObject>
#include <memory>

#include "plugins/nyxVariablePlugin/clsVariableAccess.h"
#include "plugins/shared/PluginShell.h"

class QLabel;

namespace lumi {

class nyxDispTrans;
class nyxPluginMaster;
class WorkbookLinkHolder;

// Every variable of the edition, in number order (text variables first).
std::vector<clsVarSetupInfo> AllVariables(const VariableEdition& edition);

// Sends the attributes and then the data of every variable of the edition to
// the node the control addresses now, over its open link; shows "Updating",
// then "Successful" or "FAILED!", and closes itself. The user cannot close it.
class dlgTransmitVars : public QDialog {
    Q_OBJECT

  public:
    explicit dlgTransmitVars(const VariableEdition& edition, QWidget* parent = nullptr);
    ~dlgTransmitVars() override;

    // Shows the window modally and runs the update when it first shows.
    void UpdateVars(nyxDispTrans* bComm);
    // The update itself (no window needed); true when both sends succeeded.
    bool RunUpdate(nyxDispTrans* bComm);

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    const VariableEdition& edition_;
    QLabel* lblStatus_ = nullptr;
    nyxPluginMaster* nyxPluginMaster1_ = nullptr;
    std::unique_ptr<WorkbookLinkHolder> oleVarGrab_;
    nyxDispTrans* control_ = nullptr;
    bool started_ = false;
    bool done_ = false;
};

// nyxVariables and nyxXJQVariables: creating one registers the edition's
// display labels.
class VariablesPlugin : public plugins::PluginShell {
    Q_OBJECT

  public:
    explicit VariablesPlugin(plugins::ShellLibrary library);

    const VariableEdition& edition() const { return edition_; }

    // Shows the Variable Manager modally.
    void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override;
    void StartFrameFeature(QObject*& fMyFrm) override;
    void StartPreTransmit(QObject*& nyxObject, QObject*& pFile) override;
    Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                   bool& bGetStatus);

  private:
    const VariableEdition& edition_;
};

}  // namespace lumi
