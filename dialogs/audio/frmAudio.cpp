/*
 * Builds the editor window in code and ties it to an AudioEditor, which holds the state and makes
 * the decisions. User input and timer ticks go into the editor's handlers, and refresh copies the
 * editor's view back into the widgets, so the widgets hold no state of their own that matters. The
 * editor leaves the window through the hideWindow callback, which ends the dialog with a result.
 * The widgets must be built before the first refresh, and the callback must be dropped before the
 * editor cleans up.
 */
#include "dialogs/audio/frmAudio.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"

namespace lumi {

// The waveform: black, green dots, magenta cursor and selection marks.
class WavePicture : public QWidget {
  public:
    // The widget takes exactly the editor's picture size because points are drawn and mouse
    // positions passed on without scaling. Strong focus lets it receive the Delete key after a
    // click or a Tab.
    explicit WavePicture(AudioEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
        setObjectName("Picture1");
        setFixedSize(editor.pictureWidth(), editor.pictureHeight());
        setFocusPolicy(Qt::StrongFocus);
    }
    // Told to the owner after a handler, so that the whole form is brought up to date and not just
    // the picture. It is empty until build sets it, hence the test before the call.
    std::function<void()> changed;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setPen(QColor(0, 255, 0));
        for (const auto& d : editor_.view().picture) p.drawPoint(d.x, d.y);
        const QColor magenta(255, 0, 255);
        p.setPen(magenta);
        const int x1 = static_cast<int>(editor_.view().line1X);
        const int x3 = static_cast<int>(editor_.view().line3X);
        p.drawLine(x1, 0, x1, height() - 1);
        if (editor_.view().line3Visible) p.drawLine(x3, 0, x3, height() - 1);
        if (editor_.view().lineTopVisible) p.drawLine(x1, 0, x3, 0);
        if (editor_.view().lineBottomVisible) p.drawLine(x1, height() - 1, x3, height() - 1);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const double x = e->position().x();
        run([&] { editor_.Picture1_MouseDown(x); });
    }
    // Release is reported even when the pointer was dragged outside, since Qt keeps sending mouse
    // events to the pressed widget; x can then be negative or beyond the width.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const double x = e->position().x();
        run([&] { editor_.Picture1_MouseUp(x); });
    }
    // Delete stops here because the base handler, which would ignore the event, is not called.
    // Otherwise it would travel up to frmAudio::keyPressEvent and be handled a second time.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_Delete) return QWidget::keyPressEvent(e);
        run([&] { editor_.Picture1_KeyDown(AudioEditor::kDeleteKey, 0); });
    }

  private:
    template <class F>
    void run(F&& handler) {
        runHandler("frmAudio.Picture1", handler, [this] {
            if (changed) changed();
        });
    }

    // Belongs to the form, whose members are destroyed before QWidget deletes the child widgets.
    // The picture therefore outlives the editor briefly and must not use it in a destructor.
    AudioEditor& editor_;
};

namespace {

// Draws a red disc 10 pixels wide with a margin of 3 on each side, which fills the 16 pixel square
// (3 + 10 + 3). The transparent fill is needed because a new pixmap starts with undefined content.
QPixmap recordIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 0, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return pm;
}

// The courier variant is for the position and length figures: a fixed pitch keeps the digits from
// shifting as they change. The style hint asks for another monospaced font where Courier is not
// installed.
QLabel* boldLabel(const char* name, const char* text, QWidget* parent, bool courier = false) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    if (courier) {
        f.setFamily("Courier");
        f.setStyleHint(QFont::Monospace);
        f.setPointSize(12);
    }
    l->setFont(f);
    return l;
}

}  // namespace

// The callbacks are set before Form_Load so that the editor has them from its first handler on,
// and build runs before refresh, which uses the widgets without null checks.
frmAudio::frmAudio(std::shared_ptr<SoundDevice> device, QWidget* parent)
    : QDialog(parent), editor_(std::move(device), kPictureWidth, kPictureHeight) {
    setObjectName("frmAudio");
    setWindowTitle("Audio");
    editor_.dialogOwner = this;
    // Calling done both hides the window and ends a modal exec. The result is taken from the
    // cancel tag, so the editor must set the tag before it calls this.
    editor_.hideWindow = [this] {
        done(editor_.view().cmdCancelTag == "Cancel" ? Rejected : Accepted);
    };
    build();
    editor_.Form_Load();
    refresh();
}

// The callback goes first, so that nothing in CleanUp can call done on a window that is being
// destroyed. The child widgets still exist at this point; QWidget deletes them later.
frmAudio::~frmAudio() {
    editor_.hideWindow = nullptr;
    editor_.CleanUp();
}

void frmAudio::build() {
    auto* top = new QVBoxLayout(this);
    buildMenus();
    // buildMenus returns nothing, so the bar is found again by the object name given there. The
    // two names must stay equal, or the lookup yields null and the layout gets no menu.
    top->setMenuBar(findChild<QMenuBar*>("menuBar"));

    auto* nameRow = new QHBoxLayout;
    auto* label4 = new QLabel("Wav File Name", this);
    label4->setObjectName("Label4");
    txtWaveName_ = new QLineEdit(this);
    txtWaveName_->setObjectName("txtWaveName");
    txtWaveName_->setReadOnly(true);
    nameRow->addWidget(label4);
    nameRow->addWidget(txtWaveName_, 1);
    top->addLayout(nameRow);

    chkAutoName_ = new QCheckBox("Create Wav File Name Automaticaly", this);
    chkAutoName_->setObjectName("chkAutoName");
    chkAutoName_->setToolTip("Select to have program automatically save wav with playfile name.");
    // toggled also fires when code changes the box, not only on a click, which is why refresh
    // blocks its signals.
    connect(chkAutoName_, &QCheckBox::toggled, this,
            [this](bool on) { editor_.chkAutoName_Click(on); });
    top->addWidget(chkAutoName_);

    auto* pictureRow = new QHBoxLayout;
    picture_ = new WavePicture(editor_, this);
    picture_->changed = [this] { refresh(); };
    pictureRow->addWidget(picture_);
    // The value runs against the volume: 0 sits at the bottom, -7 seven tenths of the way up and
    // -10 at the top. Without the inverted appearance a vertical QSlider would put its maximum, 0,
    // at the top.
    auto makeSlider = [this](const char* name, const char* tip) {
        auto* s = new QSlider(Qt::Vertical, this);
        s->setObjectName(name);
        s->setRange(-10, 0);
        s->setInvertedAppearance(true);  // -10 (full volume) at the top
        s->setTickPosition(QSlider::TicksBothSides);
        s->setFixedHeight(kPictureHeight - 24);
        s->setToolTip(tip);
        return s;
    };
    sliMicVol_ = makeSlider("sliMicVol", "Recording Volume Level");
    sliOutVol_ = makeSlider("sliOutVol", "Playback Volume Level");
    connect(sliOutVol_, &QSlider::valueChanged, this,
            [this](int v) { run([&] { editor_.sliOutVol_Change(v); }); });
    connect(sliMicVol_, &QSlider::valueChanged, this,
            [this](int v) { run([&] { editor_.sliMicVol_Change(v); }); });
    auto* micColumn = new QVBoxLayout;
    micColumn->addWidget(sliMicVol_, 0, Qt::AlignHCenter);
    auto* outColumn = new QVBoxLayout;
    outColumn->addWidget(sliOutVol_, 0, Qt::AlignHCenter);
    auto icon = [this](const char* name, QStyle::StandardPixmap which) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setPixmap(style()->standardIcon(which).pixmap(20, 20));
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    // Both icons share the column, and refresh shows or hides each by its own flag in the view.
    imgVol_ = icon("imgVol", QStyle::SP_MediaVolume);
    imgNoVol_ = icon("imgNoVol", QStyle::SP_MediaVolumeMuted);
    outColumn->addWidget(imgVol_);
    outColumn->addWidget(imgNoVol_);
    // Hidden, the recording slider takes no room in the row, but it still exists and refresh keeps
    // setting its value.
    sliMicVol_->setVisible(false);
    pictureRow->addLayout(micColumn);
    pictureRow->addLayout(outColumn);
    top->addLayout(pictureRow);

    auto* info = new QGridLayout;
    auto* label1 = new QLabel("Status:", this);
    label1->setObjectName("Label1");
    lblStatus_ = boldLabel("lblStatus", "<NONE>", this);
    // Plain text keeps angle brackets in a status, such as those around NONE, from being read as
    // markup.
    lblStatus_->setTextFormat(Qt::PlainText);
    auto* label2 = new QLabel("Position:", this);
    label2->setObjectName("Label2");
    lblWavePos_ = boldLabel("LblWavePos", "0.00", this, true);
    auto* label3 = new QLabel("Length:", this);
    label3->setObjectName("Label3");
    lblWaveLength_ = boldLabel("lblWaveLength", "0.00", this, true);
    info->addWidget(label1, 0, 0);
    info->addWidget(lblStatus_, 0, 1, 1, 3);
    info->addWidget(label2, 1, 0);
    info->addWidget(lblWavePos_, 1, 1);
    info->addWidget(label3, 1, 2, Qt::AlignRight);
    info->addWidget(lblWaveLength_, 1, 3);
    info->setColumnStretch(1, 1);
    info->setColumnStretch(3, 1);
    top->addLayout(info);

    for (int i = 0; i < 2; ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(QString("Line2_%1").arg(i));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(i == 0 ? QFrame::Sunken : QFrame::Plain);
        if (i == 1) line->setStyleSheet("color: white");
        top->addWidget(line);
    }

    auto* buttons = new QHBoxLayout;
    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // In a QDialog push buttons are auto-default, so Enter could click one of them. Turning
        // this off for each button keeps Enter from starting an action by accident.
        b->setAutoDefault(false);
        return b;
    };
    auto* cmdNew = button("cmdNew", "&New");
    auto* cmdOpen = button("cmdOpen", "&Open");
    cmdOpen->setToolTip("Create new wav file");
    cmdSave_ = button("cmdSave", "&Save");
    cmdSave_->setToolTip("Save recorded file to disk");
    connect(cmdNew, &QPushButton::clicked, this, [this] { run([&] { editor_.cmdNew_Click(); }); });
    connect(cmdOpen, &QPushButton::clicked, this,
            [this] { run([&] { editor_.cmdOpen_Click(); }); });
    connect(cmdSave_, &QPushButton::clicked, this,
            [this] { run([&] { editor_.mnuSave_Click(); }); });
    buttons->addWidget(cmdNew);
    buttons->addWidget(cmdOpen);
    buttons->addWidget(cmdSave_);
    buttons->addStretch(1);
    buttons->addWidget(buildTransport());
    top->addLayout(buttons);

    auto* okRow = new QHBoxLayout;
    auto* cmdOK = button("cmdOK", "&OK");
    auto* cmdCancel = button("cmdCancel", "&Cancel");
    connect(cmdOK, &QPushButton::clicked, this, [this] { run([&] { editor_.cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this,
            [this] { run([&] { editor_.cmdCancel_Click(); }); });
    okRow->addStretch(1);
    okRow->addWidget(cmdOK);
    okRow->addWidget(cmdCancel);
    top->addLayout(okRow);

    // Only set up here; refresh starts and stops it to match the editor's tmrRecordingEnabled
    // flag.
    tmrRecording_ = new QTimer(this);
    tmrRecording_->setObjectName("tmrRecording");
    tmrRecording_->setInterval(AudioEditor::kRecordingTick);
    connect(tmrRecording_, &QTimer::timeout, this,
            [this] { run([&] { editor_.tmrRecording_Timer(); }); });
    // Unlike the recording timer this one runs for the whole life of the window, asking the editor
    // for a status update about ten times a second.
    tmrStatus_ = new QTimer(this);
    tmrStatus_->setInterval(100);
    connect(tmrStatus_, &QTimer::timeout, this, [this] { run([&] { editor_.StatusUpdate(); }); });
    tmrStatus_->start();

    // Ties the window to its layout's size hint: the user cannot resize it, and it adapts itself
    // when widgets are shown or hidden.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAudio::buildMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBar");
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("mnuFile");
    // The handler is captured by value because the action fires long after this function has
    // returned. The action is returned so that entries whose enabled state changes can be kept for
    // refresh.
    auto add = [this](QMenu* menu, const char* name, const char* text, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, handler] { run([&] { handler(editor_); }); });
        return a;
    };
    add(file, "mnuNew", "&New", [](AudioEditor& e) { e.cmdNew_Click(); });
    add(file, "mnuOpen", "&Open", [](AudioEditor& e) { e.cmdOpen_Click(); });
    // Save and Save As are the only entries kept in fields, since refresh enables and disables
    // them; the others stay enabled. Save runs the same handler as the cmdSave button.
    mnuSave_ = add(file, "mnuSave", "&Save", [](AudioEditor& e) { e.mnuSave_Click(); });
    mnuSaveAs_ = add(file, "mnuSaveAs", "Save &As", [](AudioEditor& e) { e.mnuSaveAs_Click(); });
    file->addSeparator();
    add(file, "mnuOk", "&Ok", [](AudioEditor& e) { e.cmdOK_Click(); });
    add(file, "mnuCancel", "&Cancel", [](AudioEditor& e) { e.cmdCancel_Click(); });
    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    add(edit, "mnuDeleteBefore", "Delete &Before Current Position",
        [](AudioEditor& e) { e.mnuDeleteBefore_Click(); });
    add(edit, "mnuDeleteAfter", "Delete &After Current Position",
        [](AudioEditor& e) { e.mnuDeleteAfter_Click(); });
    edit->addSeparator();
    add(edit, "mnuSelectBegin", "Select From Begin until Current Position",
        [](AudioEditor& e) { e.mnuSelectBegin_Click(); });
    add(edit, "mnuSelectEnd", "Select From Current Position until End",
        [](AudioEditor& e) { e.mnuSelectEnd_Click(); });
}

QWidget* frmAudio::buildTransport() {
    auto* bar = new QFrame(this);
    bar->setObjectName("MMControl1");
    bar->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    // Creates one transport button. A click first tells the editor that the control got the focus
    // and then runs the button's own handler, both within one run call, so the order is fixed.
    auto tool = [this, bar, row](const char* name, const QIcon& icon, const char* tip,
                                 auto handler) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        b->setIcon(icon);
        b->setToolTip(tip);
        b->setAutoRaise(false);
        connect(b, &QToolButton::clicked, this, [this, handler] {
            run([&] {
                editor_.MMControl1_GotFocus();
                handler(editor_);
            });
            // The click would leave the focus on the button; moving it to the picture lets the
            // next Delete key go straight there.
            picture_->setFocus();
        });
        row->addWidget(b);
        return b;
    };
    QStyle* s = style();
    btnPrev_ = tool("Prev", s->standardIcon(QStyle::SP_MediaSkipBackward), "Prev",
                    [](AudioEditor& e) { e.PrevClick(); });
    btnNext_ = tool("Next", s->standardIcon(QStyle::SP_MediaSkipForward), "Next",
                    [](AudioEditor& e) { e.NextClick(); });
    btnPlay_ = tool("Play", s->standardIcon(QStyle::SP_MediaPlay), "Play",
                    [](AudioEditor& e) { e.PlayClick(); });
    btnPause_ = tool("Pause", s->standardIcon(QStyle::SP_MediaPause), "Pause",
                     [](AudioEditor& e) { e.PauseClick(); });
    btnStop_ = tool("Stop", s->standardIcon(QStyle::SP_MediaStop), "Stop",
                    [](AudioEditor& e) { e.StopClick(); });
    btnRecord_ =
        tool("Record", QIcon(recordIcon()), "Record", [](AudioEditor& e) { e.RecordClick(); });
    return bar;
}

// Copies the view into the widgets in one direction and may be called at any time after build. It
// must not set off the widgets' change handlers, or it would feed its own values back into the
// editor as user input.
void frmAudio::refresh() {
    const AudioEditor& e = editor_;
    // setText drops the selection and moves the cursor to the end, so an unchanged name is left
    // alone and text the user has marked for copying survives.
    if (txtWaveName_->text() != toQString(e.view().txtWaveName))
        txtWaveName_->setText(toQString(e.view().txtWaveName));
    {
        // Without the blocker setChecked would emit toggled and call chkAutoName_Click. The braces
        // end the blocking as soon as the value is set.
        QSignalBlocker block(chkAutoName_);
        chkAutoName_->setChecked(e.view().chkAutoName);
    }
    lblStatus_->setText(toQString(e.view().lblStatus));
    lblWavePos_->setText(toQString(e.view().LblWavePos));
    lblWaveLength_->setText(toQString(e.view().lblWaveLength));
    cmdSave_->setEnabled(e.view().cmdSaveEnabled);
    mnuSave_->setEnabled(e.view().mnuSaveEnabled);
    mnuSaveAs_->setEnabled(e.view().mnuSaveAsEnabled);
    {
        // setValue emits valueChanged when the value differs, which would run the volume handlers
        // again from inside a refresh.
        QSignalBlocker b1(sliOutVol_);
        QSignalBlocker b2(sliMicVol_);
        sliOutVol_->setValue(e.view().sliOutVol);
        sliMicVol_->setValue(e.view().sliMicVol);
    }
    imgVol_->setVisible(e.view().imgVolVisible);
    imgNoVol_->setVisible(e.view().imgNoVolVisible);

    // The buttons follow the control's real mode, not the view. An open but empty sound that is
    // stopped allows only Record. A paused sound with some length is not busy, so Prev, Next,
    // Play, Record and Stop are enabled and Pause is not.
    const int mode = editor_.MMControl1().Mode();
    const bool open = editor_.MMControl1().isOpen();
    const bool busy =
        mode == WaveAudioControl::ModePlaying || mode == WaveAudioControl::ModeRecording;
    const bool hasLength = editor_.MMControl1().Length() > 0;
    btnPrev_->setEnabled(open && hasLength && !busy);
    btnNext_->setEnabled(open && hasLength && !busy);
    btnPlay_->setEnabled(open && hasLength && !busy);
    btnPause_->setEnabled(mode == WaveAudioControl::ModePlaying);
    btnStop_->setEnabled(busy || mode == WaveAudioControl::ModePaused);
    btnRecord_->setEnabled(open && !busy);

    // The timer is started only when it is idle, because start on a running QTimer begins the
    // interval anew; refreshes coming faster than the interval would keep it from ever firing.
    if (e.view().tmrRecordingEnabled && !tmrRecording_->isActive()) tmrRecording_->start();
    if (!e.view().tmrRecordingEnabled && tmrRecording_->isActive()) tmrRecording_->stop();
    // Only schedules a repaint; several refreshes before Qt gets to painting are merged into one.
    picture_->update();
}

// QDialog calls this for Escape. It goes to the editor's cancel handler in place of the base
// version, so the window ends only when the editor calls hideWindow. That uses done, which does
// not come back here.
void frmAudio::reject() {
    run([&] { editor_.cmdCancel_Click(); });
}

// Replaces QDialog's own close handling, which would go through reject. A window that is already
// hidden has nothing left to ask and takes the base path. For a visible one left starts as true,
// so the close goes ahead unless QueryClose returns false.
void frmAudio::closeEvent(QCloseEvent* event) {
    if (!isVisible()) return QDialog::closeEvent(event);
    bool left = true;
    run([&] { left = editor_.QueryClose(); });
    if (left)
        event->accept();
    else
        event->ignore();
}

// Gets Delete when the focused child did not use it, for example a push button; the picture
// consumes its own. Other keys must reach QDialog, which turns Escape into reject.
void frmAudio::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        run([&] { editor_.Picture1_KeyDown(AudioEditor::kDeleteKey, 0); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// Activation happens each time the user returns to this window, not just at the first showing, so
// Form_Activate can run many times. The event still goes on to QDialog for its normal handling.
bool frmAudio::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) run([&] { editor_.Form_Activate(); });
    return QDialog::event(e);
}

}  // namespace lumi
