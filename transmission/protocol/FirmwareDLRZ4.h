#pragma once

// One frame of the RZ4 loader protocol: flag 7Eh, command, status, length
// (16 bits), address (32 bits), data and a check word, all least significant
// byte first, with no escaping.

#include <cstdint>
#include <string>
#include <string_view>

#include "transmission/protocol/RecordField.h"

namespace lumi {

enum FDL_COMMAND : std::uint8_t {
    FDL_QUERY = 1,
    FDL_RAM_LOADER = 2,
    FDL_RAM_SIZE = 3,
    FDL_FLASH_CODE = 4,
    FDL_RUN_RAM = 5,
    FDL_REBOOT = 6,
    FDL_DEBUG = 7,
    FDL_USER_BLOCK = 8,
};

enum FST_STATUS : std::uint8_t {
    FST_NOT_SET = 0,
    FST_NEED_LOADER = 1,
    FST_HAVE_LOADER = 2,
    FST_LOADER_RUNNING = 3,
    FST_NO_MEMORY = 4,
    FST_REBOOTING = 5,
    FST_ACK = 6,
    FST_NACK = 7,
    FST_SEQ_ERROR = 8,
    FST_RAM_IN_FLASH = 9,
    FST_FRAG_PACKET = 16,
};

class FirmwareDLRZ4 {
    LUMI_RECORD_FIELD(std::uint8_t, Flag)
    LUMI_RECORD_FIELD(std::uint8_t, Command)
    LUMI_RECORD_FIELD(std::uint8_t, Status)
    LUMI_RECORD_FIELD(std::int32_t, Length)  // data bytes; 16 bits on the wire
    LUMI_RECORD_FIELD(double, Address)       // a whole number; 32 bits on the wire
    LUMI_RECORD_FIELD(std::string, Data)

  public:
    static constexpr std::size_t kHeaderSize = 9;
    static constexpr std::uint8_t kFlag = 0x7E;

    // Flag 7Eh, everything else 0 or empty.
    void NewCMD();
    // Flag, Command, Status, Address 0 and Data empty; Length is kept.
    void ClearCMD();

    // The nine header bytes from the fields, then Data, then the check word of
    // all of them (low byte first). Throws VbError(6) when Address is not a
    // number from 0 to 4294967295.
    std::string GetStreamData() const;

    // Takes the header of a received frame: Flag, Command, Status, Length
    // (0..65535) and Address (0..4294967295) from its first nine bytes. Data is
    // not taken. Fewer than nine bytes leave the record unchanged and give
    // false.
    bool SetStreamData(std::string_view sData);

    bool operator==(const FirmwareDLRZ4&) const = default;
};

}  // namespace lumi
