#pragma once

// The display options dialog "Options - Settings": four pages over
// DisplayOptionsModel (display, brightness, connection) and
// GlobalSettingsModel (global settings). OK writes the record, "Displays.dat"
// and "LumicueLite.ini" (DisplayOptionsModel::SaveOptions; a file that cannot
// be written keeps the dialog open); Cancel writes nothing.

#include <QDialog>
#include <map>
#include <vector>

#include "dialogs/info/DisplayOptionsModel.h"
#include "dialogs/info/GlobalSettingsModel.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace lumi {

class DisplayDatabaseClass;
class nyxIPBox;
class nyxSimplePhone;

class frmOptions : public QDialog {
    Q_OBJECT
  public:
    // `devices`: the machine's communication devices (the serial devices
    // when not given).
    explicit frmOptions(DisplayDatabaseClass& disp, QWidget* parent = nullptr);
    frmOptions(DisplayDatabaseClass& disp, const std::vector<std::string>& devices,
               QWidget* parent = nullptr);
    ~frmOptions() override;

    bool Saved() const { return saved_; }
    const DisplayOptionsModel& model() const { return model_; }
    const GlobalSettingsModel& globalModel() const { return global_; }

    // A press at height y (in the connection page's coordinates) below a
    // connection frame's top chooses that frame's link, the lowest first.
    void SelectConnectionAt(int y);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    QWidget* buildDisplayPage();
    QWidget* buildBrightnessPage();
    QWidget* buildCommPage();
    QWidget* buildGlobalPage();
    QComboBox* combo(const char* name, OptList id);
    QRadioButton* option(const char* name, const char* text, std::function<void()> onClick);
    QGroupBox* frame(const char* name, const char* title, int help, int page);
    void refresh();
    void cmdOK_Click();
    void cmdMultipleIDS_Click();
    void defineCustomColour();
    bool delayCheck(QLineEdit* box);

    DisplayDatabaseClass& disp_;
    DisplayOptionsModel model_;
    GlobalSettingsModel global_;
    PageRights rights_;
    bool saved_ = false;
    bool refreshing_ = false;
    QLineEdit* stayBox_ = nullptr;

    QTabWidget* tabOptions_ = nullptr;
    std::map<OptList, QComboBox*> combos_;
    std::map<QObject*, std::pair<int, int>> helpOf_;  // frame -> page, text number
    QLineEdit *txtHeight_ = nullptr, *txtWidth_ = nullptr, *txtSocketPort_ = nullptr;
    QSpinBox *udHeight_ = nullptr, *udWidth_ = nullptr;
    QCheckBox* chkDisplaySupportColor_ = nullptr;
    QListWidget* lstMultipleIDS_ = nullptr;
    QRadioButton *optSwitchYes_, *optSwitchNo_, *optTempProbeYes_, *optTempProbeNo_;
    QRadioButton *optResetYes_, *optresetNo_, *optScrollSlow_, *optScrollMedium_, *optScrollFast_;
    QRadioButton *optDaylightSavingsOn_, *optDaylightSavingsOff_, *optLightSensorYes_,
        *optLightSensorNo_;
    QRadioButton *optModemConnect_, *optNetworkConnect_, *optDirectConnect_, *optNumericIP_,
        *optFQDN_;
    QWidget *picTempProbeAdjust_ = nullptr, *picLightSensor_ = nullptr;
    QLabel *lblTempExampleDisplayReads_ = nullptr, *lblTime_ = nullptr;
    QLabel *lblDisplayHelpInformation_ = nullptr, *lblBrightnessMoreInformation_ = nullptr,
           *lblAdvancedHelpInformation_ = nullptr;
    QGroupBox *fraDisplaySettings_, *fraBrightnessSettings_, *fraCommSettings_, *fraGlobalSettings_,
        *fraBrightnessSchedule_, *fraModemInfo_, *fraIPInformation_, *fraDirectConnectInfo_,
        *fraBroadcast_, *fraAutoPlay_, *fraAudio_;
    QTimeEdit *dtStart_[4] = {}, *dtStop_[4] = {};
    QPushButton* cmdConfigure_ = nullptr;
    nyxIPBox* ipBox_ = nullptr;
    nyxSimplePhone* phone_ = nullptr;
    QLineEdit *txtDelayMinimum_, *txtDelayMaximum_, *txtDelayStep_, *txtDefaultDelay_,
        *txtBroadcastTRDelay_;
    QCheckBox *chkChooseDisplaySignInfo_, *chkChooseDispTransmit_, *chkAutoPlay_, *chkAudioEnabled_;
    QRadioButton *optAVICropGraphic_, *optAVIStretchGraphic_, *optBMPCropGraphic_,
        *optBMPStretchGraphic_;
    QComboBox* cboDefColor_ = nullptr;
    QLineEdit* txtColorTest_ = nullptr;
    QTimer* tmrTimeUpdate_ = nullptr;
};

}  // namespace lumi
