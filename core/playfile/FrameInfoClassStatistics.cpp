// Counts, sums and the play-time estimate of a playfile.

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>

#include "core/commands/EmbeddedValues.h"
#include "core/controldata/dlgCTLHolder.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/MovieFacts.h"
#include "core/settings/SettingsInfoClass.h"
#include "messagemaker/translator/clsMMFrames.h"
#include "platform/Error.h"
#include "platform/Numbers.h"

namespace lumi {

namespace {

// Computes figures about a playfile from its frame list: counts by frame type, display frames
// needed, delays, large font use and an estimated play time. The counting methods share one
// template that walks frames_ with a test. The display frame count and the clone test treat a
// repeated picture or command file alike, so a change to one rule must be made in both. The play
// time adds frame delays, scrolling times scaled to the display width, effect times and movie
// lengths. Sums are range checked, and an overflow raises an error instead of wrapping.
constexpr int16_t kPhotoCode = 9999;
constexpr int kPhotoDisplayFrames = 8;
constexpr double kReferenceWidth = 96.0;
// The 24-dot fonts; the bold forms 9 and 11 go to the display in the same fonts.
constexpr int16_t kFont24x24 = 8, kFont24x24Bold = 9;
constexpr int16_t kFont24x32 = 10, kFont24x32Bold = 11;

int16_t countResult(int32_t n) {
    if (n > INT16_MAX) throw VbError(kErrOverflow);
    return static_cast<int16_t>(n);
}

template <class Pred>
int16_t countFrames(const std::vector<FrameInfoType>& frames, Pred pred) {
    // Counted in 32 bits and narrowed once at the end, so more than 32767 matches raise the
    // overflow error.
    int32_t n = 0;
    for (const auto& f : frames)
        if (pred(f)) ++n;
    return countResult(n);
}

int32_t addChecked(int32_t total, int64_t add) {
    // The sum is formed in 64 bits, so the range test sees the true value before it is narrowed.
    const int64_t sum = static_cast<int64_t>(total) + add;
    if (sum < INT32_MIN || sum > INT32_MAX) throw VbError(kErrOverflow);
    return static_cast<int32_t>(sum);
}

// Milliseconds an effect adds; 0 for codes without a time.
int effectTime(int16_t code, bool appear) {
    // Code 5 takes time when appearing and code 10 when disappearing; the other listed codes cost
    // the same both ways.
    switch (code) {
        case 5:
            return appear ? 160 : 0;
        case 10:
            return appear ? 0 : 160;
        case 2000:
            return 200;
        case 5000:
        case 5001:
            return 930;
        case 5002:
        case 5003:
            return 150;
        case 10000:
            return 970;
        case 11006:
            return 435;
        case 12005:
            return 495;
        default:
            return 0;
    }
}

// Scroll and character times for a 96-dot display, by speed 1..3.
constexpr std::array<int, 3> kScroll{1228, 2170, 2675};
// The row is the font code 0 to 5 and the column is the speed minus 1: font 2 at speed 3 gives 86.
constexpr std::array<std::array<int, 3>, 6> kCharacter{{
    {55, 105, 130},  // 0
    {61, 106, 133},  // 1
    {39, 73, 86},    // 2
    {46, 86, 110},   // 3
    {46, 86, 110},   // 4
    {61, 106, 133},  // 5
}};
// Used for font 6, while the two tables after the next one are for font 8. Both fonts get a width
// factor of their own in playTime.
constexpr std::array<int, 3> kScroll16{1294, 2309, 2814};
constexpr std::array<int, 3> kCharacter16{99, 183, 227};
constexpr std::array<int, 3> kScroll24{1479, 2680, 3351};
constexpr std::array<int, 3> kCharacter24{131, 235, 285};

bool isPhoto(const FrameInfoType& f) {
    // Both codes must match here, whereas the clone tests look at the prefix alone.
    return f.PrefixCode == kPhotoCode && f.SuffixCode == kPhotoCode;
}

}  // namespace

int16_t FrameInfoClass::HowManyUsedFramesAreThere() const {
    return trapped("FrameInfoClass.Function HowManyUsedFramesAreThere", int16_t{0}, [&] {
        return countFrames(frames_, [](const FrameInfoType& f) { return f.FrameType != 0; });
    });
}

int16_t FrameInfoClass::HowManyGraphicsAreThere() const {
    return trapped("FrameInfoClass.Function HowManyGraphicsAreThere", int16_t{0}, [&] {
        // Pictures without text; a picture with text is counted by
        // HowManyGraphicTextFramesAreThere.
        return countFrames(frames_,
                           [](const FrameInfoType& f) { return f.FrameType == NEW_FRAME_GRAPHIC; });
    });
}

int16_t FrameInfoClass::HowManyGraphicTextFramesAreThere() const {
    return trapped("FrameInfoClass.Function HowManyGraphicTextFramesAreThere", int16_t{0}, [&] {
        return countFrames(
            frames_, [](const FrameInfoType& f) { return f.FrameType == NEW_FRAME_GRAPHICTEXT; });
    });
}

int16_t FrameInfoClass::HowManyTextFramesAreThere() const {
    return trapped("FrameInfoClass.Function HowManyTextFramesAreThere", int16_t{0}, [&] {
        return countFrames(frames_,
                           [](const FrameInfoType& f) { return f.FrameType == NEW_FRAME_TEXT; });
    });
}

int16_t FrameInfoClass::HowManyCommandFileFramesAreThere() const {
    return trapped("FrameInfoClass.Function HowManyCommandFileFramesAreThere", int16_t{0}, [&] {
        return countFrames(frames_,
                           [](const FrameInfoType& f) { return f.FrameType == NEW_FRAME_CMD; });
    });
}

int32_t FrameInfoClass::WhatsTheTotalOfAllDelaysForThisFile() const {
    return trapped("FrameInfoClass.Function WhatsTheTotalOfAllDelaysForThisFile", int32_t{0}, [&] {
        int32_t total = 0;
        // The sum is made a whole 32-bit number again after every used frame, so a fraction in a
        // delay would be settled frame by frame and not at the end.
        for (const auto& f : frames_)
            if (f.FrameType != 0) total = toInt32(static_cast<double>(total) + f.DelayTime);
        return total;
    });
}

bool FrameInfoClass::IsThereAPreviousClone(int16_t frame) const {
    // Frame numbers start at 1, and frame 1 has nothing before it that it could repeat.
    if (frame > TotalFrames() || frame <= 1) return false;
    const FrameInfoType& me = frames_[static_cast<size_t>(frame - 1)];
    const bool photo = me.PrefixCode == kPhotoCode;
    for (int i = 0; i < frame - 1; ++i) {
        const FrameInfoType& f = frames_[static_cast<size_t>(i)];
        // The same picture with another display setting or photo state is not a clone. The type of
        // the earlier frame is not looked at, so even a blank frame that still holds the name
        // counts.
        if (!f.PicturefileName.empty() && f.PicturefileName == me.PicturefileName &&
            f.PictureFileDisplay == me.PictureFileDisplay && (f.PrefixCode == kPhotoCode) == photo)
            return true;
        if (!f.commandfile.empty() && f.commandfile == me.commandfile) return true;
    }
    return false;
}

int16_t FrameInfoClass::HowManyUsedDisplayFramesAreThere() const {
    return trapped("FrameInfoClass.Function HowManyUsedDisplayFramesAreThere", int16_t{0}, [&] {
        // One pass with the pictures and command files seen so far: the same
        // answers as IsThereAPreviousClone frame by frame.
        struct PictureKeyHash {
            size_t operator()(const std::tuple<std::string, int16_t, bool>& k) const {
                return std::hash<std::string>()(std::get<0>(k)) ^
                       (static_cast<size_t>(std::get<1>(k)) << 1) ^
                       static_cast<size_t>(std::get<2>(k));
            }
        };
        std::unordered_set<std::tuple<std::string, int16_t, bool>, PictureKeyHash> pictures;
        std::unordered_set<std::string> commands;
        int32_t total = 0;
        for (const auto& f : frames_) {
            auto key = std::make_tuple(f.PicturefileName, f.PictureFileDisplay,
                                       f.PrefixCode == kPhotoCode);
            if (f.FrameType != 0) {
                // A repeat adds nothing, except 1 when it is a picture with text. A photo of 1
                // display frame adds 8, and a picture with text that repeats it in the same
                // settings brings the total to 9.
                const bool clone = (!f.PicturefileName.empty() && pictures.count(key)) ||
                                   (!f.commandfile.empty() && commands.count(f.commandfile));
                if (!clone) {
                    int32_t frames = f.TotalDisplayFramesUsedForThisFrame;
                    // The product must fit 16 bits: 4095 frames give 32760, while 4096 give 32768
                    // and throw.
                    if (isPhoto(f)) frames = countResult(frames * kPhotoDisplayFrames);
                    total = addChecked(total, frames);
                } else if (f.FrameType == NEW_FRAME_GRAPHICTEXT) {
                    total = addChecked(total, 1);
                }
            }
            // Entered after the test, or a frame would be found as a clone of itself. Unused
            // frames are entered too, since IsThereAPreviousClone does not skip them.
            if (!f.PicturefileName.empty()) pictures.insert(std::move(key));
            if (!f.commandfile.empty()) commands.insert(f.commandfile);
        }
        return countResult(total);
    });
}

int16_t FrameInfoClass::HowManyScrollingLinesInThisFrame() const {
    return trapped("FrameInfoClass.Function HowManyScrollingLinesInThisFrame", int16_t{0}, [&] {
        const auto& lines = currentFrameRecord().Lines;
        if (lines.empty()) throw VbError(kErrSubscript);
        int16_t n = 0;
        for (const auto& l : lines)
            if (l.Scrolling) ++n;
        return n;
    });
}

bool FrameInfoClass::UsesBigFonts() const {
    std::optional<clsMMFrames> model;
    for (const auto& f : frames_) {
        bool needs = false;
        for (const auto& l : f.Lines) {
            // A large font on a line without text does not count.
            if ((l.LineFontSize == kFont24x24 || l.LineFontSize == kFont24x24Bold ||
                 l.LineFontSize == kFont24x32 || l.LineFontSize == kFont24x32Bold) &&
                !l.CurrentLineText.empty()) {
                needs = true;
                break;
            }
        }
        if (!f.commandfile.empty()) {
            // Created when the first command file turns up and then reused. A model left over from
            // an earlier frame cannot turn the answer to true, because a file that needs big fonts
            // has already ended the loop.
            if (!model) model.emplace();
            // A file that cannot be loaded leaves the model as it was.
            (void)model->LoadFromFile(f.commandfile);
            if (model->DoesNeedBigFonts()) needs = true;
        }
        if (needs) return true;
    }
    return false;
}

int32_t FrameInfoClass::WhatsTheTotalPlayTime(const DisplayDatabaseClass& dDisp) const {
    return trapped("FrameInfoClass.Function WhatsTheTotalPlayTime", int32_t{0},
                   [&] { return playTime(dDisp); });
}

int32_t FrameInfoClass::playTime(const DisplayDatabaseClass& dDisp) const {
    SettingsInfoClass settings;
    settings.GetSettingsFromDisk("LumicueLite.ini");
    IRichTextBox& box = dlgCTLHolder::Get().rtxtConverter;
    int32_t total = 0;
    // Lines of a font or speed without a time entry keep the previous times.
    int16_t scrollTime = 0;
    int16_t characterTime = 0;
    for (const auto& f : frames_) {
        if (f.FrameType != 0) total = toInt32(static_cast<double>(total) + f.DelayTime);
        // Blank frames are included in this rule: one frame without lines ends the whole estimate
        // with an error.
        if (f.Lines.empty()) throw VbError(kErrSubscript);
        for (const auto& line : f.Lines) {
            if (line.Scrolling) {
                const int16_t width = dDisp.DisplayWidth();
                // The tables hold times for 96 dots, so a 192-dot display doubles them: font 0 at
                // speed 2 gives 2 * 2170 = 4340 and 2 * 105 = 210.
                double factor = width / kReferenceWidth;
                const int16_t speed = dDisp.ScrollingTextSpeed();
                if (speed >= 1 && speed <= 3) {
                    const size_t s = static_cast<size_t>(speed - 1);
                    scrollTime = toInt16(factor * kScroll[s]);
                    const int font = line.LineFontSize;
                    // A font such as 7 matches neither branch: its scroll time comes from kScroll,
                    // but its character time stays that of an earlier line, or 0.
                    if (font >= 0 && font <= 5) {
                        characterTime = toInt16(factor * kCharacter[static_cast<size_t>(font)][s]);
                    } else if (font == 6 || font == 8) {
                        // These fonts scale with half the extra width. For 288 dots the effective
                        // width is 288 - 96 = 192, so the factor is 2 and font 6 at speed 1 gives
                        // 2588 and 198.
                        const int32_t effective = toInt32(width - (width - kReferenceWidth) / 2.0);
                        factor = effective / kReferenceWidth;
                        scrollTime = toInt16(factor * (font == 6 ? kScroll16[s] : kScroll24[s]));
                        characterTime =
                            toInt16(factor * (font == 6 ? kCharacter16[s] : kCharacter24[s]));
                    }
                }
                box.TextRTF(line.CurrentLineText);
                int16_t hours = dDisp.TimeZoneAdjustment();
                double start = 0;
                // Embedded commands are replaced before counting, so the length is that of the
                // text after replacement. Both variables start afresh for each scrolling line.
                ReplaceEmbeddedCommands(box, hours, start);
                // The scroll time covers the first character and the others add the character
                // time: ten characters at 2170 and 105 take 2170 + 9 * 105 = 3115. The signed type
                // matters for empty text, where characters - 1 must be -1 and not a huge unsigned
                // number.
                const int64_t characters = static_cast<int64_t>(box.Text().size());
                total = addChecked(total, scrollTime + characterTime * (characters - 1));
            }
            // Effect times are added inside the line loop, so they count per line: prefix 2000 on
            // a frame with two lines adds 400.
            total = toInt32(static_cast<double>(total) + effectTime(f.PrefixCode, true));
            total = toInt32(static_cast<double>(total) + effectTime(f.SuffixCode, false));
        }
        if (MovieLength movie;
            f.PictureFileType == 1 && ReadMovieLength(f.PicturefileName, movie)) {
            const int32_t length = movie.frames;
            // A fixed delay replaces the movie's own rate. Otherwise the time is frames * 1000 /
            // rate, so 300 frames at rate 30 add 10000, and a rate of 0 adds nothing.
            if (settings.AVIFixedDelay()) {
                total = toInt32(static_cast<double>(total) +
                                static_cast<double>(length) * settings.AVIDelay());
            } else if (const int32_t rate = movie.rate; rate != 0) {
                // The product is made a 32-bit number before the division, so it has to fit even
                // when the final time would be small.
                const int32_t product = toInt32(static_cast<double>(length) * 1000.0);
                total = toInt32(static_cast<double>(total) + static_cast<double>(product) / rate);
            }
        }
    }
    return total;
}

}  // namespace lumi
