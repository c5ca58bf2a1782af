/*
 * Collects log lines in the order they are added and renders them as plain or rich text.
 */
#include "dialogs/transmit/TransmitView.h"

namespace lumi {

void TransmitLog::add(std::string text, std::int32_t colour, bool bold) {
    lines_.push_back(Line{std::move(text), colour, bold});
}

std::string TransmitLog::plainText() const {
    std::string out;
    for (const auto& l : lines_) out += "> " + l.text + "\r\n";
    return out;
}

RichText TransmitLog::richText() const {
    RichText r;
    r.fontName = "Tahoma";
    r.fontSizeHalfPoints = 16;
    for (const auto& l : lines_) {
        const std::string line = l.text + "\r\n";
        r.text += line;
        // One colour per byte of the line, line break included, keeps colors as long as text: "OK"
        // adds four entries.
        r.colors.insert(r.colors.end(), line.size(), static_cast<RtfColor>(l.colour));
        r.alignments.push_back(RtfAlign::Left);
    }
    return r;
}

}  // namespace lumi
