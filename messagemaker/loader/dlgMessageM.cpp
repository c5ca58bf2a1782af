/*
 * Builds the wizard window by hand and keeps it in step with the MessageMakerWizard it owns, which
 * holds the pages, the chosen template and the edits. Signals from the controls go through
 * runHandler to a call on logic_, mostly with refresh() handed over as the follow-up that copies
 * the wizard's state back into the widgets. While refresh() writes to the widgets, refreshing_ is
 * set so that the signals this causes are not taken for user input. The first show runs Load and
 * then Activate, and Activate runs again after the details, about and picture windows close.
 */
#include "messagemaker/loader/dlgMessageM.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "controls/nyxTextEntryControls4/nyxTextEntry.h"
#include "core/fonts/classFontMaster.h"
#include "dialogs/choosers/dlgAddNewOpenRecentDisplay.h"
#include "messagemaker/loader/MessageMakerFolders.h"
#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/qt/QImageCanvas.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "pluginhost/nyxPluginMaster.h"
#include "plugins/shared/PluginShared.h"

namespace lumi {

namespace mm {

// The dark panel with the six page nodes; a click asks for a page.
class NavigationTree : public QWidget {
  public:
    // The owner is only called back, not passed to QWidget as the parent. The widget gets its
    // parent when build() adds it to the dialog's layout.
    explicit NavigationTree(dlgMessageM* owner) : owner_(owner) {
        setObjectName("picNavigation");
        setFixedWidth(170);
    }
    void current(int page) {
        page_ = page;
        update();
    }
    // Painting and hit testing both take their places from here, so they can't drift apart. Start
    // and Finish stand at x 12, the pages between them are indented to x 32, and rows are 52
    // pixels apart. Page 3, for example, gives x 32 and y 20 + 2 * 52 = 124.
    QRect box(int page) const {
        return {page == PageStart || page == PageDone ? 12 : 32, 20 + (page - 1) * 52, 14, 14};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // Indexed by page - 1, so the labels must stay in page order with PageStart as number 1.
        static const char* kLabels[] = {"Start",           "Choose Display", "Choose Template",
                                        "Modify Template", "Select Options", "Finish"};
        QPainter p(this);
        p.fillRect(rect(), QColor(0x40, 0x40, 0x40));
        p.setPen(Qt::white);
        // The lines run through the middle of the 14 pixel boxes: 12 + 7 = 19 for the outer column
        // and 32 + 7 = 39 for the indented one. They are drawn first so that the boxes cover them.
        p.drawLine(19, 27, 19, box(PageDone).center().y());
        p.drawLine(39, box(PageDisplay).center().y(), 39, box(PageOptions).center().y());
        for (int page = PageStart; page <= PageDone; ++page) {
            const QRect b = box(page);
            // Only the indented pages need a short branch from the outer line, since Start and
            // Finish sit on it.
            if (page != PageStart && page != PageDone)
                p.drawLine(19, b.center().y(), b.left(), b.center().y());
            p.fillRect(b, page == page_ ? QColor(0, 0xFF, 0) : QColor(0xE0, 0xE0, 0xE0));
            p.drawRect(b);
            p.drawText(b.right() + 8, b.bottom(), QString::fromLatin1(kLabels[page - 1]));
        }
    }
    // A press that hits no node is still passed on, as None, and requestPage() beeps if the wizard
    // turns it down. The loop needs no break: rows are 52 pixels apart and a hit area is at most
    // 18 high, so two pages can't both match.
    void mousePressEvent(QMouseEvent* e) override {
        int asked = None;
        for (int page = PageStart; page <= PageDone; ++page) {
            const QRect b = box(page);
            // The label area reaches from 8 pixels right of the box to the edge of the panel, so a
            // click beside a short word counts too. For Start it begins at x 25 + 8 = 33 and is
            // 170 - 25 - 8 = 137 wide.
            const QRect label(b.right() + 8, b.top() - 2, width() - b.right() - 8, b.height() + 4);
            if (b.adjusted(1, 1, -1, -1).contains(e->pos()) || label.contains(e->pos()))
                asked = page;
        }
        owner_->requestPage(asked);
    }

  private:
    dlgMessageM* owner_;
    int page_ = PageStart;
};

}  // namespace mm

namespace {

// The values are indexes into panels_. There is one more panel than there are pages, because the
// modify page shows the bitmap or the text panel depending on the item.
enum Panel {
    StartPanel,
    DisplayPanel,
    TemplatePanel,
    BitmapPanel,
    TextPanel,
    SavePanel,
    DonePanel
};

// Gives a picture that fits within size and keeps its proportions, so it may be smaller one way: a
// 320 x 100 file asked for at 160 x 64 comes back as 160 x 50. The result is a usable pixmap even
// without a file.
QPixmap pictureOf(const std::string& stored, QSize size) {
    const auto file = findFile(stored);
    QImage img = file ? QImage(QString::fromStdString(file->string())) : QImage();
    if (img.isNull()) {
        img = QImage(size, QImage::Format_RGB32);
        img.fill(Qt::darkGray);
    }
    return QPixmap::fromImage(img.scaled(size, Qt::KeepAspectRatio));
}

}  // namespace

// The wizard gets a callback into this dialog, but cleanText() needs host_, which build() creates
// afterwards. The wizard must therefore not clean text while it is being constructed.
dlgMessageM::dlgMessageM(QWidget* parent)
    : QDialog(parent),
      logic_(std::make_unique<mm::MessageMakerWizard>(
          [this](const std::string& t) { return cleanText(t); })) {
    setObjectName("dlgMessageM");
    setWindowTitle("Message Maker Creator - Wizard v4.0");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    build();
}

dlgMessageM::~dlgMessageM() = default;

void dlgMessageM::build() {
    // The plug-in host is a child of the dialog but in no layout. It is there for cleanText() to
    // call and has nothing to show.
    host_ = named(new nyxPluginMaster(this), "nyxPluginMaster1");
    host_->hide();
    tree_ = new mm::NavigationTree(this);
    panels_ = named(new QStackedWidget, "tabPages");

    auto* start = new QWidget;
    auto* sl = new QVBoxLayout(start);
    auto* welcome = new QLabel(
        "Welcome to the Message Maker!\n\nThis wizard fills a ready-made "
        "message for your display.");
    welcome->setAlignment(Qt::AlignCenter);
    welcome->setWordWrap(true);
    welcome->setStyleSheet("font-size: 16px; font-weight: bold;");
    sl->addWidget(welcome, 1);
    chkSkip_ = named(new QCheckBox("Skip This Screen Next Time"), "chkSkip");
    sl->addWidget(chkSkip_);

    auto* display = new QWidget;
    auto* dl = new QVBoxLayout(display);
    dl->addWidget(new QLabel("Please choose the display to communicate with:"));
    cmdChooseDisplay_ = named(new QPushButton("Choose  Display"), "cmdChooseDisplay");
    dl->addWidget(cmdChooseDisplay_, 0, Qt::AlignLeft);
    dl->addWidget(new QLabel("Display Chosen:"));
    lblDisplayChosen_ = named(new QLabel, "lblDisplayChosen");
    dl->addWidget(lblDisplayChosen_);
    dl->addStretch();

    auto* templ = new QWidget;
    auto* tl = new QGridLayout(templ);
    tl->addWidget(new QLabel("Please choose the template file to work with:"), 0, 0, 1, 2);
    lstTemplates_ = named(new QListWidget, "lstTemplates");
    lstTemplates_->setIconSize(QSize(64, 24));
    tl->addWidget(lstTemplates_, 1, 0, 3, 1);
    cmdChangeDirectory_ = named(new QPushButton("Change Directory..."), "cmdChangeDirectory");
    tl->addWidget(cmdChangeDirectory_, 1, 1);
    lblCurrentTemplate_ = new QLabel("Current Template:");
    tl->addWidget(lblCurrentTemplate_, 2, 1);
    imgTemplate_ = named(new QLabel, "imgTemplate");
    imgTemplate_->setFixedSize(160, 64);
    // Qt delivers mouse events of a list to its viewport and key and focus events to the list
    // itself, so eventFilter() has to be installed on both, besides the picture.
    imgTemplate_->installEventFilter(this);
    lstTemplates_->viewport()->installEventFilter(this);
    lstTemplates_->installEventFilter(this);
    tl->addWidget(imgTemplate_, 3, 1, Qt::AlignTop);
    lblNoTemplates_ = named(new QLabel, "lblNoTemplates");
    lblNoTemplates_->setWordWrap(true);
    lblNoTemplates_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tl->addWidget(lblNoTemplates_, 4, 0, 1, 2);
    tl->setRowStretch(3, 1);

    auto* bitmap = new QWidget;
    auto* bl = new QGridLayout(bitmap);
    cmdChooseBitmap_ = named(new QPushButton("Choose Bitmap Image"), "cmdChooseBitmap");
    optCrop_ = named(new QRadioButton("Crop"), "optCrop");
    optStretch_ = named(new QRadioButton("Stretch"), "optStretch");
    lblScrollingBMP_ = named(new QLabel("Scrolling BMP"), "lblScrollingBMP");
    imgPreview_ = named(new QLabel, "imgPreview");
    imgPreview_->setStyleSheet("background: black;");
    // In crop mode the pixmap can be larger than the label. Anchoring it top left makes the right
    // and bottom parts fall outside.
    imgPreview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPictureSize_ = named(new QLabel("This picture should be:"), "lblPictureSize");
    bl->addWidget(cmdChooseBitmap_, 0, 0);
    bl->addWidget(optCrop_, 1, 0);
    bl->addWidget(optStretch_, 2, 0);
    bl->addWidget(lblScrollingBMP_, 3, 0);
    bl->addWidget(imgPreview_, 0, 1, 4, 1, Qt::AlignLeft | Qt::AlignTop);
    bl->addWidget(lblPictureSize_, 4, 0, 1, 2);
    bl->setColumnStretch(1, 1);

    auto* text = new QWidget;
    auto* xl = new QGridLayout(text);
    xl->addWidget(new QLabel("Please fill in the Text information below!"), 0, 0, 1, 2);
    lblLimit_ = named(new QLabel("Number of letters to enter: up to "), "lblLimit");
    lblTextType_ = named(new QLabel("Text Type:"), "lblTextType");
    imgTextTemplate_ = named(new QLabel, "imgTextTemplate");
    imgTextTemplate_->setFixedSize(160, 48);
    nyxTextEntry1_ = named(new nyxTextEntry, "nyxTextEntry1");
    nyxTextEntry1_->Magnification(2);
    cmdSpecial_ = named(new QPushButton("Special Characters"), "cmdSpecialCharacters");
    lstSpecial_ = named(new QListWidget, "lstSpecial");
    lstSpecial_->setViewMode(QListView::IconMode);
    lstSpecial_->setIconSize(QSize(64, 64));
    lstSpecial_->hide();
    xl->addWidget(lblLimit_, 1, 0);
    xl->addWidget(lblTextType_, 2, 0);
    xl->addWidget(imgTextTemplate_, 1, 1, 2, 1);
    xl->addWidget(nyxTextEntry1_, 3, 0, 1, 2);
    xl->addWidget(cmdSpecial_, 4, 0, Qt::AlignLeft);
    xl->addWidget(lstSpecial_, 5, 0, 1, 2);
    xl->setRowStretch(5, 1);

    auto* save = new QWidget;
    auto* vl = new QGridLayout(save);
    chkAutoName_ = named(new QCheckBox("AutoName the output file!"), "chkAutoName");
    chkAutoName_->setStyleSheet("color: red; font-weight: bold;");
    txtOutputName_ = named(new QLineEdit, "txtOutputName");
    txtOutputName_->setReadOnly(true);
    cmdSaveAs_ = named(new QPushButton("Save As..."), "cmdSaveAs");
    vl->addWidget(chkAutoName_, 0, 0, 1, 2);
    vl->addWidget(txtOutputName_, 1, 0);
    vl->addWidget(cmdSaveAs_, 1, 1);
    vl->setRowStretch(2, 1);

    auto* done = new QWidget;
    auto* nl = new QVBoxLayout(done);
    nl->addWidget(new QLabel("When you click Finsh, Message Maker - Wizard will:"));
    nl->addWidget(new QLabel("- Create and Add your template to the Current frame"));
    lblAutoNameLine_ = named(new QLabel("- AutoName the output files."), "lblAutoNameLine");
    nl->addWidget(lblAutoNameLine_);
    nl->addStretch();

    // The order must match the Panel enum, as refresh() passes those values to setCurrentIndex.
    // Adding a panel also hands its ownership to the stack.
    for (QWidget* w : {start, display, templ, bitmap, text, save, done}) panels_->addWidget(w);

    cmdDetails_ = named(new QPushButton("Details"), "cmdDetails");
    cmdAbout_ = named(new QPushButton("About"), "cmdAbout");
    cmdCancel_ = named(new QPushButton("Cancel"), "cmdCancel");
    cmdBack_ = named(new QPushButton("< &Back"), "cmdBack");
    cmdNext_ = named(new QPushButton("&Next >"), "cmdNext");
    cmdFinish_ = named(new QPushButton("&Finish"), "cmdFinish");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdDetails_);
    buttons->addWidget(cmdAbout_);
    buttons->addStretch();
    for (QPushButton* b : {cmdCancel_, cmdBack_, cmdNext_, cmdFinish_}) buttons->addWidget(b);

    auto* right = new QVBoxLayout;
    right->addWidget(panels_, 1);
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 8, 8);
    main->addWidget(tree_);
    main->addLayout(right, 1);
    setFixedSize(680, 400);

    // Makes a slot that does nothing while refresh() is writing to the widgets. Check boxes need
    // this because toggled is also emitted by setChecked, so a refresh would otherwise call the
    // wizard and start another refresh. where is kept as a bare pointer, so pass string literals.
    auto handler = [this](const char* where, auto body) {
        return [this, where, body] {
            if (refreshing_) return;
            runHandler(where, body, [this] { refresh(); });
        };
    };
    connect(chkSkip_, &QCheckBox::toggled, this, handler("dlgMessageM.chkSkip_Click", [this] {
                logic_->SkipChanged(chkSkip_->isChecked());
            }));
    connect(chkAutoName_, &QCheckBox::toggled, this,
            handler("dlgMessageM.chkAutoName_Click",
                    [this] { logic_->AutoNameChanged(chkAutoName_->isChecked()); }));
    connect(cmdChooseDisplay_, &QPushButton::clicked, this,
            handler("dlgMessageM.cmdChooseDisplay_Click", [this] { chooseDisplay(); }));
    connect(cmdChangeDirectory_, &QPushButton::clicked, this,
            handler("dlgMessageM.cmdChangeDirectory_Click", [this] { changeDirectory(); }));
    // The item the keys (or a press) make current chooses, as a click does.
    connect(lstTemplates_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the list loses its current item, as when it is cleared.
        if (refreshing_ || !item) return;
        // Remembers the item if a mouse button is down, so that the itemClicked that follows on
        // release doesn't choose it a second time. A change made by the keys sets it back to null.
        chosenOnPress_ = QApplication::mouseButtons() != Qt::NoButton ? item : nullptr;
        runHandler(
            "dlgMessageM.lstTemplates_ItemClick",
            [&] { (void)logic_->ChooseTemplate(fromQString(item->data(Qt::UserRole).toString())); },
            [this] { refresh(); });
    });
    // Needed for a click on the item that is already current, which emits no currentItemChanged.
    // After Tab has put the keys on the first item without choosing it, for instance, clicking
    // that item chooses it here.
    connect(lstTemplates_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The remembered pointer is only compared, not followed, so it does no harm if the list
        // was rebuilt since the press. Resetting it lets a later click on the same item choose
        // again.
        const bool chosen = item == chosenOnPress_;
        chosenOnPress_ = nullptr;
        if (chosen) return;  // its press chose it
        runHandler(
            "dlgMessageM.lstTemplates_ItemClick",
            [&] { (void)logic_->ChooseTemplate(fromQString(item->data(Qt::UserRole).toString())); },
            [this] { refresh(); });
    });
    connect(lstTemplates_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        runHandler(
            "dlgMessageM.lstTemplates_DblClick",
            [&] {
                logic_->TemplateDoubleClick(item ? fromQString(item->data(Qt::UserRole).toString())
                                                 : std::string());
            },
            [this] { refresh(); });
    });
    connect(cmdChooseBitmap_, &QPushButton::clicked, this,
            handler("dlgMessageM.cmdChooseBitmap_Click", [this] { chooseBitmap(); }));
    connect(optCrop_, &QRadioButton::clicked, this,
            handler("dlgMessageM.optCrop_Click", [this] { logic_->CropChosen(true); }));
    connect(optStretch_, &QRadioButton::clicked, this,
            handler("dlgMessageM.optStretch_Click", [this] { logic_->CropChosen(false); }));
    // No refresh is handed over here, so the entry isn't set up anew while the user is typing in
    // it. A key also closes the list of special characters.
    connect(nyxTextEntry1_, &nyxTextEntry::KeyUp, this, [this](int16_t&, int16_t&) {
        runHandler("dlgMessageM.nyxTextEntry1_KeyUp",
                   [this] { logic_->TextEdited(nyxTextEntry1_->Text()); });
        lstSpecial_->hide();
    });
    connect(cmdSpecial_, &QPushButton::clicked, this, [this] { lstSpecial_->setVisible(true); });
    connect(lstSpecial_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The item's UserRole holds the character code that refresh() stored, and the cast turns
        // it into one byte: code 200 becomes 0xC8. Picking from the list is no key press in the
        // entry, so the new text is reported to the wizard here.
        runHandler("dlgMessageM.lstSpecial_Click", [&] {
            nyxTextEntry1_->SelText(
                std::string(1, static_cast<char>(item->data(Qt::UserRole).toInt())));
            lstSpecial_->hide();
            logic_->TextEdited(nyxTextEntry1_->Text());
        });
    });
    connect(cmdSaveAs_, &QPushButton::clicked, this,
            handler("dlgMessageM.cmdSaveAs_Click", [this] { saveAs(); }));
    connect(cmdDetails_, &QPushButton::clicked, this, [this] {
        QStringList rows;
        // Frames are counted from 1, so the loop includes TotalFrames itself.
        for (int16_t i = 1; i <= logic_->frames().TotalFrames(); ++i)
            rows << toQString(logic_->frames().GetFrame(i)->GetDisplayableDescription());
        dlgTemplateOverview overview(rows, this);
        overview.exec();
        reactivate();
    });
    connect(cmdAbout_, &QPushButton::clicked, this, [this] {
        plugins::ShowLibraryAbout("Message Maker", "To edit pre-formatted messages", this);
        reactivate();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBack_, &QPushButton::clicked, this,
            handler("dlgMessageM.cmdBack_Click", [this] { logic_->Back(); }));
    connect(cmdNext_, &QPushButton::clicked, this,
            handler("dlgMessageM.cmdNext_Click", [this] { logic_->Next(); }));
    // Has no refresh step because finish() ends by closing the dialog.
    connect(cmdFinish_, &QPushButton::clicked, this,
            [this] { runHandler("dlgMessageM.cmdFinish_Click", [this] { finish(); }); });
}

void dlgMessageM::SetDispInfo(DisplayDatabaseClass* sDispInfo) { logic_->SetDispInfo(sDispInfo); }

void dlgMessageM::SetCMDFile(const std::string& sCMDFile) { logic_->SetCMDFile(sCMDFile); }

// A refused request only beeps. The refresh is handed over either way, so the tree marks whatever
// page the wizard is really on.
void dlgMessageM::requestPage(int page) {
    runHandler(
        "dlgMessageM.picNavigation_MouseDown",
        [&] {
            if (!logic_->RequestPage(page)) QApplication::beep();
        },
        [this] { refresh(); });
}

// Qt sends a show event each time the dialog is shown again, but loading must happen once.
// activated_ is set before the handlers run, so a show event that arrives during them can't start
// a second load. Only the second step refreshes, when both Load and Activate have had their turn.
void dlgMessageM::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        runHandler("dlgMessageM.Form_Load", [this] { logic_->Load(); });
        runHandler(
            "dlgMessageM.Form_Activate", [this] { logic_->Activate(); }, [this] { refresh(); });
    }
}

// The template's commands, one row each; "Close" is the default and cancel
// button.
dlgTemplateOverview::dlgTemplateOverview(const QStringList& rows, QWidget* parent)
    : QDialog(parent) {
    setObjectName("dlgTemplateOverview");
    setWindowTitle("Template Overview");
    auto* l = new QVBoxLayout(this);
    auto* list = named(new QTreeWidget, "lstCommands");
    list->setHeaderLabels({"Command Descriptions"});
    list->setRootIsDecorated(false);
    for (const QString& row : rows) list->addTopLevelItem(new QTreeWidgetItem(QStringList{row}));
    l->addWidget(list);
    auto* close = named(new QPushButton("Close"), "cmdClose");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(close);
}

// Scaling without a mode ignores proportions, so the picture fills the window. A 160 x 64 template
// picture arrives from pictureOf() as 500 x 200 and is drawn here as 500 x 300.
dlgShowTemplatePicture::dlgShowTemplatePicture(const QPixmap& picture, QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint) {
    setObjectName("dlgShowTemplatePicture");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* image = new QLabel;
    image->setPixmap(picture.scaled(500, 300));
    l->addWidget(image);
    setFixedSize(500, 300);
}

void dlgShowTemplatePicture::mousePressEvent(QMouseEvent*) { accept(); }

// Handles the input that the controls have no fitting signal for. Returning true ends the event
// here; whatever falls through goes to QDialog and then on to the watched widget.
bool dlgMessageM::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgTemplate_ && event->type() == QEvent::MouseButtonPress &&
        !logic_->state().templatePath.empty()) {
        dlgShowTemplatePicture big(pictureOf(logic_->state().templatePicture, {500, 300}), this);
        big.exec();
        reactivate();
        return true;
    }
    // Focus gained with the mouse is left out, because that press makes an item current by itself
    // and should choose it.
    if (watched == lstTemplates_ && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason &&
        !lstTemplates_->currentItem() && lstTemplates_->count() > 0) {
        // Arriving by Tab chooses nothing: the first item only takes the
        // keys' place (the list would make it current, and so chosen).
        refreshing_ = true;
        // NoUpdate moves the current item without selecting it, and refreshing_ makes the
        // currentItemChanged handler return at once. The event is not consumed, so the list still
        // does its own focus handling.
        lstTemplates_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        refreshing_ = false;
    }
    if (watched == lstTemplates_ && event->type() == QEvent::KeyPress) {
        // Space or Enter on the item the keys stand on chooses it.
        const int key = static_cast<QKeyEvent*>(event)->key();
        QListWidgetItem* item = lstTemplates_->currentItem();
        // The comparison with templatePath keeps a template that is already chosen from being
        // chosen again.
        if (item && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            fromQString(item->data(Qt::UserRole).toString()) != logic_->state().templatePath) {
            // The item is already current, so this only makes the selection visible and emits no
            // currentItemChanged. That is why the choice is made by a direct call below.
            lstTemplates_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
            runHandler(
                "dlgMessageM.lstTemplates_ItemClick",
                [&] {
                    (void)logic_->ChooseTemplate(fromQString(item->data(Qt::UserRole).toString()));
                },
                [this] { refresh(); });
            // Space is used up by the choice, while Enter goes on to the normal key handling.
            if (key == Qt::Key_Space) return true;
        }
    }
    // A double click off every item has no item signal of its own.
    if (watched == lstTemplates_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        !lstTemplates_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        runHandler(
            "dlgMessageM.lstTemplates_DblClick", [this] { logic_->TemplateDoubleClick({}); },
            [this] { refresh(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void dlgMessageM::reactivate() {
    // Returning from a window of this library runs the activation rules again.
    runHandler(
        "dlgMessageM.Form_Activate", [this] { logic_->Activate(); }, [this] { refresh(); });
}

// Passes the text through the word checker plug-in. param takes the text in and brings the result
// back, so a call that leaves it alone returns the text unchanged.
std::string dlgMessageM::cleanText(const std::string& text) {
    std::string method = "CleanCMD", param = text, second;
    bool status = false;
    host_->ExecutePlugInMethod("nyxBadWordCheckerPLG.nyxBadWordChecker", method, param, second,
                               status);
    return param;
}

// The display changes only if the chooser has a name and was not cancelled. Otherwise the current
// page is shown again.
void dlgMessageM::chooseDisplay() {
    clsFrm_NewOpenDisp chooser;
    chooser.Show(1);
    if (!chooser.ChosenDisplayName().empty() && !chooser.Cancelled())
        logic_->DisplayChosen(chooser.ChosenDisplayName());
    else
        logic_->ShowPage(logic_->state().page);
}

// The result is passed on without a check here, so ChangeDirectory has to cope with a folder
// dialog that was left without a choice.
void dlgMessageM::changeDirectory() {
    clsSpecialFolder folder;
    folder.DlgCaption = "Choose Template File Location";
    folder.StartPath = logic_->state().listedFolder;
    logic_->ChangeDirectory(folder.GetDirectory(this));
}

// The title tells the user the size wanted, so an item of 64 by 16 ends in "64Wx16H". The start
// folder depends on the display's type and colors as well as that size. Leaving the dialog without
// a file changes nothing.
void dlgMessageM::chooseBitmap() {
    const auto& v = logic_->state().bitmap;
    FileDialogRequest r;
    r.title = "Please choose a picture that is: " + std::to_string(v.width) + "Wx" +
              std::to_string(v.height) + "H";
    r.filter = "Windows Image (*.BMP;*.JPG)|*.BMP;*.JPG|Windows BMP File(*.BMP)|*.BMP";
    r.initialDir =
        mm::ClipartFolder(logic_->displayType(), logic_->displayColors(), v.width, v.height);
    r.fileName = v.picturePath;
    if (const auto file = ShowFileDialog(this, r)) logic_->PictureChosen(*file);
}

// Offers the present output name as the starting point and reports a new one only if a file was
// chosen.
void dlgMessageM::saveAs() {
    FileDialogRequest r;
    r.filter = "Message Maker Template (*.cmd)|*.CMD";
    r.fileName = logic_->state().outputName;
    if (const auto file = ShowFileDialog(this, r)) logic_->SaveAsChosen(*file);
}

// Hands the wizard the entry's latest text before it builds the output, but only for a text item
// the user has edited. The dialog then closes as accepted whatever Finish() returns.
void dlgMessageM::finish() {
    if (logic_->state().itemKind == 1 && logic_->state().edited)
        logic_->TextEdited(nyxTextEntry1_->Text());
    (void)logic_->Finish();
    accept();
}

// Copies the wizard's state into the widgets and takes nothing back from them. It runs after
// nearly every action, so it must be harmless to repeat. Don't return early from it: refreshing_
// would stay set and the controls would stop responding.
void dlgMessageM::refresh() {
    refreshing_ = true;
    const auto& s = logic_->state();
    tree_->current(s.page);
    int panel = StartPanel;
    switch (s.page) {
        case mm::PageDisplay:
            panel = DisplayPanel;
            break;
        case mm::PageTemplate:
            panel = TemplatePanel;
            break;
        case mm::PageModify:
            // Kind 1 is a text item and kind 2 a bitmap. With any other kind the modify page goes
            // on showing the template panel.
            panel = s.itemKind == 1 ? TextPanel : s.itemKind == 2 ? BitmapPanel : TemplatePanel;
            break;
        case mm::PageOptions:
            panel = SavePanel;
            break;
        case mm::PageDone:
            panel = DonePanel;
            break;
        default:
            break;
    }
    panels_->setCurrentIndex(panel);
    chkSkip_->setChecked(s.skipChecked);
    lblDisplayChosen_->setText(toQString(s.displayLabel));
    cmdChangeDirectory_->setVisible(s.changeDirectoryVisible);
    lblNoTemplates_->setText(toQString(s.templateHint));
    lblNoTemplates_->setVisible(!s.templateHint.empty());
    // Another display may list as many templates: the names decide.
    bool sameList = lstTemplates_->count() == static_cast<int>(s.templates.size());
    for (int i = 0; sameList && i < lstTemplates_->count(); ++i)
        sameList = lstTemplates_->item(i)->data(Qt::UserRole).toString() ==
                   toQString(s.templates[static_cast<size_t>(i)]);
    if (!sameList) {
        // Clearing can emit currentItemChanged with a null item; the handler ignores it.
        lstTemplates_->clear();
        for (const auto& t : s.templates) {
            // The file name tells the items apart in the list's width; the
            // path is the tooltip.
            auto* item =
                new QListWidgetItem(QIcon(pictureOf(mm::ReplaceLastThree(t, "BMP"), {64, 24})),
                                    toQString(GetFileNameFromString(t)));
            item->setToolTip(toQString(t));
            // The full path stored here is what the click and key handlers pass to the wizard and
            // what the comparison above reads. The visible text is just the file name and would
            // not be enough.
            item->setData(Qt::UserRole, toQString(t));
            lstTemplates_->addItem(item);
        }
    }
    imgTemplate_->setPixmap(s.templatePath.empty() ? QPixmap()
                                                   : pictureOf(s.templatePicture, {160, 64}));
    imgTextTemplate_->setPixmap(s.templatePath.empty() ? QPixmap()
                                                       : pictureOf(s.templatePicture, {160, 48}));
    cmdDetails_->setEnabled(s.detailsEnabled);
    if (s.itemKind == 2) {
        const auto& v = s.bitmap;
        optCrop_->setEnabled(!v.scroll);
        optStretch_->setEnabled(!v.scroll);
        // Qt won't let the checked button of an exclusive group be unchecked directly. Exclusivity
        // is lifted so that both buttons can follow the state, even when neither is to be set, and
        // is then restored for the user's clicks.
        optCrop_->setAutoExclusive(false);
        optStretch_->setAutoExclusive(false);
        optCrop_->setChecked(v.crop);
        optStretch_->setChecked(v.stretch);
        optCrop_->setAutoExclusive(true);
        optStretch_->setAutoExclusive(true);
        lblScrollingBMP_->setVisible(v.scroll);
        // The state's box measures are 15 times the pixel size, so a boxWidth of 4800 gives 320
        // pixels.
        const QSize box(v.boxWidth / 15, v.boxHeight / 15);
        imgPreview_->setFixedSize(box);
        // Cropping is previewed with the untouched source picture, other modes with the prepared
        // one.
        const QImage& src = v.crop ? logic_->sourcePicture() : logic_->preparedPicture();
        QSize shown = box;
        // Scales the source so that the item's own size would just fill the box. With a 64 x 16
        // item and a 320 x 80 box, a 100 x 16 picture becomes 500 x 80, and the label shows its
        // left 320 pixels. The check on width and height also prevents a division by zero.
        if (v.crop && v.width > 0 && v.height > 0)
            shown =
                QSize(src.width() * box.width() / v.width, src.height() * box.height() / v.height);
        imgPreview_->setPixmap(src.isNull() ? QPixmap() : QPixmap::fromImage(src.scaled(shown)));
        lblPictureSize_->setText(toQString(v.sizeLabel));
    } else if (s.itemKind == 1) {
        const auto& v = s.text;
        nyxTextEntry1_->Alignment(v.alignment);
        nyxTextEntry1_->UseNewFont(v.useNewFont);
        nyxTextEntry1_->AutoLimitLength(v.autoLimit);
        // Numbers from 12 up stand for a font given by customFont, lower ones for a font known by
        // its number. The special characters below follow the same split, so change both together.
        if (v.fontNum >= 12) nyxTextEntry1_->CustomFont(v.customFont);
        nyxTextEntry1_->FontNum(v.fontNum);
        nyxTextEntry1_->DisplayWidth(v.displayWidth);
        // Once the user has edited the item, the entry holds the newer text and must not be
        // overwritten by the state's.
        if (!s.edited) nyxTextEntry1_->Text(v.text);
        lblLimit_->setText(toQString(v.limitLabel));
        // An empty label leaves the previous wording in place.
        if (!v.typeLabel.empty()) lblTextType_->setText(toQString(v.typeLabel));
        nyxTextEntry1_->RefreshMe();
    }
    cmdSpecial_->setVisible(!s.specialChars.empty());
    if (s.specialChars.empty()) lstSpecial_->hide();
    // The list is filled again on each refresh because its pictures depend on the font. If it was
    // open and there are still characters to offer, it stays open.
    lstSpecial_->clear();
    if (!s.specialChars.empty()) {
        classFontMaster fm;
        fm.UseNewFont(logic_->useNew16x16());
        if (s.text.fontNum < 12) {
            fm.LoadFontByNum(s.text.fontNum);
        } else {
            // The state is const here, so LoadFont is given a local copy of the path.
            std::string path = s.text.customFont;
            (void)fm.LoadFont(path);
        }
        for (int code : s.specialChars) {
            auto* item =
                new QListWidgetItem(QIcon(QPixmap::fromImage(mm::SpecialCharPicture(fm, code))),
                                    toQString(std::string(1, static_cast<char>(code))));
            item->setData(Qt::UserRole, code);
            lstSpecial_->addItem(item);
        }
    }
    chkAutoName_->setChecked(s.autoName);
    txtOutputName_->setText(toQString(s.outputName));
    txtOutputName_->setEnabled(!s.autoName);
    cmdSaveAs_->setEnabled(!s.autoName);
    lblAutoNameLine_->setVisible(s.autoName);
    cmdBack_->setEnabled(logic_->BackEnabled());
    cmdNext_->setEnabled(logic_->NextEnabled());
    cmdFinish_->setEnabled(logic_->FinishEnabled());
    // The order matters: where both buttons are enabled on the last two pages, Finish takes the
    // default over from Next and so answers the Enter key.
    if (cmdNext_->isEnabled()) cmdNext_->setDefault(true);
    if (cmdFinish_->isEnabled() && (s.page == mm::PageOptions || s.page == mm::PageDone))
        cmdFinish_->setDefault(true);
    // Comes after all the updates above because it asks which buttons are enabled and visible.
    placeFocus(panel);
    refreshing_ = false;
}

// Moves the focus only when the page, the panel or the current item has changed since the last
// time. Ticking a check box refreshes the window but keeps the focus there, while going from one
// text item to the next places it anew. The starting value of -1 matches no page, so the first
// refresh does place it.
void dlgMessageM::placeFocus(int panel) {
    const auto& s = logic_->state();
    const std::tuple<int, int, int> now{s.page, panel, s.currentItem};
    if (now == focusedFor_) return;  // the user's own place on a page stays
    focusedFor_ = now;
    if (panel == TextPanel) {
        // Typing replaces the item's text.
        nyxTextEntry1_->setFocus(Qt::OtherFocusReason);
        // Start 0 with the full length selects the whole text.
        nyxTextEntry1_->SelStart(0);
        nyxTextEntry1_->SelLength(static_cast<int16_t>(nyxTextEntry1_->Text().size()));
        nyxTextEntry1_->RefreshMe();
        return;
    }
    if (panel == BitmapPanel) {
        cmdChooseBitmap_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Until a display is chosen, the button that chooses one is the useful place to start.
    if (s.page == mm::PageDisplay && s.chosenDisplay.empty()) {
        cmdChooseDisplay_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a chosen template the focus goes to the folder button if it is shown, and otherwise
    // stays where it is. Next is not tried in this case.
    if (s.page == mm::PageTemplate && s.templatePath.empty()) {
        if (cmdChangeDirectory_->isVisibleTo(this))
            cmdChangeDirectory_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // If neither button is enabled, the focus is left alone.
    if ((s.page == mm::PageOptions || s.page == mm::PageDone) && cmdFinish_->isEnabled())
        cmdFinish_->setFocus(Qt::OtherFocusReason);
    else if (cmdNext_->isEnabled())
        cmdNext_->setFocus(Qt::OtherFocusReason);
}

}  // namespace lumi
