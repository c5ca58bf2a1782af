// Text variables, cells and counters over the link (CMD 9, 10 and 11).

#include <cstring>

#include "player/Player.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {
// Stops at max, so a text that fills its field without a closing zero is not read past its end.
std::size_t textLength(const std::uint8_t* p, std::size_t max) {
    std::size_t n = 0;
    while (n < max && p[n]) ++n;
    return n;
}
}  // namespace

// After a variable or cell file was written: the time of the last variable
// update. -1 (no reply) when the file could not be written.
int Player::variablesSaved(bool ok) {
    if (!ok) return -1;
    // The time goes into both work and rec, which have to agree, and markUnsaved leaves the
    // writing to a later settings save.
    settings_.work.last_variables_time = nowRecord();
    std::memcpy(&settings_.rec[so::last_variables_time], settings_.work.last_variables_time.data(),
                16);
    markUnsaved();
    return 0;
}

// The result steers the receiver: 1 sends the data given to reply, 3 a plain confirmation, and -1
// nothing at all.
int Player::cmdVariable(std::uint8_t fnc) {
    auto saved = [this](bool ok) { return variablesSaved(ok); };
    switch (fnc) {
        case 0: {
            const int n = d(0);
            if (n < 1 || n > 20) return error(0x02);
            const std::uint8_t* rec = variables_.text(n);
            const std::size_t len = textLength(rec + 3, 253);
            // Sized for 3 attribute bytes, 253 text bytes and a closing zero. The zero fill
            // supplies that zero, so a text of 3 characters is answered with 7 bytes.
            std::uint8_t o[257] = {};
            std::memcpy(o, rec, 3 + len);
            reply(o, 3 + len + 1);
            return 1;
        }
        case 1: {
            const int n = d(0);
            if (n < 1 || n > 20) return error(0x02);
            std::uint8_t* rec = variables_.text(n);
            std::memset(rec + 3, 0, 253);
            const std::size_t avail = dataLength() > 1 ? dataLength() - 1 : 0;
            // At most 252 of the 253 bytes are filled, which keeps a zero at the end. The
            // attributes in front stay as they were, and a request with only the number empties
            // the text.
            std::memcpy(rec + 3, data() + 1, std::min<std::size_t>(avail, 252));
            if (saved(variables_.saveTexts()) < 0) return -1;
            return 3;
        }
        case 2:
            variables_.clearTexts();
            if (saved(variables_.saveTexts()) < 0) return -1;
            return 3;
        case 3:
        case 4: {
            const int items = static_cast<std::int8_t>(d(0));
            // Byte 0 is the item count; p then walks through the items, whose lengths vary.
            std::size_t p = 1;
            bool bad = false;
            for (int i = 0; i < items && !bad; ++i) {
                const int id = d(p);
                if (id < 1 || id > 180) {
                    bad = true;
                    break;
                }
                // Ids 1 to 20 are texts and 21 to 180 are cells 0 to 159, so id 21 is cell 0.
                std::uint8_t* rec = id <= 20 ? variables_.text(id) : variables_.cell(id - 21);
                if (fnc == 3) {
                    // The length comes low byte first: 2Ch 01h is 300, which is too long for
                    // either kind.
                    const std::size_t len = static_cast<std::size_t>(d(p + 1) | (d(p + 2) << 8));
                    const std::size_t max = id <= 20 ? 250 : 58;
                    // The id and two length bytes precede the text, so p + 3 + len must lie within
                    // the data before anything is copied.
                    if (len > max || p + 3 + len > dataLength()) {
                        bad = true;
                        break;
                    }
                    std::memset(rec + 3, 0, id <= 20 ? 253 : 61);
                    std::memcpy(rec + 3, data() + p + 3, len);
                    p += 3 + len;
                } else {
                    ++p;
                    const std::uint8_t first = d(p);
                    // A first byte of 1 to 7 allows three attribute bytes, any other two. A zero
                    // or the end of the data stops sooner, and bytes not sent keep their old
                    // values.
                    const int most = first >= 1 && first <= 7 ? 3 : 2;
                    for (int k = 0; k < most && p < dataLength() && d(p) != 0; ++k) rec[k] = d(p++);
                }
            }
            // Items ahead of a bad one are already changed in memory, so both files are saved
            // before the error is reported.
            const bool ok = variables_.saveTexts() && variables_.saveCells();
            if (saved(ok) < 0) return -1;
            return bad ? error(0x02) : 3;
        }
        default:
            return error(0x01);
    }
}

int Player::cmdCell(std::uint8_t fnc) {
    auto saved = [this](bool ok) { return variablesSaved(ok); };
    switch (fnc) {
        case 0: {
            const int n = d(0);
            // Cell 0 is valid, so a missing number has to be caught by the data length.
            if (dataLength() < 1 || n > 159) return error(0x02);
            const std::uint8_t* rec = variables_.cell(n);
            const std::size_t len = textLength(rec + 3, 61);
            std::uint8_t o[65] = {};
            std::memcpy(o, rec, 3 + len);
            reply(o, 3 + len + 1);
            return 1;
        }
        case 1: {
            const int n = d(0);
            if (dataLength() < 1 || n > 159) return error(0x02);
            std::uint8_t* rec = variables_.cell(n);
            std::memset(rec + 3, 0, 61);
            const std::size_t avail = dataLength() > 1 ? dataLength() - 1 : 0;
            // The field holds 61 bytes and at most 60 are written, so the text stays closed by a
            // zero.
            std::memcpy(rec + 3, data() + 1, std::min<std::size_t>(avail, 60));
            if (saved(variables_.saveCells()) < 0) return -1;
            return 3;
        }
        case 2:
            variables_.clearCells();
            if (saved(variables_.saveCells()) < 0) return -1;
            return 3;
        default:
            return error(0x01);
    }
}

// Unlike the texts and cells, saving counters does not update last_variables_time.
int Player::cmdCounter(std::uint8_t fnc) {
    switch (fnc) {
        case 0: {
            const int n = d(0);
            if (n < 1 || n > 16) return error(0x02);
            reply(variables_.counter(n), 24);
            return 1;
        }
        case 1: {
            const int n = d(0);
            if (n < 1 || n > 16) return error(0x02);
            std::uint8_t rec[24] = {};
            // The counter's number is data byte 0 and is stored as the first byte of the record.
            for (std::size_t i = 0; i < 16; ++i) rec[i] = d(i);
            // Bytes 16 to 19 start as a copy of bytes 8 to 11. Bytes 21 to 23, which variableField
            // reads as attributes, stay zero from the initialiser.
            std::memcpy(rec + 16, rec + 8, 4);
            rec[20] = 0;
            // A value out of range in one of these bytes blanks the whole record; the blank record
            // is then stored and confirmed like a good one.
            if (rec[1] > 1 || rec[2] > 3 || rec[3] > 1 || rec[7] > 1) std::memset(rec, 0, 24);
            std::memcpy(variables_.counter(n), rec, 24);
            return variables_.saveCounters() ? 3 : -1;
        }
        case 2: {
            const int n = d(0);
            if (n > 16) return error(0x02);
            // Colours outside 1 to 7 are passed on as 0, for example 9.
            const int colour = d(2) >= 1 && d(2) <= 7 ? d(2) : 0;
            if (n == 0) {
                // Number 0 addresses all 16 counters. ControlCounter counts from 0 while the
                // request counts from 1, hence n - 1 for a single one.
                for (int i = 0; i < 16; ++i) variables_.ControlCounter(i, colour, d(3), d(1), d(4));
            } else {
                variables_.ControlCounter(n - 1, colour, d(3), d(1), d(4));
            }
            return variables_.saveCounters() ? 3 : -1;
        }
        case 3:
            variables_.clearCounters();
            return variables_.saveCounters() ? 3 : -1;
        default:
            return error(0x01);
    }
}

}  // namespace lumi::player
