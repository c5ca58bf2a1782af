/*
 * Turns a text item back into command bytes or into a line for lists, choosing the form by its
 * text type. Only scrolling text depends on the stored restriction: GetCommandBytes without an
 * argument reads it anew and passes it to the overload that builds the bytes. When scrolling is
 * restricted, the item is rewritten as text at a fixed place with a wait; otherwise its marker
 * fields go out as the characters they hold.
 */
#include "messagemaker/translator/clsMMTextInfo.h"

#include <cmath>
#include <optional>

#include "messagemaker/translator/FieldNumbers.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {

const char kScrollMark = 27;
const std::string kPagedMark = {30, 18};
const std::string kTrailerMark = {30, '2'};

// A whole number with at least `digits` digits, the sign in front ("-008").
std::string padded(long value, int digits) {
    std::string s = std::to_string(std::labs(value));
    if (s.size() < static_cast<size_t>(digits))
        s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

// A scroll field as a place in dots (the field's number times 8); nullopt
// when the field holds no number or the place leaves a 16-bit integer.
std::optional<long> dots(const std::string& field) {
    // The limit falls between 4095, which gives 32760, and 4096, which gives 32768 and is refused.
    auto n = fieldAsInt16(field);
    if (!n) return std::nullopt;
    long v = long{*n} * 8;
    if (v < -32768 || v > 32767) return std::nullopt;
    return v;
}

}  // namespace

long ScrollRestriction::waitMs() const {
    if (!delayFixed) return 3000;
    // The order of the tests matters. Comparisons with a NaN are false, so the negated test
    // catches it, and the cap comes before the cast, which is undefined for a value too large for
    // long. A delay of 2.5 gives 2500; 12 gives 12000 and is cut to 9999, which still fits the
    // four digits written.
    double v = roundHalfEven(fixedDelay * 1000.0);  // stored in seconds
    if (!(v >= 0.0)) return 0;                      // negative (or not a number)
    return v >= 10000.0 ? 9999 : static_cast<long>(v);
}

ScrollRestriction ScrollRestriction::read() {
    ScrollRestriction r;
    r.scrolling = GetRegValue("LumicueLite", "Restriction", "Scrolling", "0") != "0";
    r.delayFixed = GetRegValue("LumicueLite", "Restriction", "Is Delay Fixed", "0") == "1";
    r.fixedDelay = Val(GetRegValue("LumicueLite", "Restriction", "Fixed Delay", "0"));
    return r;
}

std::string clsMMTextInfo::TextToShow() const {
    switch (m_textType) {
        case MM_TEXT_TYPE::Scrolling:
            return "Scrolling text (" + m_scrollRow + "," + m_scrollColumn + ") of length " +
                   m_scrollLength + ". Text= " + m_text;
        case MM_TEXT_TYPE::scrolltrailer:
            return "Scrolling Text Trailer. Text= " + m_text;
        case MM_TEXT_TYPE::Paged:
            return "Paged text with delay= " + m_pagedDelay + ". Text= " + m_text;
        default:
            return "Static Text= " + m_text;
    }
}

std::string clsMMTextInfo::GetCommandBytes() const {
    // The other types ignore the restriction, so they pass a default one and spare the read of the
    // settings.
    if (m_textType != MM_TEXT_TYPE::Scrolling) return GetCommandBytes(ScrollRestriction{});
    return GetCommandBytes(ScrollRestriction::read());
}

std::string clsMMTextInfo::GetCommandBytes(const ScrollRestriction& restriction) const {
    switch (m_textType) {
        case MM_TEXT_TYPE::Scrolling: {
            if (restriction.scrolling) {
                // Row "02", column "10" and text "HI" with no fixed delay give 30, 'X', "016",
                // "080", "HI", 30, 2, 30, 4, "3000". Text parsed inside an open scroll has no row
                // or column and comes out as its text alone.
                auto row = dots(m_scrollRow), column = dots(m_scrollColumn);
                if (!row || !column) return m_text;
                return std::string{30, 'X'} + padded(*row, 3) + padded(*column, 3) + m_text +
                       std::string{30, 2, 30, 4} + padded(restriction.waitMs(), 4);
            }
            // One scroll can be spread over several items, so each writes only the marks its place
            // calls for. AllScroll with "01", "02", "10" and "HI" gives 27, "010210HI", 27.
            std::string out;
            if (m_scrollPlace == MM_SCROLL_PLACE::BeginScroll ||
                m_scrollPlace == MM_SCROLL_PLACE::AllScroll)
                out = kScrollMark + m_scrollRow + m_scrollColumn + m_scrollLength;
            out += m_text;
            if (m_scrollPlace == MM_SCROLL_PLACE::EndScroll ||
                m_scrollPlace == MM_SCROLL_PLACE::AllScroll)
                out += kScrollMark;
            return out;
        }
        case MM_TEXT_TYPE::scrolltrailer:
            return kTrailerMark + m_text + kTrailerMark;
        case MM_TEXT_TYPE::Paged:
            // The usual form would write the mark twice here and add two bytes to what was read.
            if (m_bareOpening && m_text.empty() && m_pagedDelay.empty()) return kPagedMark;
            return kPagedMark + m_pagedDelay + m_text + kPagedMark;
        default:
            return m_text;
    }
}

}  // namespace lumi
