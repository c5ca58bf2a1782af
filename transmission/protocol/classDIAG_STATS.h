/*
 * Holds one decoded statistics reply as a flat set of typed fields, together with a list of the
 * fields that the reply did not supply. A caller hands the data bytes to SetDataByStr, checks its
 * result, and then reads the fields; when the result is false, Partial and MissingFields help tell
 * a reply that was read in part from one that was turned away. The field values and the list
 * describe the same decoding step, so they belong together when a record is kept, copied or
 * compared.
 */
#pragma once

// Full statistics of a display (reply of CMD 0 FNC 21), up to 445 data bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "transmission/protocol/RecordField.h"

namespace lumi {

// A record may be filled more than once, but a field the newer reply lacks keeps what it held
// before. After a full reply and then one of 400 bytes, the record therefore mixes fresh values
// with older ones, and only MissingFields tells them apart. Use a new record for each reply where
// stale values would mislead. A false result does not mean that nothing changed: the 400-byte
// reply gives false and still updates the fields it holds.
class classDIAG_STATS {
    // The width of each field limits what it can report. A std::int16_t ends at 32767, which is
    // why a bad-frame count above that is treated as missing, and why 8000h has no absolute value
    // here: read as signed it is -32768, and 32768 does not fit. The message counters appear
    // twice, as 16-bit msgrec and msgtr fields and as 32-bit umsgrec and umsgtr fields; a count
    // such as 40000 fits only the 32-bit ones.
    LUMI_RECORD_FIELD(std::string, appl_name)
    LUMI_RECORD_FIELD(std::int16_t, numberbadframes)
    LUMI_RECORD_FIELD(std::int16_t, resets_noinit)
    LUMI_RECORD_FIELD(std::string, cur_datetime)
    LUMI_RECORD_FIELD(std::int16_t, sign_type)
    LUMI_RECORD_FIELD(std::int16_t, module_type)
    LUMI_RECORD_FIELD(std::int16_t, modules_wide)
    LUMI_RECORD_FIELD(std::int16_t, modules_high)
    LUMI_RECORD_FIELD(std::int16_t, scan_enabled)
    LUMI_RECORD_FIELD(std::int16_t, dst_enabled)
    LUMI_RECORD_FIELD(std::int16_t, dst_status)
    LUMI_RECORD_FIELD(std::int16_t, def_enabled)
    LUMI_RECORD_FIELD(std::int16_t, def_loaded)
    LUMI_RECORD_FIELD(std::int16_t, node_address)
    LUMI_RECORD_FIELD(std::string, group_addresses)
    LUMI_RECORD_FIELD(std::string, GROUP_MASTERS)
    LUMI_RECORD_FIELD(std::int16_t, pixels_wide)
    LUMI_RECORD_FIELD(std::int16_t, pixels_high)
    LUMI_RECORD_FIELD(std::int16_t, totpixels_wide)
    LUMI_RECORD_FIELD(std::int16_t, totpixels_high)
    LUMI_RECORD_FIELD(std::int16_t, mem_pages)
    LUMI_RECORD_FIELD(std::int16_t, totframes)
    LUMI_RECORD_FIELD(std::int16_t, totplay_entries)
    LUMI_RECORD_FIELD(std::int16_t, framesize)
    LUMI_RECORD_FIELD(std::int16_t, switch1)
    LUMI_RECORD_FIELD(std::int16_t, switch2)
    LUMI_RECORD_FIELD(std::int16_t, switch3)
    LUMI_RECORD_FIELD(std::int16_t, switch4)
    LUMI_RECORD_FIELD(std::int16_t, switch5)
    LUMI_RECORD_FIELD(std::int16_t, soft_enabled)
    LUMI_RECORD_FIELD(std::int16_t, softswitch1)
    LUMI_RECORD_FIELD(std::int16_t, softswitch2)
    LUMI_RECORD_FIELD(std::int16_t, softswitch3)
    LUMI_RECORD_FIELD(std::int16_t, softswitch4)
    LUMI_RECORD_FIELD(std::int16_t, softswitch5)
    LUMI_RECORD_FIELD(std::int16_t, master_slave)
    LUMI_RECORD_FIELD(std::int16_t, ismaster)
    LUMI_RECORD_FIELD(std::int16_t, isslave)
    LUMI_RECORD_FIELD(std::int16_t, slaveswide)
    LUMI_RECORD_FIELD(std::int16_t, slaveshigh)
    LUMI_RECORD_FIELD(std::int16_t, masteraddress)
    LUMI_RECORD_FIELD(std::int16_t, myx)
    LUMI_RECORD_FIELD(std::int16_t, myendx)
    LUMI_RECORD_FIELD(std::int16_t, myy)
    LUMI_RECORD_FIELD(std::int16_t, myendy)
    LUMI_RECORD_FIELD(std::int16_t, myscroll_delay)
    LUMI_RECORD_FIELD(std::int16_t, modemsign)
    LUMI_RECORD_FIELD(std::string, initstring)
    LUMI_RECORD_FIELD(std::int16_t, autodim_enabled)
    LUMI_RECORD_FIELD(std::int16_t, dimlevel)
    LUMI_RECORD_FIELD(std::int16_t, dim_lowrange)
    LUMI_RECORD_FIELD(std::int16_t, dim_highrange)
    LUMI_RECORD_FIELD(std::int16_t, tempf)
    LUMI_RECORD_FIELD(std::int16_t, tempc)
    LUMI_RECORD_FIELD(std::int16_t, temp_adjust)
    LUMI_RECORD_FIELD(std::int16_t, dimsched_default)
    LUMI_RECORD_FIELD(std::int16_t, dimsched_periods)
    LUMI_RECORD_FIELD(std::string, dimschedule)
    LUMI_RECORD_FIELD(std::int16_t, current_fontwidth)
    LUMI_RECORD_FIELD(std::int16_t, current_fontheight)
    LUMI_RECORD_FIELD(std::int16_t, font2432loaded)
    LUMI_RECORD_FIELD(std::int16_t, customfonts_loaded)
    LUMI_RECORD_FIELD(std::int16_t, running)
    LUMI_RECORD_FIELD(std::int16_t, autoplay)
    LUMI_RECORD_FIELD(std::int16_t, playing)
    LUMI_RECORD_FIELD(std::int16_t, scrolling)
    LUMI_RECORD_FIELD(std::int16_t, scrollspeed)
    LUMI_RECORD_FIELD(std::int16_t, indelay)
    LUMI_RECORD_FIELD(std::int32_t, delay)
    LUMI_RECORD_FIELD(std::int16_t, blinkenabled)
    LUMI_RECORD_FIELD(std::int16_t, blinkrate)
    LUMI_RECORD_FIELD(std::int16_t, numberframesloaded)
    LUMI_RECORD_FIELD(std::int16_t, numberplayentries)
    LUMI_RECORD_FIELD(std::int16_t, currentplayentrynum)
    LUMI_RECORD_FIELD(std::string, currentplayentry)
    LUMI_RECORD_FIELD(std::string, datetimelastload)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_notme)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_me)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_nakbadcrc)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_nakbadcmdfnc)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_nakbadsize)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_acked)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_respokcmd)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_respdata)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_duplicate)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_enq)
    LUMI_RECORD_FIELD(std::int16_t, msgrec_timeout)
    LUMI_RECORD_FIELD(std::int16_t, msgtr)
    LUMI_RECORD_FIELD(std::int16_t, msgtr_naked)
    LUMI_RECORD_FIELD(std::int16_t, msgtr_acked)
    LUMI_RECORD_FIELD(std::int16_t, msgtr_retried)
    LUMI_RECORD_FIELD(std::int16_t, msgtr_timeout)
    LUMI_RECORD_FIELD(std::int16_t, play_enabled)
    LUMI_RECORD_FIELD(std::int16_t, play_loopctr)
    LUMI_RECORD_FIELD(std::int16_t, scr_clear)
    LUMI_RECORD_FIELD(std::int16_t, scr_repeat)
    LUMI_RECORD_FIELD(std::int16_t, default_loaded)
    LUMI_RECORD_FIELD(std::int16_t, default_enabled)
    LUMI_RECORD_FIELD(std::string, loader_rev)
    LUMI_RECORD_FIELD(std::string, DateTimeLastVarUD)
    LUMI_RECORD_FIELD(std::string, serial_num)
    LUMI_RECORD_FIELD(std::int16_t, play_counter)
    LUMI_RECORD_FIELD(std::int16_t, autotext)
    LUMI_RECORD_FIELD(std::int16_t, Q7Board)
    LUMI_RECORD_FIELD(std::string, display_name)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_notme)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_me)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_nakbadcrc)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_nakbadcmdfnc)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_nakbadsize)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_acked)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_respokcmd)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_respdata)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_duplicate)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_enq)
    LUMI_RECORD_FIELD(std::int32_t, umsgrec_timeout)
    LUMI_RECORD_FIELD(std::int32_t, umsgtr)
    LUMI_RECORD_FIELD(std::int32_t, umsgtr_naked)
    LUMI_RECORD_FIELD(std::int32_t, umsgtr_acked)
    LUMI_RECORD_FIELD(std::int32_t, umsgtr_retried)
    LUMI_RECORD_FIELD(std::int32_t, umsgtr_timeout)

  public:
    // Takes the reply's data bytes without the frame's closing three bytes.
    // Fewer than 353 bytes: false, the record unchanged. Otherwise every field
    // the reply holds is read (the fields from offset 355 in steps, each only
    // when the reply reaches it); a field it lacks (a reply of 353 or 354, or
    // of 373 to 412 bytes) or holds out of range (an abs field of 8000h, a
    // bad-frame count above 32767) keeps its value and is named in
    // MissingFields(), and the result is false.
    [[nodiscard]] bool SetDataByStr(std::string_view sSetStr);
    // The fields the last SetDataByStr could not read; empty when it read all.
    const std::vector<std::string>& MissingFields() const { return missing_; }
    // Derived from the list rather than stored, so it cannot disagree with MissingFields. False
    // alone does not prove that a reply was read: a newly made record has an empty list too, and a
    // reply under 353 bytes leaves it that way. Check the result of SetDataByStr first.
    bool Partial() const { return !missing_.empty(); }

    // Compares member by member, the list of missing fields included. Two records with equal field
    // values are still unequal when one was read in full and the other lacks a field that happens
    // to hold the same value. The order of the names in the list counts as well.
    bool operator==(const classDIAG_STATS&) const = default;

  private:
    // MissingFields hands out a reference to this list, not a copy, so a caller that needs the
    // names after the record is filled again or destroyed must copy them first.
    std::vector<std::string> missing_;
};

}  // namespace lumi
