// Variable (CMD 9), cell (CMD 10) and counter (CMD 11) records.

#include <utility>

#include "platform/Error.h"
#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classCELL_LOCAL_WRITE.h"
#include "transmission/protocol/classCELL_READ_Req.h"
#include "transmission/protocol/classCELL_READ_Res.h"
#include "transmission/protocol/classCELL_WRITE.h"
#include "transmission/protocol/classCOUNTER_CONTROL.h"
#include "transmission/protocol/classCOUNTER_DEFINE.h"
#include "transmission/protocol/classCOUNTER_READ_Req.h"
#include "transmission/protocol/classCOUNTER_READ_Res.h"
#include "transmission/protocol/classVARIABLE_ATTRIBUTES.h"
#include "transmission/protocol/classVARIABLE_MULTIWRITE.h"
#include "transmission/protocol/classVARIABLE_READ_Req.h"
#include "transmission/protocol/classVARIABLE_READ_Res.h"
#include "transmission/protocol/classVARIABLE_WRITE.h"

namespace lumi {

using wire::putByte;

namespace {

// Number 7 with the text "AB" gives 07h 41h 42h 00h. The closing NUL is added even to an empty
// text, and a number outside 0 to 255 throws before any text is copied.
std::string numberAndText(std::int16_t number, const std::string& text) {
    std::string out;
    putByte(out, number);
    out += text;
    out += '\0';
    return out;
}

// Colour, blink, inverse, then the text up to its first NUL.
bool readAttributedText(std::string_view data, std::int16_t& color, std::int16_t& blink,
                        std::int16_t& inverse, std::string& text) {
    wire::Reader r(data);
    // This check comes before the first assignment, so a short reply leaves the caller's fields as
    // they were. It also keeps substr(3) within range: exactly 3 bytes give an empty text. For
    // example 02h 00h 01h 41h 42h 00h 43h gives colour 2, blink 0, inverse 1 and "AB"; the byte
    // after the NUL is dropped.
    if (!r.has(0, 3)) return false;
    color = r.byte(0);
    blink = r.byte(1);
    inverse = r.byte(2);
    text = wire::cutAtNul(data.substr(3));
    return true;
}

}  // namespace

std::string classVARIABLE_READ_Req::GetStringFromData() const {
    return wire::byteString(variable_num_);
}

bool classVARIABLE_READ_Res::GetDataFromString(std::string_view sData) {
    return readAttributedText(sData, color_, blink_, inverse_, text_variable_);
}

std::string classVARIABLE_WRITE::GetStringFromData() const {
    return numberAndText(variable_num_, text_variable_);
}

void classVARIABLE_MULTIWRITE::num_vars(std::int16_t count) {
    // Rejected before anything changes, so the earlier count and entries survive a bad call. At
    // least one entry is required here, unlike in classVARIABLE_ATTRIBUTES, which accepts 0.
    if (count < 1) throw VbError(kErrSubscript);
    numVars_ = count;
    // Entries are numbered from 1 and the vector has no spare slot: a count of 3 makes elements 0
    // to 2 for entries 1 to 3. Resizing keeps the entries that still fit.
    entries_.resize(static_cast<std::size_t>(count));
}

const classVARIABLE_MULTIWRITE::Entry& classVARIABLE_MULTIWRITE::entry(std::int16_t index) const {
    return entryAt(entries_, index, 1);
}

classVARIABLE_MULTIWRITE::Entry& classVARIABLE_MULTIWRITE::entry(std::int16_t index) {
    return entryAt(entries_, index, 1);
}

std::string classVARIABLE_MULTIWRITE::GetStringFromData() const {
    std::string out;
    // The count goes out as one byte, so a count above 255, which num_vars accepts, throws here.
    // That also ends the call before the 16-bit loop counter could pass its largest value.
    putByte(out, numVars_);
    for (std::int16_t i = 1; i <= numVars_; ++i) {
        const Entry& e = entry(i);
        putByte(out, e.X);
        // Length is sent as stored in the entry, not measured from the text, and no NUL follows
        // the text. One entry with X 4, Length 3 and "ABC" gives 01h 04h 03h 00h 41h 42h 43h.
        wire::putLoHi(out, e.Length);
        out += e.variable;
    }
    return out;
}

void classVARIABLE_ATTRIBUTES::num_vars(std::int16_t count) {
    if (count < 0) throw VbError(kErrSubscript);
    numVars_ = count;
    // One element more than the count, because index 0 exists here. A count of 3 makes indexes 0
    // to 3, of which GetStringFromData sends 1 to 3.
    entries_.resize(static_cast<std::size_t>(count) + 1);
}

const classVARIABLE_ATTRIBUTES::Entry& classVARIABLE_ATTRIBUTES::entry(std::int16_t index) const {
    return entryAt(entries_, index, 0);
}

classVARIABLE_ATTRIBUTES::Entry& classVARIABLE_ATTRIBUTES::entry(std::int16_t index) {
    return entryAt(entries_, index, 0);
}

std::string classVARIABLE_ATTRIBUTES::GetStringFromData() const {
    std::string out;
    putByte(out, numVars_);
    for (std::int16_t i = 1; i <= numVars_; ++i) {
        const Entry& e = entry(i);
        // The order in this list is the order on the wire. Two entries give 1 + 2 x 4 = 9 bytes; a
        // count of 0 gives the count byte alone.
        for (std::int16_t v : {e.X, e.color, e.blink, e.inverse}) putByte(out, v);
    }
    return out;
}

std::string classCELL_READ_Req::GetStringFromData() const { return wire::byteString(cell_num_); }

bool classCELL_READ_Res::GetDataFromString(std::string_view sData) {
    return readAttributedText(sData, color_, blink_, inverse_, cell_variable_);
}

std::string classCELL_WRITE::GetStringFromData() const {
    return numberAndText(cell_num_, cell_variable_);
}

const classCELL_LOCAL_WRITE::Cell& classCELL_LOCAL_WRITE::entry(std::int16_t iINdex) const {
    return entryAt(cells_, iINdex, 0);
}

classCELL_LOCAL_WRITE::Cell& classCELL_LOCAL_WRITE::entry(std::int16_t iINdex) {
    return entryAt(cells_, iINdex, 0);
}

std::string classCELL_LOCAL_WRITE::GetStringFromData() const {
    std::string out;
    // All nine cells go out whether or not they were set, and an untouched cell sends five zero
    // bytes. Each value must fit one byte, so a year stored as 2024 throws.
    for (const Cell& c : cells_) {
        for (std::int16_t v : {c.cell_reset_month, c.cell_reset_day, c.cell_reset_year,
                               c.cell_reset_hour, c.cell_reset_minute})
            putByte(out, v);
    }
    return out;
}

std::string classCOUNTER_READ_Req::GetStringFromData() const {
    return wire::byteString(counter_num_);
}

std::string classCOUNTER_DEFINE::GetStringFromData() const {
    std::string out;
    // The field order matches offsets 0 to 15 that classCOUNTER_READ_Res reads back, so a change
    // here needs the same change there. Sizes add up to 4 + 2 + 2 + 4 + 4 = 16 bytes.
    for (std::int16_t v : {counter_num_, operation_, frequency_, clear_mode_}) putByte(out, v);
    wire::putLoHi(out, incdec_value_);
    putByte(out, format_mode_);
    putByte(out, autoreload_);
    wire::putLong(out, start_value_);
    wire::putLong(out, stop_value_);
    return out;
}

bool classCOUNTER_READ_Res::GetDataFromString(std::string_view sData) {
    wire::Reader r(sData);
    // One check covers every offset below, the last being 23, so the reads cannot fall short and
    // the record is never half filled. Bytes after the 24th are ignored.
    if (!r.has(0, 24)) return false;
    counter_num_ = r.byte(0);
    operation_ = r.byte(1);
    frequency_ = r.byte(2);
    clear_mode_ = r.byte(3);
    incdec_value_ = r.int16(4);
    format_mode_ = r.byte(6);
    autoreload_ = r.byte(7);
    start_value_ = r.int32(8);
    stop_value_ = r.int32(12);
    current_value_ = r.int32(16);
    Status_ = r.byte(20);
    color_ = r.byte(21);
    blink_ = r.byte(22);
    inverse_ = r.byte(23);
    return true;
}

std::string classCOUNTER_CONTROL::GetStringFromData() const {
    std::string out;
    // Status, colour, blink and inverse follow in the same order as at offsets 20 to 23 of the
    // counter reply.
    for (std::int16_t v : {counter_num_, Status_, color_, blink_, inverse_}) putByte(out, v);
    return out;
}

}  // namespace lumi
