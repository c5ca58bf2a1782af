#pragma once

// "LumiCue Display Emulator": plays a playfile dot for dot as one display
// shows it, sized to the display's picture, with the speed, magnification
// and loop choices kept in the settings and the caller's frame grid
// following the play.

#include <QDialog>
#include <memory>

#include "dialogs/transmit/EmulatorModel.h"

class QAction;
class QLabel;
class QMenuBar;
class QTableWidget;
class QToolBar;

namespace lumi {

class FrameInfoClass;
class kvPreviewControl4_2;

// A table widget as the emulator's frame grid (row n is frame n).
class TableFrameGrid : public IFrameGrid {
  public:
    explicit TableFrameGrid(QTableWidget& table) : t_(table) {}
    int Rows() const override;
    void Row(int r) override { row_ = r; }
    void RowSel(int r) override;
    void Col(int c) override { col_ = c; }
    void ColSel(int c) override;
    int RowPos(int r) const override;
    int RowHeight(int r) const override;
    int Height() const override;
    int TopRow() const override;
    void TopRow(int r) override;
    void Refresh() override;

  private:
    QTableWidget& t_;
    int row_ = 1, col_ = 0, rowSel_ = 1, colSel_ = 0;
};

class dlgPreview : public QDialog {
    Q_OBJECT
  public:
    explicit dlgPreview(QWidget* parent = nullptr);
    ~dlgPreview() override;

    std::int16_t OriginalStartFrame = 0;

    // Each opens the window modally; false when the display or file is not
    // valid (a message says so and no window opens).
    bool ShowPreview(const std::string& DisplayName, const std::string& sFrameFile,
                     IFrameGrid* gGrid);
    bool ShowPreviewByObject(const std::string& DisplayName, FrameInfoClass& objFrameFile,
                             IFrameGrid* myGrid = nullptr);
    // Prepares as the openings do, without showing (screenshots, tests).
    bool Prepare(const std::string& DisplayName, FrameInfoClass* object, const std::string& file,
                 IFrameGrid* grid);

    void DoPlay();
    void DoPause();
    void DoStop();
    void ChooseSpeed(int n);
    void ChooseMagnification(int n);
    void ToggleLoop();
    kvPreviewControl4_2& preview() { return *nyxPreviewControl_; }
    bool playing() const { return bPlaying_; }
    // Plays as soon as the window is activated (off for screenshots).
    bool playOnActivation = true;

  protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void loadOnce();
    void UpdateMenus();
    void placeOnOwner();
    void onDisplaySize(float tWidth, float tHeight);
    void exitWindow();
    void layoutControls();

    bool loaded_ = false;
    bool bPlaying_ = false;
    int iSpeedChoice_ = 3;
    int iMagnificationChoice_ = 2;
    IFrameGrid* gPlayfileGrid_ = nullptr;

    QMenuBar* menu_;
    QToolBar* tbCommandBar_;
    QLabel* lblError_;
    kvPreviewControl4_2* nyxPreviewControl_;
    QMenu* mnuOptionsMagnification_;
    QAction* mnuOptionsLoop_;
    QAction* speedItems_[5];
    QAction* magItems_[4];
};

class clsFrm_Preview {
  public:
    clsFrm_Preview();
    ~clsFrm_Preview();
    std::int16_t OriginalStartFrame() const;
    void OriginalStartFrame(std::int16_t v);
    void ShowPreview(const std::string& DisplayName, const std::string& sFrameFile,
                     IFrameGrid* gGrid);
    void ShowPreviewByObject(const std::string& DisplayName, FrameInfoClass& objFrameFile,
                             IFrameGrid* myGrid = nullptr);
    dlgPreview& window();

  private:
    std::unique_ptr<dlgPreview> window_;
};

}  // namespace lumi
