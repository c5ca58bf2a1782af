/*
 * Shows one playfile document as a child window: a table view displays the GridModel of a
 * PlayfileDocument, which does the real work. The usual round is to copy the view's selection into
 * the model, call one method of doc_ and bring the view up to date with syncFromModel. In return
 * doc_ reaches dialogs, timers and the main window through the ports filled in makePorts. List
 * boxes and a line edit laid over the grid serve as in-place editors, and their choices go through
 * userPickedEntry. HeldClose::Running objects put off a close that arrives while a handler runs,
 * and syncing_ keeps the view's own signals from being written back to the model.
 */
#include "editor/frmPlayfileDocument.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "core/FrameInfoObject.h"
#include "core/controldata/DelayList.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/PlayfileListing.h"
#include "core/settings/SettingsInfoClass.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "dialogs/choosers/dlgPlayfileProperties.h"
#include "dialogs/frameeditor/clsFrm_Frame_Editor.h"
#include "dialogs/shared/QtListControls.h"
#include "dialogs/shared/modRememberPos.h"
#include "dialogs/transmit/EmulatorModel.h"
#include "dialogs/transmit/clsFrm_TransmitForm.h"
#include "dialogs/transmit/dlgPreview.h"
#include "dialogs/transmit/dlgTransmissionStatus.h"
#include "dialogs/transmit/modConfirm.h"
#include "editor/EditorServices.h"
#include "editor/MovieThumbnail.h"
#include "editor/PlayfileDocumentDialogs.h"
#include "editor/frmMain.h"
#include "platform/MessageBox.h"
#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/nyxPluginMaster.h"
#include "preview/PreviewEngine.h"
#include "preview/kvPreviewControl4_2.h"

// QtGui's own entry for a key that may be a shortcut (QTest types through it):
// runs the shortcut if it is one and says so.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods, const QString& text,
                                               bool autorep, ushort count);

namespace lumi::editor {
namespace {

// The grid model and the design sizes count in twips, Qt in pixels: the document's 10995 by 8190
// twips are 733 by 546 pixels.
constexpr int kTwips = 15;

// The function object is created empty at the first call, and an empty one means that the ordinary
// print dialog is used.
PrinterChooser& printerChooser() {
    static PrinterChooser chooser;
    return chooser;
}

// The style hint and the fixed pitch make Qt choose another fixed-width font where Lucida Console
// is not installed, so characters of different lines stay below each other.
QFont listingFont(double points) {
    QFont f(QStringLiteral("Lucida Console"));
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPointSizeF(points);
    return f;
}

}  // namespace

// The listing is made once, while the window is built, and does not follow later changes of the
// playfile.
dlgPrintPreviewWindow::dlgPrintPreviewWindow(FrameInfoClass& playfile, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("dlgPrintPreviewWindow"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(9600 / kTwips, 7290 / kTwips);
    CenterOnOwner(*this);
    auto* box = named(new QTextEdit(this), "rtxtPrintPreview");
    box->setReadOnly(true);
    box->setLineWrapMode(QTextEdit::NoWrap);
    box->setFont(listingFont(7));
    box->setPlainText(toQString(PlayfileListing(playfile)));
    auto* print = named(new QPushButton(QStringLiteral("Print"), this), "cmdPrint");
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "cmdClose");
    print->setDefault(true);
    connect(print, &QPushButton::clicked, this, [this] {
        // This window does not print. The flag tells the caller, after exec() has returned, that
        // Print was chosen.
        DoPrint = true;
        accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(print);
    h->addWidget(close);
    h->addStretch();
    v->addLayout(h);
}

// A small dialog over an editable box of delays. The text is checked when the focus leaves the
// box, and the caller reads it from cmbDelayTime after exec().
dlgQuickDelay::dlgQuickDelay(const SettingsInfoClass& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("dlgQuickDelay"));
    setWindowTitle(QStringLiteral("Delay Quick Set!"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* info =
        named(new QLabel(QStringLiteral("Please choose a delay time:"), this), "lblQuickDelayInfo");
    cmbDelayTime = named(new QComboBox(this), "cmbDelayTime");
    cmbDelayTime->setEditable(true);
    ComboBoxList list(*cmbDelayTime);
    FillDelayList(list, settings);
    // An empty delay list leaves the box without a current entry, and the user can still type a
    // value.
    if (cmbDelayTime->count() > 0) cmbDelayTime->setCurrentIndex(0);
    // The focus of an editable combo box can lie on the box or on its line edit, so both are
    // watched.
    cmbDelayTime->installEventFilter(this);
    cmbDelayTime->lineEdit()->installEventFilter(this);
    auto* sec = named(new QLabel(QStringLiteral("Seconds"), this), "lblSec");
    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancelling is recorded in bCancelled, which the caller tests in addition to the result of
    // exec().
    closeOneWay(
        this,
        [this] {
            bCancelled = true;
            return true;
        },
        cancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    auto* row = new QHBoxLayout;
    row->addWidget(cmbDelayTime, 1);
    row->addWidget(sec);
    v->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    resize(3315 / kTwips, 1245 / kTwips);
    RestoreFormPosition(*this);
}

// Saved on destruction, so the place is remembered after OK and after Cancel alike.
dlgQuickDelay::~dlgQuickDelay() { SaveFormPosition(*this); }

bool dlgQuickDelay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !checking_) {
        // A message box takes the focus itself and so causes another FocusOut. The flag keeps that
        // one from starting a second check inside the first.
        checking_ = true;
        const QuickDelayCheck c =
            CheckQuickDelayText(fromQString(cmbDelayTime->currentText()), settings_.DelayMinimum(),
                                settings_.DelayMaximum());
        // The checked text is put back before the message appears, so the box already shows it
        // behind the message. The event then continues to the base class and the focus moves on as
        // usual.
        cmbDelayTime->setEditText(toQString(c.text));
        if (c.message) MsgBox(*c.message);
        checking_ = false;
    }
    return QDialog::eventFilter(watched, event);
}

// Presents the GridModel to the table view and stores nothing of its own: each request reads the
// grid. Row 0 of the grid holds the column titles, so view row 0 is grid row 1, while columns have
// the same number on both sides.
class GridTableModel : public QAbstractTableModel {
  public:
    explicit GridTableModel(GridModel& grid, QObject* parent)
        : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex& parent) const override {
        // A grid of 10 rows shows 9, and an empty grid gives 0 instead of -1. A valid parent has
        // no rows, because a table has no child items.
        return parent.isValid() ? 0 : std::max(0, grid_.Rows() - 1);
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : grid_.Cols();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const int r = index.row() + 1;
        if (role == Qt::DisplayRole) return toQString(grid_.TextMatrix(r, index.column()));
        // Column 0 is grey like a header, though it is made of ordinary cells.
        if (role == Qt::BackgroundRole && index.column() == 0) return QColor(0xd4, 0xd0, 0xc8);
        if (role == Qt::ForegroundRole) return QColor(Qt::black);
        // Column 2 is aligned left because FrameInfoDelegate draws a picture before its text; the
        // other columns are centred.
        if (role == Qt::TextAlignmentRole)
            return index.column() == 2 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                       : int(Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return toQString(grid_.TextMatrix(0, section));
        if (o == Qt::Vertical && role == Qt::DisplayRole) return QString();
        return {};
    }
    // Makes the view ask for rows and columns again. A reset also drops its selection and current
    // cell, which syncFromModel sets anew afterwards.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Reports all cells as changed and leaves the selection and the row heights alone. Without
    // data rows there is no valid index to report, hence the test.
    void textsChanged() {
        if (rowCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
    }

  private:
    GridModel& grid_;
};

namespace {

// The Frame Info cell: the thumbnail at the left, the sound line after it.
class FrameInfoDelegate : public QStyledItemDelegate {
  public:
    FrameInfoDelegate(GridModel& grid, QObject* parent)
        : QStyledItemDelegate(parent), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.column() != 2) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        o.text.clear();
        QStyledItemDelegate::paint(p, o, index);
        // The picture comes directly from the grid and not through a role of the model, so the
        // shift by the title row has to be made here as well.
        const QImage& picture = grid_.CellPicture(index.row() + 1);
        int x = option.rect.left() + 1;
        if (!picture.isNull()) {
            // Centred in the height: in a cell 60 high a picture of 40 starts 10 below the top.
            // For a picture taller than the cell the offset is negative.
            const int y = option.rect.top() + (option.rect.height() - picture.height()) / 2;
            p->save();
            // Keeps a picture that is larger than the cell from being painted over its neighbours.
            p->setClipRect(option.rect);
            p->drawImage(x, y, picture);
            p->restore();
            // The text starts 4 pixels after the picture, or at the left edge of the cell when
            // there is none.
            x += picture.width() + 4;
        }
        if (!text.isEmpty()) {
            p->save();
            p->setPen(Qt::black);
            p->drawText(QRect(x, option.rect.top(), option.rect.right() - x, option.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, text.trimmed());
            p->restore();
        }
    }

  private:
    GridModel& grid_;
};

// The grid as the emulator selects rows in it.
class ModelFrameGrid : public IFrameGrid {
  public:
    // Passes the calls on to the grid model without touching the view; the view follows only when
    // Refresh runs the given function. The height is fixed at construction, in twips.
    ModelFrameGrid(GridModel& g, std::function<void()> refresh, int height)
        : g_(g), refresh_(std::move(refresh)), height_(height) {}
    int Rows() const override { return g_.Rows(); }
    void Row(int r) override { g_.Row(r); }
    void RowSel(int r) override { g_.RowSel(r); }
    void Col(int c) override { g_.Col(c); }
    void ColSel(int c) override { g_.ColSel(c); }
    int RowPos(int r) const override { return g_.RowPos(r); }
    int RowHeight(int r) const override { return g_.RowHeight(r); }
    int Height() const override { return height_; }
    int TopRow() const override { return g_.TopRow(); }
    void TopRow(int r) override { g_.TopRow(r); }
    void Refresh() override { refresh_(); }

  private:
    GridModel& g_;
    std::function<void()> refresh_;
    int height_;
};

}  // namespace

// Keys typed into a window while its document is disabled for a moment of work
// (the refresh lets events run while it draws): held, and sent on once the
// document takes keys again, instead of being lost.
class HeldKeys : public QObject {
  public:
    // The filter is set on the application because a key may go to any widget of the window,
    // whichever has the focus.
    explicit HeldKeys(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    // Removing a filter that release() has already removed does nothing.
    ~HeldKeys() override { qApp->removeEventFilter(this); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

    // To the control with the focus now, in the order typed, once the work
    // has returned; a key that is a shortcut (Ctrl+W...) runs its action.
    void release() {
        // Removed first, or the keys sent on below would be caught and held again.
        qApp->removeEventFilter(this);
        QPointer<QWidget> to = QApplication::focusWidget();
        // If the focus is nowhere or in another window, the keys go to the held window itself.
        if (!to || !window_ || to->window() != window_) to = window_;
        for (auto& held : held_) {
            // Ownership moves to the queued call. The bare pointer is wrapped again at the start
            // of the lambda, so the event is freed on each way out.
            QKeyEvent* e = held.release();
            QMetaObject::invokeMethod(
                qApp,
                [to, e] {
                    std::unique_ptr<QKeyEvent> key(e);
                    // The target may be destroyed between queuing and delivery; the key is then
                    // dropped.
                    if (!to) return;
                    if (key->type() == QEvent::KeyPress &&
                        qt_sendShortcutOverrideEvent(to->window()->windowHandle(), key->timestamp(),
                                                     key->key(), key->modifiers(), key->text(),
                                                     key->isAutoRepeat(), key->count()))
                        return;
                    QCoreApplication::sendEvent(to, key.get());
                },
                Qt::QueuedConnection);
        }
        held_.clear();
    }

  protected:
    // Holds a copy of the key, since Qt owns the event and destroys it after delivery. Keys for
    // other windows pass, and so do all keys while a modal dialog or a popup is open, because
    // those belong to it. Returning true keeps the original from its widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if ((t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride) &&
            watched->isWidgetType() && window_ &&
            static_cast<QWidget*>(watched)->window() == window_ &&
            !QApplication::activeModalWidget() && !QApplication::activePopupWidget()) {
            // A shortcut would run now, inside the work (Ctrl+W closing the
            // document it draws): taken as a key, and held with the others.
            if (t == QEvent::ShortcutOverride)
                event->accept();
            else
                held_.emplace_back(static_cast<QKeyEvent*>(event)->clone());
            return true;
        }
        return false;
    }

  private:
    QPointer<QWidget> window_;
    std::vector<std::unique_ptr<QKeyEvent>> held_;
};

// The hidden preview control drawing the thumbnails.
class PreviewThumbnails : public IThumbnailDrawer {
  public:
    // Adapts the preview control to the interface the document draws its thumbnails through. It
    // refers to the control without owning it, so the control has to live at least as long.
    explicit PreviewThumbnails(kvPreviewControl4_2& c) : c_(c) {}
    void Reset() override { c_.Reset(); }
    void FileNameObject(FrameInfoClass* playfile) override { c_.FileNameObject(playfile); }
    int16_t DisplayNum() const override { return c_.DisplayNum(); }
    void DisplayNum(int16_t record) override { c_.DisplayNum(record); }
    void Magnification(int32_t factor) override { c_.Magnification(factor); }
    void PlayFromFrame(int16_t start) override {
        short s = start;
        (void)c_.PlayFromFrame(s, false);
    }
    // An empty function clears the engine's callback. Wrapping it instead would leave a callback
    // that throws when the next picture is drawn. A given one stays in place until the next call
    // replaces it.
    void WhenDrawn(std::function<void(int, const QImage&)> sink) override {
        if (!sink) {
            c_.engine().cacheFileWritten = nullptr;
            return;
        }
        c_.engine().cacheFileWritten = [sink = std::move(sink)](int16_t frame,
                                                                const QImage& picture) {
            sink(frame, picture);
        };
    }

  private:
    kvPreviewControl4_2& c_;
};

// Holds for all documents from now on; an empty chooser brings the print dialog back.
void setPrinterChooser(PrinterChooser chooser) { printerChooser() = std::move(chooser); }

std::string PlayfileListing(FrameInfoClass& playfile) { return ListingText(playfile, true); }

// Counts rows as the grid does, so row 0 returns the column titles.
QString GridFace::TextMatrix(int row, int col) const {
    return toQString(grid_.TextMatrix(row, col));
}

// Builds the view, the hidden preview and the editors around doc_, and loads the document at the
// end, when all of them exist. The function given to held_ closes the outer frame once a postponed
// close is due.
frmPlayfileDocument::frmPlayfileDocument(frmMain& main, QWidget* parent)
    : QWidget(parent), main_(main), held_([this] {
          if (QWidget* w = topWindow()) w->close();
      }) {
    // Covers the whole constructor: a close requested during the load waits until the object is
    // complete.
    const HeldClose::Running running(held_);
    setObjectName(QStringLiteral("frmPlayfileDocument"));
    setWindowTitle(QStringLiteral("frmDocument"));
    // 456 by 166 pixels, the division dropping the fraction.
    setMinimumSize(4 * 1710 / kTwips, 2500 / kTwips);
    resize(10995 / kTwips, 8190 / kTwips);

    kvP_ = named(new kvPreviewControl4_2(this), "kvP");
    kvP_->hide();
    // The hidden preview only draws thumbnails: the document's first control
    // for the keys is the grid.
    kvP_->setFocusPolicy(Qt::NoFocus);
    // Made before makePorts, which hands out the bare pointer. The two timers also come before the
    // document because its ports start and stop them.
    thumbnails_ = std::make_unique<PreviewThumbnails>(*kvP_);
    tmrRefresh_ = named(new QTimer(this), "tmrRefresh");
    tmrRefresh_->setInterval(300);
    timergrid_ = named(new QTimer(this), "timergrid");
    timergrid_->setInterval(50);

    doc_ = std::make_unique<PlayfileDocument>(makePorts());
    gridFace_ = new GridFace(doc_->grid(), this);

    grid_ = named(new QTableView(this), "gridPlayfile");
    model_ = new GridTableModel(doc_->grid(), this);
    grid_->setModel(model_);
    // The view does not take ownership of a delegate; giving it the view as parent ensures that it
    // is deleted.
    grid_->setItemDelegate(new FrameInfoDelegate(doc_->grid(), grid_));
    // A narrow row header: its borders are where the user drags row heights.
    grid_->verticalHeader()->setFixedWidth(6);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setFixedHeight(kUnsizedRowHeight / kTwips);
    // Without these two minimums Qt would raise narrow columns and low rows to the style's
    // smallest size, and the view would differ from the model.
    grid_->horizontalHeader()->setMinimumSectionSize(0);
    grid_->verticalHeader()->setMinimumSectionSize(0);
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    // Makes move events arrive with no button pressed, which the document needs to follow the
    // pointer for its tool tip.
    grid_->setMouseTracking(true);
    grid_->viewport()->setMouseTracking(true);
    // Mouse and drop events arrive at the viewport, keys and focus changes at the view itself, so
    // eventFilter watches both.
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    grid_->setAcceptDrops(true);
    grid_->viewport()->setAcceptDrops(true);
    grid_->setDragDropMode(QAbstractItemView::DropOnly);
    // Whoever focuses the document (after a dialog it opened) reaches the
    // cell the user left.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(grid_);
    // The signal comes on release, when the view has already settled its selection, so gridClicked
    // can copy it to the model.
    connect(grid_, &QTableView::clicked, this, [this] {
        const HeldClose::Running running(held_);
        runHandler("frmPlayfileDocument.gridPlayfile_Click", [&] { gridClicked(); });
    });
    // Takes the user's dragging over into the model: 20 pixels are stored as 300 twips, with the
    // row shifted by one for the titles. Sizes set by syncFromModel must not come back this way,
    // since rounding would alter them: 250 twips show as 16 pixels and would return as 240.
    connect(grid_->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) {
                if (!syncing_) doc_->grid().RowHeight(row + 1, size * kTwips);
            });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int size) {
                if (!syncing_) doc_->grid().ColWidth(col, size * kTwips);
            });
    // The scroll value is the first visible view row, so value 0 means grid row 1. The editors lie
    // over particular cells and would stay behind when the rows move, so scrolling closes them.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (syncing_) return;
        doc_->grid().TopRow(v + 1);
        doc_->HideInPlaceEditors();
        hideLists();
    });

    static const char* const kListNames[] = {"lstPrefix", "lstPrefixNoLoop", "lstSuffix",
                                             "lstSuffixNoLoop", "lstDelay"};
    // In the same order as the names above and the cases in list(); eventFilter also relies on the
    // delay list being number 4.
    static const EditorList kLists[] = {EditorList::Prefix, EditorList::PrefixNoLoop,
                                        EditorList::Suffix, EditorList::SuffixNoLoop,
                                        EditorList::Delay};
    for (int i = 0; i < 5; ++i) {
        QListWidget* l = named(new QListWidget(this), kListNames[i]);
        l->hide();
        l->installEventFilter(this);
        const EditorList which = kLists[i];
        // A change of the current row counts as a choice, with the mouse as well as with the arrow
        // keys. showEditor therefore blocks the signals while it fills a list.
        connect(l, &QListWidget::currentRowChanged, this, [this, which](int row) {
            const HeldClose::Running running(held_);
            runHandler("frmPlayfileDocument.list_Click", [&] { userPickedEntry(which, row); });
        });
        // Needed for the entry that is already current: choosing it again changes no row, so the
        // connection above stays silent.
        connect(l, &QListWidget::itemActivated, this, [this, which, l] {
            const HeldClose::Running running(held_);
            runHandler("frmPlayfileDocument.list_DblClick",
                       [&] { userPickedEntry(which, l->currentRow()); });
        });
        lists_[i] = l;
    }
    txtDelay_ = named(new QLineEdit(this), "txtDelay");
    txtDelay_->hide();
    txtDelay_->installEventFilter(this);
    // Enter in the delay box. The text is copied to doc_ first, as CommitDelayText gets no text of
    // its own; the editors close before the grid takes the focus.
    connect(txtDelay_, &QLineEdit::returnPressed, this, [this] {
        const HeldClose::Running running(held_);
        runHandler("frmPlayfileDocument.txtDelay_KeyPress", [&] {
            doc_->txtDelay = fromQString(txtDelay_->text());
            doc_->CommitDelayText(true);
            hideLists();
            txtDelay_->hide();
            syncFromModel();
            grid_->setFocus();
        });
    });

    connect(tmrRefresh_, &QTimer::timeout, this, [this] {
        // A dialog open on top (Save As...) takes the user's keys: the refresh,
        // which disables the document and the dialogs it owns, waits for it.
        if (QApplication::activeModalWidget()) return;
        // The order inside the handler matters: the user's cell goes to the model before the tick,
        // the left cell is put back after it, and the view is updated last.
        const HeldClose::Running running(held_);
        runHandler("frmPlayfileDocument.tmrRefresh_Timer", [&] {
            // The refresh keeps the cell the user is on now, or the one left
            // for a dialog that asked for this refresh.
            if (!cellPending_) syncSelectionToModel();
            doc_->RefreshTimerTick();
            if (cellPending_) restoreLeftCell();
            syncFromModel();
        });
    });
    connect(timergrid_, &QTimer::timeout, this, [this] {
        const HeldClose::Running running(held_);
        runHandler("frmPlayfileDocument.timergrid_Timer", [&] {
            doc_->GridTimerTick();
            // The tick may have changed the text, so the tool tip is read after it.
            grid_->setToolTip(toQString(doc_->toolTip()));
        });
    });

    // Load comes first, then the stored state, then the layout. The frame does not exist yet, so
    // WindowState only notes the state for the first showing. Text that is no number counts as 0,
    // the normal state.
    runHandler("frmPlayfileDocument.Form_Load", [&] {
        doc_->Load();
        const auto n = parseNumber(GetRegValue("Lumicue3", "Window", "State", "0"));
        WindowState(n ? static_cast<int>(*n) : 0);
        layoutWindow();
        syncFromModel();
    });
}

// The timers are children and are destroyed after the members, so they are stopped while doc_
// still exists.
frmPlayfileDocument::~frmPlayfileDocument() {
    tmrRefresh_->stop();
    timergrid_->stop();
}

// Gives the document its way to the outside as a set of functions, so doc_ itself needs to know
// neither this widget nor the dialogs. The references lead into the main window's logic, which has
// to outlive their use. Dialog objects are made inside the functions and live for one call.
DocumentPorts frmPlayfileDocument::makePorts() {
    DocumentPorts p;
    MainWindowLogic& m = main_.logic();
    p.AppSettings = &m.AppSettings();
    p.display = &m.display();
    p.panel = &m.panel;
    p.SetPanelSize = [&m](int s) { m.SetPanelSize(s); };
    p.RefreshPluginHost = [this] { main_.RefreshPluginHost(); };
    p.tempFolder = previewCacheFolder();
    p.movieThumbnail = MakeMovieThumbnail;
    p.refreshTimer = [this](bool on) { on ? tmrRefresh_->start() : tmrRefresh_->stop(); };
    p.refreshTimerOn = [this] { return tmrRefresh_->isActive(); };
    p.gridTimer = [this](bool on) { on ? timergrid_->start() : timergrid_->stop(); };
    p.setCaption = [this](const std::string& c) { setWindowTitle(toQString(c)); };
    p.showWindow = [this] { main_.showDocument(*this); };
    p.closeWindow = [this] {
        // Set before the close, so closeEvent does not put the question again. The request goes
        // through held_ because this port is normally called from one of the document's own
        // handlers.
        closing_ = true;
        held_.close();
    };
    p.minimizeWindow = [this] { WindowState(1); };
    p.restoreWindow = [this] { WindowState(0); };
    // The key holder is created before the document is disabled, so no key falls in between, and
    // released after it is enabled, when the focus is back. A second disabling keeps the existing
    // holder together with its keys.
    p.setWindowEnabled = [this](bool on) {
        if (!on && !heldKeys_) heldKeys_ = std::make_unique<HeldKeys>(window());
        setEnabledKeepingFocus(*this, on);
        if (on && heldKeys_) {
            heldKeys_->release();
            heldKeys_.reset();
        }
    };
    p.setMainEnabled = [this](bool on) { main_.setEnabled(on); };
    // Qt stacks override cursors. One is pushed only if none is set, and the end of the work
    // removes them all, so repeated calls need no matching count.
    p.hourglass = [](bool busy) {
        if (busy && !QApplication::overrideCursor())
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!busy)
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    };
    // The main window is activated first, since a focus given in an inactive window brings no
    // keys.
    p.focusDocument = [this] {
        if (QWidget* w = window(); w && !w->isActiveWindow()) w->activateWindow();
        grid_->setFocus(Qt::OtherFocusReason);
    };
    p.fileDialog = [this](const FileRequest& r) {
        FileDialogRequest q;
        q.save = r.save;
        q.title = r.title;
        q.initialDir = r.initialDir;
        q.filter = r.filter;
        return ShowFileDialog(this, q);
    };
    p.frameEditor = [](DisplayDatabaseClass& displays, int16_t first, FrameInfoClass& pf) {
        clsFrm_Frame_Editor editor;
        editor.DispData(&displays);
        editor.FrameToBeginWith(first);
        editor.CurrentFrameInformation(&pf);
        editor.Show(1);
    };
    p.properties = [](FrameInfoClass& pf, DisplayDatabaseClass& displays) {
        clsFrm_PFile_Props props;
        props.dDispInfo = &displays;
        props.PropFrameInfo(&pf);
        props.Show(1);
    };
    // The answer is whether Print was chosen; the printing itself is a separate port.
    p.printPreview = [this](FrameInfoClass& pf) {
        dlgPrintPreviewWindow w(pf, this);
        w.exec();
        return w.DoPrint;
    };
    // Returns false if the user cancels, before any listing is made. The listing is built anew
    // from the playfile, in 8 points where the preview uses 7.
    p.print = [this](FrameInfoClass& pf) {
        QPrinter printer(QPrinter::HighResolution);
        bool go = false;
        if (printerChooser()) {
            go = printerChooser()(printer, this);
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setWindowTitle(QStringLiteral("Print"));
            go = dialog.exec() == QDialog::Accepted;
        }
        if (!go) return false;
        QTextDocument text;
        text.setDefaultFont(listingFont(8));
        text.setPlainText(toQString(PlayfileListing(pf)));
        text.print(&printer);
        return true;
    };
    // No value stands for a cancelled dialog, which keeps it apart from a file name.
    p.choosePlayfile = []() -> std::optional<std::string> {
        clsFrm_New_Open_PFile dialog;
        dialog.JustShowOpen(true);
        dialog.Show(1);
        if (dialog.Cancelled()) return std::nullopt;
        return dialog.OpenFile();
    };
    p.quickDelay = [this]() -> std::optional<std::string> {
        dlgQuickDelay w(main_.logic().AppSettings(), this);
        // The close box counts as Cancel.
        if (w.exec() != QDialog::Accepted || w.bCancelled) return std::nullopt;
        return fromQString(w.cmbDelayTime->currentText());
    };
    // The adapter lives on the stack for the length of this call. Its refresh function brings the
    // view in line with the rows that the preview selects in the model.
    p.preview = [this](const std::string& display, FrameInfoClass& pf, int16_t start) {
        ModelFrameGrid g(
            doc_->grid(), [this] { syncFromModel(); }, grid_->height() * kTwips);
        clsFrm_Preview preview;
        preview.OriginalStartFrame(start);
        preview.ShowPreviewByObject(display, pf, &g);
    };
    // The connection fields are copied one by one into the form's own object, while playfile and
    // displays are handed over as pointers to the caller's objects.
    p.transmit = [](FrameInfoClass& pf, DisplayDatabaseClass& displays, const ConnectionFields& c) {
        clsFrm_TransmitForm t;
        t.ConnMeth.HowToConnect(static_cast<ConnectionType>(c.HowToConnect));
        t.ConnMeth.CommPort(c.CommPort);
        t.ConnMeth.BaudRate(c.BaudRate);
        t.ConnMeth.PhoneNumber(c.PhoneNumber);
        t.ConnMeth.IPAddress(c.IPAddress);
        t.ConnMeth.dispID(c.dispID);
        t.dDispInfo = &displays;
        t.FrameFile = &pf;
        t.Show(0);
    };
    p.chooseDisplays = [] {
        clsGetMultipleDisplays chooser;
        return chooser.GetMultipleDisplays();
    };
    p.multipleTransmit = [](FrameInfoClass& pf, const std::string& displays) {
        clsFrm_TransmitStatus status;
        status.sPlayfile = &pf;
        status.sDisplayString = displays;
        int mode = 1;
        status.Show(mode);
    };
    p.confirmTransmit = [](const std::string& display, int flags, FrameInfoClass& pf) {
        return ConfirmTransmitToDisplay(display, flags, &pf);
    };
    p.isPluginLoaded = [this](const std::string& progId) {
        return main_.pluginMaster().IsPluginLoaded(progId);
    };
    // Works on local copies and does not read `status` afterwards: this port reports nothing back
    // to the document.
    p.executePluginMethod = [this](const std::string& progId, const std::string& method,
                                   const std::string& p1, const std::string& p2) {
        std::string m = method, a = p1, b = p2;
        bool status = false;
        main_.pluginMaster().ExecutePlugInMethod(progId, m, a, b, status);
    };
    p.login = [](int privilege, bool show) { return CheckPrivilege(privilege, show); };
    // Creates a new list object at each call, which then belongs to the caller.
    p.readDisplays = [] {
        auto list = std::make_unique<DisplayDatabaseClass>();
        (void)list->RetrieveAllDisplayInfoFromDisk();
        return list;
    };
    // Only lent: thumbnails_ remains the owner.
    p.thumbnails = thumbnails_.get();
    return p;
}

// The MDI frame once the document has been put into one, before that the document itself. State,
// place and closing concern this window and not the content inside it.
QWidget* frmPlayfileDocument::topWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

// Null for a value that names none of the five lists; showEditor takes that as having nothing to
// open.
QListWidget* frmPlayfileDocument::list(EditorList which) const {
    switch (which) {
        case EditorList::Prefix:
            return lists_[0];
        case EditorList::PrefixNoLoop:
            return lists_[1];
        case EditorList::Suffix:
            return lists_[2];
        case EditorList::SuffixNoLoop:
            return lists_[3];
        case EditorList::Delay:
            return lists_[4];
        default:
            return nullptr;
    }
}

// Does at once what the next timer tick would do, and nothing if no refresh is waiting.
void frmPlayfileDocument::runPendingRefresh() {
    const HeldClose::Running running(held_);
    if (tmrRefresh_->isActive()) {
        doc_->RefreshTimerTick();
        syncFromModel();
    }
}

// The face is kept as long as doc_ works on the same playfile and replaced when the pointer
// differs. The old object is deleted at that moment, so a caller should ask again instead of
// keeping the pointer.
QObject* frmPlayfileDocument::playfileFace() {
    if (!face_ || facePlayfile_ != doc_->playfilePointer()) {
        delete face_;
        face_ = new FrameInfoObject(doc_->PlayfileFrameInformation(), this);
        facePlayfile_ = doc_->playfilePointer();
    }
    return face_;
}

QString frmPlayfileDocument::currentFileNameText() const {
    return toQString(doc_->CurrentFileName);
}

void frmPlayfileDocument::setCurrentFileNameText(const QString& name) {
    doc_->CurrentFileName = fromQString(name);
}

void frmPlayfileDocument::CurrentFileName(const std::string& name) { doc_->CurrentFileName = name; }

int frmPlayfileDocument::ColWidth(int column) const { return doc_->grid().ColWidth(column); }

// 0 is normal, 1 minimized and 2 maximized. While the window is not visible it has no state worth
// asking for, so the wanted one is returned.
int frmPlayfileDocument::WindowState() const {
    const QWidget* w = const_cast<frmPlayfileDocument*>(this)->topWindow();
    if (!w->isVisible()) return wantedState_;
    if (w->isMinimized()) return 1;
    if (w->isMaximized()) return 2;
    return 0;
}

void frmPlayfileDocument::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Place, size and first state are set once; showing the window again later leaves the user's
    // arrangement alone.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Shown while a dialog (the open dialog) is still active: the grid takes
    // the focus once the window manager activates the main window.
    focusBack_ = true;
    if (isActiveWindow()) focusOnActivation();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The designed size, or the place all documents remember.
        sub->setObjectName(objectName());
        // Lets eventFilter see when the frame takes the focus in place of the grid.
        sub->installEventFilter(this);
        // The designed 733 by 546 pixels come first, so that they stand if no place was
        // remembered.
        sub->resize(10995 / kTwips, 8190 / kTwips);
        RestoreFormPosition(*sub);
    }
    // A state given before the window showed applies once it is shown.
    QTimer::singleShot(0, this, [this] {
        // Set before the state is applied, because storeWindowState does nothing without it.
        stateApplied_ = true;
        WindowState(wantedState_);
        storeWindowState();
    });
}

void frmPlayfileDocument::storeWindowState() {
    // Only a window that has taken its first state has one of its own to
    // store: the layouts of the load and the first showing would store the
    // state it has not been given yet.
    if (!stateApplied_ || WindowState() == 1) return;
    const std::string state = std::to_string(WindowState());
    // Compared first, so the registry is written only on a change. With nothing stored the value
    // counts as "2", and a maximized window writes nothing.
    if (GetRegValue("Lumicue3", "Window", "MDIState", "2") != state)
        SetRegValue("Lumicue3", "Window", "MDIState", state);
}

// The wish is noted in any case. Before the window shows it stops there, and the first showing
// applies it.
void frmPlayfileDocument::WindowState(int state) {
    wantedState_ = state;
    QWidget* w = topWindow();
    if (w == this || !w->isVisible()) return;
    // Both bits are cleared before one is set, so a minimized window given state 2 is maximized
    // and not both at once. Other flags, such as the active one, stay.
    Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1) s |= Qt::WindowMinimized;
    if (state == 2) s |= Qt::WindowMaximized;
    w->setWindowState(s);
}

// Closes the editors, since their cells are about to move, and fits the grid to the window. A
// minimized window stops early: its size says nothing about the columns, and its state is not
// stored.
void frmPlayfileDocument::layoutWindow() {
    doc_->ShowViewMode();
    doc_->HideInPlaceEditors();
    hideLists();
    if (WindowState() == 1) return;
    storeWindowState();
    grid_->setGeometry(rect());
    // SizeColumns gets no argument, so the new width has to be in the model before the call.
    doc_->grid().Width = grid_->width() * kTwips;
    (void)doc_->SizeColumns();
    syncFromModel();
}

void frmPlayfileDocument::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const HeldClose::Running running(held_);
    runHandler("frmPlayfileDocument.Form_Resize", [&] { layoutWindow(); });
}

void frmPlayfileDocument::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        const HeldClose::Running running(held_);
        doc_->Activate();
        // Only when the focus is still waiting to come back; otherwise activation leaves it where
        // the user put it.
        if (focusBack_) focusOnActivation();
    }
}

// A window manager activates the window some time after the dialog on top of
// it has closed: a focus given before that is lost, so it is given here.
void frmPlayfileDocument::focusOnActivation() {
    // Runs after the activation has been handled, so the conditions are tested at that later
    // moment. With the grid as context the call is dropped if the grid is gone by then.
    QTimer::singleShot(0, grid_, [this] {
        if (!focusBack_ || !isActiveWindow() || QApplication::activeModalWidget() ||
            QApplication::activePopupWidget() || !grid_->isVisible() || !grid_->isEnabled())
            return;
        // Another document is the current one. focusBack_ stays set, so this one takes the focus
        // when its turn comes.
        if (main_.activeDocument() != static_cast<IPlayfileDocument*>(this)) return;
        focusBack_ = false;
        // The cell is restored before the focus, so the user's first key acts on the cell that was
        // left.
        restoreLeftCell();
        grid_->setFocus(Qt::ActiveWindowFocusReason);
    });
}

// Returns to the cell noted when a dialog took the focus. A refresh can have removed rows since,
// so the cell must still exist: the row from 1 up, below the row count, the column from 0. If it
// is already current nothing is selected anew.
void frmPlayfileDocument::restoreLeftCell() {
    GridModel& g = doc_->grid();
    const auto [row, col] = leftCell_;
    if (row > 0 && row < g.Rows() && col >= 0 && col < g.Cols() &&
        (g.Row() != row || g.Col() != col)) {
        g.Select(row, col, row, col);
        doc_->EnterCell(row);
        syncFromModel();
    }
    // While a refresh is still to come the cell stays pending, so that the next tick can put it
    // back again.
    if (!tmrRefresh_->isActive()) cellPending_ = false;
}

void frmPlayfileDocument::closeEvent(QCloseEvent* event) {
    if (held_.busy()) {
        // Closed from inside one of its own handlers (a box's event loop):
        // the window goes once that handler has returned.
        event->ignore();
        held_.close();
        return;
    }
    // Placed after the test above, which would otherwise find this very handler running and put
    // off every close.
    const HeldClose::Running running(held_);
    // A close ordered by the document itself has been settled already and skips the question.
    // Otherwise the window stays open unless QueryUnload agrees.
    bool close = closing_;
    if (!close)
        runHandler("frmPlayfileDocument.Form_QueryUnload", [&] { close = doc_->QueryUnload(); });
    if (!close) {
        event->ignore();
        return;
    }
    // An accepted close does not destroy the object at once, so the ticks have to stop here.
    tmrRefresh_->stop();
    timergrid_->stop();
    event->accept();
}

// Asks the same question as a close but leaves the window open; the caller acts on the answer.
bool frmPlayfileDocument::QueryClose() {
    const HeldClose::Running running(held_);
    return doc_->QueryUnload();
}

// Brings the view in line with the grid model: sizes and texts, then the current cell and the
// selection. The methods that change doc_ end with it. syncing_ is set meanwhile, because setting
// sizes makes the headers send the same signals as dragging by the user.
void frmPlayfileDocument::syncFromModel() {
    GridModel& g = doc_->grid();
    syncing_ = true;
    // The generation number tells whether the grid has been reshaped. If not, the costly reset is
    // saved and the view only reads the texts again.
    const bool reshaped = g.generation() != lastGeneration_;
    if (reshaped) {
        lastGeneration_ = g.generation();
        model_->reset();
        // At least one pixel, so a row of 10 twips, which would round to 0, stays visible. Columns
        // have no such limit and can shrink to nothing.
        for (int r = 1; r < g.Rows(); ++r)
            grid_->setRowHeight(r - 1, std::max(1, g.RowHeight(r) / kTwips));
        for (int c = 0; c < g.Cols(); ++c) grid_->setColumnWidth(c, g.ColWidth(c) / kTwips);
    } else {
        model_->textsChanged();
    }
    // With only the title row there is no cell to select.
    if (g.Rows() > 1) {
        // The selection can run upwards or to the left, so the corners are sorted first: Row 5
        // with RowSel 2 gives view rows 1 to 4.
        const int top = std::min(g.Row(), g.RowSel()) - 1,
                  bottom = std::max(g.Row(), g.RowSel()) - 1;
        const int left = std::min(g.Col(), g.ColSel()), right = std::max(g.Col(), g.ColSel());
        QItemSelectionModel* sel = grid_->selectionModel();
        // The current cell is set without touching the selection, which follows in one step. It
        // thus remains the corner where the selection started.
        sel->setCurrentIndex(model_->index(g.Row() - 1, g.Col()), QItemSelectionModel::NoUpdate);
        sel->select(QItemSelection(model_->index(top, left), model_->index(bottom, right)),
                    QItemSelectionModel::ClearAndSelect);
    }
    grid_->viewport()->update();
    syncing_ = false;
}

// The way back: copies the view's current cell and selection to the model, so that the following
// command works on what the user sees. Without a valid current cell the model keeps what it has.
void frmPlayfileDocument::syncSelectionToModel() {
    if (syncing_) return;
    const QModelIndex cur = grid_->selectionModel()->currentIndex();
    if (!cur.isValid()) return;
    int rowSel = cur.row(), colSel = cur.column();
    for (const QItemSelectionRange& r : grid_->selectionModel()->selection())
        if (r.contains(cur)) {
            // The model wants the corner opposite the current cell. With the current cell at the
            // top left of rows 2 to 4 and columns 1 to 3 that is row 4, column 3; with the current
            // cell at the bottom it is the top row.
            rowSel = cur.row() == r.top() ? r.bottom() : r.top();
            colSel = cur.column() == r.left() ? r.right() : r.left();
        }
    doc_->grid().Select(cur.row() + 1, cur.column(), rowSel + 1, colSel);
    doc_->EnterCell(cur.row() + 1);
}

// With a header of 20 pixels, the viewport point 20, 10 becomes 300, 450 in twips, as the header's
// height is added to y.
QPointF frmPlayfileDocument::twipsAt(const QPoint& viewportPos) const {
    // Grid coordinates: the header row lies above the viewport.
    return {double(viewportPos.x() * kTwips),
            double((viewportPos.y() + grid_->horizontalHeader()->height()) * kTwips)};
}

// The selection has to reach the model before Click, which decides from it whether an editor opens
// and where. The editor comes last, over the updated grid.
void frmPlayfileDocument::gridClicked() {
    syncSelectionToModel();
    // Held at the click itself: a key pressed and released elsewhere (Alt
    // opening a menu) says nothing.
    doc_->ModifierHeld(QGuiApplication::keyboardModifiers() &
                       (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const EditorPlace place = doc_->Click(height() * kTwips);
    syncFromModel();
    showEditor(place);
}

// The pointers are tested, so a call before the lists have been made does nothing.
void frmPlayfileDocument::hideLists() {
    for (QListWidget* l : lists_)
        if (l) l->hide();
}

// Opens the list that `place` names, with positions converted from twips and moved down by the
// grid's own top. A place without a list only closes what was open.
void frmPlayfileDocument::showEditor(const EditorPlace& place) {
    hideLists();
    QListWidget* l = list(place.list);
    if (!l) return;
    const ListBoxData& data = place.list == EditorList::Prefix         ? doc_->lstPrefix
                              : place.list == EditorList::PrefixNoLoop ? doc_->lstPrefixNoLoop
                              : place.list == EditorList::Suffix       ? doc_->lstSuffix
                              : place.list == EditorList::SuffixNoLoop ? doc_->lstSuffixNoLoop
                                                                       : doc_->lstDelay;
    // Filling changes the current row, which would count as the user's choice and commit at once;
    // the signals stay blocked until the present entry is marked.
    l->blockSignals(true);
    l->clear();
    for (int i = 0; i < data.ListCount(); ++i) l->addItem(toQString(data.List(i)));
    l->setCurrentRow(doc_->selectedIndex(place.list));
    l->blockSignals(false);
    const int y0 = grid_->y();
    // At least the cell's width, and wide enough for the longest entry beside
    // a scroll bar; kept inside the grid.
    const int height = place.height / kTwips;
    int width = place.width / kTwips;
    // Ten entries of 16 pixels need 160; in a list 120 high with a frame of 1 only 118 are free,
    // so the width of the scroll bar is added.
    const bool scrolls = l->count() * l->sizeHintForRow(0) > height - 2 * l->frameWidth();
    const int needed = l->sizeHintForColumn(0) + 2 * l->frameWidth() + 4 +
                       (scrolls ? l->verticalScrollBar()->sizeHint().width() : 0);
    width = std::max(width, needed);
    // A list 200 wide for a cell at 600 moves left to 500 if the grid ends at 700. One wider than
    // the grid starts at 0.
    const int left = std::max(0, std::min(place.left / kTwips, grid_->geometry().right() - width));
    l->setGeometry(left, y0 + place.top / kTwips, width, height);
    // The delay cell offers two editors side by side, a box for typing and the list. The list gets
    // the focus below, and the box waits for a click.
    if (place.delayBox) {
        txtDelay_->setGeometry(place.boxLeft / kTwips, y0 + place.boxTop / kTwips,
                               place.boxWidth / kTwips, txtDelay_->sizeHint().height());
        txtDelay_->setText(toQString(doc_->txtDelay));
        txtDelay_->show();
        txtDelay_->raise();
    }
    l->show();
    l->raise();
    l->setFocus();
}

// Commits the choice, then closes the editors, updates the view and gives the grid the focus, in
// that order for all lists.
void frmPlayfileDocument::userPickedEntry(EditorList which, int index) {
    // An empty list, or one without a current entry, reports -1, which is no choice.
    if (index < 0) return;
    switch (which) {
        case EditorList::Prefix:
        case EditorList::PrefixNoLoop:
            // Both kinds of entry list go the same way; `which` tells CommitEntry from which of
            // them the index comes.
            doc_->CommitEntry(which, index);
            break;
        case EditorList::Suffix:
        case EditorList::SuffixNoLoop:
            doc_->CommitExit(which, index);
            break;
        case EditorList::Delay:
            doc_->CommitDelayFromList(index);
            txtDelay_->hide();
            break;
        default:
            break;
    }
    hideLists();
    syncFromModel();
    grid_->setFocus();
}

// The Menu key and Shift+F10: the popup of the right button, at the current
// cell instead of the pointer.
void frmPlayfileDocument::popupAtCurrentCell() {
    const HeldClose::Running running(held_);
    runHandler("frmPlayfileDocument.gridPlayfile_ContextMenu", [&] {
        syncSelectionToModel();
        doc_->HideInPlaceEditors();
        hideLists();
        // The rectangle is invalid if no cell is current; the menu then opens at the corner of the
        // viewport.
        const QRect cell = grid_->visualRect(grid_->currentIndex());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(0, 0);
        main_.showGridPopup(grid_->viewport()->mapToGlobal(at));
    });
}

// The document finds the target cell from the point, which is why it is passed in twips and the
// current selection is not used.
void frmPlayfileDocument::dropOnGrid(const QStringList& files, const QPoint& at) {
    const HeldClose::Running running(held_);
    std::vector<std::string> names;
    for (const QString& f : files) names.push_back(fromQString(f));
    const QPointF t = twipsAt(at);
    doc_->DropFiles(names, t.x(), t.y());
    syncFromModel();
}

// The single place where events of the frame, the viewport, the grid and the editors are looked at
// before they reach them. Returning true takes an event away from its receiver; what falls through
// goes there as usual.
bool frmPlayfileDocument::eventFilter(QObject* watched, QEvent* event) {
    // (Ends before the event reaches `watched`: the frame's own close runs after it.)
    const HeldClose::Running running(held_);
    // The frame around the document passes the keys on to the grid.
    if (watched == parentWidget() && event->type() == QEvent::FocusIn) {
        // Once the document shows: the frame takes the focus before it.
        QTimer::singleShot(0, grid_, [this] {
            // Checked again at the later moment, since the focus may have moved elsewhere in the
            // meantime.
            if (QApplication::focusWidget() == parentWidget() && grid_->isVisible() &&
                grid_->isEnabled())
                grid_->setFocus(Qt::OtherFocusReason);
        });
        return QWidget::eventFilter(watched, event);
    }
    if (watched == grid_->viewport()) {
        switch (event->type()) {
            case QEvent::MouseMove: {
                const QPointF t = twipsAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                doc_->MouseMove(t.x(), t.y());
                break;
            }
            case QEvent::MouseButtonPress: {
                // A click chooses a new cell, so the one left for a dialog is no longer put back.
                cellPending_ = false;
                auto* e = static_cast<QMouseEvent*>(event);
                const QPointF t = twipsAt(e->position().toPoint());
                // A press can come without a move before it, for instance after a window closed
                // under the pointer, so the document is told the position here too.
                doc_->MouseMove(t.x(), t.y());
                doc_->HideInPlaceEditors();
                hideLists();
                // The document selects the cell under the pointer itself, and the view follows
                // before the menu opens. The press is then taken away, so the view's own selection
                // does not react to it.
                if (e->button() == Qt::RightButton) {
                    runHandler("frmPlayfileDocument.gridPlayfile_MouseDown", [&] {
                        doc_->RightButton(t.x(), t.y());
                        syncFromModel();
                        main_.showGridPopup(e->globalPosition().toPoint());
                    });
                    return true;
                }
                break;
            }
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // A drag-enter event is derived from the drag-move event, so one cast serves both.
                // Drags without URLs go on to the view.
                auto* e = static_cast<QDragMoveEvent*>(event);
                if (e->mimeData()->hasUrls()) {
                    e->acceptProposedAction();
                    return true;
                }
                break;
            }
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                // URLs that are not local files are left out. The drop is taken in any case, which
                // keeps the table view's own drop handling out of it.
                QStringList files;
                for (const QUrl& u : e->mimeData()->urls())
                    if (u.isLocalFile()) files << u.toLocalFile();
                runHandler("frmPlayfileDocument.gridPlayfile_OLEDragDrop",
                           [&] { dropOnGrid(files, e->position().toPoint()); });
                e->acceptProposedAction();
                return true;
            }
            default:
                break;
        }
    } else if (watched == grid_) {
        if (event->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            bool handled = false;
            runHandler("frmPlayfileDocument.gridPlayfile_KeyDown", [&] {
                cellPending_ = false;  // the user moves on from here
                syncSelectionToModel();
                // Shift, Ctrl and Alt are not told apart: any of them gives 1.
                const int shift =
                    e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)
                        ? 1
                        : 0;
                if (e->key() == Qt::Key_Menu ||
                    (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier)) {
                    popupAtCurrentCell();
                    handled = true;
                } else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                    // Held with this key: one pressed and released elsewhere
                    // (Alt opening a menu) says nothing.
                    doc_->ModifierHeld(shift != 0);
                    // Enter works like a click on the current cell, with the same order: act,
                    // update the view, open the editor.
                    const EditorPlace place = doc_->EnterKey(height() * kTwips);
                    syncFromModel();
                    showEditor(place);
                    handled = true;
                } else {
                    // Insert becomes 45 and Delete 46. Other keys are reported as 0 and stay
                    // unhandled, so arrows and paging still reach the table view.
                    const int code = e->key() == Qt::Key_Insert   ? 45
                                     : e->key() == Qt::Key_Delete ? 46
                                                                  : 0;
                    doc_->KeyDown(code, shift);
                    if (code) {
                        syncFromModel();
                        handled = true;
                    }
                }
            });
            if (handled) return true;
        } else if (event->type() == QEvent::ContextMenu &&
                   static_cast<QContextMenuEvent*>(event)->reason() ==
                       QContextMenuEvent::Keyboard) {
            // The keyboard's request for the menu. Its mouse counterpart is not needed here, as
            // the press of the right button has opened it.
            popupAtCurrentCell();
            return true;
        } else if (event->type() == QEvent::KeyRelease) {
            doc_->KeyUp();
        } else if (event->type() == QEvent::FocusIn) {
            // When the focus comes back to the grid the delay box is finished, and its text is not
            // committed here.
            txtDelay_->hide();
            // The user's own way in replaces the pending one.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            if (why == Qt::MouseFocusReason || why == Qt::TabFocusReason ||
                why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason)
                focusBack_ = false;
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
            // Another window takes the keys (a dialog this document opened).
            focusBack_ = true;
            cellPending_ = true;
            // The selection is copied first, so that the remembered cell is the one on the screen
            // and not an older one in the model.
            syncSelectionToModel();
            leftCell_ = {doc_->grid().Row(), doc_->grid().Col()};
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Keys of the five lists and the delay box. Escape closes them without committing and
        // returns to the grid.
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Escape) {
            hideLists();
            txtDelay_->hide();
            grid_->setFocus();
            return true;
        }
        // In the delay list, digits, the point and Backspace go on to the list, as do the keys for
        // moving and choosing. Others, such as letters or Tab, are swallowed.
        if (watched == lists_[4] && e->key() != Qt::Key_Up && e->key() != Qt::Key_Down &&
            e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
            const QString t = e->text();
            const bool digit = t.size() == 1 && (t[0].isDigit() || t[0] == '.');
            if (!digit && e->key() != Qt::Key_Backspace) return true;
        }
    } else if (event->type() == QEvent::FocusOut && isEnabled()) {
        // (A document disabled for a moment of work keeps its open list,
        // which takes the focus back when the document is enabled.)
        if (auto* l = qobject_cast<QListWidget*>(watched)) {
            // List and delay box belong together: moving the focus from one to the other keeps
            // both open, while a move elsewhere closes the one that was left.
            if (QApplication::focusWidget() != txtDelay_) l->hide();
        } else if (watched == txtDelay_ && QApplication::focusWidget() != lists_[4]) {
            txtDelay_->hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Members by name ------------------------------------------------------------

void frmPlayfileDocument::ChangePanelSize(int newsize) {
    const HeldClose::Running running(held_);
    doc_->ChangePanelSize(newsize);
    syncFromModel();
}

void frmPlayfileDocument::SaveCurrentPosition() {
    const HeldClose::Running running(held_);
    SetRegValue("Lumicue3", "Window", "State", std::to_string(WindowState()));
    // A minimized window keeps the place stored before, because its own says nothing about where
    // it belongs; its state is stored all the same.
    if (WindowState() != 1) SaveFormPosition(*topWindow());
}

void frmPlayfileDocument::RefreshNow() {
    const HeldClose::Running running(held_);
    // As the timed refresh: the cell the user is on, or the one left for the
    // dialog that asked for this refresh, survives it.
    if (!cellPending_) syncSelectionToModel();
    doc_->RefreshNow();
    if (cellPending_) restoreLeftCell();
    syncFromModel();
}

// The common round of the commands without parameters: hold back a close, take over the user's
// selection, run the method of the same name in doc_, show the result. The selection has to come
// first, or the command would act on the cells of the last synchronisation.
#define LUMI_DOC_MEMBER(name)                    \
    void frmPlayfileDocument::name() {           \
        const HeldClose::Running running(held_); \
        syncSelectionToModel();                  \
        doc_->name();                            \
        syncFromModel();                         \
    }
// Commands that take arguments or return a value do not fit the macro and are written out below.
LUMI_DOC_MEMBER(CopySelection)
LUMI_DOC_MEMBER(CutSelection)
LUMI_DOC_MEMBER(PasteSelection)
LUMI_DOC_MEMBER(InsertRow)
LUMI_DOC_MEMBER(InsertRowAfter)
LUMI_DOC_MEMBER(RemoveRow)
LUMI_DOC_MEMBER(ClearCells)
LUMI_DOC_MEMBER(ShowProperties)
LUMI_DOC_MEMBER(PrintPreview)
LUMI_DOC_MEMBER(DoPrintFile)
LUMI_DOC_MEMBER(SaveXML)
LUMI_DOC_MEMBER(SavePlayfile)
LUMI_DOC_MEMBER(SaveAsPlayfile)
LUMI_DOC_MEMBER(TransmitFile)
LUMI_DOC_MEMBER(MultipleTransmitFile)
LUMI_DOC_MEMBER(RandomizeAndValidate)
LUMI_DOC_MEMBER(QuickSetDelays)
LUMI_DOC_MEMBER(QuickSelectFile)
#undef LUMI_DOC_MEMBER

void frmPlayfileDocument::OpenPlayfile(bool closeOrShowDependingOnSuccess) {
    const HeldClose::Running running(held_);
    // The selection is not copied first, as opening replaces the content it refers to.
    doc_->OpenPlayfile(closeOrShowDependingOnSuccess);
    syncFromModel();
}

void frmPlayfileDocument::OpenExistingFile(const QString& theFileName) {
    OpenExistingFile(fromQString(theFileName));
}

void frmPlayfileDocument::OpenExistingFile(const std::string& theFileName) {
    const HeldClose::Running running(held_);
    doc_->OpenExistingFile(theFileName);
    syncFromModel();
}

bool frmPlayfileDocument::LoadFile(const QString& sFileName) {
    const HeldClose::Running running(held_);
    return doc_->LoadFile(fromQString(sFileName));
}

bool frmPlayfileDocument::WritePlayfile(const QString& sFileName) {
    const HeldClose::Running running(held_);
    return doc_->WritePlayfile(fromQString(sFileName));
}

void frmPlayfileDocument::ShowPreview(int startFrame) {
    const HeldClose::Running running(held_);
    // The document counts frames in 16 bits, so the number passed has to fit that range.
    int16_t start = static_cast<int16_t>(startFrame);
    doc_->ShowPreview(start);
    syncFromModel();
}

bool frmPlayfileDocument::ValidatePlayfile() {
    const HeldClose::Running running(held_);
    return doc_->ValidatePlayfile();
}

void frmPlayfileDocument::CloseWithOutSave() {
    if (QWidget* w = topWindow()) w->close();
}

QString frmPlayfileDocument::CurrentDisplay() const { return toQString(doc_->CurrentDisplay()); }

void frmPlayfileDocument::InsertPlayfileAtCurrentPosition(const QString& sFileName) {
    InsertPlayfileAtCurrentPosition(fromQString(sFileName));
}

void frmPlayfileDocument::InsertPlayfileAtCurrentPosition(const std::string& sFileName) {
    const HeldClose::Running running(held_);
    std::string name = sFileName;
    // The current position is the cell marked in the view, so it has to reach the model before the
    // insertion.
    syncSelectionToModel();
    doc_->InsertPlayfileAtCurrentPosition(name);
    syncFromModel();
}

}  // namespace lumi::editor
