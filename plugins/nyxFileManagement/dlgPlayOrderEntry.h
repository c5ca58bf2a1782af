#pragma once

// "Play Order Entry Editor": file name, delay, appear effect with its loop
// count and disappear effect of one play-order entry, over
// PlayOrderEntryModel. Each effect list and its no-loop copy share a place.

#include <QDialog>

#include "plugins/nyxFileManagement/PlayOrderEntryModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;

namespace lumi {

class dlgPlayOrderEntry : public QDialog {
  public:
    dlgPlayOrderEntry(PlayOrderEntryEdit& edit, PlayOrderEntryModel::Limits limits,
                      QWidget* parent = nullptr);
    const PlayOrderEntryModel& model() const { return model_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void refresh();

    PlayOrderEntryModel model_;
    bool refreshing_ = false;
    QLineEdit* txtEntryName_;
    QComboBox *cmbDelay_, *cmbPrefix_, *cmbPrefixNoLoop_, *cmbSuffix_, *cmbSuffixNoLoop_;
    QLabel* lblLoopTimes_;
    QLineEdit* txtLoopTimes_;
    QStackedLayout *appear_, *disappear_;
};

}  // namespace lumi
