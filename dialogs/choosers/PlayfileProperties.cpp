/*
 * Turns the figures of a playfile into the label texts of its properties window. CalculateNumbers
 * asks the playfile for each figure and passes the two times through DelaySecondsText and
 * PlayTimeText, which both take milliseconds. Nothing is kept between calls.
 */
#include "dialogs/choosers/PlayfileProperties.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"

namespace lumi {

std::string PlayTimeText(int32_t milliseconds) {
    // Rounding comes before the split, so a carry reaches the minutes and hours: 59600 ms becomes
    // 60 seconds and then "1min 00sec". In the default rounding mode 2500 ms gives 2 and 3500 ms
    // gives 4.
    const auto s = static_cast<long long>(std::nearbyint(milliseconds / 1000.0));
    const long long h = s / 3600;
    // Whole minutes less those already counted as hours: for 3725 seconds, h is 1, m is 62 - 60 =
    // 2 and sec is 3725 - 3600 - 120 = 5.
    const long long m = s / 60 - 60 * h;
    const long long sec = s - 3600 * h - 60 * m;
    char buf[32];
    std::string text;
    if (h > 0) text += std::to_string(h) + "h ";
    if (m > 0) {
        if (h > 0) {
            std::snprintf(buf, sizeof buf, "%02lld", m);
            text += buf;
        } else {
            text += std::to_string(m);
        }
        text += "min ";
    }
    std::snprintf(buf, sizeof buf, "%02lld", sec);
    return text + buf + "sec";
}

std::string DelaySecondsText(int32_t milliseconds) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, milliseconds / 1000.0);
    // to_chars writes no terminating zero, so the text is built from the end pointer it returns.
    // The decimal point does not depend on the locale.
    return std::string(buf, r.ptr);
}

std::array<PropertyLabel, 8> CalculateNumbers(const FrameInfoClass& playfile,
                                              const DisplayDatabaseClass& display) {
    auto frames = [](const char* fixed, int n) {
        return std::string(fixed) + std::to_string(n) + " frames!";
    };
    // Control names and captions do not always agree: lblTotalScrollingTextFrames carries the
    // text-only count and lblTotalNumberOfStaticTextFrames the graphic/text count. Only the play
    // time needs the display.
    return {{
        {"lblTotalNUmofDisplayFrames", frames("Total Number Of Used Display Frames: ",
                                              playfile.HowManyUsedDisplayFramesAreThere())},
        {"lblTotalNumberOfValidPlaylines",
         frames("Total Number Of Used Frames: ", playfile.HowManyUsedFramesAreThere())},
        {"lblTotalPictureFrames",
         frames("Total Number Of Graphic Only Frames: ", playfile.HowManyGraphicsAreThere())},
        {"lblTotalScrollingTextFrames",
         frames("Total Number Of Text Only Frames: ", playfile.HowManyTextFramesAreThere())},
        {"lblTotalNumberOfStaticTextFrames", frames("Total Number Of Graphic/Text Frames: ",
                                                    playfile.HowManyGraphicTextFramesAreThere())},
        {"lblTotalCommandFiles", frames("Total Number Of Command File Frames: ",
                                        playfile.HowManyCommandFileFramesAreThere())},
        {"lblTotalDelay", "Total Amount Of Delay Time: " +
                              DelaySecondsText(playfile.WhatsTheTotalOfAllDelaysForThisFile()) +
                              " seconds!"},
        {"lblPlayTime",
         "Approximate Play Time : " + PlayTimeText(playfile.WhatsTheTotalPlayTime(display))},
    }};
}

}  // namespace lumi
