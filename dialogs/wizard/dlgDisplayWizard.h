#pragma once

// The display setup wizard's window ("New Display Wizard"): nineteen pages in
// a stacked container, over WizardFields (the answers and their rules),
// WizardNavigator (the page order), DisplayProber (identification) and
// NewDisplayBuilder (what Finish saves). Its controls carry the names the
// tests find them by.

#include <QDialog>
#include <array>
#include <memory>
#include <string>

#include "dialogs/wizard/WizardFields.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QGroupBox;

namespace lumi {

class nyxDispTrans;
class nyxIPBox;
class nyxLANBoxFinder2;
class nyxSimplePhone;

namespace wizard {
class DisplayProber;
class NetworkScan;
}  // namespace wizard

class dlgDisplayWizard : public QDialog {
    Q_OBJECT
  public:
    // `devices`: the serial devices to list; by default this machine's.
    explicit dlgDisplayWizard(QWidget* parent = nullptr);
    dlgDisplayWizard(const std::vector<std::string>& devices, QWidget* parent);
    ~dlgDisplayWizard() override;

    bool Cancelled() const { return cancelled_; }
    int currentPage() const;
    wizard::WizardFields& fields() { return fields_; }
    nyxDispTrans& transmission() { return *trans_; }
    nyxLANBoxFinder2& finder() { return *finder_; }
    bool StopSearch() const;

    void ShowFrame(int theFrame);
    void Traverse(bool Forward);
    // Copies the answers into the controls.
    void sync();
    // Cancel (also Esc): closes the wizard as cancelled.
    void reject() override;

  protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The port box lost the focus for `reason`: its rule, and a wizard button
    // pressed meanwhile.
    void portBoxLeft(Qt::FocusReason reason);
    void build();
    void wire();
    QWidget* page(int n, const char* frameName, const char* caption, QGroupBox** frame = nullptr);
    void takeControlTexts();
    void cmdFinish_Click();
    void cmdBeginSearch_Click();
    void cmdIPSearch_Click();
    void cmdMultipleIDS_Click();
    void cmdConfigureModem_Click();
    void runSoftSwitchStep();
    void finishWindow(bool cancelled);
    void tick();

    wizard::WizardFields fields_;
    bool cancelled_ = false;
    bool activated_ = false;
    bool closing_ = false;
    bool searching_ = false;
    bool scanning_ = false;
    std::unique_ptr<nyxDispTrans> trans_;
    std::unique_ptr<wizard::DisplayProber> prober_;
    std::unique_ptr<wizard::NetworkScan> scan_;

    QLabel* lblDisplayWizardInfo_;
    QStackedWidget* tabDispWizard_;
    QPushButton *cmdCancelButton_, *cmdPrev_, *cmdNext_, *cmdFinish_;
    nyxLANBoxFinder2* finder_;
    QTimer* tmrTimeUpdate_;
    // Pages
    QRadioButton *optAttempToGetInfo_, *optEnterdataManually_;
    QLineEdit *txtWidth_, *txtHeight_, *txtZ2Width_, *txtZ2Height_;
    QCheckBox *chkDisplaySupportColor_, *chkDisplaySupportShades_;
    std::array<QComboBox*, wizard::kListCount> lists_{};
    QListWidget* lstMultipleIDS_;
    QRadioButton *optDaylightSavingsOn_, *optDaylightSavingsOff_;
    QRadioButton *optTempProbeYes_, *optTempProbeNo_;
    QGroupBox* fraTemperatureAdjust_;
    QLabel *lblTempExampleDisplayReads_, *lblTime_;
    QRadioButton *optScrollSlow_, *optScrollMedium_, *optScrollFast_;
    QRadioButton *optResetYes_, *optresetNo_;
    QRadioButton *optLightSensorYes_, *optLightSensorNo_;
    QGroupBox* fraBrightnessSchedule_;
    std::array<QDateTimeEdit*, 4> dtStart_{}, dtStop_{};
    QRadioButton *optModem_, *optDirectConnect_, *optLanConnect_;
    QWidget *picModemHolder_, *picPortHolder_;
    QLabel *lblNoModem_, *lblNoPortFound_;
    QPushButton* cmdConfigureModem_;
    nyxSimplePhone* nyxSimplePhone1_;
    nyxIPBox *nyxBaseIP_, *nyxIPBox_;
    QPushButton* cmdIPSearch_;
    QTreeWidget* lstIPMAC_;
    QLabel* lblWorkingIpSearch_;
    QRadioButton *optShowIP_, *optShowFQDN_;
    QLineEdit* txtSocketPort_;
    QCheckBox* chkIDontKnowMyPort_;
    QLabel *lblGetInfoDispID_, *lblDoYouKnowID_;
    QLineEdit* txtGetDispID_;
    QWidget* picDoYouKnowTheDisplayID_;
    QRadioButton *optGetInfoKnowIDYes_, *optGetInfoKnowIDNo_;
    QPushButton* cmdBeginSearch_;
    QProgressBar* prgDisplayIdentify_;
    QLabel *lblConnectionMethod_, *lblGetInfoStatus_, *lblSignIdFINISH_;
    QLineEdit *txtNameOfDisplay_, *txtTypeOfDisplay_;
    QCheckBox *chkDisplaySupportColorAuto_, *chkPCScheduler_;
};

// The wrapper the display chooser runs.
class clsFrm_Disp_Wiz {
  public:
    // Runs the wizard once; the wizard is usable only modally (1).
    void Show(std::int16_t modal);
    bool IsCancelled() const { return cancelled_; }

  private:
    bool cancelled_ = false;
};

}  // namespace lumi
