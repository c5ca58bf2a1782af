/*
 * Edits one line of coloured text that comes in and goes out as RTF. SetText decodes the RTF into
 * the box one character at a time, the event filter and keepMaxLength police what is typed, and
 * ok() encodes the box again through richText. Two strings decide the answer: start_ keeps the RTF
 * as given, and result_ is what GetText returns, changed by ok() and put back by reject().
 * SetMaxLength should come before SetText if the limit is to hold for the loaded text, because
 * trimming happens only when the text changes.
 */
#include "dialogs/frameeditor/dlgScrollEdit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/controldata/RichTextBoxData.h"
#include "dialogs/frameeditor/DisplayColour.h"
#include "dialogs/frameeditor/dlgColorPick.h"
#include "dialogs/shared/ControlFunction.h"
#include "platform/Error.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"

namespace lumi {

namespace {

QTextCharFormat terminalFormat(uint32_t colour) {
    QTextCharFormat f;
    f.setFontFamilies({"Terminal"});
    f.setFontPointSize(14);
    f.setForeground(displayQColor(colour));
    return f;
}

// The colour of the selection, or at the caret; nullopt when mixed.
std::optional<uint32_t> selectionColour(QTextEdit& box) {
    QTextCursor c = box.textCursor();
    if (!c.hasSelection()) return displayColourOf(box.currentCharFormat().foreground().color());
    std::optional<uint32_t> seen;
    for (int p = c.selectionStart(); p < c.selectionEnd(); ++p) {
        QTextCursor one(box.document());
        one.setPosition(p);
        // A cursor's charFormat describes the character before its position, so standing at p + 1
        // reads the colour of character p.
        one.setPosition(p + 1, QTextCursor::KeepAnchor);
        const uint32_t col = displayColourOf(one.charFormat().foreground().color());
        if (seen && *seen != col) return std::nullopt;
        seen = col;
    }
    return seen;
}

}  // namespace

dlgScrollEdit::dlgScrollEdit(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgScrollEdit");
    setWindowTitle("Scroll Editor");
    resize(560, 220);
    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    auto* tools = menu->addMenu("&Tools");
    tools->setObjectName("mnuTools");
    QAction* change = tools->addAction("&Change Color");
    change->setObjectName("mnuChangeColor");
    change->setShortcut(QKeySequence("Ctrl+H"));
    connect(change, &QAction::triggered, this,
            [this] { trappedVoid("dlgScrollEdit.mnuChangeColor_Click", [&] { ChangeColor(); }); });
    layout->setMenuBar(menu);
    box_ = new QTextEdit(this);
    box_->setObjectName("rtxtScroll");
    // Pasted text comes in plain, so it takes the caret's format rather than bringing fonts or
    // colours of its own.
    box_->setAcceptRichText(false);
    QPalette pal = box_->palette();
    pal.setColor(QPalette::Base, Qt::black);
    box_->setPalette(pal);
    box_->installEventFilter(this);
    connect(box_, &QTextEdit::textChanged, this, [this] { keepMaxLength(); });
    layout->addWidget(box_, 1);
    for (int i = 0; i < 2; ++i) {
        auto* rule = new QFrame(this);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(i == 0 ? QFrame::Sunken : QFrame::Plain);
        layout->addWidget(rule);
    }
    auto* buttons = new QHBoxLayout;
    auto* okButton = new QPushButton("OK", this);
    okButton->setObjectName("cmdOK");
    auto* cancelButton = new QPushButton("Cancel", this);
    cancelButton->setObjectName("cmdCancel");
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    CenterForm(*this);
}

void dlgScrollEdit::SetText(const std::string& sRTF) {
    undo_.assign(1, std::string());
    const RichText rich = parseRtf(sRTF);
    box_->clear();
    QTextCursor c(box_->document());
    for (size_t i = 0; i < rich.text.size(); ++i) {
        uint32_t colour = i < rich.colors.size() ? rich.colors[i] : 0;
        if (colour == 0) colour = kRedText;  // black shows red
        const char ch = rich.text[i];
        // Each line end becomes one block: in "A\r\nB" the \r is inserted as \n and the \n after
        // it is skipped, so no empty line appears between A and B.
        if (ch == '\n' && i > 0 && rich.text[i - 1] == '\r') continue;
        c.insertText(toQString(std::string(1, ch == '\r' ? '\n' : ch)), terminalFormat(colour));
    }
    box_->moveCursor(QTextCursor::Start);
    // Set after the caret has moved, since moving it changes the current format. Text typed into
    // an empty box is then red instead of the default colour on the black ground.
    box_->setCurrentCharFormat(terminalFormat(
        rich.colors.empty() || rich.colors.front() == 0 ? kRedText : rich.colors.front()));
    start_ = sRTF;
    result_ = sRTF;
}

RichText dlgScrollEdit::richText() const {
    RichText rich;
    rich.fontName = "Terminal";
    // 28 half-points are the 14 points that terminalFormat sets.
    rich.fontSizeHalfPoints = 28;
    for (QTextBlock b = box_->document()->begin(); b.isValid(); b = b.next()) {
        if (b != box_->document()->begin()) {
            rich.text += "\r\n";
            // The colours run parallel to the text, one entry per byte, so the two bytes of a line
            // break need two entries: red "AB" over green "C" gives five bytes and the colours
            // red, red, 0, 0, green.
            rich.colors.insert(rich.colors.end(), 2, 0);
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const std::string bytes = fromQString(f.text());
            rich.text += bytes;
            rich.colors.insert(rich.colors.end(), bytes.size(),
                               displayColourOf(f.charFormat().foreground().color()));
        }
        rich.alignments.push_back(RtfAlign::Left);
    }
    return rich;
}

void dlgScrollEdit::keepMaxLength() {
    if (maxLength_ <= 0) return;
    // characterCount includes the closing paragraph mark, hence the - 1: with a limit of 10 and 12
    // characters it reports 13, and the excess is 2. The characters just before the caret go,
    // which are the ones just typed. The removal fires textChanged again, and that nested call
    // finds no excess.
    const int excess = box_->document()->characterCount() - 1 - maxLength_;
    if (excess <= 0) return;
    QTextCursor c = box_->textCursor();
    c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
    c.removeSelectedText();
}

bool dlgScrollEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A mixed selection yields no colour and counts as 1 here, so only a wholly black
        // selection or caret turns red.
        if (selectionColour(*box_).value_or(1) == 0) {
            QTextCharFormat f = box_->currentCharFormat();
            f.setForeground(displayQColor(kRedText));
            box_->setCurrentCharFormat(f);
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) return true;
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)
            undo_.push_back(fromQString(box_->toPlainText()));
        if (key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier)) {
            // The first entry is the empty string put there by SetText and is never restored.
            // Snapshots hold text alone, without the colours.
            if (undo_.size() > 1) {
                box_->setPlainText(toQString(undo_.back()));
                undo_.pop_back();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void dlgScrollEdit::ChangeColor() {
    const uint32_t offered = selectionColour(*box_).value_or(kRedText);
    uint32_t chosen;
    if (chooseColour) {
        chosen = chooseColour(offered);
    } else {
        dlgColorPick picker(this);
        chosen = picker.GetColor(offered);
    }
    QTextCharFormat f;
    // Only the foreground is set, so merging leaves font and size as they are. The second merge
    // colours what is typed next.
    f.setForeground(displayQColor(chosen));
    QTextCursor c = box_->textCursor();
    if (c.hasSelection()) c.mergeCharFormat(f);
    box_->mergeCurrentCharFormat(f);
}

void dlgScrollEdit::ok() {
    RichTextBoxData data;
    data.TextRTF(writeRtf(richText()));
    result_ = StripInvalidCharacters(data);
    accept();
}

void dlgScrollEdit::reject() {
    result_ = start_;
    QDialog::reject();
}

clsFrm_Scroll_Editor::clsFrm_Scroll_Editor() = default;
clsFrm_Scroll_Editor::~clsFrm_Scroll_Editor() = default;

dlgScrollEdit& clsFrm_Scroll_Editor::window() {
    if (!window_) window_ = std::make_unique<dlgScrollEdit>();
    return *window_;
}

void clsFrm_Scroll_Editor::Show(int16_t iMode) {
    if (iMode == 1)
        window().exec();
    else
        window().show();
}

}  // namespace lumi
