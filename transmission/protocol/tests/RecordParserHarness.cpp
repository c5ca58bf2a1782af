/*
 * Feeds one arbitrary byte string to the reply parsers and checks the rule that a parser which
 * refuses a reply leaves its record unchanged. Records are mostly filled with known bytes
 * beforehand, so that a partial overwrite shows up as a difference. feedAllParsers returns an
 * empty string if the rule held, otherwise the first violation. parserSeeds supplies starting
 * inputs shaped like real replies.
 */
#include "transmission/protocol/tests/RecordParserHarness.h"

#include "transmission/protocol/FirmwareDLRZ4.h"
#include "transmission/protocol/classCELL_READ_Res.h"
#include "transmission/protocol/classCOUNTER_READ_Res.h"
#include "transmission/protocol/classDIAG_GTIME.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_STATS.h"
#include "transmission/protocol/classDIAG_VERSION.h"
#include "transmission/protocol/classDIR_ALL.h"
#include "transmission/protocol/classDIR_FILE.h"
#include "transmission/protocol/classDIR_FIRST.h"
#include "transmission/protocol/classDIR_NEXT.h"
#include "transmission/protocol/classGRAPHIC_GET_RES.h"
#include "transmission/protocol/classPAGE_GET_Resp.h"
#include "transmission/protocol/classPLAY_DESC_READ.h"
#include "transmission/protocol/classPLAY_GET_NEXT.h"
#include "transmission/protocol/classPLAY_POLL.h"
#include "transmission/protocol/classVARIABLE_READ_Res.h"

namespace lumi::test {

namespace {

// A reply long enough for every layout; 21h keeps every count in range.
const std::string& fillerReply() {
    // The static string outlives the calls, so string views into it stay valid.
    static const std::string reply(448, '\x21');
    return reply;
}

// Takes the record by value, so parsing changes a private copy and the caller can feed the same
// prepared record again. It does nothing once broken is set, which keeps the first violation as
// the one reported. The record type must be copyable and comparable with ==. An accepted reply may
// change the record in whatever way it likes.
template <class Record, class Parse>
void feed(std::string& broken, const char* name, Record record, std::string_view data,
          Parse parse) {
    if (!broken.empty()) return;
    const Record before = record;
    if (!parse(record, data) && !(record == before))
        broken = std::string(name) + " changed although it refused the reply";
}

// Gives a record non-default contents. On a fresh record, a parser that wrongly reset its fields
// before refusing would go unnoticed, because the defaults would compare equal.
template <class Record, class Parse>
Record filled(Parse parse) {
    Record r;
    parse(r, std::string_view(fillerReply()));
    return r;
}

}  // namespace

std::string feedAllParsers(std::string_view data) {
    std::string broken;

    auto gtime = [](classDIAG_GTIME& r, std::string_view d) { return r.SetDataByStr(d); };
    classDIAG_GTIME clock;
    // The clock is primed from seven bytes, not through filled(), which would hand over all 448.
    static_cast<void>(clock.SetDataByStr(std::string_view(fillerReply()).substr(0, 7)));
    feed(broken, "classDIAG_GTIME", clock, data, gtime);

    auto version = [](classDIAG_VERSION& r, std::string_view d) { return r.SetDataByStr(d); };
    feed(broken, "classDIAG_VERSION", filled<classDIAG_VERSION>(version), data, version);

    auto type = [](classDIAG_SIGNTYPE& r, std::string_view d) { return r.SetDataByStr(d); };
    feed(broken, "classDIAG_SIGNTYPE", filled<classDIAG_SIGNTYPE>(type), data, type);

    // The statistics keep what a reply holds and name what it lacks.
    auto stats = [](classDIAG_STATS& r, std::string_view d) { return r.SetDataByStr(d); };
    // feed() is not used because its rule is too strict here: a refused reply may change this
    // record as long as Partial() reports something missing. The broken.empty() test repeats the
    // early exit that feed() would have made.
    classDIAG_STATS statsRecord = filled<classDIAG_STATS>(stats);
    const classDIAG_STATS statsBefore = statsRecord;
    if (broken.empty() && !stats(statsRecord, data) && !(statsRecord == statsBefore) &&
        !statsRecord.Partial())
        broken = "classDIAG_STATS changed although it refused the reply and named nothing missing";

    auto page = [](classPAGE_GET_Resp& r, std::string_view d) { return r.GetDataFromString(d); };
    feed(broken, "classPAGE_GET_Resp", filled<classPAGE_GET_Resp>(page), data, page);

    auto poll = [](classPLAY_POLL& r, std::string_view d) { return r.GetDataFromString(d); };
    feed(broken, "classPLAY_POLL", filled<classPLAY_POLL>(poll), data, poll);

    auto desc = [](classPLAY_DESC_READ& r, std::string_view d) { return r.GetDataFromString(d); };
    feed(broken, "classPLAY_DESC_READ", filled<classPLAY_DESC_READ>(desc), data, desc);

    // A record whose count was not set has to survive a call with an index as well.
    feed(broken, "classPLAY_GET_NEXT", classPLAY_GET_NEXT(), data,
         [](classPLAY_GET_NEXT& r, std::string_view d) { return r.GetDataFromString(0, d); });
    classPLAY_GET_NEXT next;
    next.num_entries(2);
    static_cast<void>(next.GetDataFromString(1, fillerReply()));
    // With two entries, 0 and 3 lie just outside the range that counts from 1, while 1 is an entry
    // already filled and 2 one still at its defaults.
    for (std::int16_t entry : {0, 1, 2, 3}) {
        feed(broken, "classPLAY_GET_NEXT", next, data,
             [entry](classPLAY_GET_NEXT& r, std::string_view d) {
                 return r.GetDataFromString(entry, d);
             });
    }

    auto first = [](classDIR_FIRST& r, std::string_view d) { return r.GetDataFromString(d); };
    feed(broken, "classDIR_FIRST", filled<classDIR_FIRST>(first), data, first);
    auto nextDir = [](classDIR_NEXT& r, std::string_view d) { return r.GetDataFromString(d); };
    feed(broken, "classDIR_NEXT", filled<classDIR_NEXT>(nextDir), data, nextDir);

    // Index 1 is tried before a count is set, then again below with two entries and the indexes on
    // both sides of them.
    feed(broken, "classDIR_ALL", classDIR_ALL(), data,
         [](classDIR_ALL& r, std::string_view d) { return r.GetDataFromString(1, d); });
    classDIR_ALL all;
    all.num_entries(2);
    static_cast<void>(all.GetDataFromString(1, fillerReply()));
    for (std::int16_t entry : {0, 1, 2, 3}) {
        feed(broken, "classDIR_ALL", all, data, [entry](classDIR_ALL& r, std::string_view d) {
            return r.GetDataFromString(entry, d);
        });
    }

    // The named-file entry answers true and marks a short reply in CMDFailed.
    auto dirFile = [](classDIR_FILE& r, std::string_view d) {
        // The wrapper turns the CMDFailed convention into the true or false that feed() expects. A
        // short reply sets the flag, which alone would make the record differ, so the old flag is
        // put back before returning false. What feed() then compares is the remaining fields.
        const bool wasFailed = r.CMDFailed();
        static_cast<void>(r.GetDataFromString(d));
        if (!r.CMDFailed()) return true;
        r.CMDFailed(wasFailed);
        return false;
    };
    feed(broken, "classDIR_FILE", filled<classDIR_FILE>(dirFile), data, dirFile);

    auto variable = [](classVARIABLE_READ_Res& r, std::string_view d) {
        return r.GetDataFromString(d);
    };
    feed(broken, "classVARIABLE_READ_Res", filled<classVARIABLE_READ_Res>(variable), data,
         variable);
    auto cell = [](classCELL_READ_Res& r, std::string_view d) { return r.GetDataFromString(d); };
    feed(broken, "classCELL_READ_Res", filled<classCELL_READ_Res>(cell), data, cell);
    auto counter = [](classCOUNTER_READ_Res& r, std::string_view d) {
        return r.GetDataFromString(d);
    };
    feed(broken, "classCOUNTER_READ_Res", filled<classCOUNTER_READ_Res>(counter), data, counter);
    auto block = [](classGRAPHIC_GET_RES& r, std::string_view d) { return r.SetDataByStr(d); };
    feed(broken, "classGRAPHIC_GET_RES", filled<classGRAPHIC_GET_RES>(block), data, block);

    // A loader header read back must frame again without error.
    auto loader = [](FirmwareDLRZ4& r, std::string_view d) {
        // Anything under 11 bytes, the nine-byte header plus the check word, counts as a refusal,
        // and as SetStreamData has already changed the record, feed() reports it. An exception
        // from GetStreamData is not caught here and leaves feedAllParsers.
        if (!r.SetStreamData(d)) return false;
        return r.GetStreamData().size() >= FirmwareDLRZ4::kHeaderSize + 2;
    };
    FirmwareDLRZ4 frame;
    // The frame starts from NewCMD and not from filler, so the record is a proper request before
    // the data arrives.
    frame.NewCMD();
    feed(broken, "FirmwareDLRZ4", frame, data, loader);

    return broken;
}

// Returns starting inputs in the lengths and layouts of several replies. The 33-byte one matches a
// 30-byte directory entry plus a three-byte frame ending, and the last one a 24-byte counter reply
// plus that ending. Literals with inner NULs carry an explicit length, which must be adjusted when
// their bytes change, or the text is cut or read past its end.
std::vector<std::string> parserSeeds() {
    const std::string tail = "\x10\x03\x5A";
    std::vector<std::string> seeds = {
        std::string(7, '\x05'),
        fillerReply().substr(0, 72),
        fillerReply().substr(0, 445),
        fillerReply().substr(0, 33),
        std::string("\x01\x00\x00", 3) + "HELLO" + std::string(1, '\0') + tail,
        std::string("\x01\x00", 2) + "LOGO.BMP" + std::string(5, '\0') +
            std::string("\x40\x9C\x00\x00\x05\x00\xFF\xFF", 8) + tail,
        std::string("\x7E\x01\x06\x00\x00\x00\x00\x00\x00", 9) + "RZ4" + std::string(1, '\0') +
            "\x34\xA7",
        std::string(24, '\x01') + tail,
    };
    return seeds;
}

}  // namespace lumi::test
