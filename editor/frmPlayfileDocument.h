#pragma once

// The playfile document window: the frame grid over PlayfileDocument, the
// in-place effect and delay lists, the hidden preview control that draws
// the thumbnails, and the document's public members, reachable by name for
// the plug-ins and through IPlayfileDocument for the main window.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "editor/EditorPorts.h"
#include "editor/PlayfileDocument.h"
#include "platform/widgets/HeldClose.h"

class QLineEdit;
class QListWidget;
class QPrinter;
class QTableView;
class QTimer;

namespace lumi {
class FrameInfoObject;
class kvPreviewControl4_2;
}  // namespace lumi

namespace lumi::editor {

class frmMain;
class GridTableModel;
class HeldKeys;
class PreviewThumbnails;

// The grid as plug-ins see it by name: the current row and the sizes.
class GridFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Row READ Row WRITE Row)
    Q_PROPERTY(int Col READ Col WRITE Col)
    Q_PROPERTY(int RowSel READ RowSel)
    Q_PROPERTY(int ColSel READ ColSel)
    Q_PROPERTY(int Rows READ Rows)
    Q_PROPERTY(int Cols READ Cols)
  public:
    explicit GridFace(GridModel& grid, QObject* parent) : QObject(parent), grid_(grid) {}
    int Row() const { return grid_.Row(); }
    void Row(int r) { grid_.Row(r); }
    int Col() const { return grid_.Col(); }
    void Col(int c) { grid_.Col(c); }
    int RowSel() const { return grid_.RowSel(); }
    int ColSel() const { return grid_.ColSel(); }
    int Rows() const { return grid_.Rows(); }
    int Cols() const { return grid_.Cols(); }
    Q_INVOKABLE int ColWidth(int col) const { return grid_.ColWidth(col); }
    Q_INVOKABLE int RowHeight(int row) const { return grid_.RowHeight(row); }
    Q_INVOKABLE QString TextMatrix(int row, int col) const;

  private:
    GridModel& grid_;
};

// Printing of the listing: the printer dialog, replaceable for tests (the
// chooser sets up the printer and answers false for a cancel).
using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;
void setPrinterChooser(PrinterChooser chooser);
// The listing of a playfile as text (long file names).
std::string PlayfileListing(FrameInfoClass& playfile);

class frmPlayfileDocument : public QWidget, public IPlayfileDocument {
    Q_OBJECT
    Q_PROPERTY(QObject* PlayfileFrameInformation READ playfileFace)
    Q_PROPERTY(QString CurrentFileName READ currentFileNameText WRITE setCurrentFileNameText)
    Q_PROPERTY(bool bChanged READ changedFlag WRITE setChangedFlag)
    Q_PROPERTY(bool bSaveRowSizesNOW READ saveRowSizes WRITE setSaveRowSizes)
    Q_PROPERTY(QObject* gridPlayfile READ gridFace)

  public:
    explicit frmPlayfileDocument(frmMain& main, QWidget* parent = nullptr);
    ~frmPlayfileDocument() override;

    PlayfileDocument& logic() { return *doc_; }
    // One of the window's handlers runs (a close waits for it).
    bool busy() const { return held_.busy(); }
    QTableView* gridView() const { return grid_; }
    QListWidget* list(EditorList which) const;
    QLineEdit* delayBox() const { return txtDelay_; }
    // Runs the pending refresh now (tests).
    void runPendingRefresh();
    // The grid's popup at its current cell (the Menu key, Shift+F10).
    void popupAtCurrentCell();
    // Files dropped on the grid's viewport at that point.
    void dropOnGrid(const QStringList& files, const QPoint& at);

    QObject* playfileFace();
    QObject* gridFace() { return gridFace_; }
    QString currentFileNameText() const;
    void setCurrentFileNameText(const QString& name);
    bool changedFlag() const { return doc_->bChanged; }
    void setChangedFlag(bool v) { doc_->bChanged = v; }
    bool saveRowSizes() const { return doc_->bSaveRowSizesNOW; }
    void setSaveRowSizes(bool v) { doc_->bSaveRowSizesNOW = v; }

    // ---- Members by name ------------------------------------------------
    Q_INVOKABLE void ChangePanelSize(int newsize) override;
    Q_INVOKABLE void SaveCurrentPosition() override;
    Q_INVOKABLE void CheckForChange() override { doc_->CheckForChange(); }
    Q_INVOKABLE void RefreshMe() override { doc_->RefreshMe(); }
    Q_INVOKABLE void RefreshNow() override;
    Q_INVOKABLE void CopySelection() override;
    Q_INVOKABLE void CutSelection() override;
    Q_INVOKABLE void PasteSelection() override;
    Q_INVOKABLE void InsertRow() override;
    Q_INVOKABLE void InsertRowAfter() override;
    Q_INVOKABLE void RemoveRow() override;
    Q_INVOKABLE void ClearCells() override;
    Q_INVOKABLE void ShowProperties() override;
    Q_INVOKABLE void PrintPreview() override;
    Q_INVOKABLE void DoPrintFile() override;
    Q_INVOKABLE void OpenPlayfile(bool closeOrShowDependingOnSuccess);
    Q_INVOKABLE void OpenExistingFile(const QString& theFileName);
    Q_INVOKABLE void SaveXML();
    Q_INVOKABLE void SavePlayfile() override;
    Q_INVOKABLE void SaveAsPlayfile() override;
    Q_INVOKABLE bool LoadFile(const QString& sFileName);
    Q_INVOKABLE bool WritePlayfile(const QString& sFileName);
    Q_INVOKABLE void ShowPreview(int startFrame) override;
    Q_INVOKABLE void TransmitFile() override;
    Q_INVOKABLE void MultipleTransmitFile() override;
    Q_INVOKABLE bool ValidatePlayfile() override;
    Q_INVOKABLE void CloseWithOutSave() override;
    Q_INVOKABLE void RandomizeAndValidate() override;
    Q_INVOKABLE QObject* GetPlayfile() { return playfileFace(); }
    Q_INVOKABLE QString CurrentDisplay() const;
    Q_INVOKABLE void QuickSetDelays() override;
    Q_INVOKABLE void InsertPlayfileAtCurrentPosition(const QString& sFileName);
    Q_INVOKABLE void QuickSelectFile();
    Q_INVOKABLE void setdirty(int index) { doc_->setdirty(index); }
    Q_INVOKABLE void SetDisplayType(int iType) { doc_->SetDisplayType(iType); }
    Q_INVOKABLE void SetPFtoChanged() override { doc_->SetPFtoChanged(); }

    // ---- IPlayfileDocument ------------------------------------------------
    QObject* automationObject() override { return this; }
    FrameInfoClass& PlayfileFrameInformation() override { return doc_->PlayfileFrameInformation(); }
    std::string CurrentFileName() const override { return doc_->CurrentFileName; }
    void CurrentFileName(const std::string& name) override;
    bool bChanged() const override { return doc_->bChanged; }
    void bChanged(bool changed) override { doc_->bChanged = changed; }
    int ColWidth(int column) const override;
    int WindowState() const override;
    void WindowState(int state) override;
    void OpenExistingFile(const std::string& theFileName) override;
    void InsertPlayfileAtCurrentPosition(const std::string& sFileName) override;
    [[nodiscard]] bool QueryClose() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    DocumentPorts makePorts();
    void layoutWindow();
    void syncFromModel();
    void syncSelectionToModel();
    void showEditor(const EditorPlace& place);
    void hideLists();
    void userPickedEntry(EditorList which, int index);
    void gridClicked();
    QPointF twipsAt(const QPoint& viewportPos) const;
    QWidget* topWindow();
    // The grid takes the focus back once the window is active again.
    void focusOnActivation();

    // The grid lost the focus to another window (a dialog it opened), or the
    // document was shown while another window was active: the grid takes the
    // focus when the document's window is next activated, on `leftCell_`
    // (row, column; 0 for none) where the user left it.
    bool focusBack_ = false;
    std::pair<int, int> leftCell_{0, 0};
    // A refresh after the dialog still owes the user `leftCell_`.
    bool cellPending_ = false;
    void restoreLeftCell();

    frmMain& main_;
    // Every handler and member runs under it: whatever closes the window
    // meanwhile (a box's or dialog's own event loop) closes it afterwards.
    HeldClose held_;
    std::unique_ptr<PlayfileDocument> doc_;
    GridTableModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    GridFace* gridFace_ = nullptr;
    FrameInfoObject* face_ = nullptr;
    FrameInfoClass* facePlayfile_ = nullptr;
    QListWidget* lists_[5] = {};
    QLineEdit* txtDelay_ = nullptr;
    kvPreviewControl4_2* kvP_ = nullptr;
    std::unique_ptr<PreviewThumbnails> thumbnails_;
    std::unique_ptr<HeldKeys> heldKeys_;
    QTimer* tmrRefresh_ = nullptr;
    QTimer* timergrid_ = nullptr;
    bool syncing_ = false;
    bool closing_ = false;
    int lastGeneration_ = -1;
    int wantedState_ = 0;
    bool stateApplied_ = false;
    // "MDIState" = the window's state, once it has taken its first one.
    void storeWindowState();
    bool shownOnce_ = false;
};

}  // namespace lumi::editor
