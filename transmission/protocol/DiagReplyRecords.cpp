// The type and statistics replies of CMD 0.

#include <cstdlib>

#include "transmission/protocol/WireBytes.h"
#include "transmission/protocol/classDIAG_SIGNTYPE.h"
#include "transmission/protocol/classDIAG_STATS.h"

namespace lumi {

bool classDIAG_SIGNTYPE::SetDataByStr(std::string_view InfoStr) {
    if (InfoStr.size() < 20) return false;
    classDIAG_SIGNTYPE c = *this;
    wire::Reader r(InfoStr);
    c.signtype_ = r.byte(0);
    c.pix_width_ = r.int16(1);
    c.pix_height_ = r.int16(3);
    c.sw_5_ = r.byte(5);
    c.sw_4_ = r.byte(6);
    c.sw_3_ = r.byte(7);
    c.sw_2_ = r.byte(8);
    c.sw_1_ = r.byte(9);
    c.app_desc_ = r.raw(10, 16);

    // From here on the parse stops at the first number whose bytes are missing.
    auto byte = [&r](std::size_t offset, std::int16_t& field) {
        if (!r.has(offset, 1)) return false;
        field = r.byte(offset);
        return true;
    };
    auto absLong = [&r](std::size_t offset, std::int32_t& field) {
        if (!r.has(offset, 2)) return false;
        field = std::abs(static_cast<std::int32_t>(r.int16(offset)));
        return true;
    };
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
    return true;
}

namespace {

// A signed count kept as its absolute value; 8000h has none in 16 bits.
std::int16_t absInteger(wire::Reader& r, std::size_t offset, bool& ok) {
    const std::int16_t v = r.int16(offset);
    if (v == INT16_MIN) {
        ok = false;
        return 0;
    }
    return static_cast<std::int16_t>(v < 0 ? -v : v);
}

}  // namespace

bool classDIAG_STATS::SetDataByStr(std::string_view sSetStr) {
    if (sSetStr.size() < 353) return false;
    classDIAG_STATS c = *this;
    wire::Reader r(sSetStr);
    bool ok = true;

    c.appl_name_ = r.cut(0, 16);
    const std::int32_t badFrames = r.uint16(16);
    if (badFrames > 32767) ok = false;
    c.numberbadframes_ = static_cast<std::int16_t>(badFrames & 0x7FFF);
    c.resets_noinit_ = r.int16(18);
    c.cur_datetime_ = r.raw(20, 6);
    c.sign_type_ = r.byte(26);
    c.module_type_ = r.byte(27);
    c.modules_wide_ = r.byte(28);
    c.modules_high_ = r.byte(29);
    c.scan_enabled_ = r.byte(30);
    c.dst_enabled_ = r.byte(31);
    c.dst_status_ = r.byte(32);
    c.def_enabled_ = r.byte(33);
    c.def_loaded_ = r.byte(34);
    c.node_address_ = r.byte(35);
    c.group_addresses_ = r.cut(36, 10);
    c.GROUP_MASTERS_ = r.cut(46, 11);
    c.pixels_wide_ = r.int16(57);
    c.pixels_high_ = r.int16(59);
    c.totpixels_wide_ = r.int16(61);
    c.totpixels_high_ = r.int16(63);
    c.mem_pages_ = r.int16(65);
    c.totframes_ = absInteger(r, 67, ok);
    c.totplay_entries_ = absInteger(r, 69, ok);
    c.framesize_ = r.int16(71);
    c.switch1_ = r.byte(73);
    c.switch2_ = r.byte(74);
    c.switch3_ = r.byte(75);
    c.switch4_ = r.byte(76);
    c.switch5_ = r.byte(77);
    c.soft_enabled_ = r.byte(78);
    c.softswitch1_ = r.byte(79);
    c.softswitch2_ = r.byte(80);
    c.softswitch3_ = r.byte(81);
    c.softswitch4_ = r.byte(82);
    c.softswitch5_ = r.byte(83);
    c.master_slave_ = r.byte(84);
    c.ismaster_ = r.byte(85);
    c.isslave_ = r.byte(86);
    c.slaveswide_ = r.byte(87);
    c.slaveshigh_ = r.byte(88);
    c.masteraddress_ = r.byte(89);
    c.myx_ = r.int16(90);
    c.myendx_ = r.int16(92);
    c.myy_ = r.int16(94);
    c.myendy_ = r.int16(96);
    c.myscroll_delay_ = r.int16(98);
    c.modemsign_ = r.byte(100);
    c.initstring_ = r.cut(101, 100);
    c.autodim_enabled_ = r.byte(201);
    c.dimlevel_ = r.byte(202);
    c.dim_lowrange_ = r.byte(203);
    c.dim_highrange_ = r.byte(204);
    c.tempf_ = r.int16(205);
    c.tempc_ = r.int16(207);
    c.temp_adjust_ = r.int16(209);
    c.dimsched_default_ = r.byte(211);
    c.dimsched_periods_ = r.byte(212);
    c.dimschedule_ = r.raw(213, 55);
    c.current_fontwidth_ = r.byte(268);
    c.current_fontheight_ = r.byte(269);
    c.font2432loaded_ = r.byte(270);
    c.customfonts_loaded_ = r.byte(271);
    c.running_ = r.byte(272);
    c.autoplay_ = r.byte(273);
    c.playing_ = r.byte(274);
    c.scrolling_ = r.byte(275);
    c.scrollspeed_ = r.byte(276);
    c.indelay_ = r.byte(277);
    c.delay_ = r.int32(278);
    c.blinkenabled_ = r.byte(282);
    c.blinkrate_ = r.byte(283);
    c.numberframesloaded_ = absInteger(r, 284, ok);
    c.numberplayentries_ = absInteger(r, 286, ok);
    c.currentplayentrynum_ = r.int16(288);
    c.currentplayentry_ = r.cut(290, 21);
    c.datetimelastload_ = r.raw(311, 6);

    // Link counters: each pair of bytes both signed and unsigned.
    struct Counter {
        std::int16_t classDIAG_STATS::*signedField;
        std::int32_t classDIAG_STATS::*unsignedField;
    };
    static constexpr Counter counters[] = {
        {&classDIAG_STATS::msgrec_notme_, &classDIAG_STATS::umsgrec_notme_},
        {&classDIAG_STATS::msgrec_me_, &classDIAG_STATS::umsgrec_me_},
        {&classDIAG_STATS::msgrec_nakbadcrc_, &classDIAG_STATS::umsgrec_nakbadcrc_},
        {&classDIAG_STATS::msgrec_nakbadcmdfnc_, &classDIAG_STATS::umsgrec_nakbadcmdfnc_},
        {&classDIAG_STATS::msgrec_nakbadsize_, &classDIAG_STATS::umsgrec_nakbadsize_},
        {&classDIAG_STATS::msgrec_acked_, &classDIAG_STATS::umsgrec_acked_},
        {&classDIAG_STATS::msgrec_respokcmd_, &classDIAG_STATS::umsgrec_respokcmd_},
        {&classDIAG_STATS::msgrec_respdata_, &classDIAG_STATS::umsgrec_respdata_},
        {&classDIAG_STATS::msgrec_duplicate_, &classDIAG_STATS::umsgrec_duplicate_},
        {&classDIAG_STATS::msgrec_enq_, &classDIAG_STATS::umsgrec_enq_},
        {&classDIAG_STATS::msgrec_timeout_, &classDIAG_STATS::umsgrec_timeout_},
        {&classDIAG_STATS::msgtr_, &classDIAG_STATS::umsgtr_},
        {&classDIAG_STATS::msgtr_naked_, &classDIAG_STATS::umsgtr_naked_},
        {&classDIAG_STATS::msgtr_acked_, &classDIAG_STATS::umsgtr_acked_},
        {&classDIAG_STATS::msgtr_retried_, &classDIAG_STATS::umsgtr_retried_},
        {&classDIAG_STATS::msgtr_timeout_, &classDIAG_STATS::umsgtr_timeout_},
    };
    std::size_t offset = 317;
    for (const Counter& counter : counters) {
        c.*counter.signedField = r.int16(offset);
        c.*counter.unsignedField = r.uint16(offset);
        offset += 2;
    }

    c.play_enabled_ = r.byte(349);
    c.play_loopctr_ = r.byte(350);
    c.scr_clear_ = r.byte(351);
    c.scr_repeat_ = r.byte(352);
    c.default_loaded_ = r.byte(353);
    c.default_enabled_ = r.byte(354);

    const std::size_t len = sSetStr.size();
    if (len > 356) c.loader_rev_ = r.cut(355, 16);
    if (len > 372) {
        c.DateTimeLastVarUD_ = r.cut(371, 6);
        c.serial_num_ = r.cut(377, 32);
        c.play_counter_ = absInteger(r, 409, ok);
        c.autotext_ = r.byte(411);
        c.Q7Board_ = r.byte(412);
    }
    if (len > 414) c.display_name_ = r.cut(413, 32);

    if (!ok || !r.ok()) return false;
    *this = std::move(c);
    return true;
}

}  // namespace lumi
