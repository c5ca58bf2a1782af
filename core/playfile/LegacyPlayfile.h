#pragma once

// The legacy binary playfile (PL2): the 11-byte header "PLWREV 1.50", then
// records of 9414 bytes, little-endian, one per frame or part of a frame.
// A last record that is not complete is ignored. Pure parsing: fixed-width
// text fields are handed out raw (length byte first), numbers decoded.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumi {

struct LegacyRecord {
    int16_t frameNumber = 0;
    std::string appearEffect;  // counted text, 21 bytes
    std::string fileName;      // counted text, 121 bytes
    int32_t delay = 0;
    std::string text;             // counted text, 256 bytes; lines split by byte 31
    std::string disappearEffect;  // counted text, 21 bytes
    uint32_t textColor = 0;       // red in the low byte
    uint8_t scrollLine = 0;       // a scrolling text goes to line scrollLine + 1
    uint8_t fontCode = 0;
    std::array<uint8_t, 24> alignment{};  // per line: 0 left, 1 centred, other right
    std::string pictureReference;         // counted text, 80 bytes
};

class LegacyPlayfile {
  public:
    static constexpr size_t kHeaderSize = 11;
    static constexpr size_t kRecordSize = 9414;

    struct ReadResult {
        bool ok = false;
        std::vector<LegacyRecord> records;
        std::string error;
    };

    // Reads at most `maxRecords` whole records. Fails (with a reason) for a
    // wrong header or when no whole record follows it.
    [[nodiscard]] static ReadResult read(std::string_view bytes, size_t maxRecords);
};

}  // namespace lumi
