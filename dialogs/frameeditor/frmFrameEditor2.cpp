/*
 * Presents the frame editor's state as a window and feeds user input back to it. state_ reaches
 * the window through the hooks set in the constructor; its view() is the meeting point, filled
 * from the widgets by captureView and written back to them by presentView. Line widgets live in
 * lines_ and are numbered from 1 outside that vector. A relayout may add or remove some, so
 * handlers look them up again by number. Line positions are twips in the state and pixels in the
 * widgets. A few activation flags tell a return from a child window from a return from another
 * program.
 */
#include "dialogs/frameeditor/frmFrameEditor2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "controls/VornexEventLogger/EventLogger.h"
#include "controls/kvPicture/kvDispMovie.h"
#include "controls/kvPicture/kvDispPic.h"
#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/shared/modRememberPos.h"
#include "dialogs/shared/modSignType.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/SharedRoutines.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/DefaultButton.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi {

using namespace frameeditor;

namespace {

// Size of the black drawing area in pixels. At 15 twips to the pixel, 8250 x 4860 twips make 550 x
// 324 pixels.
constexpr int kLayoutWidth = 8250 / kTwipsPerPixel;
constexpr int kLayoutHeight = 4860 / kTwipsPerPixel;
constexpr uint32_t kFocusBack = 0x4B4B4B;  // RGB(75, 75, 75)

// Integer division cuts the fraction towards zero: at 15 twips to the pixel both 600 and 614 give
// 40, and -614 gives -40.
int px(int twips) { return twips / kTwipsPerPixel; }

}  // namespace

frmFrameEditor2::frmFrameEditor2(QWidget* parent) : QDialog(parent), state_(librarySettings()) {
    setObjectName("frmFrameEditor2");
    setWindowTitle("Frame Editor");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(11175 / kTwipsPerPixel, 8835 / kTwipsPerPixel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);

    // The hooks are the calls state_ makes into the window. The lambdas touch no widget until they
    // run, so they can be set before buildWindow has created any; all of those set here are in
    // place before state_.Create().
    state_.hooks.captureView = [this] { captureView(); };
    state_.hooks.presentView = [this] { presentView(); };
    state_.hooks.frameListChanged = [this] { presentFrameList(); };
    state_.hooks.applyLineSettings = [this] { applyLineSettings(); };
    state_.hooks.clearPictureViews = [this] {
        nyxDispPic_->ClearScreen();
        nyxDispMov_->CloseMovie();
    };
    state_.hooks.movieFrames = [this](const std::string& file) -> int16_t {
        if (!nyxDispMov_->IsFileLoaded(file)) nyxDispMov_->LoadMovie(file, false);
        return nyxDispMov_->MMTotalFrames();
    };

    buildWindow();
    buildContent();
    state_.hooks.UpdateContentMode = [this] { UpdateContentMode(); };
    state_.hooks.UpdateLineState = [this] { UpdateLineState(); };
    state_.hooks.RefreshFontChoices = [this](int16_t line) {
        // The Tag property reads Auto while the list is refilled, marking the selection changes as
        // the program's own, and goes back to Manual for the user's.
        cmbFontChoice_->setProperty("Tag", "Auto");
        RefreshFontChoices(line);
        cmbFontChoice_->setProperty("Tag", "Manual");
        // The special characters are those of the caret line's font.
        followSpecialCharsOfLine(line);
    };
    state_.hooks.EnableToolbar = [this] { EnableToolbar(); };
    state_.hooks.TabHandling = [this](int tab) { tabChanged(tab); };
    state_.hooks.SetPaintModeChecks = [this](bool merge) { SetPaintModeChecks(merge); };
    state_.Create();
    tabOptions_->setTabVisible(2, state_.AudioTabVisible());
    // The designed size, widened or heightened where the captions need more.
    layout()->activate();
    // activate() has just worked out the layout anew, so the minimum covers the content added
    // above. At 15 twips to the pixel the design is 745 x 589; captions that need 800 x 560 would
    // give a window of 800 x 589.
    const QSize needed = layout()->totalMinimumSize();
    setFixedSize(std::max(11175 / kTwipsPerPixel, needed.width()),
                 std::max(8835 / kTwipsPerPixel, needed.height()));
    eLog_->FileName(joinPath(state_.ProgramFolder(), "bin/Lumicue.log"));
    eLog_->Enabled(true);
    // No default button: Enter in a line goes on to the next line, on a button
    // it presses that button.
    noDefaultButton(this);
    watchActiveWindow();
}

frmFrameEditor2::~frmFrameEditor2() = default;

// ---- Building the window -----------------------------------------------------

void frmFrameEditor2::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    auto* menu = new QMenuBar(this);
    menu->setObjectName("mnuBar");
    auto* textMenu = menu->addMenu("&Text Properties");
    textMenu->setObjectName("mnuTextProperties");
    mnuOverlay_ = textMenu->addAction("&Overlay Previous Frame with Text");
    mnuOverlay_->setObjectName("mnuOverlay");
    mnuOverlay_->setCheckable(true);
    mnuPaintMode_ = textMenu->addMenu("&Paint Mode");
    mnuPaintMode_->setObjectName("mnuPaintMode");
    mnuPaintMode_->addAction("&Merge")->setObjectName("mnuMerge");
    mnuPaintMode_->addAction("&Stamp")->setObjectName("mnuStamp");
    menu->addAction("&Quick Preview Frame")->setObjectName("mnuQuickPreview");
    auto* viewMenu = menu->addMenu("&View");
    viewMenu->setObjectName("mnuView");
    const char* viewNames[3] = {"&Small(1x)", "&Normal(2x)", "&Large(3x)"};
    for (int i = 0; i < 3; ++i) {
        mnuView_[i] = viewMenu->addAction(viewNames[i]);
        mnuView_[i]->setObjectName(QString("mnuMag%1").arg(i + 1));
        mnuView_[i]->setCheckable(true);
        // i is captured by value, so each action keeps its own: the first passes magnification 1,
        // the last 3.
        connect(mnuView_[i], &QAction::triggered, this, [this, i] { setMagnification(i + 1); });
    }
    outer->setMenuBar(menu);

    coolBar_ = new QWidget(this);
    coolBar_->setObjectName("CoolBar1");
    buildCoolBar(coolBar_);
    // buildCoolBar has just created mnuFrame_, whose actions are shared with the tool bar; only
    // now can the menu go into the bar, in front of View.
    menu->insertMenu(viewMenu->menuAction(), mnuFrame_);
    outer->addWidget(coolBar_);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(4, 0, 4, 0);
    auto* left = new QVBoxLayout;
    lstFrameBox_ = new QListWidget(this);
    lstFrameBox_->setObjectName("lstFrameBox");
    lstFrameBox_->setFixedWidth(64);
    connect(lstFrameBox_, &QListWidget::currentRowChanged, this, [this](int row) {
        // presentFrameList changes the row itself and raises presentingList_ meanwhile; without
        // this test its selection would come back as a click and select the frame again. Row -1
        // means no current item, as after clear().
        if (presentingList_ || row < 0) return;
        trappedVoid("frmFrameEditor2.lstFrameBox_Click",
                    [&] { state_.frameList().ListIndex(row); });
    });
    left->addWidget(lstFrameBox_);
    cmdDone_ = new QPushButton("&Done", this);
    cmdDone_->setObjectName("cmdDone");
    cmdDone_->setFixedWidth(64);
    // accept() and reject() both end in done(), where the position is saved and the state closed,
    // so neither button does that itself.
    connect(cmdDone_, &QPushButton::clicked, this, [this] { accept(); });
    left->addWidget(cmdDone_);
    cmdCancel_ = new QPushButton("Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    cmdCancel_->hide();
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
    middle->addLayout(left);

    tabOptions_ = new QTabWidget(this);
    tabOptions_->setObjectName("tabOptions");
    tabText_ = new QWidget;
    tabText_->setObjectName("tabGraphicText");
    buildTextTab(tabText_);
    // The order of the three addTab calls fixes the tab numbers used elsewhere: 0 for Graphic/Text
    // in presentView and 2 for Audio in the constructor.
    tabOptions_->addTab(tabText_, "Graphic/Text");
    auto* tabCmd = new QWidget;
    tabCmd->setObjectName("tabTemplates");
    auto* cmdLayout = new QVBoxLayout(tabCmd);
    txtCommandFile_ = new QLineEdit(tabCmd);
    txtCommandFile_->setObjectName("txtCommandFile");
    chkDontProcess_ = new QCheckBox("Don't Process", tabCmd);
    chkDontProcess_->setObjectName("chkDontProcessCommmandFile");
    cmdLayout->addWidget(txtCommandFile_);
    cmdLayout->addWidget(chkDontProcess_);
    cmdLayout->addStretch();
    tabOptions_->addTab(tabCmd, "Templates && CMD's");
    auto* tabAudio = new QWidget;
    tabAudio->setObjectName("tabAudio");
    auto* audioLayout = new QVBoxLayout(tabAudio);
    txtAudioFile_ = new QLineEdit(tabAudio);
    txtAudioFile_->setObjectName("txtAudioFile");
    txtAudioFile_->setReadOnly(true);
    audioLayout->addWidget(txtAudioFile_);
    audioLayout->addStretch();
    tabOptions_->addTab(tabAudio, "Audio");
    middle->addWidget(tabOptions_, 1);
    outer->addLayout(middle, 1);

    auto* status = new QWidget(this);
    status->setObjectName("sbStatusBar");
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 1, 4, 1);
    const char* panelTexts[3] = {"Display Size: Height X Width", "  Display Supports Color: Yes  ",
                                 "Current Line:?? ;Char: ??"};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new QLabel(panelTexts[i], status);
        panels_[i]->setObjectName(QString("sbPanel%1").arg(i + 1));
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        statusLayout->addWidget(panels_[i], i == 0 ? 2 : 1);
    }
    outer->addWidget(status);

    nyxPluginMaster_ = new nyxPluginMaster(this);
    nyxPluginMaster_->setObjectName("nyxPluginMaster");
    nyxPluginMaster_->hide();
    eLog_ = new EventLogger(this);
    eLog_->setObjectName("eLog");
    eLog_->MaxLength(30000);
    eLog_->hide();
}

void frmFrameEditor2::buildCoolBar(QWidget* host) {
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto makeBar = [host](const char* name) {
        auto* bar = new QToolBar(host);
        bar->setObjectName(name);
        bar->setIconSize(QSize(16, 16));
        return bar;
    };
    tbFont_ = makeBar("tbFont");
    lblLines_ = new QLabel(" Select #  lines:", tbFont_);
    lblLines_->setObjectName("lblLines");
    tbFont_->addWidget(lblLines_);
    cmbLine_ = new QComboBox(tbFont_);
    cmbLine_->setObjectName("cmbLine");
    cmbLine_->setMinimumWidth(140);
    cmbLine_->setProperty("Tag", "Manual");
    tbFont_->addWidget(cmbLine_);
    cmbFontChoice_ = new QComboBox(tbFont_);
    cmbFontChoice_->setObjectName("cmbFontChoice");
    cmbFontChoice_->setMinimumWidth(180);
    tbFont_->addWidget(cmbFontChoice_);
    rows->addWidget(tbFont_);

    auto* row2 = new QHBoxLayout;
    tbMain_ = makeBar("tbMain");
    tbFrameControl_ = makeBar("tbFrameControl");
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
        const char* menuText;
    } buttons[4] = {{"Back", "<", "Previous Frame", "&Previous Frame"},
                    {"Forward", ">", "Next Frame", "&Next Frame"},
                    {"Delete", "Del", "Delete Frame", "&Delete Frame"},
                    {"InsertFrame", "Ins", "Insert Frame", "&Insert Frame"}};
    // The frame commands by keys too: the "Frame" menu holds the same actions.
    mnuFrame_ = new QMenu("&Frame", this);
    mnuFrame_->setObjectName("mnuFrame");
    for (const auto& b : buttons) {
        QAction* a = tbFrameControl_->addAction(b.caption);
        // One action serves both places: the menu shows its text, "&Previous Frame", while the
        // tool button shows its icon text, "<". The text replaces the caption that addAction put
        // there.
        a->setText(b.menuText);
        a->setIconText(b.caption);
        mnuFrame_->addAction(a);
        a->setObjectName(b.key);
        a->setToolTip(b.tip);
        const std::string key = b.key;
        connect(a, &QAction::triggered, this, [this, key] {
            trappedVoid("frmFrameEditor2.tbFrameControl_ButtonClick",
                        [&] { state_.FrameToolbarClick(key); });
        });
    }
    row2->addWidget(tbMain_, 1);
    row2->addWidget(tbFrameControl_);
    rows->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    tbCommandToolbar_ = makeBar("tbCommandToolbar");
    tbPlugins_ = makeBar("tbPlugins");
    row3->addWidget(tbCommandToolbar_, 1);
    row3->addWidget(tbPlugins_, 1);
    rows->addLayout(row3);
}

void frmFrameEditor2::buildTextTab(QWidget* tab) {
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    // The children of this black area are placed by hand in placeLines and CheckIfNeedScrollBars,
    // not by a Qt layout. Two holders share the same spot, one for the text lines and one for
    // picture and movie; the graphic one starts hidden.
    picGraphicTextLayout_ = new QWidget(tab);
    picGraphicTextLayout_->setObjectName("picGraphicTextLayout");
    picGraphicTextLayout_->setFixedSize(kLayoutWidth, kLayoutHeight);
    picGraphicTextLayout_->setAutoFillBackground(true);
    QPalette dark = picGraphicTextLayout_->palette();
    dark.setColor(QPalette::Window, Qt::black);
    picGraphicTextLayout_->setPalette(dark);
    layout->addWidget(picGraphicTextLayout_);

    picTextHolder_ = new QWidget(picGraphicTextLayout_);
    picTextHolder_->setObjectName("picTextHolder");
    picBackDisplay_ = new QWidget(picTextHolder_);
    picBackDisplay_->setObjectName("picBackDisplay");
    picBackDisplay_->setAutoFillBackground(true);
    QPalette grey = picBackDisplay_->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    picBackDisplay_->setPalette(grey);
    picGraphicHolder_ = new QWidget(picGraphicTextLayout_);
    picGraphicHolder_->setObjectName("picGraphicHolder");
    picGraphicHolder_->hide();
    nyxDispPic_ = new kvDispPic(picGraphicHolder_);
    nyxDispPic_->setObjectName("nyxDispPic");
    nyxDispMov_ = new kvDispMovie(picGraphicHolder_);
    nyxDispMov_->setObjectName("nyxDispMov");
    nyxDispMov_->hide();
    scrVertical_ = new QScrollBar(Qt::Vertical, picGraphicTextLayout_);
    scrVertical_->setObjectName("scrVerticaltextAdjust");
    scrVertical_->hide();
    // One step of either bar stands for kScrollStep twips, and the factor is negative because
    // scrolling down moves the content up. Here the lines are restacked inside their holder, while
    // the horizontal bar below shifts the whole text holder.
    connect(scrVertical_, &QScrollBar::valueChanged, this, [this](int v) {
        stackLinesFrom(v * -kScrollStep);
        nyxDispPic_->move(nyxDispPic_->x(), px(v * -kScrollStep));
        nyxDispMov_->move(nyxDispMov_->x(), px(v * -kScrollStep));
    });
    scrHorizontal_ = new QScrollBar(Qt::Horizontal, picGraphicTextLayout_);
    scrHorizontal_->setObjectName("scrHorizontalTextAdjust");
    scrHorizontal_->hide();
    connect(scrHorizontal_, &QScrollBar::valueChanged, this, [this](int v) {
        picTextHolder_->move(px(v * -kScrollStep), picTextHolder_->y());
        nyxDispPic_->move(px(v * -kScrollStep), nyxDispPic_->y());
        // Takes the x that the picture has just been given, so the two stay aligned.
        nyxDispMov_->move(nyxDispPic_->x(), nyxDispMov_->y());
    });
    picCoverUp_ = new QWidget(picGraphicTextLayout_);
    picCoverUp_->setObjectName("picCoverUp");
    picCoverUp_->hide();

    // Content options and effects; their handling belongs to the content features.
    auto* options = new QHBoxLayout;
    // Each pair gets a parent widget of its own, because Qt makes radio buttons exclusive among
    // siblings; in one common parent, choosing Stretch Graphic would clear Text. The first button
    // of a pair starts checked. The new buttons go back through the reference parameters into the
    // window's members.
    auto addGroup = [&](QRadioButton*& a, const char* an, const char* at, QRadioButton*& b,
                        const char* bn, const char* bt) {
        auto* box = new QWidget(tab);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        a = new QRadioButton(at, box);
        a->setObjectName(an);
        b = new QRadioButton(bt, box);
        b->setObjectName(bn);
        a->setChecked(true);
        l->addWidget(a);
        l->addWidget(b);
        options->addWidget(box);
    };
    addGroup(optStaticText_, "optStaticText", "Text", optGraphicFile_, "optGraphicFile",
             "Graphic File");
    addGroup(optStretchGraphic_, "optStretchGraphic", "Stretch Graphic", optCropGraphic_,
             "optCropGraphic", "Crop Graphic");
    addGroup(optQuickView_, "optQuickView", "Quick View", optTrueView_, "optTrueView", "True View");
    auto* effects = new QVBoxLayout;
    auto addBox = [&](QComboBox*& box, const char* name) {
        box = new QComboBox(tab);
        box->setObjectName(name);
        box->setMinimumWidth(120);
        effects->addWidget(box);
    };
    effects->addWidget(new QLabel("Appear Mode", tab));
    addBox(cmbPrefixBox_, "cmbPrefixBox");
    addBox(cmbPrefixBoxNoLoop_, "cmbPrefixBoxNoLoop");
    effects->addWidget(new QLabel("Disappear Mode", tab));
    addBox(cmbSuffixBox_, "cmbSuffixBox");
    addBox(cmbSuffixBoxNoLoop_, "cmbSuffixBoxNoLoop");
    cmbPrefixBoxNoLoop_->hide();
    cmbSuffixBoxNoLoop_->hide();
    options->addLayout(effects);
    auto* delay = new QVBoxLayout;
    auto* loopRow = new QHBoxLayout;
    txtLoopTimes_ = new QLineEdit("99", tab);
    txtLoopTimes_->setObjectName("txtLoopTimes");
    txtLoopTimes_->setMaxLength(2);
    txtLoopTimes_->setFixedWidth(32);
    lblTimes_ = new QLabel("Times", tab);
    lblTimes_->setObjectName("lblTimes");
    loopRow->addWidget(txtLoopTimes_);
    loopRow->addWidget(lblTimes_);
    delay->addLayout(loopRow);
    auto* delayLabel = new QLabel("Delay:", tab);
    delayLabel->setObjectName("lblDelay");
    delay->addWidget(delayLabel);
    cmbDelayBox_ = new QComboBox(tab);
    cmbDelayBox_->setObjectName("cmbDelayBox");
    // Being editable, the box contains a line edit with events of its own; eventFilter therefore
    // accepts either as the sender.
    cmbDelayBox_->setEditable(true);
    delay->addWidget(cmbDelayBox_);
    options->addLayout(delay);
    layout->addLayout(options);
    layout->addStretch();
}

// ---- Lines ------------------------------------------------------------------------

nyxTextEntry* frmFrameEditor2::line(int i) const {
    // Lines are numbered from 1, so line(1) is lines_[0]. A number outside the range, 0 included,
    // gives nullptr, which callers can test instead of checking the range.
    if (i < 1 || i > lineCount()) return nullptr;
    return lines_[static_cast<size_t>(i - 1)];
}

// 0 means that the object is not a line, which is how eventFilter tells line widgets from the
// other controls it watches.
int frmFrameEditor2::indexOf(QObject* lineWidget) const {
    for (size_t k = 0; k < lines_.size(); ++k)
        if (lines_[k] == lineWidget) return static_cast<int>(k) + 1;
    return 0;
}

void frmFrameEditor2::createLines() {
    const size_t wanted = state_.view().lines.size();
    // Surplus lines go from the end, but one existing widget stays even when no line is wanted.
    // Going from 4 to 2 lines removes the 4th and then the 3rd, so the numbers of the rest hold.
    while (lines_.size() > std::max<size_t>(wanted, 1)) {
        // Deletion waits for the event loop, because a line may be removed while one of its own
        // event handlers is still running; a direct delete would pull the widget away under it.
        lines_.back()->deleteLater();
        lines_.back()->hide();
        lines_.pop_back();
    }
    while (lines_.size() < wanted) {
        const int index = static_cast<int>(lines_.size()) + 1;
        auto* entry = new nyxTextEntry(picTextHolder_);
        entry->setObjectName(QString("nyxTextEntry%1").arg(index));
        entry->BackColor(0);
        entry->Text("");
        entry->SelColor(static_cast<OleColor>(state_.DefTextColor()));
        entry->installEventFilter(this);
        // The handlers capture the widget, not its number, and ask indexOf at the time of the
        // event. When the state names a line to undo, its text is put back and key is set to 0 to
        // report the key as used.
        connect(entry, &nyxTextEntry::KeyDown, this, [this, entry](int16_t& key, int16_t& shift) {
            trappedVoid("frmFrameEditor2.nyxTextEntry_KeyDown", [&] {
                const int i = indexOf(entry);
                int undoLine = 0;
                std::string undoText;
                state_.LineKeyDown(i, key, shift, entry->Text(), undoLine, undoText);
                if (undoLine > 0 && line(undoLine)) {
                    line(undoLine)->Text(undoText);
                    key = 0;
                }
            });
        });
        connect(entry, &nyxTextEntry::KeyUp, this, [this, entry](int16_t& key, int16_t&) {
            trappedVoid("frmFrameEditor2.nyxTextEntry_KeyUp", [&] {
                const int target = state_.LineKeyUp(indexOf(entry), key);
                if (target > 0 && line(target)) line(target)->setFocus(Qt::OtherFocusReason);
            });
        });
        connect(entry, &nyxTextEntry::KeyPress, this, [this, entry](int16_t& ascii) {
            trappedVoid("frmFrameEditor2.nyxTextEntry_KeyPress",
                        [&] { state_.LineKeyPress(indexOf(entry), ascii); });
        });
        connect(entry, &nyxTextEntry::MouseDown, this,
                [this, entry](int16_t& button, int16_t&, float& x, float& y) {
                    if (button != 2) return;
                    const QPoint at =
                        entry->mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(y)));
                    trappedVoid("frmFrameEditor2.nyxTextEntry_MouseDown",
                                [&] { showLineMenu(indexOf(entry), at); });
                });
        connect(entry, &nyxTextEntry::MouseUp, this, [this](int16_t&, int16_t&, float&, float&) {
            trappedVoid("frmFrameEditor2.nyxTextEntry_MouseUp", [&] { UpdateLineState(); });
        });
        connect(entry, &nyxTextEntry::SelChange, this, [this, entry] {
            state_.LineSelChange(entry->SelStart());
            panels_[2]->setText(toQString(state_.ShowCaretPosition()));
        });
        connect(entry, &nyxTextEntry::TooMuchTextEnteredOnLine, this,
                [this, entry](const std::string& text, bool& addFitting, const std::string&, bool&,
                              bool) {
                    trappedVoid("frmFrameEditor2.nyxTextEntry_TooMuchTextEnteredOnLine",
                                [&] { lineOverflow(indexOf(entry), text, addFitting); });
                });
        connect(entry, &nyxTextEntry::ErrorMessage, this, [this](std::string& message) {
            if (!eLog_->EventLog(message)) return;
        });
        entry->show();
        entry->raise();
        lines_.push_back(entry);
    }
}

// Brings each line widget in step with the state: zoom, font and length limit. createLines runs
// first so that there is a widget for each line of the view; where a settings list is too short,
// font 0, an empty font file name and a limited length stand in.
void frmFrameEditor2::applyLineSettings() {
    createLines();
    const auto scrolling = state_.lineScrolling();
    const auto& fonts = state_.LineFontNum();
    const auto& files = state_.LineCustomFontFile();
    // With no display in the list there is no current one to ask, so the count is tested first.
    const bool useNew = state_.DisplayDataBaseInfo().TotalDisplays() > 0 &&
                        state_.DisplayDataBaseInfo().UseNew16x16();
    for (size_t k = 0; k < lines_.size(); ++k) {
        nyxTextEntry* entry = lines_[k];
        entry->Magnification(state_.MagType());
        entry->IsZephyrline(state_.LineModeDisplay() && !state_.LineModeBigFonts());
        entry->DisplayWidth(state_.DisplayWidth);
        const int16_t font = k < fonts.size() ? fonts[k] : 0;
        if (font == kCustomFontNumber)
            entry->CustomFont(k < files.size() ? files[k] : std::string());
        else
            entry->FontNum(font);
        // A scrolling line may run past the display width, so only lines that do not scroll are
        // limited.
        entry->AutoLimitLength(!(k < scrolling.size() && scrolling[k]));
        entry->UseNewFont(useNew);
    }
}

// Puts the lines where the state has them and fits everything around them to the result: backdrop,
// scroll bars, holders, picture and movie. Tops and heights come from the state in twips, widths
// from the widgets in pixels; heights needs an entry for each top that is used.
void frmFrameEditor2::placeLines() {
    const auto& tops = state_.linePositions().tops;
    const auto heights = state_.lineHeights();
    int width = 0, bottom = 0;
    for (size_t k = 0; k < lines_.size() && k < tops.size(); ++k) {
        nyxTextEntry* entry = lines_[k];
        const int w = entry->sizeHint().width();
        entry->setGeometry(0, px(tops[k]), w, px(heights[k]));
        entry->SelColor(static_cast<OleColor>(state_.DefTextColor()));
        entry->Color(static_cast<OleColor>(state_.DefTextColor()));
        entry->MaxLength(600);
        entry->show();
        width = std::max(width, w);
        // Converted from the twip sum rather than added up in pixels. With tops 0 and 600, heights
        // of 600 and 15 twips to the pixel, the second line sits at y 40 and bottom ends at 80.
        bottom = std::max(bottom, px(tops[k] + heights[k]));
    }
    picBackDisplay_->setGeometry(0, 0, width, bottom);
    picBackDisplay_->lower();
    // Must follow the placing of the lines, whose geometry it measures, and precede the holders,
    // whose height depends on the HorVis it sets.
    CheckIfNeedScrollBars();
    // The holders: the text holder and the picture holder share one place.
    const int holderHeight =
        kLayoutHeight - (state_.HorVis ? scrHorizontal_->sizeHint().height() : 0);
    // The holder starts at the current scroll offset, so a new layout does not jump back to the
    // left. It is at least one pixel wide, and high enough for the lines even if they reach below
    // the visible area.
    picTextHolder_->setGeometry(px(scrHorizontal_->value() * -kScrollStep), 0, std::max(width, 1),
                                std::max(holderHeight, bottom));
    picGraphicHolder_->setGeometry(picTextHolder_->geometry());
    int total = 0;
    for (int h : heights) total += h;
    nyxDispPic_->setGeometry(0, 0, width, px(total));
    nyxDispMov_->setGeometry(nyxDispPic_->geometry());
    if (!optGraphicFile_->isChecked()) picTextHolder_->show();
    // Keep the caret line in view.
    if (auto* caret = line(state_.CurrentRow); caret && lines_.front()) {
        const int v = KeepCurrentLineVisible(caret->y() * kTwipsPerPixel,
                                             lines_.front()->y() * kTwipsPerPixel,
                                             holderHeight * kTwipsPerPixel, state_.VertVis,
                                             scrVertical_->minimum(), scrVertical_->maximum());
        // A negative answer leaves the bar alone. Otherwise a changed value runs the valueChanged
        // handler, which restacks the lines.
        if (v >= 0) scrVertical_->setValue(v);
    }
}

void frmFrameEditor2::stackLinesFrom(int top) {
    int y = px(top);
    for (auto* entry : lines_) {
        entry->move(entry->x(), y);
        y += entry->height();
    }
}

void frmFrameEditor2::CheckIfNeedScrollBars() {
    if (lines_.empty()) return;
    // The free function takes its sizes in twips, so the pixel sizes measured here are multiplied
    // first; lineHeights is in twips already.
    ScrollInput in;
    const auto heights = state_.lineHeights();
    in.line1Top = lines_.front()->y() * kTwipsPerPixel;
    in.lastBottom = (lines_.back()->y() + lines_.back()->height()) * kTwipsPerPixel;
    in.line1Width = (lines_.front()->x() + lines_.front()->width()) * kTwipsPerPixel;
    for (int h : heights) in.totalLinesHeight += h;
    in.line1Height = heights.empty() ? 0 : heights.front();
    in.layoutWidth = kLayoutWidth * kTwipsPerPixel;
    in.layoutHeight = kLayoutHeight * kTwipsPerPixel;
    in.holderHeight = in.layoutHeight - (state_.HorVis ? in.hBarHeight : 0);
    in.vBarWidth = scrVertical_->sizeHint().width() * kTwipsPerPixel;
    in.hBarHeight = scrHorizontal_->sizeHint().height() * kTwipsPerPixel;
    in.letterWidth = fontMetrics().horizontalAdvance('H') * kTwipsPerPixel;
    // The qualifier picks the free function; the bare name would mean this member.
    const ScrollBars bars = frameeditor::CheckIfNeedScrollBars(in);
    state_.VertVis = bars.vertVis;
    state_.HorVis = bars.horVis;
    const int vw = px(in.vBarWidth), hh = px(in.hBarHeight);
    // Each bar gives up the corner when the other one shows too, and picCoverUp is laid over that
    // square. A bar that shows alone runs the full length.
    scrVertical_->setGeometry(kLayoutWidth - vw, 0, vw, kLayoutHeight - (bars.horVis ? hh : 0));
    scrHorizontal_->setGeometry(0, kLayoutHeight - hh, kLayoutWidth - (bars.vertVis ? vw : 0), hh);
    scrVertical_->setVisible(bars.vertVis);
    scrHorizontal_->setVisible(bars.horVis);
    scrVertical_->raise();
    scrHorizontal_->raise();
    if (bars.vertVis) {
        // The lower bounds keep the range from ending before 0 and the steps from being 0, which
        // would leave the arrows without effect.
        scrVertical_->setRange(0, std::max(bars.vMax, 0));
        scrVertical_->setSingleStep(std::max(bars.vSmall, 1));
        scrVertical_->setPageStep(std::max(bars.vLarge, 1));
    }
    // Set even when the bar is hidden: a range of 0 to 0 forces the value to 0, and the handler
    // then moves shifted content back to the left edge.
    scrHorizontal_->setRange(0, bars.horVis ? std::max(bars.hMax, 0) : 0);
    if (bars.horVis) {
        scrHorizontal_->setSingleStep(std::max(bars.hSmall, 1));
        scrHorizontal_->setPageStep(std::max(bars.hLarge, 1));
    }
    picCoverUp_->setGeometry(kLayoutWidth - vw, kLayoutHeight - hh, vw, hh);
    picCoverUp_->setVisible(bars.coverUp);
    if (bars.coverUp) picCoverUp_->raise();
}

void frmFrameEditor2::relayout(int suppressWarning) {
    // No input while the lines are rebuilt; disabling the window would take
    // the focus from the caret line.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // placeLines reads the positions held in the state, so it has to come after RelayoutLines. The
    // wait cursor is pushed and popped once each, since Qt keeps override cursors on a stack.
    state_.RelayoutLines(suppressWarning);
    placeLines();
    QApplication::restoreOverrideCursor();
}

// ---- View-state ----------------------------------------------------------------------

void frmFrameEditor2::captureView() {
    // Copies the widgets into the view so that the state can work on what the user has typed. The
    // list of lines takes the number of widgets that exist; createLines reads the same list as the
    // number wanted.
    auto& v = state_.view();
    v.lines.resize(lines_.size());
    for (size_t k = 0; k < lines_.size(); ++k) {
        v.lines[k].text = lines_[k]->Text();
        // An empty line is stored as an empty string, not as an RTF shell without text.
        v.lines[k].rtf = v.lines[k].text.empty() ? std::string() : lines_[k]->TextRTF();
    }
    v.commandFile = fromQString(txtCommandFile_->text());
    v.dontProcess = chkDontProcess_->isChecked();
    v.cropGraphic = optCropGraphic_->isChecked();
    v.audioFile = fromQString(txtAudioFile_->text());
    v.delayText = fromQString(cmbDelayBox_->currentText());
    v.selectorIndex = static_cast<int16_t>(cmbLine_->currentIndex());
    v.overlayTicked = mnuOverlay_->isChecked();
}

// The reverse of captureView. Signals are blocked or a Tag is set to Auto where a change would
// otherwise look like the user's, and placeLines comes last, when the lines have their texts.
void frmFrameEditor2::presentView() {
    const auto& v = state_.view();
    createLines();
    for (size_t k = 0; k < lines_.size() && k < v.lines.size(); ++k) {
        nyxTextEntry* entry = lines_[k];
        entry->TextRTF(v.lines[k].rtf);
        // With no text there is no RTF that could carry an alignment, so it is set here.
        if (v.lines[k].text.empty()) entry->Alignment(2);
        if (entry->isVisible()) entry->RefreshMe();
    }
    txtCommandFile_->setText(toQString(v.commandFile));
    chkDontProcess_->setChecked(v.dontProcess);
    {
        // Both buttons are blocked, because checking one makes Qt uncheck the other, and each of
        // them would signal a change.
        const QSignalBlocker b1(optCropGraphic_), b2(optStretchGraphic_);
        (v.cropGraphic ? optCropGraphic_ : optStretchGraphic_)->setChecked(true);
    }
    {
        const QSignalBlocker b1(optQuickView_), b2(optTrueView_);
        (v.quickView ? optQuickView_ : optTrueView_)->setChecked(true);
    }
    txtAudioFile_->setText(toQString(v.audioFile));
    cmbDelayBox_->setEditText(toQString(v.delayText));
    presentEffects();
    mnuOverlay_->setChecked(v.overlayTicked);
    mnuPaintMode_->setEnabled(v.paintModeEnabled);
    // The line-count selector; its own handling ignores this selection.
    cmbLine_->setProperty("Tag", "Auto");
    cmbLine_->clear();
    for (const auto& e : v.selector.entries) cmbLine_->addItem(toQString(e.text), e.data);
    cmbLine_->setCurrentIndex(v.selectorIndex);
    cmbLine_->setEnabled(v.selector.enabled);
    QPalette pal = lblLines_->palette();
    pal.setColor(QPalette::WindowText, v.selector.labelGrey ? QColor(64, 64, 64) : Qt::black);
    lblLines_->setPalette(pal);
    cmbLine_->setProperty("Tag", "Manual");
    tabOptions_->setTabVisible(0, v.textTabVisible);
    {
        const QSignalBlocker block(tabOptions_);
        tabOptions_->setCurrentIndex(v.currentTab);
    }
    placeLines();
}

void frmFrameEditor2::presentFrameList() {
    // The flag covers clear() as well as setCurrentRow(), since both can change the current row
    // and so reach the click handler.
    presentingList_ = true;
    auto& list = state_.frameList();
    if (lstFrameBox_->count() != list.ListCount()) {
        lstFrameBox_->clear();
        for (int i = 0; i < list.ListCount(); ++i) lstFrameBox_->addItem(toQString(list.List(i)));
    }
    lstFrameBox_->setCurrentRow(list.ListIndex());
    presentingList_ = false;
}

// ---- Members by name -------------------------------------------------------------------

void frmFrameEditor2::MyForm_Load() {
    // Called by CurrentFrameInformation once the playfile has been handed over. The effect lists
    // and the plug-in bar are filled before state_.Prepare(), and the display's sizes and texts
    // are read after it; keep that order when adding steps.
    trappedVoid("frmFrameEditor2.MyForm_Load", [&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        move(0, 0);
        RestoreFormPosition(*this);
        const int16_t type = state_.DisplayType();
        FillEffectAndDelayLists();
        BuildPluginToolbar();
        state_.Prepare();
        // Picture and movie views at the display's size.
        const FrameEditorState::DisplayFeatures f = state_.Features();
        nyxDispPic_->SignType(type);
        nyxDispPic_->DispHeight(f.pictureHeight);
        nyxDispPic_->DispWidth(f.pictureWidth);
        nyxDispMov_->SetDisplayInformation(type, f.pictureWidth, f.pictureHeight);
        panels_[0]->setText(toQString(f.sizeText));
        panels_[1]->setText(toQString(f.colourText));
        BuildEditMenuPictures();
        state_.LoadCustomColor();
        commCustom_->setStyleSheet(swatchStyle(static_cast<uint32_t>(state_.CustomColor())));
        BuildColorMenuPictures();
        EnableTextMenus();
        if (auto* first = line(1))
            first->setToolTip("Enter Information To Appear On Display Here!");
        mnuAddBitmap_->setEnabled(f.addBitmapEnabled);
        picAudio_->setVisible(f.soundPanelVisible);
        showMagnificationChecks();
        UpdateLineState();
        QApplication::restoreOverrideCursor();
    });
}

void frmFrameEditor2::ShowFrame(int FrameNum) {
    trappedVoid("frmFrameEditor2.ShowFrame",
                [&] { state_.ShowFrame(static_cast<int16_t>(FrameNum)); });
}

void frmFrameEditor2::SaveCurrentFrameInfo() {
    trappedVoid("frmFrameEditor2.SaveCurrentFrameInfo", [&] { state_.SaveCurrentFrameInfo(); });
}

QString frmFrameEditor2::graphicFileName() const { return toQString(state_.GraphicFileName); }

void frmFrameEditor2::setGraphicFileName(const QString& name) {
    state_.GraphicFileName = fromQString(name);
}

// ---- Magnification -----------------------------------------------------------------------

void frmFrameEditor2::showMagnificationChecks() {
    // Clicking a checkable action toggles it, so choosing the current size again would untick it.
    // Setting all three from the state leaves just the matching one ticked.
    for (int i = 0; i < 3; ++i) mnuView_[i]->setChecked(state_.MagType() == i + 1);
}

void frmFrameEditor2::setMagnification(int mag) {
    trappedVoid("frmFrameEditor2.mnuView_Click", [&] {
        state_.MagType(mag);
        relayout(0);
        RefreshGraphicFit();
        showMagnificationChecks();
    });
}

// ---- Line events -----------------------------------------------------------------------------

bool frmFrameEditor2::eventFilter(QObject* watched, QEvent* event) {
    // Serves the watched controls in turn: a branch that returns true keeps the event from its
    // control, the others fall through to the next test. A key or mouse press ends the protection
    // that the caret has after a return from a child window.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        childReturnPending_ = false;  // the user goes on from here
    // Escape in a font panel closes the panel, not the frame editor.
    if (event->type() == QEvent::KeyPress && (watched == lFontSel_ || watched == lSpecialChar_) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The focus goes back to the caret line and the key is swallowed; passed on, Escape could
        // reach QDialog, which answers it with reject().
        QFrame* panel = watched == lFontSel_ ? fraFontSel_ : fraSpecialChar_;
        if (panel->isVisible()) {
            panel->hide();
            if (nyxTextEntry* entry = line(state_.CurrentRow))
                entry->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        if (QComboBox* box = effectBoxOf(watched)) {
            const auto* k = static_cast<QKeyEvent*>(event);
            const QString text = k->text();
            // Characters 32 to 126 without Ctrl or Alt count as typing, so Alt+P or Ctrl+C still
            // go their usual way. The text must be one character long, which rules out arrow and
            // function keys.
            const bool printable = text.size() == 1 && text.at(0).unicode() >= 32 &&
                                   text.at(0).unicode() < 127 &&
                                   !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (printable) {
                bool taken = true;
                trappedVoid("frmFrameEditor2.cmbEffect_KeyPress",
                            [&] { taken = effectTypeAhead(box, watched != box, text.at(0)); });
                if (taken) return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonPress && watched != lFontSel_ &&
        watched != lSpecialChar_) {
        hideFontPanels();  // a press on a tool bar, the tabs or the cool bar
    } else if (event->type() == QEvent::FocusOut &&
               (watched == lFontSel_ || watched == lSpecialChar_)) {
        // Losing the focus closes a panel, except when the whole window has been deactivated or a
        // popup has opened; then the panel is still there on return.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            (watched == lFontSel_ ? fraFontSel_ : fraSpecialChar_)->hide();
    }
    if (watched == txtLoopTimes_) {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Keys without text and control characters below 32, such as Backspace with 8, pass
            // unchecked, so the field can still be edited.
            if (!text.isEmpty() && text.at(0).unicode() >= 32 &&
                !LoopKeyAllowed(static_cast<int16_t>(text.at(0).unicode())))
                return true;  // dropped
        } else if (event->type() == QEvent::FocusOut) {
            state_.CurrentPrefixCode(LoopCode(fromQString(txtLoopTimes_->text())));
        }
    } else if ((watched == cmbDelayBox_ || watched == cmbDelayBox_->lineEdit()) &&
               event->type() == QEvent::FocusOut) {
        trappedVoid("frmFrameEditor2.cmbDelayBox_LostFocus", [&] { delayBoxLeft(); });
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (const int i = indexOf(watched); i > 0) {
            trappedVoid("frmFrameEditor2.nyxTextEntry_Focus", [&] {
                if (event->type() == QEvent::FocusIn)
                    lineGotFocus(i, static_cast<QFocusEvent*>(event)->reason());
                else
                    lineLostFocus(i);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Handles three ways into a line. After another program only the highlight and the caret display
// are renewed; after a child window the old caret comes back; on an ordinary arrival the state is
// told, the alignment tools follow and the caret goes to the end of the text.
void frmFrameEditor2::lineGotFocus(int index, Qt::FocusReason reason) {
    nyxTextEntry* arriving = line(index);
    // Back from another program: the line and its caret as the user left them.
    if (reason == Qt::ActiveWindowFocusReason && backFromOtherProgram()) {
        if (arriving) {
            arriving->BackColor(kFocusBack);
            arriving->RefreshMe();
        }
        panels_[2]->setText(toQString(state_.ShowCaretPosition()));
        return;
    }
    // Taken before LineFocusArrives, while CurrentRow still names the line being left. -1 stands
    // for no such line, so that the comparison further down sees a change and sets the tools.
    const nyxTextEntry* before = line(state_.CurrentRow);
    const int oldAlignment = before ? before->Alignment() : -1;
    if (arriving) arriving->BackColor(kFocusBack);
    // The caret as it stands: a return from a child window keeps it across the
    // layout.
    const int16_t selStart = arriving ? arriving->SelStart() : 0;
    const int16_t selLength = arriving ? arriving->SelLength() : 0;
    const auto arrival = state_.LineFocusArrives(index, isVisible());
    if (arrival.relayoutFlag >= 0) relayout(arrival.relayoutFlag);
    if (!arrival.goOn || (childReturnPending_ && reason == Qt::ActiveWindowFocusReason)) {
        // The widget is looked up again, since the relayout may have removed it. Both values are
        // cut to the text: with 5 characters, a saved start of 3 and length of 4 come back as 3
        // and 2.
        if (nyxTextEntry* entry = line(index)) {
            const auto length = static_cast<int16_t>(entry->Text().size());
            entry->SelStart(std::min(selStart, length));
            entry->SelLength(std::min<int16_t>(selLength, length - entry->SelStart()));
        }
        return;
    }
    // Guards against a step below giving a line the focus and so entering this part a second time.
    if (inLineGotFocus_) return;
    inLineGotFocus_ = true;
    nyxTextEntry* entry = line(index);
    state_.LineGotFocus(index, entry ? entry->SelStart() : 0);
    panels_[2]->setText(toQString(state_.ShowCaretPosition()));
    if (entry) {
        entry->RefreshMe();
        // The alignment tools follow the caret line.
        if (entry->Alignment() != oldAlignment) SetLineAlignment(entry->Alignment());
        entry->SelStart(static_cast<int16_t>(entry->Text().size()));
    }
    inLineGotFocus_ = false;
}

void frmFrameEditor2::lineLostFocus(int index) {
    nyxTextEntry* entry = line(index);
    if (!entry) return;
    // The view gets the current delay and command texts first, so that the state does not work
    // with those of the last captureView. A true answer means that the delay in the view is to be
    // shown again.
    state_.view().delayText = fromQString(cmbDelayBox_->currentText());
    state_.view().commandFile = fromQString(txtCommandFile_->text());
    if (state_.LineLostFocus(index, !entry->Text().empty()))
        cmbDelayBox_->setEditText(toQString(state_.view().delayText));
    panels_[2]->setText(" Current Row:?? ");
    entry->BackColor(0);
    entry->RefreshMe();
}

// Decides what happens to text that does not fit on a line. If the state agrees, the limit is
// lifted and the whole text goes in over the selection; otherwise none of it does. In both cases
// addFitting is false, so that the control does not add the fitting part on top.
void frmFrameEditor2::lineOverflow(int index, const std::string& text, bool& addFitting) {
    nyxTextEntry* entry = line(index);
    if (!entry) return;
    if (state_.LineOverflow(index)) {
        // Saved and set again around AutoLimitLength, so the text lands where the user meant it
        // even if that call moves the caret.
        const int16_t length = entry->SelLength();
        const int16_t start = entry->SelStart();
        entry->AutoLimitLength(false);
        entry->SelStart(start);
        entry->SelLength(length);
        // A paste of coloured text arrives as RTF and goes back in as such.
        if (isRtf(text))
            entry->SelRTF(text);
        else
            entry->SelText(text);
        entry->setFocus(Qt::OtherFocusReason);
    }
    addFitting = false;
}

void frmFrameEditor2::ToggleLineScrolling() {
    trappedVoid("frmFrameEditor2.ToggleLineScrolling", [&] {
        nyxTextEntry* entry = line(state_.CurrentRow);
        if (!entry || !state_.ToggleLineScrolling()) return;
        auto& fi = state_.TheFrameInfo();
        fi.CurrentLineNumber(state_.CurrentRow);
        const bool scrolling = fi.Scrolling();
        entry->Alignment(0);
        entry->AutoLimitLength(!scrolling);
        mnuPaintMode_->menuAction()->setVisible(!scrolling);
    });
}

// ---- Activation and closing --------------------------------------------------------------------

void frmFrameEditor2::activate() {
    trappedVoid("frmFrameEditor2.Form_Activate", [&] {
        const char* names[8] = {"Red",     "Green", "Blue",  "Yellow",
                                "Magenta", "Cyan",  "White", "Custom"};
        // The names must stand in the order of DisplayColours(), which gives the first seven; the
        // eighth is the custom colour. A button that is not found is skipped.
        for (int i = 0; i < 8; ++i)
            if (auto* b = FrameCommColor_->findChild<QPushButton*>(QString("Comm%1").arg(names[i])))
                b->setStyleSheet(
                    swatchStyle(i < 7 ? frameeditor::DisplayColours()[static_cast<size_t>(i)]
                                      : static_cast<uint32_t>(std::lrint(state_.CustomColor()))));
    });
    trappedVoid("frmFrameEditor2.Form_Activate", [&] {
        // 480 twips below the top of the area under the menu bar.
        const auto* menu = findChild<QMenuBar*>();
        // 480 twips at 15 to the pixel are 32 pixels: under a menu bar 25 pixels high the panels
        // start at y 57.
        const int top = (menu ? menu->height() : 0) + 480 / 15;
        fraFontSel_->move(fraFontSel_->x(), top);
        fraSpecialChar_->move(fraSpecialChar_->x(), top);
    });
    // Back from a plug-in, the scroll editor or the preview (whichever of the
    // activation and the line's focus comes first), or from another program:
    // the line and the caret stay where the user left them.
    if (state_.bBackFromChildWindow || childReturnPending_) return;
    if (backFromOtherProgram()) return;
    QApplication::restoreOverrideCursor();
    update();
    if (!optGraphicFile_->isChecked())
        for (auto* entry : lines_) entry->RefreshMe();
    // Only while line 1 is shown: on another tab the control the user left
    // keeps the focus (Qt would pass it on to the frame list).
    if (state_.Line1TakesFocus() && line(1) && line(1)->isVisible())
        line(1)->setFocus(Qt::OtherFocusReason);
}

void frmFrameEditor2::showEvent(QShowEvent* event) {
    // Showing and being activated both lead to activate(), so its steps have to bear running twice
    // in a row.
    QDialog::showEvent(event);
    trappedVoid("frmFrameEditor2.Form_Activate", [&] { activate(); });
}

bool frmFrameEditor2::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
        childReturnPending_ = false;
    if (event->type() == QEvent::WindowActivate && isVisible()) {
        trappedVoid("frmFrameEditor2.Form_Activate", [&] { activate(); });
        // Set after activate(), so the very first activation cannot be taken for a return from
        // another program.
        everActive_ = true;
    }
    return QDialog::event(event);
}

void frmFrameEditor2::watchActiveWindow() {
    // Where the keys went while this window was not active: to another window
    // of this program, or to none of them (another program has them).
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
        if (now && now == windowHandle()) {
            // The flags describe the last absence, and activate() and lineGotFocus() read them
            // through backFromOtherProgram(). Once this window has the focus again, the next
            // absence starts with both down.
            awayToOwnWindow_ = awayToNoWindow_ = false;
        } else if (now) {
            awayToOwnWindow_ = true;
        } else {
            awayToNoWindow_ = true;
        }
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() != this) awayToOwnWindow_ = true;
    });
}

bool frmFrameEditor2::backFromOtherProgram() const {
    // Between two windows of one program the focus can be on none for a moment, so awayToNoWindow_
    // alone proves nothing. Opening a plug-in window raises awayToOwnWindow_ and gives false;
    // switching to another program and back raises only awayToNoWindow_ and gives true.
    return everActive_ && awayToNoWindow_ && !awayToOwnWindow_;
}

void frmFrameEditor2::awayToChildWindow() {
    // Two marks for one departure: the first belongs to the state, the second stays up in this
    // window until the next key or mouse press.
    state_.bBackFromChildWindow = true;
    childReturnPending_ = true;
}

void frmFrameEditor2::done(int r) {
    // accept(), reject() and the close box all arrive here. closing_ goes up before the work, so a
    // second call made while saving or closing passes straight on to QDialog::done(), and Close()
    // does not run twice.
    if (!closing_) {
        closing_ = true;
        trappedVoid("frmFrameEditor2.Form_Unload", [&] {
            SaveFormPosition(*this);
            state_.Close();
        });
    }
    QDialog::done(r);
}

}  // namespace lumi
