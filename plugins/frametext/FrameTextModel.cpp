/*
 * Joins the stored lines of a frame into one rich text for the box and writes changed lines back.
 * LoadFrameText ends each line with "\r\n", and SaveCurrentFrame cuts the text at those breaks and
 * counts pieces to find the line number, so edits must keep the number of breaks; KeyAllowed and
 * ReplaceAllowed check that. Loading and saving both move the playfile's current line.
 * m_bSaveCurrFrame_ is off while a frame is being loaded, when the box does not yet hold the
 * current frame's text.
 */
#include "plugins/frametext/FrameTextModel.h"

#include <algorithm>
#include <utility>

#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"

namespace lumi {
namespace {

const std::string kBreak = "\r\n";

// A plain line gets the same shape as a parsed one: a colour for each byte and one left alignment.
// "Hi" gives the colours 0, 0.
RichText richOfLine(const std::string& stored) {
    if (isRtf(stored)) return parseRtf(stored);
    RichText plain;
    plain.text = stored;
    plain.colors.assign(stored.size(), 0);
    plain.alignments.assign(1, RtfAlign::Left);
    return plain;
}

// Paragraph count of a text: one more than its line breaks.
size_t paragraphsOf(const std::string& text) {
    size_t n = 1;
    for (char c : text)
        if (c == '\n') ++n;
    return n;
}

// Missing colours count as 0 and a missing alignment as left, so a short array equals one filled
// with defaults. Fonts are not compared: a different font alone does not cause a line to be
// written.
bool sameContent(const RichText& a, const RichText& b) {
    if (a.text != b.text) return false;
    for (size_t i = 0; i < a.text.size(); ++i) {
        const RtfColor ca = i < a.colors.size() ? a.colors[i] : 0;
        const RtfColor cb = i < b.colors.size() ? b.colors[i] : 0;
        if (ca != cb) return false;
    }
    const RtfAlign aa = a.alignments.empty() ? RtfAlign::Left : a.alignments.front();
    const RtfAlign ab = b.alignments.empty() ? RtfAlign::Left : b.alignments.front();
    return aa == ab;
}

}  // namespace

FrameTextModel::FrameTextModel(FrameInfoClass& playfile, std::function<void(int16_t)> setdirty)
    : obPFile_(&playfile), setdirty_(std::move(setdirty)) {}

void FrameTextModel::Load() {
    // The box holds no frame yet, so nothing may be saved from it during the first load.
    m_bSaveCurrFrame_ = false;
    frameCount_ = obPFile_->TotalFrames();
    int16_t current = obPFile_->CurrentFrame();
    // With no frames this gives 0, and then no frame is loaded.
    if (current < 1 || current > frameCount_) current = frameCount_ > 0 ? 1 : 0;
    if (current > 0) ChangeToFrame(current);
    m_bSaveCurrFrame_ = true;
}

void FrameTextModel::ChangeToFrame(int16_t n) {
    if (n < 1 || n > frameCount_) return;
    // SaveCurrentFrame writes to the playfile's current frame, so it has to run before the current
    // frame becomes n.
    if (m_bSaveCurrFrame_) SaveCurrentFrame();
    selected_ = n;
    obPFile_->CurrentFrame(n);
    // LoadFrameText saves first when the flag is on. Frame n is already current here, so that
    // would write the old frame's text into it.
    m_bSaveCurrFrame_ = false;
    ShowCurrentFrameInfo();
    m_bSaveCurrFrame_ = true;
}

void FrameTextModel::ShowCurrentFrameInfo() { LoadFrameText(obPFile_->CurrentFrame()); }

std::string FrameTextModel::FrameLabel() const {
    return "You are currently editing the text from Frame: " +
           std::to_string(obPFile_->CurrentFrame());
}

void FrameTextModel::LoadFrameText(int16_t iFrame) {
    if (m_bSaveCurrFrame_) SaveCurrentFrame();
    obPFile_->CurrentFrame(iFrame);
    RichText all;
    bool first = true;
    const int16_t lines = obPFile_->TotalLinesAllowed();
    for (int16_t c = 1; c <= lines; ++c) {
        obPFile_->CurrentLineNumber(c);
        RichText line = richOfLine(obPFile_->CurrentLineText());
        if (first) {
            all.fontName = line.fontName;
            all.fontSizeHalfPoints = line.fontSizeHalfPoints;
            first = false;
        }
        // Each line is one paragraph of the box, ended by its own line break.
        const size_t paragraphs = paragraphsOf(line.text);
        // Both arrays are brought to the exact length of this line, or the colours and alignments
        // of all later lines would shift.
        line.colors.resize(line.text.size(), 0);
        line.alignments.resize(paragraphs, RtfAlign::Left);
        all.text += line.text + kBreak;
        all.colors.insert(all.colors.end(), line.colors.begin(), line.colors.end());
        // The two bytes of the break need colours as well, so that an index into the text is also
        // one into the colours. Lines "AB" and "C" give "AB\r\nC\r\n": 7 bytes, 7 colours and,
        // with the empty last paragraph, 3 alignments.
        all.colors.insert(all.colors.end(), kBreak.size(), 0);
        all.alignments.insert(all.alignments.end(), line.alignments.begin(), line.alignments.end());
    }
    all.alignments.push_back(RtfAlign::Left);  // the empty paragraph after the last break
    box_.setRich(std::move(all));
}

void FrameTextModel::SaveCurrentFrame() {
    const RichText& rich = box_.rich();
    const std::string& text = rich.text;
    const int16_t lines = obPFile_->TotalLinesAllowed();
    size_t start = 0;
    int16_t line = 0;
    size_t paragraph = 0;
    while (line < lines) {
        const size_t end = text.find(kBreak, start);
        // Text behind the last break belongs to no line and is not stored. With fewer breaks than
        // lines, the remaining lines keep what they had.
        if (end == std::string::npos) break;
        ++line;
        RichText part;
        part.text = text.substr(start, end - start);
        // This relies on the box holding a colour for each byte of its text.
        part.colors.assign(rich.colors.begin() + static_cast<std::ptrdiff_t>(start),
                           rich.colors.begin() + static_cast<std::ptrdiff_t>(end));
        part.alignments.assign(
            1, paragraph < rich.alignments.size() ? rich.alignments[paragraph] : RtfAlign::Left);
        obPFile_->CurrentLineNumber(line);
        const std::string stored = obPFile_->CurrentLineText();
        const RichText old = richOfLine(stored);
        if (!sameContent(part, old)) {
            part.fontName = old.fontName;
            part.fontSizeHalfPoints = old.fontSizeHalfPoints;
            obPFile_->CurrentLineText(writeRtf(part));
            obPFile_->PlayFileHasChanged(true);
            if (setdirty_) setdirty_(obPFile_->CurrentFrame());
        }
        ++paragraph;
        start = end + kBreak.size();
    }
}

bool FrameTextModel::KeyAllowed(Key key) const {
    if (key == Key::Enter) return false;
    const std::string& t = box_.rich().text;
    const size_t s = static_cast<size_t>(box_.SelStart());
    const size_t e = s + static_cast<size_t>(box_.SelLength());
    const auto isBreak = [&](size_t i) { return i < t.size() && (t[i] == '\r' || t[i] == '\n'); };
    for (size_t i = s; i < e && i < t.size(); ++i)
        if (isBreak(i)) return false;
    // In "AB\r\nC" with nothing selected, Delete at position 2 would take the break and is
    // refused, as is Backspace at position 4, just behind it.
    if (key == Key::Delete && isBreak(s)) return false;
    if (key == Key::Backspace && s > 0 && isBreak(s - 1)) return false;
    return true;
}

bool FrameTextModel::ReplaceAllowed() const {
    const std::string& t = box_.rich().text;
    const size_t s = static_cast<size_t>(box_.SelStart());
    const size_t e = std::min(s + static_cast<size_t>(box_.SelLength()), t.size());
    for (size_t i = s; i < e; ++i)
        if (t[i] == '\r' || t[i] == '\n') return false;
    return true;
}

}  // namespace lumi
