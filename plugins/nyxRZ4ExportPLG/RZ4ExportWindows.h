#pragma once

// The card export wizard window over RZ4Wizard, and the plug-in class.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "pluginhost/PluginContract.h"
#include "plugins/nyxRZ4ExportPLG/RZ4Wizard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTextEdit;

namespace lumi {

class DisplayDatabaseClass;

namespace plugins {
class WizardNodeStrip;
}

namespace rz4 {

inline const QString kProject = QStringLiteral("nyxRZ4ExportPLG");
inline constexpr const char* kDescription =
    "Export playfiles to RZ4 Display via Compact Flash Card.";
const plugin::PluginTexts& pluginTexts();

// A playfile's listing in a box that fills the window.
class frmPFOverview : public QDialog {
  public:
    frmPFOverview(FrameInfoClass& playfile, const QString& title, QWidget* parent = nullptr);
};

class dlgRZ4ExportWizard : public QDialog {
  public:
    explicit dlgRZ4ExportWizard(QWidget* parent = nullptr);
    ~dlgRZ4ExportWizard() override;

    bool bCancelled = false;
    RZ4Wizard& wizard() { return wizard_; }
    DisplayDatabaseClass& displays() { return *obDispDB_; }
    // The document's playfile and its current display (kept only when of the family).
    void InitFrames(FrameInfoClass* playfile, const std::string& currentDisplay);

    // Replace the new/open playfile dialog and the display chooser (tests).
    static void setPlayfileChooser(std::function<std::string()> chooser);
    static void setDisplayChooser(std::function<std::string()> chooser);

  private:
    void refresh();
    void RunBuild();
    void AppendBuildInfo(const std::string& s);
    void cmdFourth_Click();

    RZ4Wizard wizard_;
    std::shared_ptr<DisplayDatabaseClass> obDispDB_;
    plugins::WizardNodeStrip* nodes_;
    QStackedWidget* pages_;
    int shownPage_ = 0;  // the page the focus was placed on
    QRadioButton *optCurrentPlayfile_, *optExistingPlayfile_;
    QLineEdit* txtPlayfile_;
    QRadioButton *optCurrentDisplay_, *optOtherDisplay_;
    QLabel *lblCurrentDisplay_, *lblOtherDisplay_;
    QComboBox* drvDrive_;
    QLineEdit* dirFolder_;
    QPushButton* cmdBrowseFolder_;
    QPushButton* lblViewSavedDetails_;
    QCheckBox* chkDefaultFolders_;
    QTextEdit* rtbBuildLog_;
    QPushButton *cmdCancel_, *cmdBack_, *cmdNext_, *cmdFinish_;
};

class nyxRZ4Export : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxRZ4Export();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace rz4
}  // namespace lumi
