/*
 * Finds command keys inside a text box and puts their current values in their place. A pass takes
 * the key table from a per-thread cache, walks the text from a start position and asks a value
 * function about each key it meets. The standard function leaves counter labels alone, reads
 * variables from the registry settings, and turns other keys into a number made from their bytes,
 * which selects a date, a time or a marker.
 */
#include "core/commands/EmbeddedValues.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "core/commands/clsCommandInterface.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace {

// The key table in its order with each key's bytes, read once per thread and
// again only when the key-byte file changes (another program may add keys).
// A pass holds the table it started with, even when a value it asks for
// reads a changed table.
struct KeyList {
    std::shared_ptr<const EmbeddedKeyTable> table;
    std::string path;
    // Time and size of the file when the table was read; empty when the file could not be found or
    // examined.
    std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> stamp;
};

// Two empty results compare equal, so a file that stays missing does not cause a new read on every
// call.
std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> fileStamp(
    const std::string& path) {
    auto file = findFile(path);
    if (!file) return std::nullopt;
    std::error_code ec;
    auto time = std::filesystem::last_write_time(*file, ec);
    if (ec) return std::nullopt;
    auto size = std::filesystem::file_size(*file, ec);
    if (ec) return std::nullopt;
    return std::make_pair(time, size);
}

// One slot per thread, so the cache needs no lock, but a reload in one thread leaves the others as
// they are.
KeyList& keyListSlot() {
    thread_local KeyList list;
    return list;
}

std::shared_ptr<const EmbeddedKeyTable> keyList() {
    KeyList& list = keyListSlot();
    if (list.table) {
        const std::string path = clsCommandInterface::KeyByteFilePath();
        if (path != list.path || fileStamp(path) != list.stamp) list = KeyList{};
    }
    if (!list.table) {
        auto table = std::make_shared<EmbeddedKeyTable>();
        list.path = clsCommandInterface::KeyByteFilePath();
        // The stamp is taken before the keys are read, so a change made during the reading shows
        // as a difference on the next call.
        list.stamp = fileStamp(list.path);
        clsCommandInterface reader(clsCommandInterface::Mode::ReadOnly);
        const int16_t total = reader.iTotalCommands();
        for (int16_t i = 1; i <= total; ++i) {
            // Keys and bytes are pushed in pairs: the same index in both lists belongs to one
            // command.
            table->keys.push_back(reader.sCommandKeyByNum(i));
            table->bytes.push_back(reader.sCommandBytesByKey(table->keys.back()));
        }
        list.table = std::move(table);
    }
    return list.table;
}

// Accepts CR01 to CR16 exactly; CR00, CR17 and CR1 are refused.
bool isCounterLabel(const std::string& key) {
    if (key.size() != 4 || key.compare(0, 2, "CR") != 0) return false;
    if (key[2] < '0' || key[2] > '9' || key[3] < '0' || key[3] > '9') return false;
    int n = (key[2] - '0') * 10 + (key[3] - '0');
    return n >= 1 && n <= 16;
}

std::tm shiftedNow(int16_t hourOffset) {
    return localTime(clock().now() + std::chrono::hours(hourOffset));
}

std::string valueOfCode(int32_t code, const std::string& digits, int16_t hourOffset) {
    switch (code) {
        case 3:
            return "##C";
        case 6:
            return "##F";
        case 20: {
            // Only the letters AM and PM are taken out, so a blank before them is not removed
            // here.
            std::string t = formatDate(shiftedNow(hourOffset), "hh:mm AM/PM");
            return replaceAll(replaceAll(t, "AM", ""), "PM", "");
        }
        case 3020: {
            std::string t = formatDate(shiftedNow(hourOffset), "hmm");
            // A one-digit hour gives three characters, so 905 becomes 0905, while 1430 stays as it
            // is.
            return t.size() == 3 ? "0" + t : t;
        }
        case 449:
            // The date codes from here on use the plain local time, so the hour offset does not
            // move them past midnight.
            return formatDate(localNow(), "mm/dd/yy");
        case 450:
            return formatDate(localNow(), "mmm dd yyyy");
        case 451:
            return formatDate(localNow(), "dddd mmmm dd, yyyy");
        case 452:
            return formatDate(localNow(), "mmm dd");
        case 453:
            return formatDate(localNow(), "dddd");
        case 454:
            return toUpper(formatDate(localNow(), "mmm dd yyyy"));
        case 455:
            return toUpper(formatDate(localNow(), "dddd mmmm dd, yyyy"));
        case 456:
            return toUpper(formatDate(localNow(), "mmm dd"));
        case 457:
            return toUpper(formatDate(localNow(), "dddd"));
        default:
            // A number without a meaning here is shown as its digits.
            return digits;
    }
}

}  // namespace

// Reads a fresh table and not the cached one, so sorting by length here leaves the order used for
// replacing untouched.
void LoadCommandKeyList(std::vector<std::string>& keys, bool longestFirst) {
    clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
    if (longestFirst) table.SortCommandByLargestFirst();
    int16_t total = table.iTotalCommands();
    keys.assign(static_cast<size_t>(total), std::string());
    for (int16_t i = 1; i <= total; ++i)
        keys[static_cast<size_t>(i - 1)] = table.sCommandKeyByNum(i);
}

// The next request in this thread reads the table again; a pass that is running keeps the one it
// holds.
void ReloadEmbeddedCommandKeys() { keyListSlot() = KeyList{}; }

std::shared_ptr<const EmbeddedKeyTable> EmbeddedCommandKeys() { return keyList(); }

void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t& hourOffset, double& start) {
    // Both numbers are handed on by value, so the caller's variables stay unchanged despite the
    // reference parameters.
    ReplaceEmbeddedCommands(textBox, hourOffset, start, GetEmbeddedCommandValue);
}

void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t hourOffset, double start,
                             const EmbeddedValueFn& value) {
    const auto table = keyList();
    ReplaceEmbeddedCommands(textBox, hourOffset, start, value, *table);
}

void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t hourOffset, double start,
                             const EmbeddedValueFn& value, const EmbeddedKeyTable& table) {
    const auto& keys = table.keys;
    std::string text = textBox.Text();
    // Halves go to the even number, so 2.5 starts at 2 and 3.5 at 4. A negative start becomes 0,
    // and one past the end replaces nothing.
    const double from = roundHalfEven(start);
    size_t pos = from > 0 ? static_cast<size_t>(from) : 0;
    while (pos < text.size()) {
        const std::string* hit = nullptr;
        // The first key in table order wins, not the longest. Empty keys are skipped because they
        // would match at every position.
        for (const auto& key : keys)
            if (!key.empty() && text.compare(pos, key.size(), key) == 0) {
                hit = &key;
                break;
            }
        if (!hit) {
            ++pos;
            continue;
        }
        const std::string v = value(*hit, hourOffset);
        textBox.SelStart(static_cast<int>(pos));
        textBox.SelLength(static_cast<int>(hit->size()));
        textBox.SelText(v);
        // The text is read back from the box, so the scan goes on with what the box really holds
        // after the change.
        text = textBox.Text();
        // Stepping over the value keeps it from being searched again. A counter label is its own
        // value, so without this step the loop would never end.
        pos += v.size();
    }
}

std::string EmbeddedCodeDigits(const std::string& key) {
    const auto list = keyList();
    std::string bytes = key;  // a key the table lacks stands for itself
    for (size_t i = 0; i < list->keys.size(); ++i)
        if (list->keys[i] == key) {
            bytes = list->bytes[i];
            break;
        }
    std::string digits;
    // The numbers are joined without padding, so bytes 4 and 49 give 449, and so would 44 and 9.
    for (unsigned char c : bytes) digits += std::to_string(c);
    return digits;
}

std::string EmbeddedCodeValue(const std::string& key, int16_t hourOffset) {
    try {
        const std::string digits = EmbeddedCodeDigits(key);
        // A key that equals its own digits counts as having no value.
        if (digits.empty() || digits == key) return {};
        int64_t number = 0;
        for (char d : digits) {
            number = number * 10 + (d - '0');
            // Checking after each digit keeps the 64-bit number from overflowing. For keys the
            // table lacks, ABCD gives 65666768 and passes, while ABCDE gives 6566676869 and
            // returns an empty text.
            if (number > INT32_MAX) return {};
        }
        return valueOfCode(static_cast<int32_t>(number), digits, hourOffset);
    } catch (...) {
        return {};
    }
}

std::string GetEmbeddedCommandValue(const std::string& key, int16_t hourOffset) {
    try {
        // Comes first so that a label such as CR05 stays in the text and is not turned into
        // digits.
        if (isCounterLabel(key)) return key;
        // The whole key is the name of the setting, and a variable that is not set gives an empty
        // text.
        if (key.compare(0, 3, "VBL") == 0) return GetRegValue("Lumicue3", "Variables", key, "");
        return EmbeddedCodeValue(key, hourOffset);
    } catch (...) {
        return {};
    }
}

}  // namespace lumi
