#pragma once

// The frame editor window: a thin QDialog over FrameEditorState. One
// nyxTextEntry per text line, made and removed by the line layout; the cool
// bar as rows of tool bars; the three tabs; the status panels. Plug-ins reach
// it by member name (Q_INVOKABLE members, Q_PROPERTY variables).

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "dialogs/frameeditor/FrameContentRules.h"
#include "dialogs/frameeditor/FrameEditorState.h"

class QAction;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QFrame;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QGroupBox;

namespace lumi {

class EventLogger;
class FrameInfoObject;
class CustomFontListFace;
class DisplayRecordFace;
class FontEngineFace;
class TextBoxFace;
class kvDispMovie;
class kvDispPic;
class nyxPluginMaster;
class nyxTextEntry;

class frmFrameEditor2 : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString GraphicFileName READ graphicFileName WRITE setGraphicFileName)
    Q_PROPERTY(int TotalCharactersByLine READ totalCharactersByLine)
    Q_PROPERTY(int TotalLinesAllowed READ totalLinesAllowed)
    Q_PROPERTY(int DisplayWidth READ displayWidth)
    Q_PROPERTY(int DisplayHeight READ displayHeight)
    Q_PROPERTY(int CurrentDisplayFontHeight READ currentDisplayFontHeight)
    Q_PROPERTY(int CurrentDisplayFontWidth READ currentDisplayFontWidth)
    Q_PROPERTY(int CurrentRow READ currentRow WRITE setCurrentRow)
    Q_PROPERTY(int OldCurrentRow READ oldCurrentRow)
    Q_PROPERTY(bool SuppressSave READ suppressSave WRITE setSuppressSave)
    Q_PROPERTY(int FrameToBeginWith READ frameToBeginWith WRITE setFrameToBeginWith)
    Q_PROPERTY(bool DoesDisplaySupportColor READ doesDisplaySupportColor)
    Q_PROPERTY(bool VertVis READ vertVis)
    Q_PROPERTY(bool HorVis READ horVis)
    Q_PROPERTY(int CurrChar READ currChar)
    Q_PROPERTY(bool ViewGraphic READ viewGraphic)
    Q_PROPERTY(bool ViewText READ viewText)
    Q_PROPERTY(bool m_QuickView READ quickView)
    // Objects handed out by name: faces of the playfile, the display record
    // and the template box.
    Q_PROPERTY(QObject* CurrentFrameInformation READ frameInfoFace)
    Q_PROPERTY(QObject* DisplayDataBaseInfo READ displayFace)
    Q_PROPERTY(QObject* TheFrameInfo READ frameInfoFace)
    Q_PROPERTY(QObject* txtCommandFile READ commandFileFace)
    Q_PROPERTY(QObject* clsCustomFonts READ customFontsFace)
    Q_PROPERTY(QObject* FontAnalyzer READ fontAnalyzerFace)
    Q_PROPERTY(bool ControlDown READ controlDown WRITE setControlDown)
    Q_PROPERTY(bool ShiftDown READ shiftDown WRITE setShiftDown)
    Q_PROPERTY(int LastTimeCommand READ lastTimeCommand WRITE setLastTimeCommand)
    Q_PROPERTY(int LastDateCommand READ lastDateCommand WRITE setLastDateCommand)
    Q_PROPERTY(int LastTempCommand READ lastTempCommand WRITE setLastTempCommand)
    Q_PROPERTY(bool AllowTransfer READ allowTransfer WRITE setAllowTransfer)
    Q_PROPERTY(bool SuppressResize READ suppressResize WRITE setSuppressResize)
    Q_PROPERTY(bool AllowRefresh READ allowRefresh WRITE setAllowRefresh)
    Q_PROPERTY(bool bRememberPriorLine READ rememberPriorLine WRITE setRememberPriorLine)

  public:
    explicit frmFrameEditor2(QWidget* parent = nullptr);
    ~frmFrameEditor2() override;

    FrameEditorState& state() { return state_; }
    // Inputs of the wrapper; they must be set before MyForm_Load.
    void setFrameInformation(FrameInfoClass* playfile) { state_.CurrentFrameInformation(playfile); }
    void setDisplayList(DisplayDatabaseClass* displays) { state_.DisplayDataBaseInfo(displays); }

    nyxTextEntry* line(int i) const;  // from 1; null beyond the lines
    int lineCount() const { return static_cast<int>(lines_.size()); }

    Q_INVOKABLE void MyForm_Load();
    Q_INVOKABLE void killoverlays(int index) { state_.killoverlays(static_cast<int16_t>(index)); }
    Q_INVOKABLE void killallframes() { state_.killallframes(); }
    Q_INVOKABLE void killframe(int index) { state_.killframe(index); }
    Q_INVOKABLE void EnableToolbar();
    Q_INVOKABLE void DisableToolbar();
    Q_INVOKABLE void CheckIfNeedScrollBars();
    Q_INVOKABLE void ShowFrame(int FrameNum);
    Q_INVOKABLE void SaveCurrentFrameInfo();
    Q_INVOKABLE void SaveCurrentFrameInfoToObject(QObject* objFrameInfo);
    // ---- Members for plug-ins ----
    Q_INVOKABLE void SetBackGroundColorWindowsFont(int iColor);
    Q_INVOKABLE int GetBackGroundColorWindowsFont();
    Q_INVOKABLE void SetCurrentFrameGraphic(const QString& sFileName);
    Q_INVOKABLE void SetCurrentFrameCommandFile(const QString& sFile);
    Q_INVOKABLE void SetCurrentFrameDelayTime(double dDelay);
    Q_INVOKABLE bool AddTextToCurrentLine(const QString& sTextToAdd);
    Q_INVOKABLE QString SetCurrentLineEqualToText(const QString& sTextToAdd, bool bRTF);
    Q_INVOKABLE bool IsShowingText();
    Q_INVOKABLE void SetFontBoxToFont(int theFontVal, const QString& sText);
    Q_INVOKABLE QString GetLastDirectory();

    // ---- Content (window commands, reachable for tests) ----
    void UpdateContentMode();
    // One tick of the template warning's flashing.
    void flashTick();
    QTimer* flashTimer() const { return tmrCommandAlertFlash_; }
    // The line pop-up menu over line `index` (right button).
    void showLineMenu(int index, const QPoint& at);
    QMenu* lineMenu() const { return mnuPopupMenu_; }
    void EditScrollingMessage();
    void QuickPreviewFrame();
    // The temporary playfile the quick preview hands on (tests look at it).
    std::function<void(FrameInfoClass&)> previewHook;
    // Runs the scroll editor instead of showing it modally (tests).
    std::function<void(class dlgScrollEdit&)> scrollEditorHook;

    // The font picture picker and the special-character panel (tests).
    QFrame* fontPicker() const { return fraFontSel_; }
    QFrame* specialCharPanel() const { return fraSpecialChar_; }

    // The "Scrolling" tool-bar command on the caret line.
    void ToggleLineScrolling();

    void done(int r) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // ---- content features (frmFrameEditor2Content.cpp) ----
    static QString swatchStyle(uint32_t colour);
    void buildContent();
    void buildMainToolbar();
    void buildCodeToolbar();
    void buildLineMenu();
    void buildColourMenu(QMenu* menu, bool popup);
    void buildAudioTab(QWidget* tab);
    void buildGraphicControls(QWidget* tab, class QBoxLayout* layout);
    void FillEffectAndDelayLists();
    void presentEffects();
    void prefixChosen(QComboBox* box);
    void suffixChosen(QComboBox* box);
    void lockEffectBoxes(bool locked);
    // The content mode after a choice in an effect list; a list with the
    // focus or open keeps it.
    void updateContentModeFrom(QComboBox* box);
    // The effect list (closed box or its open list) an event is for.
    QComboBox* effectBoxOf(QObject* watched) const;
    // A printable key typed into an effect list selects by type-ahead.
    bool effectTypeAhead(QComboBox* box, bool open, QChar key);
    void delayBoxLeft();
    void ShowGraphicFile(const std::string& file, bool crop);
    // The frame's picture or movie again, at the magnification in force.
    void RefreshGraphicFit();
    void ChoosePicture();
    void ClearPicture();
    void BackgroundColour();
    void LoadTemplate();
    void ClearTemplate();
    void OverlayClick();
    // The check marks of "Merge" and "Stamp".
    void SetPaintModeChecks(bool merge);
    // The views and fit options after a picture, movie or background choice.
    void showPictureChange(const frameeditor::PictureChange& c);
    void AddBitmap();
    bool AnyLineHasText() const;
    void SetLineColor(double colour);
    void SetSelectionColor(double colour);
    void DefineCustomColor();
    void SetLineAlignment(int alignment);
    void SyncToggleButtons();
    void CutSelection();
    void CopySelection();
    void PasteClipboard();
    void BuildEditMenuPictures();
    void BuildColorMenuPictures();
    void EnableTextMenus();
    void DisableTextMenus();
    void setAlignmentTools(bool on);
    void UpdateLineState();
    void tabChanged(int tab);
    void mainToolbarClick(const QString& key);
    void InsertEmbedCode(int index);
    void BuildPluginToolbar();
    // `text` with "&" before its first letter or digit not in `taken` (which
    // gains it).
    static QString withAccessKey(const QString& text, std::string& taken);
    void RefreshFontChoices(int lineNumber);
    void ApplyFontChoice(int index);
    void lineCountChosen();
    void buildFontPanels();
    void fontButtonClick(bool special);
    void hideFontPanels();
    void watchToolbarPresses();
    void fontPicked(QListWidgetItem* item);
    void specialCharChosen(QListWidgetItem* item);
    // The special-character panel of a font (number, custom file), or of
    // the font of line `row`.
    void followSpecialCharsOfFont(int number, const std::string& customFile);
    void followSpecialCharsOfLine(int row);
    // Selects font box entry `index` without the choice handling; the lines
    // are laid out again when relayoutAfter.
    void selectFontBoxEntry(int index, bool relayoutAfter);
    void buildSpecialCharPanel(classFontMaster& engine, frameeditor::SpecialSet set);
    void focusCurrentLine();
    bool insertChecked(const std::string& text);
    void buildWindow();
    void buildCoolBar(QWidget* host);
    void buildTextTab(QWidget* tab);
    void createLines();
    void applyLineSettings();
    void placeLines();
    void stackLinesFrom(int top);
    void relayout(int suppressWarning);
    void presentView();
    void captureView();
    void presentFrameList();
    void showMagnificationChecks();
    void setMagnification(int mag);
    void activate();
    int indexOf(QObject* lineWidget) const;
    void lineGotFocus(int index, Qt::FocusReason reason);
    // Before a child window (a plug-in, the scroll editor, the preview) takes
    // over: the activations and the line's focus that bring the window back,
    // until the user's next key or click, keep the line and the caret.
    void awayToChildWindow();
    void watchActiveWindow();
    // The window is active again after another program had the keys (no
    // window of this program had them meanwhile).
    bool backFromOtherProgram() const;
    void lineLostFocus(int index);
    void lineOverflow(int index, const std::string& text, bool& addFitting);

    QString graphicFileName() const;
    void setGraphicFileName(const QString& name);
    int totalCharactersByLine() const { return state_.TotalCharactersByLine; }
    int totalLinesAllowed() const { return state_.TotalLinesAllowed; }
    int displayWidth() const { return state_.DisplayWidth; }
    int displayHeight() const { return state_.DisplayHeight; }
    int currentDisplayFontHeight() const { return state_.CurrentDisplayFontHeight; }
    int currentDisplayFontWidth() const { return state_.CurrentDisplayFontWidth; }
    int currentRow() const { return state_.CurrentRow; }
    void setCurrentRow(int row) { state_.CurrentRow = static_cast<int16_t>(row); }
    int oldCurrentRow() const { return state_.OldCurrentRow; }
    bool suppressSave() const { return state_.SuppressSave; }
    void setSuppressSave(bool on) { state_.SuppressSave = on; }
    int frameToBeginWith() const { return state_.FrameToBeginWith; }
    void setFrameToBeginWith(int f) { state_.FrameToBeginWith = static_cast<int16_t>(f); }
    bool doesDisplaySupportColor() const { return state_.DoesDisplaySupportColor; }
    bool vertVis() const { return state_.VertVis; }
    bool horVis() const { return state_.HorVis; }
    int currChar() const { return state_.CurrChar; }
    bool viewGraphic() const { return state_.ViewGraphic; }
    bool viewText() const { return state_.ViewText; }
    bool quickView() const { return state_.m_QuickView; }
    QObject* frameInfoFace();
    QObject* displayFace();
    QObject* commandFileFace();
    QObject* customFontsFace();
    QObject* fontAnalyzerFace();
    bool controlDown() const { return state_.ControlDown; }
    void setControlDown(bool on) { state_.ControlDown = on; }
    bool shiftDown() const { return state_.ShiftDown; }
    void setShiftDown(bool on) { state_.ShiftDown = on; }
    int lastTimeCommand() const { return state_.LastTimeCommand; }
    void setLastTimeCommand(int v) { state_.LastTimeCommand = static_cast<int16_t>(v); }
    int lastDateCommand() const { return state_.LastDateCommand; }
    void setLastDateCommand(int v) { state_.LastDateCommand = static_cast<int16_t>(v); }
    int lastTempCommand() const { return state_.LastTempCommand; }
    void setLastTempCommand(int v) { state_.LastTempCommand = static_cast<int16_t>(v); }
    bool allowTransfer() const { return state_.AllowTransfer; }
    void setAllowTransfer(bool on) { state_.AllowTransfer = on; }
    bool suppressResize() const { return state_.SuppressResize; }
    void setSuppressResize(bool on) { state_.SuppressResize = on; }
    bool allowRefresh() const { return state_.AllowRefresh; }
    void setAllowRefresh(bool on) { state_.AllowRefresh = on; }
    bool rememberPriorLine() const { return state_.bRememberPriorLine; }
    void setRememberPriorLine(bool on) { state_.bRememberPriorLine = on; }

    FrameEditorState state_;
    std::vector<nyxTextEntry*> lines_;
    bool closing_ = false;
    bool everActive_ = false;
    bool childReturnPending_ = false;
    bool awayToOwnWindow_ = false;
    bool awayToNoWindow_ = false;
    bool inLineGotFocus_ = false;
    bool presentingList_ = false;
    bool keepListFocus_ = false;
    frameeditor::TypeAhead typeAhead_;
    QElapsedTimer typeAheadClock_;

    QWidget* coolBar_ = nullptr;
    QToolBar* tbFont_ = nullptr;
    QToolBar* tbMain_ = nullptr;
    QToolBar* tbFrameControl_ = nullptr;
    QToolBar* tbCommandToolbar_ = nullptr;
    QToolBar* tbPlugins_ = nullptr;
    QLabel* lblLines_ = nullptr;
    QComboBox* cmbLine_ = nullptr;
    QComboBox* cmbFontChoice_ = nullptr;
    QListWidget* lstFrameBox_ = nullptr;
    QTabWidget* tabOptions_ = nullptr;
    QWidget* tabText_ = nullptr;
    QWidget* picGraphicTextLayout_ = nullptr;
    QWidget* picTextHolder_ = nullptr;
    QWidget* picBackDisplay_ = nullptr;
    QWidget* picGraphicHolder_ = nullptr;
    QWidget* picCoverUp_ = nullptr;
    QScrollBar* scrVertical_ = nullptr;
    QScrollBar* scrHorizontal_ = nullptr;
    kvDispPic* nyxDispPic_ = nullptr;
    kvDispMovie* nyxDispMov_ = nullptr;
    QRadioButton* optStaticText_ = nullptr;
    QRadioButton* optGraphicFile_ = nullptr;
    QRadioButton* optStretchGraphic_ = nullptr;
    QRadioButton* optCropGraphic_ = nullptr;
    QRadioButton* optQuickView_ = nullptr;
    QRadioButton* optTrueView_ = nullptr;
    QComboBox* cmbPrefixBox_ = nullptr;
    QComboBox* cmbPrefixBoxNoLoop_ = nullptr;
    QComboBox* cmbSuffixBox_ = nullptr;
    QComboBox* cmbSuffixBoxNoLoop_ = nullptr;
    QLineEdit* txtLoopTimes_ = nullptr;
    QLabel* lblTimes_ = nullptr;
    QComboBox* cmbDelayBox_ = nullptr;
    QLineEdit* txtCommandFile_ = nullptr;
    QCheckBox* chkDontProcess_ = nullptr;
    QLineEdit* txtAudioFile_ = nullptr;
    QLabel* panels_[3] = {nullptr, nullptr, nullptr};
    QAction* mnuOverlay_ = nullptr;
    QMenu* mnuPaintMode_ = nullptr;
    QAction* mnuView_[3] = {nullptr, nullptr, nullptr};
    QPushButton* cmdDone_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    nyxPluginMaster* nyxPluginMaster_ = nullptr;
    EventLogger* eLog_ = nullptr;

    FrameInfoObject* frameFace_ = nullptr;
    FrameInfoClass* frameFaceOf_ = nullptr;
    DisplayRecordFace* displayFace_ = nullptr;
    TextBoxFace* commandFileFace_ = nullptr;
    CustomFontListFace* customFontsFace_ = nullptr;
    FontEngineFace* fontAnalyzerFace_ = nullptr;
    bool contentGuard_ = false;
    int lastTab_ = 0;
    int lineStateBusy_ = 0;
    bool fontBusy_ = false;
    std::vector<frameeditor::FontEntry> fontEntries_;
    QAction* fontButton_ = nullptr;
    QAction* specialButton_ = nullptr;
    bool specialEnabled_ = false;
    QFrame* fraFontSel_ = nullptr;
    QListWidget* lFontSel_ = nullptr;
    QFrame* fraSpecialChar_ = nullptr;
    QListWidget* lSpecialChar_ = nullptr;
    frameeditor::SpecialCharFollower specialChars_;
    int SpecialCharSelStart_ = 0;
    int SpecialCharSelLength_ = 0;
    QLabel* lblWarning_ = nullptr;
    QTimer* tmrCommandAlertFlash_ = nullptr;
    QPushButton* cmdChoosePicFile_ = nullptr;
    QPushButton* cmdClearGraphicFile_ = nullptr;
    QPushButton* cmdLoadCmdFile_ = nullptr;
    QPushButton* cmdClearCmd_ = nullptr;
    QWidget* fraGraphicOptions_ = nullptr;
    QGroupBox* FrameCommColor_ = nullptr;
    QPushButton* background_ = nullptr;
    QPushButton* commCustom_ = nullptr;
    QGroupBox* fraFastScroll_ = nullptr;
    QCheckBox* chkFastScroll_ = nullptr;
    QWidget* picAudio_ = nullptr;
    std::map<QString, QAction*> mainButtons_;
    QMenu* mnuTextProperties_ = nullptr;
    QMenu* mnuColor_[2] = {nullptr, nullptr};
    QAction* mnuDefineCustom_[2] = {nullptr, nullptr};
    QAction* mnuCustomColor_[2] = {nullptr, nullptr};
    QMenu* mnuJustify_[2] = {nullptr, nullptr};
    QAction* mnuMerge_ = nullptr;
    QAction* mnuStamp_ = nullptr;
    QAction* mnuAddBitmap_ = nullptr;
    QMenu* mnuPopupMenu_ = nullptr;
    QMenu* mnuPlugins_ = nullptr;
    QMenu* mnuFrame_ = nullptr;
    QAction* mnuPopupEditScrolling_ = nullptr;
};

}  // namespace lumi
