// Coded text lines and the text frame files built from them.

#include <cmath>
#include <cstdlib>

#include "converter/ConverterFiles.h"
#include "converter/classMasterRoutines.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Rtf.h"
#include "platform/Text.h"

namespace lumi {

using conv::formatDigits;

namespace {

// Opens the position field of a scroll and is written once more to close it.
constexpr char kEsc = 27;
// Followed by the code of the font that holds from there on.
constexpr char kFont = 28;
// Starts a longer command, and the byte after it has a meaning of its own: 11 after this code is a
// colour, while 11 alone is kBlink.
constexpr char kCode = 30;
// Written at most once per encoded line, before the line's first character.
constexpr char kMerge = 31;
constexpr char kBlink = 11;
// Written once before the text and once after it, in still and scrolling lines alike.
constexpr char kInverse = 17;

// The encoder writes this code both before and after a still text. Left shares the final return
// with any value the switch does not know.
char alignCode(RtfAlign a) {
    switch (a) {
        case RtfAlign::Right:
            return 22;
        case RtfAlign::Center:
            return 15;
        case RtfAlign::Left:
            break;
    }
    return 21;
}

// Takes numbers so that a zero byte can be part of the result: {26, 0} gives a string of length 2,
// where a C string would end at the zero.
std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes) s += static_cast<char>(c);
    return s;
}

}  // namespace

// One digit for the built-in fonts, with some numbers sharing a code. Font 12 adds the two-digit
// number it was given in the play order, so custom font "07" gives "307". Numbers not listed fall
// back to "0".
std::string classMasterRoutines::fontCode(int16_t fontNum, const std::string& custom) const {
    switch (fontNum) {
        case 2:
            return "7";
        case 3:
        case 4:
            return "2";
        case 5:
            return "8";
        case 6:
        case 7:
            return "1";
        case 8:
        case 9:
            return "4";
        case 10:
        case 11:
            return "5";
        case 12:
            return "3" + custom;
        default:
            return "0";
    }
}

// Seven colours have fixed codes and black is a special case. The lowest byte of a colour comes
// first in the written form, so on an RZ4 sign 0x204080 becomes kCode and "Z128064032".
std::string classMasterRoutines::colourCode(uint32_t colour, uint32_t inEffect,
                                            bool haveInEffect) const {
    switch (colour) {
        case 0x0000FF:
            return bytes({18});
        case 0x00FF00:
            return bytes({7});
        case 0xFF0000:
            return bytes({kCode, 9});
        case 0x00FFFF:
            return bytes({25});
        case 0xFF00FF:
            return bytes({kCode, 11});
        case 0xFFFF00:
            return bytes({kCode, 14});
        case 0xFFFFFF:
            return bytes({kCode, 15});
        // Black is shown with the code of 0x0000FF, and nothing is written when that colour is
        // already in effect.
        case 0:
            return haveInEffect && inEffect == 0x0000FF ? std::string() : bytes({18});
        default:
            break;
    }
    // Other signs have no code for a free colour. The result is empty, and the text goes on in the
    // colour the display last received.
    if (!IsSignRZ4(converterSettings().signtype)) return {};
    return std::string(1, kCode) + "Z" + formatDigits(colour & 0xFF, 3) +
           formatDigits((colour >> 8) & 0xFF, 3) + formatDigits((colour >> 16) & 0xFF, 3);
}

// Replaces each key word in the text by its command bytes between two FF FF markers, which the
// encoder later uses to tell commands from characters. Text and colours are edited in step so that
// they keep the same length. Returns 0, also for blank text, or 5 after an exception, when the
// text may be only partly converted.
int classMasterRoutines::MarkCommandWords(RichText& rich, bool& found) {
    try {
        RichText kept;
        for (size_t i = 0; i < rich.text.size(); ++i) {
            // Control bytes in the source would act as commands on the display. The cast matters:
            // as signed char, characters above 127 would be negative and be dropped too.
            if (static_cast<unsigned char>(rich.text[i]) < 32) continue;
            kept.text += rich.text[i];
            // Pads missing colours with 0, so that from here on each character has one; the lookup
            // by position below depends on it.
            kept.colors.push_back(i < rich.colors.size() ? rich.colors[i] : 0);
        }
        rich.text = std::move(kept.text);
        rich.colors = std::move(kept.colors);
        if (trim(rich.text).empty()) return 0;
        loadKeyLists();
        // The two lists are read by the same index, key and command bytes side by side. Their
        // order decides which key gets to a piece of text first.
        for (size_t k = 0; k < sortedKeys_.size(); ++k) {
            const std::string& key = sortedKeys_[k];
            if (key.empty()) continue;
            // A key of six letters with a one-byte command becomes five bytes, so six colours are
            // taken out and five put in.
            const std::string marked = "\xFF\xFF" + sortedBytes_[k] + "\xFF\xFF";
            size_t pos = ifind(rich.text, key);
            while (pos != std::string::npos) {
                // Read before the erase below; the whole command takes the colour of the key's
                // first letter.
                const RtfColor colour = rich.colors[pos];
                rich.text.replace(pos, key.size(), marked);
                rich.colors.erase(
                    rich.colors.begin() + static_cast<std::ptrdiff_t>(pos),
                    rich.colors.begin() + static_cast<std::ptrdiff_t>(pos + key.size()));
                rich.colors.insert(rich.colors.begin() + static_cast<std::ptrdiff_t>(pos),
                                   marked.size(), colour);
                found = true;
                // The search goes on behind the replacement, so the key cannot be found again
                // inside its own command bytes.
                pos = ifind(rich.text, key, pos + marked.size());
            }
        }
        return 0;
    } catch (const std::exception&) {
        return 5;
    }
}

// Builds one coded line in the order font, position, attributes, characters, closing codes. iRow
// and Merge also carry results back: a scroll may round the row up, and Merge is cleared once its
// code is written.
std::string classMasterRoutines::ConvertRTFStringIntoCodedString(
    const std::string& sRTFString, int16_t FontNum, bool Scrolling, float& iRow, int16_t iCol,
    int16_t iLength, bool& bFoundCommand, bool Blinking, bool Inverse,
    const std::string& CustomFontName, bool& Merge, const std::string& sExtendedFont,
    const std::u32string& sExtendedFontChars) {
    const auto& cfg = converterSettings();
    RichText rich = parseRtf(sRTFString);
    // Leaves iRow, Merge and bFoundCommand untouched, so callers set them beforehand.
    if (rich.text.empty()) return {};
    // The first alignment counts for the whole line.
    const RtfAlign align = rich.alignments.empty() ? RtfAlign::Left : rich.alignments.front();
    const bool old =
        cfg.AppDesc.find("2.11") != std::string::npos || cfg.settings.SupportOldFirmware();
    const std::string font = fontCode(FontNum, CustomFontName);

    std::string out(1, kFont);
    out += font;
    if (Scrolling) {
        // These signs count rows in cells of 7 pixels, so row 14 is written as "02", and they get
        // the length in any case.
        if (IsSignZephyrlineOrKestrel(cfg.signtype)) {
            out += kEsc + formatDigits(iRow / 7.0, 2) + formatDigits(iCol, 2) +
                   formatDigits(iLength, 2);
        } else {
            // The row must fall on a whole cell of 8 pixels: row 12 becomes 16 and is written as
            // "02". The caller sees the new row through the reference.
            if (std::fmod(iRow, 8.0f) != 0.0f) iRow = std::ceil(iRow / 8.0f) * 8.0f;
            out += kEsc + formatDigits(iRow / 8.0, 2) + formatDigits(iCol, 2) +
                   (old ? formatDigits(iLength, 2) : "00");
        }
        if (Inverse) out += kInverse;
    } else {
        // Old firmware takes cells, with rows counted from 1: row 8 is written as "02". Otherwise
        // the position is in pixels, so row 8 and column 3 give "X008024".
        if (old)
            out += static_cast<char>(19) + formatDigits(iRow / 8.0 + 1, 2) + formatDigits(iCol, 2);
        else
            out +=
                std::string(1, kCode) + "X" + formatDigits(iRow, 3) + formatDigits(iCol * 8.0, 3);
        if (Blinking) out += kBlink;
        if (Inverse) out += kInverse;
        out += alignCode(align);
    }

    bool found = false;
    // An error is reported but does not end the line; what was marked up to then is still encoded.
    if (int err = MarkCommandWords(rich, found); err != 0)
        report("Error Number " + std::to_string(err) + " converting RTF string");
    if (Merge) {
        out += kMerge;
        Merge = false;
    }

    // 0 is also the value of black, so the flag below is needed to tell "black" from "no colour
    // yet"; without it a line starting in black would get no colour code.
    uint32_t inEffect = 0;
    bool haveInEffect = false;
    // Set by each colour change and cleared when a command closes. While it is set, no colour is
    // written inside a command, where the code would split the command's bytes.
    bool colourWritten = false;
    bool inside = false;
    // The extended font now selected, or empty while the line's own font is.
    std::string extInUse;
    std::string dropped;
    const std::string& t = rich.text;
    // The first test keeps the look at the second byte inside the text.
    auto markerAt = [&t](size_t i) {
        return i + 1 < t.size() && static_cast<unsigned char>(t[i]) == 255 &&
               static_cast<unsigned char>(t[i + 1]) == 255;
    };
    for (size_t i = 0; i < t.size(); ++i) {
        // At most two marker pairs are stepped over at one place; a third
        // pair's bytes are characters.
        for (int pair = 0; pair < 2 && markerAt(i); ++pair) {
            // Two pairs meet where one command directly follows another: the first closes the old
            // command, the second opens the new one.
            i += 2;
            inside = !inside;
            if (!inside) colourWritten = false;
        }
        // A command at the end of the line leaves the index behind the last byte.
        if (i >= t.size()) break;
        const auto c = static_cast<unsigned char>(t[i]);
        if (c > 127) {
            // "SameFont" means that the line's font holds these characters itself, so no font code
            // is written. Otherwise the code goes out only when the font changes, not for each
            // character.
            if (!sExtendedFont.empty() && sExtendedFont != "SameFont" &&
                sExtendedFont != extInUse) {
                out += kFont + sExtendedFont;
                extInUse = sExtendedFont;
            }
        } else if (!extInUse.empty()) {
            // Back to the line's own font at the first character below 128.
            out += kFont + font;
            extInUse.clear();
        }
        // The length is checked because a failed marking may leave the colours shorter than the
        // text.
        const uint32_t colour = i < rich.colors.size() ? rich.colors[i] : 0;
        // Outside a command each change of colour is written; inside one, only while none has been
        // written since the last command closed.
        if ((!colourWritten || !inside) && (!haveInEffect || colour != inEffect)) {
            out += colourCode(colour, inEffect, haveInEffect);
            inEffect = colour;
            haveInEffect = true;
            colourWritten = true;
        }
        if (c <= 127) {
            out += static_cast<char>(c);
            continue;
        }
        // A character the extended font lacks would become a control code.
        const size_t pos = sExtendedFontChars.find(cp1252ToUnicode(c));
        // The character's place in the font's list gives its code. The first one becomes 32 in a
        // separate font, or 128 in "SameFont", where the codes below belong to the ordinary
        // characters.
        const size_t code =
            pos == std::u32string::npos ? 0 : pos + 1 + (sExtendedFont == "SameFont" ? 127 : 31);
        // Codes over 255 do not fit a byte: in "SameFont" place 127 gives 255 and is the last that
        // can be sent.
        if (pos == std::u32string::npos || sExtendedFont.empty() || code > 255)
            dropped += static_cast<char>(c);
        else
            out += static_cast<char>(code);
    }
    if (!dropped.empty()) report("Characters not in the display font were left out: " + dropped);

    if (Scrolling) {
        if (!extInUse.empty()) out += kFont + font;
        // Done before the closing kEsc is added, so the closing code stays behind whatever is
        // inserted.
        out = InsertBMPToScroll(out);
        out += kEsc;
    } else {
        if (!extInUse.empty()) out += kFont + font;
        out += alignCode(align);
    }
    if (Blinking) out += kBlink;
    if (Inverse) out += kInverse;
    bFoundCommand = found;
    return out;
}

// ---- Text frame files ----------------------------------------------------

struct classMasterRoutines::LinePrep {
    std::string custom;   // two-digit custom-font number, or empty
    std::string extKind;  // "", "SameFont" or "CustomFont"
    std::string extCff;   // the extended font file
    std::u32string extChars;
    int32_t height = 8;
};

// Loads a font only when it differs from the last one, so neighbouring lines in one font share a
// load. The key is the path for font 12 and the number otherwise. It is stored after a failed load
// too, so the next line in that font does not try again.
void classMasterRoutines::loadFont(const TextLine& line, int32_t& height) {
    const std::string key = line.font == 12 ? line.customFont : std::to_string(line.font);
    if (key != lastFontKey_) {
        if (line.font == 12) {
            std::string path = line.customFont;
            int32_t w = -1, h = -1;
            static_cast<void>(
                fontMaster_.LoadFont(path, w, h));  // a failure is raised as the error event
        } else {
            fontMaster_.LoadFontByNum(line.font, 0);
        }
        lastFontKey_ = key;
    }
    height = fontMaster_.FontHeight();
}

// Gathers what the encoder needs for a line. This is more than a lookup: a custom font is entered
// in the play order here, and the font is loaded to learn the height that places the next line.
classMasterRoutines::LinePrep classMasterRoutines::prepareLine(const TextLine& line) {
    const auto& cfg = converterSettings();
    LinePrep prep;
    if (line.font == 12)
        prep.custom = formatDigits(list_->AddFontFileToPlayOrder(line.customFont, cfg.signtype), 2);
    // RTF can write characters above 127 as escapes, so the search for them needs the plain text.
    const std::string plain = rtfToPlainText(line.text);
    bool extended = false;
    for (unsigned char c : plain) extended = extended || c >= 128;
    if (extended) {
        const std::string fontFile = FontFileForNumber(
            line.font, line.customFont, FirmwareUsesNewFonts(cfg.AppDesc, cfg.signtype));
        std::string base = fontFile.substr(fontFile.find_last_of("/\\") == std::string::npos
                                               ? 0
                                               : fontFile.find_last_of("/\\") + 1);
        // Drops the four characters of the extension; with the folder already cut off,
        // "\\Fstnd08.cmd" leaves "Fstnd08".
        base = base.size() >= 4 ? base.substr(0, base.size() - 4) : std::string();
        const std::string folder = conv::programFolder() + "Extended/";
        // Tried in this order, and the first complete pair of files wins. For "Fstnd08" the names
        // are "Fstnd08L", "Fstnd08X" and "Extnd08".
        const std::pair<std::string, std::string> pairs[] = {
            {base + "L", "SameFont"},
            {base + "X", "CustomFont"},
            {"Ex" + (base.size() > 2 ? base.substr(2) : ""), "CustomFont"}};
        for (const auto& [name, kind] : pairs) {
            // Both files are needed, since the index tells which characters the font has. If no
            // pair is found the kind stays empty, and the encoder leaves the characters out and
            // reports them.
            if (conv::existingFile(folder + name + ".CFF") &&
                conv::existingFile(folder + name + ".IDX")) {
                prep.extKind = kind;
                prep.extCff = folder + name + ".CFF";
                prep.extChars = conv::readIndexFile(folder + name + ".IDX");
                break;
            }
        }
    }
    loadFont(line, prep.height);
    return prep;
}

namespace {

// The extended font code the writers pass to the encoder.
std::string extendedCode(classPlayOrderList& list, const std::string& kind, const std::string& cff,
                         int32_t height, bool combined, int signType) {
    if (kind == "SameFont") return "SameFont";
    if (kind != "CustomFont") return {};
    // Comes before the shortcuts below, so the font file enters the play order even when a letter
    // is returned in place of its number.
    const int number = list.AddFontFileToPlayOrder(cff, static_cast<int16_t>(signType));
    if (combined && height == 8) return "e";
    if (combined && height == 16) return "E";
    return formatDigits(number, 2);
}

}  // namespace

std::string classMasterRoutines::staticLine(const TextLine& line, const LinePrep& prep,
                                            const std::string& extCode, float row, bool& merge,
                                            bool& anyCommand) {
    bool found = false;
    std::string coded = ConvertRTFStringIntoCodedString(line.text, line.font, false, row, 0, 24,
                                                        found, line.blinking, line.inverse,
                                                        prep.custom, merge, extCode, prep.extChars);
    // The encoder returns early on empty text without clearing it, so it is cleared here as well.
    merge = false;
    anyCommand = anyCommand || found;
    return coded;
}

// The row goes through by reference, so the encoder's rounding reaches the caller. The length is
// the display width in cells of 8 pixels: 96 pixels give 12. No merge code is asked for.
std::string classMasterRoutines::scrollLine(const TextLine& line, const LinePrep& prep,
                                            const std::string& extCode, float& row) {
    bool found = false, noMerge = false;
    const auto length = static_cast<int16_t>(roundHalfEven(converterSettings().PixelsWide / 8.0));
    return ConvertRTFStringIntoCodedString(line.text, line.font, true, row, 0, length, found,
                                           line.blinking, line.inverse, prep.custom, noMerge,
                                           extCode, prep.extChars);
}

std::string classMasterRoutines::customFontScrollLine(const TextLine& line, const LinePrep& prep,
                                                      const std::string& extCode, float& row,
                                                      bool zephyr) {
    // Other fonts use the encoder's own rounding; the height check also keeps the division below
    // away from zero.
    if (line.font != 12 || prep.height <= 0) return scrollLine(line, prep, extCode, row);
    // A custom font scrolls on whole cells of its own height.
    const double cells = roundHalfEven(row / prep.height);
    // The encoder divides by 8, or by 7 on a Zephyrline, so the cell count is scaled up to match.
    // With a height of 12 and row 20, 1.67 rounds to 2 cells, 16 is passed on and "02" is written.
    auto coded = static_cast<float>(cells * (zephyr ? 7 : 8));
    std::string out = scrollLine(line, prep, extCode, coded);
    // The caller's row moves to the same whole cell, 24 in that example, so the next line starts
    // below the scroll.
    row = static_cast<float>((zephyr ? 7 : prep.height) * cells);
    return out;
}

void classMasterRoutines::writeTextFile(const std::string& bytes, const std::string& name,
                                        int32_t delay, int16_t appear, int16_t suffix) {
    const std::string path = output_ + name;
    // Only a file that was really written enters the play order.
    if (writeOutput(bytes, path))
        list_->AddPlayOrderEntry(path, delay, appear, suffix, false, false, false,
                                 UnknownTimeStamp());
}

namespace {

std::string overlayStart(const TextFrame& frame) {
    return trim(frame.pictureFile).empty() && frame.overlay ? bytes({kCode, 1}) : std::string();
}

// The scroll's own entry effect. A loop's count (or 20000) is no effect: it
// goes in the play order alone, and the display brings the scroll on with
// the entry's code as it brings a still text on.
std::string effectPiece(int16_t prefix) {
    // Effects come as negative numbers or 0, and the sign is dropped on writing: -5 becomes "05".
    const int code = PrefixCodeForEffect(prefix);
    if (code > 0) return {};
    return bytes({kCode, 22}) + formatDigits(std::abs(code), 2);
}

const std::string kFastStart = bytes({kCode, 1, kCode, 12, '3'});
const std::string kFastEnd = bytes({kCode, 1, kCode, 12, '2'});
const std::string kEndMark = bytes({26, 0});

}  // namespace

// Writes still and scrolling lines of a frame into one file. Lines are collected in two strings,
// so the still text comes first in the file whatever the order of lines in the frame.
void classMasterRoutines::ConvertFrameTextIntoDisplayableFile(const TextFrame& frame,
                                                              const std::string& stem,
                                                              const std::string& ext, int32_t delay,
                                                              int16_t prefix, int16_t suffix,
                                                              bool textOnly) {
    const auto& cfg = converterSettings();
    const bool zephyr = IsSignZephyrlineOrKestrel(cfg.signtype);
    const std::string overlay = overlayStart(frame);
    bool attention = !overlay.empty();
    // Only the first line's merge setting counts, for the whole frame.
    bool merge = !frame.lines.empty() && frame.lines.front().merge;
    bool anyScroll = false, anyCommand = false, fast = false;
    std::string staticPart, scrollPart;
    float row = 0;
    for (const auto& line : frame.lines) {
        if (row >= cfg.PixelsHigh) break;  // a line below the display is not sent
        // Needed for blank lines too, as they still take up their height.
        const LinePrep prep = prepareLine(line);
        const std::string extCode =
            extendedCode(*list_, prep.extKind, prep.extCff, prep.height, true, cfg.signtype);
        attention = attention || line.blinking;
        if (line.scrolling) {
            anyScroll = true;
            fast = fast || (IsSignRZ4(cfg.signtype) && frame.fastScroll);
            // The scroll encoder writes no merge code, so it goes at the end of the still part,
            // ahead of the scrolls.
            if (merge) staticPart += kMerge;
            merge = false;
            scrollPart += customFontScrollLine(line, prep, extCode, row, zephyr);
        } else if (!rtfToPlainText(line.text).empty()) {
            staticPart += staticLine(line, prep, extCode, row, merge, anyCommand);
        }
        // With heights 16 and 8 the lines start at rows 0 and 16; on a display 16 pixels high the
        // loop ends before the second.
        row += static_cast<float>(zephyr ? 7 : prep.height);
    }
    std::string file = (fast ? kFastStart : "") + overlay + staticPart;
    // A fast scroll gets its own opening and closing codes instead of the entry effect.
    if (anyScroll && !fast) file += effectPiece(prefix);
    file += scrollPart + (fast ? kFastEnd : "") + kEndMark;

    // ".FST" is kept for text-only frames without scroll, command, overlay or blinking; one of
    // these is enough for the caller's extension.
    const bool plainStatic = textOnly && !anyScroll && !anyCommand && !attention;
    int16_t appear = textOnly ? prefix : 15;
    if (appear == 15 && fast) appear = 0;
    writeTextFile(file, stem + formatDigits(txtCounter_, 5) + (plainStatic ? ".FST" : ext), delay,
                  appear, suffix);
    // Counted up even when writing failed. The three frame writers share the counter, so a number
    // is not used twice in a run.
    ++txtCounter_;
}

// Writes only the still lines. Scrolling lines are left out but keep their height, so the still
// ones stay in place. The file is written even when no still line was found.
void classMasterRoutines::ConvertSTATICFrameText(const TextFrame& frame, const std::string& stem,
                                                 const std::string& ext, int32_t delay,
                                                 int16_t prefix, int16_t suffix, bool textOnly) {
    const auto& cfg = converterSettings();
    const bool zephyr = IsSignZephyrlineOrKestrel(cfg.signtype);
    const std::string overlay = overlayStart(frame);
    bool attention = !overlay.empty();
    bool merge = !frame.lines.empty() && frame.lines.front().merge;
    bool anyScroll = false, anyCommand = false;
    std::string staticPart;
    float row = 0;
    for (const auto& line : frame.lines) {
        if (row >= cfg.PixelsHigh) break;  // a line below the display is not sent
        const LinePrep prep = prepareLine(line);
        attention = attention || line.blinking;
        if (line.scrolling) {
            anyScroll = true;
        } else if (!rtfToPlainText(line.text).empty()) {
            const std::string extCode =
                extendedCode(*list_, prep.extKind, prep.extCff, prep.height, false, cfg.signtype);
            staticPart += staticLine(line, prep, extCode, row, merge, anyCommand);
        }
        row += static_cast<float>(zephyr ? 7 : prep.height);
    }
    const bool plainStatic = textOnly && !anyCommand && !attention;
    // When the frame also scrolls, the suffix is set to 0 for this file.
    writeTextFile(overlay + staticPart + kEndMark,
                  stem + formatDigits(txtCounter_, 5) + (plainStatic ? ".FST" : ext), delay,
                  textOnly ? prefix : 15, anyScroll ? 0 : suffix);
    ++txtCounter_;
}

// The counterpart for scrolling lines: still lines only add their height, and without a scroll no
// file is written, though the counter moves on.
void classMasterRoutines::ConvertSCROLLFrameText(const TextFrame& frame, const std::string& stem,
                                                 const std::string& ext, int32_t delay,
                                                 int16_t prefix, int16_t suffix,
                                                 bool /*textOnly*/) {
    const auto& cfg = converterSettings();
    const bool zephyr = IsSignZephyrlineOrKestrel(cfg.signtype);
    bool anyScroll = false, fast = false;
    std::string scrollPart;
    float row = 0;
    for (const auto& line : frame.lines) {
        if (row >= cfg.PixelsHigh) break;  // a line below the display is not sent
        const LinePrep prep = prepareLine(line);
        if (line.scrolling) {
            // Rounded before encoding for each font, so after a line of height 12 the scroll
            // starts at row 16.
            if (std::fmod(row, 8.0f) != 0.0f) row = std::ceil(row / 8.0f) * 8.0f;
            anyScroll = true;
            fast = fast || (IsSignRZ4(cfg.signtype) && frame.fastScroll);
            const std::string extCode =
                extendedCode(*list_, prep.extKind, prep.extCff, prep.height, false, cfg.signtype);
            scrollPart += customFontScrollLine(line, prep, extCode, row, zephyr);
        }
        row += static_cast<float>(zephyr ? 7 : prep.height);
    }
    if (anyScroll)
        writeTextFile(overlayStart(frame) + effectPiece(prefix) + (fast ? kFastStart : "") +
                          scrollPart + (fast ? kFastEnd : "") + kEndMark,
                      stem + formatDigits(txtCounter_, 5) + ext, delay, 15, suffix);
    ++txtCounter_;
}

// The new firmware fonts change only the files for 0, 1, 6 and 7. An unknown number gives an empty
// name.
std::string FontFileForNumber(int16_t fontNum, const std::string& customPath, bool newFonts) {
    switch (fontNum) {
        case 0:
        case 1:
            return newFonts ? "\\Fstnd08.cmd" : "\\6x8.cmd";
        case 2:
            return "\\4x8.cmd";
        case 3:
        case 4:
            return "\\5x8.cmd";
        case 5:
            return "\\6x8fb.cmd";
        case 6:
        case 7:
            return newFonts ? "\\Fstnd16.cmd" : "\\16x16.cmd";
        case 8:
        case 9:
            return "\\24x24.cmd";
        case 10:
        case 11:
            return "\\24x32.cmd";
        case 12:
            return customPath;
        default:
            return {};
    }
}

// Looks at the path as given first, then for the bare file name in the program's CustomFonts
// folder.
bool CustomFontIsSent(const std::string& path) {
    return conv::existingFile(path) ||
           conv::existingFile(conv::programFolder() + "CustomFonts/" + GetFileNameFromString(path));
}

// A custom font whose file cannot be found is replaced by a built-in one: 10 if the big fonts are
// sent, otherwise 6.
int16_t FontTheDisplayDraws(int16_t fontNum, const std::string& customPath, bool bigFontsSent) {
    if (fontNum != 12 || CustomFontIsSent(customPath)) return fontNum;
    return bigFontsSent ? int16_t{10} : int16_t{6};
}

bool FirmwareUsesNewFonts(const std::string& description, int signType) {
    const size_t dot = description.rfind('.');
    if (dot == std::string::npos) return false;
    // Starts one character before the last dot and takes four, so a description ending in "2.18"
    // yields 2.18, which already counts as new. A dot in first place has nothing before it.
    const size_t from = dot == 0 ? 0 : dot - 1;
    const double version = Val(description.substr(from, 4));
    return version >= (IsSignRZ4(signType) ? 1.44 : 2.18);
}

}  // namespace lumi
