/*
 * Lets the user type rich text on a box of the display's size and turns it into a bitmap with an
 * RTF twin beside it. EditText loads the twin, sizes the box and blocks in exec(). Done captures
 * the page and hides the window, and EditText then saves that page and its twin. The menu's Save
 * captures and saves while the window stays open. The document, the back colour and
 * sBackGroundFile are the shared state from which Capture and PreviewBitmap have a page rendered.
 * Menu entries are found by object name, so build() has to run before anything looks one up.
 */
#include "plugins/nyxWinFontGraphPlugin/dlgWinFontGraphEditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/ColorDialogs.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontBitmap.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontPage.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontText.h"
#include "plugins/nyxWinFontGraphPlugin/clsSaveReg.h"

namespace lumi::winfont {

// Both buttons lead to hide(), which ends the exec() loop in ShowTextOnBitmap.
dlgBitmapPreview::dlgBitmapPreview(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgBitmapPreview");
    setWindowTitle("Windows Font Bitmap Preview");
    auto* l = new QVBoxLayout(this);
    picBackGround_ = named(new QLabel, "picBackGround");
    l->addWidget(picBackGround_, 1, Qt::AlignLeft | Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    cmdClose_ = named(new QPushButton("Save"), "cmdClose");
    auto* ignore = named(new QPushButton("Ignore"), "cmdIgnore");
    cmdClose_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdClose_);
    buttons->addWidget(ignore);
    buttons->addStretch();
    l->addLayout(buttons);
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::hide);
    connect(ignore, &QPushButton::clicked, this, &QDialog::hide);
}

// Caption and picture are set first because exec() blocks until the window is hidden. The pixmap
// is shown unscaled in the top left corner.
void dlgBitmapPreview::ShowTextOnBitmap(const QImage& page, bool bSave) {
    cmdClose_->setText(bSave ? "Save" : "Close Preview");
    picBackGround_->setPixmap(QPixmap::fromImage(page));
    exec();
}

// build() comes first because item() finds only actions that already exist. Restoring the check
// marks with setChecked() emits toggled() but not triggered(), so the handlers that write the
// settings don't run here.
dlgWinFontGraphEditor::dlgWinFontGraphEditor(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgWinFontGraphEditor");
    setWindowTitle("Windows Font Graphic Editing Tool");
    build();
    closeOneWay(this);
    // The two options as the user left them; unreadable values leave them off.
    item("mnuOptionsPrevB4Save")->setChecked(PreviewBeforeSave());
    item("mnuOptionsAutoGen")->setChecked(AutoGenerateFileNames());
}

dlgWinFontGraphEditor::~dlgWinFontGraphEditor() = default;

// A menu and its menuAction carry the same object name, and the requested type decides which is
// returned: menu("mnuEdit") gives the QMenu, item("mnuEdit") its QAction. An unknown name gives
// null.
QMenu* dlgWinFontGraphEditor::menu(const char* name) const { return findChild<QMenu*>(name); }
QAction* dlgWinFontGraphEditor::item(const char* name) const { return findChild<QAction*>(name); }

void dlgWinFontGraphEditor::build() {
    auto* bar = new QMenuBar(this);
    // A null parent puts the menu on the bar; otherwise it becomes a submenu of `parent`.
    auto addMenu = [&](QMenu* parent, const char* name, const char* caption) {
        QMenu* m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        return m;
    };
    // Creates one entry whose click runs `body` through runHandler under a name built from the
    // entry's own, for instance "dlgWinFontGraphEditor.mnuSave_Click". The lambda keeps its own
    // copy of `body`, which has to outlive build(). A null `key` means no shortcut.
    auto addItem = [&](QMenu* m, const char* name, const char* caption, const char* key,
                       std::function<void()> body) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        if (key) a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, [this, name, body] {
            runHandler(std::string("dlgWinFontGraphEditor.") + name + "_Click", body);
        });
        return a;
    };
    QMenu* file = addMenu(nullptr, "mnuFile", "&File");
    addItem(file, "mnuSave", "&Save", "Ctrl+S", [this] { Save(); });
    addItem(file, "mnuSaveAs", "Save &As", "Ctrl+A", [this] {
        FileDialogRequest r;
        r.save = true;
        r.initialDir = mDefaultPath_;
        r.fileName = mPrevFile_;
        r.filter = "(Windows BMP)*.BMP|*.BMP";
        // The chosen path becomes the current file before Save() uses it; a dialog that returns
        // nothing changes neither.
        if (const auto chosen = ShowFileDialog(this, r)) {
            mPrevFile_ = *chosen;
            Save();
        }
    });
    addItem(file, "mnuToolsPrevBMP", "&Preview Bitmap", nullptr, [this] { PreviewBitmap(); });
    QMenu* format = addMenu(nullptr, "mnuTools", "Fo&rmat");
    addItem(format, "mnuToolsFont", "&Font", "Ctrl+F", [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, rtxtTextBox_->currentFont(), this);
        if (ok) {
            QTextCharFormat fmt;
            QFont chosen = f;
            // Without antialiasing the letters have no blended edge colours. The merge below
            // touches font properties only, so the text keeps its colour.
            chosen.setStyleStrategy(QFont::NoAntialias);
            fmt.setFont(chosen);
            rtxtTextBox_->mergeCurrentCharFormat(fmt);
        }
    });
    addItem(format, "mnuToolsColor", "C&olor", "Ctrl+O", [this] {
        const QColor now = rtxtTextBox_->textColor();
        const auto c = ShowColorDialog(this, static_cast<uint32_t>(colorValue(now)));
        rtxtTextBox_->setTextColor(colorOf(static_cast<int32_t>(c.value_or(colorValue(now)))));
    });
    addItem(format, "mnuToolsBackColor", "&Back Color", "Ctrl+B", [this] {
        // When the dialog returns no colour, value_or falls back to the current one, so
        // BackColor() is simply set again to what it was.
        const auto c = ShowColorDialog(this, static_cast<uint32_t>(backColor_));
        BackColor(static_cast<int32_t>(c.value_or(static_cast<uint32_t>(backColor_))));
    });
    QMenu* just = addMenu(format, "mnuToolsJustification", "&Justification");
    addItem(just, "mnuToolsJustificationLeft", "&Left", "Ctrl+L",
            [this] { rtxtTextBox_->setAlignment(Qt::AlignLeft); });
    addItem(just, "mnuToolsJustificationCenter", "C&enter", "Ctrl+E",
            [this] { rtxtTextBox_->setAlignment(Qt::AlignHCenter); });
    addItem(just, "mnuToolsJustificationRight", "&Right", "Ctrl+R",
            [this] { rtxtTextBox_->setAlignment(Qt::AlignRight); });
    QMenu* insert = addMenu(nullptr, "mnuEdit", "&Insert");
    QMenu* temp = addMenu(insert, "mnuAddTemp", "&Temperature");
    // \xB0 is the degree sign as a single byte, which toQString converts on insertion. It stands
    // outside the brackets, so it stays in the text when the code is replaced by a value.
    addItem(temp, "mnuTempF", "&Fahrenheit", nullptr, [this] { InsertCode("[tf]\xB0"); });
    addItem(temp, "mnuTempC", "&Celsius", nullptr, [this] { InsertCode("[tc]\xB0"); });
    QMenu* time = addMenu(insert, "mnuAddTime", "T&ime/Date");
    addItem(time, "mnuDMY", "&mm/dd/yy", nullptr, [this] { InsertCode("[dtmm/dd/yyyy]"); });
    addItem(time, "mnuHMS", "&h:mm:ss AMPM", nullptr, [this] { InsertCode("[dth:nn:ss AMPM]"); });
    QMenu* options = addMenu(nullptr, "mnuOptions", "&Options");
    QMenu* back = addMenu(options, "mnuBackGround", "&BackGround");
    addItem(back, "mnuAddBackGround", "&Add Background Picture", nullptr, [this] {
        FileDialogRequest r;
        r.initialDir = mDefaultPath_;
        r.fileName = sBackGroundFile;
        r.filter = "Supported Files|*.BMP;*.JPG;*.ICO;*.GIF|All Files|*.*";
        // A name without an existing file is dropped and the earlier background stays.
        if (const auto chosen = ShowFileDialog(this, r); chosen && fileExists(*chosen))
            sBackGroundFile = *chosen;
    });
    addItem(back, "mnuSolidBackGround", "&Solid Background", nullptr,
            [this] { sBackGroundFile.clear(); });
    QAction* prev =
        addItem(options, "mnuOptionsPrevB4Save", "&Preview Before Save", nullptr, [this] {
            // Qt flips a checkable action before it emits triggered(), so isChecked() is already
            // the new state here.
            clsSaveReg().SaveRegSetting(
                "PrevB4Save", item("mnuOptionsPrevB4Save")->isChecked() ? "True" : "False");
        });
    QAction* autoGen =
        addItem(options, "mnuOptionsAutoGen", "&Auto-Generate File Name", nullptr, [this] {
            clsSaveReg().SaveRegSetting("AutoGenerateFileNames",
                                        item("mnuOptionsAutoGen")->isChecked() ? "True" : "False");
        });
    QAction* border = addItem(options, "mnuBorderStyle", "Bor&der", nullptr,
                              [this] { BorderStyle(BorderStyle() == 0 ? 1 : 0); });
    // mIsMenu_ is the opposite of the check mark: ticking the entry makes it false, and
    // SelectWholeVariable() then widens selections.
    QAction* autoSel = addItem(options, "mnuAutoSelectVariables", "Auto &Select Variables", nullptr,
                               [this] { mIsMenu_ = !item("mnuAutoSelectVariables")->isChecked(); });
    for (QAction* a : {prev, autoGen, border, autoSel}) a->setCheckable(true);
    // Hidden entries still exist and keep their check marks: EditText reads mnuOptionsAutoGen, and
    // BorderStyle() sets mnuBorderStyle.
    for (QAction* a : {prev, autoGen, border}) a->setVisible(false);

    rtxtTextBox_ = named(new QTextEdit, "rtxtTextBox");
    rtxtTextBox_->setFrameStyle(0);
    rtxtTextBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rtxtTextBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rtxtTextBox_->document()->setDocumentMargin(1);
    QFont base("Arial", 10);
    base.setStyleStrategy(QFont::NoAntialias);
    rtxtTextBox_->document()->setDefaultFont(base);
    // Mouse events of a text edit arrive at its viewport but key events at the widget itself, so
    // the filter is needed on both.
    rtxtTextBox_->viewport()->installEventFilter(this);
    rtxtTextBox_->installEventFilter(this);
    picBoxholder_ = named(new QWidget, "picBoxholder");
    auto* holderLayout = new QVBoxLayout(picBoxholder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(rtxtTextBox_);
    auto* picTextHolder = named(new QScrollArea, "picTextHolder");
    picTextHolder->setWidget(picBoxholder_);
    picTextHolder->setAlignment(Qt::AlignCenter);
    // Brings the palette in line with the initial backColor_; it needs the text box created above.
    BackColor(0);

    cmdDone_ = named(new QPushButton("Done"), "cmdDone");
    cmdCancel_ = named(new QPushButton("Cancel"), "cmdCancel");
    cmdDone_->setDefault(true);
    // The page has to be captured before hide(), because hiding ends exec() and EditText goes
    // straight on to save page_. The window position is noted before the capture and restored
    // after it.
    connect(cmdDone_, &QPushButton::clicked, this, [this] {
        runHandler("dlgWinFontGraphEditor.cmdDone_Click", [this] {
            const QPoint at = pos();
            Capture();
            move(at);
            hide();
        });
    });
    // The flag is set before hide() since EditText tests it as soon as exec() returns. Nothing
    // clears it again, so each editing session takes a newly constructed window.
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        mCancelled_ = true;
        hide();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(picTextHolder, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone_);
    buttons->addSpacing(30);
    buttons->addWidget(cmdCancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Keeps the two uses of the colour together: backColor_ goes to the renderer, the palette's Base
// colours the box on screen. The low byte is red and the third byte blue, so 0x800000 is a dark
// blue.
void dlgWinFontGraphEditor::BackColor(int32_t color) {
    backColor_ = color;
    QPalette p = rtxtTextBox_->palette();
    p.setColor(QPalette::Base, colorOf(color));
    rtxtTextBox_->setPalette(p);
    rtxtTextBox_->viewport()->setAutoFillBackground(true);
}

// There is no field for the border; it is read from the text box, and any frame at all counts as
// 1.
int32_t dlgWinFontGraphEditor::BorderStyle() const {
    return rtxtTextBox_->frameStyle() == 0 ? 0 : 1;
}

// Only 1 draws a border; any other value removes it. The check mark is set here too, so that it
// also follows calls that don't come from the menu.
void dlgWinFontGraphEditor::BorderStyle(int32_t style) {
    rtxtTextBox_->setFrameStyle(style == 1 ? (QFrame::Box | QFrame::Plain) : 0);
    item("mnuBorderStyle")->setChecked(style == 1);
}

// The box is slightly larger than the display: 160 x 32 gives 164 x 34. With `window` the dialog
// is resized around it but not below 420 x 240, so that 164 + 40 = 204 is raised to a width of
// 420.
void dlgWinFontGraphEditor::sizeToDisplay(bool window) {
    const QSize box(mDispWidth_ + 4, mDispHeight_ + 2);
    rtxtTextBox_->setFixedSize(box);
    picBoxholder_->setFixedSize(box);
    if (window)
        resize(std::max(box.width() + 40, 420),
               std::max(box.height() + cmdDone_->sizeHint().height() + 140, 240));
}

// `result` is assigned in the last step, so each early return hands back an empty path.
std::string dlgWinFontGraphEditor::EditText(const std::string& sDefaultPath,
                                            const std::string& sPrevFile, int iDispWidth,
                                            int iDispHeight) {
    std::string result;
    trappedVoid("dlgWinFontGraphEditor.EditText", [&] {
        mPrevFile_ = sPrevFile;
        mDefaultPath_ = sDefaultPath;
        // Only the exact text "True" counts as true; with nothing stored the default applies and
        // auto-selection is off.
        mIsMenu_ = clsSaveReg().GetRegSetting("IsMenu", "True") == "True";
        item("mnuAutoSelectVariables")->setChecked(!mIsMenu_);
        // Loading is optional at each step: without a twin name, a file or readable bytes the
        // document stays as it is and the editor opens anyway.
        const std::string twin = TwinOf(mPrevFile_);
        if (!twin.empty()) {
            if (const auto file = findFile(twin)) {
                if (const auto bytes = loadFile(*file)) LoadRtf(*rtxtTextBox_->document(), *bytes);
            }
        }
        mDispWidth_ = iDispWidth;
        mDispHeight_ = iDispHeight;
        sizeToDisplay(true);
        exec();
        if (mCancelled_) return;
        // Stored only after the cancel test, so a cancelled session leaves the remembered setting
        // alone.
        clsSaveReg().SaveRegSetting("IsMenu", mIsMenu_ ? "True" : "False");
        const std::string saved = SaveFile(
            page_, mPrevFile_, item("mnuOptionsAutoGen")->isChecked(), mDefaultPath_, this);
        mPrevFile_ = saved;
        if (saved.empty()) return;
        // The twin is named after the path SaveFile returned, which need not be the one passed in.
        writeTwin(saved);
        result = saved;
    });
    return result;
}

// Sign.BMP and Sign.rtf are such a pair. The outcome of the write is discarded, so the bitmap's
// path counts as the result either way.
void dlgWinFontGraphEditor::writeTwin(const std::string& bitmap) {
    const std::string twin = TwinOf(bitmap);
    if (!twin.empty())
        (void)saveFileAtomically(toLocalPath(twin), SaveRtf(*rtxtTextBox_->document()) + "\r\n");
}

// Renders the document rather than the widget, so the border of the text box isn't part of the
// page. page_ holds the image until the next capture, and both saving roads read it from there.
void dlgWinFontGraphEditor::Capture() {
    QTextCursor c = rtxtTextBox_->textCursor();
    c.clearSelection();
    rtxtTextBox_->setTextCursor(c);
    page_ = RenderPage(*rtxtTextBox_->document(), mDispWidth_, mDispHeight_, backColor_,
                       sBackGroundFile);
}

// Passes true where EditText passes the Auto-Generate check mark. The returned path becomes the
// current file, and with it the starting name for the next save; when it is empty no twin is
// written.
void dlgWinFontGraphEditor::Save() {
    const QPoint at = pos();
    cmdDone_->setFocus();
    Capture();
    mPrevFile_ = SaveFile(page_, mPrevFile_, true, mDefaultPath_, this);
    if (!mPrevFile_.empty()) writeTwin(mPrevFile_);
    move(at);
}

// Changes the text colour when it equals the back colour: to red on 0, to black on any other. Text
// with no colour of its own reads as black (0), so on the initial back colour 0 the first typed
// letter turns red.
void dlgWinFontGraphEditor::keepVisible() {
    const QTextCursor c = rtxtTextBox_->textCursor();
    const QColor color = c.charFormat().foreground().color();
    if (colorValue(color) == backColor_)
        rtxtTextBox_->setTextColor(backColor_ == 0 ? Qt::red : Qt::black);
}

// The colour is checked first because the inserted text takes the current character format. A
// selection is replaced by the code.
void dlgWinFontGraphEditor::InsertCode(const std::string& code) {
    keepVisible();
    rtxtTextBox_->insertPlainText(toQString(code));
}

// Works on an RTF copy loaded into a separate document, so the codes in the editor and the
// captured page_ stay untouched. Both temperature codes show as 0, and dates and times use the
// current local time. The markers are given without their closing bracket.
void dlgWinFontGraphEditor::PreviewBitmap() {
    const std::string kept = SaveRtf(*rtxtTextBox_->document());
    std::string replaced = kept;
    (void)ReplaceChar(replaced, {{"[tc", "0"}, {"[tf", "0"}}, localTime(clock().now()));
    QTextDocument doc;
    LoadRtf(doc, replaced);
    const QImage preview = RenderPage(doc, mDispWidth_, mDispHeight_, backColor_, sBackGroundFile);
    dlgBitmapPreview window(this);
    window.ShowTextOnBitmap(preview, false);
}

// Cursor positions are used directly as indexes into `text`, which needs one byte per document
// character. The font and colour entries are updated in either mode, while the selection is
// widened only when mIsMenu_ is false and the result differs from what is selected.
void dlgWinFontGraphEditor::SelectWholeVariable() {
    QTextCursor c = rtxtTextBox_->textCursor();
    const std::string text = fromQString(rtxtTextBox_->toPlainText());
    const int start = c.selectionStart();
    // The qualified name picks the free function; unqualified, the call would resolve to this
    // method.
    const Selection s =
        winfont::SelectWholeVariable(text, start, c.selectionEnd() - start, mIsMenu_);
    item("mnuToolsFont")->setEnabled(s.fontItemsEnabled);
    item("mnuToolsColor")->setEnabled(s.fontItemsEnabled);
    if (!mIsMenu_ && (s.start != start || s.length != c.selectionEnd() - start)) {
        c.setPosition(s.start);
        c.setPosition(s.start + s.length, QTextCursor::KeepAnchor);
        rtxtTextBox_->setTextCursor(c);
    }
}

// Selections are examined on release, when the cursor has already moved. The colour is checked on
// key press, before the text box sees the key, so the new letter already gets a visible colour.
// Events go on to the base class and are not consumed here.
bool dlgWinFontGraphEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && watched == rtxtTextBox_->viewport()) {
        runHandler("dlgWinFontGraphEditor.rtxtTextBox_MouseUp", [this] { SelectWholeVariable(); });
    } else if (event->type() == QEvent::KeyRelease && watched == rtxtTextBox_) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // While Shift, Ctrl or Alt is held the selection is left alone, so extending it with Shift
        // and an arrow key isn't disturbed at each step.
        if (!(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
            runHandler("dlgWinFontGraphEditor.rtxtTextBox_KeyUp",
                       [this] { SelectWholeVariable(); });
    } else if (event->type() == QEvent::KeyPress && watched == rtxtTextBox_) {
        runHandler("dlgWinFontGraphEditor.rtxtTextBox_KeyDown", [this] { keepVisible(); });
    }
    return QDialog::eventFilter(watched, event);
}

// Closing counts as cancelling; the flag is set before the base class closes the window and exec()
// returns.
void dlgWinFontGraphEditor::closeEvent(QCloseEvent* event) {
    mCancelled_ = true;
    QDialog::closeEvent(event);
}

}  // namespace lumi::winfont
