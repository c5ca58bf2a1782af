/*
 * Turns RTF into Windows-1252 text with a colour for each byte, an alignment for each line and, on
 * request, a format for each byte, and writes these back as RTF. Parser::run() goes through the
 * input once with a stack of group states: control words alter the top state, while byte() and
 * paragraph() append text, colours and formats in step so that one index serves them all.
 * resolveFonts() must follow run(), because it maps font numbers through the finished font table.
 * writeDocument() serves both writers and emits control words where the format changes.
 */
#include "platform/Rtf.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/RtfFormats.h"
#include "platform/Text.h"

namespace lumi {

namespace {

// Deeper groups share the state of the deepest one kept, so hostile input
// cannot make the parser's memory grow with its nesting.
constexpr size_t kMaxDepth = 256;
// Longer than any word the parser compares with. A longer word is cut to 33 characters, so it
// matches none of them, while the position still moves past all of it.
constexpr size_t kMaxWordLength = 32;

// Says where the characters of a group go. It is part of the group's state, so a skipped or table
// group ends its effect at its closing brace.
enum class Dest : uint8_t { Text, FontTable, ColorTable, Skip };

// Copied when a group opens and dropped when it closes, which is what confines a change of format
// to its group.
struct State {
    Dest dest = Dest::Text;
    RtfAlign align = RtfAlign::Left;
    RtfColor color = 0;
    int uc = 1;    // bytes of fallback text after \uN
    int font = 0;  // the \fN number in force
    int size = 0;  // \fsN in force, 0 before any
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// Red takes the lowest byte: 255, 128, 0 gives 0x0080FF. Each part is cut to eight bits, so 256
// counts as 0.
RtfColor makeColor(int r, int g, int b) {
    return static_cast<RtfColor>(r & 255) | (static_cast<RtfColor>(g & 255) << 8) |
           (static_cast<RtfColor>(b & 255) << 16);
}

// Destinations whose text is not part of the document.
bool isSkippedDestination(std::string_view w) {
    // Asked only for the first control word of a group; the same word later in a group does not
    // hide anything.
    static constexpr const char* kSkip[] = {"stylesheet",
                                            "info",
                                            "pict",
                                            "header",
                                            "headerl",
                                            "headerr",
                                            "headerf",
                                            "footer",
                                            "footerl",
                                            "footerr",
                                            "footerf",
                                            "footnote",
                                            "object",
                                            "listtable",
                                            "listoverridetable",
                                            "rsidtbl",
                                            "xmlnstbl",
                                            "themedata",
                                            "colorschememapping",
                                            "latentstyles",
                                            "datastore",
                                            "filetbl",
                                            "revtbl",
                                            "generator",
                                            "fldinst",
                                            "nonshppict",
                                            "bkmkstart",
                                            "bkmkend",
                                            "txe",
                                            "xe",
                                            "tc",
                                            "private",
                                            "userprops",
                                            "mmathPr",
                                            "pntext",
                                            "pntxta",
                                            "pntxtb",
                                            "listtext"};
    for (const char* s : kSkip)
        if (w == s) return true;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The parser keeps a view of the input, which must outlive it, and serves for one run, since run()
// moves the result out. With a null formatted pointer no formats or font list are kept.
class Parser {
  public:
    explicit Parser(std::string_view in, FormattedText* formatted = nullptr)
        : in_(in), formatted_(formatted) {}

    RichText run() {
        // closeGroup() does not pop this bottom state, so st() has something to return even for
        // text outside the braces.
        stack_.push_back(State{});  // the state outside every group
        while (pos_ < in_.size()) {
            char c = in_[pos_++];
            if (c == '{') {
                openGroup();
            } else if (c == '}') {
                // Read before closeGroup() pops the state that holds it; finish() needs it for a
                // last paragraph without \par. Whatever follows the outer group is ignored.
                const RtfAlign inForce = st().align;
                if (!closeGroup()) {  // the document's outer group has ended
                    endAlign_ = inForce;
                    break;
                }
            } else if (c == '\\') {
                controlSequence();
            } else if (c == '\r' || c == '\n' || c == '\0') {
                // line ends in RTF source carry no meaning
            } else {
                byte(static_cast<unsigned char>(c));
            }
        }
        finish();
        return std::move(out_);
    }

  private:
    State& st() { return stack_.back(); }

    void openGroup() {
        // Fallback text does not reach across a brace, so a pending count ends here and in
        // closeGroup().
        skip_ = 0;
        if (stack_.size() < kMaxDepth)
            stack_.push_back(stack_.back());
        else
            ++overflow_;
        ++depth_;
        // Lets the next control word or symbol act as the group's destination; anything that
        // follows clears it.
        groupStart_ = true;
    }

    // False when the outermost group closed.
    bool closeGroup() {
        skip_ = 0;
        groupStart_ = false;
        if (depth_ == 0) return true;  // a stray brace outside every group
        // Groups close in reverse order, so those without a state of their own go first and leave
        // the stack alone until they are used up.
        if (overflow_ > 0) {
            --overflow_;
        } else if (stack_.size() > 1) {
            // A last font entry without its ';', as in {\f0 Arial}, is completed by the end of its
            // group.
            if (stack_.back().dest == Dest::FontTable) endFontEntry();
            stack_.pop_back();
        }
        --depth_;
        return depth_ > 0;
    }

    void controlSequence() {
        if (pos_ >= in_.size()) return;
        char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
        std::string_view word = in_.substr(start, std::min(pos_ - start, kMaxWordLength + 1));
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input as text.
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() &&
            isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            hasParam = true;
            // Further digits are read but no longer counted, which keeps param below 10^12. The
            // clamp below then brings it into the range of int.
            if (param < 100000000000LL) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        // One blank ends the word and is part of it; a second blank is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        if (negative) param = -param;
        int n = static_cast<int>(std::clamp<long long>(param, -2147483647LL, 2147483647LL));
        bool first = groupStart_;
        groupStart_ = false;
        // \bin is let through even among fallback text, because the raw bytes after it have to be
        // jumped over and may hold braces.
        if (skip_ > 0 && word != "bin") {  // a control word counts as one fallback character
            --skip_;
            return;
        }
        controlWord(word, hasParam, n, first);
    }

    void controlSymbol(char c) {
        bool first = groupStart_;
        groupStart_ = false;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                byte(static_cast<unsigned char>(c));
                return;
            case '\'': {
                int h = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
                int l = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
                if (h < 0 || l < 0) {
                    // A valid first digit is dropped and the rest stays text: \'4z leaves "z", and
                    // \'zz leaves "zz".
                    if (h >= 0) ++pos_;
                    return;
                }
                pos_ += 2;
                byte(static_cast<unsigned char>(h * 16 + l));
                return;
            }
            case '*':
                // an ignorable destination: nothing in it is shown
                if (first && overflow_ == 0) st().dest = Dest::Skip;
                return;
            case '~':
                // The no-break space of Windows-1252.
                byte(0xA0);
                return;
            case '_':
                byte('-');
                return;
            // A backslash before a line end means the same as \par. After "\r\n" the '\n' is left
            // over and run() drops it.
            case '\r':
            case '\n':
                if (skip_ > 0) {
                    --skip_;
                    return;
                }
                paragraph(true);
                return;
            default:
                if (skip_ > 0) --skip_;  // \- \| \: and others show nothing
                return;
        }
    }

    void controlWord(std::string_view w, bool hasParam, int n, bool first) {
        State& s = st();
        if (w == "bin") {
            size_t count = hasParam && n > 0 ? static_cast<size_t>(n) : 0;
            // The count comes from the input, so it is held to what is left; pos_ cannot pass the
            // end.
            pos_ += std::min(count, in_.size() - pos_);
            return;
        }
        if (w == "fonttbl") {
            // Past the kept depth the top state belongs to an outer group. Changing its
            // destination there would still hide that group's text after the inner one closed, so
            // such groups leave it alone.
            if (overflow_ == 0) s.dest = Dest::FontTable;
            return;
        }
        if (w == "colortbl") {
            if (overflow_ == 0) s.dest = Dest::ColorTable;
            red_ = green_ = blue_ = 0;
            return;
        }
        if (first && isSkippedDestination(w)) {
            if (overflow_ == 0) s.dest = Dest::Skip;
            return;
        }
        if (w == "uc") {
            s.uc = hasParam ? std::clamp(n, 0, 16) : 1;
            return;
        }
        switch (s.dest) {
            case Dest::Skip:
                return;
            case Dest::FontTable:
                if (w == "f") {
                    // A new number also ends an entry whose ';' is missing.
                    endFontEntry();
                    inFontEntry_ = true;
                    fontNumber_ = n;
                }
                return;
            case Dest::ColorTable:
                // The parts are just noted here; byte() stores the colour when its ';' arrives.
                if (w == "red")
                    red_ = n;
                else if (w == "green")
                    green_ = n;
                else if (w == "blue")
                    blue_ = n;
                return;
            case Dest::Text:
                break;
        }
        if (w == "par") {
            paragraph(true);
        } else if (w == "line") {
            paragraph(false);
        } else if (w == "tab") {
            byte('\t');
        } else if (w == "cf") {
            // A missing, negative or too large index gives black. The table must have been read by
            // now, since the colour itself is stored and not its index.
            size_t i = hasParam && n > 0 ? static_cast<size_t>(n) : 0;
            s.color = i < colors_.size() ? colors_[i] : 0;
        } else if (w == "plain") {
            // Resets the character format; the alignment belongs to the paragraph and stays.
            s.color = 0;
            s.bold = s.italic = s.underline = s.strike = false;
            s.size = 0;
            s.font = 0;
        } else if (w == "f") {
            s.font = n;
        } else if (w == "b") {
            // \b and \b1 switch on, \b0 switches off; the other toggles below work the same way.
            s.bold = !hasParam || n != 0;
        } else if (w == "i") {
            s.italic = !hasParam || n != 0;
        } else if (w == "ul") {
            s.underline = !hasParam || n != 0;
        } else if (w == "ulnone") {
            s.underline = false;
        } else if (w == "strike") {
            s.strike = !hasParam || n != 0;
        } else if (w == "qc") {
            s.align = RtfAlign::Center;
        } else if (w == "qr") {
            s.align = RtfAlign::Right;
        } else if (w == "ql" || w == "qj" || w == "pard") {
            // Justified text is kept as left-aligned, as there is no value of its own for it here.
            s.align = RtfAlign::Left;
        } else if (w == "fs") {
            // Sizes are half points, so \fs24 is 12 points. The first one found also becomes the
            // document's size.
            if (hasParam && n > 0) s.size = n;
            if (!sizeSeen_ && hasParam && n > 0) {
                out_.fontSizeHalfPoints = n;
                sizeSeen_ = true;
            }
        } else if (w == "u") {
            long cp = n < 0 ? n + 65536L : n;
            if (cp >= 0xDC00 && cp <= 0xDFFF && afterHigh_) {
                // The second half adds no byte of its own; it completes the format entry of the
                // '?' before it. Its fallback text still has to be skipped.
                joinSurrogate(static_cast<char32_t>(cp));
                afterHigh_ = false;
                skip_ = s.uc;
                return;
            }
            int b = unicodeToCp1252(static_cast<char32_t>(cp));
            // Set only while byte() runs, so that keepFormat() stores it with the '?'. Characters
            // that have a Windows-1252 byte keep 0 there.
            if (b < 0) unicode_ = static_cast<char32_t>(cp);
            byte(static_cast<unsigned char>(b < 0 ? '?' : b), true);
            unicode_ = 0;
            // Must come after byte(), which clears the flag.
            afterHigh_ = cp >= 0xD800 && cp <= 0xDBFF && s.dest == Dest::Text;
            skip_ = s.uc;
        } else {
            // Words that stand for one character.
            static constexpr std::pair<std::string_view, unsigned char> kChars[] = {
                {"emdash", 0x97}, {"endash", 0x96},    {"bullet", 0x95},    {"lquote", 0x91},
                {"rquote", 0x92}, {"ldblquote", 0x93}, {"rdblquote", 0x94}, {"emspace", ' '},
                {"enspace", ' '}, {"qmspace", ' '}};
            for (const auto& [word, b] : kChars)
                if (w == word) byte(b);
        }
    }

    // A character of the current destination. `unicode` is set for the
    // character of \uN, which its fallback must not replace.
    void byte(unsigned char b, bool unicode = false) {
        groupStart_ = false;
        // One character of fallback is used up in any destination, before the text could reach a
        // table or the document.
        if (!unicode && skip_ > 0) {
            --skip_;
            return;
        }
        // Any other character in between breaks a pair, so a second half must follow the first
        // directly.
        afterHigh_ = false;
        State& s = st();
        switch (s.dest) {
            case Dest::Skip:
                return;
            case Dest::FontTable:
                if (b == ';') {
                    endFontEntry(true);
                } else if (fontName_.size() < 256) {
                    fontName_ += static_cast<char>(b);
                    inFontEntry_ = true;
                }
                return;
            case Dest::ColorTable:
                if (b == ';') {
                    colors_.push_back(
                        makeColor(red_, green_, blue_));  // an empty first entry is "auto": black
                    red_ = green_ = blue_ = 0;
                }
                return;
            case Dest::Text:
                break;
        }
        out_.text += static_cast<char>(b);
        out_.colors.push_back(s.color);
        keepFormat(s);
        lastWasPar_ = false;
    }

    // The first entry's name is taken as it stands, blanks and all; an
    // empty name counts when its ';' closed it.
    void endFontEntry(bool closedBySemicolon = false) {
        if (!inFontEntry_) return;
        inFontEntry_ = false;
        // The two lists grow together, so a position in fontNumbers_ is also the position of the
        // name in fonts. At 4096 entries both stop growing.
        if (formatted_ && (closedBySemicolon || !fontName_.empty()) && fontNumbers_.size() < 4096) {
            fontNumbers_.push_back(fontNumber_);
            formatted_->fonts.push_back(fontName_);
        }
        // The first entry names the document's font, whatever its number is.
        if (!fontSeen_ && (closedBySemicolon || !fontName_.empty())) {
            out_.fontName = fontName_;
            fontSeen_ = true;
        }
        fontName_.clear();
    }

    // \par ends a paragraph; \line breaks the line inside one, which the
    // plain text shows the same way.
    void paragraph(bool par) {
        State& s = st();
        if (s.dest != Dest::Text) return;
        out_.text += "\r\n";
        // The break is two bytes long, so it takes two colours and two formats.
        out_.colors.push_back(s.color);
        out_.colors.push_back(s.color);
        keepFormat(s);
        keepFormat(s);
        out_.alignments.push_back(s.align);
        lastWasPar_ = par;
    }

    void finish() {
        // The paragraph mark that ends the last paragraph adds no empty line.
        if (lastWasPar_) {
            // Text, colours and formats lose the two bytes, but the alignment stays, as it belongs
            // to the last paragraph. Both branches leave one alignment more than there are breaks:
            // "a\par b" gives "a", a break, "b" and two alignments.
            out_.text.resize(out_.text.size() - 2);
            out_.colors.resize(out_.colors.size() - 2);
            if (formatted_) formatted_->formats.resize(formatted_->formats.size() - 2);
        } else {
            // A last paragraph without \par keeps the alignment in force at its end.
            out_.alignments.push_back(endAlign_ ? *endAlign_ : st().align);
        }
    }

    // The character's format, its font as the \fN number until the end.
    void keepFormat(const State& s) {
        if (!formatted_) return;
        formatted_->formats.push_back(
            {s.font, s.size, s.bold, s.italic, s.underline, s.strike, unicode_});
    }

    // The second half of a character beyond the 16-bit range joins the first,
    // the character just before it, which stays one '?'.
    void joinSurrogate(char32_t low) {
        if (!formatted_ || formatted_->formats.empty()) return;
        // Changes the stored format in place. For 0xD83D and 0xDE00 the sum is 0x10000 + 0xF400 +
        // 0x200, which is 0x1F600.
        char32_t& high = formatted_->formats.back().unicode;
        if (high >= 0xD800 && high <= 0xDBFF)
            high = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }

  public:
    // Turns the \fN numbers of the kept formats into font table positions.
    void resolveFonts() {
        if (!formatted_) return;
        if (formatted_->fonts.empty()) formatted_->fonts.push_back(out_.fontName);
        for (auto& f : formatted_->formats) {
            // A number missing from the table falls back to the first font; of two entries with
            // one number the earlier is taken.
            const auto it = std::find(fontNumbers_.begin(), fontNumbers_.end(), f.font);
            f.font = it == fontNumbers_.end() ? 0 : static_cast<int>(it - fontNumbers_.begin());
        }
    }

  private:
    std::string_view in_;
    FormattedText* formatted_;
    std::vector<int> fontNumbers_;
    int fontNumber_ = 0;
    size_t pos_ = 0;
    std::vector<State> stack_;
    // Counts all open groups, including those in overflow_, which have no state on the stack.
    size_t depth_ = 0;
    size_t overflow_ = 0;
    int skip_ = 0;
    char32_t unicode_ = 0;    // the \uN character the next byte stands for
    bool afterHigh_ = false;  // the last character was the first half of a \uN pair
    // True while nothing has followed the last '{'.
    bool groupStart_ = false;
    bool lastWasPar_ = false;
    // Set when the outer group closes; it stays empty for text that breaks off before that.
    std::optional<RtfAlign> endAlign_;
    bool sizeSeen_ = false;
    bool fontSeen_ = false;
    bool inFontEntry_ = false;
    std::string fontName_;
    std::vector<RtfColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    RichText out_;
};

// Left needs no word, because both callers have just written \pard, which sets it.
const char* alignWord(RtfAlign a) {
    switch (a) {
        case RtfAlign::Center:
            return "\\qc";
        case RtfAlign::Right:
            return "\\qr";
        default:
            return "";
    }
}

}  // namespace

// Looks at the very start of the text, so a leading blank or line end makes it plain text.
bool isRtf(std::string_view text) { return startsWith(text, "{\\rtf"); }

RichText parseRtf(std::string_view rtf) {
    if (!isRtf(rtf)) {
        RichText r;
        r.text = std::string(rtf);
        r.colors.assign(r.text.size(), 0);
        size_t paragraphs = 1;
        // Counts "\r\n" pairs alone, so "a\r\nb" has two paragraphs while a single '\n' starts
        // none.
        for (size_t p = r.text.find("\r\n"); p != std::string::npos; p = r.text.find("\r\n", p + 2))
            ++paragraphs;
        r.alignments.assign(paragraphs, RtfAlign::Left);
        return r;
    }
    return Parser(rtf).run();
}

namespace {

// A null fonts or formats means the writer has just RichText to go by: one font, and the optional
// sizes. Lists shorter than the text are allowed, and the lookups below fill in defaults.
std::string writeDocument(const RichText& rich, const std::vector<std::string>* fonts,
                          const std::vector<RtfCharFormat>* formats) {
    static const char* hex = "0123456789abcdef";
    const std::string& text = rich.text;
    auto colorAt = [&](size_t i) -> RtfColor {
        return i < rich.colors.size() ? rich.colors[i] : 0;
    };
    auto isBreak = [&](size_t i) {
        return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    };

    // Colour table: the colours of the characters, in order of first use.
    std::vector<RtfColor> table;
    for (size_t i = 0; i < text.size(); ++i) {
        // A break shows no colour, so its entry must not add one to the table.
        if (isBreak(i)) {
            ++i;
            continue;
        }
        if (std::find(table.begin(), table.end(), colorAt(i)) == table.end())
            table.push_back(colorAt(i));
    }
    auto indexOf = [&](RtfColor c) {
        // Entry 0 of the written table is the empty "auto" one, so the first colour has index 1.
        // The colour must be in the table.
        return static_cast<size_t>(std::find(table.begin(), table.end(), c) - table.begin()) + 1;
    };

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    auto fontEntry = [&](size_t number, const std::string& name) {
        out += "{\\f" + std::to_string(number) + "\\fnil\\fcharset0 ";
        for (char c : name) {
            const auto b = static_cast<unsigned char>(c);
            // These characters would end the entry or open a group, so they are left out of the
            // name.
            if (c == ';' || c == '{' || c == '}' || c == '\\') continue;
            if (b < 0x20 || b == 0x7f) {
                // Raw control bytes are dropped by a reader; escaped they come back.
                out += "\\'";
                out += hex[b >> 4];
                out += hex[b & 15];
            } else {
                out += c;
            }
        }
        out += ";}";
    };
    if (fonts && !fonts->empty()) {
        // The position in the list becomes the \fN number, which is what f.font holds after
        // resolveFonts().
        for (size_t i = 0; i < fonts->size(); ++i) fontEntry(i, (*fonts)[i]);
    } else {
        fontEntry(0, rich.fontName);
    }
    out += "}\r\n";
    // Twenty half points, or 10 points, stand in when the document has no size.
    const int documentSize = rich.fontSizeHalfPoints > 0 ? rich.fontSizeHalfPoints : 20;
    // Without formats, the optional sizes of RichText.
    auto formatAt = [&](size_t i) {
        if (formats) return i < formats->size() ? (*formats)[i] : RtfCharFormat{};
        RtfCharFormat f;
        if (i < rich.sizes.size()) f.sizeHalfPoints = rich.sizes[i];
        return f;
    };
    RtfCharFormat inForce;  // what the document start sets
    auto switchFormat = [&](const RtfCharFormat& f, bool always) {
        std::string words;
        if (always || f.font != inForce.font) words += "\\f" + std::to_string(f.font);
        // A size of 0 means the document's size, so 0 and that size written out compare as equal
        // and cause no \fs.
        const int size = f.sizeHalfPoints > 0 ? f.sizeHalfPoints : documentSize;
        const int sizeInForce = inForce.sizeHalfPoints > 0 ? inForce.sizeHalfPoints : documentSize;
        if (always || size != sizeInForce) words += "\\fs" + std::to_string(size);
        if (f.bold != inForce.bold) words += f.bold ? "\\b" : "\\b0";
        if (f.italic != inForce.italic) words += f.italic ? "\\i" : "\\i0";
        if (f.underline != inForce.underline) words += f.underline ? "\\ul" : "\\ulnone";
        if (f.strike != inForce.strike) words += f.strike ? "\\strike" : "\\strike0";
        // Recorded even when no word results, so the next call compares with the latest format.
        inForce = f;
        return words;
    };
    if (!table.empty()) {
        out += "{\\colortbl ;";
        for (RtfColor c : table)
            out += "\\red" + std::to_string(c & 255) + "\\green" + std::to_string((c >> 8) & 255) +
                   "\\blue" + std::to_string((c >> 16) & 255) + ";";
        out += "}\r\n";
    }
    auto alignOf = [&](size_t paragraph) {
        return paragraph < rich.alignments.size() ? rich.alignments[paragraph] : RtfAlign::Left;
    };
    out += "\\viewkind4\\uc1\\pard";
    out += alignWord(alignOf(0));
    size_t current = 0;  // colour index in effect; 0 before the first switch
    if (!table.empty()) {
        // Leading breaks are passed over, so the start uses the colour of the first visible
        // character and no switch is needed there. The table is not empty, so such a character
        // exists.
        size_t first = 0;
        while (first < text.size() && isBreak(first)) first += 2;
        current = indexOf(colorAt(first));
        out += "\\cf" + std::to_string(current);
    }
    {
        size_t first = 0;
        while (first < text.size() && isBreak(first)) first += 2;
        // For empty text first is 0 and past the end; formatAt() then gives defaults.
        RtfCharFormat start = formatAt(first);
        out += switchFormat(start, true) + " ";
    }

    size_t paragraph = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isBreak(i)) {
            ++i;
            ++paragraph;
            out += "\\par\r\n";
            // \pard is written only where the alignment changes, since a reader carries it over
            // from paragraph to paragraph.
            if (alignOf(paragraph) != alignOf(paragraph - 1)) {
                out += "\\pard";
                out += alignWord(alignOf(paragraph));
                out += ' ';
            }
            continue;
        }
        size_t idx = indexOf(colorAt(i));
        std::string words;
        if (idx != current) {
            words = "\\cf" + std::to_string(idx);
            current = idx;
        }
        if (formats || !rich.sizes.empty()) words += switchFormat(formatAt(i), false);
        // One blank ends the last word. Without it, a letter or digit of the text would be read as
        // part of that word.
        if (!words.empty()) out += words + " ";
        // The escape replaces the text's own byte, which is not written; the '?' after it is the
        // fallback.
        if (const char32_t u = formats ? formatAt(i).unicode : 0) {
            // \uN takes a signed 16-bit number; \uc1 makes '?' its fallback.
            auto unit = [&](char32_t v) {
                out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(v))) + "?";
            };
            if (u > 0xFFFF) {
                unit(0xD800 + ((u - 0x10000) >> 10));
                unit(0xDC00 + ((u - 0x10000) & 0x3FF));
            } else {
                unit(u);
            }
            continue;
        }
        auto b = static_cast<unsigned char>(text[i]);
        if (b == '\\' || b == '{' || b == '}') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\t') {
            out += "\\tab ";
        } else if (b < 32 || b > 127) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    // finish() takes this last \par away again, so reading the result adds no empty line.
    out += "\\par\r\n}\r\n";
    return out;
}

}  // namespace

std::string writeRtf(const RichText& rich) { return writeDocument(rich, nullptr, nullptr); }

FormattedText parseRtfFormatted(std::string_view rtf) {
    FormattedText f;
    if (!isRtf(rtf)) {
        f.rich = parseRtf(rtf);
        f.fonts.push_back(f.rich.fontName);
        // Each default format has font 0, the one entry of the list.
        f.formats.assign(f.rich.text.size(), RtfCharFormat{});
        return f;
    }
    // The parser fills the formats and fonts of f directly, while the text and colours come back
    // from run().
    Parser parser(rtf, &f);
    f.rich = parser.run();
    parser.resolveFonts();
    // Holds the list to one format for each byte of text, which callers can index by.
    f.formats.resize(f.rich.text.size());
    return f;
}

std::string writeRtfFormatted(const FormattedText& text) {
    return writeDocument(text.rich, &text.fonts, &text.formats);
}

std::string rtfToPlainText(std::string_view text) {
    if (!isRtf(text)) return std::string(text);
    return parseRtf(text).text;
}

}  // namespace lumi
