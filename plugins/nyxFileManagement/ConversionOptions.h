#pragma once

// The conversion options asked before a picture or movie is sent: convert
// or not, stretch or crop, photographic or not. The answers last in the
// settings ("LumicueLite", "FileManagement") as the next opening's choice.

namespace lumi {

class ConversionOptions {
  public:
    // The controls' states, loaded from the settings.
    bool optConvertFrame = true;
    bool optStretch = true;
    bool chkConvertPhoto = false;

    // The answers handed to the transfer, set by cmdSend_Click.
    bool bConvertFrame = false;
    bool bStretchPic = false;
    bool bPhotoRealistic = false;
    bool bOK = false;

    void LoadConversionSettings();
    // The frame of conversion options is enabled exactly while converting.
    bool OptionsEnabled() const { return optConvertFrame; }
    void cmdSend_Click();

  private:
    void SaveConversionSettings();
};

}  // namespace lumi
