#pragma once

// The pack-and-go wizard (dlgPacker), its status window (dlgCopyPF), the
// wizards' strip of navigation nodes, and the plug-in class.

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "pluginhost/PluginContract.h"
#include "plugins/nyxPackAndGo/PackAndGo.h"
#include "plugins/shared/WizardNodeStrip.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lumi::packgo {

inline const QString kProject = QStringLiteral("nyxPackAndGo");
inline constexpr const char* kDescription =
    "Move playfiles to another PC or save for archival purposes";
const plugin::PluginTexts& pluginTexts();

class dlgCopyPF : public QDialog {
  public:
    explicit dlgCopyPF(QWidget* parent = nullptr);
    // Copies with the status shown; the result is the copy's.
    bool CopyPlayfileToLocation(const std::string& sPFName, const std::string& sPath);

  private:
    QLabel* lblStatus_;
};

class dlgPacker : public QDialog {
  public:
    explicit dlgPacker(QWidget* parent = nullptr);

    PackWizard& wizard() { return wizard_; }
    // Replaces the new/open playfile dialog (tests): the chosen file or "".
    static void setPlayfileChooser(std::function<std::string()> chooser);

  private:
    void refresh();
    void cmdFinish_Click();
    void cmdBrowsePlayfile_Click();
    void cmdBrowseDestination_Click();

    PackWizard wizard_;
    plugins::WizardNodeStrip* nodes_;
    QStackedWidget* pages_;
    int shownPage_ = 0;  // the page the focus was placed on
    QLineEdit* txtPlayfile_;
    QLineEdit* txtDestination_;
    QRadioButton* optFloppy_;
    QRadioButton* optChoose_;
    QLabel* lblNeeded_;
    QLabel* lblAvailable_;
    QLabel* lblCopyLine_;
    QPushButton *cmdBack_, *cmdNext_, *cmdFinish_;
};

class nyxPackAndGoUtil : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxPackAndGoUtil();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace lumi::packgo
