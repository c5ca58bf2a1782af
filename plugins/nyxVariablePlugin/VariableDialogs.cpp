/*
 * Builds three dialogs in code: a text editor capped in length, a list of every variable, and a
 * settings form. The editor keeps the string it was given beside its result; only OK replaces the
 * result with the edited text, and callers reach it through a wrapper that creates the window on
 * first use. The list holds no data of its own and is refilled from its store each time the window
 * becomes active, so the store has to be set before it is shown. The settings form reads the saved
 * settings while it is being built and writes them back only on OK.
 */
#include "plugins/nyxVariablePlugin/VariableDialogs.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/Rtf.h"
#include "platform/qt/QtText.h"
#include "plugins/nyxVariablePlugin/VariableManager.h"

namespace lumi {

namespace {

// The lowest byte is red, then green, then blue: 0x0000FF becomes pure red and 0xFF0000 pure blue.
QColor qtColor(RtfColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QFrame* line(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// "OK" and "Cancel" at the right of a row.
QHBoxLayout* okCancelRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("OK"), parent);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel = new QPushButton(QStringLiteral("Cancel"), parent);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// The typing rules live in eventFilter and the length cap in limit, and both are wired up here.
// Return is swallowed by the filter, so text is confirmed with the OK button and not from the
// keyboard inside the editor.
dlgVarEdit::dlgVarEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("dlgVarEdit"));
    setWindowTitle(QStringLiteral("Variable Viewer"));
    rtbVar_ = new QTextEdit(this);
    rtbVar_->setObjectName(QStringLiteral("rtbVar"));
    // Pasted text arrives without its own fonts and colours. SetText still colours single
    // characters, since it writes through a cursor.
    rtbVar_->setAcceptRichText(false);
    rtbVar_->setWordWrapMode(QTextOption::WrapAnywhere);
    // Needed for eventFilter to see keys before the editor acts on them.
    rtbVar_->installEventFilter(this);
    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    QHBoxLayout* buttons = okCancelRow(this, cmdOK, cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rtbVar_, 1);
    layout->addWidget(line(this));
    layout->addWidget(line(this));
    layout->addLayout(buttons);
    setFixedSize(618, 230);
    // The one place where the edited text becomes the result. It is taken before accept, so a
    // caller returning from a modal Show already finds it in GetText.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        result_ = fromQString(rtbVar_->toPlainText());
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &dlgVarEdit::reject);
    // Pasted or dropped text does not pass through the key filter, so the length is checked again
    // after every change.
    connect(rtbVar_, &QTextEdit::textChanged, this, [this] { limit(); });
}

// Both strings take the raw input, so until OK is clicked GetText returns exactly what was passed
// in, rich text markup included. Call SetMaxLength first if the loaded text is to be cut: each
// insertion below fires textChanged, and limit then applies whatever maximum is set at that
// moment.
void dlgVarEdit::SetText(const std::string& sRTF) {
    start_ = sRTF;
    result_ = sRTF;
    const RichText rich = parseRtf(sRTF);
    rtbVar_->clear();
    QTextCursor cursor(rtbVar_->document());
    QTextCharFormat format;
    format.setFont(QFont(QStringLiteral("Terminal"), 14));
    // Characters go in one at a time because each may have its own colour. One without an entry in
    // the colour list counts as 0, and 0 is shown red.
    for (size_t i = 0; i < rich.text.size(); ++i) {
        const RtfColor c = i < rich.colors.size() ? rich.colors[i] : 0;
        format.setForeground(c == 0 ? QColor(Qt::red) : qtColor(c));
        cursor.insertText(toQString(std::string_view(&rich.text[i], 1)), format);
    }
    QTextCharFormat typing;
    typing.setFont(QFont(QStringLiteral("Terminal"), 14));
    typing.setForeground(QColor(Qt::red));
    // Move first, then set the format: moving the cursor makes the editor take its current format
    // from the text around it, which would discard the typing format.
    rtbVar_->moveCursor(QTextCursor::Start);
    rtbVar_->setCurrentCharFormat(typing);
}

void dlgVarEdit::EnableEdit(bool iEnable) { rtbVar_->setReadOnly(!iEnable); }

// Cuts everything after the first maxLength_ characters, so with a maximum of 5 "ABCDEFG" becomes
// "ABCDE". The removal fires textChanged and enters this method once more, but the text then fits
// and the early return ends it. Lowering the maximum does not trim by itself; the cut comes with
// the next change.
void dlgVarEdit::limit() {
    const QString text = rtbVar_->toPlainText();
    if (text.size() <= maxLength_) return;
    QTextCursor cursor(rtbVar_->document());
    cursor.setPosition(maxLength_);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Returning true consumes the key, so neither the editor nor the dialog acts on it. Everything not
// consumed here goes on to the normal handling.
bool dlgVarEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rtbVar_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keeps line breaks from being typed, whichever Enter key is used.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            key->text() == QStringLiteral("\n"))
            return true;
        // A format with no brush, or a black one, would type in a colour that SetText never leaves
        // in the text, so it is switched to red before the character is inserted.
        if (rtbVar_->currentCharFormat().foreground().color() == QColor(Qt::black) ||
            rtbVar_->currentCharFormat().foreground().style() == Qt::NoBrush)
            rtbVar_->setTextColor(Qt::red);
        // Only keys that yield a character of code 32 or more count as typing. Arrow keys have no
        // text and Backspace has code 8, so both still work when the text is full.
        const bool typing = !key->text().isEmpty() && key->text()[0].unicode() >= 32;
        // With a selection the new character replaces text instead of adding to it, so it is let
        // through even at the maximum; limit still checks the outcome.
        if (typing && !rtbVar_->textCursor().hasSelection() &&
            rtbVar_->toPlainText().size() >= maxLength_)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the window's top left corner at the centre of its screen. This runs on each show, so a
// position the user dragged it to is not kept after hiding.
void dlgVarEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        const QRect r = s->geometry();
        move(r.x() + r.width() / 2, r.y() + r.height() / 2);
    }
}

// Cancel, Esc and the title bar's close button all end up here. Only the result goes back to the
// starting string; the editor's contents stay until the next SetText.
void dlgVarEdit::reject() {
    result_ = start_;
    QDialog::reject();
}

clsFrm_Var_Editor::clsFrm_Var_Editor() = default;
clsFrm_Var_Editor::~clsFrm_Var_Editor() = default;

// Creates the window on first use and keeps it for the life of this object, so text, maximum and
// read-only state carry over from one Show to the next. Every forwarding method goes through here,
// so even GetText on a fresh object creates the window.
dlgVarEdit& clsFrm_Var_Editor::window() {
    if (!window_) window_ = std::make_unique<dlgVarEdit>();
    return *window_;
}
void clsFrm_Var_Editor::SetText(const std::string& sRTF) { window().SetText(sRTF); }
std::string clsFrm_Var_Editor::GetText() { return window().GetText(); }
void clsFrm_Var_Editor::SetMaxLength(int16_t iLength) { window().SetMaxLength(iLength); }
void clsFrm_Var_Editor::EnableEdit(bool iEnable) { window().EnableEdit(iEnable); }
// Mode 1 blocks until the dialog closes, after which GetText has the final answer. With any other
// value the call returns at once, and GetText keeps giving the starting text until the user clicks
// OK.
void clsFrm_Var_Editor::Show(int16_t iMode) {
    if (iMode == 1)
        window().exec();
    else
        window().show();
}

// The list is left empty here; the first activation fills it. Exit only hides the window, so the
// object and its column widths remain for the next show.
dlgViewAllVar::dlgViewAllVar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgViewAllVar"));
    setWindowTitle(QStringLiteral("View All Variables"));
    auto* menus = new QMenuBar(this);
    QMenu* tools = menus->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    QAction* exit = tools->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &QWidget::hide);
    lstvVars_ = new QTreeWidget(this);
    lstvVars_->setObjectName(QStringLiteral("lstvVars"));
    lstvVars_->setRootIsDecorated(false);
    lstvVars_->setHeaderLabels(
        {QStringLiteral("Var #"), QStringLiteral("Var Name"), QStringLiteral("Variable Text")});
    lstvVars_->header()->resizeSection(0, 60);
    lstvVars_->header()->resizeSection(1, 150);
    lblUpdating_ = new QLabel(QStringLiteral("Updating Variable Data ..."), this);
    lblUpdating_->setObjectName(QStringLiteral("lblUpdating"));
    lblUpdating_->setAutoFillBackground(true);
    lblUpdating_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menus);
    layout->setContentsMargins(8, 8, 38, 38);
    layout->addWidget(lstvVars_);
    resize(526, 410);
}

// Rebuilds the list from nothing, one row per variable, numbered from 1 up to and including the
// edition's capacity. Without a store the list ends up empty. Selection and scroll position are
// lost with the old rows.
void dlgViewAllVar::SetVar() {
    lblUpdating_->show();
    lblUpdating_->raise();
    // Paints the notice immediately, since the loop below keeps the event loop from running and an
    // ordinary update would come too late to be seen.
    lblUpdating_->repaint();
    lstvVars_->clear();
    if (store) {
        for (int16_t n = 1; n <= store->edition().capacity(); ++n) {
            auto* row = new QTreeWidgetItem(lstvVars_);
            row->setText(0, QString::number(n));
            row->setText(1, toQString(store->VariableName(n)));
            row->setText(2, toQString(store->GetDisplayableData(n, OLEVarGrabber)));
        }
    }
    lblUpdating_->hide();
}

// Refilling on every activation lets changes made in another window appear as soon as the user
// comes back to this one.
bool dlgViewAllVar::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) trappedVoid("Form_Activate", [this] { SetVar(); });
    return QDialog::event(e);
}

void dlgViewAllVar::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (isMinimized()) return;
    // The notice is not part of the layout, so it has to be placed over the list by hand. Its
    // width follows the list but never drops below 20 pixels.
    lblUpdating_->setGeometry(lstvVars_->x() + 20, lstvVars_->y() + 30,
                              std::max(lstvVars_->width() - 20, 20), 24);
}

frmVariableSettings::frmVariableSettings(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmVariableSettings"));
    setWindowTitle(QStringLiteral("Variable Update Settings"));
    // A frame of option buttons, one per (name, caption).
    auto frame = [this](const char* title,
                        std::initializer_list<std::pair<const char*, const char*>> options) {
        // Radio buttons exclude one another among siblings, so each group needs its own box as
        // parent. With a shared parent, choosing a display option would clear the delay option.
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* column = new QVBoxLayout(box);
        std::vector<QRadioButton*> made;
        for (const auto& [name, caption] : options) {
            auto* option = new QRadioButton(QString::fromLatin1(caption), box);
            option->setObjectName(QString::fromLatin1(name));
            column->addWidget(option);
            made.push_back(option);
        }
        return std::pair{box, made};
    };
    auto [fraDelay, delay] =
        frame("Update Delay", {{"optNoDelay", "Never ask for Delay Setup"},
                               {"optDelay", "Prompt for Delay Setup every time"}});
    optNoDelay_ = delay[0];
    optDelay_ = delay[1];
    auto [fraVars, vars] = frame("Choose Variables",
                                 {{"optLastVars", "Never ask for variables, use the last selected"},
                                  {"optPromptVars", "Prompt for variables every time"}});
    optLastVars_ = vars[0];
    optPromptVars_ = vars[1];
    auto [fraDisplay, display] =
        frame("Choose Display", {{"optDisplay0", "Never ask for displays, use the current one"},
                                 {"optDisplay1", "Never ask for displays, use the last selection"},
                                 {"optDisplay2", "Prompt for displays every time"}});
    // The position in this array is the stored value of promptForDisplay, 0 to 2. The order of the
    // options above must therefore stay in step with ok and VariableSettings.
    for (int i = 0; i < 3; ++i) optDisplay_[i] = display[static_cast<size_t>(i)];

    auto* fraRetry = new QGroupBox(QStringLiteral("Retry Interval"), this);
    auto* l4 = new QGridLayout(fraRetry);
    auto box = [&](const char* name, const char* title, int column) {
        auto* edit = new QLineEdit(fraRetry);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(2);
        edit->setMaximumWidth(50);
        l4->addWidget(new QLabel(QString::fromLatin1(title), fraRetry), 0, column);
        l4->addWidget(edit, 1, column);
        return edit;
    };
    txtHours_ = box("txtHours", "Hours", 0);
    txtMinutes_ = box("txtMinutes", "Min.", 1);
    txtSeconds_ = box("txtSeconds", "Sec.", 2);

    QPushButton *cmdOK = nullptr, *cmdCancel = nullptr;
    QHBoxLayout* buttons = okCancelRow(this, cmdOK, cmdCancel);
    cmdOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraDelay);
    layout->addWidget(fraVars);
    layout->addWidget(fraDisplay);
    layout->addWidget(fraRetry);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { trappedVoid("cmdOK_Click", [this] { ok(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    const VariableSettings s = VariableSettings::Load();
    (s.promptForDelay ? optDelay_ : optNoDelay_)->setChecked(true);
    (s.promptForVariable ? optPromptVars_ : optLastVars_)->setChecked(true);
    // Relies on Load turning values outside 0 to 2 into 2; otherwise the index could leave the
    // array.
    optDisplay_[s.promptForDisplay]->setChecked(true);
    const RetryParts parts = RetryPartsOf(s.retryInterval);
    txtHours_->setText(QString::number(parts.hours));
    txtMinutes_->setText(QString::number(parts.minutes));
    txtSeconds_->setText(QString::number(parts.seconds));
}

// Collects the form into a fresh settings object and saves it. The dialog is accepted only after
// Save has returned, so an exception on the way leaves it open with the entries intact.
void frmVariableSettings::ok() {
    VariableSettings s;
    s.retryInterval =
        RetryIntervalOf(fromQString(txtHours_->text()), fromQString(txtMinutes_->text()),
                        fromQString(txtSeconds_->text()));
    s.promptForDelay = optDelay_->isChecked();
    s.promptForVariable = optPromptVars_->isChecked();
    s.promptForDisplay = optDisplay_[2]->isChecked() ? 2 : optDisplay_[1]->isChecked() ? 1 : 0;
    s.Save();
    accept();
}

}  // namespace lumi
