/*
 * Converts play-order entries to and from the text used for the clipboard and for drags. A record
 * is a start mark, "PO-", then file name, delay, prefix and suffix with a separator between
 * fields; another separator stands between records. Nothing is escaped, so a name must not contain
 * either separator. IsPlayOrderText looks only at the opening mark, while the fields are checked
 * in ReadPlayOrderText.
 */
#include "plugins/nyxFileManagement/PlayOrderText.h"

#include <charconv>
#include <limits>

namespace lumi {

namespace {

constexpr char kRecordStart = '\x01';
constexpr char kFieldSeparator = '\x02';
constexpr char kRecordSeparator = '\x05';

// An empty text gives one empty part, and a separator at the end adds an empty last part.
std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    std::string::size_type from = 0;
    for (;;) {
        const auto to = text.find(at, from);
        parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) return parts;
        from = to + 1;
    }
}

// The whole field must be a number that fits T. Spaces around it are cut first because from_chars
// doesn't skip them; for 16 bits, " 250 " gives 250, while "2x" and "40000" give nullopt.
template <class T>
std::optional<T> number(const std::string& field) {
    long long v = 0;
    const char* first = field.data();
    const char* last = field.data() + field.size();
    while (first < last && *first == ' ') ++first;
    while (last > first && last[-1] == ' ') --last;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || first == last) return std::nullopt;
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(v);
}

}  // namespace

std::string PlayOrderEntryText(const PlayOrderEntry& e) {
    return std::string(1, kRecordStart) + "PO-" + e.FileName + kFieldSeparator +
           std::to_string(e.delay) + kFieldSeparator + std::to_string(e.prefix) + kFieldSeparator +
           std::to_string(e.suffix);
}

std::string PlayOrderText(const std::vector<PlayOrderEntry>& entries) {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) text += kRecordSeparator;
        text += PlayOrderEntryText(entries[i]);
    }
    return text;
}

bool IsPlayOrderText(const std::string& text) {
    return text.size() > 4 && text.compare(0, 4, "\x01PO-") == 0;
}

std::vector<PlayOrderRecord> ReadPlayOrderText(const std::string& text) {
    std::vector<PlayOrderRecord> records;
    if (text.size() <= 5) return records;
    for (const std::string& record : split(text, kRecordSeparator)) {
        PlayOrderRecord r;
        // The four mark characters are skipped without being compared; a record with nothing after
        // them becomes one empty field and so carries no entry.
        const std::vector<std::string> fields =
            split(record.size() > 4 ? record.substr(4) : std::string(), kFieldSeparator);
        if (fields.size() >= 4) {
            const auto delay = number<std::int32_t>(fields[1]);
            const auto prefix = number<std::int16_t>(fields[2]);
            const auto suffix = number<std::int16_t>(fields[3]);
            if (!delay || !prefix || !suffix) {
                // A bad record ends the reading and is the last one returned, after those already
                // read.
                r.bad = true;
                records.push_back(r);
                return records;
            }
            r.entry = PlayOrderEntry{fields[0], *delay, *prefix, *suffix};
        }
        records.push_back(r);
    }
    return records;
}

std::string PlayOrderPlainText(const std::string& text) {
    std::string plain;
    for (const PlayOrderRecord& r : ReadPlayOrderText(text)) {
        if (!r.entry) continue;
        if (!plain.empty()) plain += '\n';
        plain += r.entry->FileName;
    }
    return plain;
}

}  // namespace lumi
