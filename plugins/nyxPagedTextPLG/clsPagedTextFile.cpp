/*
 * Keeps a paged message in memory as pages of lines and converts it to and from the bytes of a
 * command file. fileBytes writes the delay, the prefix and then the pages with their font code;
 * LoadFile has clsMMFrames parse the file, takes the first paged text in it and splits that into
 * pages and lines again. Pages and lines count from 1, and access outside the range raises a
 * VbError. One font serves the whole document.
 */
#include "plugins/nyxPagedTextPLG/clsPagedTextFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/fonts/classFontMaster.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"

namespace lumi {

namespace {

// Each command is two bytes long, which is why LoadFile finds the effect's two digits at offset 2.
constexpr const char* kStart = "\x1E\x12";
constexpr const char* kEffect = "\x1E\x16";
constexpr const char* kEndOfPage = "\x1E\x02";
constexpr const char* kCrLf = "\r\n";

// The result has one part more than there are separators: "a\r\nb\r\n" gives "a", "b" and an empty
// part. Even empty text gives one part, so back() can be used on the result.
std::vector<std::string> splitAt(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos;
         at = text.find(separator, from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    parts.push_back(text.substr(from));
    return parts;
}

// Digits of a number, zero-padded to at least `width` (a sign comes first).
std::string padded(int64_t value, int width) {
    char text[32];
    // The sign takes up a place of its own: -5 at width 2 is printed at width 3 as "-05".
    std::snprintf(text, sizeof text, "%0*lld", width + (value < 0 ? 1 : 0),
                  static_cast<long long>(value));
    return text;
}

// The whole text as a number, as the runtime's conversions read it; VbError 13
// otherwise, VbError 6 beyond a Long.
int32_t wholeNumber(const std::string& text) {
    const auto v = parseNumber(text);
    if (!v) throw VbError(13, "Type mismatch");
    return toInt32(*v);
}

}  // namespace

// A font without a code gives an empty string, and fileBytes then writes the lines with no font
// command.
std::string FontNumberToCode(int16_t font) {
    switch (font) {
        case 0:
            // The literal is split because a hex escape takes in all hex digits that follow, and
            // the 0 would become part of it.
            return "\x1C"
                   "0";
        case 3:
            return "\x1C"
                   "2";
        case 6:
            return "\x1C"
                   "1";
        case 8:
            return "\x1C"
                   "4";
        case 10:
            return "\x1C"
                   "5";
        default:
            return {};
    }
}

// The reverse of FontNumberToCode: font 6 is written with digit 1 and read back as 6. A command
// too short to hold a digit, or a digit with no entry here, gives font 0.
int16_t FontCodeToNumber(const std::string& command) {
    if (command.size() < 2) return 0;
    const char digit = command[1];
    if (digit < '0' || digit > '9') throw VbError(13, "Type mismatch");
    switch (digit) {
        case '1':
            return 6;
        case '2':
            return 3;
        case '4':
            return 8;
        case '5':
            return 10;
        default:
            return 0;
    }
}

// A new document starts with one page of one empty line.
clsPagedTextFile::clsPagedTextFile() : pages_(1, Page(1)) {}

const clsPagedTextFile::Line& clsPagedTextFile::line(int16_t page, int16_t number) const {
    if (page < 1 || page > TotalFrames()) throw VbError(kErrSubscript);
    const Page& p = pages_[static_cast<size_t>(page - 1)];
    if (number < 1 || number > static_cast<int>(p.size())) throw VbError(kErrSubscript);
    return p[static_cast<size_t>(number - 1)];
}

clsPagedTextFile::Line& clsPagedTextFile::line(int16_t page, int16_t number) {
    // Reuses the const version so that the range checks exist once. Casting const away is allowed
    // because this object isn't const.
    return const_cast<Line&>(static_cast<const clsPagedTextFile&>(*this).line(page, number));
}

// Existing pages are kept from the front, and added ones get one empty line, so no page is without
// lines. Zero is accepted and leaves no pages at all.
void clsPagedTextFile::TotalFrames(int16_t n) {
    if (n < 0) throw VbError(kErrSubscript);
    pages_.resize(static_cast<size_t>(n));
    for (Page& p : pages_) {
        if (p.empty()) p.resize(1);
    }
}

// Page and line are ignored: the font is the same throughout the document.
int16_t clsPagedTextFile::FontType(int16_t, int16_t) const { return fontType_; }
void clsPagedTextFile::FontType(int16_t, int16_t, int16_t font) { fontType_ = font; }

int16_t clsPagedTextFile::Lines(int16_t iFrame) const {
    if (iFrame < 1 || iFrame > TotalFrames()) throw VbError(kErrSubscript);
    return static_cast<int16_t>(pages_[static_cast<size_t>(iFrame - 1)].size());
}

// Shrinking drops lines from the end and growing adds empty ones. At least one line is required.
void clsPagedTextFile::Lines(int16_t iFrame, int16_t n) {
    if (iFrame < 1 || iFrame > TotalFrames()) throw VbError(kErrSubscript);
    if (n < 1) throw VbError(5, "Invalid procedure call or argument");
    pages_[static_cast<size_t>(iFrame - 1)].resize(static_cast<size_t>(n));
}

// The index is clamped and handed back through the reference: with 3 pages, 9 becomes 4 and
// appends, while 0 becomes 1 and inserts in front.
void clsPagedTextFile::InsertFrame(int16_t& iFrameIndex, int16_t iLines) {
    if (iLines < 1) throw VbError(5, "Invalid procedure call or argument");
    if (iFrameIndex < 1) iFrameIndex = 1;
    if (iFrameIndex > TotalFrames() + 1) iFrameIndex = static_cast<int16_t>(TotalFrames() + 1);
    pages_.insert(pages_.begin() + (iFrameIndex - 1), Page(static_cast<size_t>(iLines)));
}

// An index out of range is ignored. Removing the only page leaves none; the window puts one back
// when it next refreshes.
void clsPagedTextFile::RemoveFrame(int16_t iFrameIndex) {
    if (iFrameIndex < 1 || iFrameIndex > TotalFrames()) return;
    pages_.erase(pages_.begin() + (iFrameIndex - 1));
}

// Runs all lines together in order, blank ones included, and deals them out again. Two pages of 3
// lines at 4 per page become one full page and one with 2 lines followed by 2 empty ones.
void clsPagedTextFile::MakePagedByNLinesOnDisplay(int16_t iLines, int32_t lDisplayHeight) {
    if (iLines < 1) throw VbError(5, "Invalid procedure call or argument");
    std::vector<Page> regrouped;
    int16_t fill = 0;
    size_t slots = 0;
    for (const Page& p : pages_) {
        for (const Line& l : p) {
            if (fill == 0) regrouped.emplace_back(static_cast<size_t>(iLines));
            regrouped.back()[static_cast<size_t>(fill)] = l;
            ++slots;
            if (++fill == iLines) fill = 0;
        }
    }
    pages_ = std::move(regrouped);
    if (slots == 0) return;
    // The height available to each line, with halves going to the even number: 25 / 2 = 12.5 gives
    // 12. A font taller than that is replaced by font 0.
    const int32_t lineHeight =
        static_cast<int32_t>(roundHalfEven(static_cast<double>(lDisplayHeight) / iLines));
    classFontMaster fonts;
    fonts.LoadFontByNum(fontType_);
    if (fonts.FontHeight() > lineHeight) fontType_ = 0;
}

std::string clsPagedTextFile::fileBytes() const {
    std::string s = kStart;
    // The delay field is exactly four characters: 12 becomes "0012", and a longer number is cut to
    // its first four.
    s += padded(delay_, 4).substr(0, 4);
    s += kEffect;
    s += padded(std::abs(static_cast<int32_t>(prefix_)), 2);
    const std::string font = FontNumberToCode(fontType_);
    bool endOfPageWritten = false;
    for (size_t p = 0; p < pages_.size(); ++p) {
        const Page& page = pages_[p];
        for (size_t l = 0; l < page.size(); ++l) {
            s += font + page[l].plain;
            if (l + 1 < page.size()) s += kCrLf;
        }
        // A page of one empty line gets no end mark as long as none has been written. Once a page
        // has been closed, later blank pages are closed too.
        const bool blankFirst = !endOfPageWritten && page.size() == 1 && page[0].plain.empty();
        if (!blankFirst) {
            s += kEndOfPage;
            endOfPageWritten = true;
        }
        if (p + 1 < pages_.size()) s += kCrLf;
    }
    // The zero byte is added as a character because a C string would stop in front of it. The
    // result must therefore be handled by its length.
    s += std::string(kStart) + '\0';
    s += kCrLf;
    return s;
}

// The name is recorded only after the write has succeeded, so a failure leaves the previous one in
// place. Failures are thrown, not returned as false.
bool clsPagedTextFile::SaveFile(const std::string& sFileName) {
    std::string error;
    if (!saveFileAtomically(toLocalPath(sFileName), fileBytes(), &error)) {
        throw VbError(75, error.empty() ? "Path/File access error" : error);
    }
    savedAsName_ = sFileName;
    return true;
}

bool clsPagedTextFile::LoadFile(const std::string& sFileName) {
    savedAsName_ = sFileName;
    clsMMFrames model;
    bool r = model.LoadFromFile(sFileName);
    // Going through zero discards the old pages, where setting 1 directly would keep the first
    // with its text.
    TotalFrames(0);
    TotalFrames(1);
    std::shared_ptr<clsMMTextInfo> paged;
    for (int16_t i = 1; i <= model.TotalFrames() && !paged; ++i) {
        const auto item = model.GetFrame(i);
        if (item && item->IsText() && item->TextInfo() &&
            item->TextInfo()->TextType() == MM_TEXT_TYPE::Paged) {
            paged = item->TextInfo();
        }
    }
    // Without a paged text the document stays one empty page, delay and prefix keep their values,
    // and the parser's own result is returned.
    if (paged) {
        r = true;
        delay_ = wholeNumber(paged->PagedDelay());
        std::string s = paged->GetText();
        // Text that starts with the effect command carries two digits after it: "07" gives prefix
        // 7, and the pages begin at offset 4.
        if (s.rfind(kEffect, 0) == 0) {
            prefix_ = toInt16(wholeNumber(s.substr(2, 2)));
            s = s.size() > 4 ? s.substr(4) : std::string();
        }
        std::vector<std::string> parts = splitAt(s, kEndOfPage);
        size_t count = parts.size();
        // A page ends with its mark, so what follows the last mark isn't a page if it is empty or
        // just a line break. Two closed pages split into three parts and count as 2.
        if (parts.back().empty() || parts.back() == kCrLf) --count;
        // A message without any page text still reads as one empty page.
        TotalFrames(static_cast<int16_t>(std::max<size_t>(count, 1)));
        int16_t font = 0;
        for (size_t k = 0; k < count; ++k) {
            std::string text = parts[k];
            if (k > 0 && !text.empty()) text.erase(0, 1);
            std::vector<std::string> pieces = splitAt(text, kCrLf);
            size_t lines = pieces.size();
            // A line break at the end of a page produces an empty last piece, which isn't a line.
            // A page that is entirely empty still keeps its one line.
            if (lines > 1 && pieces.back().empty()) --lines;
            const auto page = static_cast<int16_t>(k + 1);
            Lines(page, static_cast<int16_t>(lines));
            for (size_t j = 0; j < lines; ++j) {
                const auto number = static_cast<int16_t>(j + 1);
                // Each line is parsed by itself to separate font commands from text. The font
                // carries over to later lines and pages until another command changes it, and the
                // last one met becomes the document's font.
                clsMMFrames lineModel;
                (void)lineModel.ParseString(pieces[j]);
                std::string plain;
                for (int16_t i = 1; i <= lineModel.TotalFrames(); ++i) {
                    const auto item = lineModel.GetFrame(i);
                    if (!item) continue;
                    if (item->IsCommand() && item->CmdInfo()) {
                        const std::string bytes = item->CmdInfo()->GetCommandBytes();
                        if (!bytes.empty() && bytes[0] == '\x1C') {
                            font = FontCodeToNumber(bytes);
                            fontType_ = font;
                        }
                    } else if (item->IsText() && item->TextInfo()) {
                        fontType_ = font;
                        plain += item->TextInfo()->GetText();
                    }
                }
                LineData(page, number, plain);
                LineDataPlain(page, number, plain);
                CharactersUsedInLine(page, number, 0);
            }
        }
    }
    // With the name empty after a failed load, the window's next save asks for one.
    if (!r) savedAsName_.clear();
    return r;
}

}  // namespace lumi
