#pragma once

// The public wrapper of the audio editor. The caller sets AudioFileName,
// calls Show (1 = modal), then reads bCancel and AudioFileName. The wrapper
// owns its window for its whole life; it stores the state of "Create Wav File
// Name Automaticaly" ("AutoName" of "LumicueLite"/"Audio") when it ends.

#include <memory>
#include <string>

namespace lumi {

class frmAudio;

class clsFrm_Audio {
  public:
    clsFrm_Audio();
    ~clsFrm_Audio();
    clsFrm_Audio(const clsFrm_Audio&) = delete;
    clsFrm_Audio& operator=(const clsFrm_Audio&) = delete;

    // Makes a new recording file when no name is set, else opens the named
    // file; shows the window, modally (returning when it is left) for 1.
    void Show(int iMode);
    // True when the window was left with Cancel or its close box.
    bool bCancel() const;
    std::string AudioFileName() const;
    void AudioFileName(const std::string& sName);

    frmAudio& window() { return *form_; }

  private:
    std::string sAudioFileName_;
    std::unique_ptr<frmAudio> form_;
};

}  // namespace lumi
