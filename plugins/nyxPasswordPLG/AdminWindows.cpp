/*
 * Lets an administrator maintain users, groups and the password protection switch through one main
 * window and two entry dialogs. The main window owns the UserAdmin object and lends it to the
 * dialogs, which use it to check their entries but change nothing themselves. A command runs a
 * dialog, looks at bOk, reads fields(), passes them to admin_ and then updates the lists, so a
 * refused or failed change leaves the rows as they were. The protection check box is separate:
 * LoadData reads it and SaveData writes it, so LoadData has to run before the user can leave with
 * a save.
 */
#include "plugins/nyxPasswordPLG/AdminWindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/MessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "plugins/shared/PluginShared.h"

namespace lumi {

namespace {

// Passwords cross as UTF-8 (what was typed); the placeholder as its bytes.
QString passwordText(const std::string& text) {
    // The placeholder must survive the trip through the box unchanged, so it takes toQString here
    // and fromQString in passwordOf. Reading it as UTF-8 could alter its bytes.
    if (text == kPasswordPlaceholder) return toQString(text);
    return QString::fromStdString(text);
}
std::string passwordOf(const QLineEdit* box) {
    const QString text = box->text();
    // A first character of U+00FF marks the placeholder. Other text goes out as UTF-8, so a typed
    // "é" becomes the two bytes C3 A9. The isEmpty test comes first because an empty text has no
    // character 0 to look at.
    if (!text.isEmpty() && text[0] == QChar(0xFF)) return fromQString(text);
    return text.toStdString();
}

QLineEdit* edit(QWidget* parent, const char* name) { return named(new QLineEdit(parent), name); }
QPushButton* button(QWidget* parent, const char* name, const char* caption) {
    return named(new QPushButton(QString::fromLatin1(caption), parent), name);
}

// Builds a flat table from a tree widget. The custom context menu policy makes the list send
// customContextMenuRequested, which the main window needs to open its User and Groups menus on a
// right click.
QTreeWidget* report(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// The current item need not be selected, for example after Ctrl+click has cleared the selection,
// so both are tested. An empty result means no selection, and a non-empty one guarantees that
// currentItem() is not null; callers rely on that before they use the item.
QString selectedName(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

}  // namespace

// ---- user dialog ------------------------------------------------------------

dlgNewUser::dlgNewUser(const UserAdmin& admin, int16_t iUserIndex, QWidget* parent)
    : QDialog(parent), admin_(admin), index_(iUserIndex) {
    setObjectName(QStringLiteral("dlgNewUser"));
    setWindowTitle(QStringLiteral("User"));
    auto* grid = new QGridLayout;
    txtUserName_ = edit(this, "txtUserName");
    txtFullName_ = edit(this, "txtFullName");
    txtPassword_ = edit(this, "txtPassword");
    txtConfirmPassword_ = edit(this, "txtConfirmPassword");
    txtPassword_->setEchoMode(QLineEdit::Password);
    txtConfirmPassword_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* box : {txtPassword_, txtConfirmPassword_}) {
        box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
    }
    chkShowPwd_ = named(new QCheckBox(QStringLiteral("Show Password"), this), "chkShowPwd");
    optUser_ = named(new QRadioButton(QStringLiteral("Ordinary User"), this), "optUser");
    optAdmin_ = named(new QRadioButton(QStringLiteral("Administrator"), this), "optAdmin");
    cmbGroup_ = named(new QComboBox(this), "cmbGroup");
    cmbGroup_->setEditable(true);
    // The box is editable, so these choices are suggestions and a group name outside the list can
    // be typed.
    for (const std::string& g : UserAdmin::groupChoices()) cmbGroup_->addItem(toQString(g));
    int row = 0;
    // row is captured by reference and moves on after each pair, so the order of the calls below
    // is the order on screen.
    auto labelled = [&](const char* caption, QWidget* w) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    labelled("User Name", txtUserName_);
    labelled("Full Name", txtFullName_);
    labelled("Password", txtPassword_);
    labelled("Confirm Password", txtConfirmPassword_);
    grid->addWidget(chkShowPwd_, row++, 1);
    // row is not advanced here, so both radio buttons share a line: the four labelled boxes take
    // rows 0 to 3, the check box row 4, and these two row 5 in columns 0 and 1.
    grid->addWidget(optUser_, row, 0);
    grid->addWidget(optAdmin_, row++, 1);
    auto* lblGroup = named(new QLabel(QStringLiteral("Group"), this), "lblGroup");
    grid->addWidget(lblGroup, row, 0);
    grid->addWidget(cmbGroup_, row++, 1);
    grid->setColumnMinimumWidth(1, 220);
    auto* buttons = new QHBoxLayout;
    auto* ok = button(this, "OKButton", "OK");
    ok->setDefault(true);
    auto* cancel = button(this, "CancelButton", "Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Checked before the toggled signal is connected below, so chooseAdministrator does not run
    // during construction and the group box stays enabled.
    optUser_->setChecked(true);

    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("dlgNewUser.OKButton_Click", [this] { OKButton_Click(); }); });
    // Hiding a dialog also ends its exec() loop. The return value of exec() does not tell OK from
    // Cancel here, so callers look at bOk instead.
    connect(cancel, &QPushButton::clicked, this, [this] {
        bOk = false;
        hide();
    });
    connect(chkShowPwd_, &QCheckBox::toggled, this, [this](bool on) {
        const auto mode = on ? QLineEdit::Normal : QLineEdit::Password;
        txtPassword_->setEchoMode(mode);
        txtConfirmPassword_->setEchoMode(mode);
    });
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // choosing optUser_ switches optAdmin_ off and arrives here with on == false.
    connect(optAdmin_, &QRadioButton::toggled, this, [this](bool on) { chooseAdministrator(on); });
}

// An administrator belongs to the full privileges group, so the name is filled in and locked.
// Going back to an ordinary user unlocks the box and selects the first group; a group typed
// earlier is not restored.
void dlgNewUser::chooseAdministrator(bool on) {
    if (on) {
        cmbGroup_->setEditText(QString::fromLatin1(kFullPrivilegesGroup));
        cmbGroup_->setEnabled(false);
    } else {
        if (cmbGroup_->count() > 0) cmbGroup_->setCurrentIndex(0);
        cmbGroup_->setEnabled(true);
    }
}

// Loads an existing user before the dialog is shown. With mayBeOrdinary false the "Ordinary User"
// button is disabled, so an administrator cannot be turned into an ordinary user.
void dlgNewUser::fill(const UserFields& f, bool mayBeOrdinary) {
    txtUserName_->setText(toQString(f.userName));
    txtFullName_->setText(toQString(f.fullName));
    txtPassword_->setText(passwordText(f.password));
    txtConfirmPassword_->setText(passwordText(f.confirmPassword));
    cmbGroup_->setEditText(toQString(f.group));
    if (f.administrator) {
        // If this changes the button, chooseAdministrator runs at once and replaces f.group with
        // the full privileges group.
        optAdmin_->setChecked(true);
    } else {
        optUser_->setChecked(true);
        // Set again because switching from administrator to ordinary user makes
        // chooseAdministrator select the first group, which would overwrite the name set above.
        cmbGroup_->setEditText(toQString(f.group));
    }
    optUser_->setEnabled(mayBeOrdinary);
}

UserFields dlgNewUser::fields() const {
    UserFields f;
    f.userName = fromQString(txtUserName_->text());
    f.fullName = fromQString(txtFullName_->text());
    f.password = passwordOf(txtPassword_);
    f.confirmPassword = passwordOf(txtConfirmPassword_);
    f.administrator = optAdmin_->isChecked();
    // currentText() gives the typed text as well as a chosen entry, and it still works while the
    // box is locked for an administrator.
    f.group = fromQString(cmbGroup_->currentText());
    return f;
}

// The entries are checked while the dialog is still open, so after a refusal the user can correct
// them. index_ is -1 for a new user and the user's index when editing, which lets checkUser tell
// the two apart.
void dlgNewUser::OKButton_Click() {
    if (auto refusal = admin_.checkUser(fields(), index_)) {
        MsgBox(refusal->prompt, refusal->style, refusal->title);
        // The title is what identifies this refusal, so it must stay the same text as the one
        // checkUser returns, or the focus no longer moves to the password.
        if (refusal->title == "Password Confirmation") txtPassword_->setFocus();
        return;
    }
    bOk = true;
    hide();
}

// ---- group dialog -----------------------------------------------------------

dlgGroup::dlgGroup(const UserAdmin& admin, int16_t iGroupIndex, QWidget* parent)
    : QDialog(parent), admin_(admin), index_(iGroupIndex) {
    setObjectName(QStringLiteral("dlgGroup"));
    setWindowTitle(QStringLiteral("Group Privileges"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Group Name"), this));
    txtGroupName_ = edit(this, "txtGroupName");
    row->addWidget(txtGroupName_);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QStringLiteral("Allow users of this group to:"), this));
    lstPrivileges_ = named(new QListWidget(this), "lstPrivileges");
    // The rows follow the order of privilegeCaptions(), and fill and fields use the row number as
    // the index into allowed. Reordering the captions alone would attach privileges to the wrong
    // names.
    for (const char* caption : privilegeCaptions()) {
        auto* item = new QListWidgetItem(QString::fromLatin1(caption), lstPrivileges_);
        // An item shows a check box once it has a check state, and the flag lets the user change
        // it.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    lstPrivileges_->setMinimumSize(280, 220);
    layout->addWidget(lstPrivileges_);
    auto* buttons = new QHBoxLayout;
    auto* ok = button(this, "OKButton", "OK");
    ok->setDefault(true);
    auto* cancel = button(this, "CancelButton", "Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("dlgGroup.OKButton_Click", [this] { OKButton_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        bOk = false;
        hide();
    });
}

void dlgGroup::fill(const GroupFields& f) {
    txtGroupName_->setText(toQString(f.groupName));
    // item(i) is null for a row that does not exist, so the list must have at least 11 rows, one
    // for each of allowed[0] to allowed[10]. The loop in fields depends on the same number.
    for (int i = 0; i < 11; ++i) {
        lstPrivileges_->item(i)->setCheckState(f.allowed[i] ? Qt::Checked : Qt::Unchecked);
    }
}

GroupFields dlgGroup::fields() const {
    GroupFields f;
    f.groupName = fromQString(txtGroupName_->text());
    for (int i = 0; i < 11; ++i)
        f.allowed[i] = lstPrivileges_->item(i)->checkState() == Qt::Checked;
    return f;
}

void dlgGroup::OKButton_Click() {
    // As in the user dialog, index_ is -1 for a new group and otherwise the index of the group
    // being edited. A refusal leaves the dialog open with its entries.
    if (auto refusal = admin_.checkGroup(fields(), index_)) {
        MsgBox(refusal->prompt, refusal->style, refusal->title);
        return;
    }
    bOk = true;
    hide();
}

// ---- administration window --------------------------------------------------

dlgNewPluginPwd::dlgNewPluginPwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgNewPluginPwd"));
    setWindowTitle(QStringLiteral("NEW  Password Protection"));
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    mnuUser_ = menu->addMenu(QStringLiteral("&User"));
    mnuUser_->setObjectName(QStringLiteral("mnuUser"));
    // Makes a menu entry whose object name also forms the handler name: "mnuNewUser" gives
    // "dlgNewPluginPwd.mnuNewUser_Click". The connected lambda outlives this call, so it holds
    // slot and where by value.
    auto action = [this](QMenu* m, const char* name, const char* caption,
                         void (dlgNewPluginPwd::*slot)()) {
        QAction* a = m->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        const std::string where = std::string("dlgNewPluginPwd.") + name + "_Click";
        connect(a, &QAction::triggered, this,
                [this, slot, where] { runHandler(where, [this, slot] { (this->*slot)(); }); });
        return a;
    };
    action(mnuUser_, "mnuNewUser", "&New User", &dlgNewPluginPwd::mnuNewUser_Click);
    mnuUser_->addSeparator();
    action(mnuUser_, "mnuDelete", "&Delete", &dlgNewPluginPwd::mnuDelete_Click);
    action(mnuUser_, "mnuProperties", "&Edit", &dlgNewPluginPwd::mnuProperties_Click);
    mnuGroup_ = menu->addMenu(QStringLiteral("&Groups"));
    mnuGroup_->setObjectName(QStringLiteral("mnuGroup"));
    action(mnuGroup_, "mnuNewGroup", "&New Group", &dlgNewPluginPwd::mnuNewGroup_Click);
    mnuGroup_->addSeparator();
    action(mnuGroup_, "mnuGroupDelete", "&Delete", &dlgNewPluginPwd::mnuGroupDelete_Click);
    action(mnuGroup_, "mnuGroupPrivilege", "&Edit", &dlgNewPluginPwd::mnuGroupPrivilege_Click);
    QAction* exitAction = menu->addAction(QStringLiteral("&Exit"));
    exitAction->setObjectName(QStringLiteral("mnuExit"));
    connect(exitAction, &QAction::triggered, this,
            [this] { runHandler("dlgNewPluginPwd.mnuExit_Click", [this] { mnuExit_Click(); }); });
    QAction* about = menu->addAction(QStringLiteral("&About"));
    about->setObjectName(QStringLiteral("mnuAbout"));
    connect(about, &QAction::triggered, this, [this] {
        runHandler("dlgNewPluginPwd.mnuAbout_Click", [this] {
            plugins::ShowLibraryAbout(kPasswordTitle, kPasswordDescription, this);
        });
    });
    layout->setMenuBar(menu);

    auto* users = named(new QGroupBox(QStringLiteral("Users"), this), "fraUser");
    lstUsers_ = report(users, "lstUsers", {"User Name", "Group", "Full Name"});
    (new QVBoxLayout(users))->addWidget(lstUsers_);
    auto* groups = named(new QGroupBox(QStringLiteral("Groups"), this), "fraGroup");
    lstGroups_ = report(groups, "lstGroups", {"Group Name", "Privileges"});
    (new QVBoxLayout(groups))->addWidget(lstGroups_);
    auto* lists = new QHBoxLayout;
    lists->addWidget(users, 3);
    lists->addWidget(groups, 2);
    layout->addLayout(lists);

    auto* protect = named(new QGroupBox(QStringLiteral("Enable Password Protection for: "), this),
                          "fraLumicueRestrictions");
    chkMainApp_ = named(new QCheckBox(QStringLiteral("Main Application"), protect), "chkMainApp");
    (new QVBoxLayout(protect))->addWidget(chkMainApp_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(protect, 1);
    auto* ok = button(this, "cmdOK", "OK");
    ok->setDefault(true);
    bottom->addWidget(ok, 0, Qt::AlignBottom);
    layout->addLayout(bottom);
    connect(ok, &QPushButton::clicked, this,
            [this] { runHandler("dlgNewPluginPwd.cmdOK_Click", [this] { cmdOK_Click(); }); });

    auto* status = named(new QStatusBar(this), "sbStatus");
    status->setSizeGripEnabled(false);
    auto panel = [status](const QString& text, int stretch) {
        auto* label = new QLabel(text, status);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        status->addPermanentWidget(label, stretch);
    };
    panel(QStringLiteral("Welcome to the Password Protection"), 2);
    panel(QStringLiteral("You will be able to Protect the Application with Password."), 3);
    // Read once, so date and time come from the same moment. The panels keep these texts and do
    // not follow the clock while the window is open.
    const QDateTime now = QDateTime::currentDateTime();
    panel(QLocale().toString(now.date(), QLocale::ShortFormat), 1);
    panel(QLocale().toString(now.time(), QLocale::ShortFormat), 1);
    layout->addWidget(status);
    resize(640, 400);

    // The position arrives in viewport coordinates, so it is the viewport that maps it to the
    // screen; mapping from the list itself would be off by the header and frame. The menu is the
    // same one the menu bar opens.
    connect(lstUsers_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuUser_->popup(lstUsers_->viewport()->mapToGlobal(at)); });
    connect(lstGroups_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuGroup_->popup(lstGroups_->viewport()->mapToGlobal(at));
    });

    // The data has to be loaded first, because fillLists only copies the rows admin_ holds at that
    // moment.
    admin_.load();
    fillLists();
}

// Rebuilds both lists from admin_. clear() deletes the old items, so the selection is lost and an
// item pointer taken before this call must not be used after it. New items belong to the list
// passed to their constructor.
void dlgNewPluginPwd::fillLists() {
    lstUsers_->clear();
    for (const UserRow& r : admin_.userRows()) {
        new QTreeWidgetItem(lstUsers_,
                            {toQString(r.userName), toQString(r.group), toQString(r.fullName)});
    }
    lstGroups_->clear();
    for (const GroupRow& r : admin_.groupRows()) {
        new QTreeWidgetItem(lstGroups_, {toQString(r.groupName), toQString(r.summary)});
    }
}

void dlgNewPluginPwd::showMessage(const AdminMessage& m) { MsgBox(m.prompt, m.style, m.title); }

void dlgNewPluginPwd::reportStore(const std::string& error) const {
    // The store may fail without giving a reason, so an empty error gets a general text instead of
    // a blank box.
    MsgBox(error.empty() ? "The change could not be stored." : error, vbOKOnly | vbCritical,
           kPasswordTitle);
}

void dlgNewPluginPwd::LoadData() { chkMainApp_->setChecked(UserAdmin::protection()); }

bool dlgNewPluginPwd::SaveData() { return UserAdmin::setProtection(chkMainApp_->isChecked()); }

// The dialog lives on the stack and is only hidden by its buttons, so its fields can still be read
// after exec() returns. The row is added after addUser has succeeded.
void dlgNewPluginPwd::mnuNewUser_Click() {
    dlgNewUser dialog(admin_, -1, this);
    dialog.exec();
    if (!dialog.bOk) return;
    const UserFields f = dialog.fields();
    std::string error;
    if (!admin_.addUser(f, &error)) {
        reportStore(error);
        return;
    }
    new QTreeWidgetItem(lstUsers_,
                        {toQString(f.userName), toQString(f.group), toQString(f.fullName)});
}

void dlgNewPluginPwd::mnuProperties_Click() {
    QTreeWidgetItem* item = lstUsers_->currentItem();
    const std::string name = fromQString(selectedName(lstUsers_));
    // This also protects item: a non-empty name means that it is not null.
    if (name.empty()) return;
    bool mayBeOrdinary = true;
    const auto start = admin_.userForEdit(name, &mayBeOrdinary);
    if (!start) return;
    // The index tells checkUser which stored user is being edited.
    dlgNewUser dialog(admin_, admin_.users().FindUser(name), this);
    dialog.fill(*start, mayBeOrdinary);
    dialog.exec();
    if (!dialog.bOk) return;
    const UserFields f = dialog.fields();
    std::string error;
    // The old name finds the user, since f may hold a new one. The row is then changed in place,
    // which keeps the selection; columns 0 to 2 are name, group and full name.
    if (!admin_.editUser(name, f, &error)) {
        reportStore(error);
        return;
    }
    item->setText(0, toQString(f.userName));
    item->setText(1, toQString(f.group));
    item->setText(2, toQString(f.fullName));
}

void dlgNewPluginPwd::mnuDelete_Click() {
    QTreeWidgetItem* item = lstUsers_->currentItem();
    const std::string name = fromQString(selectedName(lstUsers_));
    if (name.empty()) return;
    // Asked before the confirmation, so the user is not made to confirm a deletion that would be
    // refused anyway.
    if (auto refusal = admin_.deleteUserRefusal(name)) {
        showMessage(*refusal);
        return;
    }
    if (MsgBox("Are you sure you want to delete user " + name, vbYesNo | vbQuestion,
               "Delete Confirmation") != vbYes) {
        return;
    }
    admin_.deleteUser(name);
    // Deleting a tree item also takes it out of its list, so no rebuild is needed.
    delete item;
}

void dlgNewPluginPwd::mnuNewGroup_Click() {
    dlgGroup dialog(admin_, -1, this);
    dialog.exec();
    if (!dialog.bOk) return;
    const GroupFields f = dialog.fields();
    std::string error;
    if (!admin_.addGroup(f, &error)) {
        reportStore(error);
        return;
    }
    // The Privileges column shows a summary that comes from groupRows() and not from the dialog's
    // fields, so the lists are rebuilt instead of adding one row.
    fillLists();
}

void dlgNewPluginPwd::mnuGroupPrivilege_Click() {
    const std::string name = fromQString(selectedName(lstGroups_));
    if (name.empty()) return;
    const auto start = admin_.groupForEdit(name);
    if (!start) return;
    dlgGroup dialog(admin_, admin_.groups().FindGroup(name), this);
    dialog.fill(*start);
    dialog.exec();
    if (!dialog.bOk) return;
    std::string error;
    // name is still the old name here, so a group can be found and renamed in one step.
    if (!admin_.editGroup(name, dialog.fields(), &error)) {
        reportStore(error);
        return;
    }
    // Users of a renamed group follow it.
    fillLists();
}

void dlgNewPluginPwd::mnuGroupDelete_Click() {
    QTreeWidgetItem* item = lstGroups_->currentItem();
    const std::string name = fromQString(selectedName(lstGroups_));
    // Unlike in mnuDelete_Click, the refusal is asked for before the test for an empty name. With
    // no group selected it is called with an empty name, and a message it returns is shown.
    if (auto refusal = admin_.deleteGroupRefusal(name)) {
        showMessage(*refusal);
        return;
    }
    if (name.empty()) return;
    if (MsgBox("Are you sure you want to delete group " + name, vbYesNo | vbQuestion,
               "Delete Confirmation") != vbYes) {
        return;
    }
    admin_.deleteGroup(name);
    delete item;
}

// The question concerns only the protection check box, the one thing SaveData writes; user and
// group changes went to admin_ when they were made. No hides the window without writing, and a
// failed save keeps it open.
void dlgNewPluginPwd::mnuExit_Click() {
    if (MsgBox("Would you like to save this changes?", vbYesNo | vbInformation, "Save and exit") ==
        vbYes) {
        if (!SaveData()) return;
    }
    hide();
}

void dlgNewPluginPwd::cmdOK_Click() {
    (void)SaveData();
    hide();
}

void dlgNewPluginPwd::closeEvent(QCloseEvent* event) {
    // A true result means the close has been dealt with, so the base class must not see the event.
    // Exit and OK are not affected, because hide() sends no close event.
    if (!plugins::refuseFrameClose(event)) QDialog::closeEvent(event);
}

void dlgNewPluginPwd::keyPressEvent(QKeyEvent* event) {
    // The window has no Cancel: Esc does not close it.
    if (event->key() == Qt::Key_Escape) return;
    // Other keys must reach QDialog, which for example lets Enter press the default button, OK.
    QDialog::keyPressEvent(event);
}

}  // namespace lumi
