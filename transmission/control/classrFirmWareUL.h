#pragma once

// Restarts displays and loads new firmware over the open link, outside the
// transaction engine: classic boards through their boot menu and an XMODEM-1K
// upload, boards of the RZ4 family through their loader protocol. Progress
// and failures come out as Status texts; every wait lets window messages run
// and ends early on CancelCommand.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "native/xmodem/CXferWizardCtrl.h"
#include "transmission/control/classrDiagTransRoutines.h"
#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/protocol/FirmwareDLRZ4.h"

namespace lumi {

class classrFirmWareUL {
  public:
    classrOutPutRoutines* m_OutPutRoutines = nullptr;
    classrDiagTransRoutines* m_DiagRoutines = nullptr;

    std::function<void(const std::string& sData)> Status;

    // True when the board's menu was seen.
    [[nodiscard]] bool ResetAndClearSign();
    // True when the board confirmed the flash write.
    [[nodiscard]] bool LoadFirmwareToDisplay(const std::string& sFileName);
    // True when the whole firmware was sent and every reply accepted it. The
    // caller has sent PrepareForDownload before.
    [[nodiscard]] bool LoadRZ4FirmwareToDisplay(const std::string& sFileName,
                                                const std::string& sLoaderFile);
    void CancelCommand();

    // The XMODEM sender of the last classic download.
    CXferWizardCtrl* ctX() const { return ctX_.get(); }

    // Reads one loader reply: header, data (a query's text up to its 0 byte,
    // else Length bytes, at most kMaxLoaderData) and the check word, which
    // must match. False, with the reason in `why`, when no whole good frame
    // came.
    [[nodiscard]] bool ReadLoaderFrame(FirmwareDLRZ4& reply, std::string& why);

    static constexpr std::size_t kMaxLoaderData = 4096;
    static constexpr std::int32_t kLoaderBlock = 1024;

  private:
    void status(const std::string& text);
    std::string ReadInput(int n);
    void SendText(const std::string& s);
    void SendCancelSequence();
    void PauseSeconds(int n);
    [[nodiscard]] bool WaitForMenu(bool clear);
    [[nodiscard]] bool WaitForStartChar();
    void WaitForPrompt();
    [[nodiscard]] bool WaitForFlashWrite();
    classrOutPutRoutines& link() const;
    [[nodiscard]] bool sendLoaderFile(const std::string& file, std::uint8_t command,
                                      const std::string& label);
    // Sends a loader frame and reads its reply; False with a status text for
    // silence, a bad frame or a refusal.
    [[nodiscard]] bool loaderExchange(FirmwareDLRZ4& request, FirmwareDLRZ4& reply,
                                      const std::string& silenceText);
    [[nodiscard]] bool refused(const FirmwareDLRZ4& reply);

    bool cancel_ = false;
    char startChar_ = 'C';
    std::string menu_;
    std::unique_ptr<CXferWizardCtrl> ctX_;
};

}  // namespace lumi
