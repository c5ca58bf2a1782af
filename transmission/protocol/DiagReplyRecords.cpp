// The type and statistics replies of CMD 0.

#include <cstdlib>

#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi {

// Fills a copy and puts it in place at the end, so an exception in the middle of the parse leaves
// the record as it was. The 20 bytes demanded cover the numbers up to offset 9 and part of the
// description.
bool classDIAG_SIGNTYPE::SetDataByStr(std::string_view InfoStr) {
    if (InfoStr.size() < 20) return false;
    classDIAG_SIGNTYPE c = *this;
    wire::Reader r(InfoStr);
    c.signtype_ = r.byte(0);
    c.pix_width_ = r.int16(1);
    c.pix_height_ = r.int16(3);
    // The switches arrive in descending order: switch n is at offset 10 - n, so switch 3 is at 7.
    c.sw_5_ = r.byte(5);
    c.sw_4_ = r.byte(6);
    c.sw_3_ = r.byte(7);
    c.sw_2_ = r.byte(8);
    c.sw_1_ = r.byte(9);
    c.app_desc_ = r.raw(10, 16);

    // From here on the parse stops at the first number whose bytes are missing.
    auto byte = [&r](std::size_t offset, std::int16_t& field) {
        // A false result leaves the field alone and ends the && chain below, so no later field is
        // read either. A reply of 44 bytes sets the hour and minute at 42 and 43 and stops at the
        // second.
        if (!r.has(offset, 1)) return false;
        field = r.byte(offset);
        return true;
    };
    auto absLong = [&r](std::size_t offset, std::int32_t& field) {
        if (!r.has(offset, 2)) return false;
        // Widened before the absolute value is taken, so that 8000h, or -32768, becomes 32768,
        // which a 16-bit field could not hold.
        field = std::abs(static_cast<std::int32_t>(r.int16(offset)));
        return true;
    };
    // Returns true whatever it reads, so a text does not end the chain; the next number does. The
    // assignment to bad_frames_ in the chain yields true through its comma expression, so a value
    // of 0 does not end it.
    auto text = [&r](std::size_t offset, std::size_t width, std::string& field) {
        field = r.raw(offset, width);
        return true;
    };
    (void)(byte(26, c.mem_banks_) && byte(27, c.node_add_) && text(28, 10, c.groups_) &&
           absLong(38, c.tot_frames_) && absLong(40, c.tot_plays_) && byte(42, c.hour_) &&
           byte(43, c.min_) && byte(44, c.sec_) && byte(45, c.mon_) && byte(46, c.mday_) &&
           byte(47, c.year_) && byte(48, c.wday_) && r.has(49, 2) &&
           (c.bad_frames_ = r.int16(49), true) && byte(51, c.autodim_set_) &&
           byte(52, c.cur_level_) && byte(53, c.broadcast_master_) &&
           text(54, 10, c.GROUP_MASTERS_) && byte(64, c.LastVarHour_) && byte(65, c.LastVarMin_) &&
           byte(66, c.LastVarSec_) && byte(67, c.LastVarMon_) && byte(68, c.LastVarMDay_) &&
           byte(69, c.LastVarYear_) && byte(70, c.LastVarWDay_) && text(71, 1, c.BoardType_));
    *this = std::move(c);
    // A reply that ended early still counts as read; the numbers it lacked keep their former
    // values.
    return true;
}

namespace {

// A signed count kept as its absolute value; 8000h has none in 16 bits.
std::int16_t absInteger(wire::Reader& r, std::size_t offset, bool& ok) {
    const std::int16_t v = r.int16(offset);
    if (v == INT16_MIN) {
        // The flag is only ever cleared here, so the caller has to start it as true and must
        // ignore the 0 when it comes back false.
        ok = false;
        return 0;
    }
    return static_cast<std::int16_t>(v < 0 ? -v : v);
}

}  // namespace

// False has two meanings. Below 353 bytes nothing is touched, not even missing_; otherwise every
// field that could be read is set, and missing_ names the rest. A reply of exactly 353 bytes fills
// the fields up to offset 352 and fails for default_loaded and default_enabled.
bool classDIAG_STATS::SetDataByStr(std::string_view sSetStr) {
    if (sSetStr.size() < 353) return false;
    // A reference, not a copy as in classDIAG_SIGNTYPE: fields are written straight into the
    // record and stay written when the result is false.
    classDIAG_STATS& c = *this;
    wire::Reader r(sSetStr);
    // Names left from an earlier reply would make this one fail at the final test.
    missing_.clear();
    // A field the reply does not hold, or holds out of range, keeps its value
    // and is named as missing; every other field is read.
    auto lacks = [&](std::size_t offset, std::size_t count, const char* name) {
        // Testing and recording are one step, so calling this twice for the same absent field
        // would name it twice.
        if (r.has(offset, count)) return false;
        missing_.emplace_back(name);
        return true;
    };
    auto byteAt = [&](std::int16_t& f, std::size_t offset, const char* name) {
        if (!lacks(offset, 1, name)) f = r.byte(offset);
    };
    auto int16At = [&](std::int16_t& f, std::size_t offset, const char* name) {
        if (!lacks(offset, 2, name)) f = r.int16(offset);
    };
    // FFh FFh is -1 and is stored as 1. A field is named once, either for absent bytes or for
    // 8000h, and keeps its old value in both cases.
    auto absAt = [&](std::int16_t& f, std::size_t offset, const char* name) {
        if (lacks(offset, 2, name)) return;
        bool inRange = true;
        const std::int16_t v = absInteger(r, offset, inRange);
        if (inRange)
            f = v;
        else
            missing_.emplace_back(name);
    };

    c.appl_name_ = r.cut(0, 16);
    // Values above 32767 are rejected here, not folded to their absolute value: 8001h is named as
    // missing, while absAt would store it as 32767.
    if (r.uint16(16) > 32767)
        missing_.emplace_back("numberbadframes");
    else
        c.numberbadframes_ = static_cast<std::int16_t>(r.uint16(16));
    int16At(c.resets_noinit_, 18, "resets_noinit");
    c.cur_datetime_ = r.raw(20, 6);
    byteAt(c.sign_type_, 26, "sign_type");
    byteAt(c.module_type_, 27, "module_type");
    byteAt(c.modules_wide_, 28, "modules_wide");
    byteAt(c.modules_high_, 29, "modules_high");
    byteAt(c.scan_enabled_, 30, "scan_enabled");
    byteAt(c.dst_enabled_, 31, "dst_enabled");
    byteAt(c.dst_status_, 32, "dst_status");
    byteAt(c.def_enabled_, 33, "def_enabled");
    byteAt(c.def_loaded_, 34, "def_loaded");
    byteAt(c.node_address_, 35, "node_address");
    c.group_addresses_ = r.cut(36, 10);
    // Eleven bytes wide here, against ten in the type reply.
    c.GROUP_MASTERS_ = r.cut(46, 11);
    int16At(c.pixels_wide_, 57, "pixels_wide");
    int16At(c.pixels_high_, 59, "pixels_high");
    int16At(c.totpixels_wide_, 61, "totpixels_wide");
    int16At(c.totpixels_high_, 63, "totpixels_high");
    int16At(c.mem_pages_, 65, "mem_pages");
    absAt(c.totframes_, 67, "totframes");
    absAt(c.totplay_entries_, 69, "totplay_entries");
    int16At(c.framesize_, 71, "framesize");
    byteAt(c.switch1_, 73, "switch1");
    byteAt(c.switch2_, 74, "switch2");
    byteAt(c.switch3_, 75, "switch3");
    byteAt(c.switch4_, 76, "switch4");
    byteAt(c.switch5_, 77, "switch5");
    byteAt(c.soft_enabled_, 78, "soft_enabled");
    byteAt(c.softswitch1_, 79, "softswitch1");
    byteAt(c.softswitch2_, 80, "softswitch2");
    byteAt(c.softswitch3_, 81, "softswitch3");
    byteAt(c.softswitch4_, 82, "softswitch4");
    byteAt(c.softswitch5_, 83, "softswitch5");
    byteAt(c.master_slave_, 84, "master_slave");
    byteAt(c.ismaster_, 85, "ismaster");
    byteAt(c.isslave_, 86, "isslave");
    byteAt(c.slaveswide_, 87, "slaveswide");
    byteAt(c.slaveshigh_, 88, "slaveshigh");
    byteAt(c.masteraddress_, 89, "masteraddress");
    // Start and end of one axis come together, x before y, so the order is not that of two corner
    // points.
    int16At(c.myx_, 90, "myx");
    int16At(c.myendx_, 92, "myendx");
    int16At(c.myy_, 94, "myy");
    int16At(c.myendy_, 96, "myendy");
    int16At(c.myscroll_delay_, 98, "myscroll_delay");
    byteAt(c.modemsign_, 100, "modemsign");
    // The text occupies its full 100 bytes, which puts the next field at 201 however short the
    // string is.
    c.initstring_ = r.cut(101, 100);
    byteAt(c.autodim_enabled_, 201, "autodim_enabled");
    byteAt(c.dimlevel_, 202, "dimlevel");
    byteAt(c.dim_lowrange_, 203, "dim_lowrange");
    byteAt(c.dim_highrange_, 204, "dim_highrange");
    int16At(c.tempf_, 205, "tempf");
    int16At(c.tempc_, 207, "tempc");
    int16At(c.temp_adjust_, 209, "temp_adjust");
    byteAt(c.dimsched_default_, 211, "dimsched_default");
    byteAt(c.dimsched_periods_, 212, "dimsched_periods");
    c.dimschedule_ = r.raw(213, 55);
    byteAt(c.current_fontwidth_, 268, "current_fontwidth");
    byteAt(c.current_fontheight_, 269, "current_fontheight");
    byteAt(c.font2432loaded_, 270, "font2432loaded");
    byteAt(c.customfonts_loaded_, 271, "customfonts_loaded");
    byteAt(c.running_, 272, "running");
    byteAt(c.autoplay_, 273, "autoplay");
    byteAt(c.playing_, 274, "playing");
    byteAt(c.scrolling_, 275, "scrolling");
    byteAt(c.scrollspeed_, 276, "scrollspeed");
    byteAt(c.indelay_, 277, "indelay");
    // The one four-byte number in this reply, so it calls lacks directly and has no helper of its
    // own.
    if (!lacks(278, 4, "delay")) c.delay_ = r.int32(278);
    byteAt(c.blinkenabled_, 282, "blinkenabled");
    byteAt(c.blinkrate_, 283, "blinkrate");
    absAt(c.numberframesloaded_, 284, "numberframesloaded");
    absAt(c.numberplayentries_, 286, "numberplayentries");
    int16At(c.currentplayentrynum_, 288, "currentplayentrynum");
    c.currentplayentry_ = r.cut(290, 21);
    c.datetimelastload_ = r.raw(311, 6);

    // Link counters: each pair of bytes both signed and unsigned.
    struct Counter {
        // Pointers to members let one table row name both fields that a counter fills.
        std::int16_t classDIAG_STATS::*signedField;
        std::int32_t classDIAG_STATS::*unsignedField;
        const char* name;
    };
    // The row order is the wire order: row i, counted from 0, is read at 317 + 2 * i. The 16 rows
    // end at 348, just before play_enabled at 349, so adding, removing or moving a row shifts the
    // counters after it.
    static constexpr Counter counters[] = {
        {&classDIAG_STATS::msgrec_notme_, &classDIAG_STATS::umsgrec_notme_, "msgrec_notme"},
        {&classDIAG_STATS::msgrec_me_, &classDIAG_STATS::umsgrec_me_, "msgrec_me"},
        {&classDIAG_STATS::msgrec_nakbadcrc_, &classDIAG_STATS::umsgrec_nakbadcrc_,
         "msgrec_nakbadcrc"},
        {&classDIAG_STATS::msgrec_nakbadcmdfnc_, &classDIAG_STATS::umsgrec_nakbadcmdfnc_,
         "msgrec_nakbadcmdfnc"},
        {&classDIAG_STATS::msgrec_nakbadsize_, &classDIAG_STATS::umsgrec_nakbadsize_,
         "msgrec_nakbadsize"},
        {&classDIAG_STATS::msgrec_acked_, &classDIAG_STATS::umsgrec_acked_, "msgrec_acked"},
        {&classDIAG_STATS::msgrec_respokcmd_, &classDIAG_STATS::umsgrec_respokcmd_,
         "msgrec_respokcmd"},
        {&classDIAG_STATS::msgrec_respdata_, &classDIAG_STATS::umsgrec_respdata_,
         "msgrec_respdata"},
        {&classDIAG_STATS::msgrec_duplicate_, &classDIAG_STATS::umsgrec_duplicate_,
         "msgrec_duplicate"},
        {&classDIAG_STATS::msgrec_enq_, &classDIAG_STATS::umsgrec_enq_, "msgrec_enq"},
        {&classDIAG_STATS::msgrec_timeout_, &classDIAG_STATS::umsgrec_timeout_, "msgrec_timeout"},
        {&classDIAG_STATS::msgtr_, &classDIAG_STATS::umsgtr_, "msgtr"},
        {&classDIAG_STATS::msgtr_naked_, &classDIAG_STATS::umsgtr_naked_, "msgtr_naked"},
        {&classDIAG_STATS::msgtr_acked_, &classDIAG_STATS::umsgtr_acked_, "msgtr_acked"},
        {&classDIAG_STATS::msgtr_retried_, &classDIAG_STATS::umsgtr_retried_, "msgtr_retried"},
        {&classDIAG_STATS::msgtr_timeout_, &classDIAG_STATS::umsgtr_timeout_, "msgtr_timeout"},
    };
    std::size_t offset = 317;
    for (const Counter& counter : counters) {
        if (!lacks(offset, 2, counter.name)) {
            // FFh FFh is stored as -1 in the signed field and as 65535 in the unsigned one, which
            // stays usable for counts above 32767.
            c.*counter.signedField = r.int16(offset);
            c.*counter.unsignedField = r.uint16(offset);
        }
        // Advances even when a counter was lacking, to keep the later rows on their own bytes.
        offset += 2;
    }

    byteAt(c.play_enabled_, 349, "play_enabled");
    byteAt(c.play_loopctr_, 350, "play_loopctr");
    byteAt(c.scr_clear_, 351, "scr_clear");
    byteAt(c.scr_repeat_, 352, "scr_repeat");
    byteAt(c.default_loaded_, 353, "default_loaded");
    byteAt(c.default_enabled_, 354, "default_enabled");

    const std::size_t len = sSetStr.size();
    // The blocks from here on are optional: a reply too short for one keeps the old values and
    // names nothing. Each test asks for two bytes past the start of its block, such as 357 for the
    // block at 355.
    if (len > 356) c.loader_rev_ = r.cut(355, 16);
    if (len > 372) {
        c.DateTimeLastVarUD_ = r.cut(371, 6);
        c.serial_num_ = r.cut(377, 32);
        // Once the reply is longer than 372 bytes these three numbers are required. A reply of 400
        // bytes names all three as missing, and any length from 373 to 412 returns false because
        // Q7Board is at 412.
        absAt(c.play_counter_, 409, "play_counter");
        byteAt(c.autotext_, 411, "autotext");
        byteAt(c.Q7Board_, 412, "Q7Board");
    }
    if (len > 414) c.display_name_ = r.cut(413, 32);

    return missing_.empty();
}

}  // namespace lumi
