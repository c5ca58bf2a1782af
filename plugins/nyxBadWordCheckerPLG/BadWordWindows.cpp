/*
 * Puts the word list in front of the user and runs it over a playfile. The process-playfile window
 * reads the list from file and lends it, with the playfile and the host document, to the scan
 * window, which starts by itself once shown. Its menu leads through the password prompt to the
 * word-list window, which edits a list of its own and saves it on closing. The two sides share no
 * list in memory: an edit reaches a scan through the file.
 */
#include "plugins/nyxBadWordCheckerPLG/BadWordWindows.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "core/playfile/FrameInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/WindowKit.h"
#include "pluginhost/dlgChangePwd.h"
#include "pluginhost/users/PluginPassword.h"
#include "plugins/nyxBadWordCheckerPLG/BadWordScan.h"
#include "plugins/shared/PluginShared.h"

namespace lumi::badword {

namespace {

// Lets the windows paint during a long scan without taking the user's input.
void paintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The parent owns the button, so callers keep the pointer only when they need it later. The
// caption is read as Latin-1.
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

}  // namespace

// ---- scan window ------------------------------------------------------------

dlgBadWordStripper::dlgBadWordStripper(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgBadWordStripper"));
    setWindowTitle(QStringLiteral("Bad Word Exception Verification"));
    // No control box: a scan cannot be stopped.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    lblInformation_ =
        named(new QLabel(QStringLiteral("Scanning playfile for restricted words."), this),
              "lblInformation");
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(15.75);
    font.setBold(true);
    lblInformation_->setFont(font);
    lblInformation_->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblInformation_);
    setFixedSize(480, 90);
}

// Needs obPFile and obBadWords set beforehand; both are only borrowed and must outlive the scan.
// The work runs inside this call and returns when the last line is done.
void dlgBadWordStripper::StripWords() {
    // Reset before the check, so a call without a playfile or a list reports 0 and not an earlier
    // count.
    iTotalBadWords = 0;
    if (!obPFile || !obBadWords) return;
    StripHooks hooks;
    hooks.status = [this](const std::string& text) {
        lblInformation_->setText(toQString(text));
        // The scan holds the event loop, so the new text is painted at once and does not wait for
        // a later paint event.
        lblInformation_->repaint();
    };
    hooks.setDirty = [this](int16_t frame) {
        // Checked for each report because the QPointer turns null if the document is destroyed,
        // and events are still handled between words.
        if (!hostDocument) return;
        QVariantList args{QVariant::fromValue<int16_t>(frame)};
        (void)com::CallByName(hostDocument, u"setdirty", args);
    };
    // Called during the scan to keep the windows painted. User input is held back until normal
    // event handling resumes, so no click can start something else halfway through.
    hooks.idle = paintPending;
    // The qualifier is needed: inside this class the plain name means the member function, which
    // takes no arguments.
    const int hits = lumi::StripWords(*obPFile, *obBadWords, hooks);
    // The count is capped before it is narrowed: 40000 hits become 32767, where a bare cast would
    // give -25536.
    iTotalBadWords = static_cast<int16_t>(std::min(hits, 32767));
}

// Works on the caller's string in place. Without a list the string stays as it is, and
// iTotalBadWords is not touched in either case.
void dlgBadWordStripper::StripCMDWords(std::string& sTemp) {
    if (obBadWords) sTemp = lumi::StripCMDWords(sTemp, *obBadWords, paintPending);
}

void dlgBadWordStripper::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterForm(*this);
    // A window can get more than one show event, and the flag keeps the scan to a single run.
    if (!started_) {
        started_ = true;
        // The zero timer starts the scan from the event loop after this handler has returned, so
        // the showing of the window is not held up by it.
        QTimer::singleShot(0, this, [this] {
            runHandler("dlgBadWordStripper.Form_Activate", [this] { scanOnce(); });
        });
    }
}

// Runs the whole scan and leaves the result on the label. Closing is left to a timer, so exec() in
// cmdScan_Click returns about half a second after the count appears.
void dlgBadWordStripper::scanOnce() {
    lblInformation_->setText(QStringLiteral("Beginning scan"));
    StripWords();
    lblInformation_->setText(QStringLiteral("Scan Complete. Total words restricted: ") +
                             QString::number(iTotalBadWords));
    QTimer::singleShot(500, this, [this] { accept(); });
}

// ---- process-playfile window ------------------------------------------------

dlgPluginAccess::dlgPluginAccess(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgPluginAccess"));
    setWindowTitle(QStringLiteral("Bad/Restricted Word Access"));
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* tools = menu->addMenu(QStringLiteral("&Tools"));
    QAction* panel = tools->addAction(QStringLiteral("&Access Control Panel"));
    panel->setObjectName(QStringLiteral("mnuAccessControlPanel"));
    panel->setShortcut(QKeySequence(Qt::Key_F12));
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    // A QDialog has no menu bar of its own; the layout keeps this one above its other contents.
    layout->setMenuBar(menu);
    auto* scan = button(this, "cmdScan", "Scan Current Playfile for Bad/Restricted Words");
    scan->setMinimumSize(360, 70);
    layout->addWidget(scan);
    connect(scan, &QPushButton::clicked, this,
            [this] { runHandler("dlgPluginAccess.cmdScan_Click", [this] { cmdScan_Click(); }); });
    connect(panel, &QAction::triggered, this, [this] {
        runHandler("dlgPluginAccess.mnuAccessControlPanel_Click",
                   [this] { mnuAccessControlPanel_Click(); });
    });
    connect(about, &QAction::triggered, this, [this] {
        runHandler("dlgPluginAccess.mnuAbout_Click",
                   [this] { plugins::ShowLibraryAbout(kLibraryTitle, kDescription, this); });
    });
}

// Reads the list from file for every scan, so words saved by the word-list window a moment ago are
// included.
void dlgPluginAccess::cmdScan_Click() {
    clsBadWordLibrary words;
    words.ReadFile();
    // The button scans whether the switch is on or not.
    dlgBadWordStripper scan(this);
    scan.obPFile = obPFile;
    scan.obBadWords = &words;
    scan.hostDocument = hostDocument;
    // exec() blocks until the scan window has closed, which keeps the local `words` alive for as
    // long as the scan points to it.
    scan.exec();
    // One scan ends the visit: this window closes as well, whatever the count was.
    accept();
}

// The word-list window is built only after a successful login, because its constructor already
// reads the list and asks the consent question. A cancelled login changes nothing.
void dlgPluginAccess::mnuAccessControlPanel_Click() {
    frmLogin login(this);
    login.exec();
    if (!login.LoginSucceeded) return;
    dlgBadWordInterface panel(this);
    panel.exec();
}

// ---- word-list window -------------------------------------------------------

dlgBadWordInterface::dlgBadWordInterface(QWidget* parent)
    : QDialog(parent), library_(std::make_unique<clsBadWordLibrary>()) {
    setObjectName(QStringLiteral("dlgBadWordInterface"));
    setWindowTitle(QStringLiteral("Bad Word Checker Control Panel"));
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* tools = menu->addMenu(QStringLiteral("&Tools"));
    QAction* quick = tools->addAction(QStringLiteral("&Quick Add Words"));
    quick->setObjectName(QStringLiteral("mnuQuickAdd"));
    quick->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    layout->setMenuBar(menu);

    layout->addWidget(named(new QLabel(QStringLiteral("\\/\\/\\/\\/Bad Words:\\/\\/\\/\\/"), this),
                            "lblBadWords"),
                      0, Qt::AlignHCenter);
    lstRestrictedWords_ = named(new QListWidget(this), "lstRestrictedWords");
    // With sorting on, an added item takes its alphabetical place, so a row number in this box
    // says nothing about a word's position in the library.
    lstRestrictedWords_->setSortingEnabled(true);
    lstRestrictedWords_->setMinimumSize(300, 220);
    layout->addWidget(lstRestrictedWords_);
    auto* row = new QHBoxLayout;
    auto* add = button(this, "cmdAdd", "Add New Word");
    auto* remove = button(this, "cmdRemove", "Remove");
    auto* doneButton = button(this, "cmdDone", "&Done");
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    row->addWidget(doneButton);
    layout->addLayout(row);
    chkForceCheck_ = named(
        new QCheckBox(
            QStringLiteral("Always forcefully remove bad words from playfiles at transmission."),
            this),
        "chkForceCheck");
    layout->addWidget(chkForceCheck_);

    connect(add, &QPushButton::clicked, this,
            [this] { runHandler("dlgBadWordInterface.cmdAdd_Click", [this] { cmdAdd_Click(); }); });
    connect(remove, &QPushButton::clicked, this, [this] {
        runHandler("dlgBadWordInterface.cmdRemove_Click", [this] { cmdRemove_Click(); });
    });
    // Closing a visible dialog goes through reject() to done(), and done() is where the list is
    // saved.
    connect(doneButton, &QPushButton::clicked, this, [this] { close(); });
    // Changes the switch in memory only; it reaches the file with the save in done(). The clicked
    // signal is used because it does not fire for setChecked(), so showing the loaded state below
    // does not write it back to the library.
    connect(chkForceCheck_, &QCheckBox::clicked, this, [this](bool on) { library_->Enabled(on); });
    connect(quick, &QAction::triggered, this, [this] {
        runHandler("dlgBadWordInterface.mnuQuickAdd_Click", [this] { mnuQuickAdd_Click(); });
    });
    connect(about, &QAction::triggered, this, [this] {
        runHandler("dlgBadWordInterface.mnuAbout_Click",
                   [this] { plugins::ShowLibraryAbout(kLibraryTitle, kDescription, this); });
    });

    library_->ReadFile();
    FillWordList();
    // Asked in the constructor, before the window and its words can be seen. After a No the check
    // box keeps its default, but the library still holds the switch it loaded.
    consented_ = MsgBox(
                     "This screen may contain words or phrases that could offend you. Do you "
                     "consent to viewing this screen?",
                     vbYesNo, "Bad Word Dictionary Warning") == vbYes;
    if (consented_) chkForceCheck_->setChecked(library_->Enabled());
}

void dlgBadWordInterface::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A refusal closes the window from the event loop, since it is still in the middle of being
    // shown here.
    if (!consented_) QTimer::singleShot(0, this, [this] { close(); });
}

void dlgBadWordInterface::FillWordList() {
    lstRestrictedWords_->clear();
    for (const std::string& w : library_->words()) lstRestrictedWords_->addItem(toQString(w));
}

// Shared by the single add and the quick add. The library gets the word first, and the list box
// follows only if the library took it, so the two stay in step. An empty word is dropped without a
// message.
void dlgBadWordInterface::AddWordToList(const std::string& word) {
    if (word.empty()) return;
    const int16_t before = library_->TotalWords();
    library_->AddWord(word);
    // An unchanged count is how a refused word is noticed.
    if (library_->TotalWords() == before) {
        MsgBox("A restricted word cannot hold a double quote.", vbOKOnly, kLibraryTitle);
        return;
    }
    lstRestrictedWords_->addItem(toQString(word));
}

void dlgBadWordInterface::cmdAdd_Click() {
    AddWordToList(InputBox("Please enter the Bad Word to exclude", "Bad Word Addition"));
}

void dlgBadWordInterface::cmdRemove_Click() {
    QListWidgetItem* item = lstRestrictedWords_->currentItem();
    // An item can be current without being selected, for instance after its selection was cleared,
    // and such an item must not be removed.
    if (!item || !item->isSelected()) return;
    const std::string word = fromQString(item->text());
    if (MsgBox("Are you sure you want to remove the word: " + word, vbYesNo | vbInformation,
               kLibraryTitle) != vbYes) {
        return;
    }
    library_->RemoveWord(word);
    // takeItem() hands the item over to the caller, so it has to be deleted here. The word was
    // copied out earlier and does not depend on it.
    delete lstRestrictedWords_->takeItem(lstRestrictedWords_->row(item));
}

void dlgBadWordInterface::mnuQuickAdd_Click() {
    dlgQuickEdit quick(this);
    quick.exec();
    // The flag decides, not the result of exec(). It starts as true, so leaving with Escape counts
    // as a cancel too.
    if (quick.bCancelled) return;
    const std::string text = fromQString(quick.words());
    if (text.empty()) return;
    int added = 0;
    // Line ends are brought down to a single '\n' before splitting. "foo\r\n\r\nbar" becomes
    // "foo", an empty piece and "bar"; the empty one is skipped and two words go on. The pieces
    // are copies, so the trim below can alter them.
    for (std::string piece : split(replaceAll(text, "\r\n", "\n"), '\n')) {
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        if (piece.empty()) continue;
        AddWordToList(piece);
        ++added;
    }
    MsgBox("Total words added: " + std::to_string(added), vbOKOnly);
}

// Done, the title bar's close button and Escape all end here, which makes it the one place for
// saving. The flag prevents a second save if the dialog is finished again.
void dlgBadWordInterface::done(int result) {
    if (!saved_) {
        saved_ = true;
        (void)library_->SaveFile();
    }
    QDialog::done(result);
}

// ---- quick add --------------------------------------------------------------

dlgQuickEdit::dlgQuickEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgQuickEdit"));
    setWindowTitle(QStringLiteral("QuickEdit Bad Words"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = named(
        new QLabel(QStringLiteral("Enter the words to add to the list, seperate by pressing the "
                                  "Enter key:"),
                   this),
        "lblInfo");
    label->setWordWrap(true);
    layout->addWidget(label);
    rtxtBadWords_ = named(new QTextEdit(this), "rtxtBadWords");
    // Formatted text pasted from elsewhere arrives as plain characters, which is all the word list
    // can use.
    rtxtBadWords_->setAcceptRichText(false);
    rtxtBadWords_->setMinimumSize(320, 180);
    layout->addWidget(rtxtBadWords_);
    auto* row = new QHBoxLayout;
    auto* add = button(this, "cmdAdd", "Add Words");
    cmdCancel_ = button(this, "cmdCancel", "Cancel");
    row->addStretch();
    row->addWidget(add);
    row->addWidget(cmdCancel_);
    layout->addLayout(row);
    cmdCancel_->setMouseTracking(true);
    // Sends the button's events through eventFilter() first, so its mouse moves can be watched
    // without a subclass.
    cmdCancel_->installEventFilter(this);
    connect(add, &QPushButton::clicked, this, [this] {
        // Set before the dialog closes, because mnuQuickAdd_Click reads this flag once exec() has
        // returned.
        bCancelled = false;
        hide();
        accept();
    });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        bCancelled = true;
        hide();
        reject();
    });
}

QString dlgQuickEdit::words() const { return rtxtBadWords_->toPlainText(); }

// Changes the Cancel caption when the mouse moves over the button with a mouse button held down.
// The event is passed on to the base class, so pressing and releasing work as usual. The new
// caption stays until the dialog is gone.
bool dlgQuickEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cmdCancel_ && event->type() == QEvent::MouseMove &&
        static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
        cmdCancel_->setText(QStringLiteral("Fogetta About It"));
    }
    return QDialog::eventFilter(watched, event);
}

// ---- password prompt --------------------------------------------------------

frmLogin::frmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = named(new QLabel(QStringLiteral("&Password:"), this), "lblLabels");
    txtPassword_ = named(new QLineEdit(this), "txtPassword");
    txtPassword_->setEchoMode(QLineEdit::Password);
    // 42 is the character code of '*', shown in place of the style's usual password dot.
    txtPassword_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    txtPassword_->setMinimumWidth(200);
    // The buddy makes the label's mnemonic, Alt+P, move the focus to the password field.
    label->setBuddy(txtPassword_);
    row->addWidget(label);
    row->addWidget(txtPassword_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = button(this, "cmdOK", "OK");
    // Enter in the password field presses this button.
    ok->setDefault(true);
    auto* cancel = button(this, "cmdCancel", "Cancel");
    auto* change = button(this, "cmdChangePwd", "Change Pwd");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(change);
    layout->addLayout(buttons);
    // Keeps the window at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("frmLogin.cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        LoginSucceeded = false;
        reject();
    });
    connect(change, &QPushButton::clicked, this, [this] {
        runHandler("frmLogin.cmdChangePwd_Click", [this] {
            // Works on the same settings section that cmdOK_Click checks against. The prompt stays
            // open behind it, and the user still has to log in afterwards.
            dlgChangePwd dialog(kPasswordSection, this);
            dialog.exec();
        });
    });
}

// Closes the prompt only on a correct password; otherwise it stays open for another try and
// LoginSucceeded is left alone.
void frmLogin::cmdOK_Click() {
    std::string error;
    if (IsPasswordCorrect(txtPassword_->text().toStdString(), kPasswordSection, &error)) {
        LoginSucceeded = true;
        accept();
        return;
    }
    // A filled `error` means the check reported a problem of its own, which is shown in place of
    // the wrong-password message.
    if (!error.empty())
        MsgBox(error, vbCritical + vbOKOnly, "Login");
    else
        MsgBox("Invalid Password, try again!", vbOKOnly, "Login");
    txtPassword_->setFocus();
    // With the old entry selected, the next key typed replaces it.
    txtPassword_->selectAll();
}

}  // namespace lumi::badword
