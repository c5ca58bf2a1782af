#pragma once

// The message maker wizard window: a navigation tree on the left, one panel
// per page, the buttons along the bottom; thin over MessageMakerWizard.

#include <QDialog>
#include <QStringList>
#include <memory>
#include <string>
#include <tuple>

#include "messagemaker/loader/MessageMakerWizard.h"

class QCheckBox;
class QMouseEvent;
class QPixmap;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace lumi {

class DisplayDatabaseClass;
class nyxPluginMaster;
class nyxTextEntry;

namespace mm {
class NavigationTree;
}

// "Template Overview": the template's command descriptions and "Close".
class dlgTemplateOverview : public QDialog {
  public:
    explicit dlgTemplateOverview(const QStringList& rows, QWidget* parent = nullptr);
};

// The template's picture, large and borderless; a click closes it.
class dlgShowTemplatePicture : public QDialog {
  public:
    dlgShowTemplatePicture(const QPixmap& picture, QWidget* owner = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class dlgMessageM : public QDialog {
    Q_OBJECT

  public:
    explicit dlgMessageM(QWidget* parent = nullptr);
    ~dlgMessageM() override;

    void SetDispInfo(DisplayDatabaseClass* sDispInfo);
    void SetCMDFile(const std::string& sCMDFile);
    const std::string& sOutputName() const { return logic_->sOutputName(); }
    mm::MessageMakerWizard& logic() { return *logic_; }

    // Asks the navigation tree for a page (tests, the tree's clicks).
    void requestPage(int page);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void reactivate();
    void refresh();
    void chooseDisplay();
    void changeDirectory();
    void chooseBitmap();
    void saveAs();
    void finish();
    void specialCharacters();
    std::string cleanText(const std::string& text);

    std::unique_ptr<mm::MessageMakerWizard> logic_;
    nyxPluginMaster* host_ = nullptr;
    bool refreshing_ = false;
    bool activated_ = false;
    // The page, panel and item the focus was last placed for.
    std::tuple<int, int, int> focusedFor_{-1, -1, -1};
    // The list's current item was chosen during this mouse press.
    QListWidgetItem* chosenOnPress_ = nullptr;
    void placeFocus(int panel);
    mm::NavigationTree* tree_;
    QStackedWidget* panels_;
    QCheckBox *chkSkip_, *chkAutoName_;
    QLabel *lblDisplayChosen_, *imgTemplate_, *lblCurrentTemplate_, *lblScrollingBMP_, *imgPreview_,
        *lblPictureSize_, *lblLimit_, *lblTextType_, *imgTextTemplate_, *lblAutoNameLine_;
    QLabel* lblNoTemplates_ = nullptr;
    QListWidget *lstTemplates_, *lstSpecial_;
    QPushButton *cmdChooseDisplay_, *cmdChangeDirectory_, *cmdChooseBitmap_, *cmdSpecial_,
        *cmdSaveAs_, *cmdDetails_, *cmdAbout_, *cmdCancel_, *cmdBack_, *cmdNext_, *cmdFinish_;
    QRadioButton *optCrop_, *optStretch_;
    QLineEdit* txtOutputName_;
    nyxTextEntry* nyxTextEntry1_;
};

}  // namespace lumi
