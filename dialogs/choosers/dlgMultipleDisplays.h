/*
 * Declares the windows for choosing several displays and the small class that callers use to run
 * them. A caller sets the display list and, if wanted, a start list, then calls one of the four
 * getters, which blocks until the window closes and returns the chosen list as a string.
 */
#pragma once

// The multiple-display chooser "Choose A Display To Transmit To!" over
// MultiDisplayChooser, its group-naming window dlgPreDefinedLocation, and the
// public class clsGetMultipleDisplays with its four choosing methods.

#include <QDialog>
#include <memory>
#include <string>

#include "dialogs/choosers/MultiDisplayChooser.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumi {

// Used for one naming: run exec, then read GetName and DisplayCount.
class dlgPreDefinedLocation : public QDialog {
    Q_OBJECT
  public:
    explicit dlgPreDefinedLocation(QWidget* parent = nullptr);
    std::string GetName() const;
    // The count stored under the name at the last press of OK; 0 if OK was never pressed.
    int16_t DisplayCount() const { return count_; }
    void reject() override;  // Cancel, Esc and the close box: no name

  private:
    void OKButton_Click();
    QLineEdit* txtName_;
    int16_t count_ = 0;
};

// Load the list, then call one of the two getters. The widgets only mirror chooser_.
class dlgMultipleDisplays : public QDialog {
    Q_OBJECT
  public:
    dlgMultipleDisplays(std::shared_ptr<DisplayDatabaseClass> list, std::string startDisplays,
                        QWidget* parent = nullptr);
    ~dlgMultipleDisplays() override;
    void LoadDisplayList(bool bRZ4Only, bool bNORZ4);
    std::string GetDisplaysToTransmitTo();
    std::string GetDisplaysToTransmitToNoGroup();
    // The comma list OK built; empty after Cancel or the close box.
    const std::string& result() const { return result_; }
    void reject() override;  // Cancel and Esc

  protected:
    void closeEvent(QCloseEvent* e) override;

  private:
    void build();
    void refresh();
    void saveLayout();
    void OKButton_Click();
    void groupsPopup(const QPoint& pos);
    void groupLabelEdited(QTreeWidgetItem* item, int column);

    MultiDisplayChooser chooser_;
    std::string result_;
    // Tells reject that the close box was used, so the column layout is not saved.
    bool byCloseBox_ = false;
    // The group row whose label is being edited, null otherwise. The list owns the item.
    QTreeWidgetItem* renaming_ = nullptr;
    QTabWidget* tabMultipleDisplays_;
    QTreeWidget *lstvDisplays_, *lstvPreDefined_;
    QPushButton *cmdSelectAll_, *cmdUnselectAll_, *cmdSaveAsPreDefined_, *OKButton_, *CancelButton_;
    QLabel* lblSelected_;
    QMenu* mnuGroups_;
};

// Keeps the list and the start string between calls; the window lives only as long as one call.
class clsGetMultipleDisplays {
  public:
    std::shared_ptr<DisplayDatabaseClass> obDisplayList() const { return list_; }
    void obDisplayList(std::shared_ptr<DisplayDatabaseClass> list) { list_ = std::move(list); }
    std::string GetMultipleDisplays() { return GetMultipleDisplaysByMode(MultiMode::All); }
    std::string GetMultipleDisplaysNoGroup() {
        return GetMultipleDisplaysByMode(MultiMode::NoGroup);
    }
    std::string GetMultipleDisplayRZ4() { return GetMultipleDisplaysByMode(MultiMode::RZ4Only); }
    std::string GetMultipleDisplaysNoGroupNoRZ4() {
        return GetMultipleDisplaysByMode(MultiMode::NoGroupNoRZ4);
    }
    // Takes effect at the next getter, which passes the string to a new window.
    void SetDisplayStartList(const std::string& sData) { start_ = sData; }

  private:
    std::string GetMultipleDisplaysByMode(MultiMode mode);
    std::shared_ptr<DisplayDatabaseClass> list_;
    std::string start_;
};

}  // namespace lumi
