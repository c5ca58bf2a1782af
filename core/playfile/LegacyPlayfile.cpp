/*
 * Cuts the bytes of a legacy playfile into records by fixed offsets. The header is compared first,
 * then the number of whole records, limited by the caller, sets how many are decoded. Bytes
 * between the fields read here are skipped, and a failure returns a reason with no records.
 */
#include "core/playfile/LegacyPlayfile.h"

#include <algorithm>

namespace lumi {

namespace {

constexpr std::string_view kHeader = "PLWREV 1.50";

// Each byte is widened to unsigned before its shift, so a top byte of 128 or more never shifts
// into a sign bit. Bytes 16, 39, 0, 0 give 10000.
int32_t le32(const unsigned char* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

int16_t le16(const unsigned char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

}  // namespace

LegacyPlayfile::ReadResult LegacyPlayfile::read(std::string_view bytes, size_t maxRecords) {
    ReadResult result;
    if (bytes.size() < kHeaderSize || bytes.substr(0, kHeaderSize) != kHeader) {
        result.error = "not a legacy playfile (the header is not \"PLWREV 1.50\")";
        return result;
    }
    // The size check above keeps this subtraction from wrapping. 18939 bytes less the header are
    // 18928, which is 2 whole records and 100 bytes left over.
    const size_t whole = (bytes.size() - kHeaderSize) / kRecordSize;
    const size_t count = std::min(whole, maxRecords);
    if (count == 0) {
        result.error = "the legacy playfile holds no complete record";
        return result;
    }
    result.records.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        const auto* r =
            reinterpret_cast<const unsigned char*>(bytes.data() + kHeaderSize + k * kRecordSize);
        // The width is passed along, so zero bytes inside a field do not end the text.
        auto field = [r](size_t offset, size_t width) {
            return std::string(reinterpret_cast<const char*>(r + offset), width);
        };
        LegacyRecord rec;
        rec.frameNumber = le16(r);
        rec.appearEffect = field(2, 21);
        rec.fileName = field(23, 121);
        rec.delay = le32(r + 144);
        rec.text = field(148, 256);
        rec.disappearEffect = field(404, 21);
        rec.textColor = static_cast<uint32_t>(le32(r + 458));
        rec.scrollLine = r[467];
        rec.fontCode = r[468];
        std::copy(r + 516, r + 540, rec.alignment.begin());
        rec.pictureReference = field(540, 80);
        result.records.push_back(std::move(rec));
    }
    result.ok = true;
    return result;
}

}  // namespace lumi
