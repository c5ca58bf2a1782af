/*
 * Shows the model's rich text in a QTextEdit and carries edits back. showModel() builds the
 * document from the model; readIntoModel() goes the other way and runs before each check, because
 * the checks judge the model's text and selection. The number of lines must not change: key
 * presses and pastes are refused beforehand, and keepLineCount() undoes other changes afterwards.
 * showModel() has to run once before that count is guarded.
 */
#include "plugins/frametext/FrameTextView.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/qt/QtText.h"

namespace lumi {
namespace {

// Red is in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. rtfColorOf packs the
// bytes in the same order.
QColor qColorOf(RtfColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

RtfColor rtfColorOf(const QColor& c) {
    return static_cast<RtfColor>(c.red()) | (static_cast<RtfColor>(c.green()) << 8) |
           (static_cast<RtfColor>(c.blue()) << 16);
}

Qt::Alignment qAlignOf(RtfAlign a) {
    switch (a) {
        case RtfAlign::Center:
            return Qt::AlignHCenter;
        case RtfAlign::Right:
            return Qt::AlignRight;
        case RtfAlign::Left:
            break;
    }
    return Qt::AlignLeft;
}

RtfAlign rtfAlignOf(Qt::Alignment a) {
    // Alignment is a set of flags, so single bits are tested. Whatever is neither centred nor
    // right, such as justified text, becomes left.
    if (a & Qt::AlignHCenter) return RtfAlign::Center;
    if (a & Qt::AlignRight) return RtfAlign::Right;
    return RtfAlign::Left;
}

// Model positions count a line break as two characters, the document as one.
int toViewPos(const std::string& text, int pos) {
    // Only the '\r' is counted, so each break takes off one. In "AB\r\nC", model position 4 has
    // one break before it and becomes view position 3.
    int breaks = 0;
    for (int i = 0; i < pos && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] == '\r') ++breaks;
    return pos - breaks;
}

// The way back walks the text, stepping 2 over a break. In "AB\r\nC", view position 3 goes 1, 2, 4
// and gives model position 4. A position past the end stops at the end of the text.
int toModelPos(const std::string& text, int viewPos) {
    int model = 0;
    for (int v = 0; v < viewPos && model < static_cast<int>(text.size()); ++v) {
        model += text[static_cast<size_t>(model)] == '\r' ? 2 : 1;
    }
    return model;
}

}  // namespace

FrameTextView::FrameTextView(FrameTextModel& model, QWidget* parent)
    : QTextEdit(parent), model_(&model) {
    setAcceptRichText(false);
    // Tab goes on to the next control; the frame text holds no tab character.
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChanged, this, [this] { keepLineCount(); });
}

bool FrameTextView::replaceAllowed() {
    readIntoModel();
    return model_->ReplaceAllowed();
}

void FrameTextView::keepLineCount() {
    // Undoing changes the document and so calls this again, which undoing_ stops. blocks_ is 0
    // while a frame is loading, when the count is meant to change.
    if (undoing_ || blocks_ == 0 || document()->blockCount() == blocks_) return;
    // A change no guard saw (a menu's cut, an input method): undone at once.
    undoing_ = true;
    while (document()->blockCount() != blocks_ && document()->isUndoAvailable()) document()->undo();
    undoing_ = false;
}

bool FrameTextView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText();
}

void FrameTextView::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText() || !replaceAllowed()) return;
    // Pasted lines join into the line of the caret.
    QString text = source->text();
    // The pair goes first, so that a Windows line break becomes one space and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // 0x2028 and 0x2029 are the Unicode line and paragraph separators, which would also break the
    // line.
    for (const QChar c : {QChar('\r'), QChar('\n'), QChar(0x2028), QChar(0x2029)})
        text.replace(c, ' ');
    textCursor().insertText(text);
}

void FrameTextView::showModel() {
    const RichTextBoxData& box = model_->txtLineText();
    const RichText& rich = box.rich();
    // This silences the view's own signals, not the document's. contentsChanged still arrives,
    // which is why blocks_ is set to 0 as well.
    QSignalBlocker quiet(this);
    blocks_ = 0;  // no line count to keep while loading
    // Turning undo off drops the history, so the user cannot undo back into the frame shown
    // before.
    document()->setUndoRedoEnabled(false);
    document()->clear();
    QTextCursor cursor(document());
    size_t paragraph = 0;
    // Sets the alignment of the block the cursor is in, so it is called after insertBlock() has
    // moved the cursor into the new one.
    const auto align = [&](size_t p) {
        QTextBlockFormat f;
        f.setAlignment(qAlignOf(p < rich.alignments.size() ? rich.alignments[p] : RtfAlign::Left));
        cursor.setBlockFormat(f);
    };
    align(0);
    size_t i = 0;
    while (i < rich.text.size()) {
        if (rich.text.compare(i, 2, "\r\n") == 0) {
            cursor.insertBlock();
            align(++paragraph);
            i += 2;
            continue;
        }
        // Text goes in by runs of one colour, each ending at a colour change or a carriage return.
        size_t end = i;
        const RtfColor colour = i < rich.colors.size() ? rich.colors[i] : 0;
        while (end < rich.text.size() && rich.text[end] != '\r' &&
               (end < rich.colors.size() ? rich.colors[end] : 0) == colour)
            ++end;
        // The scan stops on the carriage return without moving, so this step is needed for the
        // outer loop to advance.
        if (end == i) ++end;  // a lone carriage return
        QTextCharFormat f;
        f.setForeground(qColorOf(colour));
        cursor.insertText(toQString(rich.text.substr(i, end - i)), f);
        i = end;
    }
    document()->setUndoRedoEnabled(true);
    blocks_ = document()->blockCount();
    QTextCursor selection(document());
    const int start = toViewPos(rich.text, box.SelStart());
    const int end = toViewPos(rich.text, box.SelStart() + box.SelLength());
    // The first call sets the anchor and the second moves only the caret, so the caret ends up
    // behind the selection.
    selection.setPosition(start);
    selection.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(selection);
}

void FrameTextView::readIntoModel() {
    // Starting from a copy keeps the font name and size, which are not read from the document.
    RichText rich = model_->txtLineText().rich();
    rich.text.clear();
    rich.colors.clear();
    rich.alignments.clear();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // Breaks go between blocks, not behind the last. The break that ends the model's text
        // shows as an empty last block, and so it comes back unchanged.
        if (block != document()->begin()) {
            rich.text += "\r\n";
            rich.colors.insert(rich.colors.end(), 2, 0);
        }
        rich.alignments.push_back(rtfAlignOf(block.blockFormat().alignment()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const std::string bytes = fromQString(fragment.text());
            const QBrush brush = fragment.charFormat().foreground();
            // Text without a brush of its own has the default colour, which the model stores as 0.
            const RtfColor colour = brush.style() == Qt::NoBrush ? 0 : rtfColorOf(brush.color());
            rich.text += bytes;
            // The model keeps a colour for each byte, so the converted length counts, not the
            // number of characters in the fragment.
            rich.colors.insert(rich.colors.end(), bytes.size(), colour);
        }
    }
    // The positions are converted last because toModelPos needs the finished text to find the
    // breaks.
    const QTextCursor c = textCursor();
    const int start = toModelPos(rich.text, c.selectionStart());
    const int end = toModelPos(rich.text, c.selectionEnd());
    RichTextBoxData& box = model_->txtLineText();
    box.setRich(std::move(rich));
    box.SelStart(start);
    box.SelLength(end - start);
}

void FrameTextView::keyPressEvent(QKeyEvent* event) {
    using Key = FrameTextModel::Key;
    std::optional<Key> guarded;
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            guarded = Key::Enter;
            break;
        case Qt::Key_Delete:
            guarded = Key::Delete;
            break;
        case Qt::Key_Backspace:
            guarded = Key::Backspace;
            break;
        default:
            break;
    }
    if (guarded) {
        // The model's text and selection may be behind the document by now, and KeyAllowed looks
        // only at the model.
        readIntoModel();
        if (!model_->KeyAllowed(*guarded)) {
            // Qt passes an ignored key on to the parent widget. Accepting it ends it here, so a
            // refused Enter does not press a dialog's default button.
            event->accept();
            return;
        }
    } else if ((!event->text().isEmpty() && event->text().front().isPrint()) ||
               event->matches(QKeySequence::Cut)) {
        // A letter typed over a selection replaces it, line breaks and all.
        if (!replaceAllowed()) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

}  // namespace lumi
