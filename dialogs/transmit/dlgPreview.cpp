/*
 * Runs the emulator window. Prepare checks the display and the playfile, loads the stored choices
 * on first use and hands both to the preview control; the Show calls then run the window modally,
 * and showEvent queues DoPlay. While a play goes on, the control's signals size the window, move
 * the caller's grid and show errors. bPlaying_ links the play commands to the menus: magnification
 * and loop stay disabled while it is set. Closing only stops, saves the position and hides, so
 * clsFrm_Preview can create one window on demand and reuse it for later previews.
 */
#include "dialogs/transmit/dlgPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/DialogsLibrary.h"
#include "dialogs/shared/modRememberPos.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "preview/kvPreviewControl4_2.h"

namespace lumi {

namespace {

// The small pictures of the tool bar and the Control menu.
QIcon controlIcon(const QString& key) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 90, 30));
    p.setPen(Qt::NoPen);
    if (key == QLatin1String("Play")) p.drawPolygon(QPolygon({{4, 2}, {13, 8}, {4, 14}}));
    if (key == QLatin1String("Pause")) {
        p.drawRect(3, 2, 4, 12);
        p.drawRect(9, 2, 4, 12);
    }
    if (key == QLatin1String("Stop")) {
        p.setBrush(QColor(150, 20, 20));
        p.drawRect(3, 3, 10, 10);
    }
    if (key == QLatin1String("RW")) {
        p.drawPolygon(QPolygon({{8, 2}, {1, 8}, {8, 14}}));
        p.drawPolygon(QPolygon({{15, 2}, {8, 8}, {15, 14}}));
    }
    if (key == QLatin1String("FF")) {
        p.drawPolygon(QPolygon({{1, 2}, {8, 8}, {1, 14}}));
        p.drawPolygon(QPolygon({{8, 2}, {15, 8}, {8, 14}}));
    }
    // The painter has to let go of the pixmap before the icon takes it. A key that matches none of
    // the shapes gives a fully transparent icon.
    p.end();
    return QIcon(pm);
}

}  // namespace

// Grid rows count from 1 and table rows from 0, so the total includes a row 0 that the table does
// not have: 10 table rows give 11, and the last frame is row 10. The row methods below subtract or
// add that 1.
int TableFrameGrid::Rows() const { return t_.rowCount() + 1; }
void TableFrameGrid::RowSel(int r) { rowSel_ = r; }
void TableFrameGrid::ColSel(int c) { colSel_ = c; }
int TableFrameGrid::RowPos(int r) const { return t_.rowViewportPosition(r - 1); }
int TableFrameGrid::RowHeight(int r) const { return t_.rowHeight(r - 1); }
int TableFrameGrid::Height() const { return t_.viewport()->height(); }
// rowAt gives -1 when no row lies at the top edge, so an empty table answers 0, which is no frame
// row.
int TableFrameGrid::TopRow() const { return t_.rowAt(0) + 1; }
// Relies on the scroll bar counting in rows, as it does when the table scrolls per item; with
// per-pixel scrolling the same value would be a pixel offset.
void TableFrameGrid::TopRow(int r) { t_.verticalScrollBar()->setValue(r - 1); }
// The Row, Col, RowSel and ColSel setters only store numbers; the selection changes here. The old
// one is cleared first because setRangeSelected adds to what is already selected.
void TableFrameGrid::Refresh() {
    t_.clearSelection();
    // A caller may ask for more columns than there are; the range then ends at the last one.
    // Columns count from 0 on both sides, so unlike rows they are not shifted: row 5 with column 0
    // becomes table cell (4, 0).
    const int last = std::min(colSel_, t_.columnCount() - 1);
    t_.setRangeSelected(QTableWidgetSelectionRange(row_ - 1, col_, rowSel_ - 1, last), true);
    t_.viewport()->update();
}

namespace {

// The access key of each speed and size entry: the letter at that place is
// the first one its menu does not use yet.
constexpr int kSpeedKeys[] = {0, 0, 0, 1, 3};       // Super Fast, Fast, Medium, Slow, Slowest
constexpr int kMagnificationKeys[] = {0, 0, 0, 1};  // Half-Size, Normal, Large, Huge

// Puts the menu's access mark before the letter at that place: "Huge" with 1 becomes "H&uge",
// since H already belongs to Half-Size.
QString keyedCaption(const char* caption, int at) {
    return QString::fromLatin1(caption).insert(at, QLatin1Char('&'));
}

}  // namespace

dlgPreview::dlgPreview(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("dlgPreview"));
    setWindowTitle(QStringLiteral("LumiCue Display Emulator"));
    // Gives 417 by 274 pixels, which holds until the control reports a display size and
    // onDisplaySize works out the real one.
    resize(6255 / 15, 4110 / 15);

    menu_ = new QMenuBar(this);
    auto* exitAction = menu_->addAction(QStringLiteral("&Exit"));
    exitAction->setObjectName(QStringLiteral("mnuExit"));
    auto* control = menu_->addMenu(QStringLiteral("&Control"));
    control->setObjectName(QStringLiteral("mnuControl"));
    auto* play = control->addAction(controlIcon(QStringLiteral("Play")), QStringLiteral("&Play"));
    play->setObjectName(QStringLiteral("mnuControlPlay"));
    auto* pause =
        control->addAction(controlIcon(QStringLiteral("Pause")), QStringLiteral("P&ause"));
    pause->setObjectName(QStringLiteral("mnuControlPause"));
    auto* stop = control->addAction(controlIcon(QStringLiteral("Stop")), QStringLiteral("&Stop"));
    stop->setObjectName(QStringLiteral("mnuControlStop"));
    auto* options = menu_->addMenu(QStringLiteral("&Options"));
    options->setObjectName(QStringLiteral("mnuOptions"));
    auto* speed = options->addMenu(QStringLiteral("&Speed"));
    speed->setObjectName(QStringLiteral("mnuOptionsSpeed"));
    // Choices are numbered from 1 while the arrays start at 0, hence n - 1 throughout. Each
    // handler captures n by value and so keeps its own choice after the loop has moved on.
    for (int n = 1; n <= 5; ++n) {
        speedItems_[n - 1] = speed->addAction(keyedCaption(SpeedCaption(n), kSpeedKeys[n - 1]));
        speedItems_[n - 1]->setObjectName(QStringLiteral("mnuOptionsSpeedChoice%1").arg(n));
        speedItems_[n - 1]->setCheckable(true);
        connect(speedItems_[n - 1], &QAction::triggered, this,
                [this, n] { trappedVoid("mnuOptionsSpeedChoice_Click", [&] { ChooseSpeed(n); }); });
    }
    mnuOptionsMagnification_ = options->addMenu(QStringLiteral("&Magnification"));
    mnuOptionsMagnification_->setObjectName(QStringLiteral("mnuOptionsMagnification"));
    for (int n = 1; n <= 4; ++n) {
        magItems_[n - 1] = mnuOptionsMagnification_->addAction(
            keyedCaption(MagnificationCaption(n), kMagnificationKeys[n - 1]));
        magItems_[n - 1]->setObjectName(QStringLiteral("mnuOptionsMagnificationChoice%1").arg(n));
        magItems_[n - 1]->setCheckable(true);
        connect(magItems_[n - 1], &QAction::triggered, this, [this, n] {
            trappedVoid("mnuOptionsMagnificationChoice_Click", [&] { ChooseMagnification(n); });
        });
    }
    mnuOptionsLoop_ = options->addAction(QStringLiteral("&Loop"));
    mnuOptionsLoop_->setObjectName(QStringLiteral("mnuOptionsLoop"));
    mnuOptionsLoop_->setCheckable(true);

    tbCommandBar_ = new QToolBar(this);
    tbCommandBar_->setObjectName(QStringLiteral("tbCommandBar"));
    tbCommandBar_->setIconSize(QSize(16, 16));
    tbCommandBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction* buttons[5];
    const char* keys[] = {"Play", "Pause", "Stop", "RW", "FF"};
    // One key serves as the caption, the object name and the picture that controlIcon draws, so a
    // renamed key also loses its picture. The connections below pick the buttons by their place in
    // this list.
    for (int i = 0; i < 5; ++i) {
        buttons[i] = tbCommandBar_->addAction(controlIcon(QString::fromLatin1(keys[i])),
                                              QString::fromLatin1(keys[i]));
        buttons[i]->setObjectName(QStringLiteral("tb") + QString::fromLatin1(keys[i]));
    }
    lblError_ = new QLabel(tbCommandBar_);
    lblError_->setObjectName(QStringLiteral("lblError"));
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(6.75);
    lblError_->setFont(small);
    lblError_->setWordWrap(true);
    lblError_->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
    tbCommandBar_->addWidget(lblError_);
    lblError_->setVisible(false);

    nyxPreviewControl_ = new kvPreviewControl4_2(this);
    nyxPreviewControl_->setObjectName(QStringLiteral("nyxPreviewControl"));

    // Wraps a handler so that it runs through trappedVoid under the given name. Both are captured
    // by value because the connection outlives this constructor.
    const auto guard = [](const char* where, auto f) {
        return [where, f] { trappedVoid(where, f); };
    };
    connect(exitAction, &QAction::triggered, this,
            guard("mnuExit_Click", [this] { exitWindow(); }));
    for (auto* a : {play, buttons[0]})
        connect(a, &QAction::triggered, this, guard("Play", [this] { DoPlay(); }));
    for (auto* a : {pause, buttons[1]})
        connect(a, &QAction::triggered, this, guard("Pause", [this] { DoPause(); }));
    for (auto* a : {stop, buttons[2]})
        connect(a, &QAction::triggered, this, guard("Stop", [this] { DoStop(); }));
    connect(buttons[3], &QAction::triggered, this,
            guard("RW", [this] { nyxPreviewControl_->PreviousFrame(); }));
    connect(buttons[4], &QAction::triggered, this,
            guard("FF", [this] { nyxPreviewControl_->NextFrame(); }));
    connect(mnuOptionsLoop_, &QAction::triggered, this,
            guard("mnuOptionsLoop_Click", [this] { ToggleLoop(); }));
    connect(nyxPreviewControl_, &kvPreviewControl::DisplaySize, this, [this](float& w, float& h) {
        trappedVoid("DisplaySize", [&] { onDisplaySize(w, h); });
    });
    // The grid is looked up at each signal, not when connecting, so a later Prepare can switch to
    // another grid. It may be null: ShowPreviewByObject has no grid by default.
    connect(nyxPreviewControl_, &kvPreviewControl::PlayingFrame, this,
            [this](std::int16_t& frame) { FollowPlayingFrame(gPlayfileGrid_, frame); });
    connect(nyxPreviewControl_, &kvPreviewControl4_2::ErrorOccurred, this,
            [this](std::int16_t& frame, std::string& message) {
                lblError_->setText(toQString(EmulatorErrorText(frame, message)));
                lblError_->setVisible(true);
            });
    layoutControls();
}

// The preview control is a child widget, which the QObject base deletes only after this body has
// run, so it can still be asked and reset here.
dlgPreview::~dlgPreview() {
    trappedVoid("Form_Unload", [&] {
        if (nyxPreviewControl_->IsPlaying()) nyxPreviewControl_->Reset();
        SaveFormPosition(*this);
    });
}

// Runs from Prepare and not from the constructor, and does its work once; later previews in the
// same window keep the choices the user has made meanwhile.
void dlgPreview::loadOnce() {
    if (loaded_) return;
    loaded_ = true;
    RestoreFormPosition(*this);
    placeOnOwner();
    const auto choices = EmulatorChoices::read();
    // Both members are set before either Choose call, because each of those calls UpdateMenus,
    // which ticks the speed and the magnification entries together.
    iMagnificationChoice_ = choices.magnification;
    iSpeedChoice_ = choices.speed;
    ChooseMagnification(choices.magnification);
    ChooseSpeed(choices.speed);
    // setChecked does not emit triggered, so restoring the tick does not run ToggleLoop and store
    // the value again.
    mnuOptionsLoop_->setChecked(choices.loop);
    UpdateMenus();
}

// Both checks come before the window or the control is touched, so a refused preview leaves the
// former grid, display and file in place. An object takes precedence over a file name.
bool dlgPreview::Prepare(const std::string& DisplayName, FrameInfoClass* object,
                         const std::string& file, IFrameGrid* grid) {
    // The display list is read from disk for each preview, so displays changed since the last one
    // are found. Numbers start at 1; anything lower counts as not found.
    DisplayDatabaseClass list;
    (void)list.RetrieveAllDisplayInfoFromDisk();
    const std::int16_t number = list.FindDisplayByName(DisplayName);
    if (number < 1) {
        (void)MsgBox("DisplayNameInvalid", vbOKOnly + vbCritical, "Preview Error");
        return false;
    }
    // The path is checked only when there is no object, as ShowPreviewByObject passes an empty
    // one.
    if (!object && !fileExists(file)) {
        (void)MsgBox("Preview File Not Valid", vbOKOnly + vbCritical, "Preview error");
        return false;
    }
    trappedVoid("Form_Load", [&] { loadOnce(); });
    gPlayfileGrid_ = grid;
    nyxPreviewControl_->DisplayNum(number);
    if (object)
        nyxPreviewControl_->FileNameObject(object);
    else
        nyxPreviewControl_->FileName(file);
    return true;
}

bool dlgPreview::ShowPreview(const std::string& DisplayName, const std::string& sFrameFile,
                             IFrameGrid* gGrid) {
    if (!Prepare(DisplayName, nullptr, sFrameFile, gGrid)) return false;
    // exec returns once exitWindow hides the dialog. True therefore means that the window was
    // opened, and says nothing about how the play went.
    exec();
    return true;
}

bool dlgPreview::ShowPreviewByObject(const std::string& DisplayName, FrameInfoClass& objFrameFile,
                                     IFrameGrid* myGrid) {
    if (!Prepare(DisplayName, &objFrameFile, {}, myGrid)) return false;
    // exec blocks, so the caller's object stays alive for as long as the window is open.
    exec();
    return true;
}

void dlgPreview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!playOnActivation) return;
    // DoPlay stays inside PlayFromFrame during the play, so calling it directly would hold up the
    // show event. The zero timer starts it from the event loop, and a timer bound to this is
    // dropped if the window goes first.
    QTimer::singleShot(0, this, [this] { trappedVoid("Form_Activate", [&] { DoPlay(); }); });
}

// Asking for bPlaying_ keeps a preview that has ended or been stopped from starting again when the
// user comes back to the window; the first play comes from showEvent.
void dlgPreview::changeEvent(QEvent* e) {
    QDialog::changeEvent(e);
    // A window that becomes active again plays again (nested while playing).
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && playOnActivation && bPlaying_)
        QTimer::singleShot(0, this, [this] { trappedVoid("Form_Activate", [&] { DoPlay(); }); });
}

// With an idle control this starts a play and treats the return of PlayFromFrame as its end. With
// a playing control, for instance when Play is clicked during a play, it only calls Play(true) and
// leaves bPlaying_ set; an outer DoPlay still waiting in PlayFromFrame clears it later.
void dlgPreview::DoPlay() {
    bPlaying_ = true;
    UpdateMenus();
    if (!nyxPreviewControl_->IsPlaying()) {
        // The start frame goes in through a local and is written back after the play, so if the
        // control changes it the next play starts from the new value.
        short start = OriginalStartFrame;
        (void)nyxPreviewControl_->PlayFromFrame(start, mnuOptionsLoop_->isChecked());
        OriginalStartFrame = start;
        bPlaying_ = false;
    } else {
        (void)nyxPreviewControl_->Play(true);
    }
    UpdateMenus();
}

// bPlaying_ stays set, so magnification and loop remain disabled during a pause.
void dlgPreview::DoPause() {
    if (nyxPreviewControl_->IsPlaying()) nyxPreviewControl_->Pause();
}

// The flag and the menus are put back even when the control is already idle, so a stop always ends
// with the menus enabled.
void dlgPreview::DoStop() {
    if (nyxPreviewControl_->IsPlaying()) nyxPreviewControl_->Reset();
    bPlaying_ = false;
    UpdateMenus();
}

// Only the call to the control depends on the lookup; n becomes the current choice and is stored
// either way.
void dlgPreview::ChooseSpeed(int n) {
    if (const auto speed = PreviewSpeedForChoice(n)) nyxPreviewControl_->PreviewSpeed(*speed);
    iSpeedChoice_ = n;
    StoreSpeedChoice(n);
    UpdateMenus();
}

void dlgPreview::ChooseMagnification(int n) {
    if (const auto m = MagnificationForChoice(n)) nyxPreviewControl_->Magnification(*m);
    iMagnificationChoice_ = n;
    StoreMagnificationChoice(n);
    UpdateMenus();
}

// Qt flips the tick of a checkable action before it emits triggered, so this reads the new state.
// DoPlay reads the same tick when it starts a play.
void dlgPreview::ToggleLoop() { StoreLoopChoice(mnuOptionsLoop_->isChecked()); }

void dlgPreview::UpdateMenus() {
    mnuOptionsMagnification_->setEnabled(!bPlaying_);
    mnuOptionsLoop_->setEnabled(!bPlaying_);
    // The entries are checkable without an exclusive group, so this is what keeps one tick per
    // menu. It also restores the tick that Qt removes when the current choice is clicked again.
    // setChecked does not emit triggered, so the Choose handlers are not called back.
    for (int n = 1; n <= 5; ++n) speedItems_[n - 1]->setChecked(n == iSpeedChoice_);
    for (int n = 1; n <= 4; ++n) magItems_[n - 1]->setChecked(n == iMagnificationChoice_);
}

void dlgPreview::onDisplaySize(float tWidth, float tHeight) {
    // The size arrives in twips, 1440 to the inch: at 96 dpi a pixel is 15 twips, so a width of
    // 4800 becomes 320 pixels. The inner max prevents a division by zero, the outer one a zero
    // divisor further down.
    const int tppX = std::max(1, 1440 / std::max(1, logicalDpiX()));
    const int tppY = std::max(1, 1440 / std::max(1, logicalDpiY()));
    EmulatorFrame f;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    f.screenWidth = screen.width();
    f.screenHeight = screen.height();
    f.frameWidth = frameGeometry().width() - width();
    // The menu bar lies inside the client area here but is counted as frame for the calculation,
    // so its height is added to that of the window's own decoration.
    f.frameHeight = frameGeometry().height() - height() + menu_->sizeHint().height();
    f.barHeight = tbCommandBar_->sizeHint().height();
    f.toolbarUnit = tbCommandBar_->iconSize().width() * 5;
    f.toolbarWidth = tbCommandBar_->sizeHint().width();
    const EmulatorSize s =
        EmulatorWindowSize(static_cast<int>(tWidth) / tppX, static_cast<int>(tHeight) / tppY, f);
    // resize takes the client size, so the decoration comes off but the menu bar's height stays
    // in. With a decoration of 30, a menu of 20 and a result of 400, the client gets 370, of which
    // 350 lie below the menu.
    resize(s.width - f.frameWidth, s.height - (frameGeometry().height() - height()));
    // Qt holds back the resize event of a hidden window until it shows, so the controls are placed
    // at once and not left to resizeEvent.
    layoutControls();
    // Sized before it shows: centred on the window it opens from; resized
    // while shown: kept on the screen.
    if (!isVisible())
        placeOnOwner();
    else
        move(insideScreen(geometry(), frameMargins(*this)));
}

void dlgPreview::placeOnOwner() {
    // Opened without a parent: the window the user works in is its owner.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    CenterOn(*this, owner);
}

// Stacks the menu bar, tool bar and picture by hand, as the dialog has no layout object. A window
// shorter than its two bars gives the picture a height of 0 instead of a negative one.
void dlgPreview::layoutControls() {
    const int menuHeight = menu_->sizeHint().height();
    menu_->setGeometry(0, 0, width(), menuHeight);
    const int barHeight = tbCommandBar_->sizeHint().height();
    tbCommandBar_->setGeometry(0, menuHeight, width(), barHeight);
    nyxPreviewControl_->setGeometry(0, menuHeight + barHeight, width(),
                                    std::max(0, height() - menuHeight - barHeight));
}

void dlgPreview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutControls();
}

// The play is stopped first so that a DoPlay waiting in PlayFromFrame can finish. Hiding comes
// last, since it ends the exec loop and lets the Show call return.
void dlgPreview::exitWindow() {
    DoStop();
    SaveFormPosition(*this);
    hide();
}

// exitWindow has already hidden the window, so the event is ignored and the base class is not
// called; the window stays available for the next preview.
void dlgPreview::closeEvent(QCloseEvent* e) {
    trappedVoid("Form_QueryUnload", [&] { exitWindow(); });
    e->ignore();
}

void dlgPreview::keyPressEvent(QKeyEvent* e) {
    // QDialog would answer Escape with reject, which neither stops the play nor saves the
    // position.
    if (e->key() == Qt::Key_Escape) {
        trappedVoid("Form_KeyDown", [&] { exitWindow(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

clsFrm_Preview::clsFrm_Preview() = default;
clsFrm_Preview::~clsFrm_Preview() = default;

// Startup runs before the first window is made. The window is then kept, so its start frame and
// choices carry over from one preview to the next.
dlgPreview& clsFrm_Preview::window() {
    if (!window_) {
        Startup();
        window_ = std::make_unique<dlgPreview>();
    }
    return *window_;
}

// Reading does not create the window; without one the answer is 0, the value a new window starts
// with. Setting the frame does create it.
std::int16_t clsFrm_Preview::OriginalStartFrame() const {
    return window_ ? window_->OriginalStartFrame : 0;
}

void clsFrm_Preview::OriginalStartFrame(std::int16_t v) { window().OriginalStartFrame = v; }

void clsFrm_Preview::ShowPreview(const std::string& DisplayName, const std::string& sFrameFile,
                                 IFrameGrid* gGrid) {
    (void)window().ShowPreview(DisplayName, sFrameFile, gGrid);
}

void clsFrm_Preview::ShowPreviewByObject(const std::string& DisplayName,
                                         FrameInfoClass& objFrameFile, IFrameGrid* myGrid) {
    (void)window().ShowPreviewByObject(DisplayName, objFrameFile, myGrid);
}

}  // namespace lumi
