#pragma once

// The Plug-in Manager window, over PluginManagerModel.

#include <QDialog>

#include "pluginhost/PluginManagerModel.h"

class QLabel;
class QTreeWidget;

namespace lumi {

class dlgLoadPlugins : public QDialog {
    Q_OBJECT

  public:
    explicit dlgLoadPlugins(QWidget* parent = nullptr);

    PluginManagerModel& model() { return model_; }
    // Replaces the file-open dialog of "Install Plug-in" (tests).
    void setFileChooser(PluginManagerModel::FileChooser chooser) { chooser_ = std::move(chooser); }

  private:
    void showItems();

    PluginManagerModel model_;
    PluginManagerModel::FileChooser chooser_;
    QTreeWidget* lstvPlugins_;
    QLabel* lblFullDescription_;
    bool filling_ = false;
};

}  // namespace lumi
