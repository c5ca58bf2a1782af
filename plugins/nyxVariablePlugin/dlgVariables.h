#pragma once

// "Variable Manager": edits one text and one cell variable at a time, switches
// variable files, builds a linked workbook and starts updates and audits.

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugins/nyxVariablePlugin/VariableManager.h"
#include "plugins/nyxVariablePlugin/clsVariableAccess.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTabWidget;

namespace lumi {

class WorkbookLinkHolder;
class dlgViewAllVar;

// The cell link a spreadsheet program puts on the clipboard, as text the
// link parser reads: its "Link" format (application, file URL, range) or
// its plain text; empty when there is none.
std::string ClipboardLinkText(const QMimeData* data);

class dlgVariables : public QDialog {
    Q_OBJECT

  public:
    explicit dlgVariables(const VariableEdition& edition, QWidget* parent = nullptr);
    ~dlgVariables() override;

    std::unique_ptr<clsVariableAccess> cVarInfo;

    // The multi-display chooser (names joined by ","); replaceable for tests.
    std::function<std::string()> chooseDisplays;

    // Sets the Edit menu's items for the data box of the tab in front.
    void ShowPopMenu();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Tab {
        QComboBox* list = nullptr;
        QTableWidget* grid = nullptr;
        QLineEdit* name = nullptr;
        QComboBox* color = nullptr;
        QComboBox* blink = nullptr;
        QComboBox* inverse = nullptr;
        QLineEdit* data = nullptr;
        QLineEdit* link = nullptr;
        QPushButton* linkButton = nullptr;
        QComboBox* maxLength = nullptr;
        std::unique_ptr<VariableTab> logic;
        UndoStack undo;
        bool reentry = false;
    };

    QWidget* buildTab(Tab& tab, const char* prefix, bool cell);
    void buildMenus();
    void load();
    void showVariable(Tab& tab, int16_t n);
    VariableFields fieldsOf(const Tab& tab) const;
    void choose(Tab& tab);
    void storeShown();
    void refresh();
    void linkButton(Tab& tab);
    std::string pasteLink();
    Tab& front();
    void pushUndo(Tab& tab);
    void undo();
    void cut();
    void copy();
    void paste();
    void deleteSelection();
    void selectAll();
    void viewEdit();
    void updateDisplay();
    void audit();
    void newOrLoad(bool isNew);
    void newConfiguration();
    void loadConfiguration();
    void saveConfiguration();
    void viewAll();
    void spreadsheet();
    void chooseVariables();
    void chooseDisplaysOnly();
    void settings();
    void done();
    void writeOptions();

    const VariableEdition& edition_;
    std::array<Tab, 2> tabs_;  // text, cell
    std::vector<std::unique_ptr<WorkbookLinkHolder>> holders_;
    QTabWidget* tabVars_ = nullptr;
    QRadioButton *optAll_ = nullptr, *optData_ = nullptr, *optAttributes_ = nullptr;
    QCheckBox* chkUpdateOnTransmit_ = nullptr;
    QMenu* mnuEdit_ = nullptr;
    QAction *mnuViewEdit_ = nullptr, *mnuUndo_ = nullptr, *mnuCut_ = nullptr, *mnuCopy_ = nullptr,
            *mnuPaste_ = nullptr, *mnuDelete_ = nullptr, *mnuSelectAll_ = nullptr;
    std::unique_ptr<dlgViewAllVar> viewAll_;
};

}  // namespace lumi
