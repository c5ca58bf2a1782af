/*
 * Turns a string of display command bytes into an ordered list of frames and joins the frames back
 * into a string. Parser goes from front to back and tries a display command, a text run, a bitmap
 * and plain text in that order; a stage that finds nothing of its own leaves the position for the
 * next. Bytes that no stage takes are attached to the frame that follows or to the end of the
 * list, and WriteToString puts them back there. LoadFromFile and WriteToFile add the file access
 * around this.
 */
#include "messagemaker/translator/clsMMFrames.h"

#include <string_view>

#include "messagemaker/translator/FieldNumbers.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "messagemaker/translator/modMMCMDHelper.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {
namespace {

// TotalFrames and GetFrame work with int16_t, so a longer list would report a negative count and
// its tail could not be reached.
constexpr size_t kMaxFrames = 32767;
const std::string kBigFont24 = {28, '4'};
const std::string kBigFont32 = {28, '5'};

// Code 27 is left for textRun. Codes 14 and 16 at the head of D are taken by no stage, so the
// progress guard in run keeps them one byte at a time.
bool isCommandChar(unsigned char c) { return c < 32 && c != 14 && c != 16 && c != 27; }

// A name that makes fileExists throw counts as missing, so the exception does not travel out of
// ParseString.
bool exists(const std::string& name) {
    try {
        return fileExists(name);
    } catch (...) {
        return false;
    }
}

}  // namespace

// One pass of ParseString over the command string. D, the text still to
// read, is text.substr(pos).
class clsMMFrames::Parser {
  public:
    Parser(clsMMFrames& owner, std::string_view text, const std::string& folder)
        : m_owner(owner), m_text(text), m_folder(folder) {}

    bool run() {
        // ParseString appends, so bytes left over after the last frame of an earlier call now
        // stand in front of the first new frame. They go to that frame, or back to m_keptAfter
        // when none follows.
        m_kept = std::move(m_owner.m_keptAfter);
        m_owner.m_keptAfter.clear();
        // npos equals no real remainder, so the first pass cannot trigger the guard. A later pass
        // that starts with as many bytes left as the one before shows that nothing was taken;
        // keeping one byte then makes the loop end.
        size_t remembered = std::string_view::npos;
        bool ok = true;
        while (ok && m_pos < m_text.size()) {
            // Progress guard: a character no stage took is kept and skipped.
            if (remaining() == remembered) keep(1);
            remembered = remaining();
            // A stage returns true also when it finds nothing to take; false means a failure and
            // ends the loop through ok.
            ok = displayCommand() && textRun() && bitmap() && plainText();
        }
        m_owner.m_keptAfter = std::move(m_kept);
        return ok;
    }

  private:
    size_t remaining() const { return m_text.size() - m_pos; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // The cast matters for bytes from 128 up: as a signed char they would be negative, pass as
    // below 32 and be treated as control codes instead of text.
    unsigned char head() const { return static_cast<unsigned char>(m_text[m_pos]); }
    std::string_view rest() const { return m_text.substr(m_pos); }
    bool restStartsWith(std::string_view s) const { return rest().substr(0, s.size()) == s; }
    // Characters pos1.. (from 1) of D, as far as they exist.
    std::string mid(size_t pos1, size_t width) const {
        std::string_view d = rest();
        // substr throws when its start lies past the end, so that case is answered first. A field
        // cut off by the end of the string comes back shorter or empty.
        if (pos1 == 0 || pos1 > d.size()) return {};
        return std::string(d.substr(pos1 - 1, width));
    }
    // Skipped bytes are dropped because an item writes them again from its fields; bytes that no
    // item can reproduce must go through keep instead. Both stop at the end of the string.
    void skip(size_t n) { m_pos += std::min(n, remaining()); }
    void keep(size_t n) {
        n = std::min(n, remaining());
        m_kept.append(m_text.substr(m_pos, n));
        m_pos += n;
    }

    bool append(std::shared_ptr<clsMMFrameInfo> frame) {
        // The kept bytes now belong to this frame. A string that was moved from has no defined
        // content, so it is cleared before it collects again.
        frame->m_keptBefore = std::move(m_kept);
        m_kept.clear();
        if (!m_owner.Add(std::move(frame), -1))
            return m_owner.fail("Overflow: more than 32767 items");
        return true;
    }

    // Stage A: a display command heading D.
    bool displayCommand() {
        if (atEnd() || !isCommandChar(head())) return true;
        // Read before skip moves the head, because the justify rules below still need it.
        unsigned char code = head();
        auto item = std::make_shared<clsMMCmdInfo>();
        size_t taken = 0;
        std::string description = DescribeDisplayCommandAt(rest(), *item, m_textSize, taken);
        // Nothing becomes a frame here without a description. When taken is 0, keep moves nothing
        // and the later stages see the same byte.
        if (description.empty()) {
            keep(taken);  // a command with an unreadable parameter
            return true;
        }
        skip(taken);
        auto frame = std::make_shared<clsMMFrameInfo>();
        frame->CmdInfo(item);
        if (!append(frame)) return false;
        // Codes 15 and 22 are toggles and 21 resets. From 0, two codes 15 give 2 and then 0, while
        // 15 followed by 22 gives 2 and then 1.
        if (code == 15) m_justify = m_justify == 2 ? 0 : 2;
        if (code == 22) m_justify = m_justify == 1 ? 0 : 1;
        if (code == 21) m_justify = 0;
        return true;
    }

    bool positionField(size_t pos1, size_t width, int16_t& out) {
        auto v = leadingNumber16(mid(pos1, width));
        if (!v)
            return m_owner.fail("Overflow: position field \"" + mid(pos1, width) +
                                "\" is out of range");
        out = *v;
        return true;
    }

    // Stage B: scroll text, paged text and scroll trailers; position
    // commands met here set the place of the texts after them.
    bool textRun() {
        if (atEnd()) return true;
        bool scroll = head() == 27;
        // A code 30 as the last character opens nothing.
        if (!scroll && !(head() == 30 && remaining() >= 2)) return true;

        size_t start = m_pos;
        auto item = std::make_shared<clsMMTextInfo>();
        item->m_textSize = m_textSize;
        item->m_textType = MM_TEXT_TYPE::StaticText;
        std::string terminator;
        bool stopAtControl = false;
        bool closingMarker = false;
        if (scroll) {
            // Code 27 both opens and closes a scroll, so only this toggle tells which of the two
            // has been met.
            m_owner.m_openScroll = !m_owner.m_openScroll;
            item->m_textType = MM_TEXT_TYPE::Scrolling;
            terminator = "\x1b";
            if (m_owner.m_openScroll) {
                // The opening takes 7 bytes: code 27 and three fields of two characters. After
                // code 27, "010210" gives row "01", column "02" and length "10".
                item->m_scrollRow = mid(2, 2);
                item->m_scrollColumn = mid(4, 2);
                item->m_scrollLength = mid(6, 2);
                item->m_scrollPlace = MM_SCROLL_PLACE::AllScroll;
                skip(7);
                stopAtControl = true;
            } else {
                // A lone closing collects no text; the item becomes EndScroll with an empty text
                // and is written as the single code 27.
                closingMarker = true;
            }
        } else {
            unsigned char k = static_cast<unsigned char>(m_text[m_pos + 1]);
            if (k == 18) {
                // A full opening is 30, 18 and four delay characters. With fewer than 6 bytes left
                // the position stays on the opening, so the loop below meets its terminator at
                // once and only those two bytes are consumed.
                if (remaining() >= 6) {
                    item->m_pagedDelay = mid(3, 4);
                    skip(6);
                } else {
                    item->m_bareOpening = true;  // the opening is read as its own closing
                }
                item->m_textType = MM_TEXT_TYPE::Paged;
                terminator = std::string{30, 18};
            } else if (k == '2') {
                skip(2);
                item->m_textType = MM_TEXT_TYPE::scrolltrailer;
                terminator = std::string{30, '2'};
            } else if (k == 'X') {
                // This form names no right side, so -1 replaces one left by an earlier 'w'. The
                // command is only read here, not consumed: the position stays, and displayCommand
                // meets it in the next pass.
                m_right = -1;
                return positionField(6, 3, m_left);
            } else if (k == 'w') {
                // Characters 3 to 5 give the left side and 9 to 11 the right; 6 to 8 are not used
                // for the place. As above, the position does not move.
                return positionField(3, 3, m_left) && positionField(9, 3, m_right);
            } else {
                return true;
            }
        }

        std::string body;
        bool endedAtControl = false;
        if (!closingMarker) {
            while (!atEnd() && !restStartsWith(terminator)) {
                // The loop condition tests the terminator first, so a code 27 ends the run as its
                // closing although it is below 32 too.
                if (stopAtControl && head() < 32) {
                    endedAtControl = true;
                    break;
                }
                body += m_text[m_pos++];
            }
            if (atEnd()) {
                // The closing never came: the run is kept as bytes.
                m_kept.append(m_text.substr(start, m_pos - start));
                return true;
            }
        }
        // A control code inside a scroll ends the item with its opening written and no closing.
        // The control code is not consumed, and m_openScroll stays true, so plainText marks the
        // texts that follow as Scrolling.
        if (endedAtControl) {
            item->m_scrollPlace = MM_SCROLL_PLACE::BeginScroll;
        } else {
            skip(terminator.size());
            if (item->m_scrollPlace != MM_SCROLL_PLACE::AllScroll)
                item->m_scrollPlace = MM_SCROLL_PLACE::EndScroll;
            if (!body.empty()) m_owner.m_openScroll = false;
        }
        item->m_left = m_left;
        item->m_right = m_right;
        item->m_text = std::move(body);
        auto frame = std::make_shared<clsMMFrameInfo>();
        frame->TextInfo(item);
        return append(frame);
    }

    // Stage C: placed and scrolling bitmaps.
    bool bitmap() {
        if (remaining() < 2 || head() != 30) return true;
        char second = m_text[m_pos + 1];
        if (second != '9' && second != 'Y') return true;
        auto item = std::make_shared<clsMMBMPInfo>();
        const std::string terminator = {30, second};
        if (second == '9') {
            // Only code 30 is passed here, so character 1 is the '9' and the width is characters 2
            // to 4; skip(4) then lands on the name.
            skip(1);
            item->m_scrollWidth = mid(2, 3);
            item->m_displayMethod = MM_BMP_DispMethod::Scroll;
            skip(4);
        } else {
            // Six fields of three characters follow the two marker bytes, 18 in all, and the name
            // starts right after them.
            skip(2);
            item->SetFromPoint(mid(1, 3), mid(4, 3));
            item->m_displayMethod = MM_BMP_DispMethod::Stretch;
            item->SetToPoint(mid(7, 3), mid(10, 3));
            item->SetLength(mid(13, 3), mid(16, 3));
            skip(18);
        }
        std::string name;
        while (!atEnd() && !restStartsWith(terminator)) name += m_text[m_pos++];
        if (atEnd())
            item->m_unclosed = true;
        else
            skip(terminator.size());
        item->m_bitmapFile = relocated(name);
        auto frame = std::make_shared<clsMMFrameInfo>();
        frame->BitmapInfo(item);
        return append(frame);
    }

    // A missing support bitmap is looked for in the folder the string came from.
    std::string relocated(const std::string& name) const {
        // Only a missing file with "Support" in its name is moved to another folder; other names
        // stay as read, so they are written back unchanged. A folder with "/" and no "\" gets "/"
        // as separator, any other gets "\".
        if (ifind(name, "Support") == std::string::npos || exists(name)) return name;
        bool unixFolder =
            m_folder.find('/') != std::string::npos && m_folder.find('\\') == std::string::npos;
        return m_folder + (unixFolder ? "/" : "\\") + GetFileNameFromString(name);
    }

    // Stage D: plain text.
    bool plainText() {
        if (atEnd() || head() < 32) return true;
        size_t start = m_pos;
        while (!atEnd() && head() >= 32) ++m_pos;
        auto item = std::make_shared<clsMMTextInfo>();
        item->m_text = std::string(m_text.substr(start, m_pos - start));
        item->m_textType =
            m_owner.m_openScroll ? MM_TEXT_TYPE::Scrolling : MM_TEXT_TYPE::StaticText;
        item->m_left = m_left;
        item->m_right = m_right;
        item->m_textSize = m_textSize;
        item->m_justify = m_justify;
        auto frame = std::make_shared<clsMMFrameInfo>();
        frame->TextInfo(item);
        return append(frame);
    }

    clsMMFrames& m_owner;
    // The text and the folder are borrowed from the arguments of ParseString, so a Parser must not
    // outlive that call.
    std::string_view m_text;
    const std::string& m_folder;
    size_t m_pos = 0;
    std::string m_kept;
    // These four carry over from one item to the next and start at 0 for each ParseString call.
    int16_t m_textSize = 0;
    int16_t m_justify = 0;
    int16_t m_left = 0;
    int16_t m_right = 0;
};

bool clsMMFrames::fail(const std::string& reason) {
    m_lastError = reason;
    return false;
}

bool clsMMFrames::Add(std::shared_ptr<clsMMFrameInfo> cFrame, int32_t iINdex) {
    if (!cFrame || m_frames.size() >= kMaxFrames) return false;
    // With 3 frames newCount is 4: position 3 inserts before the third frame, while 4 goes to the
    // end.
    size_t newCount = m_frames.size() + 1;
    if (iINdex > 0 && static_cast<size_t>(iINdex) < newCount)
        m_frames.insert(m_frames.begin() + (iINdex - 1), std::move(cFrame));
    else
        m_frames.push_back(std::move(cFrame));
    return true;
}

void clsMMFrames::Remove(int16_t iINdex) {
    if (iINdex < 1 || static_cast<size_t>(iINdex) > m_frames.size()) return;
    // The bytes kept in front of the frame go with it and are missing from the next WriteToString.
    m_frames.erase(m_frames.begin() + (iINdex - 1));
}

void clsMMFrames::Clear() {
    m_frames.clear();
    m_keptAfter.clear();
}

std::shared_ptr<clsMMFrameInfo> clsMMFrames::GetFrame(int16_t iINdex) const {
    if (iINdex < 1 || static_cast<size_t>(iINdex) > m_frames.size()) return nullptr;
    return m_frames[static_cast<size_t>(iINdex) - 1];
}

bool clsMMFrames::ParseString(const std::string& sDataInfo, const std::string& sPath) {
    m_lastError.clear();
    if (sDataInfo.size() > kMaxCommandFileBytes)
        return fail("Overflow: a command string holds at most 32767 bytes, this one " +
                    std::to_string(sDataInfo.size()));
    // A scroll left open by an earlier string must not turn the first code 27 of this one into a
    // closing.
    m_openScroll = false;
    Parser parser(*this, sDataInfo, sPath);
    return parser.run();
}

std::string clsMMFrames::WriteToString() const {
    std::string out;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        // Add refuses null frames, so each entry can be dereferenced.
        const clsMMFrameInfo& frame = *m_frames[i];
        out += frame.m_keptBefore;
        std::string bytes = frame.GetCommandBytes();
        // A bitmap read at the very end without its closing is written so again.
        bool last = i + 1 == m_frames.size() && m_keptAfter.empty();
        // The closing is two bytes, 30 and '9' or 'Y'. It is cut only when nothing follows;
        // otherwise the next bytes would be read as part of the bitmap's name.
        if (last && frame.m_isBitmap && frame.m_bitmap && frame.m_bitmap->m_unclosed &&
            bytes.size() >= 2)
            bytes.resize(bytes.size() - 2);
        out += bytes;
    }
    out += m_keptAfter;
    return out;
}

bool clsMMFrames::LoadFromFile(const std::string& sFileName) {
    m_lastError.clear();
    // A name that is not found still goes on as a local path, so that readPlainFile supplies the
    // reason for the failure.
    auto found = findFile(sFileName);
    std::string error;
    // Only a plain file, and no more of it than a command file may hold.
    auto bytes = readPlainFile(found ? *found : std::filesystem::path(toLocalPath(sFileName)),
                               kMaxCommandFileBytes, &error);
    if (!bytes)
        return fail("\"" + sFileName + "\" is not a command file that can be read: " + error);
    // Cleared only after the read succeeded, so a file that cannot be read leaves the list alone.
    // ParseString appends and would otherwise add to the old frames.
    Clear();
    return ParseString(*bytes, GetPathFromString(sFileName));
}

bool clsMMFrames::WriteToFile(const std::string& sFileName) {
    m_lastError.clear();
    // Checked before writing, because WriteToString would leave out a missing item without a word
    // and the file would lose it.
    for (const auto& frame : m_frames)
        if (!frame->IsComplete())
            return fail(vbErrorText(kErrObjectNotSet) + ": a frame lacks its item");
    std::string error;
    if (!saveFileAtomically(toLocalPath(sFileName), WriteToString(), &error))
        return fail("Cannot write \"" + sFileName + "\": " + error);
    return true;
}

bool clsMMFrames::DoesNeedBigFonts() const {
    for (const auto& frame : m_frames) {
        if (!frame->IsCommand() || !frame->m_command) continue;
        // Code and parameters are compared as one joined string, so a command with any further
        // bytes does not match.
        std::string bytes = frame->m_command->GetCommandBytes();
        if (bytes == kBigFont24 || bytes == kBigFont32) return true;
    }
    return false;
}

void clsMMFrames::SetPrefix(int16_t) {}

}  // namespace lumi
