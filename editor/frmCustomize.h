#pragma once

// "Customize Toolbar": the two lists of the toolbar customisation over
// CustomizeLists. It ends only through Close, Cancel or a confirmed Reset.

#include <QDialog>
#include <functional>
#include <string>

#include "editor/ToolbarCustomizer.h"

class QTreeWidget;

namespace lumi::editor {

class frmCustomize : public QDialog {
    Q_OBJECT

  public:
    // `picture` gives the small icon of an image key.
    frmCustomize(CustomizeLists& lists, std::function<QImage(const std::string&)> picture,
                 QWidget* parent = nullptr);

    // Shows the lists as they are now.
    void refresh();

  public slots:
    // Escape and the close box cancel, as Cancel does: nothing is applied.
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void act(const char* where, const std::function<void()>& handler);

    CustomizeLists& lists_;
    std::function<QImage(const std::string&)> picture_;
    QTreeWidget* ListView1_ = nullptr;
    QTreeWidget* ListView2_ = nullptr;
};

}  // namespace lumi::editor
