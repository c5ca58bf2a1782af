#include "core/playfile/PlayfileTextFile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/Error.h"
#include "platform/Numbers.h"

namespace lumi {

namespace {

// Replaces a double quote inside a stored text, so that the next real quote in the file is the one
// that closes the field.
constexpr char kQuoteStandIn = '\x01';
// Reading turns the old code 2001 into 2000, so a file that is read and written again holds only
// the new one.
constexpr int16_t kWipeCode = 2000;
constexpr int16_t kOldWipeCode = 2001;

// Writes field lines into a string through a cursor: room is made ahead, the
// string cut to what was written at the end.
class FieldWriter {
  public:
    // The string is sized up front and filled through the cursor. The minimum of 64 gives the
    // doubling in room() a size above zero to start from.
    explicit FieldWriter(size_t estimate) {
        out_.resize(std::max<size_t>(estimate, 64));
        at_ = out_.data();
    }

    // Quote, text (double quotes as the stand-in), quote, CR LF.
    void field(std::string_view text) {
        // The four extra bytes are the two quotes, CR and LF.
        char* p = room(text.size() + 4);
        *p++ = '"';
        if (text.size() <= 16) {
            // Short fields: copied and looked at in one pass.
            for (const char c : text) *p++ = c == '"' ? kQuoteStandIn : c;
        } else {
            std::memcpy(p, text.data(), text.size());
            // The whole text is copied first, and the copy is changed only if it holds a quote.
            if (std::memchr(p, '"', text.size()))
                std::replace(p, p + text.size(), '"', kQuoteStandIn);
            p += text.size();
        }
        std::memcpy(p, "\"\r\n", 3);
        at_ = p + 3;
    }

    void integer(int64_t value) {
        // The longest 64-bit value has 20 characters with its minus; with the opening quote and
        // the three closing bytes that makes 24, so to_chars cannot run out of room.
        char* p = room(24);
        *p++ = '"';
        p = std::to_chars(p, p + 20, value).ptr;
        std::memcpy(p, "\"\r\n", 3);
        at_ = p + 3;
    }

    void boolean(bool value) { field(value ? std::string_view("True") : "False"); }

    void text(std::string_view text) {
        std::memcpy(room(text.size()), text.data(), text.size());
        at_ += text.size();
    }

    std::string take() {
        // Cuts off the unused room behind the cursor. The string is then moved out and the cursor
        // no longer fits it, so the writer must not be used after this call.
        out_.resize(static_cast<size_t>(at_ - out_.data()));
        return std::move(out_);
    }

  private:
    // At least n free bytes at the cursor.
    char* room(size_t n) {
        // The offset is taken before the resize, which may move the buffer and leave the old
        // cursor dangling. Growing to at least twice the size keeps the copying low over many
        // fields.
        const size_t used = static_cast<size_t>(at_ - out_.data());
        if (out_.size() - used < n) {
            out_.resize(std::max(out_.size() * 2, used + n));
            at_ = out_.data() + used;
        }
        return at_;
    }

    std::string out_;
    char* at_ = nullptr;
};

// Reads fields one after another; every failure is a readable reason.
class FieldReader {
  public:
    explicit FieldReader(std::string_view data) : d_(data) {}

    // The frame count of line 1.
    std::optional<int16_t> count() {
        // The count line has no quotes, so it is read apart from the other fields and must be read
        // first. For " 12 \r\n" the loop below strips the end and parseNumber gets " 12".
        size_t end = d_.find('\n');
        if (end == std::string_view::npos) end = d_.size();
        std::string_view line = d_.substr(0, end);
        pos_ = std::min(d_.size(), end + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        auto n = parseNumber(line);
        // fail returns a bool, so the comma operator drops it and returns the empty optional
        // instead.
        if (!n) return fail(0, "the frame count", " is not a number"), std::nullopt;
        return integer(*n, 0, "the frame count");
    }

    bool text(std::string& out, const char* what) {
        std::string_view field;
        if (!raw(field, what)) return false;
        out.assign(field);
        // The replacement is made in the caller's copy, since the field itself is only a view of
        // the file's bytes.
        if (hasStandIn(field)) std::replace(out.begin(), out.end(), kQuoteStandIn, '"');
        return true;
    }

    bool number(double& out, const char* what) {
        std::string_view field;
        return raw(field, what) && numberOf(field, out, what);
    }

    bool int16(int16_t& out, const char* what) {
        std::string_view field;
        if (!raw(field, what)) return false;
        int64_t n = 0;
        // A plain whole number within range is taken directly. Anything else goes through
        // numberOf, including whole numbers that do not fit: 70000 passes smallWhole, fails the
        // range test and ends in the "is out of range" reason of integer().
        if (smallWhole(field, n) && n >= INT16_MIN && n <= INT16_MAX) {
            out = static_cast<int16_t>(n);
            return true;
        }
        double v = 0;
        if (!numberOf(field, v, what)) return false;
        auto r = integer(v, lastStart_, what);
        if (!r) return false;
        out = *r;
        return true;
    }

    bool int32(int32_t& out, const char* what) {
        std::string_view field;
        if (!raw(field, what)) return false;
        int64_t n = 0;
        // Works as in int16, with the wider range: 3000000000 fails the test here and is refused
        // by toInt32 below.
        if (smallWhole(field, n) && n >= INT32_MIN && n <= INT32_MAX) {
            out = static_cast<int32_t>(n);
            return true;
        }
        double v = 0;
        if (!numberOf(field, v, what)) return false;
        try {
            // The exception is caught here and becomes a reason, so a number out of range is
            // reported like the other failures of a field.
            out = toInt32(v);
        } catch (const VbError&) {
            return fail(lastStart_, what, " is out of range");
        }
        return true;
    }

    bool boolean(bool& out, const char* what) {
        std::string_view field;
        if (!raw(field, what)) return false;
        // The two spellings that write produces are compared directly; other spellings are left to
        // parseBool.
        if (field == "True" || field == "False") {
            out = field == "True";
            return true;
        }
        scratch_.assign(field);
        std::replace(scratch_.begin(), scratch_.end(), kQuoteStandIn, '"');
        auto v = parseBool(scratch_);
        if (!v) return fail(lastStart_, what, " is not True or False: \"", scratch_, "\"");
        out = *v;
        return true;
    }

    const std::string& error() const { return error_; }

  private:
    static bool hasStandIn(std::string_view field) {
        if (field.size() > 16) return field.find(kQuoteStandIn) != std::string_view::npos;
        for (const char c : field)
            if (c == kQuoteStandIn) return true;
        return false;
    }

    // An optional minus and 1 to 15 digits, the usual whole-number field:
    // its value (exact) without the general reader.
    static bool smallWhole(std::string_view f, int64_t& out) {
        // "-12" starts at index 1, collects 12 and is negated at the end. An empty field or a lone
        // minus has no digits and is refused.
        const bool minus = !f.empty() && f[0] == '-';
        const size_t first = minus ? 1 : 0;
        if (f.size() <= first || f.size() - first > 15) return false;
        int64_t v = 0;
        for (size_t i = first; i < f.size(); ++i) {
            // The subtraction is unsigned, so a character below '0' wraps to a huge number and the
            // one test d > 9 refuses characters on both sides of the digits.
            const unsigned d = static_cast<unsigned char>(f[i]) - unsigned{'0'};
            if (d > 9) return false;
            v = v * 10 + d;
        }
        out = minus ? -v : v;
        return true;
    }

    bool numberOf(std::string_view field, double& out, const char* what) {
        // Whole numbers, the usual case, are read where they stand.
        if (plainInteger(field)) {
            long long n = 0;
            const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
            // "-0" keeps its sign through the general reader.
            if (ec == std::errc() && end == field.data() + field.size() &&
                (n != 0 || field[0] != '-')) {
                // At most 15 digits lie within the range that a double holds exactly, so nothing
                // is lost here.
                out = static_cast<double>(n);
                return true;
            }
        }
        // Decimals, exponents and longer numbers come this way, as does text that is no number,
        // which the reason then quotes.
        scratch_.assign(field);
        std::replace(scratch_.begin(), scratch_.end(), kQuoteStandIn, '"');
        auto v = parseNumber(scratch_);
        if (!v) return fail(lastStart_, what, " is not a number: \"", scratch_, "\"");
        out = *v;
        return true;
    }

    std::optional<int16_t> integer(double v, size_t pos, const char* what) {
        try {
            return toInt16(v);
        } catch (const VbError&) {
            fail(pos, what, " is out of range");
            return std::nullopt;
        }
    }

    // The next field as it stands in the file (quote stand-ins not yet replaced).
    bool raw(std::string_view& out, const char* what) {
        // Blank lines and spaces before a field are passed over, so only the order of the fields
        // matters and not the gaps between them.
        skipBlanks();
        if (pos_ >= d_.size()) return fail(pos_, "the file ends before ", what);
        const size_t start = pos_;
        if (d_[pos_] == '"') {
            // Most fields are short: their closing quote is looked for by hand first.
            size_t close = pos_ + 1;
            // The first 16 bytes are searched by hand. If the loop reaches this limit without a
            // quote, find goes on from there, unless the limit is already the end of the data.
            const size_t near = std::min(d_.size(), close + 16);
            while (close < near && d_[close] != '"') ++close;
            if (close == near)
                close = near < d_.size() ? d_.find('"', near) : std::string_view::npos;
            if (close == std::string_view::npos) return fail(start, "no closing quote in ", what);
            // Only a quote ends the field, so line breaks inside a quoted text are kept. With the
            // opening quote at 10 and the closing one at 13, the field is the 2 bytes from 11.
            out = d_.substr(pos_ + 1, close - pos_ - 1);
            pos_ = close + 1;
        } else {
            // An unquoted field runs to the end of its line.
            size_t end = d_.find_first_of("\r\n", pos_);
            if (end == std::string_view::npos) end = d_.size();
            out = d_.substr(pos_, end - pos_);
            while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.remove_suffix(1);
            // The position stays on the line end, which the step below then consumes for both
            // kinds of field.
            pos_ = end;
        }
        // The rest of the field's line (as a rule nothing but its end).
        if (pos_ + 1 < d_.size() && d_[pos_] == '\r' && d_[pos_ + 1] == '\n') {
            pos_ += 2;
        } else if (pos_ < d_.size() && d_[pos_] == '\n') {
            pos_ += 1;
        } else {
            // Other characters behind the closing quote are dropped up to the next line feed, so
            // two fields on one line would lose the second.
            const size_t lf = d_.find('\n', pos_);
            pos_ = lf == std::string_view::npos ? d_.size() : lf + 1;
        }
        // Kept for the callers, which find out only after this return that a value is bad and need
        // the field's start, not the current position, for the reason.
        lastStart_ = start;
        return true;
    }

    // An optional minus and 1 to 15 digits: read exactly by from_chars.
    static bool plainInteger(std::string_view f) {
        const size_t first = !f.empty() && f[0] == '-' ? 1 : 0;
        if (f.size() <= first || f.size() - first > 15) return false;
        for (size_t i = first; i < f.size(); ++i)
            if (f[i] < '0' || f[i] > '9') return false;
        return true;
    }

    void skipBlanks() {
        while (pos_ < d_.size() &&
               (d_[pos_] == ' ' || d_[pos_] == '\t' || d_[pos_] == '\r' || d_[pos_] == '\n'))
            ++pos_;
    }

    size_t lineAt(size_t pos) const {
        return 1 + static_cast<size_t>(std::count(
                       d_.begin(), d_.begin() + static_cast<long>(std::min(pos, d_.size())), '\n'));
    }

    // The reason, with the file line of byte `pos`.
    template <class... Parts>
    bool fail(size_t pos, const Parts&... parts) {
        // Replaces an earlier reason. The result is false throughout, so callers can return the
        // call itself.
        error_ = "line ";
        error_ += std::to_string(lineAt(pos));
        error_ += ": ";
        (error_.append(parts), ...);
        return false;
    }

    // Only a view: the bytes given to the constructor must outlive the reader.
    std::string_view d_;
    size_t pos_ = 0;
    size_t lastStart_ = 0;
    // Working copy for the slower conversions, kept as a member so its memory is reused from field
    // to field.
    std::string scratch_;
    std::string error_;
};

// The chain stops at the first field that fails. The order is that of the file and differs from
// LineInfoType: the text comes before the font, inverse before blinking, and the merge flag after
// the reserved numbers. A change here needs the same change in write.
bool readLine(FieldReader& r, LineInfoType& l) {
    return r.text(l.CurrentLineText, "the line text") && r.int16(l.LineFontSize, "the line font") &&
           r.boolean(l.Scrolling, "the scrolling flag") &&
           r.boolean(l.Inverse, "the inverse flag") && r.boolean(l.Blinking, "the blinking flag") &&
           r.text(l.LineCustomFont, "the custom font") &&
           r.int16(l.LineReservedInt1, "a reserved line number") &&
           r.int16(l.LineReservedInt2, "a reserved line number") &&
           r.text(l.LineReservedString1, "a reserved line text") &&
           r.text(l.LineReservedString2, "a reserved line text") &&
           r.text(l.LineReservedString3, "a reserved line text") &&
           r.int32(l.LineReservedLong1, "a reserved line number") &&
           r.int32(l.LineReservedLong2, "a reserved line number") &&
           r.int32(l.LineReservedLong3, "a reserved line number") &&
           r.boolean(l.Merge, "the merge flag") &&
           r.boolean(l.LineReservedBool1, "a reserved line flag") &&
           r.boolean(l.LineReservedBool2, "a reserved line flag");
}

// Reads one frame: its own fields in file order, then the line count, then that many lines. On
// failure the frame is left partly filled, and read() discards it.
bool readFrame(FieldReader& r, FrameInfoType& f) {
    if (!(r.text(f.commandfile, "the command file") && r.number(f.DelayTime, "the delay") &&
          r.int16(f.FontHeight, "the font height") && r.text(f.FrameName, "the frame name") &&
          r.int16(f.FrameType, "the frame type") && r.text(f.PicturefileName, "the picture file") &&
          r.int16(f.PrefixCode, "the appear effect") &&
          r.int16(f.SuffixCode, "the disappear effect") &&
          r.int16(f.PictureFileDisplay, "the picture display") &&
          r.int16(f.PictureFileType, "the picture type") &&
          r.int16(f.TotalDisplayFramesUsedForThisFrame, "the display frame count") &&
          r.int16(f.RowHeightForGrid, "the row height") &&
          r.int16(f.SendCommandFileAsIs, "the send-as-is flag") &&
          r.int16(f.OverlayFrame, "the overlay flag") && r.int16(f.AVIFrames, "the movie mode") &&
          r.int16(f.FastScroll, "the fast-scroll flag") && r.text(f.AudioFile, "the audio file") &&
          r.text(f.FrameReservedString1, "a reserved frame text") &&
          r.text(f.FrameReservedString2, "a reserved frame text") &&
          r.text(f.FrameReservedString3, "a reserved frame text") &&
          r.text(f.FrameReservedString4, "a reserved frame text") &&
          r.int32(f.WinBackColor, "the background colour") &&
          r.int32(f.FixedNumberOfLines, "the line layout") &&
          r.int32(f.FrameReservedLong1, "a reserved frame number") &&
          r.int32(f.FrameReservedLong2, "a reserved frame number") &&
          r.int32(f.FrameReservedLong3, "a reserved frame number")))
        return false;
    if (f.PrefixCode == kOldWipeCode) f.PrefixCode = kWipeCode;
    if (f.SuffixCode == kOldWipeCode) f.SuffixCode = kWipeCode;
    int16_t lines = 0;
    if (!r.int16(lines, "the line count")) return false;
    // This is the one failure without a reason in the reader; read() recognises it by the empty
    // error text and supplies the words.
    if (lines < 1) return false;
    // Lines are added as they are read, so a false count costs nothing.
    f.Lines.reserve(std::min<size_t>(static_cast<size_t>(lines), 64));
    for (int16_t i = 0; i < lines; ++i) {
        // The line is built in place in the vector, so a failure leaves a half-read line at its
        // end.
        if (!readLine(r, f.Lines.emplace_back())) return false;
    }
    return true;
}

}  // namespace

// Writes the same bytes as FieldWriter::field, but appends them to a string that the caller owns.
void PlayfileTextFile::appendField(std::string& out, std::string_view text) {
    out += '"';
    // Marks the first byte of the text behind the opening quote, so the replacement touches
    // neither that quote nor anything already in the string.
    const size_t at = out.size();
    out += text;
    if (text.find('"') != std::string_view::npos)
        std::replace(out.begin() + static_cast<long>(at), out.end(), '"', kQuoteStandIn);
    out += "\"\r\n";
}

PlayfileTextFile::ReadResult PlayfileTextFile::read(std::string_view bytes) {
    ReadResult result;
    FieldReader r(bytes);
    auto count = r.count();
    if (!count) {
        result.error = r.error();
        return result;
    }
    // Zero and negative counts are refused, so a successful read gives at least one frame.
    // Anything behind the last counted frame is not looked at.
    if (*count < 1) {
        result.error = "line 1: the frame count is below 1";
        return result;
    }
    // Frames are added as they are read, so a false count costs nothing.
    for (int i = 1; i <= *count; ++i) {
        // A new frame for each pass, so fields that are not in the file, such as FontWidth, keep
        // their defaults.
        FrameInfoType f;
        if (!readFrame(r, f)) {
            result.error =
                "frame " + std::to_string(i) + ", " +
                (r.error().empty() ? std::string("the line count is below 1") : r.error());
            result.frames.clear();
            return result;
        }
        result.frames.push_back(std::move(f));
    }
    result.ok = true;
    return result;
}

std::string PlayfileTextFile::write(const std::vector<FrameInfoType>& frames) {
    // A rough size that saves most regrowth: a flat amount for each frame and line covers numbers,
    // quotes and line ends, and the longer texts are added. An estimate that is too low is
    // harmless, as the writer grows when needed.
    size_t estimate = 16;
    for (const auto& f : frames) {
        estimate += 300 + f.commandfile.size() + f.PicturefileName.size() + f.FrameName.size() +
                    f.AudioFile.size();
        for (const auto& l : f.Lines)
            estimate += 120 + l.CurrentLineText.size() + l.LineCustomFont.size();
    }
    FieldWriter out(estimate);
    // The count stands between spaces and without quotes, for example " 12 \r\n", which is the
    // form FieldReader::count reads.
    out.text(" ");
    out.text(std::to_string(frames.size()));
    out.text(" \r\n");
    static const LineInfoType kEmptyLine;
    size_t frameNumber = 0;
    for (const auto& f : frames) {
        ++frameNumber;
        out.field(f.commandfile);
        // A delay whose text the reader refuses (NaN, an infinity, or the few
        // numbers next to the largest double, whose 15 digits round past it)
        // would make a file that no longer opens.
        const std::string delay = formatNumber(f.DelayTime);
        // The text is tested with the parser that reading uses. The exception leaves the function
        // before anything is returned, so the caller never gets half a playfile.
        if (!parseNumber(delay))
            throw VbError(kErrOverflow, "The delay of frame " + std::to_string(frameNumber) +
                                            " is no number a playfile can hold");
        // Written as text because a delay may have decimals, which integer() could not hold.
        out.field(delay);
        out.integer(f.FontHeight);
        out.field(f.FrameName);
        out.integer(f.FrameType);
        out.field(f.PicturefileName);
        out.integer(f.PrefixCode);
        out.integer(f.SuffixCode);
        out.integer(f.PictureFileDisplay);
        out.integer(f.PictureFileType);
        out.integer(f.TotalDisplayFramesUsedForThisFrame);
        out.integer(f.RowHeightForGrid);
        out.integer(f.SendCommandFileAsIs);
        out.integer(f.OverlayFrame);
        out.integer(f.AVIFrames);
        out.integer(f.FastScroll);
        out.field(f.AudioFile);
        out.field(f.FrameReservedString1);
        out.field(f.FrameReservedString2);
        out.field(f.FrameReservedString3);
        out.field(f.FrameReservedString4);
        out.integer(f.WinBackColor);
        out.integer(f.FixedNumberOfLines);
        out.integer(f.FrameReservedLong1);
        out.integer(f.FrameReservedLong2);
        out.integer(f.FrameReservedLong3);
        // A frame without lines is written with one empty line, because reading refuses a line
        // count below 1. Such a frame therefore comes back with one line and not with an empty
        // vector.
        const size_t lineCount = std::max<size_t>(1, f.Lines.size());
        out.integer(static_cast<int64_t>(lineCount));
        for (size_t i = 0; i < lineCount; ++i) {
            const LineInfoType& l = i < f.Lines.size() ? f.Lines[i] : kEmptyLine;
            // From here on the order must match readLine field by field, since a swapped pair
            // would be read into the wrong members or refused.
            out.field(l.CurrentLineText);
            out.integer(l.LineFontSize);
            out.boolean(l.Scrolling);
            out.boolean(l.Inverse);
            out.boolean(l.Blinking);
            out.field(l.LineCustomFont);
            out.integer(l.LineReservedInt1);
            out.integer(l.LineReservedInt2);
            out.field(l.LineReservedString1);
            out.field(l.LineReservedString2);
            out.field(l.LineReservedString3);
            out.integer(l.LineReservedLong1);
            out.integer(l.LineReservedLong2);
            out.integer(l.LineReservedLong3);
            out.boolean(l.Merge);
            out.boolean(l.LineReservedBool1);
            out.boolean(l.LineReservedBool2);
        }
    }
    return out.take();
}

}  // namespace lumi
