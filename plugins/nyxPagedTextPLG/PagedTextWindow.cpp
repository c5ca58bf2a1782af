/*
 * Builds the paged text editor dialog and runs it for the plug-in's entry points. Typing in a line
 * box is stored in the document at key up, and ShowFrame and RefreshOverview repaint the boxes,
 * frame list and grid from the document and PagedTextEditor, so the widgets hold copies only.
 * showing_ and syncing_ mark changes the code makes itself, so that the selection handlers don't
 * take them for the user's. RunPagedTextEditor shows the dialog modally and returns the document's
 * saved name, which the plug-in class hands to the playfile or to the frame form.
 */
#include "plugins/nyxPagedTextPLG/PagedTextWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/FrameInfoObject.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/shared/PluginShared.h"

namespace lumi::pagedtext {

namespace {

// Sizes written in twips are divided by this, at 1440 twips to the inch and 96 pixels to the inch:
// 8865 / 15 gives a window 591 pixels wide.
constexpr int kTwipsPerPixel = 15;
// Windows virtual key codes, the numbering the line boxes report. FrameKeys translates Qt's own
// key values into the same numbers.
constexpr int16_t kKeyEnter = 13;
constexpr int16_t kKeyInsert = 45;
constexpr int16_t kKeyDelete = 46;

QString frameNumber(int frame) {
    return QString::number(frame).rightJustified(2, QLatin1Char('0'));
}

// Focus arriving in a line box.
class FocusWatch : public QObject {
  public:
    // The filter only listens: the event goes on to the base class, so the box still takes the
    // focus as usual.
    FocusWatch(QObject* parent, std::function<void()> onFocus)
        : QObject(parent), onFocus_(std::move(onFocus)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) onFocus_();
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> onFocus_;
};

// Insert and Delete in the frame list and the grid.
class FrameKeys : public QObject {
  public:
    // Both keys are swallowed by returning true, so the list or grid doesn't act on them as well.
    // Other keys pass through and keep their normal effect, such as moving the selection.
    FrameKeys(QObject* parent, std::function<void(int)> onKey)
        : QObject(parent), onKey_(std::move(onKey)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
                onKey_(key == Qt::Key_Insert ? kKeyInsert : kKeyDelete);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void(int)> onKey_;
};

}  // namespace

// The texts are static because callers get a reference, which has to outlive the call.
const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxPagedTextPlg.nyxPagedText"),
                                           QStringLiteral("To create paged text messages."),
                                           QStringLiteral("Paged Text Creator")};
    return texts;
}

// editor_ is given a reference to the document, so doc_ has to be built first; the order of the
// two members in the class decides that, not the order written here. The window flags leave a
// title bar without a close button, which makes the Exit menu the way out.
dlgPluginAccess::dlgPluginAccess(DisplayDatabaseClass* obDisplayData, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      doc_(std::make_unique<clsPagedTextFile>()),
      editor_(*doc_, DisplayOf(obDisplayData)) {
    setObjectName("dlgPluginAccess");
    setFixedSize(8865 / kTwipsPerPixel, 5790 / kTwipsPerPixel + 22);

    auto* menus = new QMenuBar(this);
    QAction* exit = menus->addAction(QStringLiteral("&Exit"));
    exit->setObjectName("mnuExit");
    connect(exit, &QAction::triggered, this, [this] { Exit(); });
    QMenu* file = menus->addMenu(QStringLiteral("&File"));
    // Adds one menu entry, names it and connects it. The action is returned so that the caller can
    // add a shortcut or keep it for ticking later.
    const auto item = [this](QMenu* menu, const char* text, const char* name, auto slot) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(file, "&Load From File", "mnuFileLoad", [this] { LoadFile(); });
    // The result can be dropped here because SaveFile reports a failed write itself. Exit is the
    // caller that needs it.
    item(file, "Save &As", "mnuFileSaveAs", [this] { (void)SaveFile(true); });
    item(file, "&Save", "mnuFileSave", [this] {
        (void)SaveFile(false);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QMenu* view = menus->addMenu(QStringLiteral("&View"));
    mnuViewOverView_ = item(view, "&OverView", "mnuViewOverView", [this] { SetViewMode(true); });
    mnuViewOverView_->setShortcut(QKeySequence(Qt::Key_F6));
    mnuviewEdit_ = item(view, "&Edit", "mnuviewEdit", [this] { SetViewMode(false); });
    mnuviewEdit_->setShortcut(QKeySequence(Qt::Key_F7));
    mnuViewOverView_->setCheckable(true);
    mnuviewEdit_->setCheckable(true);
    view->addSeparator();
    QMenu* magnification = view->addMenu(QStringLiteral("&Magnification"));
    mnuSmall_ = item(magnification, "&Small", "mnuSmall", [this] { setMagnification(1); });
    mnuNormal_ = item(magnification, "&Normal", "mnuNormal", [this] { setMagnification(2); });
    mnuLarge_ = item(magnification, "&Large", "mnuLarge", [this] { setMagnification(3); });
    for (QAction* a : {mnuSmall_, mnuNormal_, mnuLarge_}) a->setCheckable(true);
    QMenu* edit = menus->addMenu(QStringLiteral("E&dit"));
    item(edit, "&Insert ~ INS", "mnuEditInsert", [this] { InsertFrame(); });
    item(edit, "&Remove ~ DEL", "mnuEditRemove", [this] { DeleteFrame(); });
    item(menus->addMenu(QStringLiteral("&About")), "&About Paged Text Creator", "mnuAbout", [this] {
        plugins::ShowLibraryAbout("Paged Text Creator", "To create paged text messages.", this);
    });

    auto* root = new QVBoxLayout(this);
    root->setMenuBar(menus);
    root->setContentsMargins(4, 4, 4, 0);

    auto* display = named(new QGroupBox(QStringLiteral("Display Options")), "fraDisplayOptions");
    auto* displayRow = new QHBoxLayout(display);
    displayRow->addWidget(named(new QLabel(QStringLiteral("Prefix:")), "lblPrefix"));
    cmbPrefix_ = named(new QComboBox, "cmbPrefix");
    displayRow->addWidget(cmbPrefix_, 2);
    displayRow->addWidget(named(new QLabel(QStringLiteral("Delay:")), "lblDelay"));
    cmbDelay_ = named(new QComboBox, "cmbDelay");
    displayRow->addWidget(cmbDelay_, 1);
    opt_[0] = new QRadioButton(QStringLiteral("Display 1 line @ a time"));
    opt_[1] = new QRadioButton(QStringLiteral("Display 1 page @ a time"));
    auto* options = new QVBoxLayout;
    options->setSpacing(0);
    displayRow->addLayout(options);
    for (int i = 0; i < 2; ++i) {
        opt_[i]->setObjectName(QStringLiteral("optDisplayOptions_%1").arg(i));
        options->addWidget(opt_[i]);
        // Choosing a method can change how the frames are laid out, so the whole view is rebuilt
        // from the document afterwards.
        connect(opt_[i], &QRadioButton::clicked, this, [this, i] {
            if (syncing_) return;
            editor_.SetDisplayMethod(i);
            RefreshOverview();
        });
    }
    root->addWidget(display);

    auto* frame = named(new QGroupBox(QStringLiteral("Frame Options")), "fraFrameOptions");
    auto* frameRow = new QHBoxLayout(frame);
    frameRow->addWidget(named(new QLabel(QStringLiteral("Frame Font Size:")), "lblFrameFont"));
    cmbFrameFont_ = named(new QComboBox, "cmbFrameFont");
    frameRow->addWidget(cmbFrameFont_);
    frameRow->addStretch(1);
    root->addWidget(frame);

    picHolder_ = named(new QStackedWidget, "picHolder");
    auto* overview = named(new QWidget, "picOverview");
    auto* overviewLayout = new QVBoxLayout(overview);
    overviewLayout->setContentsMargins(0, 0, 0, 0);
    overviewLayout->addWidget(named(new QLabel(QStringLiteral("Overview")), "lblOverview"));
    gridOverview_ = named(new QTableWidget(0, 2), "gridOverview");
    gridOverview_->setHorizontalHeaderLabels(
        {QStringLiteral("*"), QStringLiteral("Frame Information")});
    gridOverview_->verticalHeader()->hide();
    // The grid is for reading and selecting only; text is changed in the line boxes of the editor
    // page.
    gridOverview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridOverview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridOverview_->setSelectionMode(QAbstractItemView::SingleSelection);
    overviewLayout->addWidget(gridOverview_);
    auto* editorPane = named(new QWidget, "picEditor");
    auto* editorLayout = new QVBoxLayout(editorPane);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(named(new QLabel(QStringLiteral("Editor")), "lblEditor"));
    auto* editorRow = new QHBoxLayout;
    lstFrames_ = named(new QListWidget, "lstFrames");
    lstFrames_->setFixedWidth(60);
    editorRow->addWidget(lstFrames_);
    picTextBoxes_ = named(new QWidget, "picTextBoxes");
    picTextBoxes_->setAutoFillBackground(true);
    editorRow->addWidget(picTextBoxes_, 1);
    editorLayout->addLayout(editorRow);
    picHolder_->addWidget(overview);
    picHolder_->addWidget(editorPane);
    root->addSpacing(100 / kTwipsPerPixel);
    root->addWidget(picHolder_, 1);

    sbStatus_ = named(new QStatusBar, "sbStatus");
    sbStatus_->setSizeGripEnabled(false);
    const char* tips[] = {"You will be able to enter text to appear in a special mode.",
                          "The total number of characters you can still enter.",
                          "The Size in Pixels of your Display Width X Height!", "", ""};
    // The first three panels share the spare width, while the last two, date and time, keep their
    // natural size.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel;
        panel->setObjectName(QStringLiteral("sbStatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setToolTip(QString::fromLatin1(tips[i]));
        sbStatus_->addWidget(panel, i < 3 ? 1 : 0);
        panels_.push_back(panel);
    }
    // Reserves room for the longest character count, so the panel keeps its width while the
    // numbers change.
    panels_[1]->setMinimumWidth(panels_[1]->fontMetrics().horizontalAdvance(
                                    QStringLiteral("Characters Left -->0000/0000<--")) +
                                8);
    static_cast<QLabel*>(panels_[0])
        ->setText(QStringLiteral("Welcome to the LumiCue Paged Text Entry"));
    // Date and time are read once, while the window is being built.
    static_cast<QLabel*>(panels_[3])->setText(QDate::currentDate().toString(Qt::ISODate));
    static_cast<QLabel*>(panels_[4])
        ->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    root->addWidget(sbStatus_);
    panels_[2]->setMinimumWidth(
        panels_[2]->fontMetrics().horizontalAdvance(QStringLiteral("Display Size: 9999 x 9999")) +
        8);
    // The designed width, or wider where the status panels need it.
    int panelsWidth = 0;
    // Each panel counts with its preferred or minimum width, whichever is larger, plus 8 pixels.
    // With panels adding up to 600, the window becomes 624 wide instead of the 591 set above.
    for (QWidget* panel : panels_)
        panelsWidth += std::max(panel->sizeHint().width(), panel->minimumWidth()) + 8;
    setFixedWidth(std::max(width(), panelsWidth + 24));

    // activated is emitted for a choice by the user and not for setCurrentIndex, so showLists can
    // set the three lists without calling back into the editor.
    connect(cmbPrefix_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { editor_.ClickPrefix(i); });
    connect(cmbDelay_, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { editor_.ClickDelay(i); });
    // The document's font is applied to the boxes by ShowFrame, so an accepted change needs the
    // full refresh. A false result leaves the view as it is.
    connect(cmbFrameFont_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (editor_.ClickFont(i)) RefreshOverview();
    });
    // currentRowChanged also fires when code moves the selection or clears the list, hence the two
    // flags and the test for -1. Rows count from 0 and frames from 1, so row 0 is frame 1. The
    // frame goes in a local variable because ShowFrame takes a reference and may clamp it.
    connect(lstFrames_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (showing_ || syncing_ || row < 0) return;
        int16_t f = static_cast<int16_t>(row + 1);
        ShowFrame(f);
    });
    // Each filter is a child of the widget it watches and is deleted along with it.
    const auto frameKey = [this](QWidget* on) {
        on->installEventFilter(new FrameKeys(on, [this](int key) {
            if (key == kKeyInsert)
                InsertFrame();
            else
                DeleteFrame();
        }));
    };
    frameKey(lstFrames_);
    frameKey(gridOverview_);
    // Selecting a row only records the frame. Its lines reach the boxes at the next ShowFrame, for
    // instance when a double click switches to the editor page and SetViewMode refreshes.
    connect(gridOverview_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (showing_ || syncing_ || row < 0) return;
        editor_.m_iCurrentFrame = static_cast<int16_t>(row + 1);
    });
    connect(gridOverview_, &QTableWidget::cellDoubleClicked, this,
            [this](int, int) { SetViewMode(false); });

    // Start-up.
    loadBoxes(1);
    editor_.Start();
    buildLists();
    showLists();
    syncing_ = true;
    opt_[editor_.displayOption()]->setChecked(true);
    syncing_ = false;
    static_cast<QLabel*>(panels_[2])->setText(toQString(editor_.DisplaySizeText()));
    SetViewMode(false);
    move(0, 0);
}

dlgPluginAccess::~dlgPluginAccess() = default;

// Boxes count from 0, so document line l is box l - 1. An index out of range gives null, not an
// error.
nyxTextEntry* dlgPluginAccess::box(int i) const {
    return i >= 0 && i < boxCount() ? boxes_[static_cast<size_t>(i)] : nullptr;
}

// Fills the two lists whose entries don't depend on the document. The font list is left to
// showLists, which builds it again each time.
void dlgPluginAccess::buildLists() {
    cmbPrefix_->clear();
    for (const ListEntry& e : PagedTextEditor::PrefixList())
        cmbPrefix_->addItem(toQString(e.text), int(e.code));
    cmbDelay_->clear();
    for (const std::string& d : PagedTextEditor::DelayList()) cmbDelay_->addItem(toQString(d));
}

// Selects the editor's current entries and rebuilds the font list. It ends by switching syncing_
// off and doesn't restore an earlier value, so a caller that needs the guard must raise it after
// this call, as RefreshOverview does.
void dlgPluginAccess::showLists() {
    syncing_ = true;
    cmbPrefix_->setCurrentIndex(editor_.prefixIndex());
    cmbDelay_->setCurrentIndex(editor_.delayIndex());
    cmbFrameFont_->clear();
    for (const ListEntry& e : editor_.FontList())
        cmbFrameFont_->addItem(toQString(e.text), int(e.code));
    cmbFrameFont_->setCurrentIndex(editor_.fontIndex());
    syncing_ = false;
}

void dlgPluginAccess::showCharactersUsed() {
    static_cast<QLabel*>(panels_[1])->setText(toQString(editor_.CharactersText()));
}

// Adds or deletes boxes at the end only, down to a minimum of one. The handlers capture their
// index when the box is created, so a box must keep its position for life: going from 4 to 2
// removes boxes 3 and 2 and leaves 0 and 1 untouched.
void dlgPluginAccess::loadBoxes(int n) {
    n = std::max(n, 1);
    while (boxCount() > n) {
        delete boxes_.back();
        boxes_.pop_back();
    }
    while (boxCount() < n) {
        const int i = boxCount();
        auto* b = new nyxTextEntry(picTextBoxes_);
        b->setObjectName(QStringLiteral("nyxTextEntry_%1").arg(i));
        connect(b, &nyxTextEntry::KeyDown, this,
                [this, i](int16_t& keyCode, int16_t&) { boxKeyDown(i, keyCode); });
        // The box types a character whatever its key down said: a cancelled
        // key down also cancels the character it brings.
        connect(b, &nyxTextEntry::KeyPress, this, [this](int16_t& keyAscii) {
            // Reading the flag also clears it, so one refused key down swallows a single
            // character.
            if (std::exchange(cancelPress_, false)) keyAscii = 0;
        });
        connect(b, &nyxTextEntry::KeyUp, this,
                [this, i](int16_t& keyCode, int16_t&) { boxKeyUp(i, keyCode); });
        connect(b, &nyxTextEntry::MouseDown, this,
                [this](int16_t&, int16_t&, float&, float&) { boxFocus(); });
        b->installEventFilter(new FocusWatch(b, [this] { boxFocus(); }));
        boxes_.push_back(b);
    }
}

// Loads one frame into the line boxes and brings the overview and both selections into line with
// it. The frame number is clamped through the reference, so the caller sees which frame was really
// shown. Setting the selections would call back into this method through the list's handler;
// showing_ stops that, and a nested call returns without doing anything.
void dlgPluginAccess::ShowFrame(int16_t& iFrame) {
    if (showing_) return;
    showing_ = true;
    showCharactersUsed();
    clsPagedTextFile& doc = *doc_;
    // A frame is needed before clamping and reading its lines, so an empty document gets one.
    if (doc.TotalFrames() < 1) doc.TotalFrames(1);
    iFrame = editor_.ClampFrame(iFrame);
    const int16_t n = doc.Lines(iFrame);
    loadBoxes(n);
    for (nyxTextEntry* b : boxes_) b->DisplayWidth(editor_.display().width);
    const int h = QFontMetrics(font()).height();
    // Rows are created in RefreshOverview, not here, so frames beyond the grid's present row count
    // are passed over.
    for (int16_t f = 1; f <= doc.TotalFrames() && f <= gridOverview_->rowCount(); ++f) {
        // The row is as high as its lines at 1.2 times the font height: 4 lines of 16 pixels give
        // 76.8, rounded to 77.
        gridOverview_->setRowHeight(f - 1, static_cast<int>(std::lround(doc.Lines(f) * h * 1.2)));
        QStringList lines;
        for (int16_t l = 1; l <= doc.Lines(f); ++l) lines << toQString(doc.LineDataPlain(f, l));
        // The table takes ownership of the new item and deletes the one it replaces.
        gridOverview_->setItem(f - 1, 1, new QTableWidgetItem(lines.join(QStringLiteral("\r\n"))));
    }
    for (int16_t l = 1; l <= n; ++l) {
        nyxTextEntry* b = box(l - 1);
        // Font and magnification belong to the document as a whole, so the boxes all get the same
        // values; only the text differs by line.
        b->FontNum(doc.FontType());
        b->Magnification(doc.Magnification());
        b->TextRTF(doc.LineData(iFrame, l));
    }
    UpdateBoxPositions();
    // Recorded before the selections below move, so the editor already holds the frame they point
    // at.
    editor_.m_iCurrentFrame = iFrame;
    lstFrames_->setCurrentRow(iFrame - 1);
    gridOverview_->setCurrentCell(iFrame - 1, 1);
    // Focus is taken only when the editor page is on view. A box that gains focus triggers
    // boxFocus, which works from the font list, so the document's font is selected after that and
    // has the last word.
    if (isVisible() && !isMinimized() && picHolder_->currentIndex() == 1) {
        box(0)->setFocus();
        editor_.SelectFontEntry(doc.FontType());
        cmbFrameFont_->setCurrentIndex(editor_.fontIndex());
    }
    showing_ = false;
}

// Stacks the boxes from top to bottom, each at its preferred size, with a gap of one pixel (20 /
// 15, cut to 1): boxes 30 high land at 0, 31 and 62. ShowFrame calls it once font, magnification
// and text are set. show() is needed because a child widget added to a visible parent stays hidden
// until told otherwise.
void dlgPluginAccess::UpdateBoxPositions() {
    int y = 0;
    for (nyxTextEntry* b : boxes_) {
        b->resize(b->sizeHint());
        b->move(0, y);
        b->show();
        y += b->height() + std::max(1, 20 / kTwipsPerPixel);
    }
}

// Rebuilds the font list, frame list and grid from the document, then lets ShowFrame fill in the
// text. This is the common last step after inserting, deleting, loading or changing the view.
void dlgPluginAccess::RefreshOverview() {
    clsPagedTextFile& doc = *doc_;
    if (doc.TotalFrames() < 1) doc.TotalFrames(1);
    editor_.FillFontList();
    showLists();
    // Raised after showLists, which switches it off. Clearing and refilling the lists moves their
    // current row, and without the flag those moves would be taken as the user picking a frame.
    syncing_ = true;
    lstFrames_->clear();
    gridOverview_->clearContents();
    gridOverview_->setRowCount(doc.TotalFrames());
    gridOverview_->setColumnWidth(0, 500 / kTwipsPerPixel);
    // The text column gets what the number column leaves: a viewport 500 wide gives 500 - 36 = 464
    // pixels, and it doesn't go below 50.
    gridOverview_->setColumnWidth(
        1, std::max(50, gridOverview_->viewport()->width() - 550 / kTwipsPerPixel));
    for (int f = 1; f <= doc.TotalFrames(); ++f) {
        lstFrames_->addItem(frameNumber(f));
        gridOverview_->setItem(f - 1, 0, new QTableWidgetItem(frameNumber(f)));
    }
    syncing_ = false;
    // The editor's own current frame is passed by reference, so after a deletion a number past the
    // end is corrected in the editor too.
    ShowFrame(editor_.m_iCurrentFrame);
    editor_.FixMagnification();
    const int16_t m = doc.Magnification();
    // Ticks one of the three entries. Clicking a checkable entry flips its tick, so this also
    // restores the tick when the size already in use is chosen again. A value outside 1 to 3
    // leaves the ticks as they are.
    if (m >= 1 && m <= 3) {
        mnuSmall_->setChecked(m == 1);
        mnuNormal_->setChecked(m == 2);
        mnuLarge_->setChecked(m == 3);
    }
    setWindowTitle(toQString(editor_.Caption()));
}

void dlgPluginAccess::setMagnification(int16_t m) {
    doc_->Magnification(m);
    RefreshOverview();
}

// The page is switched before the refresh because ShowFrame looks at the current page to decide
// whether to move the focus. Setting both ticks outright undoes the flip Qt makes when the entry
// of the current view is clicked.
void dlgPluginAccess::SetViewMode(bool overview) {
    mnuViewOverView_->setChecked(overview);
    mnuviewEdit_->setChecked(!overview);
    picHolder_->setCurrentIndex(overview ? 0 : 1);
    cmbFrameFont_->setEnabled(!overview);
    RefreshOverview();
}

// Copies the boxes into the document. The boxes must be showing that same frame, otherwise one
// frame's text would overwrite another's. Both forms of the text are kept: LineData fills the
// boxes again, and the plain text goes into the overview and the saved file.
void dlgPluginAccess::storeFrameLines(int16_t frame) {
    clsPagedTextFile& doc = *doc_;
    for (int16_t l = 1; l <= doc.Lines(frame) && l <= boxCount(); ++l) {
        nyxTextEntry* b = box(l - 1);
        doc.LineData(frame, l, b->TextRTF());
        doc.LineDataPlain(frame, l, b->Text());
        // The document keeps one font and ignores the frame and line given here, so the last box
        // stored decides it.
        doc.FontType(frame, l, b->FontNum());
        doc.CharactersUsedInLine(frame, l, static_cast<int16_t>(b->Text().size()));
    }
}

// Reached by keyboard focus as well as by a mouse click in a box. syncing_ covers the change of
// the list entry.
void dlgPluginAccess::boxFocus() {
    editor_.TakeFontFromList();
    syncing_ = true;
    cmbFrameFont_->setCurrentIndex(editor_.fontIndex());
    syncing_ = false;
}

// A refused key is cancelled twice, here through its code and in KeyPress through the flag. The
// flag is assigned at each key down, so a refusal that no character followed can't swallow a later
// one.
void dlgPluginAccess::boxKeyDown(int /*i*/, int16_t& keyCode) {
    showCharactersUsed();
    cancelPress_ = !editor_.KeyAllowed(keyCode);
    if (cancelPress_) keyCode = 0;
}

void dlgPluginAccess::boxKeyUp(int i, int16_t keyCode) {
    // On a failure the box keeps what was typed; the next key up stores again.
    if (!trapped("paged text: store line", false, [&] {
            storeFrameLines(editor_.m_iCurrentFrame);
            return true;
        }))
        return;
    // Enter moves on only after the store above, because ShowFrame refills the boxes from the
    // document. In a frame of 3 lines, Enter in box 0 goes to box 1; in box 2 it opens the next
    // frame, or inserts one when this is the last.
    if (keyCode != kKeyEnter) return;
    if (i == boxCount() - 1) {
        if (editor_.m_iCurrentFrame < doc_->TotalFrames()) {
            int16_t next = static_cast<int16_t>(editor_.m_iCurrentFrame + 1);
            ShowFrame(next);
        } else {
            InsertFrame();
        }
    } else if (nyxTextEntry* b = box(i + 1)) {
        b->setFocus();
    }
}

// The refresh reloads the boxes from the document, so typed text survives because boxKeyUp has
// stored it by then.
void dlgPluginAccess::InsertFrame() {
    editor_.InsertFrame();
    RefreshOverview();
}

void dlgPluginAccess::DeleteFrame() {
    // A refusal leaves the document unchanged, so there is nothing to refresh.
    if (!editor_.DeleteFrame()) {
        MsgBox("You must have at least one frame!", vbOKOnly | vbCritical, "Frame Count Alert");
        return;
    }
    RefreshOverview();
}

// Loads the named file if it exists, otherwise asks for one; the menu relies on that by passing no
// name. When the dialog is cancelled the document stays as it was and the view is simply
// refreshed.
void dlgPluginAccess::LoadFile(const std::string& sFile) {
    if (sFile.empty() || !fileExists(sFile)) {
        FileDialogRequest request;
        request.filter = "Paged Text Command Files|*.CMD";
        if (const auto chosen = ShowFileDialog(this, request))
            (void)trapped("paged text: load", false, [&] { return doc_->LoadFile(*chosen); });
    } else {
        (void)trapped("paged text: load", false, [&] { return doc_->LoadFile(sFile); });
    }
    if (doc_->TotalFrames() < 1) doc_->TotalFrames(1);
    // Both entries are looked up before the refresh, as showLists only displays the indexes the
    // editor holds.
    editor_.SelectDelayEntry();
    editor_.SelectPrefixEntry();
    RefreshOverview();
    if (doc_->TotalFrames() >= 1) {
        // The display method is derived from the loaded first frame. The button is ticked to
        // match, and a second refresh shows the result.
        editor_.ChooseMethodFromFirstFrame();
        syncing_ = true;
        opt_[editor_.displayOption()]->setChecked(true);
        syncing_ = false;
        RefreshOverview();
    }
}

// Writes to the last used name, or asks for one when there is none or on Save As. False means
// cancelled or failed, and Exit then keeps the window open.
bool dlgPluginAccess::SaveFile(bool SaveAs) {
    std::string name = doc_->SavedAsName();
    if (SaveAs || name.empty()) {
        FileDialogRequest request;
        request.save = true;
        request.filter = "Paged Text Command Files (*.CMD)|*.CMD";
        const auto chosen = ShowFileDialog(this, request);
        if (!chosen) return false;
        name = *chosen;
    }
    // A failed write keeps the last saved name (the caller attaches that) and
    // keeps the window open.
    std::string why;
    try {
        // The document usually reports a failed write by throwing, and the text of that exception
        // becomes the reason shown to the user.
        if (!doc_->SaveFile(name)) why = "Path/File access error";
    } catch (const std::exception& e) {
        why = e.what();
    }
    setWindowTitle(toQString(editor_.Caption()));
    if (why.empty()) return true;
    MsgBox("The file " + name + " could not be saved: " + why, vbOKOnly | vbExclamation, "Save");
    return false;
}

void dlgPluginAccess::Exit() {
    // SaveFile runs only if the answer is Yes. A No closes without saving, while a Yes followed by
    // a cancelled or failed save stays in the editor.
    if (MsgBox("Would you like to save this file?", vbYesNo | vbInformation, "Save and exit") ==
            vbYes &&
        !SaveFile(false))
        return;
    hide();
    // Ends exec() directly. Going through reject() would bring up the message instead of closing.
    done(Accepted);
}

// When the helper refuses the close, the base class isn't called, as its handling would lead on to
// reject().
void dlgPluginAccess::closeEvent(QCloseEvent* event) {
    if (!plugins::refuseFrameClose(event)) QDialog::closeEvent(event);
}

// QDialog calls this for the Escape key. The base version isn't called, so the dialog stays open.
void dlgPluginAccess::reject() {
    MsgBox("Please choose Exit to leave this application.", vbOKOnly | vbInformation,
           "Invalid exit attempt!");
}

// Each time the window becomes active, the current frame is loaded again from the document and the
// first box gets the focus if the editor page is up. A local copy is passed so that clamping works
// on it.
void dlgPluginAccess::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        int16_t f = editor_.m_iCurrentFrame;
        ShowFrame(f);
    }
}

std::string RunPagedTextEditor(DisplayDatabaseClass* obDisplay, const std::string& sFile) {
    dlgPluginAccess window(obDisplay);
    // The test comes first because LoadFile would open a file dialog for an empty or missing path.
    // The result is empty if no file was loaded or saved; a file that was loaded but not changed
    // still returns its path.
    if (!sFile.empty() && fileExists(sFile)) window.LoadFile(sFile);
    window.exec();
    return window.obPageFile().SavedAsName();
}

namespace {

// The display file read, on the display of that name when the name was read
// and is known, else on its first display.
void positionOn(DisplayDatabaseClass& displays, const com::DispResult& name) {
    std::string file = "Displays.dat";
    if (displays.RetrieveAllDisplayInfoFromDisk(file) && displays.TotalDisplays() >= 1)
        displays.CurrentDisplayNumber(1);
    if (!name.ok()) return;
    // A negative number means the name isn't in the display file, and the display selected above
    // stays current.
    const int16_t number =
        displays.FindDisplayByName(fromQString(com::toCaller(name.value).toString()));
    if (number >= 0) displays.CurrentDisplayNumber(number);
}

}  // namespace

nyxPAgedText::nyxPAgedText() : PluginBase(kProject, pluginTexts()) {}

// Runs the editor from the playfile window and attaches the saved file to a frame. Without a host
// object the editor runs by itself and its result is dropped; without a playfile nothing is
// opened.
void nyxPAgedText::StartPlugin(QObject*& bActive) {
    if (!bActive) {
        (void)RunPagedTextEditor(nullptr, {});
        return;
    }
    DisplayDatabaseClass displays;
    positionOn(displays, com::CallByName(bActive, u"CurrentDisplay"));
    const com::DispResult face = com::GetProperty(bActive, u"PlayfileFrameInformation");
    FrameInfoClass* pf =
        face.ok() ? FrameInfoObject::playfileOf(face.value.value<QObject*>()) : nullptr;
    if (!pf) return;
    const com::DispResult grid = com::GetProperty(bActive, u"gridPlayfile");
    if (grid.ok()) {
        const com::DispResult row = com::GetProperty(grid.value.value<QObject*>(), u"Row");
        // The playfile is moved to the selected grid row first, because the calls below name no
        // frame and work on the current one.
        if (row.ok()) pf->CurrentFrame(static_cast<int16_t>(row.value.toInt()));
    }
    const std::string sOld = pf->commandfile();
    const std::string sNew = RunPagedTextEditor(&displays, sOld);
    if (sNew.empty()) return;
    // A frame that already had a command file is updated in place; otherwise a row is inserted for
    // the new file. The frame count tells whether that worked: 5 before and 5 after means no row
    // was added, so nothing may be written.
    if (sOld.empty()) {
        const int16_t before = pf->TotalFrames();
        (void)com::CallByName(bActive, u"InsertRow");
        if (pf->TotalFrames() == before) return;  // refused: the selected frame stays as it was
    }
    pf->commandfile(sNew);
    pf->FrameType(4);
    // Marked as changed before the host is asked to redraw itself from the playfile.
    pf->PlayFileHasChanged(true);
    (void)com::CallByName(bActive, u"RefreshMe");
}

// Edits the command file of the frame open in a host form. The path is read from the form's text
// box and handed back through the form's own method, so the playfile isn't touched here. A
// property that can't be read falls back to the first display or an empty path.
void nyxPAgedText::StartFrameFeature(QObject*& fMyFrm) {
    if (!fMyFrm) return;
    DisplayDatabaseClass displays;
    const com::DispResult record = com::GetProperty(fMyFrm, u"DisplayDataBaseInfo");
    // If the record can't be read, its failed result is passed on as the name, and positionOn then
    // keeps the first display.
    positionOn(displays, record.ok()
                             ? com::GetProperty(record.value.value<QObject*>(), u"DisplayName")
                             : record);
    std::string sOld;
    const com::DispResult box = com::GetProperty(fMyFrm, u"txtCommandFile");
    if (box.ok()) {
        const com::DispResult text = com::GetProperty(box.value.value<QObject*>(), u"Text");
        if (text.ok()) sOld = fromQString(com::toCaller(text.value).toString());
    }
    const std::string sNew = RunPagedTextEditor(&displays, sOld);
    if (sNew.empty()) return;
    QVariantList args{toQString(sNew)};
    (void)com::CallByName(fMyFrm, u"SetCurrentFrameCommandFile", args);
}

// Does nothing, in keeping with DoesPreTransmit() returning false.
void nyxPAgedText::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::pagedtext
