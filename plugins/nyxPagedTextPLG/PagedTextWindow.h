#pragma once

// The paged-text editor window (dlgPluginAccess): the page view of display
// font line boxes, the frame list, the overview grid, the lists and menus
// over PagedTextEditor; and the plug-in class that attaches the saved file
// to a playfile frame.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "pluginhost/PluginContract.h"
#include "plugins/nyxPagedTextPLG/PagedTextEditor.h"

class QAction;
class QComboBox;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QStatusBar;
class QTableWidget;
class QVBoxLayout;

namespace lumi {

class DisplayDatabaseClass;
class nyxTextEntry;

namespace pagedtext {

inline const QString kProject = QStringLiteral("nyxPagedTextPLG");
const plugin::PluginTexts& pluginTexts();

class dlgPluginAccess : public QDialog {
    Q_OBJECT

  public:
    // The display database may be null: the first display of the display file.
    explicit dlgPluginAccess(DisplayDatabaseClass* obDisplayData, QWidget* parent = nullptr);
    ~dlgPluginAccess() override;

    clsPagedTextFile& obPageFile() { return *doc_; }
    PagedTextEditor& editor() { return editor_; }

    void LoadFile(const std::string& sFile = {});
    bool SaveFile(bool SaveAs = false);
    void InsertFrame();
    void DeleteFrame();
    void ShowFrame(int16_t& iFrame);
    void UpdateBoxPositions();
    void RefreshOverview();
    void SetViewMode(bool overview);
    // Exit: asks to save; hides the window unless a save was cancelled.
    void Exit();

    nyxTextEntry* box(int i) const;
    int boxCount() const { return static_cast<int>(boxes_.size()); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

  private:
    void buildLists();
    void showLists();
    void showCharactersUsed();
    void storeFrameLines(int16_t frame);
    void loadBoxes(int n);
    void boxKeyDown(int i, int16_t& keyCode);
    void boxKeyUp(int i, int16_t keyCode);
    void boxFocus();
    void setMagnification(int16_t m);

    std::unique_ptr<clsPagedTextFile> doc_;
    PagedTextEditor editor_;
    bool showing_ = false;
    bool syncing_ = false;
    bool cancelPress_ = false;

    QComboBox *cmbPrefix_, *cmbDelay_, *cmbFrameFont_;
    QRadioButton* opt_[2];
    QStackedWidget* picHolder_;
    QListWidget* lstFrames_;
    QWidget* picTextBoxes_;
    QTableWidget* gridOverview_;
    QStatusBar* sbStatus_;
    QAction *mnuViewOverView_, *mnuviewEdit_, *mnuSmall_, *mnuNormal_, *mnuLarge_;
    std::vector<nyxTextEntry*> boxes_;
    std::vector<QWidget*> panels_;
};

// Runs the editor on the display and file; the path last saved or loaded.
std::string RunPagedTextEditor(DisplayDatabaseClass* obDisplay, const std::string& sFile);

class nyxPAgedText : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxPAgedText();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace pagedtext
}  // namespace lumi
