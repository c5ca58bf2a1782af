#pragma once

// The restricted-words plug-in's windows: the scan window, the
// process-playfile window, the word-list window with its quick add, and the
// plug-in password prompt.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace lumi {
class FrameInfoClass;
}

namespace lumi::badword {

// The library's title (box titles) and the about box's description.
inline constexpr const char* kLibraryTitle = "nyxBadWordCheckerPLG";
inline constexpr const char* kDescription =
    "Remove bad or restricted words from playfiles before transmitting to a display.";
// The settings section of this plug-in's password.
inline constexpr const char* kPasswordSection = "BadWords";

// Scans as it is first shown, shows the count and closes itself 500 ms later.
class dlgBadWordStripper : public QDialog {
  public:
    explicit dlgBadWordStripper(QWidget* parent = nullptr);

    FrameInfoClass* obPFile = nullptr;
    const clsBadWordLibrary* obBadWords = nullptr;
    int16_t iTotalBadWords = 0;
    // The document whose rows are marked when their frame changes; may be null.
    QPointer<QObject> hostDocument;

    void StripWords();
    void StripCMDWords(std::string& sTemp);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void scanOnce();

    QLabel* lblInformation_;
    bool started_ = false;
};

class dlgPluginAccess : public QDialog {
  public:
    explicit dlgPluginAccess(QWidget* parent = nullptr);

    FrameInfoClass* obPFile = nullptr;
    QPointer<QObject> hostDocument;

    void cmdScan_Click();
    void mnuAccessControlPanel_Click();
};

class dlgBadWordInterface : public QDialog {
  public:
    explicit dlgBadWordInterface(QWidget* parent = nullptr);

    // Adds a non-empty word to the list box and the list.
    void AddWordToList(const std::string& word);
    const clsBadWordLibrary& library() const { return *library_; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FillWordList();
    void cmdAdd_Click();
    void cmdRemove_Click();
    void mnuQuickAdd_Click();

    std::unique_ptr<clsBadWordLibrary> library_;
    QListWidget* lstRestrictedWords_;
    QCheckBox* chkForceCheck_;
    bool consented_ = false;
    bool saved_ = false;
};

class dlgQuickEdit : public QDialog {
  public:
    explicit dlgQuickEdit(QWidget* parent = nullptr);
    bool bCancelled = true;
    QString words() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTextEdit* rtxtBadWords_;
    QPushButton* cmdCancel_;
};

// The plug-in password prompt of section "BadWords".
class frmLogin : public QDialog {
  public:
    explicit frmLogin(QWidget* parent = nullptr);
    bool LoginSucceeded = false;

  private:
    void cmdOK_Click();

    QLineEdit* txtPassword_;
};

}  // namespace lumi::badword
