/*
 * Joins a bitmap item's stored fields into command bytes between two identical markers, and reads
 * its size from the length fields.
 */
#include "messagemaker/translator/clsMMBMPInfo.h"

#include "messagemaker/translator/FieldNumbers.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"

namespace lumi {

std::string clsMMBMPInfo::GetCommandBytes() const {
    if (m_displayMethod == MM_BMP_DispMethod::Scroll) {
        // Two characters, byte 30 then '9', not thirty nines.
        const std::string mark = {30, '9'};
        return mark + m_scrollWidth + m_bitmapFile + mark;
    }
    // Any method but Scroll lands here, the initial 0 included.
    const std::string mark = {30, 'Y'};
    return mark + m_fromX + m_fromY + m_toX + m_toY + m_lengthX + m_lengthY + m_bitmapFile + mark;
}

std::optional<int16_t> clsMMBMPInfo::GetWidth() const { return fieldAsInt16(m_lengthX); }

std::optional<int16_t> clsMMBMPInfo::GetHeight() const { return fieldAsInt16(m_lengthY); }

}  // namespace lumi
