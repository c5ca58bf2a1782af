#include "plugins/nyxVariablePlugin/WorkbookLink.h"

#include <freexl.h>
#include <zip.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {

namespace {

// "B22" -> (22, 2); nullopt for anything else. "$" signs are ignored.
std::optional<std::pair<int, int>> parseA1(std::string_view ref) {
    int column = 0, row = 0;
    size_t i = 0;
    auto skipDollar = [&] {
        if (i < ref.size() && ref[i] == '$') ++i;
    };
    skipDollar();
    for (; i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])); ++i) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(ref[i])) - 'A' + 1);
        if (column > 16384) return std::nullopt;
    }
    skipDollar();
    const size_t digits = i;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        row = row * 10 + (ref[i] - '0');
        if (row > 1048576) return std::nullopt;
    }
    if (column == 0 || i == digits || i != ref.size() || row == 0) return std::nullopt;
    return std::make_pair(row, column);
}

// "R22C2" -> (22, 2).
std::optional<std::pair<int, int>> parseR1C1(std::string_view ref) {
    if (ref.size() < 4 || std::toupper(static_cast<unsigned char>(ref[0])) != 'R')
        return std::nullopt;
    size_t i = 1;
    int row = 0, column = 0;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        row = row * 10 + (ref[i] - '0');
        if (row > 1048576) return std::nullopt;
    }
    if (i == 1 || i >= ref.size() || std::toupper(static_cast<unsigned char>(ref[i])) != 'C')
        return std::nullopt;
    const size_t start = ++i;
    for (; i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])); ++i) {
        column = column * 10 + (ref[i] - '0');
        if (column > 16384) return std::nullopt;
    }
    if (i == start || i != ref.size() || row == 0 || column == 0) return std::nullopt;
    return std::make_pair(row, column);
}

// A number as the cell shows it: integral values without a decimal point.
std::string numberText(double v) {
    if (v == static_cast<double>(static_cast<long long>(v)) && v > -1e15 && v < 1e15)
        return std::to_string(static_cast<long long>(v));
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// --- xlsx ---

std::optional<QByteArray> zipEntry(zip_t* z, const char* name) {
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
    if (st.size > 256u * 1024 * 1024) return std::nullopt;
    zip_file_t* f = zip_fopen(z, name, 0);
    if (!f) return std::nullopt;
    QByteArray data(static_cast<qsizetype>(st.size), '\0');
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) return std::nullopt;
    return data;
}

// The text of the element the reader stands on (an <si> or <is>): the <t>
// elements inside it, phonetic runs left out.
QString inlineText(QXmlStreamReader& x) {
    QString out;
    const QString end = x.name().toString();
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

struct ZipCloser {
    zip_t* z;
    ~ZipCloser() {
        if (z) zip_discard(z);
    }
};

// The sheets of an .xlsx in order: name and the zip entry of its cells;
// nullopt when the workbook has no sheet list.
std::optional<std::vector<std::pair<QString, QString>>> sheetParts(zip_t* z) {
    const auto workbookXml = zipEntry(z, "xl/workbook.xml");
    const auto rels = zipEntry(z, "xl/_rels/workbook.xml.rels");
    if (!workbookXml || !rels) return std::nullopt;
    std::map<QString, QString> targets;  // relationship id -> part
    for (QXmlStreamReader x(*rels); !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship") {
            QString target = x.attributes().value(QLatin1String("Target")).toString();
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
            for (const auto& a : x.attributes())
                if (a.name() == u"id") id = a.value().toString();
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
    if (type == u"s") {
        bool ok = false;
        const int i = value.toInt(&ok);
        if (!ok || i < 0) return std::nullopt;
        return shared(static_cast<size_t>(i));
    }
    if (type == u"b") return std::string(value == u"1" ? "TRUE" : "FALSE");
    if (type.isEmpty() || type == u"n") {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? numberText(v) : utf8ToCp1252(value.toStdString());
    }
    return utf8ToCp1252(value.toStdString());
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
    std::vector<QString> shared;
    if (const auto sst = zipEntry(z, "xl/sharedStrings.xml")) {
        for (QXmlStreamReader x(*sst); !x.atEnd();)
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                shared.push_back(inlineText(x));
    }

    Workbook book;
    for (const auto& [name, part] : *sheets) {
        auto& cells = book.sheets[utf8ToCp1252(name.toStdString())];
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
            if (!where || !has) continue;
            auto text = cellText(type, value, [&](size_t i) -> std::optional<std::string> {
                if (i >= shared.size()) return std::nullopt;
                return utf8ToCp1252(shared[i].toStdString());
            });
            if (text) cells[*where] = std::move(*text);
        }
        if (x.hasError()) {
            if (error) *error = "a sheet of the workbook is damaged";
            return std::nullopt;
        }
    }
    return book;
}

// --- xls ---

std::optional<Workbook> readXls(const std::filesystem::path& file, std::string* error) {
    const void* handle = nullptr;
    if (freexl_open(file.c_str(), &handle) != FREEXL_OK) {
        if (handle) freexl_close(handle);
        if (error) *error = "not a workbook that can be read";
        return std::nullopt;
    }
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) count = 0;
    Workbook book;
    for (unsigned short s = 0; s < count; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) != FREEXL_OK || !name) continue;
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK) continue;
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) continue;
        auto& cells = book.sheets[utf8ToCp1252(name)];
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) continue;
                std::string text;
                switch (v.type) {
                    case FREEXL_CELL_INT:
                        text = std::to_string(v.value.int_value);
                        break;
                    case FREEXL_CELL_DOUBLE:
                        text = numberText(v.value.double_value);
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        text = utf8ToCp1252(v.value.text_value ? v.value.text_value : "");
                        break;
                    default:
                        continue;
                }
                cells[{static_cast<int>(r) + 1, c + 1}] = std::move(text);
            }
        }
    }
    return book;
}

bool startsWithZip(const std::filesystem::path& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;
    char magic[2] = {};
    const bool zip = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == 'K';
    std::fclose(f);
    return zip;
}

// An entry of the zip read as XML a piece at a time.
class XmlStream {
  public:
    XmlStream(zip_t* z, const char* name) : file_(zip_fopen(z, name, 0)) {}
    ~XmlStream() {
        if (file_) zip_fclose(file_);
    }
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    bool opened() const { return file_ != nullptr; }
    QXmlStreamReader& xml() { return x_; }
    // The next token, reading more of the entry when the reader needs it.
    QXmlStreamReader::TokenType next() {
        for (;;) {
            const auto t = x_.readNext();
            if (t != QXmlStreamReader::Invalid ||
                x_.error() != QXmlStreamReader::PrematureEndOfDocumentError || !file_)
                return t;
            const zip_int64_t got = zip_fread(file_, buffer_, sizeof buffer_);
            if (got <= 0) {
                zip_fclose(file_);
                file_ = nullptr;
                return t;
            }
            x_.addData(QByteArray(buffer_, static_cast<qsizetype>(got)));
        }
    }
    bool failed() const { return x_.hasError(); }
    // The text inside the element the reader stands on: its <t> elements
    // (phonetic runs left out), or its own text for a <v>.
    QString textOf(bool runs) {
        QString out;
        int depth = 0, phonetic = 0;
        bool inT = !runs;
        while (!atEnd()) {
            const auto t = next();
            if (t == QXmlStreamReader::StartElement) {
                ++depth;
                if (x_.name() == u"rPh") ++phonetic;
                if (x_.name() == u"t") inT = phonetic == 0;
            } else if (t == QXmlStreamReader::EndElement) {
                if (depth-- == 0) break;
                if (x_.name() == u"rPh") --phonetic;
                if (x_.name() == u"t") inT = false;
            } else if (t == QXmlStreamReader::Characters && inT) {
                out += x_.text();
            } else if (t == QXmlStreamReader::Invalid) {
                break;
            }
        }
        return out;
    }
    bool atEnd() const { return x_.atEnd() || (x_.hasError() && !file_); }

  private:
    zip_file_t* file_;
    QXmlStreamReader x_;
    char buffer_[64 * 1024];
};

// One workbook file as the links read it.
class WorkbookCells {
  public:
    WorkbookCells(std::filesystem::path file, std::filesystem::file_time_type time,
                  std::uintmax_t size)
        : file_(std::move(file)), time_(time), size_(size), xlsx_(startsWithZip(file_)) {}

    bool sameFile(std::filesystem::file_time_type time, std::uintmax_t size) const {
        return time == time_ && size == size_;
    }
    // False when the workbook cannot be read at all.
    bool open() {
        if (!xlsx_) {
            whole_ = readXls(file_, nullptr);
            return whole_.has_value();
        }
        int code = 0;
        zip_t* z = zip_open(file_.c_str(), ZIP_RDONLY, &code);
        if (!z) return false;
        const ZipCloser closer{z};
        const auto sheets = sheetParts(z);
        if (!sheets) return false;
        for (const auto& [name, part] : *sheets)
            sheets_.emplace_back(utf8ToCp1252(name.toStdString()), part.toStdString());
        return true;
    }

    std::optional<std::string> cell(const std::string& sheet, int row, int column) {
        std::lock_guard lock(mutex_);
        if (whole_) return whole_->cell(sheet, row, column);
        const auto part = std::find_if(sheets_.begin(), sheets_.end(),
                                       [&](const auto& s) { return iequals(s.first, sheet); });
        if (part == sheets_.end()) return std::nullopt;
        const auto key = std::make_tuple(part->second, row, column);
        if (const auto it = cells_.find(key); it != cells_.end()) return it->second;
        auto text = streamCell(part->second, row, column);
        if (text) cells_[key] = *text;
        return text;
    }

  private:
    std::optional<std::string> streamCell(const std::string& part, int row, int column) {
        int code = 0;
        zip_t* z = zip_open(file_.c_str(), ZIP_RDONLY, &code);
        if (!z) return std::nullopt;
        const ZipCloser closer{z};
        XmlStream in(z, part.c_str());
        if (!in.opened()) return std::nullopt;
        QXmlStreamReader& x = in.xml();
        int rowNow = 0, columnNow = 0;
        while (!in.atEnd()) {
            if (in.next() != QXmlStreamReader::StartElement) continue;
            if (x.name() == u"row") {
                bool ok = false;
                const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
                rowNow = ok ? r : rowNow + 1;
                columnNow = 0;
                if (rowNow > row) return std::string();  // rows come in order
                continue;
            }
            if (x.name() != u"c") continue;
            const auto where =
                parseA1(x.attributes().value(QLatin1String("r")).toString().toStdString());
            if (where) {
                rowNow = where->first;
                columnNow = where->second;
            } else {
                ++columnNow;
            }
            if (rowNow > row || (rowNow == row && columnNow > column)) return std::string();
            if (rowNow != row || columnNow != column) continue;
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            QString value;
            int depth = 0;
            while (!in.atEnd()) {
                const auto t = in.next();
                if (t == QXmlStreamReader::StartElement && x.name() == u"v") {
                    value = in.textOf(false);
                } else if (t == QXmlStreamReader::StartElement && x.name() == u"is") {
                    value = in.textOf(true);
                } else if (t == QXmlStreamReader::StartElement) {
                    ++depth;
                } else if (t == QXmlStreamReader::EndElement) {
                    if (depth-- == 0) break;  // the end of the cell
                } else if (t == QXmlStreamReader::Invalid) {
                    return std::nullopt;
                }
            }
            const auto text = cellText(type, value, [&](size_t i) { return sharedString(z, i); });
            return text ? *text : std::string();
        }
        if (in.failed()) return std::nullopt;
        return std::string();
    }

    // Shared string i; the shared strings are read once, into one block.
    std::optional<std::string> sharedString(zip_t* z, size_t i) {
        if (!sharedRead_) {
            sharedRead_ = true;
            XmlStream in(z, "xl/sharedStrings.xml");
            while (in.opened() && !in.atEnd()) {
                if (in.next() != QXmlStreamReader::StartElement || in.xml().name() != u"si")
                    continue;
                sharedStarts_.push_back(shared_.size());
                shared_ += utf8ToCp1252(in.textOf(true).toStdString());
            }
            sharedStarts_.push_back(shared_.size());
        }
        if (i + 1 >= sharedStarts_.size()) return std::nullopt;
        return shared_.substr(sharedStarts_[i], sharedStarts_[i + 1] - sharedStarts_[i]);
    }

    const std::filesystem::path file_;
    const std::filesystem::file_time_type time_;
    const std::uintmax_t size_;
    const bool xlsx_;
    std::mutex mutex_;
    std::optional<Workbook> whole_;
    std::vector<std::pair<std::string, std::string>> sheets_;  // name, zip entry
    std::map<std::tuple<std::string, int, int>, std::string> cells_;
    bool sharedRead_ = false;
    std::string shared_;
    std::vector<size_t> sharedStarts_;
};

struct WorkbookCache {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<WorkbookCells>> files;
    int opens = 0;
};

WorkbookCache& cache() {
    static WorkbookCache* c = new WorkbookCache;  // lives as long as the process
    return *c;
}

}  // namespace

std::optional<std::string> ReadWorkbookCell(const std::filesystem::path& file,
                                            const std::string& sheet, int row, int column) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(file, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
    WorkbookCache& c = cache();
    const std::string key = file.string();
    std::shared_ptr<WorkbookCells> book;
    {
        std::lock_guard lock(c.mutex);
        if (ec) {
            c.files.erase(key);
            return std::nullopt;
        }
        if (auto it = c.files.find(key); it != c.files.end() && it->second->sameFile(time, size)) {
            book = it->second;
        } else {
            ++c.opens;
            auto fresh = std::make_shared<WorkbookCells>(file, time, size);
            if (!fresh->open()) {
                c.files.erase(key);
                return std::nullopt;
            }
            c.files[key] = fresh;
            book = std::move(fresh);
        }
    }
    return book->cell(sheet, row, column);
}

void DropWorkbookCache() {
    std::lock_guard lock(cache().mutex);
    cache().files.clear();
}

int WorkbookOpens() {
    std::lock_guard lock(cache().mutex);
    return cache().opens;
}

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

std::string CellLinkText(const CellLink& l) {
    return l.file + "!" + l.sheet + "!R" + std::to_string(l.row) + "C" + std::to_string(l.column);
}

std::optional<CellLink> CellLinkFromClipboard(const std::string& raw) {
    std::string text = raw;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    if (auto l = ParseCellLink(text)) return l;
    if (!text.empty() && text[0] == '=') text.erase(0, 1);
    // "'file:///C:/dir/book.xlsx'#$Variables.B22"
    const size_t hash = text.rfind("#$");
    if (hash != std::string::npos) {
        std::string file = text.substr(0, hash);
        if (file.size() >= 2 && file.front() == '\'' && file.back() == '\'')
            file = file.substr(1, file.size() - 2);
        const std::string rest = text.substr(hash + 2);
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
    const auto rc = parseA1(std::string_view(text).substr(last + 1));
    if (!rc) return std::nullopt;
    return CellLink{text.substr(0, middle), text.substr(middle + 1, last - middle - 1), rc->first,
                    rc->second};
}

std::optional<std::string> Workbook::cell(const std::string& sheet, int row, int column) const {
    for (const auto& [name, cells] : sheets) {
        if (!iequals(name, sheet)) continue;
        const auto it = cells.find({row, column});
        return it == cells.end() ? std::string() : it->second;
    }
    return std::nullopt;
}

std::optional<Workbook> ReadWorkbook(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "the workbook does not exist";
        return std::nullopt;
    }
    return startsWithZip(file) ? readXlsx(file, error) : readXls(file, error);
}

bool WorkbookLinkHolder::CreateLink(const std::string& source) {
    source_ = source;
    link_ = ParseCellLink(source);
    return link_.has_value();
}

std::optional<std::string> WorkbookLinkHolder::Value() {
    if (!link_) return std::nullopt;
    const auto found = findFile(link_->file);
    if (!found) return std::nullopt;
    return ReadWorkbookCell(*found, link_->sheet, link_->row, link_->column);
}

}  // namespace lumi
