#pragma once

// "File Manager": the display's directory and play order side by side, the
// usage lines and the four-panel status bar, over FileManagerModel. The
// window hosts the transmission control that stays connected from Connect
// to Disconnect.

#include <QDialog>
#include <memory>

#include "plugins/nyxFileManagement/FileManagerModel.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class QTreeWidget;

namespace lumi {

class nyxDispTrans;

class dlgFileManager : public QDialog {
  public:
    // `services` replaces the window's own choosers and dialogs (tests).
    explicit dlgFileManager(QWidget* parent = nullptr);
    dlgFileManager(FileManagerModel::Services services, QWidget* parent);
    ~dlgFileManager() override;

    FileManagerModel& model() { return *model_; }
    nyxDispTrans& control() { return *nyxDispTrans_; }
    // The window's own services: the display chooser, the progress dialog,
    // the file chooser, the option and entry dialogs.
    FileManagerModel::Services windowServices();
    // Copies the model's state into the controls.
    void refresh();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void build();
    QAction* action(QMenu* menu, const char* name, const char* caption,
                    void (dlgFileManager::*slot)());
    void run(const char* where, const std::function<void()>& body);
    void syncSelection();
    QMimeData* dragData(QTreeWidget* from);
    void dropped(QTreeWidget* on, const QMimeData* data, const QPoint& at, bool shift);

    void connectDisplay();
    void disconnectDisplay();
    void upload();
    void deleteFile();
    void clearDirectory();
    void refreshDirectory();
    void viewLarge();
    void viewSmall();
    void viewList();
    void viewDetails();
    void playOrderEdit();
    void playOrderAdd();
    void playOrderDelete();
    void playOrderCut();
    void playOrderCopy();
    void playOrderPaste();
    void playOrderClear();
    void sendPlayOrder();
    void stopPlay();
    void restartPlay();
    void clearSign();
    void about();
    void updateMenus();

    std::unique_ptr<nyxDispTrans> nyxDispTrans_;
    std::unique_ptr<FileManagerModel> model_;
    bool refreshing_ = false;
    QMenuBar* menuBar_;
    QMenu *mnuDirOps_, *mnuPlayOrder_;
    QTreeWidget *lstvFiles_, *lstvPlayorder_;
    QLabel *lblDirInfo_, *lblPOInfo_;
    QLabel *panel1_, *panel2_, *panel3_, *panel4_;
};

}  // namespace lumi
