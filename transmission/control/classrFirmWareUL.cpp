/*
 * Loads firmware into a display over the link in two ways. LoadFirmwareToDisplay works through the
 * board's text menu and an XMODEM transfer, and LoadRZ4FirmwareToDisplay exchanges checked binary
 * frames, first placing a loader in RAM and then sending the flash code through it.
 * ResetAndClearSign uses the same menu to restart the board. The waits poll the link against a
 * steady clock, and progress goes out through status(). The runs share cancel_, menu_ and
 * startChar_, so only one may be active on an object at a time.
 */
#include "transmission/control/classrFirmWareUL.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Wait.h"
#include "transmission/protocol/FrameCheckWord.h"

namespace lumi {

namespace {

using std::chrono::milliseconds;

constexpr char kMenuCR = '\r';
// 0x18 and the 0x15 below are the ASCII codes CAN and NAK, with which XMODEM cancels a transfer
// and lets the receiver ask for one.
constexpr char kCancelByte = 0x18;
constexpr char kRefusalByte = 0x15;
constexpr auto kMenuWait = std::chrono::seconds(10);
constexpr auto kStartWait = std::chrono::seconds(10);
constexpr auto kPromptWait = std::chrono::seconds(10);
constexpr auto kFlashWait = std::chrono::seconds(15);
constexpr auto kLoaderWait = std::chrono::seconds(10);
constexpr auto kFirmwarePoll = milliseconds(10);
constexpr int kStartRequests = 3;

// Strictly greater, so a span of exactly ten seconds has not yet passed. The steady clock keeps
// the waits right when the time of day is changed.
bool waitedPast(std::chrono::steady_clock::time_point since, std::chrono::seconds span) {
    return clock().steadyNow() - since > span;
}

}  // namespace

// Sending and reading go through here, so a missing output object ends in an exception and not in
// a null dereference.
classrOutPutRoutines& classrFirmWareUL::link() const {
    if (!m_OutPutRoutines) throw VbError(kErrObjectNotSet);
    return *m_OutPutRoutines;
}

void classrFirmWareUL::status(const std::string& text) {
    if (Status) Status(text);
}

// Only sets the flag; the running command ends when it next looks at it. WaitForMenu does not
// look, so its callers check after it returns.
void classrFirmWareUL::CancelCommand() {
    cancel_ = true;
    status("Cancelling commands");
}

std::string classrFirmWareUL::ReadInput(int n) { return link().InputStr("", n); }

void classrFirmWareUL::SendText(const std::string& s) {
    (void)link().TransmitOutStr(s);
    // Lets pending events run after each send, so that a cancel can arrive between two steps.
    doEvents();
}

void classrFirmWareUL::SendCancelSequence() {
    for (int i = 0; i < 3; ++i) SendText(std::string(3, kCancelByte));
    SendText(std::string(1, kMenuCR));
}

// A cancel ends the pause early, so callers that must not go on afterwards have to check cancel_
// themselves.
void classrFirmWareUL::PauseSeconds(int n) {
    (void)waitUntil([this] { return cancel_; }, milliseconds(n * 1000), milliseconds(50));
}

// Succeeds once a board word and a '>' have both been seen. The first try passes clear as true to
// drop old text; later tries keep it, so a word split between two tries is still found. The banner
// flag is local, so each try must see a word of its own.
bool classrFirmWareUL::WaitForMenu(bool clear) {
    if (clear) menu_.clear();
    auto start = clock().steadyNow();
    bool banner = false;
    bool found = false;
    while (true) {
        doEvents();
        // Upper case lets the words match however the board writes them. Input is appended because
        // a word may arrive in pieces, such as "RZ" in one pass and "4" in the next.
        menu_ += toUpper(ReadInput(0));
        // Only the tail matters; a chatty board cannot grow the text.
        if (menu_.size() > 4096) menu_.erase(0, menu_.size() - 64);
        bool word = false;
        for (const char* w : {"RZ4", "VORNEX"}) {
            for (auto at = menu_.find(w); at != std::string::npos; at = menu_.find(w)) {
                // Each word found is removed. If it stayed, every pass would find it again and
                // restart the timer below, and the wait would never end without a '>'.
                menu_.erase(at, std::char_traits<char>::length(w));
                word = true;
            }
        }
        if (word) {
            banner = true;
            // The board has shown itself, so it gets a full ten seconds from here to send its '>'.
            start = clock().steadyNow();
        }
        if (banner && menu_.find('>') != std::string::npos) {
            found = true;
            break;
        }
        if (waitedPast(start, kMenuWait)) break;
        clock().sleepFor(kFirmwarePoll);
    }
    if (!found) {
        // Without a board word, a 0x15 suggests a board still asking for a transfer, since
        // WaitForStartChar takes the same byte as a start request. The cancel bytes are meant to
        // bring it back to the menu for the next try.
        if (!banner && menu_.find(kRefusalByte) != std::string::npos) SendCancelSequence();
        return false;
    }
    menu_.clear();
    return true;
}

// Takes input one byte at a time and skips everything except 0x15 and 'C', with which an XMODEM
// receiver asks for checksum or CRC blocks. The byte is kept in startChar_ because reading it
// takes it from the link, and the sender still needs it.
bool classrFirmWareUL::WaitForStartChar() {
    const auto start = clock().steadyNow();
    while (!waitedPast(start, kStartWait) && !cancel_) {
        const std::string b = ReadInput(1);
        if (b.empty()) {
            clock().sleepFor(kFirmwarePoll);
            continue;
        }
        if (b[0] == kRefusalByte || b[0] == 'C') {
            startChar_ = b[0];
            return true;
        }
    }
    return false;
}

// Reads and drops input for the full ten seconds unless cancelled; no byte ends it early. This
// also removes any '>' still waiting, which WaitForFlashWrite would otherwise take as the end of
// the flash write.
void classrFirmWareUL::WaitForPrompt() {
    const auto start = clock().steadyNow();
    while (!waitedPast(start, kPromptWait) && !cancel_) {
        if (ReadInput(1).empty()) clock().sleepFor(kFirmwarePoll);
    }
}

bool classrFirmWareUL::WaitForFlashWrite() {
    auto start = clock().steadyNow();
    while (!cancel_) {
        if (waitedPast(start, kFlashWait)) return false;
        const std::string b = ReadInput(1);
        if (b.empty()) {
            clock().sleepFor(kFirmwarePoll);
            continue;
        }
        if (b[0] == '>') return true;
        // Each ':' or '.' counts as progress and restarts the 15 seconds. A board that sends a dot
        // every ten seconds can therefore write for minutes, while other bytes do not extend the
        // wait.
        if (b[0] == ':' || b[0] == '.') start = clock().steadyNow();
    }
    return false;
}

// Returns whether the menu was seen, also when a cancel ends the run early.
bool classrFirmWareUL::ResetAndClearSign() {
    status("Sending reset command to sign!");
    cancel_ = false;
    // Without diagnostic routines the reset command is left out and the run relies on the menu
    // commands alone.
    if (m_DiagRoutines) (void)m_DiagRoutines->ResetSign();
    (void)ReadInput(0);
    SendText(std::string(6, kCancelByte) + std::string(2, kMenuCR));
    bool menu = false;
    for (int n = 1; n <= 4; ++n) {
        status("Waiting for menu! Try #" + std::to_string(n));
        menu = WaitForMenu(n == 1);
        if (cancel_) return menu;
        if (menu) {
            status("Menu Found!");
            break;
        }
        SendText(std::string("M") + kMenuCR);
        if (n == 4) status("Menu Not Loaded! Cancelling!");
    }
    status("Sending Go Command1!");
    SendText(std::string("G") + kMenuCR);
    if (cancel_) return menu;
    PauseSeconds(4);
    status("Sending Go Command2!");
    SendText(std::string("G") + kMenuCR);
    if (cancel_) return menu;
    PauseSeconds(4);
    status("Sending Go Command3!");
    SendText(std::string("G") + kMenuCR);
    status("Sign should be reset!");
    return menu;
}

// Returns true only once the board has confirmed the flash write; a failure or cancel before that
// gives false. The order is fixed: menu, L with the XMODEM transfer, W to write the flash, then G
// three times to restart.
bool classrFirmWareUL::LoadFirmwareToDisplay(const std::string& sFileName) {
    // A new sender for each download, so nothing carries over from an earlier transfer. Its
    // callbacks use this object, which owns it.
    ctX_ = std::make_unique<CXferWizardCtrl>();
    cancel_ = false;
    ctX_->GetData = [this](std::string& data, std::int16_t amount) { data = ReadInput(amount); };
    ctX_->SendData = [this](std::string& data) { (void)link().TransmitOutStr(data); };

    status("Sending reset");
    if (m_DiagRoutines) (void)m_DiagRoutines->ResetSign();
    (void)ReadInput(0);
    SendCancelSequence();
    PauseSeconds(1);
    bool menu = false;
    for (int n = 1; n <= 9 && !menu; ++n) {
        SendText("M");
        SendText(std::string(1, kMenuCR));
        status("Waiting for menu! Try #" + std::to_string(n));
        if (cancel_) return false;
        menu = WaitForMenu(n == 1);
    }
    if (!menu) {
        status("Menu Not Loaded! Cancelling!");
        return false;
    }
    status("Menu Found!");
    PauseSeconds(1);
    status("Prep for d/l");
    if (cancel_) return false;
    bool started = false;
    // Old input is dropped before each L, because a 'C' left over from menu text would pass as the
    // start character. Three requests of ten seconds each give the board about 30 seconds.
    for (int n = 0; n < kStartRequests && !started; ++n) {
        (void)ReadInput(0);
        SendText("L");
        SendText(std::string(1, kMenuCR));
        if (cancel_) return false;
        started = WaitForStartChar();
    }
    if (cancel_) return false;
    bool result = false;
    if (started) {
        // The board's start character is the receiver's first request: hand
        // it back to the sender, which waits for one.
        ctX_->GetData = [this, first = true](std::string& data, std::int16_t amount) mutable {
            // A read with amount 0 passes through, so emptying the input does not use up the kept
            // byte. The flag lives inside the callback, so the byte is handed over once.
            if (first && amount != 0) {
                first = false;
                data = std::string(1, startChar_);
                return;
            }
            data = ReadInput(amount);
        };
        result = ctX_->TransferFileByXModem(sFileName, 3);
    } else {
        status("Unable to start transmition! Display not sending start commands!");
    }
    status(result ? "The file is now loaded on the sign. Please wait for Firmware Burn!"
                  : "Transmition Error! Cancelling!");
    if (!result || cancel_) return false;
    WaitForPrompt();
    status("Prep for writing firmware");
    SendText("W");
    SendText(std::string(1, kMenuCR));
    if (cancel_) return false;
    PauseSeconds(3);
    status("Waiting for flash write");
    if (cancel_) return false;
    if (!WaitForFlashWrite()) {
        status("Sign Flashwrite not Confirmed!");
        return false;
    }
    status("Sending Go Command1!");
    // The flash is already written here, so a cancel only skips the remaining G commands and the
    // result stays true.
    if (cancel_) return true;
    SendText("G");
    SendText(std::string(1, kMenuCR));
    PauseSeconds(4);
    status("Sending Go Command2!");
    if (cancel_) return true;
    SendText(std::string("G") + kMenuCR);
    PauseSeconds(4);
    status("Sending Go Command3!");
    if (cancel_) return true;
    SendText(std::string("G") + kMenuCR);
    status("Sign should be reset!");
    return true;
}

// ---- RZ4 loader ---------------------------------------------------------------

bool classrFirmWareUL::ReadLoaderFrame(FirmwareDLRZ4& reply, std::string& why) {
    auto& l = link();
    // Cleared first, so that nothing from an earlier reply remains. The frame is then read in
    // order: flag byte, eight header bytes, data, two check bytes. On false, why holds the reason
    // and reply may be partly filled.
    reply.ClearCMD();
    const auto flagStart = clock().steadyNow();
    while (true) {
        if (!l.m_ConnectVars.m_ConnectionOpen || cancel_) {
            why = "No Answer";
            return false;
        }
        const std::string b = l.InputStr("", 1);
        // Bytes before the flag are skipped as noise. The ten seconds run from the start of the
        // search, so noise does not extend them.
        if (!b.empty() && static_cast<unsigned char>(b[0]) == FirmwareDLRZ4::kFlag) break;
        if (waitedPast(flagStart, kLoaderWait)) {
            why = "No Answer";
            return false;
        }
        if (b.empty()) clock().sleepFor(kFirmwarePoll);
    }
    // Returns fewer than n bytes when time runs out or the connection closes, so each caller
    // compares the size. It asks only for what is still missing, which leaves the next part of the
    // frame in the link.
    auto readExactly = [&](std::size_t n) {
        std::string got;
        const auto start = clock().steadyNow();
        while (got.size() < n && l.m_ConnectVars.m_ConnectionOpen &&
               !waitedPast(start, kLoaderWait)) {
            const std::string part = l.InputStr("", static_cast<int>(n - got.size()));
            if (part.empty()) clock().sleepFor(kFirmwarePoll);
            got += part;
        }
        return got;
    };
    std::string frame(1, static_cast<char>(FirmwareDLRZ4::kFlag));
    const std::string header = readExactly(8);
    frame += header;
    if (header.size() < 8 || !reply.SetStreamData(frame)) {
        why = "Short reply from the display";
        return false;
    }
    std::string data;
    // The data of a query answer ends at a NUL and is read without using Length(); other replies
    // carry Length() bytes.
    if (reply.Command() == FDL_QUERY) {
        const auto start = clock().steadyNow();
        while (true) {
            const std::string b = l.InputStr("", 1);
            if (!b.empty() && b[0] == '\0') {
                frame += b;
                break;
            }
            data += b;
            if (data.size() > kMaxLoaderData || waitedPast(start, kLoaderWait) ||
                !l.m_ConnectVars.m_ConnectionOpen) {
                why = "Short reply from the display";
                return false;
            }
        }
        // The NUL was appended first, so the text goes in just before it to restore the order on
        // the wire. With nine bytes of flag and header, the NUL and "AB", the insert at position 9
        // gives 12 bytes. The NUL counts for the check word but is not part of data.
        frame.insert(frame.size() - 1, data);
    } else if (reply.Length() > 0) {
        // Checked before reading, so a damaged length cannot make the code collect a huge block.
        if (static_cast<std::size_t>(reply.Length()) > kMaxLoaderData) {
            why = "Reply from the display too long";
            return false;
        }
        data = readExactly(static_cast<std::size_t>(reply.Length()));
        if (data.size() < static_cast<std::size_t>(reply.Length())) {
            why = "Short reply from the display";
            return false;
        }
        frame += data;
    }
    reply.Data(data);
    const std::string check = readExactly(2);
    if (check.size() < 2) {
        why = "Short reply from the display";
        return false;
    }
    // Covers everything from the flag byte to the end of the data, so frame must hold exactly the
    // bytes received. The check bytes come low byte first: 0x34 0x12 is 0x1234. The unsigned casts
    // keep bytes from 0x80 up from turning negative.
    const auto want = static_cast<std::uint16_t>(FrameCheckWord(frame, 0xFFFF));
    const auto got = static_cast<std::uint16_t>(static_cast<unsigned char>(check[0]) |
                                                (static_cast<unsigned char>(check[1]) << 8));
    if (want != got) {
        why = "Bad check word in the reply from the display";
        return false;
    }
    return true;
}

bool classrFirmWareUL::refused(const FirmwareDLRZ4& reply) {
    // Only a block the display could not take ends the download; other
    // statuses (FST_NO_MEMORY from a display that needs no loader) are not judged.
    switch (reply.Status()) {
        case FST_NACK:
            status("Display refused the block (NACK)");
            return true;
        case FST_SEQ_ERROR:
            status("Display reported a sequence error");
            return true;
        default:
            return false;
    }
}

bool classrFirmWareUL::loaderExchange(FirmwareDLRZ4& request, FirmwareDLRZ4& reply,
                                      const std::string& silenceText) {
    SendText(request.GetStreamData());
    std::string why;
    if (!ReadLoaderFrame(reply, why)) {
        // The reason is compared as text, so "No Answer" must stay spelled exactly as in
        // ReadLoaderFrame. Other reasons are shown as they are.
        status(why == "No Answer" ? silenceText : why);
        return false;
    }
    return !refused(reply);
}

bool classrFirmWareUL::sendLoaderFile(const std::string& file, std::uint8_t command,
                                      const std::string& label) {
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, ec));
    if (!in || ec) {
        status("Error Reading File ");
        return false;
    }
    // Always one block more than the full ones. If kLoaderBlock were 1000, a file of 2500 bytes
    // would go as 1000, 1000 and 500, and one of 2000 bytes as two full blocks and an empty one.
    // An empty file sends one empty block.
    const std::int64_t blocks = size / kLoaderBlock + 1;
    for (std::int64_t k = 1; k <= blocks; ++k) {
        if (cancel_) {
            status("Cancelled");
            return false;
        }
        const std::int64_t offset = kLoaderBlock * (k - 1);
        const std::int64_t length = k < blocks ? kLoaderBlock : size - offset;
        status(label + std::to_string(offset + length) + " out of " + std::to_string(size));
        std::string bytes(static_cast<std::size_t>(length), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(length));
        // The file gave less than its measured size, for instance because it changed meanwhile;
        // stopping here avoids sending the NUL filling as firmware.
        if (in.gcount() < length) {
            status("Error Reading File ");
            return false;
        }
        FirmwareDLRZ4 request;
        request.NewCMD();
        request.Command(command);
        request.Length(static_cast<std::int32_t>(length));
        request.Data(bytes);
        // The address is the block's offset within the file, starting at 0.
        request.Address(static_cast<double>(offset));
        FirmwareDLRZ4 reply;
        // The next block goes out only after this one was answered and not refused.
        if (!loaderExchange(request, reply, "No Answer")) return false;
    }
    return true;
}

bool classrFirmWareUL::LoadRZ4FirmwareToDisplay(const std::string& sFileName,
                                                const std::string& sLoaderFile) {
    cancel_ = false;
    // Both names are found whatever their letter case or separators.
    const auto regularFile = [](const std::string& name) -> std::optional<std::string> {
        std::error_code ec;
        const auto found = name.empty() ? std::nullopt : findFile(name);
        if (!found || !std::filesystem::is_regular_file(*found, ec)) return std::nullopt;
        return found->string();
    };
    // Both files are found before anything is sent, so a wrong name leaves the display untouched.
    const auto firmwareFile = regularFile(sFileName);
    if (!firmwareFile) {
        status("Firmware File Not Found");
        return false;
    }
    const auto loaderFile = regularFile(sLoaderFile);
    if (!loaderFile) {
        status("Firmware Loader File Not Found");
        return false;
    }
    status("Sending reset");
    (void)ReadInput(0);
    PauseSeconds(5);

    FirmwareDLRZ4 request;
    FirmwareDLRZ4 reply;
    status("Query Display");
    request.NewCMD();
    request.Command(FDL_QUERY);
    if (!loaderExchange(request, reply, "No Answer from Display")) return false;
    const std::string found = reply.Data();
    status("Found: " + found);

    request.NewCMD();
    request.Command(FDL_RAM_SIZE);
    request.Length(0);
    SendText(request.GetStreamData());
    std::string why;
    // Silence or a damaged answer does not stop the download here; only a refusal does.
    if (ReadLoaderFrame(reply, why) && refused(reply)) return false;

    status("Downloading Loader to :" + found);
    if (!sendLoaderFile(*loaderFile, FDL_RAM_LOADER, "Sending Loader: Sent ")) return false;

    PauseSeconds(3);
    status("Starting Loader (" + std::to_string(1) + ")");
    request.NewCMD();
    request.Command(FDL_RUN_RAM);
    // No answer is read here; the query loop below finds out whether the loader runs.
    SendText(request.GetStreamData());

    bool running = false;
    // A silent board costs about 13 seconds a try, three of pause and ten of waiting for the flag,
    // so giving up takes a little over two minutes.
    for (int n = 1; n <= 10 && !running && !cancel_; ++n) {
        PauseSeconds(3);
        status("Query Display for Loader (" + std::to_string(n) + ")");
        request.NewCMD();
        request.Command(FDL_QUERY);
        SendText(request.GetStreamData());
        running = ReadLoaderFrame(reply, why);
        if (running && refused(reply)) return false;
    }
    if (!running) {
        status("Board Running Loader not found");
        return false;
    }
    status("Downloading Firmware Flash Code");
    if (!sendLoaderFile(*firmwareFile, FDL_FLASH_CODE, "Sending Flash: Sent ")) return false;

    // The flash code has been accepted by now, so the result is true even if no reboot is
    // answered. The first valid frame ends the tries, whatever its status.
    for (int n = 1; n <= 3; ++n) {
        status("Display Reboot " + std::to_string(n));
        request.NewCMD();
        request.Command(FDL_REBOOT);
        SendText(request.GetStreamData());
        if (ReadLoaderFrame(reply, why)) break;
        status("Display did not answer Reboot CMD");
        PauseSeconds(1);
    }
    return true;
}

}  // namespace lumi
