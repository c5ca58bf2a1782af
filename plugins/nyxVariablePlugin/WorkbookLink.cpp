/*
 * Turns links of the form file!sheet!RnCn into the text of a workbook cell. ReadWorkbook loads a
 * whole file, while ReadWorkbookCell goes through a process-wide cache whose entries are reused as
 * long as the file's time and size stay the same. A cached .xlsx keeps its sheet list and streams
 * the sheet for each cell not read before; an .xls is held whole. The cache lock covers lookup and
 * opening, and each workbook's own lock covers its cell reads, so the two are not held together.
 * WorkbookLinkHolder needs CreateLink before Value can give anything.
 */
#include "plugins/nyxVariablePlugin/WorkbookLink.h"

#include <zip.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/BoundedFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "plugins/nyxVariablePlugin/XlsBook.h"

namespace lumi {

namespace {

// "B22" -> (22, 2); nullopt for anything else. "$" signs are ignored.
std::optional<std::pair<int, int>> parseA1(std::string_view ref) {
    // Rows and columns count from 1, so 0 can stand for "not given" in the final check.
    int column = 0, row = 0;
    size_t i = 0;
    auto skipDollar = [&] {
        if (i < ref.size() && ref[i] == '$') ++i;
    };
    skipDollar();
    for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i) {
        // The letters are base 26 digits with A as 1: "AB" gives 1 * 26 + 2 = 28. The bound is
        // tested after each letter, so a long run of letters cannot overflow the int.
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        if (column > 16384) return std::nullopt;
    }
    skipDollar();
    const size_t digits = i;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        row = row * 10 + (ref[i] - '0');
        if (row > 1048576) return std::nullopt;
    }
    // Both parts must be there and nothing may follow them: "B", "22", "B0" and "B22x" are all
    // refused.
    if (column == 0 || i == digits || i != ref.size() || row == 0) return std::nullopt;
    return std::make_pair(row, column);
}

// "R22C2" -> (22, 2).
std::optional<std::pair<int, int>> parseR1C1(std::string_view ref) {
    // The shortest possible form is "R1C1", four characters. Lower-case letters are accepted too.
    if (ref.size() < 4 || std::toupper(static_cast<unsigned char>(ref[0])) != 'R')
        return std::nullopt;
    size_t i = 1;
    int row = 0, column = 0;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        row = row * 10 + (ref[i] - '0');
        if (row > 1048576) return std::nullopt;
    }
    // No digits after the R means no absolute row, so a relative form such as "R[1]C[1]" is
    // refused here.
    if (i == 1 || i >= ref.size() || std::toupper(static_cast<unsigned char>(ref[i])) != 'C')
        return std::nullopt;
    // Steps over the C and remembers where the column digits begin, so that "R22C" is recognised
    // as having none.
    const size_t start = ++i;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        column = column * 10 + (ref[i] - '0');
        if (column > 16384) return std::nullopt;
    }
    if (i == start || i != ref.size() || row == 0 || column == 0) return std::nullopt;
    return std::make_pair(row, column);
}

// --- limits ---

// A cell's value goes into a frame's text: never more than a display's
// 32767-byte text.
constexpr size_t kMaxValueBytes = 32767;
// What one part of a workbook may unpack to when it is read whole (the
// sheet list, the shared strings, a sheet read whole) or held at once while a
// sheet is streamed: far beyond what a display could hold.
constexpr size_t kMaxHeldBytes = 16u << 20;
// What one part may unpack to in all when it is streamed.
constexpr size_t kMaxStreamedBytes = 256u << 20;
// An .xls is read whole.
constexpr size_t kMaxXlsBytes = 64u << 20;

// The limits are whole multiples of 1 << 20, so the shift gives whole megabytes: 16u << 20 prints
// as 16.
std::string tooLarge(const char* what, size_t limit) {
    return std::string(what) + ": more than " + std::to_string(limit >> 20) +
           " MB unpacked, more than a display could hold";
}

// --- xlsx ---

std::optional<QByteArray> zipEntry(zip_t* z, const char* name) {
    zip_stat_t st;
    // The size has to be known beforehand, because it is checked against the limit before the
    // buffer is allocated.
    if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    if (st.size > kMaxHeldBytes) return std::nullopt;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return std::nullopt;
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    // An entry that delivers fewer bytes than its stated size is refused rather than parsed as a
    // shortened part.
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) return std::nullopt;
    return data;
}

// The text of the element the reader stands on (an <si> or <is>): the <t>
// elements inside it, phonetic runs left out.
QString inlineText(QXmlStreamReader& x) {
    // Reads on until the end tag with the same name as the starting element, leaving the reader
    // there so the caller's loop can go on. The texts of several formatted runs are joined: "Hel"
    // and "lo" give "Hello".
    QString out;
    const QString end = x.name().toString();
    // Depth inside <rPh> elements; a <t> found there is a pronunciation hint and not part of the
    // cell's text.
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh") ++phonetic;
            if (x.name() == u"t" && phonetic == 0) out += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh") --phonetic;
            if (x.name() == end) break;
        }
    }
    return out;
}

// Closes the archive on every way out of a function. zip_discard drops the handle without writing
// anything back. Declare it before any reader of an entry, so that the entry is closed first.
struct ZipCloser {
    zip_t* z;
    ~ZipCloser() {
        if (z) zip_discard(z);
    }
};

// The sheets of an .xlsx in order: name and the zip entry of its cells;
// nullopt when the workbook has no sheet list.
std::optional<std::vector<std::pair<QString, QString>>> sheetParts(zip_t* z) {
    // The workbook part names the sheets and gives each a relationship id; the relationships part
    // maps that id to a file. Both are needed to find a sheet's cells.
    const auto workbookXml = zipEntry(z, "xl/workbook.xml");
    const auto rels = zipEntry(z, "xl/_rels/workbook.xml.rels");
    if (!workbookXml || !rels) return std::nullopt;
    std::map<QString, QString> targets;  // relationship id -> part
    for (QXmlStreamReader x(*rels); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship") {
            QString target = x.attributes().value(QLatin1String("Target")).toString();
            // Zip entry names have no leading slash. "/xl/worksheets/sheet1.xml" loses its slash,
            // and the relative "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            if (target.startsWith(u'/'))
                target.remove(0, 1);
            else
                target.prepend(QStringLiteral("xl/"));
            targets[x.attributes().value(QLatin1String("Id")).toString()] = target;
        }
    }
    std::vector<std::pair<QString, QString>> sheets;  // name, part
    for (QXmlStreamReader x(*workbookXml); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"sheet") {
            QString id;
            // Compares the local name, so the namespace prefix does not matter; "sheetId" is a
            // different name and does not match.
            for (const auto& a : x.attributes())
                if (a.name() == u"id") id = a.value().toString();
            // An id without a relationship gives an empty part name, and the sheet stays in the
            // list.
            sheets.emplace_back(x.attributes().value(QLatin1String("name")).toString(),
                                targets[id]);
        }
    }
    return sheets;
}

// The text a cell of type `type` holding `value` shows; nullopt for a shared
// string index out of range. `shared` gives shared string i.
template <class Shared>
std::optional<std::string> cellText(const QString& type, const QString& value,
                                    const Shared& shared) {
    // The value is an index into the shared strings here, not text. The strings come back from
    // `shared` already converted, so they are not converted again.
    if (type == u"s") {
        bool ok = false;
        const int i = value.toInt(&ok);
        if (!ok || i < 0) return std::nullopt;
        return shared(static_cast<size_t>(i));
    }
    if (type == u"b") return std::string(value == u"1" ? "TRUE" : "FALSE");
    // Numbers are parsed and written anew by NumberText instead of showing the file's digits. A
    // value that does not parse, an empty one included, is passed on as text.
    if (type.isEmpty() || type == u"n") {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? xls::NumberText(v) : utf8ToCp1252(value.toStdString());
    }
    return utf8ToCp1252(value.toStdString());
}

// True when entry `name` would unpack to more than may be held at once.
bool entryTooLarge(zip_t* z, const char* name) {
    // A missing entry answers false, which lets callers tell "too large" from "not there";
    // zipEntry gives nullopt for both.
    zip_stat_t st;
    return zip_stat(z, name, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > kMaxHeldBytes;
}

std::optional<Workbook> readXlsx(const std::filesystem::path& file, std::string* error) {
    int code = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        if (error) *error = "not a workbook that can be read";
        return std::nullopt;
    }
    const ZipCloser closer{z};
    const auto sheets = sheetParts(z);
    if (!sheets) {
        if (error) *error = "the workbook has no sheet list";
        return std::nullopt;
    }
    // Has to come before zipEntry: a workbook without shared strings is valid and reads on with an
    // empty list, while an oversized list must be refused.
    if (entryTooLarge(z, "xl/sharedStrings.xml")) {
        if (error) *error = tooLarge("the shared strings", kMaxHeldBytes);
        return std::nullopt;
    }
    std::vector<QString> shared;
    if (const auto sst = zipEntry(z, "xl/sharedStrings.xml")) {
        for (QXmlStreamReader x(*sst); !x.atEnd();)
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                shared.push_back(inlineText(x));
    }

    Workbook book;
    for (const auto& [name, part] : *sheets) {
        // Creates the sheet before its cells are read, so a sheet whose part cannot be loaded
        // still exists and its cells read as empty instead of as a missing sheet.
        auto& cells = book.sheets[utf8ToCp1252(name.toStdString())];
        if (entryTooLarge(z, part.toUtf8().constData())) {
            if (error) *error = tooLarge("a sheet", kMaxHeldBytes);
            return std::nullopt;
        }
        const auto data = zipEntry(z, part.toUtf8().constData());
        if (!data) continue;
        QXmlStreamReader x(*data);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != u"c") continue;
            const auto where =
                parseA1(x.attributes().value(QLatin1String("r")).toString().toStdString());
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            QString value;
            bool has = false;
            // Collects the value from <v> or <is> up to the cell's end tag; a formula's <f> is
            // passed over, so its stored result is what counts.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"v") {
                    value = x.readElementText();
                    has = true;
                } else if (x.isStartElement() && x.name() == u"is") {
                    value = inlineText(x);
                    has = true;
                } else if (x.isEndElement() && x.name() == u"c") {
                    break;
                }
            }
            // A cell without a readable reference or without a value is left out, and
            // Workbook::cell later gives empty text for it.
            if (!where || !has) continue;
            // An index past the end of the list gives nullopt, so that cell is left out and the
            // rest of the sheet is still read.
            auto text = cellText(type, value, [&](size_t i) -> std::optional<std::string> {
                if (i >= shared.size()) return std::nullopt;
                return utf8ToCp1252(shared[i].toStdString());
            });
            if (text && text->size() > kMaxValueBytes) {
                if (error) *error = "a cell holds more than a display's 32767-byte text";
                return std::nullopt;
            }
            if (text) cells[*where] = std::move(*text);
        }
        // Checked after the loop because a parse error also makes atEnd true; without it a damaged
        // sheet would pass for a short one.
        if (x.hasError()) {
            if (error) *error = "a sheet of the workbook is damaged";
            return std::nullopt;
        }
    }
    return book;
}

// --- xls ---

// An .xls is read in a child process (see XlsBook.h).
std::optional<Workbook> readXls(const std::filesystem::path& file, std::string* error) {
    // The file is read into memory under the size limit first, and an empty file is refused
    // without being handed to the reader.
    std::string why;
    const auto bytes = readPlainFile(file, kMaxXlsBytes, &why);
    if (!bytes) {
        if (error) *error = why;
        return std::nullopt;
    }
    const auto sheets = bytes->empty() ? std::nullopt : xls::ReadXlsBytes(*bytes);
    if (!sheets) {
        if (error) *error = "not a workbook that can be read";
        return std::nullopt;
    }
    Workbook book;
    for (const auto& sheet : *sheets) {
        auto& cells = book.sheets[utf8ToCp1252(sheet.name)];
        for (const auto& c : sheet.cells) cells[{c.row, c.column}] = utf8ToCp1252(c.text);
    }
    return book;
}

// Decides by the first two bytes, "PK", and not by the file's extension. A file that cannot be
// opened or is shorter counts as not a zip, so the .xls path reports the problem.
bool startsWithZip(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    char magic[2] = {};
    const bool zip = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == 'K';
    std::fclose(f);
    return zip;
}

// An entry of the zip read a piece at a time: the unread text is view(), and
// more is read only when a search needs it.
class EntryReader {
  public:
    EntryReader(zip_t* z, const char* name) : file_(zip_fopen(z, name, 0)) {}
    ~EntryReader() {
        if (file_) zip_fclose(file_);
    }
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // readMore closes the file at the end of the entry, so buffered text has to count as opened
    // too.
    bool opened() const { return file_ != nullptr || !buffer_.empty(); }
    // True when the entry was cut off at a limit (what it holds at once or
    // what it unpacks to in all): what follows is not to be trusted.
    bool cutOff() const { return cutOff_; }
    // The view is valid until the next find or has, since either may move the buffer. Offsets into
    // it survive reading on, because they count from start_, but not a drop.
    std::string_view view() const { return std::string_view(buffer_).substr(start_); }
    // The offset in view() of `needle` at or after `from`, reading on as
    // needed; npos when the entry ends first.
    size_t find(std::string_view needle, size_t from) {
        for (;;) {
            const size_t at = view().find(needle, from);
            if (at != std::string_view::npos) return at;
            // Goes back far enough to catch a needle split between two pieces: with 100 characters
            // read and "</row>" sought, the next search starts at 100 - 6 + 1 = 95.
            if (view().size() >= needle.size())
                from = std::max(from, view().size() - needle.size() + 1);
            if (!readMore()) return std::string_view::npos;
        }
    }
    // True when view() holds at least `n` characters (reading on as needed).
    bool has(size_t n) {
        while (view().size() < n)
            if (!readMore()) return false;
        return true;
    }
    // Moves the start only; the memory is reclaimed by a later readMore. More than is held drops
    // just what is there.
    void drop(size_t n) { start_ += std::min(n, view().size()); }

  private:
    bool readMore() {
        if (!file_) return false;
        // Dropped text is erased once it makes up at least half the buffer, so the remaining text
        // is not moved on each small drop.
        if (start_ > 0 && start_ >= buffer_.size() / 2) {
            buffer_.erase(0, start_);
            start_ = 0;
        }
        char piece[64 * 1024];
        const zip_int64_t got = zip_fread(file_, piece, sizeof piece);
        // Two limits apply: the undropped text plus the new piece, and the total unpacked so far.
        // Dropping text helps with the first but not with the second.
        if (got <= 0 || buffer_.size() - start_ + static_cast<size_t>(got) > kMaxHeldBytes ||
            read_ + static_cast<size_t>(got) > kMaxStreamedBytes) {
            // Set when there was more to read, so a plain end of the entry is not taken for a cut.
            cutOff_ = got > 0;
            zip_fclose(file_);
            file_ = nullptr;
            return false;
        }
        read_ += static_cast<size_t>(got);
        buffer_.append(piece, static_cast<size_t>(got));
        return true;
    }

    bool cutOff_ = false;
    size_t read_ = 0;
    zip_file_t* file_;
    std::string buffer_;
    size_t start_ = 0;
};

// XML text with its five entities and character references resolved (UTF-8).
std::string xmlText(std::string_view in) {
    // "a&amp;b" gives "a&b" and "&#x41;" gives "A". Resolved text is not scanned again, so
    // "&amp;lt;" gives "&lt;".
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '&') {
            out += in[i];
            continue;
        }
        const size_t semi = in.find(';', i);
        // An ampersand without a closing semicolon ends the decoding, and the rest is copied as it
        // stands.
        if (semi == std::string_view::npos) {
            out += in.substr(i);
            break;
        }
        const std::string_view name = in.substr(i + 1, semi - i - 1);
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& [n, c] : kNamed)
            if (name == n) {
                out += c;
                done = true;
            }
        if (!done && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // The whole of the digits must parse and the code point must lie in 1 to 0x10FFFF;
            // otherwise the reference is copied unchanged below.
            if (!digits.empty() && end && *end == '\0' && cp > 0 && cp < 0x110000) {
                const char32_t c = static_cast<char32_t>(cp);
                out += QString::fromUcs4(&c, 1).toStdString();
                done = true;
            }
        }
        if (!done) out += in.substr(i, semi - i + 1);
        i = semi;
    }
    return out;
}

// The value of attribute `name` in a start tag; nullopt when absent.
std::optional<std::string_view> attribute(std::string_view tag, std::string_view name) {
    // Finds the name anywhere in the tag, then insists on a blank before it and an equals sign
    // with a quote after it. In <row spans="1:3" r="5"> a search for "r" passes over the r of
    // "row" and gives "5". The result points into the tag and its entities are not resolved.
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const size_t eq = at + name.size();
        const char before = at > 0 ? tag[at - 1] : ' ';
        if ((before != ' ' && before != '\t' && before != '\r' && before != '\n') ||
            eq + 1 >= tag.size() || tag[eq] != '=' || (tag[eq + 1] != '"' && tag[eq + 1] != '\''))
            continue;
        const size_t close = tag.find(tag[eq + 1], eq + 2);
        if (close == std::string_view::npos) return std::nullopt;
        return tag.substr(eq + 2, close - eq - 2);
    }
    return std::nullopt;
}

// True when `text` at `at` starts element `name` ("<name" and then a blank,
// '>' or '/').
bool startsElement(std::string_view text, size_t at, std::string_view name) {
    // The character after the name tells "<c" from "<col" and "<row" from "<rowBreaks". It must
    // already be in the text, or the answer is false, so streaming callers first make sure it has
    // been read.
    if (text.compare(at, 1 + name.size(), "<" + std::string(name)) != 0) return false;
    const size_t next = at + 1 + name.size();
    if (next >= text.size()) return false;
    const char c = text[next];
    return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n';
}

// The text of the <t> runs inside an <si> or <is>, phonetic runs left out.
std::string runsText(std::string_view body) {
    // Works on an element already held whole, and joins the runs in order.
    std::string out;
    for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
        if (startsElement(body, at, "rPh")) {
            const size_t end = body.find("</rPh>", at);
            if (end == std::string_view::npos) break;
            // Jumps to the end tag so that the <t> elements inside the phonetic run are not seen
            // by the loop.
            at = end;
        } else if (startsElement(body, at, "t")) {
            const size_t open = body.find('>', at);
            if (open == std::string_view::npos) break;
            // An empty <t/> has no end tag; searching for one would swallow the next run.
            if (body[open - 1] == '/') continue;
            const size_t end = body.find("</t>", open);
            if (end == std::string_view::npos) break;
            out += xmlText(body.substr(open + 1, end - open - 1));
            at = end;
        }
    }
    return out;
}

// One workbook file as the links read it.
class WorkbookCells {
  public:
    // xlsx_ is worked out from file_, which therefore has to stay declared before it.
    WorkbookCells(std::filesystem::path file, std::filesystem::file_time_type time,
                  std::uintmax_t size)
        : file_(std::move(file)), time_(time), size_(size), xlsx_(startsWithZip(file_)) {}

    // The time and size were taken before the file was opened; a difference in either makes
    // ReadWorkbookCell open it afresh.
    bool sameFile(std::filesystem::file_time_type time, std::uintmax_t size) const {
        return time == time_ && size == size_;
    }
    // False when the workbook cannot be read at all.
    bool open(std::string* why) {
        // Called once, before the object goes into the cache, so it takes no lock. An .xls is
        // loaded completely here; for an .xlsx only the sheet list is read and the archive is
        // closed again.
        if (!xlsx_) {
            whole_ = readXls(file_, why);
            return whole_.has_value();
        }
        int code = 0;
        zip_t* z = zip_open(file_.c_str(), ZIP_RDONLY, &code);
        if (!z) {
            if (why) *why = "not a workbook that can be read";
            return false;
        }
        const ZipCloser closer{z};
        const auto sheets = sheetParts(z);
        if (!sheets) {
            if (why) *why = "the workbook has no sheet list that can be read";
            return false;
        }
        for (const auto& [name, part] : *sheets)
            sheets_.emplace_back(utf8ToCp1252(name.toStdString()), part.toStdString());
        return true;
    }

    // nullopt, with the reason in *why, when the cell cannot be read or its
    // value is longer than a display's text.
    std::optional<std::string> cell(const std::string& sheet, int row, int column,
                                    std::string* why) {
        // Covers cells_, the shared strings and their flags, which reading a cell changes.
        std::lock_guard lock(mutex_);
        const auto refuse = [&](std::string reason) -> std::optional<std::string> {
            if (why) *why = std::move(reason);
            return std::nullopt;
        };
        std::optional<std::string> text;
        if (whole_) {
            text = whole_->cell(sheet, row, column);
            if (!text) return refuse("the workbook has no sheet \"" + sheet + "\"");
        } else {
            // Sheet names are compared without regard to case.
            const auto part = std::find_if(sheets_.begin(), sheets_.end(),
                                           [&](const auto& s) { return iequals(s.first, sheet); });
            if (part == sheets_.end()) return refuse("the workbook has no sheet \"" + sheet + "\"");
            // Keyed by the zip entry and not by the name asked for, so different spellings of a
            // sheet's name share one result.
            const auto key = std::make_tuple(part->second, row, column);
            if (const auto it = cells_.find(key); it != cells_.end()) return it->second;
            std::string reason;
            text = streamCell(part->second, row, column, reason);
            if (!text) return refuse(reason.empty() ? "the sheet is damaged" : reason);
            // Empty results are remembered as well, which saves streaming the sheet again for a
            // blank cell. Failures and values that are too long are not stored.
            if (text->size() <= kMaxValueBytes) cells_[key] = *text;
        }
        if (text->size() > kMaxValueBytes)
            return refuse("the cell holds " + std::to_string(text->size()) +
                          " bytes, more than the " + std::to_string(kMaxValueBytes) +
                          " a display's text may hold");
        return text;
    }

  private:
    // The sheet's rows are skipped by their tags alone up to the row asked
    // for (rows come in order); only that row's cells are looked at.
    std::optional<std::string> streamCell(const std::string& part, int row, int column,
                                          std::string& why) {
        // The archive is opened for each cell not yet remembered and closed on return. `in` is
        // declared after the closer, so its entry is closed before the archive is.
        int code = 0;
        zip_t* z = zip_open(file_.c_str(), ZIP_RDONLY, &code);
        if (!z) return std::nullopt;
        const ZipCloser closer{z};
        EntryReader in(z, part.c_str());
        if (!in.opened()) return std::nullopt;
        // The end of the sheet, or the limit reached before the cell.
        const auto ended = [&]() -> std::optional<std::string> {
            if (!in.cutOff()) return std::string();
            why = tooLarge("the sheet before the cell", kMaxHeldBytes);
            return std::nullopt;
        };
        int rowNow = 0;
        size_t from = 0;
        for (;;) {
            const size_t at = in.find("<row", from);
            // Needs the four characters of "<row" plus the one behind them, which startsElement
            // looks at.
            if (at == std::string_view::npos || !in.has(at + 5)) return ended();
            if (!startsElement(in.view(), at, "row")) {
                from = at + 4;
                continue;
            }
            const size_t close = in.find(">", at);
            if (close == std::string_view::npos) return ended();
            const std::string_view tag = in.view().substr(at, close - at + 1);
            const auto r = attribute(tag, "r");
            // A row without a number follows the one before it: after row 3 it counts as row 4,
            // and the first such row is 1.
            rowNow = r ? std::atoi(std::string(*r).c_str()) : rowNow + 1;
            // Rows ascend, so passing the wanted number means the row is absent and the cell is
            // empty.
            if (rowNow > row) return std::string();
            if (rowNow < row || tag[tag.size() - 2] == '/') {
                if (rowNow == row) return std::string();  // an empty row
                // Drops the text up to the end of this tag so that skipped rows do not pile up in
                // the buffer. Offsets start again at 0 afterwards.
                in.drop(close + 1);
                from = 0;
                continue;
            }
            // The wanted row has to fit in the buffer whole. From here on `tag` must not be used,
            // since reading on may have moved the text.
            const size_t end = in.find("</row>", close);
            if (end == std::string_view::npos) {
                if (in.cutOff()) why = tooLarge("a row of the sheet", kMaxHeldBytes);
                return std::nullopt;
            }
            // The row is passed as a view into the buffer of `in`, which is not read again; shared
            // strings are fetched through a reader of their own.
            return cellInRow(z, in.view().substr(close + 1, end - close - 1), row, column, why);
        }
    }

    std::optional<std::string> cellInRow(zip_t* z, std::string_view body, int row, int column,
                                         std::string& why) {
        int columnNow = 0;
        for (size_t at = body.find("<c"); at != std::string_view::npos;
             at = body.find("<c", at + 1)) {
            if (!startsElement(body, at, "c")) continue;
            const size_t close = body.find('>', at);
            if (close == std::string_view::npos) break;
            const std::string_view tag = body.substr(at, close - at + 1);
            const auto r = attribute(tag, "r");
            const auto where = r ? parseA1(*r) : std::nullopt;
            // A cell without a usable reference takes the column after the previous one: after C,
            // which is 3, it counts as 4.
            columnNow = where ? where->second : columnNow + 1;
            if (where && where->first != row) continue;
            // Cells ascend within a row, so a larger column means the wanted one is absent and the
            // result is empty text.
            if (columnNow > column) break;
            if (columnNow < column) continue;
            if (tag[tag.size() - 2] == '/') break;  // an empty cell
            const size_t end = body.find("</c>", close);
            if (end == std::string_view::npos) break;
            const std::string_view inner = body.substr(close + 1, end - close - 1);
            const std::string type(attribute(tag, "t").value_or(""));
            std::string value;
            // Inline strings keep their text in <is> runs; the other types keep it in <v>.
            if (type == "inlineStr") {
                const size_t is = inner.find("<is");
                if (is != std::string_view::npos) value = runsText(inner.substr(is));
            } else if (const size_t v = inner.find("<v"); v != std::string_view::npos) {
                const size_t open = inner.find('>', v);
                const size_t vEnd = inner.find("</v>", v);
                // Guards against an empty <v/>, which has no text between its tags; the value then
                // stays empty.
                if (open != std::string_view::npos && vEnd != std::string_view::npos &&
                    open < vEnd && inner[open - 1] != '/')
                    value = xmlText(inner.substr(open + 1, vEnd - open - 1));
            } else {
                break;  // no value
            }
            const auto text = cellText(QString::fromStdString(type), QString::fromStdString(value),
                                       [&](size_t i) { return sharedString(z, i); });
            // A string that was not found is a refusal when the list was cut off, since the cell
            // may well have text. With a complete list the index is simply out of range and the
            // cell reads as empty.
            if (!text && sharedCutOff_) {
                why = tooLarge("the shared strings", kMaxHeldBytes);
                return std::nullopt;
            }
            return text ? *text : std::string();
        }
        return std::string();
    }

    // Shared string i; the shared strings are read once, into one block.
    std::optional<std::string> sharedString(zip_t* z, size_t i) {
        if (!sharedRead_) {
            // Set before reading, so the list is read at most once for this object, whatever comes
            // of it.
            sharedRead_ = true;
            EntryReader in(z, "xl/sharedStrings.xml");
            size_t from = 0;
            while (in.opened() && sharedHeld() <= kMaxHeldBytes) {
                const size_t at = in.find("<si", from);
                if (at == std::string_view::npos || !in.has(at + 4)) break;
                if (!startsElement(in.view(), at, "si")) {
                    from = at + 3;
                    continue;
                }
                const size_t close = in.find(">", at);
                if (close == std::string_view::npos) break;
                // The start is noted before the text is added, so an empty <si/> still takes its
                // place and later indexes stay right.
                sharedStarts_.push_back(shared_.size());
                if (in.view()[close - 1] == '/') {
                    in.drop(close + 1);
                    from = 0;
                    continue;
                }
                const size_t end = in.find("</si>", close);
                if (end == std::string_view::npos) break;
                shared_ += utf8ToCp1252(runsText(in.view().substr(close + 1, end - close - 1)));
                // Steps past the five characters of "</si>", keeping just the collected text and
                // the unread rest.
                in.drop(end + 5);
                from = 0;
            }
            // Cut off at the limit: the strings read so far stay, the rest are refused.
            sharedCutOff_ = in.cutOff() || sharedHeld() > kMaxHeldBytes;
            // A closing mark gives the last string an end. "ab", "" and "cde" give starts 0, 2, 2
            // and 5, so string 2 is the three characters from 2 to 5.
            sharedStarts_.push_back(shared_.size());
        }
        // Three strings have four starts, so index 2 passes and index 3 does not.
        if (i + 1 >= sharedStarts_.size()) return std::nullopt;
        return shared_.substr(sharedStarts_[i], sharedStarts_[i + 1] - sharedStarts_[i]);
    }

    // What the shared strings take: their text and where each starts.
    size_t sharedHeld() const { return shared_.size() + sharedStarts_.size() * sizeof(size_t); }

    const std::filesystem::path file_;
    const std::filesystem::file_time_type time_;
    const std::uintmax_t size_;
    const bool xlsx_;
    std::mutex mutex_;
    std::optional<Workbook> whole_;
    std::vector<std::pair<std::string, std::string>> sheets_;  // name, zip entry
    std::map<std::tuple<std::string, int, int>, std::string> cells_;
    bool sharedRead_ = false;
    bool sharedCutOff_ = false;
    std::string shared_;
    std::vector<size_t> sharedStarts_;
};

// The mutex guards both the map and the counter. Entries are shared pointers, so a reader can
// finish with a workbook that has meanwhile been dropped or replaced.
struct WorkbookCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<WorkbookCells>> files;
    int opens = 0;
};

// Created on first use and not destroyed, so calls during program exit still find it.
WorkbookCache& cache() {
    static WorkbookCache* c = new WorkbookCache;  // lives as long as the process
    return *c;
}

}  // namespace

std::optional<std::string> ReadWorkbookCell(const std::filesystem::path& file,
                                            const std::string& sheet, int row, int column,
                                            std::string* why) {
    std::string reason;
    // A path that is no longer a plain file also loses its cached workbook, so old values are not
    // served. DropWorkbook takes the cache lock itself and has to be called before it is locked
    // below.
    if (!isPlainFile(file, &reason)) {
        if (why) *why = reason;
        DropWorkbook(file);
        return std::nullopt;
    }
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    // The size is asked for only when the time was read, so ec keeps the first error for the check
    // below.
    const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
    WorkbookCache& c = cache();
    const std::string key = file.string();
    std::shared_ptr<WorkbookCells> book;
    {
        // Held while a workbook is opened, so two threads asking for the same file do not open it
        // twice.
        std::lock_guard lock(c.mutex);
        if (ec) {
            c.files.erase(key);
            if (why) *why = "cannot read " + key + ": " + ec.message();
            return std::nullopt;
        }
        if (auto it = c.files.find(key); it != c.files.end() && it->second->sameFile(time, size)) {
            book = it->second;
        } else {
            ++c.opens;
            auto fresh = std::make_shared<WorkbookCells>(file, time, size);
            // Opened before it is stored, so a workbook that fails does not enter the cache, and
            // an outdated entry under the same path is removed.
            if (!fresh->open(why)) {
                c.files.erase(key);
                return std::nullopt;
            }
            c.files[key] = fresh;
            book = std::move(fresh);
        }
    }
    // Outside the cache lock: streaming a large sheet holds up readers of this workbook but not
    // those of others.
    return book->cell(sheet, row, column, why);
}

// The key is the path as spelled, so it must be given in the same form as when it was read.
void DropWorkbook(const std::filesystem::path& file) {
    std::lock_guard lock(cache().mutex);
    cache().files.erase(file.string());
}

void DropWorkbookCache() {
    std::lock_guard lock(cache().mutex);
    cache().files.clear();
}

// Counts attempts to open, failed ones included; dropping the cache does not reset it.
int WorkbookOpens() {
    std::lock_guard lock(cache().mutex);
    return cache().opens;
}

// Splits from the right, so an exclamation mark in the path stays there: "a!b.xlsx!Sheet1!R22C2"
// gives the file "a!b.xlsx", the sheet "Sheet1", row 22 and column 2. A mark at position 0 would
// leave the file name empty and is refused, which also keeps last - 1 from wrapping.
std::optional<CellLink> ParseCellLink(const std::string& link) {
    const size_t last = link.rfind('!');
    if (last == std::string::npos || last == 0) return std::nullopt;
    const size_t middle = link.rfind('!', last - 1);
    if (middle == std::string::npos || middle == 0) return std::nullopt;
    const auto rc = parseR1C1(std::string_view(link).substr(last + 1));
    if (!rc) return std::nullopt;
    CellLink l;
    l.file = link.substr(0, middle);
    l.sheet = link.substr(middle + 1, last - middle - 1);
    l.row = rc->first;
    l.column = rc->second;
    return l;
}

// Writes the form that ParseCellLink reads.
std::string CellLinkText(const CellLink& l) {
    return l.file + "!" + l.sheet + "!R" + std::to_string(l.row) + "C" + std::to_string(l.column);
}

std::optional<CellLink> CellLinkFromClipboard(const std::string& raw) {
    std::string text = raw;
    // Copied text may end in line breaks or a terminating zero, and parseR1C1 and parseA1 refuse
    // anything after the last digit.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    if (auto l = ParseCellLink(text)) return l;
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    // "'file:///C:/dir/book.xlsx'#$Variables.B22"
    const size_t hash = text.rfind("#$");
    // Once "#$" is found the text is read in this form alone; a bad cell reference ends in nullopt
    // without trying the form below.
    if (hash != std::string::npos) {
        std::string file = text.substr(0, hash);
        if (file.size() >= 2 && file.front() == '\'' && file.back() == '\'')
            file = file.substr(1, file.size() - 2);
        const std::string rest = text.substr(hash + 2);
        // The last dot separates the cell, since a sheet name may have dots of its own: "Q1.2.B22"
        // gives the sheet "Q1.2" and the cell B22.
        const size_t dot = rest.rfind('.');
        if (dot == std::string::npos) return std::nullopt;
        const auto rc = parseA1(std::string_view(rest).substr(dot + 1));
        if (!rc) return std::nullopt;
        if (file.rfind("file://", 0) == 0) {
            file.erase(0, 7);
            // "file:///C:/x" is a drive path; "file:///home/x" a local one.
            if (file.size() > 3 && file[0] == '/' && file[2] == ':') file.erase(0, 1);
        }
        std::string sheet = rest.substr(0, dot);
        if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'')
            sheet = sheet.substr(1, sheet.size() - 2);
        return CellLink{file, sheet, rc->first, rc->second};
    }
    // "<path>!<sheet>!B22"
    const size_t last = text.rfind('!');
    if (last == std::string::npos || last == 0) return std::nullopt;
    const size_t middle = text.rfind('!', last - 1);
    if (middle == std::string::npos || middle == 0) return std::nullopt;
    // parseA1 ignores dollar signs, so "$B$22" and "B22" give the same link.
    const auto rc = parseA1(std::string_view(text).substr(last + 1));
    if (!rc) return std::nullopt;
    return CellLink{text.substr(0, middle), text.substr(middle + 1, last - middle - 1), rc->first,
                    rc->second};
}

// Tells two cases apart: a sheet without that cell gives empty text, an unknown sheet gives
// nullopt.
std::optional<std::string> Workbook::cell(const std::string& sheet, int row, int column) const {
    for (const auto& [name, cells] : sheets) {
        if (!iequals(name, sheet)) continue;
        const auto it = cells.find({row, column});
        return it == cells.end() ? std::string() : it->second;
    }
    return std::nullopt;
}

// Reads the file afresh on each call and does not touch the cache.
std::optional<Workbook> ReadWorkbook(const std::filesystem::path& file, std::string* error) {
    if (!isPlainFile(file, error)) return std::nullopt;
    return startsWithZip(file) ? readXlsx(file, error) : readXls(file, error);
}

// Checks the form of the text only; the file is not looked at until Value. A failed call also
// clears the earlier link, so Value does not go on reading the old cell.
bool WorkbookLinkHolder::CreateLink(const std::string& source) {
    source_ = source;
    link_ = ParseCellLink(source);
    error_ = link_ ? std::string() : "\"" + source + "\" is not a cell link";
    return link_.has_value();
}

std::optional<std::string> WorkbookLinkHolder::Value() {
    error_.clear();
    if (!link_) return std::nullopt;
    // The file is looked up on each call, so one that appears later is found without creating the
    // link again.
    const auto found = findFile(link_->file);
    if (!found) {
        error_ = link_->file + " does not exist";
        return std::nullopt;
    }
    // A blank cell is a success with empty text; nullopt means that the value could not be read,
    // with the reason in error_.
    auto value = ReadWorkbookCell(*found, link_->sheet, link_->row, link_->column, &error_);
    if (value) error_.clear();
    return value;
}

}  // namespace lumi
