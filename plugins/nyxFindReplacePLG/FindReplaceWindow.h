/*
 * Declares a modal dialog that joins its widgets to a search object and a frame text model it
 * owns, and a plug-in class that opens it from a document or a frame editor. The playfile is held
 * by the caller and must outlive the dialog.
 */
#pragma once

// The find-and-replace window over FindReplaceSearch, and the plug-in class.

#include <QDialog>
#include <QPointer>
#include <memory>

#include "pluginhost/PluginContract.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace lumi {

class FrameInfoClass;
class FrameTextModel;
class FrameTextView;
class FindReplaceSearch;

namespace findreplace {

inline const QString kProject = QStringLiteral("nyxFindReplacePLG");
inline constexpr const char* kDescription = "To find and replace text in your playfiles.";
const plugin::PluginTexts& pluginTexts();

class dlgPluginAccess : public QDialog {
  public:
    // Works on `playfile`; `document`, when given, hears of changed frames.
    dlgPluginAccess(FrameInfoClass& playfile, QObject* document, QWidget* parent = nullptr);
    ~dlgPluginAccess() override;

    FindReplaceSearch& search() { return *search_; }
    FrameTextModel& frames() { return *frames_; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void takeInput();
    void refresh();
    void placeFindBox(int tab);

    // Turns null by itself when the document is destroyed, so the change callback can test it.
    QPointer<QObject> document_;
    std::unique_ptr<FrameTextModel> frames_;
    // Points into *frames_; declared after it, so that it is destroyed first.
    std::unique_ptr<FindReplaceSearch> search_;
    QTabWidget* SSTab1_;
    QComboBox* cbFind_;
    QComboBox* cbReplace_;
    QPushButton* cmdFindNext_;
    QPushButton* cmdReplace_;
    QPushButton* cmdReplaceAll_;
    QPushButton* cmdMore_[2];
    QGroupBox* fraOption_;
    QCheckBox* chkWholeWords_;
    QCheckBox* chkMatchCase_;
    QComboBox* cmbFrame_;
    QLabel* lblSpellingInfo_;
    FrameTextView* txtLineText_;
    // One holder per tab for the single find box.
    QWidget* findSlot_[2];
    // Set at the first show; until then neither deactivation nor closing stores the layout.
    bool shown_ = false;
};

class nyxFindReplace : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxFindReplace();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return false; }
    // Called by name through Qt's meta-object, as it is no override.
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace findreplace
}  // namespace lumi
