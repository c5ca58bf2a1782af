#pragma once

// The link state one control's engine and link share.

#include <cstdint>
#include <string>

namespace lumi {

class classrTransVars {
  public:
    // The last transaction number this control drew, 1..10000 (from the
    // program's one counter: classrTransRoutines).
    std::int16_t m_TransNum = 0;
    std::uint8_t m_DestNode = 1;  // DST of every frame; 255 addresses all displays
    bool m_BCC_MODE = false;      // new check mode in force
    bool m_ConnectionOpen = false;
    bool m_Transmitting = false;  // a transaction is running
    bool m_Canceled = false;      // the host asked to stop
    std::string m_TransBuffer;    // acknowledgement waiting to go out before the next output
    std::uint8_t m_LastCMD = 0;   // last response codes
    std::uint8_t m_LastFNC = 0;

    // The next number after m_TransNum: 1 to 10000, then 1 again (the
    // engine draws from the program's counter instead).
    void IncTransNum() {
        ++m_TransNum;
        if (m_TransNum > 10000) m_TransNum = 1;
    }
};

}  // namespace lumi
