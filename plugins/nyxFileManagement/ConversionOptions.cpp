/*
 * Keeps the conversion choices in the settings and hands them to the transfer when the user sends.
 * Loading fills the controls' states; sending writes them back and copies them into the answers,
 * so a later change to a control does not reach the transfer.
 */
#include "plugins/nyxFileManagement/ConversionOptions.h"

#include <cstdlib>
#include <string>

#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

namespace {

constexpr const char* kApp = "LumicueLite";
constexpr const char* kSection = "FileManagement";

const char* boolText(bool v) { return v ? "True" : "False"; }

// "True"/"False" in any letter case, or a number (non-zero is True); a text
// of neither keeps the control's state.
bool readBool(const std::string& text, bool current) {
    const std::string t = trim(text);
    if (iequals(t, "True")) return true;
    if (iequals(t, "False")) return false;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    // The number must use up the whole text: "2" is true and "0" false, but "2x" keeps the current
    // state, as does an empty text.
    if (!t.empty() && end == t.c_str() + t.size()) return v != 0;
    return current;
}

}  // namespace

void ConversionOptions::LoadConversionSettings() {
    optConvertFrame = readBool(
        GetRegValue(kApp, kSection, "ConvertFile", boolText(optConvertFrame)), optConvertFrame);
    optStretch =
        readBool(GetRegValue(kApp, kSection, "StretchBMP", boolText(optStretch)), optStretch);
    chkConvertPhoto = readBool(
        GetRegValue(kApp, kSection, "ConvertPhoto", chkConvertPhoto ? "1" : "0"), chkConvertPhoto);
}

void ConversionOptions::SaveConversionSettings() {
    SetRegValues(kApp, kSection,
                 {{"ConvertFile", boolText(optConvertFrame)},
                  {"StretchBMP", boolText(optStretch)},
                  {"ConvertPhoto", chkConvertPhoto ? "1" : "0"}});
    bConvertFrame = optConvertFrame;
    bStretchPic = optStretch;
    bPhotoRealistic = chkConvertPhoto;
}

// SendFile gives up while bOK is false, so this is the step that lets a transfer go ahead.
void ConversionOptions::cmdSend_Click() {
    bOK = true;
    SaveConversionSettings();
}

}  // namespace lumi
