/*
 * Holds the text and switches of the settings page, checks them, and moves them between the
 * settings object, the registry and the edit boxes. load fills the public fields, the focus
 * handlers check or correct them, and save tests the number fields before it writes anything. The
 * three delay limits are shown in seconds and stored in milliseconds. load, the colour methods and
 * save share the colour list and the chosen number.
 */
#include "dialogs/info/GlobalSettingsModel.h"

#include "core/settings/SettingsInfoClass.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "pluginhost/clsLogin.h"

namespace lumi {

namespace {

// Halves go to the even neighbour, so "2.5" gives 2 and "3.5" gives 4.
double whole(const std::string& text) { return roundHalfEven(Val(text)); }

// Milliseconds to the seconds of the edit box: 1500 becomes 1.5. save multiplies by 1000 to go
// back.
std::string shown(double ms) { return formatNumber(ms / 1000.0); }

// Anything below 0 or above 16777215, the largest 24-bit value, becomes 0 (black). The range test
// precedes the cast because converting an out of range double to an unsigned integer is undefined.
std::uint32_t colourNumber(const std::string& text) {
    const double v = Val(text);
    return v < 0 || v > 16777215 ? 0u : static_cast<std::uint32_t>(v);
}

}  // namespace

std::string GlobalHelpText(int n) {
    switch (n) {
        case 0:
            return "These values restrict the minimum and maximum delays allowed for use with "
                   "playfiles. Delay step is the amount to increment the delay value choices in "
                   "the frame editor and advanced view grid. Range for possible settings for the "
                   "values is 0 to 32000.";
        case 1:
            return "This is the global settings quick help. Click on the caption to an option "
                   "setting to get more information.";
        case 2:
            return "Enable the Auto Play Command in the Display. If the sign is turned off and on "
                   "it will resume play when Auto Play is On or Wait until play command if Auto "
                   "Play is Off";
        case 4:
            return "This is to select whether you will be prompted to choose a display every time "
                   "you attempt to get sign info and transmit to display.";
        case 5:
            return "This is to select whether an AVI will be cropped or stretched by default. "
                   "(Does not apply to RZ-4 [shaded] displays, as it will always stretch it).";
        case 6:
            return "This is to select whether a BMP will be cropped or stretched by default.";
        case 7:
            return "This is to define the delay between packets during a broadcast transmission "
                   "(Broadcast Transmission is defined here as 1 way direction, therefore there "
                   "is no answer from the display).";
        case 8:
            return "This is to enable the Audio Recording for RZ-4 Displays equipped with "
                   "Speakers. Audio files must be uncompressed - 22khz, 8-bit";
        default:
            return "";
    }
}

GlobalSettingsModel::GlobalSettingsModel() {
    // The custom entry must stay last: defineCustomColour writes through back() and compares with
    // the last index.
    colours_ = {{"Red", 255},
                {"Green", 65280},
                {"Blue", 16711680},
                {"Yellow", 65535},
                {"Magenta", 16711935},
                {"Cyan", 16776960},
                {"White", 16777215},
                {"Custom", colourNumber(GetRegValue("LumicueLite", "Custom", "Color", "0"))}};
}

void GlobalSettingsModel::load(const SettingsInfoClass& s) {
    chosen_ = colourNumber(GetRegValue("Lumicue3", "Settings", "DefColor", "255"));
    colourIndex_ = -1;
    // There is no break, so the last match wins: with a custom colour of 255 and DefColor 255 the
    // index is 7 (Custom), not 0 (Red). Without a match it stays -1, while chosen_ keeps the
    // number and save writes it back unchanged.
    for (std::size_t i = 0; i < colours_.size(); ++i)
        if (colours_[i].value == chosen_) colourIndex_ = static_cast<int>(i);
    delayMinimum = shown(s.DelayMinimum());
    delayMaximum = shown(s.DelayMaximum());
    delayStep = shown(s.DelayStep());
    autoPlay = s.PlayAutoEnable();
    chooseGetInfo = s.ChooseDispGetInfo();
    chooseTransmit = s.ChooseDispTransmit();
    audioEnabled =
        parseBool(GetRegValue("Lumicue3", "Settings", "AudioEnabled", "False")).value_or(false);
    defaultDelay = std::to_string(s.DefaultDelay());
    broadcastDelay = std::to_string(s.BroadcastTRDelay());
    aviCrop = s.AVICrop();
    bmpCrop = s.BMPCrop();
}

// Tests the boxes in the order listed. The bound of 32767 on either side keeps the two delays that
// save passes through toInt16 within 16 bits.
std::optional<std::string> GlobalSettingsModel::invalidField() const {
    struct Field {
        const std::string* text;
        const char* name;
        double limit;
    };
    for (const Field& f :
         {Field{&delayMinimum, "Delay Minimum", 32767},
          Field{&delayMaximum, "Delay Maximum", 32767}, Field{&delayStep, "Delay Step", 32767},
          Field{&defaultDelay, "Default Delay", 32767},
          Field{&broadcastDelay, "Broadcast Delay", 32767}}) {
        const std::optional<double> v = parseNumber(*f.text);
        if (!v || *v > f.limit || *v < -f.limit) return std::string(f.name);
    }
    return std::nullopt;
}

bool GlobalSettingsModel::save(SettingsInfoClass& s, std::string* why) const {
    // Must stay ahead of the first setter, or a bad field would leave the page half written.
    if (const auto bad = invalidField()) {
        if (why) *why = *bad;
        return false;
    }
    // Minimum and maximum are rounded to whole seconds, the step is not: a minimum of "1.5" is
    // stored as 2000, a step of "0.5" as 500.
    s.DelayMinimum(whole(delayMinimum) * 1000);
    s.DelayMaximum(whole(delayMaximum) * 1000);
    s.DelayStep(Val(delayStep) * 1000);
    s.PlayAutoEnable(autoPlay);
    s.ChooseDispGetInfo(chooseGetInfo);
    s.ChooseDispTransmit(chooseTransmit);
    SetRegValue("Lumicue3", "Settings", "AudioEnabled", audioEnabled ? "True" : "False");
    s.DefaultDelay(toInt16(whole(defaultDelay)));
    s.BroadcastTRDelay(toInt16(whole(broadcastDelay)));
    s.AVICrop(aviCrop);
    s.BMPCrop(bmpCrop);
    SetRegValue("Lumicue3", "Settings", "DefColor", std::to_string(chosen_));
    return true;
}

// Empty text brings a message and stays empty; other text that is not a number is replaced by 1.
void GlobalSettingsModel::stepCheck() {
    if (delayStep.empty()) {
        MsgBox("You must enter a value for the Delay Step.", vbInformation,
               "Delay Step Validation Failure");
        return;
    }
    if (!parseNumber(delayStep)) delayStep = "1";
}

bool GlobalSettingsModel::minimumFocusLost() {
    if (delayMinimum.empty()) {
        MsgBox("Must enter a value for Delay Minimum", vbInformation,
               "Delay Minimum Validation Failure!");
        return true;
    }
    if (whole(delayMinimum) > 20000) {
        MsgBox("There is not practical use to having a minimum value this high! Max=20000",
               vbInformation, "Logic Error on User Part!");
        return true;
    }
    // Raises the maximum instead of refusing: minimum 10 with maximum 5 gives maximum 11. The
    // minimum is at most 20000 here, so the result stays within the maximum's own limit of 32000.
    if (!(whole(delayMaximum) > whole(delayMinimum)))
        delayMaximum = formatNumber(whole(delayMinimum) + 1);
    stepCheck();
    return false;
}

bool GlobalSettingsModel::maximumFocusLost() {
    if (delayMaximum.empty()) {
        MsgBox("You must enter a value for the Delay Maximum.", vbInformation,
               "Delay Maximum validation failure");
        return true;
    }
    if (whole(delayMaximum) > 32000) {
        MsgBox("This value is too large, sorry, Max=32000.", vbInformation,
               "Maximum Validation Error");
        return true;
    }
    // Tested after rounding, so "0.4" is refused as 0.
    if (whole(delayMaximum) <= 0) {
        MsgBox("Delay Maximum is not valid. It must be in the range of 1 to 32000 seconds.",
               vbInformation, "Delay Maximum validation failure");
        return true;
    }
    // The mirror of minimumFocusLost: maximum 5 with minimum 8 gives minimum 4. The maximum is at
    // least 1 by now, so the minimum set here cannot fall below 0.
    if (!(whole(delayMaximum) > whole(delayMinimum)))
        delayMinimum = formatNumber(whole(delayMaximum) - 1);
    stepCheck();
    return false;
}

void GlobalSettingsModel::stepFocusLost() { stepCheck(); }

// Only warns; the text stays as typed. The values are compared unrounded, and both limits
// themselves are accepted.
void GlobalSettingsModel::defaultDelayFocusLost() const {
    const double v = Val(defaultDelay);
    if (v > Val(delayMaximum) || v < Val(delayMinimum))
        MsgBox("You must enter a value for the Default Delay between Minimum and Maximum",
               vbInformation, "Default Delay validation Error");
}

void GlobalSettingsModel::broadcastFocusLost() const {
    const double v = Val(broadcastDelay);
    if (v < 10 || v > 10000)
        MsgBox(
            "Broadcast Delay is not valid. It must be in the range of 10 miliseconds to 10000 "
            "miliseconds.",
            vbInformation, "Delay Maximum validation failure");
}

// 8 is the backspace code, which must pass or typed digits could not be deleted. A minus sign does
// not pass.
bool GlobalSettingsModel::keyPasses(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 8; }

void GlobalSettingsModel::chooseColour(int index) {
    if (index < 0 || index >= static_cast<int>(colours_.size())) return;
    colourIndex_ = index;
    chosen_ = colours_[static_cast<std::size_t>(index)].value;
}

void GlobalSettingsModel::defineCustomColour(std::optional<std::uint32_t> picked) {
    if (!picked) return;
    // Stored at once instead of in save, so the custom colour is kept even when the page is not
    // saved.
    SetRegValue("LumicueLite", "Custom", "Color", std::to_string(*picked));
    colours_.back().value = *picked;
    // A custom entry that is already chosen follows its new value; with another entry chosen, only
    // the list changes.
    if (colourIndex_ == static_cast<int>(colours_.size()) - 1) chosen_ = *picked;
}

void GlobalSettingsModel::enableExtended() {
    clsLogin login;
    login.Privilege(PrivAdvancedOptions);
    login.LogIn();
    // A failed login leaves the page as it was. After a success nothing clears extended_ again, so
    // the settings stay visible for the life of the model.
    if (!login.LoginSucceed()) return;
    extended_ = true;
    help_ =
        "********* ATTENTION ******* \r\nDisabling Auto Play will leave the sign dark (blank) "
        "unless you are using a custom application that will start the play order";
    helpAlert_ = true;
}

void GlobalSettingsModel::ShowGlobalHelp(int n) {
    helpAlert_ = false;
    help_ = GlobalHelpText(n);
}

}  // namespace lumi
