// The frame editor's content features: content modes, picture and movie,
// background colour, template, overlay and paint mode, sound, effects and
// delay, text attributes and tool bars, embedded codes, fonts, plug-ins,
// quick preview, scroll-message editing and the members for plug-ins.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cctype>
#include <filesystem>

#include "controls/kvPicture/kvDispMovie.h"
#include "controls/kvPicture/kvDispPic.h"
#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/FrameInfoObject.h"
#include "core/controldata/DelayList.h"
#include "core/controldata/EffectLists.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/audio/clsFrm_Audio.h"
#include "dialogs/audio/modWavInfo.h"
#include "dialogs/frameeditor/BitmapTools.h"
#include "dialogs/frameeditor/DisplayColour.h"
#include "dialogs/frameeditor/EditorFaces.h"
#include "dialogs/frameeditor/MenuPictures.h"
#include "dialogs/frameeditor/dlgScrollEdit.h"
#include "dialogs/frameeditor/frmFrameEditor2.h"
#include "dialogs/shared/QtListControls.h"
#include "dialogs/shared/modSignType.h"
#include "dialogs/transmit/dlgPreview.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Rtf.h"
#include "platform/SharedRoutines.h"
#include "platform/Text.h"
#include "platform/qt/QImageCanvas.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "pluginhost/PluginIcons.h"
#include "pluginhost/clsPluginInfo.h"
#include "pluginhost/nyxPluginMaster.h"

namespace lumi {

using namespace frameeditor;

namespace {

// Shown by lblWarning_ on the template tab, which flashes for as long as txtCommandFile_ holds a
// file name.
constexpr const char* kWarning =
    "Template File Chosen! The template file will be used instead of all other frame options "
    "unless cleared!";

// Sets both text roles, so the same helper works for a label and for a radio button whichever of
// the two roles the current style paints the caption with. The rest of the widget's palette is
// copied unchanged.
void setTextColour(QWidget* w, uint32_t colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, displayQColor(colour));
    pal.setColor(QPalette::ButtonText, displayQColor(colour));
    w->setPalette(pal);
}

// The item of a QComboBox with that data; -1 when none.
int indexOfCode(QComboBox* box, int code) { return box->findData(code); }

}  // namespace

// The caption turns black or white by the lightness of the shown colour, on Qt's scale of 0 to
// 255. A colour shown as pure red has a lightness of about 127, above 100, and gets black text; a
// dark blue of 0, 0, 128 has about 64 and gets white.
QString frmFrameEditor2::swatchStyle(uint32_t colour) {
    const QColor c = displayQColor(colour);
    return QString("QPushButton { background: %1; color: %2; }")
        .arg(c.name(), c.lightness() > 100 ? "black" : "white");
}

// ---- Building ------------------------------------------------------------------

void frmFrameEditor2::buildContent() {
    // The order matters. The menus below reuse the actions that buildMainToolbar puts in
    // mainButtons_, and the pop-up justification menu is inserted before an item that
    // buildLineMenu makes. buildFontPanels comes last because it puts event filters on the buttons
    // that the tool bars hold by then.
    buildMainToolbar();
    buildCodeToolbar();
    buildLineMenu();
    buildFontPanels();

    // "Text Properties": colours, custom colour, justification, then paint mode and overlay.
    mnuTextProperties_ = findChild<QMenu*>("mnuTextProperties");
    // Every insertion below goes in front of this same action, so the new items appear in the
    // order they are inserted, ahead of what the menu already held. For an empty menu value(0)
    // gives null, and Qt then appends instead.
    QAction* first = mnuTextProperties_->actions().value(0);
    mnuColor_[0] = new QMenu("&Color", mnuTextProperties_);
    mnuColor_[0]->setObjectName("mnuTextPropertiesColor");
    buildColourMenu(mnuColor_[0], false);
    mnuTextProperties_->insertMenu(first, mnuColor_[0]);
    mnuDefineCustom_[0] = new QAction("&Define Custom Color", mnuTextProperties_);
    mnuDefineCustom_[0]->setObjectName("mnuDefineCustomColor");
    connect(mnuDefineCustom_[0], &QAction::triggered, this, [this] { DefineCustomColor(); });
    mnuTextProperties_->insertAction(first, mnuDefineCustom_[0]);
    mnuJustify_[0] = new QMenu("&Justification", mnuTextProperties_);
    mnuJustify_[0]->setObjectName("mnuJustification");
    mnuTextProperties_->insertMenu(first, mnuJustify_[0]);
    const struct {
        const char* text;
        const char* caption;
        int value;
    } justify[3] = {{"Left", "&Left", 0}, {"Center", "&Center", 2}, {"Right", "&Right", 1}};
    // Pass 0 fills the menu under Text Properties, pass 1 the one in the line's pop-up menu. Index
    // 0 and 1 mean the same pair for mnuColor_, mnuDefineCustom_, mnuCustomColor_ and mnuJustify_
    // throughout the class.
    for (int m = 0; m < 2; ++m) {
        if (m == 1) {
            mnuJustify_[1] = new QMenu("&Justification", mnuPopupMenu_);
            mnuJustify_[1]->setObjectName("mnuPopupJustification");
            mnuPopupMenu_->insertMenu(mnuPopupEditScrolling_, mnuJustify_[1]);
        }
        for (const auto& j : justify) {
            QAction* a = mnuJustify_[m]->addAction(j.caption);
            a->setCheckable(true);
            a->setObjectName(QString(m ? "mnuPopupJustify%1" : "mnuJustify%1").arg(j.text));
            // The alignment numbers do not follow the menu order: 0 is left, 1 is right and 2 is
            // centre. SetLineAlignment and UpdateLineState test for the same three values.
            const int value = j.value;
            connect(a, &QAction::triggered, this, [this, value] { SetLineAlignment(value); });
        }
    }
    mnuMerge_ = findChild<QAction*>("mnuMerge");
    mnuStamp_ = findChild<QAction*>("mnuStamp");
    // The object names change here after the lookup by the old ones, so the two findChild calls
    // above succeed only the first time. The building code is therefore meant to run once per
    // window.
    mnuMerge_->setObjectName("mnuPaintModeMerge");
    mnuStamp_->setObjectName("mnuPaintModeStamp");
    mnuMerge_->setCheckable(true);
    mnuStamp_->setCheckable(true);
    mnuStamp_->setChecked(true);
    connect(mnuMerge_, &QAction::triggered, this, [this] { state_.PaintMode(true); });
    connect(mnuStamp_, &QAction::triggered, this, [this] { state_.PaintMode(false); });
    mnuOverlay_->setObjectName("mnuOverlayPrevFrame");
    connect(mnuOverlay_, &QAction::triggered, this, [this] {
        // Qt toggles a checkable action before it emits triggered. Undoing that puts the menu on a
        // par with the tool bar button, which reaches OverlayClick with this tick untouched; and
        // when OverlayClick returns early for want of a frame, the tick still shows the old state.
        mnuOverlay_->setChecked(!mnuOverlay_->isChecked());  // the command flips it
        OverlayClick();
    });
    // The line commands of the tool bar, by keys too.
    mnuTextProperties_->addSeparator();
    // These are the same QAction objects as on the tool bar, not copies, so tick, enabled state
    // and handler are shared and need no syncing between menu and bar.
    for (const char* key : {"Scrolling", "Blink", "Inverse"})
        mnuTextProperties_->addAction(mainButtons_[key]);
    mnuAddBitmap_ = mnuTextProperties_->addAction("&Add Bitmap");
    mnuAddBitmap_->setObjectName("mnuAddBitmap");
    // Stays hidden until UpdateLineState finds that the line and display in use allow bitmaps in
    // the text.
    mnuAddBitmap_->setVisible(false);
    connect(mnuAddBitmap_, &QAction::triggered, this, [this] { AddBitmap(); });
    if (auto* preview = findChild<QAction*>("mnuQuickPreview")) {
        preview->setObjectName("mnuQuickPreviewFrame");
        connect(preview, &QAction::triggered, this, [this] { QuickPreviewFrame(); });
    }

    // Tab 0: picture buttons, picture options, line colours, scroll option.
    auto* layout = static_cast<QBoxLayout*>(tabText_->layout());
    buildGraphicControls(tabText_, layout);

    // Tab 1: the template.
    QWidget* tabCmd = txtCommandFile_->parentWidget();
    // The insert positions further down count on what the tab's layout already holds. The button
    // row goes in at 1 and pushes the later items down by one, so the warning's position 3 is
    // counted with that row in place.
    auto* cmdLayout = static_cast<QVBoxLayout*>(tabCmd->layout());
    txtCommandFile_->setReadOnly(true);
    auto* cmdRow = new QHBoxLayout;
    cmdLoadCmdFile_ = new QPushButton("Load Template", tabCmd);
    cmdLoadCmdFile_->setObjectName("cmdLoadCmdFile");
    cmdClearCmd_ = new QPushButton("Clear", tabCmd);
    cmdClearCmd_->setObjectName("cmdClear");
    cmdRow->addWidget(cmdLoadCmdFile_);
    cmdRow->addWidget(cmdClearCmd_);
    cmdRow->addStretch();
    cmdLayout->insertLayout(1, cmdRow);
    lblWarning_ = new QLabel(kWarning, tabCmd);
    lblWarning_->setObjectName("lblWarning");
    lblWarning_->setWordWrap(true);
    setTextColour(lblWarning_, kRedText);
    lblWarning_->hide();
    cmdLayout->insertWidget(3, lblWarning_);
    connect(cmdLoadCmdFile_, &QPushButton::clicked, this, [this] { LoadTemplate(); });
    connect(cmdClearCmd_, &QPushButton::clicked, this, [this] { ClearTemplate(); });
    tmrCommandAlertFlash_ = new QTimer(this);
    tmrCommandAlertFlash_->setObjectName("tmrCommandAlertFlash");
    // Only a starting value: flashTick sets a new interval after each step, and the code that
    // starts the timer passes 3000 again so that a new warning begins with a full period.
    tmrCommandAlertFlash_->setInterval(3000);
    connect(tmrCommandAlertFlash_, &QTimer::timeout, this, [this] { flashTick(); });

    // Tab 2: the sound.
    buildAudioTab(txtAudioFile_->parentWidget());

    connect(tabOptions_, &QTabWidget::currentChanged, this, [this](int tab) {
        trappedVoid("frmFrameEditor2.tabOptions_Click", [&] { tabChanged(tab); });
    });

    // Effects, loop count and delay.
    for (QComboBox* box : {cmbPrefixBox_, cmbPrefixBoxNoLoop_})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int) {
            trappedVoid("frmFrameEditor2.cmbPrefixBox_Click", [&] { prefixChosen(box); });
        });
    // currentIndexChanged also fires when code changes the index, not just the user. Code that
    // sets these four boxes without wanting the handlers to run therefore holds a QSignalBlocker,
    // as presentEffects and FillEffectAndDelayLists do.
    for (QComboBox* box : {cmbSuffixBox_, cmbSuffixBoxNoLoop_})
        connect(box, &QComboBox::currentIndexChanged, this, [this, box](int) {
            trappedVoid("frmFrameEditor2.cmbSuffixBox_Click", [&] { suffixChosen(box); });
        });
    for (QComboBox* box :
         {cmbPrefixBox_, cmbPrefixBoxNoLoop_, cmbSuffixBox_, cmbSuffixBoxNoLoop_}) {
        // An open drop-down list is a widget of its own and receives the keys itself, so the
        // filter goes on both the box and its view. effectBoxOf maps either of them back to the
        // box.
        box->installEventFilter(this);
        box->view()->installEventFilter(this);
    }
    txtLoopTimes_->installEventFilter(this);
    cmbDelayBox_->installEventFilter(this);
    cmbDelayBox_->lineEdit()->installEventFilter(this);
    connect(cmbDelayBox_, &QComboBox::activated, this, [this](int) { delayBoxLeft(); });

    // Content options.
    connect(optGraphicFile_, &QRadioButton::toggled, this, [this](bool on) {
        // Switching between the two options emits toggled twice, once for the button going off and
        // once for the one coming on. Only the latter acts, so the view flags are written and the
        // mode worked out once per switch.
        if (!on) return;
        state_.ViewGraphic = true;
        state_.ViewText = false;
        setAlignmentTools(false);
        UpdateContentMode();
    });
    connect(optStaticText_, &QRadioButton::toggled, this, [this](bool on) {
        if (!on) return;
        state_.ViewText = true;
        state_.ViewGraphic = false;
        UpdateContentMode();
    });
    connect(optQuickView_, &QRadioButton::toggled, this, [this](bool on) {
        // Unlike the two options above, this handler follows both directions, because switching
        // quick view off has to be stored as well.
        state_.m_QuickView = on;
        UpdateContentMode();
    });
    for (QRadioButton* fit : {optStretchGraphic_, optCropGraphic_})
        connect(fit, &QRadioButton::toggled, this, [this](bool on) {
            // Stretch and crop form a pair, so reacting only to the one switched on loads the
            // picture once and not twice per change.
            if (on) RefreshGraphicFit();
        });
    optGraphicFile_->setToolTip("Graphics Mode");
    optStaticText_->setToolTip("Text Mode");
    optQuickView_->parentWidget()->hide();  // "Rendering Options" stays hidden

    // Fonts.
    connect(cmbFontChoice_, &QComboBox::activated, this, [this](int index) {
        // While the Tag property reads "Auto" a choice in the box is ignored; building sets it to
        // "Manual". The line count box below has the same switch.
        if (cmbFontChoice_->property("Tag").toString() == "Auto") return;
        trappedVoid("frmFrameEditor2.cmbFontChoice_Click", [&] {
            {
                const QSignalBlocker block(cmbLine_);
                cmbLine_->setCurrentIndex(0);
            }
            ApplyFontChoice(index);
            focusCurrentLine();
        });
    });
    cmbFontChoice_->setProperty("Tag", "Manual");
    connect(cmbLine_, &QComboBox::activated, this, [this](int) {
        if (cmbLine_->property("Tag").toString() == "Auto") return;
        trappedVoid("frmFrameEditor2.cmbLine_Click", [&] { lineCountChosen(); });
    });
}

// Each button is stored in mainButtons_ under its key, and the same key is handed to
// mainToolbarClick when it is pressed. The keys are thus the link between this table, the handler
// and the code that ticks or enables the buttons: renaming one means changing it everywhere it is
// looked up.
void frmFrameEditor2::buildMainToolbar() {
    // The menu text of a button reached from "Text Properties" too.
    const struct {
        const char* key;
        const char* caption;
        const char* tip;
        const char* menuText;
    } buttons[] = {{"Align Left", "Left", "Align Left", nullptr},
                   {"Center", "Center", "Center", nullptr},
                   {"Align Right", "Right", "Align Right", nullptr},
                   {"Merge", "Merge", "Merge with Graphic", nullptr},
                   {"Overlay", "Overlay", "Overlay Previous Frame with Text", nullptr},
                   {"Scrolling", "Scroll", "Scrolling Text", "&Scrolling Text"},
                   {"Blink", "Blink", "Blink", "&Blink"},
                   {"Inverse", "Inverse", "Inverse", "&Inverse"}};
    tbMain_->addSeparator();
    for (const auto& b : buttons) {
        if (QString(b.key) == "Merge") tbMain_->addSeparator();
        QAction* a = tbMain_->addAction(b.caption);
        if (b.menuText) {
            // setText alone would also change what the button shows, with the access key mark
            // taken along from the menu. The separate icon text keeps for example "Scroll" on the
            // bar while the menu reads "Scrolling Text".
            a->setText(b.menuText);
            a->setIconText(b.caption);  // the button's caption stays
        }
        // Spaces are dropped from the object name, so the key "Align Left" gives tbMain_AlignLeft.
        a->setObjectName(QString("tbMain_") + QString(b.key).remove(' '));
        a->setToolTip(b.tip);
        a->setCheckable(true);
        const QString key = b.key;
        connect(a, &QAction::triggered, this, [this, key] {
            trappedVoid("frmFrameEditor2.tbMain_ButtonClick", [&] { mainToolbarClick(key); });
        });
        mainButtons_[key] = a;
    }
    mainButtons_["Align Left"]->setChecked(true);
}

// Each button has two ways in: the button itself inserts the code EmbedButtonIndex gives for its
// key, and an entry of its menu the one EmbedMenuChosen gives for the entry. Both end in
// InsertEmbedCode with an index into the list of codes.
void frmFrameEditor2::buildCodeToolbar() {
    const struct {
        const char* key;
        const char* tip;
        std::vector<std::pair<const char*, const char*>> entries;
    } buttons[] = {
        {"Time", "Time Command", {{"time1", "hh:mm 10:20"}, {"time2", "hhmm  1020"}}},
        {"Date",
         "Date Commands",
         {{"date1", "mm/dd/yy                     03/18/80"},
          {"date2", "mmmm dd,yyyy            March 03, 1980"},
          {"date3", "ddd mmmm dd,yyyy     Tuesday March 18, 1980"},
          {"date4", "mmm dd                        Mar 18"},
          {"date5", "dddd                             Tuesday"},
          {"date6", "CMMM DD,YYYY            MARCH 03, 1980"},
          {"date7", "CDD MMMM DD,YYYY    TUESDAY  MARCH 18, 1980"},
          {"date8", "CMM DD                        MAR 18"},
          {"date9", "CDDD                            TUESDAY"}}},
        {"Temp", "Temp Commands", {{"Temp1", "98oF (Fahrenheit)"}, {"Temp2", "37oC (Celsius)"}}}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(tbCommandToolbar_);
        button->setObjectName(QString("tbCommand_") + b.key);
        button->setText(b.key);
        button->setToolTip(b.tip);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        auto* menu = new QMenu(button);
        menu->setObjectName(QString("mnuCommand_") + b.key);
        std::string taken;  // access keys used in this menu
        for (const auto& [key, text] : b.entries) {
            // The first letter or digit of the format not yet a key in the menu.
            std::string caption = text;
            // For the Time menu, "hh:mm 10:20" takes h and becomes "&hh:mm 10:20". In "hhmm  1020"
            // both h are then skipped as taken and m is used, giving "hh&mm  1020". Case is
            // ignored, and a caption with nothing free left simply gets no access key.
            for (size_t i = 0; i < caption.size(); ++i) {
                const auto c = static_cast<unsigned char>(caption[i]);
                if (!std::isalnum(c)) continue;
                const char low = static_cast<char>(std::tolower(c));
                if (taken.find(low) != std::string::npos) continue;
                taken += low;
                caption.insert(i, "&");
                break;
            }
            QAction* a = menu->addAction(toQString(caption));
            a->setObjectName(key);
            const std::string k = key;
            connect(a, &QAction::triggered, this, [this, k] {
                trappedVoid("frmFrameEditor2.tbCommandToolbar_ButtonMenuClick",
                            [&] { InsertEmbedCode(state_.EmbedMenuChosen(k)); });
            });
        }
        button->setMenu(menu);
        const std::string key = b.key;
        connect(button, &QToolButton::clicked, this, [this, key] {
            trappedVoid("frmFrameEditor2.tbCommandToolbar_ButtonClick", [&] {
                // Tab 1 holds the template, where there is no text line to put a code into, so the
                // press is ignored.
                if (tabOptions_->currentIndex() == 1) return;
                InsertEmbedCode(state_.EmbedButtonIndex(key));
            });
        });
        tbCommandToolbar_->addWidget(button);
    }
}

// The position of an entry is its colour index: the list colours come first in the order of
// DisplayColours, then the custom colour. BuildColorMenuPictures and UpdateLineState both find the
// entries by position, so nothing may be put in front of or between them.
void frmFrameEditor2::buildColourMenu(QMenu* menu, bool popup) {
    const auto& colours = DisplayColours();
    const auto& names = DisplayColourNames();
    for (size_t i = 0; i < colours.size(); ++i) {
        auto* a = new PictureMenuAction("&" + toQString(names[i]), menu);
        menu->addAction(a);
        a->setObjectName(
            QString(popup ? "mnuPopupColor%1" : "mnuColor%1").arg(toQString(names[i])));
        a->setCheckable(true);
        const double c = colours[i];
        connect(a, &QAction::triggered, this, [this, c] { SetSelectionColor(c); });
    }
    mnuCustomColor_[popup ? 1 : 0] = new PictureMenuAction("C&ustom Color", menu);
    menu->addAction(mnuCustomColor_[popup ? 1 : 0]);
    mnuCustomColor_[popup ? 1 : 0]->setObjectName(popup ? "mnuPopupCustomColor" : "mnuCustomColor");
    // The custom colour is read when the entry is chosen, not captured while building, so a colour
    // defined later takes effect without rebuilding the menu.
    connect(mnuCustomColor_[popup ? 1 : 0], &QAction::triggered, this,
            [this] { SetSelectionColor(state_.CustomColor()); });
}

void frmFrameEditor2::buildLineMenu() {
    mnuPopupMenu_ = new QMenu(this);
    mnuPopupMenu_->setObjectName("mnuPopupMenu");
    const struct {
        const char* text;
        const char* name;
        const char* keys;
        int command;  // 0 cut, 1 copy, 2 paste
        bool hidden;
    } items[] = {{"Cu&t", "mnuPopupCut", "Ctrl+X", 0, false},
                 {"Cu&t", "mnuPopupCut2", "Shift+Del", 0, true},
                 {"&Copy", "mnuPopupCopy", "Ctrl+C", 1, false},
                 {"&Paste", "mnuPopupPaste", "Ctrl+V", 2, false},
                 {"&Paste", "mnuPopupPaste2", "Shift+Ins", 2, true}};
    // The cut and paste commands each appear twice because an action here carries one shortcut:
    // the visible entry has the Ctrl key, and a hidden one has the older Shift combination. Both
    // carry the same command number and so run the same code.
    for (const auto& item : items) {
        QAction* a = mnuPopupMenu_->addAction(item.text);
        a->setObjectName(item.name);
        a->setShortcut(QKeySequence(item.keys));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setVisible(!item.hidden);
        if (item.hidden) addAction(a);  // the shortcut still works
        const int command = item.command;
        connect(a, &QAction::triggered, this, [this, command] {
            trappedVoid("frmFrameEditor2.mnuPopup_Click", [&] {
                if (command == 0)
                    CutSelection();
                else if (command == 1)
                    CopySelection();
                else
                    PasteClipboard();
            });
        });
    }
    mnuPopupMenu_->addSeparator();
    mnuColor_[1] = mnuPopupMenu_->addMenu("C&olor");
    mnuColor_[1]->setObjectName("mnuPopupMenuColor");
    buildColourMenu(mnuColor_[1], true);
    mnuDefineCustom_[1] = mnuPopupMenu_->addAction("&Define Custom Color");
    mnuDefineCustom_[1]->setObjectName("mnuPopUpDefineCustomColor");
    connect(mnuDefineCustom_[1], &QAction::triggered, this, [this] { DefineCustomColor(); });
    // Also serves as the anchor before which buildContent inserts the justification menu, so it
    // must exist by then. showLineMenu enables it according to the caret line each time the menu
    // opens.
    mnuPopupEditScrolling_ = mnuPopupMenu_->addAction("&Edit Scrolling Message");
    mnuPopupEditScrolling_->setObjectName("mnuPopupEditScrolling");
    connect(mnuPopupEditScrolling_, &QAction::triggered, this, [this] { EditScrollingMessage(); });
}

void frmFrameEditor2::buildGraphicControls(QWidget* tab, QBoxLayout* layout) {
    // A column right of the display area.
    layout->removeWidget(picGraphicTextLayout_);
    // The display area is taken out of the tab's layout and put back inside a horizontal row at
    // the top, which makes room for the column of controls beside it.
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(picGraphicTextLayout_);
    auto* row = new QVBoxLayout;
    row->setSpacing(2);
    top->addLayout(row);
    layout->insertLayout(0, top);
    cmdChoosePicFile_ = new QPushButton("Choose Picture", tab);
    cmdChoosePicFile_->setObjectName("cmdChoosePicFile");
    cmdClearGraphicFile_ = new QPushButton("Clear", tab);
    cmdClearGraphicFile_->setObjectName("cmdClearGraphicFile");
    connect(cmdChoosePicFile_, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    connect(cmdClearGraphicFile_, &QPushButton::clicked, this, [this] { ClearPicture(); });
    row->addWidget(cmdChoosePicFile_);
    row->addWidget(cmdClearGraphicFile_);
    // The fit options take the place of the design's option box in the row
    // below the display area; their place stays while they are hidden.
    QWidget* designBox = optStretchGraphic_->parentWidget();
    // The design's box has to be fetched before the two options are added to the new group: adding
    // them to its layout makes the group their parent, and parentWidget would then return the
    // group itself.
    auto* fra = new QGroupBox("Graphic File Options", designBox);
    fra->setObjectName("fraGraphicOptions");
    auto* fraLayout = new QVBoxLayout(fra);
    fraLayout->setContentsMargins(4, 2, 4, 2);
    fraLayout->setSpacing(0);
    fraLayout->addWidget(optStretchGraphic_);
    fraLayout->addWidget(optCropGraphic_);
    designBox->layout()->addWidget(fra);
    // A size policy is a value, so the changed copy only counts once it is set back on the group.
    QSizePolicy keepPlace = fra->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    fra->setSizePolicy(keepPlace);
    fraGraphicOptions_ = fra;

    FrameCommColor_ = new QGroupBox("Choose Line Color", tab);
    FrameCommColor_->setObjectName("FrameCommColor");
    FrameCommColor_->setToolTip("Change the color of an entire line of text");
    auto* grid = new QGridLayout(FrameCommColor_);
    grid->setSpacing(1);
    grid->setContentsMargins(2, 2, 2, 2);
    const char* names[8] = {"Red", "Green", "Blue", "Yellow", "Magenta", "Cyan", "White", "Custom"};
    // Eight buttons fill four rows of two: Magenta, with i = 4, lands in row 2, column 0. The
    // first seven take their colour by index from DisplayColours, so the names above must stay in
    // that list's order. The background button then spans row 4.
    for (int i = 0; i < 8; ++i) {
        auto* b = new QPushButton(names[i], FrameCommColor_);
        b->setObjectName(QString("Comm%1").arg(names[i]));
        if (i < 7) {
            const uint32_t c = DisplayColours()[static_cast<size_t>(i)];
            b->setStyleSheet(swatchStyle(c));
            connect(b, &QPushButton::clicked, this, [this, c] { SetLineColor(c); });
        } else {
            // Kept so that DefineCustomColor can repaint this button; its click reads the custom
            // colour at that moment, as the menu entry does.
            commCustom_ = b;
            connect(b, &QPushButton::clicked, this, [this] { SetLineColor(state_.CustomColor()); });
        }
        grid->addWidget(b, i / 2, i % 2);
    }
    background_ = new QPushButton("Background Color", FrameCommColor_);
    background_->setObjectName("background");
    connect(background_, &QPushButton::clicked, this, [this] { BackgroundColour(); });
    grid->addWidget(background_, 4, 0, 1, 2);
    row->addWidget(FrameCommColor_);

    fraFastScroll_ = new QGroupBox("Scroll Option", tab);
    fraFastScroll_->setObjectName("fraFastScroll");
    auto* fastLayout = new QVBoxLayout(fraFastScroll_);
    fastLayout->setContentsMargins(4, 2, 4, 2);
    chkFastScroll_ = new QCheckBox("Fast Scroll (RZ-4)", fraFastScroll_);
    chkFastScroll_->setObjectName("chkFastScroll");
    fastLayout->addWidget(chkFastScroll_);
    // Hidden and disabled until UpdateLineState finds that the fast scroll option applies to the
    // caret line.
    fraFastScroll_->hide();
    fraFastScroll_->setEnabled(false);
    // clicked comes only from the user. UpdateLineState sets the tick from the frame with
    // setChecked, which does not emit it, so showing a line never writes the value back.
    connect(chkFastScroll_, &QCheckBox::clicked, this, [this](bool on) {
        if (state_.hasFrameInfo()) state_.TheFrameInfo().FastScroll(on);
    });
    row->addWidget(fraFastScroll_);
    row->addStretch();
    // One width for the column: that of its widest caption.
    const std::initializer_list<QWidget*> column = {cmdChoosePicFile_, cmdClearGraphicFile_,
                                                    FrameCommColor_, fraFastScroll_};
    // The scroll option is measured although it is hidden, so that the column keeps its width when
    // it appears.
    int width = 0;
    for (QWidget* w : column) width = std::max(width, w->sizeHint().width());
    for (QWidget* w : column) w->setFixedWidth(width);
}

void frmFrameEditor2::buildAudioTab(QWidget* tab) {
    auto* layout = static_cast<QVBoxLayout*>(tab->layout());
    picAudio_ = new QWidget(tab);
    picAudio_->setObjectName("picAudio");
    auto* l = new QHBoxLayout(picAudio_);
    l->setContentsMargins(0, 0, 0, 0);
    // The text box already sits in the tab's layout and is moved into a row with its four buttons,
    // taking all the spare width there. The row then goes to the top of the tab.
    layout->removeWidget(txtAudioFile_);
    txtAudioFile_->setParent(picAudio_);
    l->addWidget(txtAudioFile_, 1);
    const struct {
        const char* name;
        const char* caption;
    } buttons[4] = {{"cmdPlayAudio", "Play"},
                    {"cmdAudioFile", "Insert Audio"},
                    {"cmdClearAudio", "Clear"},
                    {"cmdEditAudio", "..."}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.caption, picAudio_);
        button->setObjectName(b.name);
        l->addWidget(button);
        const QString name = b.name;
        connect(button, &QPushButton::clicked, this, [this, name] {
            // The four buttons share one handler and are told apart by name. The last branch is
            // the "..." button, so a fifth button added to the table would need a branch of its
            // own in front of it.
            trappedVoid("frmFrameEditor2.audio_Click", [&] {
                if (name == "cmdPlayAudio") {
                    PlayWaveFile(fromQString(txtAudioFile_->text()));
                } else if (name == "cmdClearAudio") {
                    txtAudioFile_->clear();
                } else if (name == "cmdAudioFile") {
                    FileDialogRequest r;
                    r.title = "Choose Audio file:";
                    r.initialDir = state_.PictureStartFolder();
                    r.filter = "All Supported Files|*.WAV| Audio Files (*.WAV)|*.WAV";
                    // A cancelled dialog gives no file and leaves both the text and the remembered
                    // folder as they were.
                    if (auto file = ShowFileDialog(this, r); file && !file->empty()) {
                        state_.RememberGraphicFolder(*file);
                        txtAudioFile_->setText(toQString(*file));
                    }
                } else {
                    // The editor works on its own copy of the path. It is read back only after
                    // Show has returned and only if the user did not cancel, so a cancelled edit
                    // leaves the text box unchanged.
                    clsFrm_Audio audio;
                    audio.AudioFileName(fromQString(txtAudioFile_->text()));
                    audio.Show(1);
                    if (!audio.bCancel()) txtAudioFile_->setText(toQString(audio.AudioFileName()));
                }
            });
        });
    }
    layout->insertWidget(0, picAudio_);
}

// ---- Effects and delay -------------------------------------------------------------

void frmFrameEditor2::FillEffectAndDelayLists() {
    // Filling a box changes its current index, which would run prefixChosen and suffixChosen on
    // half-built lists and store their codes in the frame state. The delay box needs no blocker:
    // its handler here hangs on activated, which only a user's choice emits.
    const QSignalBlocker b1(cmbPrefixBox_), b2(cmbSuffixBox_), b3(cmbPrefixBoxNoLoop_),
        b4(cmbSuffixBoxNoLoop_);
    ComboBoxList prefix(*cmbPrefixBox_), suffix(*cmbSuffixBox_), prefixNoLoop(*cmbPrefixBoxNoLoop_),
        suffixNoLoop(*cmbSuffixBoxNoLoop_), delays(*cmbDelayBox_);
    state_.FillEffectAndDelayLists(prefix, suffix, prefixNoLoop, suffixNoLoop, delays);
    cmbPrefixBox_->setCurrentIndex(0);
    cmbDelayBox_->setCurrentIndex(0);
    cmbSuffixBox_->setCurrentIndex(0);
    cmbPrefixBoxNoLoop_->setCurrentIndex(0);
    cmbSuffixBoxNoLoop_->setCurrentIndex(0);
}

// Brings the boxes in line with the state, the opposite way to prefixChosen and suffixChosen. The
// signals stay blocked so that merely showing a frame's effects does not count as choosing them.
void frmFrameEditor2::presentEffects() {
    const auto& v = state_.view();
    const QSignalBlocker b1(cmbPrefixBox_), b2(cmbSuffixBox_), b3(cmbPrefixBoxNoLoop_),
        b4(cmbSuffixBoxNoLoop_);
    txtLoopTimes_->setText(toQString(v.loopTimes));
    // A code no entry carries leaves that box's selection as it was.
    if (const int i = indexOfCode(cmbPrefixBox_, v.prefixMatchCode); i >= 0) {
        cmbPrefixBox_->setCurrentIndex(i);
        // Both lists of a pair share their order, so one index serves both. The list without the
        // loop entry can be shorter, and an index past its end leaves its selection alone.
        if (i < cmbPrefixBoxNoLoop_->count()) cmbPrefixBoxNoLoop_->setCurrentIndex(i);
    }
    if (const int i = indexOfCode(cmbSuffixBox_, state_.CurrentSuffixCode()); i >= 0) {
        cmbSuffixBox_->setCurrentIndex(i);
        if (i < cmbSuffixBoxNoLoop_->count()) cmbSuffixBoxNoLoop_->setCurrentIndex(i);
    }
    // Of each pair exactly one box is visible: the list with the loop entry or the one without it.
    // The repeat count and its label come and go together.
    txtLoopTimes_->setVisible(v.loopTimesVisible);
    lblTimes_->setVisible(v.loopTimesVisible);
    cmbPrefixBox_->setVisible(v.prefixLoopBoxVisible);
    cmbPrefixBoxNoLoop_->setVisible(!v.prefixLoopBoxVisible);
    cmbSuffixBox_->setVisible(v.suffixLoopBoxVisible);
    cmbSuffixBoxNoLoop_->setVisible(!v.suffixLoopBoxVisible);
}

// Stores the chosen prefix, keeps the twin box on the same entry and lets ChoosePrefix decide
// which suffix box and whether the repeat count is shown. Choosing a loop start leaves the twin
// alone and does not work out the content mode again; every other code does both.
void frmFrameEditor2::prefixChosen(QComboBox* box) {
    const int index = box->currentIndex();
    if (index < 0) return;
    const auto code = static_cast<int16_t>(box->itemData(index).toInt());
    EffectBoxes b;
    // isVisibleTo asks whether the box would be seen if the window were, so the answer does not
    // depend on the window being on screen already.
    b.prefixLoopBoxShown = cmbPrefixBox_->isVisibleTo(this);
    b.suffixLoopBoxShown = cmbSuffixBox_->isVisibleTo(this);
    ChoosePrefix(b, code, fromQString(txtLoopTimes_->text()));
    state_.CurrentPrefixCode(b.prefixCode);
    if (code != kStartLoop) {
        QComboBox* twin = box == cmbPrefixBox_ ? cmbPrefixBoxNoLoop_ : cmbPrefixBox_;
        // Without the blocker the twin's own handler would run for this change and set this box in
        // turn.
        const QSignalBlocker block(twin);
        twin->setCurrentIndex(index);
    }
    txtLoopTimes_->setVisible(b.loopTimesVisible);
    lblTimes_->setVisible(b.loopTimesVisible);
    cmbSuffixBox_->setVisible(b.suffixLoopBoxShown);
    cmbSuffixBoxNoLoop_->setVisible(!b.suffixLoopBoxShown);
    if (code != kStartLoop) updateContentModeFrom(box);
}

// Accepts the box or its drop-down view, the two objects the event filter is installed on, and
// returns null for anything else. Boxes that do not exist yet are passed over.
QComboBox* frmFrameEditor2::effectBoxOf(QObject* watched) const {
    for (QComboBox* box : {cmbPrefixBox_, cmbPrefixBoxNoLoop_, cmbSuffixBox_, cmbSuffixBoxNoLoop_})
        if (box && (watched == box || watched == box->view())) return box;
    return nullptr;
}

// Finds the entry for typed letters in an effect list. Typing is matched over several keys: the
// time since the last one decides whether a key continues the earlier letters or starts anew. The
// result is true on every path, so a key without a match counts as handled too.
bool frmFrameEditor2::effectTypeAhead(QComboBox* box, bool open, QChar key) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<size_t>(box->count()));
    for (int i = 0; i < box->count(); ++i) entries.push_back(fromQString(box->itemText(i)));
    // restart returns the milliseconds since the previous key and starts counting again in one
    // step. The first key has no predecessor and is reported as -1; the clock is then started for
    // the next one.
    const int64_t since = typeAheadClock_.isValid() ? typeAheadClock_.restart() : -1;
    if (!typeAheadClock_.isValid()) typeAheadClock_.start();
    const int i = typeAhead_.key(static_cast<char>(key.unicode()), since,
                                 QApplication::keyboardInputInterval(), entries);
    if (i < 0) return true;
    // With the list open only the highlight moves, and nothing is chosen until the user confirms.
    // With the list closed the entry becomes current at once, which runs prefixChosen or
    // suffixChosen.
    if (open)
        box->view()->setCurrentIndex(box->model()->index(i, box->modelColumn()));
    else
        box->setCurrentIndex(i);
    return true;
}

// UpdateContentMode normally ends by giving the focus to the caret line. While the user is still
// in an effect list that would take the keyboard away after the first letter, so keepListFocus_
// holds the focus back for the length of the call.
void frmFrameEditor2::updateContentModeFrom(QComboBox* box) {
    const bool keep = keepListFocus_;
    keepListFocus_ = box->hasFocus() || box->view()->isVisible();
    // The destructor puts the earlier value back on every way out, an exception included. Since it
    // restores the saved value and not simply false, a nested call does not end the outer one's
    // hold.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{keepListFocus_, keep};
    UpdateContentMode();
}

// The counterpart of prefixChosen with two differences: it switches the prefix pair instead of the
// suffix pair, and it works out the content mode for every code, the loop end included. Only
// copying the choice to the twin box is left out for a loop end.
void frmFrameEditor2::suffixChosen(QComboBox* box) {
    const int index = box->currentIndex();
    if (index < 0) return;
    const auto code = static_cast<int16_t>(box->itemData(index).toInt());
    EffectBoxes b;
    ChooseSuffix(b, code);
    state_.CurrentSuffixCode(b.suffixCode);
    if (code != kEndLoop) {
        QComboBox* twin = box == cmbSuffixBox_ ? cmbSuffixBoxNoLoop_ : cmbSuffixBox_;
        const QSignalBlocker block(twin);
        twin->setCurrentIndex(index);
    }
    cmbPrefixBox_->setVisible(b.prefixLoopBoxShown);
    cmbPrefixBoxNoLoop_->setVisible(!b.prefixLoopBoxShown);
    updateContentModeFrom(box);
}

void frmFrameEditor2::lockEffectBoxes(bool locked) {
    for (QComboBox* box : {cmbPrefixBox_, cmbPrefixBoxNoLoop_, cmbSuffixBox_, cmbSuffixBoxNoLoop_})
        box->setEnabled(!locked);
}

// DelayBoxLeft returns the text the box should keep. It is written back only when it differs, so
// an accepted entry is left alone, with its cursor and selection.
void frmFrameEditor2::delayBoxLeft() {
    const std::string text = fromQString(cmbDelayBox_->currentText());
    const std::string kept = state_.DelayBoxLeft(text);
    if (kept != text) cmbDelayBox_->setEditText(toQString(kept));
}

// ---- Content mode ----------------------------------------------------------------------

bool frmFrameEditor2::AnyLineHasText() const {
    for (auto* entry : lines_)
        if (!entry->Text().empty()) return true;
    return false;
}

// Decides what the editor shows: template warning, picture or movie, or text lines. The state of
// the controls is gathered into ContentInputs, ContentMode turns it into a decision, and the rest
// only carries that out. New rules belong in ContentMode, new widgets here.
void frmFrameEditor2::UpdateContentMode() {
    // The steps below change controls whose handlers call this method again. contentGuard_ makes
    // those inner calls return at once; AllowRefresh lets other code hold the whole update back.
    if (!state_.AllowRefresh || contentGuard_) return;
    ContentInputs in;
    in.templateChosen = !txtCommandFile_->text().isEmpty();
    in.currentTab = tabOptions_->currentIndex();
    in.viewGraphic = state_.ViewGraphic;
    in.viewText = state_.ViewText;
    in.graphicFile = state_.GraphicFileName;
    in.colourDisplay = state_.DoesDisplaySupportColor;
    in.backgroundAllowed = state_.BackgroundAllowed();
    in.overlayTicked = mnuOverlay_->isChecked();
    in.paintModeEnabled = mnuPaintMode_->isEnabled();
    in.anyLineHasText = AnyLineHasText();
    in.graphicOptionChosen = optGraphicFile_->isChecked();
    const ContentDecision d = state_.ContentMode(in);

    lblWarning_->setVisible(d.warningVisible);
    if (d.warningVisible) {
        // An active timer is left running, since this method is called often and restarting each
        // time would keep putting off the next flash. Passing 3000 replaces whatever interval
        // flashTick set last.
        if (!tmrCommandAlertFlash_->isActive()) tmrCommandAlertFlash_->start(3000);
    } else {
        tmrCommandAlertFlash_->stop();
    }
    tabOptions_->setTabVisible(0, d.textTabVisible);
    // With nothing to change, the views, option buttons and focus are left alone; at most the tool
    // bar is switched off.
    if (!d.changed) {
        if (d.toolbar == ToolbarChange::Disable) DisableToolbar();
        return;
    }
    // From here to the last line there must be no return that leaves the flag set, or every later
    // call would be turned away by the check at the top.
    contentGuard_ = true;
    // Unlocked first in every case; the picture branch locks them again when the decision asks for
    // it, so a lock does not outlive the content that needed it.
    lockEffectBoxes(false);
    state_.GraphicFileName = d.graphicFile;
    state_.ViewGraphic = d.viewGraphic;
    state_.ViewText = d.viewText;
    if (d.viewsBuilt) {
        // Everything that belongs to one mode only is hidden first. The two branches below then
        // show just what their mode needs, so neither has to know what the other one had open.
        cmdChoosePicFile_->hide();
        nyxDispPic_->hide();
        fraGraphicOptions_->hide();
        FrameCommColor_->setVisible(d.lineColourGroupVisible);
        background_->setEnabled(d.backgroundEnabled);
        nyxDispMov_->hide();
        cmdClearGraphicFile_->hide();
        picTextHolder_->hide();
        setTextColour(optStaticText_, d.textOptionRed ? kRedText : 0);
        setTextColour(optGraphicFile_, d.graphicOptionRed ? kRedText : 0);
    }
    mainButtons_["Overlay"]->setEnabled(d.overlayEnabled);
    mnuOverlay_->setEnabled(d.overlayEnabled);
    mnuPaintMode_->setEnabled(d.paintModeEnabled);
    mainButtons_["Merge"]->setEnabled(d.mergeEnabled);
    if (d.applyPaintModeFromLine1 && state_.hasFrameInfo()) {
        state_.TheFrameInfo().CurrentLineNumber(1);
        state_.SetPaintModeChecks(state_.TheFrameInfo().Merge());
    }
    if (d.showGraphic) {
        fraFastScroll_->hide();
        picGraphicHolder_->show();
        {
            // The option's handler would set the view flags and call this method; the flags have
            // just been taken from the decision, so only the button's look is to change. The same
            // goes for the text option further down.
            const QSignalBlocker block(optGraphicFile_);
            optGraphicFile_->setChecked(true);
        }
        setAlignmentTools(false);
        cmdChoosePicFile_->show();
        cmdClearGraphicFile_->show();
        nyxDispMov_->setVisible(d.movieViewVisible);
        nyxDispPic_->setVisible(d.pictureViewVisible);
        if (d.pictureViewVisible) nyxDispPic_->raise();
        if (d.effectsLocked) {
            // No blocker here: a changed index runs the prefix and suffix handlers, whose calls
            // back into this method end at the guard. A box already on entry 0 emits nothing,
            // which is why both codes are also set to 0 directly. Locking comes last.
            for (QComboBox* box :
                 {cmbPrefixBox_, cmbPrefixBoxNoLoop_, cmbSuffixBox_, cmbSuffixBoxNoLoop_})
                box->setCurrentIndex(0);
            state_.CurrentPrefixCode(0);
            state_.CurrentSuffixCode(0);
            lockEffectBoxes(true);
        }
        fraGraphicOptions_->show();
        FrameCommColor_->hide();
        DisableToolbar();
        // Loaded last, when the right view is visible. The fit is read from the option button, so
        // a switch of mode keeps the user's choice of stretch or crop.
        ShowGraphicFile(state_.GraphicFileName, optCropGraphic_->isChecked());
    }
    if (d.textLinesVisible) {
        picGraphicHolder_->hide();
        {
            const QSignalBlocker block(optStaticText_);
            optStaticText_->setChecked(true);
        }
        picTextHolder_->show();
        // The lines are laid out and shown before the focus moves, because focusCurrentLine passes
        // over a line that is not visible.
        placeLines();
        EnableToolbar();
        // An effect list being typed into keeps its keys.
        if (!keepListFocus_) focusCurrentLine();
    }
    update();
    contentGuard_ = false;
}

// FlashTick works out the next step from whether a template is chosen and whether the warning is
// showing. Each step brings its own interval, so the shown and hidden phases can differ in length;
// no step means nothing is touched.
void frmFrameEditor2::flashTick() {
    const auto step = FlashTick(!txtCommandFile_->text().isEmpty(), lblWarning_->isVisibleTo(this));
    if (!step) return;
    lblWarning_->setVisible(step->visible);
    tmrCommandAlertFlash_->setInterval(step->intervalMs);
}

void frmFrameEditor2::RefreshGraphicFit() {
    ShowGraphicFile(state_.GraphicFileName, optCropGraphic_->isChecked());
}

// Loads a picture or movie into its view and records the name in the state. The old picture is
// cleared and the magnification set on both views first, whatever the type of the new file. An
// empty name stops after that, which leaves the picture view cleared.
void frmFrameEditor2::ShowGraphicFile(const std::string& file, bool crop) {
    state_.GraphicFileName = file;
    nyxDispPic_->ClearScreen();
    nyxDispPic_->ClearLoaded();
    nyxDispMov_->MagFactor(state_.MagType());
    nyxDispPic_->Magnification(state_.MagType());
    optStretchGraphic_->setEnabled(true);
    if (file.empty()) return;
    if (IsMovieFile(file) == 1) {
        nyxDispMov_->QuickView(state_.m_QuickView);
        nyxDispMov_->Stretch(!crop);
        nyxDispMov_->LoadMovie(file, true);
        // Known only after the movie is loaded. The crop option then has to show what is really
        // displayed; without the blockers its handler would call RefreshGraphicFit and load the
        // same movie again.
        if (state_.MovieAlwaysCropped()) {
            const QSignalBlocker b1(optStretchGraphic_), b2(optCropGraphic_);
            optCropGraphic_->setChecked(true);
            optStretchGraphic_->setEnabled(false);
        }
    } else {
        nyxDispPic_->QuickView(state_.m_QuickView);
        nyxDispPic_->Stretch(!crop);
        if (!nyxDispPic_->IsPictureLoaded(file)) (void)nyxDispPic_->LoadPicture(file);
        (void)nyxDispPic_->ShowPicture(file);
    }
}

void frmFrameEditor2::ChoosePicture() {
    FileDialogRequest r;
    r.title = "Choose Graphic file:";
    r.initialDir = state_.PictureStartFolder();
    r.filter =
        "All Supported Files|*.BMP;*.JPG;*.AVI| Picture Files (*.BMP,*.JPG)|*.BMP;*.JPG|Movie "
        "Files (*.AVI)|*.AVI";
    const auto file = ShowFileDialog(this, r);
    if (file && !file->empty()) {
        // Both views are hidden because the new file may be of the other type. showPictureChange
        // brings back the one that fits. After a cancelled dialog this block is skipped and only
        // the content mode is worked out again.
        nyxDispPic_->hide();
        nyxDispMov_->hide();
        optStretchGraphic_->setEnabled(true);
        showPictureChange(state_.ChoosePicture(*file, AnyLineHasText()));
    }
    UpdateContentMode();
}

// Carries a decision of the state over to the controls, for a chosen picture and a background
// colour alike. Nothing happens unless the change was taken; clearText empties every line, since
// the text gives way to the picture.
void frmFrameEditor2::showPictureChange(const PictureChange& c) {
    if (!c.taken) return;
    if (c.clearText)
        for (auto* entry : lines_) entry->TextRTF("");
    if (c.pictureViewShown) nyxDispPic_->show();
    if (c.movieViewShown) nyxDispMov_->show();
    {
        // Ticking an option would otherwise start RefreshGraphicFit and load the file in the
        // middle of this update. With the fit Unchanged both options keep their state, and only
        // whether stretching is offered is set.
        const QSignalBlocker b1(optStretchGraphic_), b2(optCropGraphic_);
        if (c.fit != PictureFit::Unchanged)
            (c.fit == PictureFit::Crop ? optCropGraphic_ : optStretchGraphic_)->setChecked(true);
        optStretchGraphic_->setEnabled(c.stretchEnabled);
    }
    // Height comes first: a display 32 high and 128 wide reads "32x128".
    nyxDispPic_->setToolTip(
        QString("%1x%2").arg(nyxDispPic_->DispHeight()).arg(nyxDispPic_->DispWidth()));
}

void frmFrameEditor2::ClearPicture() {
    state_.ClearPicture();
    SyncToggleButtons();
}

void frmFrameEditor2::BackgroundColour() {
    const auto colour = bitmaptools::ChooseBackgroundColor(this);
    // No colour means the dialog was cancelled, and nothing at all is updated. A colour that the
    // state turns down still leads to a fresh content mode, but the current views stay up.
    if (!colour) return;
    const PictureChange c = state_.ChooseBackground(*colour);
    if (c.taken) {
        nyxDispPic_->hide();
        nyxDispMov_->hide();
        optStretchGraphic_->setEnabled(true);
        showPictureChange(c);
    }
    UpdateContentMode();
}

void frmFrameEditor2::LoadTemplate() {
    FileDialogRequest r;
    r.filter = "(*.cmd)|*.cmd|Template Files (*.cmd)|*.cmd";
    if (auto file = ShowFileDialog(this, r); file && !file->empty())
        txtCommandFile_->setText(toQString(*file));
    UpdateContentMode();
    chkDontProcess_->setChecked(true);
}

void frmFrameEditor2::ClearTemplate() {
    txtCommandFile_->clear();
    UpdateContentMode();
}

// Used by the menu and the tool bar button alike. ToggleOverlay flips the setting in the frame and
// returns the new one, from which the tick and the button follow. Whether Merge may be used
// depends on the overlay, so it is worked out last.
void frmFrameEditor2::OverlayClick() {
    if (!state_.hasFrameInfo()) return;
    mnuOverlay_->setChecked(state_.ToggleOverlay());
    SyncToggleButtons();
    mainButtons_["Merge"]->setEnabled(state_.MergeButtonEnabled(mnuOverlay_->isChecked()));
}

// The two entries are kept opposite by hand. setChecked does not emit triggered, so calling this
// does not lead back into PaintMode.
void frmFrameEditor2::SetPaintModeChecks(bool merge) {
    mnuMerge_->setChecked(merge);
    mnuStamp_->setChecked(!merge);
}

void frmFrameEditor2::AddBitmap() {
    FileDialogRequest r;
    r.title = "Choose Bitmap File:";
    r.initialDir = state_.PictureStartFolder();
    r.filter = "All Supported Files|*.BMP| Bitmap Files (*.BMP)|*.BMP";
    const auto file = ShowFileDialog(this, r);
    if (!file || file->empty()) return;
    // The file is not shown as a picture here: it becomes a code within the text, which replaces
    // the selection of the caret line.
    const std::string code = state_.BitmapCode(*file);
    if (auto* entry = line(state_.CurrentRow)) entry->SelText(code);
}

// ---- Text attributes -----------------------------------------------------------------------

void frmFrameEditor2::SetLineColor(double colour) {
    // The control colours only its selection, so the whole line is selected for a moment and the
    // user's selection put back afterwards. MaxLength covers any text the line can hold.
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry) return;
    const int16_t start = entry->SelStart(), length = entry->SelLength();
    entry->SelStart(0);
    entry->SelLength(entry->MaxLength());
    entry->SelColor(static_cast<OleColor>(std::lrint(colour)));
    // Remembered as the colour for text inserted later by InsertEmbedCode or by a plug-in.
    state_.DefTextColor(colour);
    entry->SelStart(start);
    entry->SelLength(length);
    entry->setFocus(Qt::OtherFocusReason);
}

void frmFrameEditor2::SetSelectionColor(double colour) {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry) return;
    state_.DefTextColor(colour);
    // With nothing selected the entry's Color is set as well; with a selection only the selected
    // characters change and the entry keeps its own colour.
    if (entry->SelLength() == 0) entry->Color(static_cast<OleColor>(std::lrint(colour)));
    entry->SelColor(static_cast<OleColor>(std::lrint(colour)));
}

void frmFrameEditor2::DefineCustomColor() {
    const QColor chosen =
        QColorDialog::getColor(displayQColor(static_cast<uint32_t>(state_.CustomColor())), this);
    // Cancelling the dialog gives an invalid colour, and the old custom colour stays.
    if (!chosen.isValid()) return;
    const double colour = ColourOf(chosen.red(), chosen.green(), chosen.blue());
    // The state has to know the new colour before the menu pictures are drawn, because
    // BuildColorMenuPictures asks it for the custom colour. The chosen colour is then applied to
    // the text at once.
    state_.DefineCustomColor(colour);
    commCustom_->setStyleSheet(swatchStyle(static_cast<uint32_t>(colour)));
    BuildColorMenuPictures();
    SetSelectionColor(colour);
}

// Takes 0 for left, 1 for right and 2 for centre. Besides the line itself, the same choice is
// shown in three places: the two justification menus, the tool bar and the horizontal scroll bar.
// They are brought up to date even when there is no caret line.
void frmFrameEditor2::SetLineAlignment(int alignment) {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (entry) entry->Alignment(static_cast<int16_t>(alignment));
    const QString name = toQString(AlignmentName(alignment));
    for (int m = 0; m < 2; ++m)
        for (QAction* a : mnuJustify_[m]->actions())
            a->setChecked(QString(a->text()).remove('&') == name);
    mainButtons_["Align Left"]->setChecked(alignment == 0);
    mainButtons_["Align Right"]->setChecked(alignment == 1);
    mainButtons_["Center"]->setChecked(alignment == 2);
    scrHorizontal_->setValue(
        AlignmentScrollPosition(alignment, scrHorizontal_->minimum(), scrHorizontal_->maximum()));
    SyncToggleButtons();
}

// The frame holds the true state and the buttons only show it. Qt flips a checkable button by
// itself on every click, so each click ends here to replace that guess with the real value. The
// flags are those of the line currently selected in the frame info.
void frmFrameEditor2::SyncToggleButtons() {
    if (!state_.hasFrameInfo()) return;
    auto& fi = state_.TheFrameInfo();
    mainButtons_["Scrolling"]->setChecked(fi.Scrolling());
    mainButtons_["Blink"]->setChecked(fi.Blinking());
    mainButtons_["Inverse"]->setChecked(fi.Inverse());
    mainButtons_["Merge"]->setChecked(fi.Merge());
    mainButtons_["Overlay"]->setChecked(fi.OverlayFrame());
}

void frmFrameEditor2::CopySelection() {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry || (entry->SelStart() == 0 && entry->SelLength() == 0)) return;
    auto* data = new QMimeData;
    const std::string rtf = entry->SelRTF();
    // Both forms go on the clipboard: the RTF keeps colours and fonts for pasting back here, and
    // the plain text serves programs that cannot read RTF. The clipboard takes over ownership of
    // the data object.
    data->setData("text/rtf", QByteArray::fromStdString(rtf));
    data->setText(toQString(rtfToPlainText(rtf)));
    QApplication::clipboard()->setMimeData(data);
}

void frmFrameEditor2::CutSelection() {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry || (entry->SelStart() == 0 && entry->SelLength() == 0)) return;
    // Copied first, since emptying the selection removes the text that is to be copied.
    CopySelection();
    entry->SelRTF("");
}

void frmFrameEditor2::PasteClipboard() {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    std::string content;
    // RTF is preferred because it keeps the attributes. An empty or unusable clipboard does
    // nothing, so a paste cannot wipe out the selection.
    if (data->hasFormat("text/rtf"))
        content = data->data("text/rtf").toStdString();
    else if (data->hasText())
        content = fromQString(data->text());
    if (!content.empty()) entry->SelRTF(content);
}

void frmFrameEditor2::BuildEditMenuPictures() {
    const struct {
        const char* name;
        EditCommand command;
    } items[] = {{"mnuPopupCut", EditCommand::Cut},
                 {"mnuPopupCut2", EditCommand::Cut},
                 {"mnuPopupCopy", EditCommand::Copy},
                 {"mnuPopupPaste", EditCommand::Paste},
                 {"mnuPopupPaste2", EditCommand::Paste}};
    for (const auto& item : items)
        for (QAction* a : mnuPopupMenu_->actions())
            if (a->objectName() == item.name) a->setIcon(QIcon(editMenuIcon(item.command)));
}

// Called again whenever the custom colour changes. With seven list colours, entries 0 to 6 show
// those and entry 7 the current custom colour. An entry that is not a PictureMenuAction is
// skipped.
void frmFrameEditor2::BuildColorMenuPictures() {
    const auto& colours = DisplayColours();
    const auto& names = DisplayColourNames();
    for (QMenu* menu : mnuColor_) {
        const auto actions = menu->actions();
        for (int i = 0; i < actions.size() && i < 8; ++i) {
            auto* a = qobject_cast<PictureMenuAction*>(actions[i]);
            if (!a) continue;
            const bool custom = i >= static_cast<int>(colours.size());
            a->setPicture(
                colourMenuPicture(custom ? static_cast<uint32_t>(std::lrint(state_.CustomColor()))
                                         : colours[static_cast<size_t>(i)],
                                  custom ? std::string("Custom") : names[static_cast<size_t>(i)]));
        }
    }
}

// What the colour menus offer depends on the display: whether it supports colour and whether it is
// of the RZ4 type. Both menus, the main one and the pop-up, get the same answer.
void frmFrameEditor2::EnableTextMenus() {
    const TextMenus t =
        TextMenuState(state_.DoesDisplaySupportColor, IsSignRZ4(state_.DisplayType()));
    mnuTextProperties_->setEnabled(true);
    mnuTextProperties_->menuAction()->setEnabled(true);
    for (int m = 0; m < 2; ++m) {
        mnuColor_[m]->setEnabled(t.colourMenus);
        mnuCustomColor_[m]->setVisible(t.customColour);
        mnuDefineCustom_[m]->setEnabled(t.defineCustom);
    }
}

void frmFrameEditor2::DisableTextMenus() {
    mnuTextProperties_->menuAction()->setEnabled(false);
    // Switching off the submenu already covers the entry under Text Properties. The one in the
    // pop-up menu lies outside it and has to be disabled by itself.
    for (auto* a : mnuDefineCustom_) a->setEnabled(false);
}

// Covers the Blink button as well as the alignment controls. Only the pop-up justification menu is
// handled, because the other one sits under Text Properties and goes on and off with it.
void frmFrameEditor2::setAlignmentTools(bool on) {
    mainButtons_["Align Left"]->setEnabled(on);
    mainButtons_["Align Right"]->setEnabled(on);
    mainButtons_["Center"]->setEnabled(on);
    mnuJustify_[1]->setEnabled(on);
    mainButtons_["Blink"]->setEnabled(on);
}

void frmFrameEditor2::EnableToolbar() {
    // Everything is switched on first and the exceptions are taken back below, so a button needs
    // code here only if there are times when it must stay off.
    for (auto& [key, a] : mainButtons_) a->setEnabled(true);
    tbMain_->setEnabled(true);
    if (!state_.MergeButtonEnabled(mnuOverlay_->isChecked()))
        mainButtons_["Merge"]->setEnabled(false);
    if (!state_.OverlayButtonEnabled()) mainButtons_["Overlay"]->setEnabled(false);
    tbCommandToolbar_->show();
    EnableTextMenus();
    cmbFontChoice_->setEnabled(true);
    tbFont_->setEnabled(true);
    fontButton_->setVisible(true);
    // The button returns only if the font in use has special characters. specialEnabled_ remembers
    // that while DisableToolbar keeps the button hidden.
    specialButton_->setVisible(specialEnabled_);
}

void frmFrameEditor2::DisableToolbar() {
    for (auto& [key, a] : mainButtons_) a->setEnabled(false);
    tbCommandToolbar_->hide();
    DisableTextMenus();
    cmbFontChoice_->setEnabled(false);
    fontButton_->setVisible(false);
    specialButton_->setVisible(false);
    tbFont_->setEnabled(false);
}

// Brings tool bar, menus and status text in line with the caret line. Several calls below can set
// off another update, and the counter turns those away. The early return inside the lambda still
// passes the decrement at the end.
void frmFrameEditor2::UpdateLineState() {
    if (lineStateBusy_ > 0 || !state_.hasFrameInfo()) return;
    ++lineStateBusy_;
    trappedVoid("frmFrameEditor2.UpdateLineState", [&] {
        nyxTextEntry* entry = line(state_.CurrentRow);
        if (!entry) return;
        auto& fi = state_.TheFrameInfo();
        fi.CurrentLineNumber(state_.CurrentRow);
        if (state_.TakesPriorLineAttributes(entry->Text().empty())) {
            nyxTextEntry* above = line(state_.CurrentRow - 1);
            entry->Alignment(above->Alignment());
            entry->Color(above->Color());
            const size_t k = static_cast<size_t>(state_.CurrentRow - 1);
            const auto& fonts = state_.LineFontNum();
            if (k < fonts.size()) {
                entry->FontNum(fonts[k]);
                if (fonts[k] == kCustomFontNumber)
                    entry->CustomFont(state_.LineCustomFontFile()[k]);
            }
            relayout(0);
        }
        LineFlags flags{fi.Scrolling(), fi.Blinking(), fi.Inverse(), fi.Merge()};
        const ToolState t = LineToolState(flags, fi.OverlayFrame(), state_.ViewText,
                                          IsSignRZ4(state_.DisplayType()), entry->SelColor());
        const int16_t align = entry->Alignment();
        mainButtons_["Align Left"]->setChecked(align == 0);
        mainButtons_["Center"]->setChecked(align == 2);
        mainButtons_["Align Right"]->setChecked(align == 1);
        for (int m = 0; m < 2; ++m) {
            for (QAction* a : mnuJustify_[m]->actions()) {
                const QString text = QString(a->text()).remove('&');
                a->setChecked((text == "Left" && align == 0) || (text == "Center" && align == 2) ||
                              (text == "Right" && align == 1));
            }
            const auto colours = mnuColor_[m]->actions();
            // Only the seven list colours can be ticked. When the text has none of them, no index
            // matches and all seven ticks go off.
            for (int i = 0; i < 7 && i < colours.size(); ++i)
                colours[i]->setChecked(i == t.colourChecked);
        }
        if (state_.ViewText) {
            fraFastScroll_->setVisible(t.fastScrollVisible);
            fraFastScroll_->setEnabled(t.fastScrollVisible);
            if (t.fastScrollVisible) chkFastScroll_->setChecked(fi.FastScroll());
            mnuAddBitmap_->setVisible(t.addBitmapVisible);
            setAlignmentTools(t.alignmentEnabled);
            mnuPaintMode_->menuAction()->setVisible(t.paintModeVisible);
        } else {
            setAlignmentTools(false);
        }
        fi.CurrentLineNumber(1);
        const bool merge = fi.Merge();
        mainButtons_["Merge"]->setChecked(merge);
        state_.PaintMode(merge);
        fi.CurrentLineNumber(state_.CurrentRow);
        SyncToggleButtons();
        panels_[0]->setText(
            toQString(DisplaySizeText(state_.DisplayHeight, state_.DisplayWidth,
                                      state_.TotalLinesAllowed, state_.TotalCharactersByLine)));
    });
    --lineStateBusy_;
}

void frmFrameEditor2::tabChanged(int tab) {
    // The previous tab is part of the decision, so lastTab_ is replaced only after it has been
    // used.
    const TabDecision d =
        DecideTab(tab, lastTab_, optGraphicFile_->isChecked(), !txtCommandFile_->text().isEmpty());
    if (d.relayout) relayout(0);
    lastTab_ = tab;
    if (d.clearViews) {
        state_.ViewText = false;
        state_.ViewGraphic = false;
    }
    if (d.toolbarEnabled)
        EnableToolbar();
    else
        DisableToolbar();
    lblWarning_->setVisible(d.warningVisible);
    // The text tab is hidden for as long as a template is in force, since the template overrides
    // what is entered there.
    tabOptions_->setTabVisible(0, !d.warningVisible);
    if (d.warningVisible) {
        if (!tmrCommandAlertFlash_->isActive()) tmrCommandAlertFlash_->start(3000);
    } else {
        tmrCommandAlertFlash_->stop();
    }
}

void frmFrameEditor2::mainToolbarClick(const QString& key) {
    // On the template tab the buttons have no line to act on. Qt has already flipped the pressed
    // one, so the flags are read back from the frame to undo that.
    if (tabOptions_->currentIndex() == 1) {
        SyncToggleButtons();
        return;
    }
    if (key == "Align Left") {
        SetLineAlignment(0);
    } else if (key == "Center") {
        SetLineAlignment(2);
    } else if (key == "Align Right") {
        SetLineAlignment(1);
    } else if (key == "Merge") {
        state_.MergeButton(mnuMerge_->isChecked());
        SyncToggleButtons();
    } else if (key == "Overlay") {
        OverlayClick();
    } else if (key == "Scrolling") {
        ToggleLineScrolling();
    } else if (key == "Blink") {
        // One method serves both flags: true means blinking, false means inverse.
        state_.ToggleLineFlag(true);
    } else if (key == "Inverse") {
        state_.ToggleLineFlag(false);
    }
    SyncToggleButtons();
}

// ---- Embedded codes and checked insertion ---------------------------------------------

bool frmFrameEditor2::insertChecked(const std::string& text) {
    // Inserts the text at the selection of the caret line, but only if MayInsert finds that it
    // fits. Returns true only when the text went in; without a line or a frame it returns false.
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry || !state_.hasFrameInfo()) return false;
    bool fellBack = false;
    const bool fits = state_.MayInsert(entry->Text(), text, optStaticText_->isChecked(), fellBack);
    // The check may have changed the line settings to make room. They are applied before the
    // result is looked at, because the settings have changed even if the text still does not fit.
    if (fellBack) applyLineSettings();
    if (!fits) return false;
    entry->SelText(text);
    return true;
}

void frmFrameEditor2::InsertEmbedCode(int index) {
    // The three menus together have 2 + 9 + 2 = 13 entries, which are the indexes 0 to 12.
    // Anything outside, such as a negative result for an unknown key, inserts nothing.
    if (index < 0 || index > 12) return;
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry) return;
    entry->SelColor(static_cast<OleColor>(std::lrint(state_.DefTextColor())));
    (void)insertChecked(EmbedCodes()[static_cast<size_t>(index)]);
}

// ---- Line pop-up menu, scroll editor, plug-ins, quick preview ----------------------------

void frmFrameEditor2::showLineMenu(int index, const QPoint& at) {
    if (index < 1 || !state_.hasFrameInfo()) return;
    // Lets waiting events run first, so that a caret move still in the queue counts when
    // CaretLineScrolling is asked about the line.
    QApplication::processEvents();
    mnuPopupEditScrolling_->setEnabled(state_.CaretLineScrolling());
    mnuPopupMenu_->popup(at);
}

void frmFrameEditor2::EditScrollingMessage() {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!entry) return;
    awayToChildWindow();
    clsFrm_Scroll_Editor editor;
    editor.SetText(entry->TextRTF());
    editor.SetMaxLength(entry->MaxLength());
    // Taken before the editor opens, because replacing the text afterwards would lose the
    // position.
    const int16_t selStart = entry->SelStart();
    // A hook, when set, gets the editor's window in place of the normal display. The text is read
    // back from the editor in the same way after either.
    if (scrollEditorHook)
        scrollEditorHook(editor.window());
    else
        editor.Show(1);
    entry->TextRTF(editor.GetText());
    // The caret where it was (within the text as it now stands).
    entry->SelStart(std::min(selStart, static_cast<int16_t>(entry->Text().size())));
}

void frmFrameEditor2::BuildPluginToolbar() {
    std::unique_ptr<clsPluginInfo> info;
    trappedVoid("frmFrameEditor2.BuildPluginToolbar",
                [&] { info = nyxPluginMaster_->GetLoadedPluginsInfo(); });
    // Without information or without any plug-in the bar and the menu are left just as they are.
    if (!info || info->iTotalPlugins() < 1) return;
    tbPlugins_->clear();
    // The same plug-ins in a menu, each with an access key of its own.
    mnuPlugins_ = findChild<QMenu*>("mnuPlugins");
    if (!mnuPlugins_) {
        auto* bar = findChild<QMenuBar*>("mnuBar");
        mnuPlugins_ = new QMenu("&Plug-ins", bar);
        mnuPlugins_->setObjectName("mnuPlugins");
        bar->addMenu(mnuPlugins_);
    }
    mnuPlugins_->clear();
    std::string taken;
    for (int16_t i = 0; i < info->iTotalPlugins(); ++i) {
        // Plug-ins that do not edit frames get neither a button nor a menu entry.
        if (!info->bDoesFrameEdit(i)) continue;
        const QString progId = toQString(info->sPluginNames(i));
        const QString name = toQString(info->sDescriptiveName(i));
        // The plug-in's one picture, its name as the tool tip: every button
        // shows in the bar at the window's designed size.
        const QImage picture = pluginPicture(info->sDescriptiveName(i), info->sPluginPicture(i),
                                             tbPlugins_->iconSize().height());
        QAction* a = picture.isNull()
                         ? tbPlugins_->addAction(name)
                         : tbPlugins_->addAction(QIcon(QPixmap::fromImage(picture)), name);
        a->setObjectName(progId);
        a->setToolTip(name);
        // The plain name is set for tip and button apart from the text, which alone carries the
        // access key for the menu. The object name is the plug-in's program name, the one it is
        // run by.
        a->setIconText(name);
        a->setText(withAccessKey(name, taken));
        mnuPlugins_->addAction(a);
        // The name is captured by value, since info and its strings are gone when the user clicks.
        // The plug-in receives this window as its object and works through the members at the end
        // of the class.
        connect(a, &QAction::triggered, this, [this, progId] {
            awayToChildWindow();
            QObject* self = this;
            trappedVoid("frmFrameEditor2.tbPlugins_ButtonClick",
                        [&] { nyxPluginMaster_->ExecuteFrameMethod(fromQString(progId), self); });
        });
    }
    // An empty menu is not shown, which happens when plug-ins are loaded but none of them edits
    // frames.
    mnuPlugins_->menuAction()->setVisible(!mnuPlugins_->isEmpty());
    // The new buttons do not have the event filter yet that closes the font panels. On widgets
    // that already have it, installing it again adds no second one.
    watchToolbarPresses();
}

// Marks the first ASCII letter or digit not used yet in the menu; taken collects them across
// calls. With c already taken, "Clock" becomes "C&lock" and l is added. An ampersand in the name
// is doubled first so that it shows as itself. When nothing is free the caption has no access key.
QString frmFrameEditor2::withAccessKey(const QString& text, std::string& taken) {
    QString caption = QString(text).replace('&', "&&");
    for (int i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        if (c.unicode() > 127 || !std::isalnum(static_cast<unsigned char>(c.toLatin1()))) continue;
        const char low = static_cast<char>(std::tolower(static_cast<unsigned char>(c.toLatin1())));
        if (taken.find(low) != std::string::npos) continue;
        taken += low;
        caption.insert(i, '&');
        return caption;
    }
    return caption;
}

void frmFrameEditor2::QuickPreviewFrame() {
    trappedVoid("frmFrameEditor2.mnuQuickPreviewFrame_Click", [&] {
        // Lives only for the length of this call, so the preview or the hook must be finished with
        // it on return. The user's frame is not handed out itself. If the playfile cannot be made,
        // no preview opens.
        FrameInfoClass temporary;
        if (!state_.QuickPreviewPlayfile(temporary)) return;
        awayToChildWindow();
        if (previewHook) {
            previewHook(temporary);
        } else {
            clsFrm_Preview preview;
            preview.OriginalStartFrame(1);
            auto& disp = state_.DisplayDataBaseInfo();
            preview.ShowPreviewByObject(
                disp.TotalDisplays() > 0 ? disp.DisplayName() : std::string(), temporary, nullptr);
        }
    });
}

// ---- Fonts --------------------------------------------------------------------------------

void frmFrameEditor2::RefreshFontChoices(int lineNumber) {
    // Filling the boxes can lead back here, and the flag ends such calls at once.
    if (fontBusy_ || !state_.hasFrameInfo()) return;
    fontBusy_ = true;
    trappedVoid("frmFrameEditor2.RefreshFontChoices", [&] {
        const nyxTextEntry* entry = line(state_.CurrentRow);
        const FrameEditorState::FontBox box =
            state_.FontChoices(lineNumber, entry && entry->Text().empty());
        // The index into this list is the common key of the combo box, the picture list and
        // ApplyFontChoice, so list and boxes are always refilled together.
        fontEntries_ = box.entries;
        {
            const QSignalBlocker block(cmbFontChoice_);
            cmbFontChoice_->clear();
            for (const auto& e : fontEntries_)
                cmbFontChoice_->addItem(toQString(e.label), e.number);
        }
        // The picker shows the fonts that have a preview picture.
        lFontSel_->clear();
        QSize largest(16, 16);
        for (const auto& [index, file] : state_.FontPreviewPictures(fontEntries_)) {
            const QImage picture(QString::fromStdString(file.string()));
            if (picture.isNull()) continue;
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), QString());
            // The entry's index is stored because the row cannot be used: fonts without a picture
            // are left out. If entry 1 of three has none, rows 0 and 1 stand for entries 0 and 2.
            item->setData(Qt::UserRole, index);
            item->setToolTip(toQString(fontEntries_[static_cast<size_t>(index)].label));
            lFontSel_->addItem(item);
            // Width and height grow separately: pictures of 200 by 20 and 150 by 40 give 200 by
            // 40. The limit below also works on each side, so 400 by 80 is cut to 320 by 64.
            largest = largest.expandedTo(picture.size());
        }
        lFontSel_->setIconSize(largest.boundedTo(QSize(320, 64)));
        selectFontBoxEntry(box.selected, box.relayout);
    });
    fontBusy_ = false;
}

// Shows a font in the box without treating it as a new choice. SuppressResize is up during the
// change and the optional layout. An index outside the list leaves the selection as it is but does
// not prevent the layout.
void frmFrameEditor2::selectFontBoxEntry(int index, bool relayoutAfter) {
    state_.SuppressResize = true;
    trappedVoid("frmFrameEditor2.SetFontBoxToFont", [&] {
        const QSignalBlocker block(cmbFontChoice_);
        if (index >= 0 && index < cmbFontChoice_->count()) cmbFontChoice_->setCurrentIndex(index);
        if (relayoutAfter) relayout(0);
    });
    state_.SuppressResize = false;
}

// Looks for the entry by number and text. When it is not found but the list has just one font,
// that one is shown and the lines are laid out again; with several fonts the box stays as it was.
void frmFrameEditor2::SetFontBoxToFont(int theFontVal, const QString& sText) {
    const int index = FontBoxIndex(fontEntries_, theFontVal, fromQString(sText));
    if (index >= 0)
        selectFontBoxEntry(index, false);
    else if (fontEntries_.size() == 1)
        selectFontBoxEntry(0, true);
}

// Shows or hides the special character button to suit the font. Whether the font has characters
// 193 and 255 is told by their width being above 0. Built-in fonts get their set from those two
// answers; a custom font is judged by follow, which is given its file.
void frmFrameEditor2::followSpecialCharsOfFont(int number, const std::string& customFile) {
    classFontMaster engine;
    state_.LoadFontEngine(engine, number, customFile);
    const bool has193 = engine.LetterWidth("\xC1") > 0, has255 = engine.LetterWidth("\xFF") > 0;
    const bool builtIn = number != kCustomFontNumber;
    const auto set = specialChars_.follow(
        builtIn ? std::string() : customFile, builtIn,
        builtIn ? BuiltInSpecialSet(has193, has255) : SpecialSet::None, has193, has255);
    // No value means the button and the panel can stay as they are, which saves drawing every
    // character again.
    if (!set) return;
    specialEnabled_ = *set != SpecialSet::None;
    if (specialEnabled_) buildSpecialCharPanel(engine, *set);
    specialButton_->setVisible(specialEnabled_);
    specialButton_->setEnabled(specialEnabled_);
}

void frmFrameEditor2::followSpecialCharsOfLine(int row) {
    // Rows count from 1 and the stored fonts from 0, so row 3 reads index 2. A row below 1 is
    // treated as row 1, and one beyond the stored fonts changes nothing.
    const size_t k = static_cast<size_t>(std::max(row, 1) - 1);
    if (k >= state_.LineFontNum().size()) return;
    followSpecialCharsOfFont(state_.LineFontNum()[k], state_.LineCustomFontFile()[k]);
}

void frmFrameEditor2::ApplyFontChoice(int index) {
    if (index < 0 || index >= static_cast<int>(fontEntries_.size()) || !state_.hasFrameInfo())
        return;
    // Copied and not referenced, because the steps below can lead to RefreshFontChoices, which
    // replaces the whole list. An entry with a negative number is not a font and is ignored.
    const FontEntry e = fontEntries_[static_cast<size_t>(index)];
    if (e.number < 0) return;
    // ApplyFontEntry runs first, as an argument, and returns the custom font file the special
    // characters are then taken from.
    followSpecialCharsOfFont(e.number, state_.ApplyFontEntry(e));
    relayout(0);
}

void frmFrameEditor2::buildSpecialCharPanel(classFontMaster& engine, SpecialSet set) {
    // Built in one go: disabling the tabs meanwhile would take the focus from
    // the caret line.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lSpecialChar_->clear();
    // The height is asked for at a magnification of 1, so that the factor is worked out from the
    // font's own size and not from an earlier enlargement.
    engine.MagTimes(1);
    engine.MagTimes(SpecialCharMagnification(engine.FontHeight()));
    QImage picture(64, 64, QImage::Format_RGB32);
    QImageCanvas canvas(picture, 0xFFFFFF);
    for (unsigned char code : SpecialCharacters(set)) {
        const std::string ch(1, static_cast<char>(code));
        if (engine.LetterWidth(ch) <= 0) continue;
        // One image serves for all characters, so the previous one must be wiped. The pixmap made
        // for the icon is a copy and does not change with it.
        canvas.fill(0xFFFFFF);
        (void)engine.DrawLetter(ch, canvas, 0, 0, true);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), toQString(ch));
        // The item's code is what specialCharChosen inserts; the label next to the picture is for
        // reading only.
        item->setData(Qt::UserRole, static_cast<int>(code));
        lSpecialChar_->addItem(item);
    }
    QApplication::restoreOverrideCursor();
}

void frmFrameEditor2::buildFontPanels() {
    auto makeButton = [this](const char* name, const char* tip) {
        auto* b = new QToolButton(tbFont_);
        b->setObjectName(name);
        b->setText(name);
        b->setToolTip(tip);
        b->setArrowType(Qt::DownArrow);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // A click must not take the focus from the caret line, whose selection fontButtonClick
        // still has to read.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* font = makeButton("font", "Choose a font by its picture");
    auto* special = makeButton("special", "Insert a special character");
    // On a tool bar a widget's visibility is governed by the action addWidget returns, so the
    // actions are kept and not the buttons. widgetForAction leads back from one to the other.
    fontButton_ = tbFont_->addWidget(font);
    tbFont_->addSeparator();
    specialButton_ = tbFont_->addWidget(special);
    specialButton_->setVisible(false);
    specialButton_->setEnabled(false);
    connect(font, &QToolButton::clicked, this, [this] {
        trappedVoid("frmFrameEditor2.tbFont_ButtonClick", [&] { fontButtonClick(false); });
    });
    connect(special, &QToolButton::clicked, this, [this] {
        trappedVoid("frmFrameEditor2.tbFont_ButtonClick", [&] { fontButtonClick(true); });
    });

    auto makePanel = [this](const char* frameName, const char* listName, QListWidget*& list) {
        // The panels are children of the window outside any layout, so they float over the other
        // controls and can be moved under their button. They start hidden, and the list is handed
        // back through the reference into its member.
        auto* frame = new QFrame(this);
        frame->setObjectName(frameName);
        frame->setFrameShape(QFrame::Panel);
        frame->setFrameShadow(QFrame::Raised);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(2, 2, 2, 2);
        list = new QListWidget(frame);
        list->setObjectName(listName);
        layout->addWidget(list);
        list->installEventFilter(this);
        frame->hide();
        return frame;
    };
    fraFontSel_ = makePanel("fraFontSel", "lFontSel", lFontSel_);
    fraFontSel_->resize(340, 220);
    lFontSel_->setViewMode(QListView::ListMode);
    fraSpecialChar_ = makePanel("fraSpecialChar", "lSpecialChar", lSpecialChar_);
    fraSpecialChar_->resize(400, 230);
    lSpecialChar_->setViewMode(QListView::IconMode);
    lSpecialChar_->setIconSize(QSize(64, 64));
    lSpecialChar_->setGridSize(QSize(72, 88));
    lSpecialChar_->setResizeMode(QListView::Adjust);
    lSpecialChar_->setMovement(QListView::Static);
    connect(lFontSel_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        trappedVoid("frmFrameEditor2.lFontSel_Click", [&] { fontPicked(item); });
    });
    connect(lSpecialChar_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        trappedVoid("frmFrameEditor2.lSpecialChar_Click", [&] { specialCharChosen(item); });
    });
    watchToolbarPresses();
}

// A mouse press on a tool bar, the tabs or the cool bar closes both panels.
void frmFrameEditor2::watchToolbarPresses() {
    // A press on a button goes to that button and not to the bar beneath it, so each child needs
    // the filter too. Bars that do not exist yet are skipped; calling this again later reaches
    // buttons added since.
    for (QWidget* bar : std::initializer_list<QWidget*>{
             coolBar_, tbFont_, tbMain_, tbCommandToolbar_, tbPlugins_, tabOptions_->tabBar()}) {
        if (!bar) continue;
        bar->installEventFilter(this);
        for (QWidget* child : bar->findChildren<QWidget*>()) child->installEventFilter(this);
    }
}

void frmFrameEditor2::hideFontPanels() {
    if (fraFontSel_) fraFontSel_->hide();
    if (fraSpecialChar_) fraSpecialChar_->hide();
}

void frmFrameEditor2::fontButtonClick(bool special) {
    QFrame* frame = special ? fraSpecialChar_ : fraFontSel_;
    const QWidget* button = tbFont_->widgetForAction(special ? specialButton_ : fontButton_);
    // Keeps the panel inside the window. With a window 800 wide, a panel of 400 and a button at
    // 600, the left edge goes to 400. A panel wider than the window starts at 0. The vertical
    // position is kept.
    const int left = button ? std::min(button->mapTo(this, QPoint(0, 0)).x(),
                                       std::max(0, width() - frame->width()))
                            : 0;
    frame->move(left, frame->y());
    frame->show();
    frame->raise();
    if (special) {
        // Saved before the line loses the focus to the panel.
        if (nyxTextEntry* entry = line(state_.CurrentRow)) {
            SpecialCharSelStart_ = entry->SelStart();
            SpecialCharSelLength_ = entry->SelLength();
        }
        lSpecialChar_->setFocus(Qt::OtherFocusReason);
        return;
    }
    lFontSel_->setFocus(Qt::OtherFocusReason);
    lFontSel_->clearSelection();
    // The items carry font entry indexes, so the item is found by its data and not by its row. A
    // font without a picture has no item, and then nothing is selected.
    for (int i = 0; i < lFontSel_->count(); ++i) {
        QListWidgetItem* item = lFontSel_->item(i);
        if (item->data(Qt::UserRole).toInt() != cmbFontChoice_->currentIndex()) continue;
        lFontSel_->scrollToItem(item);
        item->setSelected(true);
        lFontSel_->setCurrentItem(item);
        break;
    }
}

void frmFrameEditor2::fontPicked(QListWidgetItem* item) {
    if (!item) return;
    ApplyFontChoice(item->data(Qt::UserRole).toInt());
    focusCurrentLine();
    fraFontSel_->hide();
}

void frmFrameEditor2::specialCharChosen(QListWidgetItem* item) {
    nyxTextEntry* entry = line(state_.CurrentRow);
    if (!item || !entry) return;
    // The selection saved by fontButtonClick is put back first, so the character lands where the
    // caret was, and replaces what was selected, although the panel has had the focus since.
    entry->SelStart(static_cast<int16_t>(SpecialCharSelStart_));
    entry->SelLength(static_cast<int16_t>(SpecialCharSelLength_));
    const std::string ch(1, static_cast<char>(item->data(Qt::UserRole).toInt()));
    (void)insertChecked(ch);
    fraSpecialChar_->hide();
    state_.bBackFromChildWindow = true;
    focusCurrentLine();
}

void frmFrameEditor2::lineCountChosen() {
    const int n = static_cast<int>(Val(fromQString(cmbLine_->currentText())));
    // Passes on the number read from the text and the data stored with the entry. The callback
    // tells which lines are empty; a line that does not exist counts as empty. The lines are
    // placed again before one of them gets the focus.
    state_.ApplyLineCount(n, cmbLine_->currentData().toInt(), [this](int i) {
        const nyxTextEntry* entry = line(i);
        return !entry || entry->Text().empty();
    });
    placeLines();
    focusCurrentLine();
}

void frmFrameEditor2::focusCurrentLine() {
    // A hidden line, as in picture mode, is left without the focus.
    if (auto* entry = line(state_.CurrentRow); entry && entry->isVisible())
        entry->setFocus(Qt::OtherFocusReason);
}

// ---- Members for plug-ins ------------------------------------------------------------------

QObject* frmFrameEditor2::frameInfoFace() {
    // Wraps the frame for plug-ins. The wrapper is tied to one FrameInfoClass and is kept while
    // that stays the same; when the editor moves to another, the old wrapper is deleted. A plug-in
    // must therefore ask again and not hold on to the pointer. Without a frame the result is null.
    if (!state_.hasFrameInfo()) return nullptr;
    FrameInfoClass* p = &state_.TheFrameInfo();
    if (frameFace_ && frameFaceOf_ == p) return frameFace_;
    delete frameFace_;
    frameFace_ = new FrameInfoObject(*p, this);
    frameFaceOf_ = p;
    return frameFace_;
}

QObject* frmFrameEditor2::displayFace() {
    // Made at the first request and then kept for the life of the window, which owns it as its
    // parent. The three wrappers below work in the same way.
    if (!displayFace_) displayFace_ = new DisplayRecordFace(state_.DisplayDataBaseInfo(), this);
    return displayFace_;
}

QObject* frmFrameEditor2::customFontsFace() {
    if (!customFontsFace_) customFontsFace_ = new CustomFontListFace(state_.clsCustomFonts(), this);
    return customFontsFace_;
}

QObject* frmFrameEditor2::fontAnalyzerFace() {
    if (!fontAnalyzerFace_) fontAnalyzerFace_ = new FontEngineFace(state_.FontAnalyzer(), this);
    return fontAnalyzerFace_;
}

QObject* frmFrameEditor2::commandFileFace() {
    if (!commandFileFace_) commandFileFace_ = new TextBoxFace(txtCommandFile_, this);
    return commandFileFace_;
}

void frmFrameEditor2::SaveCurrentFrameInfoToObject(QObject* objFrameInfo) {
    trappedVoid("frmFrameEditor2.SaveCurrentFrameInfoToObject", [&] {
        // An object that does not stand for a playfile gives null here, and the call then does
        // nothing.
        if (FrameInfoClass* p = FrameInfoObject::playfileOf(objFrameInfo))
            state_.SaveCurrentFrameInfoToObject(*p);
    });
}

void frmFrameEditor2::SetBackGroundColorWindowsFont(int iColor) {
    if (state_.hasFrameInfo()) state_.TheFrameInfo().WinBackColor(iColor);
}

// Returns 0 when there is no frame, which a caller cannot tell from a stored 0.
int frmFrameEditor2::GetBackGroundColorWindowsFont() {
    return state_.hasFrameInfo() ? state_.TheFrameInfo().WinBackColor() : 0;
}

void frmFrameEditor2::SetCurrentFrameGraphic(const QString& sFileName) {
    trappedVoid("frmFrameEditor2.SetCurrentFrameGraphic", [&] {
        const std::string file = fromQString(sFileName);
        state_.SetGraphicByPlugin(file);
        if (!file.empty() && state_.hasFrameInfo()) {
            nyxDispPic_->setToolTip(
                QString("%1x%2").arg(nyxDispPic_->DispHeight()).arg(nyxDispPic_->DispWidth()));
        }
        // setChecked emits nothing when the option is already on, so in that case the view flags
        // are set here. Otherwise the option's handler does it.
        if (optGraphicFile_->isChecked()) {
            state_.ViewGraphic = true;
            state_.ViewText = false;
        } else {
            optGraphicFile_->setChecked(true);  // its handler switches the view
        }
        UpdateContentMode();
    });
}

void frmFrameEditor2::SetCurrentFrameCommandFile(const QString& sFile) {
    trappedVoid("frmFrameEditor2.SetCurrentFrameCommandFile", [&] {
        // The name goes in before the tab changes, because tabChanged looks at this box to decide
        // about the warning. If the template tab is already open no change is signalled, hence the
        // separate update afterwards.
        txtCommandFile_->setText(sFile);
        tabOptions_->setCurrentIndex(1);
        UpdateContentMode();
    });
}

void frmFrameEditor2::SetCurrentFrameDelayTime(double dDelay) {
    // Changes only the text of the box. activated is not emitted for this, so delayBoxLeft does
    // not run because of it.
    cmbDelayBox_->setEditText(toQString(DelayTextOf(dDelay)));
}

bool frmFrameEditor2::AddTextToCurrentLine(const QString& sTextToAdd) {
    trappedVoid("frmFrameEditor2.AddTextToCurrentLine", [&] {
        nyxTextEntry* entry = line(state_.CurrentRow);
        if (!entry) return;
        // Plug-in text takes the colour last chosen in the editor, as embedded codes do.
        entry->SelColor(static_cast<OleColor>(std::lrint(state_.DefTextColor())));
        (void)insertChecked(fromQString(sTextToAdd));
    });
    // The result is false on every path, whether or not the text was inserted.
    return false;
}

QString frmFrameEditor2::SetCurrentLineEqualToText(const QString& sTextToAdd, bool bRTF) {
    QString result;
    trappedVoid("frmFrameEditor2.SetCurrentLineEqualToText", [&] {
        nyxTextEntry* entry = line(state_.CurrentRow);
        if (!entry || !state_.hasFrameInfo()) return;
        entry->SelColor(static_cast<OleColor>(std::lrint(state_.DefTextColor())));
        const std::string given = fromQString(sTextToAdd);
        // Only the visible characters count towards the length, so RTF is reduced to plain text
        // for the check while the line still receives the RTF itself.
        const std::string plain = bRTF ? rtfToPlainText(given) : given;
        bool fellBack = false;
        const bool pass = state_.MayReplaceLine(plain, optStaticText_->isChecked(), fellBack);
        if (fellBack) applyLineSettings();
        if (pass) {
            if (bRTF)
                entry->TextRTF(given);
            else
                entry->Text(plain);
        }
        // Returns what the line holds now, in the form the caller used. After a refusal that is
        // the old content, so comparing it with the text handed in shows whether it was taken.
        // Without a line or a frame the string is empty.
        result = toQString(bRTF ? entry->TextRTF() : entry->Text());
    });
    return result;
}

bool frmFrameEditor2::IsShowingText() { return state_.ViewText; }

QString frmFrameEditor2::GetLastDirectory() {
    return toQString(state_.settings().LastPlayfilePath());
}

}  // namespace lumi
