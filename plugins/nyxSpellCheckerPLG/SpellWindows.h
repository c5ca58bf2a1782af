#pragma once

// The spelling windows: the frame window with its menus, the check dialog
// that asks about each unknown word, the options dialog; and the plug-in class.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>

#include "pluginhost/PluginContract.h"
#include "plugins/nyxSpellCheckerPLG/SpellChecker.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace lumi {

class FrameInfoClass;
class FrameTextModel;
class FrameTextView;

namespace spelling {

inline const QString kProject = QStringLiteral("nyxSpellCheckerPLG");
inline constexpr const char* kTitle = "nyxSpellCheckerPLG";
const plugin::PluginTexts& pluginTexts();
// The folder of the dictionaries: the module's own (set when it loads).
void setLibraryFolder(const std::string& folder);
const std::string& libraryFolder();

class dlgOptions : public QDialog {
  public:
    explicit dlgOptions(clsSpellChkSettings* settings, QWidget* parent = nullptr);
    clsSpellChkSettings* obMySettings;

  private:
    void SaveOptions();
    QCheckBox* chkIgnoreNumbers_;
    QCheckBox* chkMixedCase_;
    QCheckBox* chkIgnoreUpperCase_;
};

// Asks about one unknown word.
class dlgSpellCheck : public QDialog {
  public:
    dlgSpellCheck(const std::string& word, const std::vector<std::string>& suggestions,
                  std::function<void()> options, QWidget* parent = nullptr);
    SpellAnswer answer;

  private:
    void finish(SpellAnswer::Action action);
    QLineEdit* txtChangeTo_;
    QListWidget* lstSuggestions_;
};

class dlgPluginAccess : public QDialog {
  public:
    dlgPluginAccess(FrameInfoClass& playfile, QObject* document, QWidget* parent = nullptr);
    ~dlgPluginAccess() override;

    void mnuToolsBeginSpellCheck_Click();
    void ShowOptions();
    // "&Exit And Save": the shown frame is written back, then the window closes.
    void mnuExit_Click();

    FrameTextModel& frames() { return *frames_; }
    const clsSpellChkSettings& settings() const { return obSettings_; }

  private:
    void refresh();
    void ApplySpellSettings() {}

    QPointer<QObject> document_;
    std::unique_ptr<FrameTextModel> frames_;
    clsSpellChkSettings obSettings_;
    QComboBox* cmbFrame_;
    QLabel* lblSpellingInfo_;
    FrameTextView* txtLineText_;
};

class nyxSpellChecker : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxSpellChecker();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return true; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace spelling
}  // namespace lumi
