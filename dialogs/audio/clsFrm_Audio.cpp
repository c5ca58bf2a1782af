/*
 * Carries a file name into the editor of the window it owns and reads the result back from that
 * editor's view, keeping the auto-name choice in the registry settings between lifetimes.
 */
#include "dialogs/audio/clsFrm_Audio.h"

#include "dialogs/DialogsLibrary.h"
#include "dialogs/audio/frmAudio.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"

namespace lumi {

clsFrm_Audio::clsFrm_Audio() {
    Startup();
    form_ = std::make_unique<frmAudio>(makeSoundDevice());
    // A stored text that is no Boolean keeps the default.
    form_->editor().chkAutoName_Click(
        parseBool(GetRegValue("LumicueLite", "Audio", "AutoName", "True")).value_or(true));
    form_->refresh();
}

clsFrm_Audio::~clsFrm_Audio() {
    SetRegValue("LumicueLite", "Audio", "AutoName",
                form_->editor().view().chkAutoName ? "True" : "False");
}

void clsFrm_Audio::Show(int iMode) {
    AudioEditor& e = form_->editor();
    // bCancel reads this tag, so it is reset before each showing.
    e.ResetCancelTag();
    if (trim(sAudioFileName_).empty())
        e.cmdNew_Click();
    else
        e.OpenWavFile(sAudioFileName_);
    form_->refresh();
    if (iMode == 1) {
        form_->exec();
    } else {
        form_->show();
    }
}

bool clsFrm_Audio::bCancel() const { return form_->editor().view().cmdCancelTag == "Cancel"; }

std::string clsFrm_Audio::AudioFileName() const { return form_->editor().view().txtWaveName; }

void clsFrm_Audio::AudioFileName(const std::string& sName) {
    form_->editor().setWaveName(sName);
    // Show decides between a new and an existing file from this copy alone. A name chosen in the
    // window shows up in AudioFileName() but not here.
    sAudioFileName_ = sName;
    form_->refresh();
}

}  // namespace lumi
