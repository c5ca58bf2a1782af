/*
 * Shows a directory list and a play-order list over a FileManagerModel, which holds the data and
 * the menu states. A command first copies the selected rows into the model with syncSelection()
 * where it depends on them, then calls the model through run(), which passes refresh() along to
 * redraw the window from the model. The model reaches other dialogs through the Services callbacks
 * built here. Selected rows are counted from 1 in the model, with 0 for none, while Qt counts from
 * 0. Dragging and the clipboard share one byte format, packed by transferData().
 */
#include "plugins/nyxFileManagement/dlgFileManager.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/OneWayClose.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/nyxFileManagement/PlayOrderText.h"
#include "plugins/nyxFileManagement/dlgConnectAndUpdate.h"
#include "plugins/nyxFileManagement/dlgConversionInfo.h"
#include "plugins/nyxFileManagement/dlgPlayOrderEntry.h"
#include "plugins/shared/PluginShared.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

namespace {

// A list that offers its rows as drag data and takes drops through the
// window's callbacks.
class DragList : public QTreeWidget {
  public:
    // Supplies the data for a drag, and may return null, in which case Qt starts no drag.
    // Ownership passes to the caller.
    std::function<QMimeData*()> dragOut;
    // Receives the dropped data, the position within the list's viewport, and whether Shift was
    // held.
    std::function<void(const QMimeData*, const QPoint&, bool)> dropIn;
    // Called after a drag and also on each mouse release, so it has to accept being called with no
    // drag under way.
    std::function<void()> dragEnded;

  protected:
    QStringList mimeTypes() const override {
        return {QString::fromLatin1(kPlayOrderMimeType), QStringLiteral("text/uri-list")};
    }
    // The items serve only to tell whether there is anything to drag; the window reads the
    // selection itself in dragData().
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override {
        return items.isEmpty() || !dragOut ? nullptr : dragOut();
    }
    Qt::DropActions supportedDropActions() const override {
        return Qt::CopyAction | Qt::MoveAction;
    }
    // The base call returns only when the drag is over, so dragEnded comes after a drop inside
    // this window has been handled. It also covers a drag that was cancelled or let go elsewhere.
    void startDrag(Qt::DropActions actions) override {
        QTreeWidget::startDrag(actions);
        if (dragEnded) dragEnded();
    }
    void dragEnterEvent(QDragEnterEvent* e) override { accepting(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { accepting(e); }
    // The base class is not called, because QTreeWidget would insert items of its own; the rows
    // belong to the model and come back through refresh().
    void dropEvent(QDropEvent* e) override {
        if (dropIn)
            dropIn(e->mimeData(), e->position().toPoint(),
                   e->modifiers().testFlag(Qt::ShiftModifier));
        // The drop is reported as a copy whatever the model does with the entries. After a move,
        // Qt's item view would remove the dragged rows itself, behind the model's back.
        e->setDropAction(Qt::CopyAction);
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QTreeWidget::mouseReleaseEvent(e);
        if (dragEnded) dragEnded();
    }

  private:
    // Both lists accept both kinds of data while the pointer moves; dropped() then decides what
    // the list under the pointer can use.
    template <class E>
    void accepting(E* e) {
        if (e->mimeData()->hasFormat(QString::fromLatin1(kPlayOrderMimeType)) ||
            e->mimeData()->hasUrls()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
};

// Draws a rounded square with a letter for the kind of file; a key not listed here keeps the grey
// square with a question mark. The letter's height multiplies before dividing to stay in whole
// numbers: size 16 gives 10 pixels and size 32 gives 21.
QIcon fileIcon(const std::string& key, int size) {
    QColor colour(120, 120, 120);
    QString letter = QStringLiteral("?");
    if (key == "TEXT") colour = QColor(40, 110, 200), letter = QStringLiteral("T");
    if (key == "GRAPHIC") colour = QColor(40, 160, 70), letter = QStringLiteral("G");
    if (key == "CMD") colour = QColor(200, 120, 30), letter = QStringLiteral("C");
    if (key == "FONT") colour = QColor(150, 60, 170), letter = QStringLiteral("F");
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(size * 2 / 3);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, letter);
    return QIcon(pixmap);
}

QPixmap connectionPicture(bool on) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(on ? QColor(30, 190, 60) : QColor(200, 40, 40));
    p.setPen(Qt::darkGray);
    p.drawEllipse(QRectF(1, 1, 12, 12));
    return pixmap;
}

// Returns an empty string when the clipboard holds no play-order data, which IsPlayOrderText()
// rejects as too short. The string is built from pointer and length, so its content cannot end it
// early.
std::string clipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(kPlayOrderMimeType))) return {};
    const QByteArray bytes = data->data(QString::fromLatin1(kPlayOrderMimeType));
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

// Packs the records in two forms, so a program that does not know the play-order type can still
// take the file names as text. The caller must pass the object on to an owner, here the clipboard
// or the drag.
QMimeData* transferData(const std::string& text) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPlayOrderMimeType),
                  QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    data->setText(toQString(PlayOrderPlainText(text)));
    return data;
}

}  // namespace

dlgFileManager::dlgFileManager(QWidget* parent)
    : dlgFileManager(FileManagerModel::Services{}, parent) {}

// A caller may supply any of the services, for instance just chooseDisplay; each one left empty is
// filled with the window's own dialog.
dlgFileManager::dlgFileManager(FileManagerModel::Services services, QWidget* parent)
    : QDialog(parent), nyxDispTrans_(std::make_unique<nyxDispTrans>()) {
    setObjectName(QStringLiteral("dlgFileManager"));
    setWindowTitle(QStringLiteral("File Manager"));
    const FileManagerModel::Services own = windowServices();
    if (!services.chooseDisplay) services.chooseDisplay = own.chooseDisplay;
    if (!services.runTransfer) services.runTransfer = own.runTransfer;
    if (!services.chooseUpload) services.chooseUpload = own.chooseUpload;
    if (!services.runOptions) services.runOptions = own.runOptions;
    if (!services.runEntryDialog) services.runEntryDialog = own.runEntryDialog;
    // The order matters: the model must exist before refresh() can read it, and build() must have
    // made the widgets before Form_Load runs, because run() passes refresh() along with it.
    model_ = std::make_unique<FileManagerModel>(*nyxDispTrans_, services);
    build();
    closeOneWay(this);
    run("dlgFileManager.Form_Load", [this] { model_->Form_Load(); });
}

// Defined here, where nyxDispTrans is a complete type, as a unique_ptr needs that to delete its
// object.
dlgFileManager::~dlgFileManager() = default;

// Each dialog is a local of its callback and runs modally, so the model's call returns only after
// the user has finished with it. The callbacks that capture this must not be called after the
// window is gone.
FileManagerModel::Services dlgFileManager::windowServices() {
    FileManagerModel::Services s;
    s.chooseDisplay = []() -> std::optional<std::string> {
        clsFrm_NewOpenDisp chooser;
        chooser.CheckForShowNextTime(false);
        chooser.NewDisplay(false);
        chooser.Show(1);
        // Closing the chooser without a display counts the same as cancelling: the model gets
        // nullopt.
        if (chooser.Cancelled() || !chooser.DisplayChosen()) return std::nullopt;
        return chooser.ChosenDisplayName();
    };
    s.runTransfer = [this](ConnectAndUpdate& job) {
        dlgConnectAndUpdate dialog(job, this);
        dialog.exec();
    };
    s.chooseUpload = [this]() -> std::optional<std::string> {
        FileDialogRequest request;
        request.title = "Please choose a file to upload to the sign";
        // Labels and patterns alternate between the bars, making three pairs. The first pair lists
        // the extensions of the other two together, so a new extension belongs in two places.
        request.filter =
            "All Supported Files|*.bmp;*.avi;*.cmd;*.txt;*.bsp;*.scr;*.fst|"
            "Picture Files(*.bmp;*.avi;*.bsp)|*.bmp;*.avi;*.bsp|"
            "Text/Command Files(*.cmd;*.txt;*.scr;*.fst)|*.cmd;*.txt;*.scr;*.fst";
        return ShowFileDialog(this, request);
    };
    s.runOptions = [this](ConversionOptions& options) {
        dlgConversionInfo dialog(options, this);
        dialog.exec();
    };
    s.runEntryDialog = [this](PlayOrderEntryEdit& edit) {
        // The limits are asked for at each opening and not kept by the window.
        dlgPlayOrderEntry dialog(edit, PlayOrderEntryModel::LimitsFromSettings(), this);
        dialog.exec();
    };
    return s;
}

// Adds a menu entry under an object name. refresh() and updateMenus() look entries up by that
// name, so renaming one here means renaming it there as well. A null slot leaves the entry
// unconnected.
QAction* dlgFileManager::action(QMenu* menu, const char* name, const char* caption,
                                void (dlgFileManager::*slot)()) {
    QAction* a = named(menu->addAction(QString::fromLatin1(caption)), name);
    if (slot) connect(a, &QAction::triggered, this, slot);
    return a;
}

void dlgFileManager::build() {
    menuBar_ = new QMenuBar(this);
    QMenu* mnuConnection = named(menuBar_->addMenu(QStringLiteral("&Connection")), "mnuConnection");
    action(mnuConnection, "mnuConnectionConnect", "&Connect", &dlgFileManager::connectDisplay);
    action(mnuConnection, "mnuDisconnect", "&Disconnect", &dlgFileManager::disconnectDisplay);
    QMenu* mnuView = named(menuBar_->addMenu(QStringLiteral("&View")), "mnuView");
    QMenu* mnuViewDir = named(mnuView->addMenu(QStringLiteral("&Directory")), "mnuViewDir");
    // An action group is exclusive by default, so checking one view unchecks the others.
    auto* views = new QActionGroup(this);
    for (auto [name, caption, slot] :
         {std::tuple{"mnuViewDirLarge", "&Large Icons", &dlgFileManager::viewLarge},
          std::tuple{"mnuViewDirSmall", "&Small Icons", &dlgFileManager::viewSmall},
          std::tuple{"mnuViewDirList", "L&ist", &dlgFileManager::viewList},
          std::tuple{"mnuViewDirDetails", "&Details", &dlgFileManager::viewDetails}}) {
        QAction* a = action(mnuViewDir, name, caption, slot);
        a->setCheckable(true);
        views->addAction(a);
    }
    mnuDirOps_ = named(menuBar_->addMenu(QStringLiteral("&Directory Operations")), "mnuDirOps");
    action(mnuDirOps_, "mnuDirOpsUpload", "&Upload File", &dlgFileManager::upload);
    action(mnuDirOps_, "mnuDispOpsDelete", "&Delete File", &dlgFileManager::deleteFile);
    action(mnuDirOps_, "mnuDirOpsDownload", "D&ownload File", nullptr)->setEnabled(false);
    mnuDirOps_->addSeparator();
    action(mnuDirOps_, "mnuDirOpsClearDirectory", "&Clear Directory",
           &dlgFileManager::clearDirectory);
    mnuDirOps_->addSeparator();
    action(mnuDirOps_, "mnuDirOpsRefresh", "&Refresh Directory Listing",
           &dlgFileManager::refreshDirectory);
    mnuPlayOrder_ =
        named(menuBar_->addMenu(QStringLiteral("&Play Order Operations")), "mnuPlayOrder");
    action(mnuPlayOrder_, "mnuPlayOrderEdit", "&Edit", &dlgFileManager::playOrderEdit);
    mnuPlayOrder_->addSeparator();
    action(mnuPlayOrder_, "mnuPlayOrderAdd", "&Add Entry", &dlgFileManager::playOrderAdd);
    action(mnuPlayOrder_, "mnuPlayOrderDelete", "&Delete Entry", &dlgFileManager::playOrderDelete);
    mnuPlayOrder_->addSeparator();
    action(mnuPlayOrder_, "mnuPlayOrderCut", "Cu&t", &dlgFileManager::playOrderCut);
    action(mnuPlayOrder_, "mnuPlayOrderCopy", "&Copy", &dlgFileManager::playOrderCopy);
    action(mnuPlayOrder_, "mnuPlayOrderPaste", "&Paste", &dlgFileManager::playOrderPaste);
    mnuPlayOrder_->addSeparator();
    action(mnuPlayOrder_, "mnuPlayOrderClear", "C&lear All Entries",
           &dlgFileManager::playOrderClear);
    mnuPlayOrder_->addSeparator();
    action(mnuPlayOrder_, "mnuPlayOrderSendNewPO", "&Send New Playorder",
           &dlgFileManager::sendPlayOrder);
    QMenu* mnuSignOps =
        named(menuBar_->addMenu(QStringLiteral("D&isplay Operations")), "mnuSignOps");
    action(mnuSignOps, "mnuSignOpsStopPlay", "&Stop Play On Sign", &dlgFileManager::stopPlay);
    action(mnuSignOps, "mnuSignOpsPlay", "&Restart Play", &dlgFileManager::restartPlay);
    action(mnuSignOps, "mnuSignOpsClearSign", "&Clear Sign", &dlgFileManager::clearSign);
    QAction* mnuAbout = named(menuBar_->addAction(QStringLiteral("&About")), "mnuAbout");
    connect(mnuAbout, &QAction::triggered, this, &dlgFileManager::about);
    // The selection and the clipboard can change without any command being run, so the entry
    // states are worked out afresh just before either menu opens.
    connect(mnuDirOps_, &QMenu::aboutToShow, this, &dlgFileManager::updateMenus);
    connect(mnuPlayOrder_, &QMenu::aboutToShow, this, &dlgFileManager::updateMenus);

    auto* files = new DragList;
    lstvFiles_ = named(files, "lstvFiles");
    lstvFiles_->setHeaderLabels({QStringLiteral("FileName"), QStringLiteral("Creation Time"),
                                 QStringLiteral("Creation Date"), QStringLiteral("Size"),
                                 QStringLiteral("Status"), QStringLiteral("Physical Page#"),
                                 QStringLiteral("Logical Page#"), QStringLiteral("Page Offest")});
    auto* playorder = new DragList;
    lstvPlayorder_ = named(playorder, "lstvPlayorder");
    lstvPlayorder_->setHeaderLabels({QStringLiteral("File Name"), QStringLiteral("Delay"),
                                     QStringLiteral("Appear Mode"),
                                     QStringLiteral("Disappear Mode")});
    for (QTreeWidget* list : {lstvFiles_, lstvPlayorder_}) {
        list->setRootIsDecorated(false);
        list->setDragEnabled(true);
        list->setAcceptDrops(true);
        list->setDropIndicatorShown(true);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->header()->setStretchLastSection(true);
        // refresh() empties and refills the lists, which also changes their selection. Without
        // this check the emptied list would write 0 into the model before refresh() had read the
        // row to select again.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
            if (!refreshing_) syncSelection();
        });
        connect(list, &QTreeWidget::customContextMenuRequested, this,
                [this, list](const QPoint& at) {
                    if (!model_->Connected()) return;
                    // Only the height of the click counts: with x fixed at 1, a click beside the
                    // text still finds its row. Below the last row the last one is taken, so in a
                    // list of three rows that is index 2. An empty list has no row to select, but
                    // its menu still opens.
                    QTreeWidgetItem* row = list->itemAt(QPoint(1, at.y()));
                    if (!row && list->topLevelItemCount() > 0)
                        row = list->topLevelItem(list->topLevelItemCount() - 1);
                    if (row) list->setCurrentItem(row);
                    syncSelection();
                    updateMenus();
                    (list == lstvFiles_ ? mnuDirOps_ : mnuPlayOrder_)
                        ->popup(list->viewport()->mapToGlobal(at));
                });
    }
    // Several files can be dragged into the play order at once. The play-order list keeps the
    // single selection that QTreeView starts with.
    lstvFiles_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstvFiles_->setColumnWidth(0, 130);
    lstvPlayorder_->setColumnWidth(0, 120);
    lstvPlayorder_->setColumnWidth(2, 150);
    files->dragOut = [this] { return dragData(lstvFiles_); };
    files->dropIn = [this](const QMimeData* d, const QPoint& p, bool s) {
        dropped(lstvFiles_, d, p, s);
    };
    // A drag from the file list is also begun in playOrder(), by StartDragFromDirectory(), so it
    // has to be ended there too.
    files->dragEnded = [this] { model_->playOrder().EndDrag(); };
    playorder->dragOut = [this] { return dragData(lstvPlayorder_); };
    playorder->dropIn = [this](const QMimeData* d, const QPoint& p, bool s) {
        dropped(lstvPlayorder_, d, p, s);
    };
    playorder->dragEnded = [this] { model_->playOrder().EndDrag(); };
    connect(lstvPlayorder_, &QTreeWidget::itemDoubleClicked, this, &dlgFileManager::playOrderEdit);

    lblDirInfo_ = named(new QLabel, "lblDirInfo");
    lblPOInfo_ = named(new QLabel, "lblPOInfo");
    auto* sbStatus = named(new QStatusBar, "sbStatus");
    sbStatus->setSizeGripEnabled(false);
    panel1_ = new QLabel;
    panel2_ = new QLabel;
    panel3_ = new QLabel;
    panel4_ = new QLabel;
    // The message takes the spare width; the other three panels are permanent widgets and stay at
    // the right-hand end.
    sbStatus->addWidget(panel1_, 1);
    for (QLabel* p : {panel2_, panel3_, panel4_}) sbStatus->addPermanentWidget(p);

    auto* left = new QVBoxLayout;
    left->addWidget(lstvFiles_);
    left->addWidget(lblDirInfo_);
    auto* right = new QVBoxLayout;
    right->addWidget(lstvPlayorder_);
    right->addWidget(lblPOInfo_);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 3);
    lists->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    // A QDialog has no menu bar of its own, so the layout is told to keep one above its contents.
    layout->setMenuBar(menuBar_);
    layout->addLayout(lists);
    layout->addWidget(sbStatus);
    resize(980, 460);
}

// Runs a command under the handler name given in where. Passing refresh() along here spares each
// slot from updating widgets itself.
void dlgFileManager::run(const char* where, const std::function<void()>& body) {
    runHandler(where, body, [this] { refresh(); });
}

// Copies the selection into the model, adding 1 to Qt's index: the third file becomes 3, and no
// file becomes 0. In the file list the current row can be unselected, for example by a Ctrl click,
// so it counts only while it is also selected. Of several selected files, the model learns just
// the current one.
void dlgFileManager::syncSelection() {
    const int dir = lstvFiles_->currentItem() && lstvFiles_->currentItem()->isSelected()
                        ? lstvFiles_->indexOfTopLevelItem(lstvFiles_->currentItem()) + 1
                        : 0;
    model_->selectDirectory(dir);
    const auto picked = lstvPlayorder_->selectedItems();
    model_->playOrder().select(
        picked.isEmpty() ? 0 : lstvPlayorder_->indexOfTopLevelItem(picked.front()) + 1);
}

// Syncs first because StartDragFromPlayOrder() takes no row and has to rely on the model's
// selection. A drag from the directory passes the name of every selected file, in list order and
// not in the order of clicking. Empty text becomes null, so no drag starts.
QMimeData* dlgFileManager::dragData(QTreeWidget* from) {
    syncSelection();
    std::string text;
    if (from == lstvFiles_) {
        std::vector<std::string> names;
        for (int i = 0; i < lstvFiles_->topLevelItemCount(); ++i)
            if (lstvFiles_->topLevelItem(i)->isSelected())
                names.push_back(fromQString(lstvFiles_->topLevelItem(i)->text(0)));
        text = model_->playOrder().StartDragFromDirectory(names);
    } else {
        text = model_->playOrder().StartDragFromPlayOrder();
    }
    return text.empty() ? nullptr : transferData(text);
}

// The file list takes only local files, for upload, and ignores other addresses; play-order
// records dropped on it do nothing. The play-order list takes only records.
void dlgFileManager::dropped(QTreeWidget* on, const QMimeData* data, const QPoint& at, bool shift) {
    if (on == lstvFiles_) {
        // Files from the desktop's file manager come as a list of addresses.
        std::vector<std::string> paths;
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) paths.push_back(fromQString(url.toLocalFile()));
        if (!paths.empty())
            run("dlgFileManager.lstvFiles_OLEDragDrop", [&] { model_->DropFiles(paths); });
        return;
    }
    if (!data->hasFormat(QString::fromLatin1(kPlayOrderMimeType))) {
        // Data of another kind inserts nothing, but a drag the model may have begun is still
        // closed.
        model_->playOrder().EndDrag();
        return;
    }
    const QByteArray bytes = data->data(QString::fromLatin1(kPlayOrderMimeType));
    QTreeWidgetItem* row = lstvPlayorder_->itemAt(QPoint(1, at.y()));
    // The row is turned into a number before the command runs, because refresh() deletes the items
    // and a pointer to one would not survive it. A drop on the second row gives 2, and one below
    // the rows gives 0.
    const int under = row ? lstvPlayorder_->indexOfTopLevelItem(row) + 1 : 0;
    run("dlgFileManager.lstvPlayorder_OLEDragDrop", [&] {
        model_->playOrder().DropOnPlayOrder(
            std::string(bytes.constData(), static_cast<size_t>(bytes.size())), under, shift);
        model_->ShowUsageInfo();
    });
}

// Rebuilds everything shown from the model, keeping nothing from the old rows. Pointers to list
// items are therefore invalid after any call. refreshing_ stays set throughout, so the selection
// changes caused here are not taken for the user's.
void dlgFileManager::refresh() {
    refreshing_ = true;
    const FileManagerModel& m = *model_;
    const auto& s = m.status();
    panel1_->setText(toQString(s.message));
    panel2_->setText(toQString(s.connection));
    panel2_->setPixmap(QPixmap());
    panel2_->setText(QString());
    {
        // Text and picture side by side in panel 2.
        QPixmap pic = connectionPicture(s.on);
        const QString text = toQString(s.connection);
        QPixmap both(pic.width() + 6 + panel2_->fontMetrics().horizontalAdvance(text), 18);
        both.fill(Qt::transparent);
        QPainter p(&both);
        p.drawPixmap(0, 2, pic);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(pic.width() + 6, 0, both.width(), 18), Qt::AlignVCenter, text);
        // Painting has to end before the pixmap is handed to the label.
        p.end();
        panel2_->setPixmap(both);
        // Painted text cannot be read by a screen reader, so the label carries it as its
        // accessible name.
        panel2_->setAccessibleName(text);
    }
    panel3_->setText(toQString(s.displayName));
    panel4_->setText(toQString(s.node));
    lblDirInfo_->setText(toQString(m.lblDirInfo()));
    lblPOInfo_->setText(toQString(m.lblPOInfo()));

    // The views are numbered as the view slots pass them: 0 large icons, 1 small icons, 2 list, 3
    // details. Only 0 uses 32-pixel icons, and only 3 shows the header and the columns after the
    // file name.
    const int view = m.DirectoryView();
    const int iconSize = view == 0 ? 32 : 16;
    lstvFiles_->clear();
    for (const DirRow& r : m.directory()) {
        auto* item = new QTreeWidgetItem(QStringList{
            toQString(r.FileName), toQString(r.time), toQString(r.date), toQString(r.size),
            toQString(r.status), toQString(r.page), toQString(r.lp), toQString(r.offset)});
        item->setIcon(0, fileIcon(r.icon, iconSize));
        lstvFiles_->addTopLevelItem(item);
    }
    // The model's row 3 is Qt's item 2, and 0 selects nothing. Just one row is restored, so a
    // multiple selection shrinks to it after a command.
    if (m.directorySelected() > 0)
        lstvFiles_->setCurrentItem(lstvFiles_->topLevelItem(m.directorySelected() - 1));
    lstvFiles_->setIconSize(QSize(iconSize, iconSize));
    lstvFiles_->setHeaderHidden(view != 3);
    for (int c = 1; c < lstvFiles_->columnCount(); ++c) lstvFiles_->setColumnHidden(c, view != 3);

    lstvPlayorder_->clear();
    for (const PlayOrderRow& r : m.playOrder().rows()) {
        auto* item = new QTreeWidgetItem(QStringList{toQString(r.FileName), toQString(r.delay),
                                                     toQString(r.appear), toQString(r.disappear)});
        item->setIcon(0, fileIcon(r.icon, 16));
        lstvPlayorder_->addTopLevelItem(item);
    }
    if (m.playOrder().selected() > 0) {
        QTreeWidgetItem* row = lstvPlayorder_->topLevelItem(m.playOrder().selected() - 1);
        lstvPlayorder_->setCurrentItem(row);
        // Refilling the list loses its scroll position, so the selected entry is brought back into
        // view.
        lstvPlayorder_->scrollToItem(row);
    }

    const auto& menus = m.menus();
    const auto enable = [this](const char* name, bool on) {
        if (QAction* a = findNamed<QAction>(this, name)) a->setEnabled(on);
    };
    enable("mnuConnectionConnect", menus.connect);
    enable("mnuDisconnect", menus.disconnect);
    // Disabling the menu's own action greys the whole menu in the bar and leaves the states of its
    // entries alone.
    mnuDirOps_->menuAction()->setEnabled(menus.dirOps);
    mnuPlayOrder_->menuAction()->setEnabled(menus.playOrder);
    findNamed<QMenu>(this, "mnuView")->menuAction()->setEnabled(menus.view);
    findNamed<QMenu>(this, "mnuSignOps")->menuAction()->setEnabled(menus.signOps);
    // The position in this array is the view number, so the order must match the numbers passed to
    // SetDirectoryView().
    const char* views[] = {"mnuViewDirLarge", "mnuViewDirSmall", "mnuViewDirList",
                           "mnuViewDirDetails"};
    // setChecked() does not emit triggered, so the view slots are not run again from here.
    for (int i = 0; i < 4; ++i) findNamed<QAction>(this, views[i])->setChecked(i == view);
    refreshing_ = false;
}

// The selection goes to the model before the states are computed, so they can reflect the rows
// selected now. The model does not see the clipboard itself, only whether it holds play-order
// records.
void dlgFileManager::updateMenus() {
    syncSelection();
    const std::string clip = clipboardText();
    model_->UpdateMenuStates(IsPlayOrderText(clip));
    const auto& menus = model_->menus();
    // Each name must belong to an action made in build(), as the result of the lookup is used
    // without a null check.
    for (auto [name, on] :
         {std::pair{"mnuPlayOrderEdit", menus.edit},
          std::pair{"mnuPlayOrderDelete", menus.deleteEntry},
          std::pair{"mnuPlayOrderCut", menus.cut}, std::pair{"mnuPlayOrderCopy", menus.copy},
          std::pair{"mnuPlayOrderPaste", menus.paste},
          std::pair{"mnuPlayOrderClear", menus.clearAll},
          std::pair{"mnuPlayOrderSendNewPO", menus.sendNewPO},
          std::pair{"mnuDirOpsClearDirectory", menus.clearDirectory},
          std::pair{"mnuDispOpsDelete", menus.deleteFile},
          std::pair{"mnuSignOpsClearSign", menus.clearSign},
          std::pair{"mnuSignOpsPlay", menus.restartPlay},
          std::pair{"mnuSignOpsStopPlay", menus.stopPlay},
          std::pair{"mnuDirOpsDownload", menus.download}})
        findNamed<QAction>(this, name)->setEnabled(on);
}

// The model is unloaded first, while the widgets that refresh() writes to still exist.
void dlgFileManager::closeEvent(QCloseEvent* event) {
    run("dlgFileManager.Form_Unload", [this] { model_->Form_Unload(); });
    QDialog::closeEvent(event);
}

void dlgFileManager::connectDisplay() {
    run("dlgFileManager.mnuConnectionConnect_Click",
        [this] { model_->mnuConnectionConnect_Click(); });
}
void dlgFileManager::disconnectDisplay() {
    run("dlgFileManager.mnuDisconnect_Click", [this] { model_->mnuDisconnect_Click(); });
}
void dlgFileManager::upload() {
    run("dlgFileManager.mnuDirOpsUpload_Click", [this] { model_->mnuDirOpsUpload_Click(); });
}
// mnuDispOpsDelete_Click() takes no argument, so the model has to be told the selected file
// beforehand. Uploading or clearing the directory depends on no row and skips this step.
void dlgFileManager::deleteFile() {
    syncSelection();
    run("dlgFileManager.mnuDispOpsDelete_Click", [this] { model_->mnuDispOpsDelete_Click(); });
}
void dlgFileManager::clearDirectory() {
    run("dlgFileManager.mnuDirOpsClearDirectory_Click",
        [this] { model_->mnuDirOpsClearDirectory_Click(); });
}
void dlgFileManager::refreshDirectory() {
    run("dlgFileManager.mnuDirOpsRefresh_Click", [this] { model_->RefreshDirectory(); });
}
// The number passed by each of the four view slots is the one refresh() later uses to choose the
// icon size, the columns and the checked menu entry.
void dlgFileManager::viewLarge() {
    run("dlgFileManager.mnuViewDirLarge_Click", [this] { model_->SetDirectoryView(0); });
}
void dlgFileManager::viewSmall() {
    run("dlgFileManager.mnuViewDirSmall_Click", [this] { model_->SetDirectoryView(1); });
}
void dlgFileManager::viewList() {
    run("dlgFileManager.mnuViewDirList_Click", [this] { model_->SetDirectoryView(2); });
}
void dlgFileManager::viewDetails() {
    run("dlgFileManager.mnuViewDirDetails_Click", [this] { model_->SetDirectoryView(3); });
}

// Also reached by double-clicking an entry. The play-order edits act on playOrder() and not on the
// model directly, so this slot and those for add, delete, paste and clear call ShowUsageInfo()
// themselves, after the change and within the same run().
void dlgFileManager::playOrderEdit() {
    syncSelection();
    run("dlgFileManager.mnuPlayOrderEdit_Click", [this] {
        model_->playOrder().mnuPlayOrderEdit_Click();
        model_->ShowUsageInfo();
    });
}
void dlgFileManager::playOrderAdd() {
    syncSelection();
    run("dlgFileManager.mnuPlayOrderAdd_Click", [this] {
        model_->playOrder().mnuPlayOrderAdd_Click();
        model_->ShowUsageInfo();
    });
}
void dlgFileManager::playOrderDelete() {
    syncSelection();
    run("dlgFileManager.mnuPlayOrderDelete_Click", [this] {
        model_->playOrder().mnuPlayOrderDelete_Click();
        model_->ShowUsageInfo();
    });
}
void dlgFileManager::playOrderCut() { playOrderCopy(); }
void dlgFileManager::playOrderCopy() {
    syncSelection();
    const std::string text = model_->playOrder().mnuPlayOrderCopy_Click();
    // With nothing to copy, the clipboard keeps what it had. Otherwise setMimeData() takes
    // ownership of the new object.
    if (!text.empty()) QGuiApplication::clipboard()->setMimeData(transferData(text));
}
void dlgFileManager::playOrderPaste() {
    syncSelection();
    run("dlgFileManager.mnuPlayOrderPaste_Click", [this] {
        // The clipboard is read at the moment of pasting, not when the menu opened, so its content
        // may have changed in between; without play-order data the text passed is empty.
        model_->playOrder().mnuPlayOrderPaste_Click(clipboardText());
        model_->ShowUsageInfo();
    });
}
void dlgFileManager::playOrderClear() {
    run("dlgFileManager.mnuPlayOrderClear_Click", [this] {
        model_->playOrder().mnuPlayOrderClear_Click();
        model_->ShowUsageInfo();
    });
}
void dlgFileManager::sendPlayOrder() {
    run("dlgFileManager.mnuPlayOrderSendNewPO_Click",
        [this] { model_->mnuPlayOrderSendNewPO_Click(); });
}
void dlgFileManager::stopPlay() {
    run("dlgFileManager.mnuSignOpsStopPlay_Click", [this] { model_->mnuSignOpsStopPlay_Click(); });
}
void dlgFileManager::restartPlay() {
    run("dlgFileManager.mnuSignOpsPlay_Click", [this] { model_->mnuSignOpsPlay_Click(); });
}
void dlgFileManager::clearSign() {
    run("dlgFileManager.mnuSignOpsClearSign_Click",
        [this] { model_->mnuSignOpsClearSign_Click(); });
}
void dlgFileManager::about() {
    plugins::ShowLibraryAbout("nyxFileManagement", "Display File Manager", this);
}

}  // namespace lumi
