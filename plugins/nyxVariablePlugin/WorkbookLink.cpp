#include "plugins/nyxVariablePlugin/WorkbookLink.h"

#include <freexl.h>
#include <zip.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <cctype>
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

std::optional<Workbook> readXlsx(const std::filesystem::path& file, std::string* error) {
    int code = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        if (error) *error = "not a workbook that can be read";
        return std::nullopt;
    }
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{z};

    const auto workbookXml = zipEntry(z, "xl/workbook.xml");
    const auto rels = zipEntry(z, "xl/_rels/workbook.xml.rels");
    if (!workbookXml || !rels) {
        if (error) *error = "the workbook has no sheet list";
        return std::nullopt;
    }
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
    std::vector<QString> shared;
    if (const auto sst = zipEntry(z, "xl/sharedStrings.xml")) {
        for (QXmlStreamReader x(*sst); !x.atEnd();)
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si")
                shared.push_back(inlineText(x));
    }

    Workbook book;
    for (const auto& [name, part] : sheets) {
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
            std::string text;
            if (type == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= static_cast<int>(shared.size())) continue;
                text = utf8ToCp1252(shared[static_cast<size_t>(i)].toStdString());
            } else if (type == u"b") {
                text = value == u"1" ? "TRUE" : "FALSE";
            } else if (type.isEmpty() || type == u"n") {
                bool ok = false;
                const double v = value.toDouble(&ok);
                text = ok ? numberText(v) : utf8ToCp1252(value.toStdString());
            } else {
                text = utf8ToCp1252(value.toStdString());
            }
            cells[*where] = std::move(text);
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

}  // namespace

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

std::shared_ptr<const Workbook> WorkbookLinkHolder::workbookOf(const std::string& stored) {
    const auto found = findFile(stored);
    if (!found) return nullptr;
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(*found, ec);
    if (ec) return nullptr;
    const auto size = std::filesystem::file_size(*found, ec);
    if (ec) return nullptr;
    const std::string key = found->string();
    if (auto it = cache_.find(key);
        it != cache_.end() && it->second.time == time && it->second.size == size)
        return it->second.book;
    ++parses_;
    auto book = ReadWorkbook(*found, nullptr);
    if (!book) {
        cache_.erase(key);
        return nullptr;
    }
    auto shared = std::make_shared<const Workbook>(std::move(*book));
    cache_[key] = Cached{time, size, shared};
    return shared;
}

std::optional<std::string> WorkbookLinkHolder::Value() {
    if (!link_) return std::nullopt;
    const auto book = workbookOf(link_->file);
    if (!book) return std::nullopt;
    return book->cell(link_->sheet, link_->row, link_->column);
}

}  // namespace lumi
