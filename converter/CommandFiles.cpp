// Command-file frames: sent as they are, or with their pictures converted,
// extended characters coded, embedded values expanded, custom fonts numbered
// and the first effect command set to the frame's appear effect.

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "converter/ConverterFiles.h"
#include "converter/classMasterRoutines.h"
#include "core/playfile/FrameInfoClass.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// á Á é É í Í ó Ó ú Ú ü Ü ñ Ñ ¿ ¡ ÷, coded 128 to 144 on XJQ firmware.
constexpr unsigned char kXJQCharacters[] = {225, 193, 233, 201, 237, 205, 243, 211, 250,
                                            218, 252, 220, 241, 209, 191, 161, 247};

// The whole command is compared, not just its first byte. The lone zero and the 30, 0 pair are
// built with an explicit length, because a plain literal would stop at the zero and compare as an
// empty or one-byte string.
bool isEndOfText(const clsMMFrameInfo& item) {
    const auto cmd = item.CmdInfo();
    if (!item.IsCommand() || !cmd) return false;
    const std::string& c = cmd->CommandString();
    return c == std::string(1, '\0') || c == "\x1a" || c == std::string("\x1e\0", 2) ||
           c == "\x1e\x1a";
}

bool isShowCode(const clsMMFrameInfo& item) {
    const auto cmd = item.CmdInfo();
    return item.IsCommand() && cmd && cmd->CommandString() == "\x1e\x02";
}

// An entry or exit effect of the file's own (30, 22 or 30, 23 and two digits).
bool isOwnEffect(const clsMMFrameInfo& item) {
    const auto cmd = item.CmdInfo();
    if (!item.IsCommand() || !cmd) return false;
    const std::string& c = cmd->CommandString();
    return c.size() >= 2 && c[0] == '\x1e' && (c[1] == '\x16' || c[1] == '\x17');
}

// Codes that change how later letters are drawn but draw nothing themselves.
bool drawsNothing(const clsMMFrameInfo& item) {
    // Only an empty text draws nothing. A text of blanks counts as drawn, and so does a frame that
    // is neither text nor command, such as a picture, which the next test sends back as false.
    if (item.IsText()) {
        const auto text = item.TextInfo();
        return !text || text->GetText().empty();
    }
    if (!item.IsCommand()) return false;
    const auto cmd = item.CmdInfo();
    if (!cmd || cmd->CommandString().empty()) return true;
    const std::string& c = cmd->CommandString();
    switch (static_cast<unsigned char>(c[0])) {
        case 2:  // colours
        case 7:
        case 18:
        case 25:
        case 10:  // line feed, return, position, alignments, attributes
        case 13:
        case 19:
        case 5:
        case 15:
        case 21:
        case 22:
        case 11:
        case 17:
        case 24:  // background colour
        case 28:  // font
        case 31:
            return true;
        case 30:
            if (c.size() < 2) return true;
            switch (static_cast<unsigned char>(c[1])) {
                case 0x02:  // show, wait
                case 0x04:
                case 0x07:  // colours
                case 0x08:
                case 0x09:
                case 0x0A:
                case 0x0B:
                case 0x0E:
                case 0x0F:
                case 0x11:
                    return true;
                default:
                    // A 30 code not listed above counts as drawing unless it is one of the file's
                    // own effects, so an unknown code after the first show makes showFinishedFrame
                    // add a show code.
                    return isOwnEffect(item);
            }
        default:
            return false;
    }
}

// The display runs the appear effect at the code that took the place of the
// first show code and shows nothing drawn after it: what follows up to the
// end of the text is shown by a show code of its own at the end, without a
// second effect. Nothing drawn after the file's last effect of its own
// (an exit that ends the file) needs no show code: it would bring the text
// back after the exit.
void showFinishedFrame(clsMMFrames& frames, int16_t shownAt) {
    // Frames count from 1, and end stops at the first end-of-text code or one past the last frame.
    // With the effect at 2, a text at 3 and the end of text at 4, end is 4, last is 3, and the new
    // show code is added with position 4.
    int16_t end = static_cast<int16_t>(shownAt + 1);
    while (end <= frames.TotalFrames() && !isEndOfText(*frames.GetFrame(end))) ++end;
    const int16_t last = static_cast<int16_t>(end - 1);
    // Nothing follows the effect, or the file already finishes with its own show code; a second
    // one is not added in either case.
    if (last == shownAt || isShowCode(*frames.GetFrame(last))) return;
    // Drawing is looked for only after the last effect, so from starts at the replaced show code
    // and moves on to each later effect of the file's own.
    int16_t from = shownAt;
    for (int16_t k = static_cast<int16_t>(shownAt + 1); k < end; ++k)
        if (isOwnEffect(*frames.GetFrame(k))) from = k;
    bool drawn = false;
    for (int16_t k = static_cast<int16_t>(from + 1); k < end && !drawn; ++k)
        drawn = !drawsNothing(*frames.GetFrame(k));
    if (!drawn) return;
    auto show = std::make_shared<clsMMCmdInfo>();
    show->CommandString("\x1e\x02");
    show->CommandDescription("Display data placed to this point");
    auto item = std::make_shared<clsMMFrameInfo>();
    item->CmdInfo(show);
    (void)frames.Add(item, end);
}

}  // namespace

// Only the first show code is replaced, and the loop ends there; a file without one is left as it
// is. The effect code is written without its sign and padded to two digits, so -5 gives 30, 22 and
// "05". The index handed to showFinishedFrame must be that of the replaced code, since its search
// starts just after it.
void SetCommandFileAppearEffect(clsMMFrames& frames, int16_t editorPrefix) {
    for (int16_t i = 1; i <= frames.TotalFrames(); ++i) {
        auto item = frames.GetFrame(i);
        if (!item || !isShowCode(*item)) continue;
        item->CmdInfo()->CommandString(
            std::string("\x1e\x16") +
            conv::formatDigits(std::abs(PrefixCodeForEffect(editorPrefix)), 2));
        showFinishedFrame(frames, i);
        return;
    }
}

// The text from the last "XJQ V" onwards is compared character by character, not as a number: "XJQ
// V2.11D" sorts below the limit and gives false, while "XJQ V2.11E" and "XJQ V2.12" give true. A
// description without the mark gives false.
bool IsXJQFirmware211E(const std::string& description) {
    const size_t at = description.rfind("XJQ V");
    if (at == std::string::npos) return false;
    return trim(description.substr(at)).compare("XJQ V2.11E") >= 0;
}

// The first frame that uses a source writes the output file under the next number, such as
// cmd00007.cmd for counter 7, and lists it. Later frames of the same source find its name in
// doneFiles_ and add only a play-order entry pointing at that file, with their own delay, prefix
// and suffix.
void classMasterRoutines::commandFileFrame(FrameInfoClass& pf, int32_t delay, int16_t suffix) {
    const std::string source = pf.commandfile();
    if (CurrentFile) CurrentFile(source);
    const std::string path =
        output_ + (m_bUseAlt ? "smd" : "cmd") + conv::formatDigits(cmdCounter_, 5) + ".cmd";
    if (auto done = doneFiles_.find(source); done != doneFiles_.end()) {
        list_->AddPlayOrderEntry(done->second, delay, pf.PrefixCode(), suffix, false, true, false,
                                 conv::fileTimeOrNow(source));
    } else {
        bool ok = false;
        if (pf.SendCommandFileAsIs()) {
            auto file = conv::existingFile(source);
            std::string bytes;
            if (file) {
                FILE* f = std::fopen(file->c_str(), "rb");
                if (f) {
                    char buf[4096];
                    size_t n;
                    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
                    std::fclose(f);
                    ok = writeOutput(bytes, path);
                }
            }
            if (!file) report("Error Loading " + source);
        } else {
            ok = ProcessAndMoveCommandFile(source, path, pf.PrefixCode());
        }
        // Remembered even when it failed: a later frame of it only adds an entry.
        doneFiles_[source] = UpperFileName(path);
        delays_[source] = 0;
        if (ok) {
            // The entry is made only once the file is written. Its time is looked up under the
            // upper-case name, the same form that doneFiles_ keeps and ProcessAndMoveCommandFile
            // writes; if that lookup finds no file, the current time is used.
            const int16_t entry =
                list_->AddPlayOrderEntry(path, delay, pf.PrefixCode(), suffix, false, false, false,
                                         conv::fileTimeOrNow(UpperFileName(path)));
            list_->WrittenFresh(entry, true);
        }
    }
    // The counter moves on for repeated and failed frames too, so numbers in the output names can
    // have gaps but are not used twice.
    ++cmdCounter_;
}

// Letters below 128 pass unchanged. Others become one byte from the firmware's own table, or a
// byte in a separate extended font reached by a 28 switch. With font "1" and é at index 5 of the
// .IDX file, "aéb" becomes a, 28, "E", 37, 28, "1", b. Letters with no code go to dropped and
// leave nothing in the result.
std::string CodeExtendedLetters(const std::string& text, ExtendedLetterState& st,
                                const std::string& appDesc,
                                const std::function<void(const std::string& cff)>& fontUsed,
                                std::string& dropped) {
    std::string out;
    const bool xjq = IsXJQFirmware211E(appDesc);
    for (unsigned char c : text) {
        if (c < 128) {
            // A plain letter after extended ones must first select the current font again, or the
            // display would draw it from the extended font.
            if (st.switchOn) {
                out += static_cast<char>(28) + st.currentFont;
                st.switchOn = false;
            }
            out += static_cast<char>(c);
            continue;
        }
        if (xjq) {
            // The place in the table gives the code: é (233) is at index 2 and becomes 130. No
            // font switch is written on this path.
            size_t k = 0;
            while (k < sizeof kXJQCharacters && kXJQCharacters[k] != c) ++k;
            if (k < sizeof kXJQCharacters)
                out += static_cast<char>(128 + k);
            else
                dropped += static_cast<char>(c);
            continue;
        }
        const bool big = st.currentFont == "1";
        const std::string base =
            conv::programFolder() + (big ? "Extended/Extnd16" : "Extended/Extnd08");
        const std::string code = big ? "E" : "e";
        // The .IDX file is read and fontUsed is called only when the needed font differs from the
        // last one. As the state outlives the call, a run of texts in one size does this once;
        // going from font "1" to another size and back does it again.
        if (st.lastExtended != base) {
            st.lastExtended = base;
            if (fontUsed) fontUsed(base + ".CFF");
            st.extendedChars = conv::readIndexFile(base + ".IDX");
        }
        const size_t pos = st.extendedChars.find(cp1252ToUnicode(c));
        // Codes start at 32 and must fit one byte, so the last usable index is 223. The test for
        // npos has to come first, because npos + 32 wraps round to a small number. Testing before
        // the switch is written also keeps a dropped letter from leaving a useless font change.
        if (pos == std::u32string::npos || pos + 32 > 255) {
            dropped += static_cast<char>(c);
            continue;
        }
        if (!st.switchOn) {
            out += static_cast<char>(28) + code;
            st.switchOn = true;
        }
        out += static_cast<char>(pos + 32);
    }
    // Each call ends with the current font selected again, so the frame that follows starts from
    // the font the file chose.
    if (st.switchOn) {
        out += static_cast<char>(28) + st.currentFont;
        st.switchOn = false;
    }
    return out;
}

// The extended font file joins the play order when CodeExtendedLetters first needs it, and only if
// it exists on disk. Letters without a code are gathered over the whole text and reported in one
// message.
std::string classMasterRoutines::extendedCommandText(const std::string& text,
                                                     ExtendedLetterState& state) {
    const auto& cfg = converterSettings();
    std::string dropped;
    const std::string out = CodeExtendedLetters(
        text, state, cfg.AppDesc,
        [&](const std::string& cff) {
            if (conv::existingFile(cff))
                list_->AddPlayOrderEntry(*conv::existingFile(cff), 0, 0, 0,
                                         !IsSignRZ4(cfg.signtype), false, false,
                                         conv::fileTimeOrNow(cff));
        },
        dropped);
    if (!dropped.empty()) report("Characters not in the display font were left out: " + dropped);
    return out;
}

bool classMasterRoutines::ProcessAndMoveCommandFile(const std::string& sOrigFilename,
                                                    const std::string& sNewFileName,
                                                    int16_t iPrefix) {
    const auto& cfg = converterSettings();
    clsMMFrames frames;
    const auto local = conv::existingFile(sOrigFilename);
    const bool loaded = local && frames.LoadFromFile(*local);
    frames.SetPrefix(static_cast<int16_t>(std::abs(PrefixCodeForEffect(iPrefix))));
    if (!loaded) {
        report("Error Loading " + sOrigFilename);
        return false;
    }
    // One state serves the whole file, because a font command in one frame decides how letters in
    // later frames are coded. currentFont refers into that state, so setting it below changes what
    // CodeExtendedLetters goes back to after extended letters.
    ExtendedLetterState letters;
    std::string& currentFont = letters.currentFont;
    for (int16_t i = 1; i <= frames.TotalFrames(); ++i) {
        auto item = frames.GetFrame(i);
        if (!item) continue;
        if (item->IsBitmap() && item->BitmapInfo()) {
            auto bmp = item->BitmapInfo();
            std::string name = GetNextCBMPName();
            ConvertBitmapToDisplayableFile(bmp->BitmapFile(), name, false, 0, 0, 0, false, nullptr,
                                           true, false);
            // The frame now names the converted picture, so the command file written at the end
            // refers to that and not to the user's bitmap.
            bmp->BitmapFile(name);
        }
        if (item->IsText() && item->TextInfo()) {
            auto text = item->TextInfo();
            // The user's blanks at either end are text the display draws.
            text->SetText(extendedCommandText(text->GetText(), letters));
            // Keys are expanded after the letters are coded, so the values put in here do not pass
            // through the letter coding.
            if (text->TextType() == 1 || text->TextType() == 2)
                text->SetText(ExpandEmbeddedCommands(text->GetText(), 0, 0));
        }
        if (item->IsCommand() && item->CmdInfo()) {
            auto cmd = item->CmdInfo();
            if (cmd->CommandString() == std::string("\x1c")) {
                currentFont = trim(cmd->CommandParams(1));
                // Font 3 is a custom font named in the second parameter. The name is replaced by
                // its two-digit number, and the same digits are joined to currentFont: number 4
                // gives "304", so a return from the extended font selects the custom font again
                // and not just "3".
                if (Val(cmd->CommandParams(1)) == 3) {
                    const std::string named = trim(cmd->CommandParams(2));
                    const int n = list_->AddFontFileToPlayOrder(named, cfg.signtype);
                    // A font found nowhere is listed by the whole name the file
                    // gives, so that the send is refused naming it.
                    bool listed = false;
                    for (int16_t k = 1; k <= list_->num_entries() && !listed; ++k)
                        listed = list_->FileName(k) == named;
                    if (n == 0 && !named.empty() && !listed) {
                        const int16_t entry =
                            list_->AddPlayOrderEntry(named, 0, 0, 0, !IsSignRZ4(cfg.signtype),
                                                     false, false, UnknownTimeStamp());
                        list_->FileName(entry, named);
                    }
                    cmd->CommandParams(2, conv::formatDigits(n, 2));
                    currentFont += conv::formatDigits(n, 2);
                }
            }
        }
    }
    // This runs after the loop, so that the search for drawn frames sees the texts as they will be
    // sent: one whose letters were all dropped is empty and calls for no closing show code.
    SetCommandFileAppearEffect(frames, iPrefix);
    if (!frames.WriteToFile(toLocalPath(UpperFileName(sNewFileName)))) {
        report("Unable to write " + UpperFileName(sNewFileName));
        return false;
    }
    return true;
}

// Text before start is kept as it is. A value is not searched again for its own key in the same
// pass, but later keys and later passes do see it, so values may hold other keys. For a key K with
// the value 7, "K K" becomes "7 7". Passes stop early once no key is found.
std::string ExpandCommandFileKeys(const std::string& text, int16_t hourOffset, size_t start,
                                  const EmbeddedKeyTable& table) {
    std::string out = text;
    // A value that holds its own key would expand for ever: passes are bounded.
    for (int pass = 0; pass < 16; ++pass) {
        bool replaced = false;
        for (const auto& key : table.keys) {
            // An empty key would match without moving pos forward and the inner loop would not
            // end. The search also proves that start lies within the text, which the substr below
            // needs.
            if (key.empty() || out.find(key, start) == std::string::npos) continue;
            const std::string value = CommandFileKeyValue(key, hourOffset, table);
            std::string next = out.substr(0, start);
            size_t pos = start;
            for (size_t at; (at = out.find(key, pos)) != std::string::npos; pos = at + key.size())
                next += out.substr(pos, at - pos) + value;
            out = next + out.substr(pos);
            replaced = true;
        }
        if (!replaced) break;
    }
    return out;
}

// Keys beginning with VBL are read from the registry under their full name. Others are looked up
// in table.keys, whose positions match those in table.bytes, and the decimal values of the bytes
// are joined into one number: bytes 30 and 20 give 3020. An unknown key or an exception gives an
// empty value, which removes the key from the text.
std::string CommandFileKeyValue(const std::string& key, int16_t hourOffset,
                                const EmbeddedKeyTable& table) {
    try {
        if (key.compare(0, 3, "VBL") == 0) return GetRegValue("Lumicue3", "Variables", key, "");
        std::string bytes;
        for (size_t i = 0; i < table.keys.size() && i < table.bytes.size(); ++i)
            if (table.keys[i] == key) {
                bytes = table.bytes[i];
                break;
            }
        std::string number;
        for (unsigned char c : bytes) number += std::to_string(c);
        // Nine digits at most keep the number within the range of int for atoi below.
        if (number == key || number.empty() || number.size() > 9) return {};
        const auto now = clock().now();
        // The hour offset applies to the times of day only; the dates use the unshifted clock.
        // Both come from one reading, so they cannot disagree.
        const std::tm shifted = localTime(now + std::chrono::hours(hourOffset));
        const std::tm plain = localTime(now);
        switch (std::atoi(number.c_str())) {
            case 3:
                return "##C";
            case 6:
                return "##F";
            case 20:
                return replaceAll(replaceAll(formatDate(shifted, "hh:mm AM/PM"), "AM", ""), "PM",
                                  "");
            case 449:
                return formatDate(plain, "mm/dd/yy");
            case 450:
                return formatDate(plain, "mmm dd yyyy");
            case 451:
                return formatDate(plain, "dddd mmmm dd, yyyy");
            case 452:
                return formatDate(plain, "mmm dd");
            case 453:
                return formatDate(plain, "dddd");
            // A one-digit hour gives three characters, so 9:05 comes as "905" and is padded to
            // "0905".
            case 3020: {
                const std::string t = formatDate(shifted, "hmm");
                return t.size() == 3 ? "0" + t : t;
            }
            default:
                return number;
        }
    } catch (...) {
        return {};
    }
}

// The key lists must be loaded before inOrder_ is used, here and in GetEmbeddedCommandValue.
std::string classMasterRoutines::ExpandEmbeddedCommands(const std::string& text, int16_t hourOffset,
                                                        size_t start) {
    loadKeyLists();
    return ExpandCommandFileKeys(text, hourOffset, start, inOrder_);
}

std::string classMasterRoutines::GetEmbeddedCommandValue(const std::string& key,
                                                         int16_t hourOffset) {
    loadKeyLists();
    return CommandFileKeyValue(key, hourOffset, inOrder_);
}

}  // namespace lumi
