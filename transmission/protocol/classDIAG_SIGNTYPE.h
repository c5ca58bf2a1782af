#pragma once

// Type and size of a display (reply of CMD 0 FNC 2), 72 data bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

class classDIAG_SIGNTYPE {
    LUMI_RECORD_FIELD(std::int16_t, signtype)
    LUMI_RECORD_FIELD(std::int16_t, pix_width)
    LUMI_RECORD_FIELD(std::int16_t, pix_height)
    LUMI_RECORD_FIELD(std::int16_t, sw_5)
    LUMI_RECORD_FIELD(std::int16_t, sw_4)
    LUMI_RECORD_FIELD(std::int16_t, sw_3)
    LUMI_RECORD_FIELD(std::int16_t, sw_2)
    LUMI_RECORD_FIELD(std::int16_t, sw_1)
    LUMI_RECORD_FIELD(std::string, app_desc)
    LUMI_RECORD_FIELD(std::int16_t, mem_banks)
    LUMI_RECORD_FIELD(std::int16_t, node_add)
    LUMI_RECORD_FIELD(std::string, groups)
    LUMI_RECORD_FIELD(std::int32_t, tot_frames)
    LUMI_RECORD_FIELD(std::int32_t, tot_plays)
    LUMI_RECORD_FIELD(std::int16_t, hour)
    LUMI_RECORD_FIELD(std::int16_t, min)
    LUMI_RECORD_FIELD(std::int16_t, sec)
    LUMI_RECORD_FIELD(std::int16_t, mday)
    LUMI_RECORD_FIELD(std::int16_t, mon)
    LUMI_RECORD_FIELD(std::int16_t, year)
    LUMI_RECORD_FIELD(std::int16_t, wday)
    LUMI_RECORD_FIELD(std::int16_t, bad_frames)
    LUMI_RECORD_FIELD(std::int16_t, autodim_set)
    LUMI_RECORD_FIELD(std::int16_t, cur_level)
    LUMI_RECORD_FIELD(std::int16_t, broadcast_master)
    LUMI_RECORD_FIELD(std::string, GROUP_MASTERS)
    LUMI_RECORD_FIELD(std::int16_t, LastVarHour)
    LUMI_RECORD_FIELD(std::int16_t, LastVarMin)
    LUMI_RECORD_FIELD(std::int16_t, LastVarSec)
    LUMI_RECORD_FIELD(std::int16_t, LastVarMon)
    LUMI_RECORD_FIELD(std::int16_t, LastVarMDay)
    LUMI_RECORD_FIELD(std::int16_t, LastVarYear)
    LUMI_RECORD_FIELD(std::int16_t, LastVarWDay)
    LUMI_RECORD_FIELD(std::string, BoardType)

  public:
    // Takes the 72 characters from the reply frame's tenth byte on. Fewer than
    // 20 leave the record unchanged and give false. Otherwise the fields are
    // read in wire order up to the first number whose bytes are missing; the
    // later fields keep their values and the result is true.
    [[nodiscard]] bool SetDataByStr(std::string_view InfoStr);

    bool operator==(const classDIAG_SIGNTYPE&) const = default;
};

}  // namespace lumi
