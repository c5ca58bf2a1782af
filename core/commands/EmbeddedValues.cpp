#include "core/commands/EmbeddedValues.h"

#include <chrono>
#include <cstdint>

#include "core/commands/clsCommandInterface.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {
namespace {

struct KeyList {
    std::vector<std::string> keys;
    bool loaded = false;
};

KeyList& keyList() {
    thread_local KeyList list;
    return list;
}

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
            std::string t = formatDate(shiftedNow(hourOffset), "hh:mm AM/PM");
            return replaceAll(replaceAll(t, "AM", ""), "PM", "");
        }
        case 3020: {
            std::string t = formatDate(shiftedNow(hourOffset), "hmm");
            return t.size() == 3 ? "0" + t : t;
        }
        case 449:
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
            return digits;
    }
}

// InStr: 1-based position of `what` in `text` from 1-based `from`; 0 when absent.
size_t inStr(size_t from, const std::string& text, const std::string& what) {
    if (from < 1 || from > text.size() + 1) return 0;
    size_t p = text.find(what, from - 1);
    return p == std::string::npos ? 0 : p + 1;
}

}  // namespace

void LoadCommandKeyList(std::vector<std::string>& keys, bool longestFirst) {
    clsCommandInterface table(clsCommandInterface::Mode::ReadOnly);
    if (longestFirst) table.SortCommandByLargestFirst();
    int16_t total = table.iTotalCommands();
    keys.assign(static_cast<size_t>(total), std::string());
    for (int16_t i = 1; i <= total; ++i)
        keys[static_cast<size_t>(i - 1)] = table.sCommandKeyByNum(i);
}

void ReloadEmbeddedCommandKeys() { keyList() = KeyList{}; }

void ReplaceEmbeddedCommands(IRichTextBox& textBox, int16_t& hourOffset, double& start) {
    auto& list = keyList();
    if (!list.loaded) {
        list.loaded = true;
        LoadCommandKeyList(list.keys, false);
    }
    // Each pass starts one past the last replacement of the pass before. A
    // value that holds its own key would repeat for ever, so the passes are
    // bounded by what the text could really hold.
    double x = start;
    size_t maxPasses = textBox.Text().size() + 16;
    for (size_t pass = 0; pass < maxPasses; ++pass) {
        bool replaced = false;
        for (const auto& key : list.keys) {
            if (key.empty()) continue;
            double from = roundHalfEven(x + 1);
            if (from < 1) from = 1;
            size_t pos = inStr(static_cast<size_t>(from), textBox.Text(), key);
            if (pos == 0) continue;
            replaced = true;
            x = static_cast<double>(pos);
            textBox.SelStart(static_cast<int>(pos - 1));
            textBox.SelLength(static_cast<int>(key.size()));
            textBox.SelText(GetEmbeddedCommandValue(key, hourOffset));
        }
        if (!replaced) break;
    }
}

std::string GetEmbeddedCommandValue(const std::string& key, int16_t hourOffset) {
    try {
        if (isCounterLabel(key)) return key;
        if (key.compare(0, 3, "VBL") == 0) return GetRegValue("Lumicue3", "Variables", key, "");
        std::string bytes =
            clsCommandInterface(clsCommandInterface::Mode::ReadOnly).sCommandBytesByKey(key);
        std::string digits;
        for (unsigned char c : bytes) digits += std::to_string(c);
        if (digits.empty()) return {};
        int64_t number = 0;
        for (char d : digits) {
            number = number * 10 + (d - '0');
            if (number > INT32_MAX) return {};
        }
        return valueOfCode(static_cast<int32_t>(number), digits, hourOffset);
    } catch (...) {
        return {};
    }
}

}  // namespace lumi
