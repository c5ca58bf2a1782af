#pragma once

// The public face of a single-display transmission: Show transmits with the
// window shown, TransferToDisplay returns the result (the window hidden when
// ShowXmitStatus is False), GetPlayCounter reads and clears a display's play
// counter. The class holds references only: the caller keeps owning the
// display list and the playfile.

#include <cstdint>

#include "transmission/link/classCONNECTION_METHOD.h"

namespace lumi {

class DisplayDatabaseClass;
class FrameInfoClass;
class dlgTransmitForm;

class clsFrm_TransmitForm {
  public:
    classCONNECTION_METHOD ConnMeth;
    DisplayDatabaseClass* dDispInfo = nullptr;
    FrameInfoClass* FrameFile = nullptr;
    bool bShowXmitStatus = true;
    bool bRefreshGrid = false;
    std::int16_t iCurrentPlayEntry = 0;

    void Show(int iMode);
    void ShowXmitStatus(bool bStatus) { bShowXmitStatus = bStatus; }
    bool ShowXmitStatus() const { return bShowXmitStatus; }
    bool TransferToDisplay(int iMode);
    // The play count read and cleared (0 to 65535), or a negative number.
    std::int32_t GetPlayCounter(bool bStopPlaying = false);
    // Fills ConnMeth from the current display of dDispInfo; always False.
    bool MakeConnectionInfoFromCurrentDisplay();

  private:
    // The inputs handed to a new window (references only).
    void handOver(dlgTransmitForm& w) const;
};

// The connection description of the current display of a list.
classCONNECTION_METHOD ConnectionFromDisplay(const DisplayDatabaseClass& disp);

}  // namespace lumi
