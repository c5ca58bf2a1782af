#pragma once

// The "Global Settings" page of the options dialog without a window: frame
// delays, chooser prompts, crop defaults, the default and custom colours and
// the extended settings (broadcast delay, automatic play, audio). Loaded from
// and saved to the library's settings object and three registry values.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

class SettingsInfoClass;

struct ColourEntry {
    std::string caption;
    std::uint32_t value = 0;  // red in the lowest byte
};

class GlobalSettingsModel {
  public:
    // The colour list, its "Custom" entry from the registry.
    GlobalSettingsModel();

    void load(const SettingsInfoClass& s);
    // Writes the page into `s` and "AudioEnabled" and "DefColor" into the
    // registry. False (nothing written) when a number field does not read as
    // a number; *why names it.
    [[nodiscard]] bool save(SettingsInfoClass& s, std::string* why = nullptr) const;
    // The caption of the first number field that does not read as a number.
    std::optional<std::string> invalidField() const;

    // ---- fields ------------------------------------------------------------
    std::string delayMinimum, delayMaximum, delayStep, defaultDelay, broadcastDelay = "500";
    bool chooseGetInfo = false;
    bool chooseTransmit = false;
    bool aviCrop = false;
    bool bmpCrop = false;
    bool autoPlay = false;
    bool audioEnabled = false;

    // ---- checks on leaving a box; true when the focus stays in it -----------------
    bool minimumFocusLost();
    bool maximumFocusLost();
    void stepFocusLost();
    void defaultDelayFocusLost() const;
    void broadcastFocusLost() const;
    static bool keyPasses(char c);

    // ---- colours -------------------------------------------------------------------
    const std::vector<ColourEntry>& colours() const { return colours_; }
    int colourIndex() const { return colourIndex_; }  // -1 when no entry matches
    std::uint32_t chosenColour() const { return chosen_; }
    void chooseColour(int index);
    // "Define Custom Color" with the colour picked (nullopt: cancelled).
    void defineCustomColour(std::optional<std::uint32_t> picked);

    // ---- extended settings and help ---------------------------------------------------
    bool extendedVisible() const { return extended_; }
    // "Enable": asks the login family for the advanced privilege.
    void enableExtended();
    void ShowGlobalHelp(int n);
    const std::string& helpText() const { return help_; }
    bool helpAlert() const { return helpAlert_; }  // bold red, else dark orange

  private:
    void stepCheck();
    std::vector<ColourEntry> colours_;
    int colourIndex_ = -1;
    std::uint32_t chosen_ = 255;
    bool extended_ = false;
    std::string help_;
    bool helpAlert_ = false;
};

std::string GlobalHelpText(int n);

}  // namespace lumi
