#pragma once

// The picture-list conversion wizard (dlgRavelinConverter), the insertion of
// a built movie into a document, and the plug-in class.

#include <QDialog>
#include <functional>
#include <string>

#include "pluginhost/PluginContract.h"
#include "plugins/nyxRavelinFileImporter/clsRavelinConv.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lumi {

namespace plugins {
class WizardNodeStrip;
}

namespace ravelin {

inline const QString kProject = QStringLiteral("nyxRavelinFileImporter");
inline constexpr const char* kDescription =
    "Convert Ravelin project into AVI file for use in Lumicue";
const plugin::PluginTexts& pluginTexts();

// Adds a graphic frame showing the movie to the document at its selected
// row: false, with nothing changed, when the document refuses a new frame.
bool InsertMovieIntoDocument(QObject* document, const std::string& movie, int16_t rate);

class dlgRavelinConverter : public QDialog {
  public:
    explicit dlgRavelinConverter(QWidget* parent = nullptr);

    // The movie the last Finish built; empty otherwise.
    std::string sNewAVICreated;
    int16_t frameRate() const { return rate_; }

    // Replaces the open-file and folder choosers (tests): the chosen path or "".
    static void setFileChooser(std::function<std::string(bool ravelin)> chooser);

  private:
    bool IsPageComplete(int n) const;
    void refresh();
    void cmdFinish_Click();

    clsRavelinConv conv_;
    int page_ = 1;
    int16_t rate_ = 10;
    int32_t neededKB_ = 0;
    int32_t freeKB_ = 0;
    plugins::WizardNodeStrip* nodes_;
    QStackedWidget* pages_;
    int shownPage_ = 0;  // the page the focus was placed on
    QRadioButton *optToAVI_, *optToRVA_;
    QLineEdit *txtFile_, *txtFolder_, *txtFrameRate_;
    QLabel *lblNeeded_, *lblAvailable_, *lblFinishLine_;
    QPushButton *cmdBack_, *cmdNext_, *cmdFinish_;
};

class nyxRavelinImp : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxRavelinImp();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
    Q_INVOKABLE void TestMode() {}
};

}  // namespace ravelin
}  // namespace lumi
