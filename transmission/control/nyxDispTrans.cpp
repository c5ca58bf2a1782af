/*
 * Runs each call on the control inside guarded(), which lends the control's own block size, log
 * mode and cached wait to the calling thread and turns exceptions into a neutral result plus a
 * stored error text. The plain commands then go through one forwarding macro to the routine object
 * of their group, and these routines share one engine, which works on the shared link and link
 * variables. Connection handling, the change of node or check mode and the two joined writes have
 * logic of their own here. setUp() must have wired the routines and callbacks before a command
 * runs, and opening a link decides the block size that later file transfers use.
 */
#include "transmission/control/nyxDispTrans.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/RegAccess.h"
#include "platform/Wait.h"
#include "transmission/link/DTFileRoutines.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/link/TransferLogState.h"
#include "transmission/protocol/FileBlockSize.h"
#include "transmission/protocol/ProtocolFrame.h"

namespace lumi {

namespace {

// Bytes per file block towards an ordinary display; every open starts from this value.
constexpr std::int16_t kBlockDisplay = 1000;
// Bytes per file block once the peer's statistics have shown it to be the player.
constexpr std::int16_t kBlockPlayer = 16000;
// Milliseconds to wait for a reply while SetDisplayInfo() runs, in place of the caller's own
// setting.
constexpr std::int32_t kInfoReplyWait = 3000;

// Restores a value on every way out.
template <class T>
class Restore {
  public:
    // The old value is saved in the initializer list, before the body overwrites it. ref must
    // outlive this object, because the destructor writes through it.
    Restore(T& ref, T value) : ref_(ref), saved_(ref) { ref_ = value; }
    ~Restore() { ref_ = saved_; }
    // A copy would write the saved value back a second time, possibly over a newer one.
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

  private:
    T& ref_;
    T saved_;
};

}  // namespace

// Puts this control's block size, debug state and reply wait into the
// calling thread's link values for the length of one call, and takes back
// what the call changed. Calls nest: an event handler that drives another
// control restores this one's values when it returns.
class ControlScope {
  public:
    // The thread's present values are saved in the initializer list before the control's own are
    // put in. Swapping these steps would save the control's values as if they were the thread's.
    explicit ControlScope(nyxDispTrans& c)
        : c_(c), block_(FileBlockSize()), mode_(TransferLogMode()), wait_(CachedResponseTime()) {
        FileBlockSize(c_.blockSize_);
        TransferLogMode() = c_.logMode_;
        CachedResponseTime() = c_.cachedWait_;
    }
    // First the values as the call left them go back into the control, then the thread gets its
    // former ones. This is how the 16000 set through FileBlockSize() during an open ends up in
    // blockSize_ and still holds at the next call. In the reverse order the control would take
    // over the values of whoever called it.
    ~ControlScope() {
        c_.blockSize_ = FileBlockSize();
        c_.logMode_ = TransferLogMode();
        c_.cachedWait_ = CachedResponseTime();
        FileBlockSize(block_);
        TransferLogMode() = mode_;
        CachedResponseTime() = wait_;
    }
    ControlScope(const ControlScope&) = delete;
    ControlScope& operator=(const ControlScope&) = delete;

  private:
    nyxDispTrans& c_;
    // The thread's values from before the call, not the control's; they are put back last.
    std::int16_t block_;
    std::int16_t mode_;
    std::int16_t wait_;
};

// Runs body with the control's link values in force and returns its result, or neutral if it
// throws. The scope is built outside the try block, so the handlers still report under this
// control's log mode and the values are swapped back only on return. The reason for a failure goes
// to m_LastErrorMessage, which is not cleared here on success, so callers should judge by the
// result first.
template <class R, class F>
R nyxDispTrans::guarded(const char* where, R neutral, F&& body) {
    ControlScope scope(*this);
    try {
        return body();
    } catch (const VbError& e) {
        // This handler stands before the general one so that the error number is reported along
        // with the text.
        ErrorReport::report(where, e.number(), e.what());
        link_.m_LastErrorMessage = e.what();
    } catch (const std::exception& e) {
        ErrorReport::report(where, e);
        link_.m_LastErrorMessage = e.what();
    } catch (...) {
        // Something thrown that is not a standard exception carries no readable text, so a fixed
        // one is used with number 0.
        ErrorReport::report(where, 0, "unknown failure");
        link_.m_LastErrorMessage = "unknown failure";
    }
    return neutral;
}

// vars_ is declared before link_, and link_ before engine_, so each exists when the next takes a
// reference to it. Keep that order in the class. The engine is given no settings here, while
// setUp() works from one reading made now.
nyxDispTrans::nyxDispTrans(QObject* parent) : QObject(parent), link_(vars_), engine_(vars_, link_) {
    setUp(LinkSettings::read());
}

// The same settings go to the engine and to setUp(), so the stored ones are not read for either.
nyxDispTrans::nyxDispTrans(const LinkSettings& settings, QObject* parent)
    : QObject(parent), link_(vars_), engine_(vars_, link_, settings) {
    setUp(settings);
}

// Connects the parts once, for both constructors. The callbacks capture this, so they are valid
// only as long as the control lives.
void nyxDispTrans::setUp(const LinkSettings& settings) {
    FlushDebugLog();
    // The serial library needs no modem set-up; the value is read as the
    // start-up always did.
    (void)linkSetting("SignTypeModem", "False");
    // Node 1 is addressed until DestinationNode() stores another.
    vars_.m_DestNode = 1;
    // Each of these routine objects sends through the one engine, so they share its transaction
    // state. A new routine class has to be added to this list, or its engine pointer is not set
    // here. firmware_ is left out because it is given the link and the diagnostic routines
    // instead.
    for (CommandRoutineBase* r : std::initializer_list<CommandRoutineBase*>{
             &diag_, &text_, &graphic_, &font_, &defMsg_, &sched_, &paged_, &play_, &dir_,
             &variables_, &cells_, &counters_})
        r->m_TransmitionRoutines = &engine_;
    firmware_.m_OutPutRoutines = &link_;
    firmware_.m_DiagRoutines = &diag_;

    engine_.PacketSent = [this](std::int16_t n, std::int16_t retry) { emit PacketSent(n, retry); };
    // The engine's status text goes to the graphic routines and is not emitted here; only what
    // graphic_ reports through its own Status callback reaches the signal.
    engine_.Status = [this](const std::string& s) { graphic_.m_TransmitionRoutines_Status(s); };
    // The graphic routines hear of the disconnect before the host does, so a slot on Status runs
    // after they have handled it.
    engine_.Disconnect = [this](const std::string& s) {
        graphic_.m_TransmitionRoutines_Disconnect(s);
        emit Status(s);
    };
    link_.status = [this](const std::string& s) { emit Status(s); };
    graphic_.FileTransferStatus = [this](std::int32_t a, std::int32_t b, std::int32_t c,
                                         std::int32_t d) { emit FileTransferStatus(a, b, c, d); };
    graphic_.Message = [this](const std::string& s) { emit Message(s); };
    // doEvents() follows the signal here, as it does for the messages of dir_ and the status of
    // play_. The other callbacks only emit. Slots may therefore call back into the control while a
    // command is still running.
    graphic_.Status = [this](const std::string& s) {
        emit Status(s);
        doEvents();
    };
    dir_.Message = [this](const std::string& s) {
        emit Message(s);
        doEvents();
    };
    play_.Message = [this](const std::string& s) { emit Message(s); };
    play_.Status = [this](const std::string& s) {
        emit Status(s);
        doEvents();
    };
    firmware_.Status = [this](const std::string& s) { emit FirmwareStatus(s); };

    // Both routine objects that hold a broadcast pause get the same value, narrowed to 16 bits.
    graphic_.BroadcastTRDelay = static_cast<std::int16_t>(settings.broadcastTRDelay);
    play_.BroadcastTRDelay = static_cast<std::int16_t>(settings.broadcastTRDelay);
    settings.writeControlStartValues();
}

// The link is closed while the callbacks are still set, so a status raised by closing can still be
// emitted. They are then cleared because members are destroyed in reverse order: graphic_ goes
// before engine_ and link_, and a late callback would otherwise reach an object that no longer
// exists.
nyxDispTrans::~nyxDispTrans() {
    if (vars_.m_ConnectionOpen) link_.CloseConnection();
    engine_.PacketSent = nullptr;
    engine_.Status = nullptr;
    engine_.Disconnect = nullptr;
    link_.status = nullptr;
}

// ---- properties ----------------------------------------------------------------

void nyxDispTrans::negotiate() {
    // The probe goes in the old check mode, which every display understands.
    vars_.m_BCC_MODE = false;
    // Only the answer 2 turns the new check mode on. With any other answer, or if the probe
    // throws, the flag keeps the false set above and the old mode stays in use.
    vars_.m_BCC_MODE = diag_.SetBCCMode() == 2;
}

// Setting the node already in use does nothing, so it costs no new negotiation. A value such as
// 300 raises an overflow error that guarded() turns into LastErrorMessage(), and the former node
// stays.
void nyxDispTrans::DestinationNode(std::int16_t value) {
    guarded("nyxDispTrans.DestinationNode", 0, [&] {
        // The node is kept in one byte; without this check 256 would be stored as 0.
        if (value < 0 || value > 255) throw VbError(kErrOverflow);
        if (value == vars_.m_DestNode) return 0;
        vars_.m_DestNode = static_cast<std::uint8_t>(value);
        // The check mode belongs to the node, so what was agreed with the former one cannot be
        // carried over.
        if (useNewBcc_) negotiate();
        return 0;
    });
}

// With no open link, or with the value already set, the call changes nothing and reports no error.
// Turning the method on needs an exchange with the display, while turning it off just clears the
// flag.
void nyxDispTrans::UseNewBccMethod(bool value) {
    guarded("nyxDispTrans.UseNewBccMethod", 0, [&] {
        if (value == useNewBcc_ || !vars_.m_ConnectionOpen) return 0;
        useNewBcc_ = value;
        if (value)
            negotiate();
        else
            vars_.m_BCC_MODE = false;
        return 0;
    });
}

// ---- connection and codes ----------------------------------------------------------

bool nyxDispTrans::WasLastTransmitionGood() { return engine_.LastCommandGood(); }

// Codes outside one byte give an empty text. Without the test the cast would wrap, and 257 would
// be looked up as code 1.
std::string nyxDispTrans::LookupDispCommandCode(std::int16_t bCMD) {
    if (bCMD < 0 || bCMD > 255) return {};
    return classrTransRoutines::LookUpCommandErrorCode(static_cast<std::uint8_t>(bCMD));
}

std::string nyxDispTrans::LookupDispFunctionCode(std::int16_t bFNC) {
    if (bFNC < 0 || bFNC > 255) return {};
    return classrTransRoutines::LookUpFunctionErrorCode(static_cast<std::uint8_t>(bFNC));
}

// The engine fills byte variables, so the codes pass through two locals before they are widened
// into the caller's 16-bit ones.
void nyxDispTrans::GetDispLastResponseCodes(std::int16_t& bCMD, std::int16_t& bFNC) {
    std::uint8_t c = 0;
    std::uint8_t f = 0;
    engine_.GetLastResponseCodes(c, f);
    bCMD = c;
    bFNC = f;
}

// Resets what the last session left, opens the link, agrees on the check mode if wanted, then asks
// for the statistics to learn what kind of peer answers. Once the link is open the result is true,
// whatever name the statistics hold.
bool nyxDispTrans::OpenConnectionToDisplay(const classCONNECTION_METHOD& connMethod) {
    return guarded("nyxDispTrans.OpenConnectionToDisplay", false, [&] {
        // An earlier session with the player may have left 16000 here, so the size goes back to
        // 1000 before the new peer is known.
        FileBlockSize(kBlockDisplay);
        graphic_.bPeerRefusesReadBack = false;
        // Takes back an earlier UserAbort(), which would otherwise still mark this new session as
        // cancelled.
        vars_.m_Canceled = false;
        engine_.startSession();
        bool r = false;
        // The node must fit in one byte. For one outside 0 to 255 the link is not touched, and the
        // message set here goes through the same failure path as a refused connection.
        if (connMethod.dispID() < 0 || connMethod.dispID() > 255) {
            link_.m_LastErrorMessage =
                "Node address out of range: " + std::to_string(connMethod.dispID());
        } else {
            r = link_.OpenConnection(connMethod);
        }
        if (!r) {
            // Put in front of the reason that either branch above has left, so the caller sees
            // both.
            link_.m_LastErrorMessage = "Could Not Connect \r\n" + link_.m_LastErrorMessage;
            return false;
        }
        // Node 0 is not probed. The negotiation comes before the statistics request, so that
        // request already uses the agreed check mode.
        if (useNewBcc_ && connMethod.dispID() > 0) negotiate();
        const classDIAG_STATS stats = diag_.GetSignStats();
        // Only the first three characters count, and a shorter or empty name simply does not
        // match. The larger block size set here is kept for later calls when the scope ends.
        if (stats.appl_name().substr(0, 3) == "ZQX") {
            FileBlockSize(kBlockPlayer);
            graphic_.bPeerRefusesReadBack = true;
        }
        return true;
    });
}

void nyxDispTrans::CloseConnectionToDisplay() {
    guarded("nyxDispTrans.CloseConnectionToDisplay", 0, [&] {
        // If the transmit buffer still holds something, the link gets one more call before it
        // closes. The result is dropped because the link is closed in either case.
        if (!vars_.m_TransBuffer.empty()) (void)link_.TransmitOutStr("");
        // The pause of 200 ms comes before every close, also when the buffer was empty.
        waitMilliseconds(200);
        link_.CloseConnection();
        // UserAbort() sets this flag, and opening a link does not clear it; that is done here,
        // after the close.
        link_.m_CancelConnect = false;
        return 0;
    });
}

// Takes ownership of sCon. Unlike an ordinary open it starts no engine session, negotiates no
// check mode and asks for no statistics, so the block size and the read-back flag stay as they
// were.
void nyxDispTrans::DebugSax(std::unique_ptr<Transport> sCon) {
    link_.attachTransport(std::move(sCon), DirectConnect);
    vars_.m_Canceled = false;
}

// Only sets two marks and returns; it closes nothing and waits for nothing, so a slot can call it
// while a command runs. m_Canceled is cleared by the next open or by DebugSax(), m_CancelConnect
// by CloseConnectionToDisplay().
void nyxDispTrans::UserAbort() {
    vars_.m_Canceled = true;
    link_.m_CancelConnect = true;
}

// ---- commands with logic of their own ------------------------------------------------

classDIAG_STIME nyxDispTrans::CurrentTimeRecord(std::int16_t iTimeAdjust) {
    // The hours are added before the split into calendar fields, so day, month and year roll over
    // by themselves: 23:30 on 31 December plus 1 gives 00:30 on 1 January. Negative hours work the
    // same way.
    const auto when = clock().now() + std::chrono::hours(iTimeAdjust);
    const std::tm t = localTime(when);
    classDIAG_STIME rec;
    rec.hour(static_cast<std::int16_t>(t.tm_hour));
    rec.min(static_cast<std::int16_t>(t.tm_min));
    rec.sec(static_cast<std::int16_t>(t.tm_sec));
    rec.mday(static_cast<std::int16_t>(t.tm_mday));
    // tm_mon counts from 0, so January becomes 1. The weekday below is passed on as it is, with
    // Sunday as 0.
    rec.mon(static_cast<std::int16_t>(t.tm_mon + 1));
    rec.wday(static_cast<std::int16_t>(t.tm_wday));
    // tm_year counts from 1900 and the record takes two digits: 124 gives 2024, then 24.
    rec.year(static_cast<std::int16_t>((t.tm_year + 1900) % 100));
    return rec;
}

bool nyxDispTrans::SetDisplayToCurrentTime(std::int16_t iTimeAdjust) {
    return guarded("nyxDispTrans.SetDisplayToCurrentTime", false,
                   [&] { return diag_.SetSignTime(CurrentTimeRecord(iTimeAdjust)); });
}

bool nyxDispTrans::ClearDisplay() {
    return guarded("nyxDispTrans.ClearDisplay", false, [&] { return text_.ClearSign(); });
}

bool nyxDispTrans::ClearDisplayPlayOrder() {
    return guarded("nyxDispTrans.ClearDisplayPlayOrder", false,
                   [&] { return play_.ClearSignPlayOrder(); });
}

// Sends packets that CreatePacket() has already built. Each carries its own command and function,
// so 255 is passed for both here and the data stays empty. reply receives the answer to the first
// packet only; the callers fetch the others from the link themselves.
bool nyxDispTrans::checkedTransmit(std::string& reply, bool& broadcast, const std::string& joined) {
    return engine_.TransmitPacket(255, 255, 12, {}, reply, broadcast, joined);
}

// Both packets go out in one write, so two replies come back in turn: the first through
// checkedTransmit(), the second read here from the link.
bool nyxDispTrans::ClearDisplayAndPlayOrder() {
    return guarded("nyxDispTrans.ClearDisplayAndPlayOrder", false, [&] {
        std::string unused;
        bool broadcast = false;
        const std::string clear = engine_.CreatePacket(1, 4, 12, {}, unused, broadcast);
        const std::string order = engine_.CreatePacket(7, 1, 12, {}, unused, broadcast);
        // Nothing is written unless both packets could be built, so the display never gets just
        // one half.
        if (clear.empty() || order.empty()) return false;
        std::string first;
        const bool r = checkedTransmit(first, broadcast, clear + order);
        // No reply is awaited after a broadcast, so the result of the write is all there is to
        // return.
        if (broadcast || vars_.m_DestNode == kBroadcastNode) return r;
        // A refused first command does not end the call, because the reply to the second is still
        // to be read. If that one is refused as well, its message replaces this one.
        if (IsNak(first)) link_.m_LastErrorMessage = "Display has sent NAK for CMD:[1] FNC:[4]";
        const std::string ack = link_.GetAck();
        if (IsNak(ack)) {
            link_.m_LastErrorMessage = "Display has sent NAK for CMD:[7] FNC:[1]";
            return false;
        }
        // What was read while looking for the acknowledgement is handed on to the packet read, not
        // dropped.
        const std::string second = link_.GetPacket(ack);
        // The outcome of this check is dropped; the result below rests on the write and the two
        // replies.
        if (IsReplyOK(second)) (void)engine_.CheckPacket(7, 1, second);
        return r && IsReplyOK(first) && IsReplyOK(second);
    });
}

// Builds seven packets, sends them joined in one write, then collects seven replies in the same
// order: one through checkedTransmit() and six in the loop at the end.
bool nyxDispTrans::SetDisplayInfo(std::int16_t iTimeAdjust,
                                  const classDIAG_BRIGHTNESS& bBrightLevel,
                                  const classDIAG_BRIGHTNESS_RANGE& bBrightRange,
                                  classDIAG_BRIGHTNESS_SCHEDULE& bBrightSchedule,
                                  const classDIAG_TEMP_CALIBRATION& sTempProbeAdjust,
                                  bool bDSTEnabled, const classTEXT_SCRSPEED& sSpeed) {
    return guarded("nyxDispTrans.SetDisplayInfo", false, [&] {
        const classDIAG_STIME now = CurrentTimeRecord(iTimeAdjust);
        // The remembered wait is kept in 16 bits.
        if (link_.ResponseTimeWait > INT16_MAX || link_.ResponseTimeWait < INT16_MIN)
            throw VbError(kErrOverflow);
        // Restored on every return and also when something throws, so the caller's
        // TransmitTimeOut() is unchanged afterwards.
        Restore<std::int32_t> wait(link_.ResponseTimeWait, kInfoReplyWait);
        // Has to come before the table below, which turns the schedule into its text form as it is
        // built.
        if (bBrightLevel.dimlevel() != 21) bBrightSchedule.Num_Periods(0);
        struct Request {
            std::uint8_t cmd, fnc;
            std::string data;
        };
        // The order here is the order on the wire and so the order of the replies. Daylight saving
        // has two functions without data, 17 for on and 18 for off.
        const Request requests[] = {
            {0, 0, now.ConvertDataIntoStr()},
            {0, 13, bBrightRange.GetStringFromData()},
            {0, 3, bBrightLevel.GetStringFromData()},
            {0, 14, bBrightSchedule.GetStringFromData()},
            {0, 15, sTempProbeAdjust.GetStringFromData()},
            {0, static_cast<std::uint8_t>(bDSTEnabled ? 17 : 18), {}},
            {1, 5, sSpeed.GetStringFromData()},
        };
        std::string joined;
        std::vector<std::uint16_t> numbers;
        bool broadcast = false;
        // One packet that cannot be built ends the call before anything is written, so the display
        // gets all seven settings or none of them.
        for (const Request& r : requests) {
            std::string unused;
            const std::string packet =
                engine_.CreatePacket(r.cmd, r.fnc, 12, r.data, unused, broadcast);
            if (packet.empty()) return false;
            joined += packet;
            numbers.push_back(static_cast<std::uint16_t>(vars_.m_TransNum));
        }
        // Bytes left over from an earlier exchange would otherwise be taken for the first reply.
        link_.ClearInputBuffer();
        std::string reply;
        const bool written = checkedTransmit(reply, broadcast, joined);
        if (broadcast || vars_.m_DestNode == kBroadcastNode) return written;
        // From here on the verdict can only turn from true to false. Reading goes on after a
        // refusal, so that the remaining replies do not stay in the input for the next command.
        bool all = written && IsReplyOK(reply);
        // A refused first reply is followed by one more frame, read and not judged.
        if (!IsReplyOK(reply)) (void)link_.GetPacket({});
        // Starts at 1 because the reply to packet 0 has already been taken: seven packets leave k
        // = 1 to 6.
        for (std::size_t k = 1; k < numbers.size(); ++k) {
            std::string ack;
            // Fewer than two characters count as nothing received. After three such tries the
            // whole call fails and the later replies are not waited for.
            for (int t = 0; t < 3 && ack.size() < 2; ++t) ack = link_.GetAck();
            if (ack.size() < 2) return false;
            std::string got;
            // Only the first try is given the characters read with the acknowledgement; a repeat
            // starts from an empty text, so they are not used twice.
            for (int t = 0; t < 3 && got.size() < 2; ++t)
                got = link_.GetPacket(t == 0 ? ack : std::string());
            if (got.size() < 2) return false;
            // Each frame's reply follows in turn, numbered as the display likes.
            all = all && IsReplyOK(got);
        }
        return all;
    });
}

// ---- forwards ----------------------------------------------------------------------

#define LUMI_FORWARD(Result, Neutral, Call) \
    return guarded(__func__, Result(Neutral), [&]() -> Result { return Call; })

// This and the one-line methods below expand to a guarded() call around one routine call. __func__
// is taken in the method itself, not in the lambda, so errors are reported under the bare method
// name, such as GetDisplayCounter. The neutral value is what the caller gets when an exception is
// caught.
classCOUNTER_READ_Res nyxDispTrans::GetDisplayCounter(const classCOUNTER_READ_Req& v) {
    LUMI_FORWARD(classCOUNTER_READ_Res, {}, counters_.GetSignCounter(v));
}
bool nyxDispTrans::DefineDisplayCounter(const classCOUNTER_DEFINE& v) {
    LUMI_FORWARD(bool, false, counters_.DefineSignCounter(v));
}
bool nyxDispTrans::ControlDisplayCounter(const classCOUNTER_CONTROL& v) {
    LUMI_FORWARD(bool, false, counters_.ControlSignCounter(v));
}
bool nyxDispTrans::ClearDisplayCounters() {
    LUMI_FORWARD(bool, false, counters_.ClearSignCounters());
}
classCELL_READ_Res nyxDispTrans::GetDisplayCell(const classCELL_READ_Req& v) {
    LUMI_FORWARD(classCELL_READ_Res, {}, cells_.GetSignCell(v));
}
bool nyxDispTrans::SetDisplayLocalCellWrite(const classCELL_LOCAL_WRITE& v) {
    LUMI_FORWARD(bool, false, cells_.SetSignLocalCellWrite(v));
}
bool nyxDispTrans::SetDisplayCell(const classCELL_WRITE& v) {
    LUMI_FORWARD(bool, false, cells_.SetSignCell(v));
}
bool nyxDispTrans::SetDisplayCellAttributes(const classVARIABLE_ATTRIBUTES& v) {
    LUMI_FORWARD(bool, false, cells_.SetSignCellAttributes(v));
}
bool nyxDispTrans::ClearDisplayCells() { LUMI_FORWARD(bool, false, cells_.ClearSignCells()); }
bool nyxDispTrans::SetDisplayVariable(const classVARIABLE_WRITE& v) {
    LUMI_FORWARD(bool, false, variables_.SetSignVariable(v));
}
bool nyxDispTrans::SetDisplayMultipleVariable(const classVARIABLE_MULTIWRITE& v) {
    LUMI_FORWARD(bool, false, variables_.SetSignMultipleVariable(v));
}
bool nyxDispTrans::SetDisplayMultipleVariablesAutoProcess(const classVARIABLE_MULTIWRITE& v) {
    LUMI_FORWARD(bool, false, variables_.SetSignMultipleVariablesAutoProcess(v));
}
bool nyxDispTrans::SetDisplayVariableAttributes(const classVARIABLE_ATTRIBUTES& v) {
    LUMI_FORWARD(bool, false, variables_.SetSignVariableAttributes(v, false));
}
classVARIABLE_READ_Res nyxDispTrans::GetDisplayVariable(const classVARIABLE_READ_Req& v) {
    LUMI_FORWARD(classVARIABLE_READ_Res, {}, variables_.GetSignVariable(v, false));
}
bool nyxDispTrans::ClearDisplayVariable() {
    LUMI_FORWARD(bool, false, variables_.ClearSignVariable());
}
bool nyxDispTrans::ClearDisplayDirInfo() { LUMI_FORWARD(bool, false, dir_.ClearSignDirInfo()); }
// A caught exception gives a default-built record here, as in the other methods that return one,
// so the caller has to look at LastErrorMessage() to learn of it.
classDIR_ALL nyxDispTrans::GetAllDisplayDirInfo() {
    LUMI_FORWARD(classDIR_ALL, {}, dir_.GetAllSignDirInfo());
}
classDIR_NEXT nyxDispTrans::GetNextDisplayDirInfo() {
    LUMI_FORWARD(classDIR_NEXT, {}, dir_.GetNextSignDirInfo());
}
classDIR_FIRST nyxDispTrans::GetFirstDisplayDirInfo() {
    LUMI_FORWARD(classDIR_FIRST, {}, dir_.GetFirstSignDirInfo());
}
bool nyxDispTrans::TransmitDisplayPlayOrder(const classPLAY_ORDER& p) {
    LUMI_FORWARD(bool, false, play_.TransmitSignPlayOrder(p));
}
bool nyxDispTrans::SetDisplayPlayOrder(const classPLAY_ORDER& p) {
    LUMI_FORWARD(bool, false, play_.SetSignPlayOrder(p));
}
bool nyxDispTrans::AppendDisplayPlayOrder(const classPLAY_ORDER_APP& p) {
    LUMI_FORWARD(bool, false, play_.AppendSignPlayOrder(p));
}
classPLAY_GET_NEXT nyxDispTrans::GetDisplayPlayOrder() {
    LUMI_FORWARD(classPLAY_GET_NEXT, {}, play_.GetSignPlayOrder());
}
bool nyxDispTrans::RestartPlayOnDisplay(const classPLAY_RESTART& r) {
    LUMI_FORWARD(bool, false, play_.RestartPlayOnSign(r));
}
bool nyxDispTrans::ResumePlayOnDisplay() { LUMI_FORWARD(bool, false, play_.ResumePlayOnSign()); }
bool nyxDispTrans::StopPlayOnDisplay() { LUMI_FORWARD(bool, false, play_.StopPlayOnSign()); }
bool nyxDispTrans::PausePlayOnDisplay() { LUMI_FORWARD(bool, false, play_.PausePlayOnSign()); }
bool nyxDispTrans::StopPlayOnDisplayImmediately() {
    LUMI_FORWARD(bool, false, play_.StopPlayOnSignImmediately());
}
bool nyxDispTrans::PausePlayOnDisplayImmediately() {
    LUMI_FORWARD(bool, false, play_.PausePlayOnSignImmediately());
}
classPLAY_POLL nyxDispTrans::PollPlayOnDisplay() {
    LUMI_FORWARD(classPLAY_POLL, {}, play_.PollPlayOnSign());
}
bool nyxDispTrans::WritePlayOrderDescriptionOnDisplay(const classPLAY_DESC_WRITE& d) {
    LUMI_FORWARD(bool, false, play_.WritePlayOrderDescriptionOnSign(d));
}
classPLAY_DESC_READ nyxDispTrans::GetPlayOrderDescriptionOnDisplay() {
    LUMI_FORWARD(classPLAY_DESC_READ, {}, play_.GetPlayOrderDescriptionOnSign());
}
bool nyxDispTrans::SetAutoPlayOnDisplay(bool e) {
    LUMI_FORWARD(bool, false, play_.SetAutoPlayOnSign(e));
}
bool nyxDispTrans::SetDisplayPagedTextMessage(const classPAGE_MSG& m) {
    LUMI_FORWARD(bool, false, paged_.SetSignPagedTextMessage(m));
}
bool nyxDispTrans::StartStopPagedTextMessageOnDisplay(bool s) {
    LUMI_FORWARD(bool, false, paged_.StartStopPagedTextMessageOnSign(s));
}
bool nyxDispTrans::ShowPagedTextOnDisplay(const classPAGE_DSP& m) {
    LUMI_FORWARD(bool, false, paged_.ShowPagedTextOnSign(m));
}
std::optional<classPAGE_GET_Resp> nyxDispTrans::GetDisplayPagedMessage(const classPAGE_GET_Req& m) {
    return paged_.GetSignPagedMessage(m);
}
bool nyxDispTrans::SetDisplayScheduledMessageOnDisplay(const classSCHMSG_MSG& m) {
    LUMI_FORWARD(bool, false, sched_.SetSignScheduledMessageOnSign(m));
}
bool nyxDispTrans::SetScheduledMessageAutoManualOnDisplay(bool a) {
    LUMI_FORWARD(bool, false, sched_.SetScheduledMessageAutoManualOnSign(a));
}
bool nyxDispTrans::SetScheduledMsgPrefixOnDisplay(const classSCHMSG_PREFIX& p) {
    LUMI_FORWARD(bool, false, sched_.SetScheduledMsgPrefixOnSign(p));
}
bool nyxDispTrans::SetScheduledMsgSuffixOnDisplay(const classSCHMSG_SUFFIX& s) {
    LUMI_FORWARD(bool, false, sched_.SetScheduledMsgSuffixOnSign(s));
}
bool nyxDispTrans::SetScheduleMsgFormatOnDisplay(const classSCHMSG_FORMAT& f) {
    LUMI_FORWARD(bool, false, sched_.SetScheduleMsgFormatOnSign(f));
}
bool nyxDispTrans::ClearDisplayScheduledMessages() {
    LUMI_FORWARD(bool, false, sched_.ClearSignScheduledMessages());
}
bool nyxDispTrans::SetScheduledMsgDelayOnDisplay(const classSCHMSG_DELAY& d) {
    LUMI_FORWARD(bool, false, sched_.SetScheduledMsgDelayOnSign(d));
}
bool nyxDispTrans::SetDefaultMessageOnDisplay(const classDEFMSG_MSG& m) {
    LUMI_FORWARD(bool, false, defMsg_.SetDefaultMessageOnSign(m));
}
bool nyxDispTrans::SetDefaultMsgHorzVertOnDisplay(const classDEFMSG_HORZVERT& h) {
    LUMI_FORWARD(bool, false, defMsg_.SetDefaultMsgHorzVertOnSign(h));
}
bool nyxDispTrans::ClearDisplayFonts() { LUMI_FORWARD(bool, false, font_.ClearSignFonts()); }
// Both records are passed on by non-const reference, so the routine can write into the caller's
// objects.
bool nyxDispTrans::TransferGraphicFileToDisplay(classGRAPHIC_REC_1stBLK& f,
                                                classGRAPHIC_REC_FLWBLK& b) {
    LUMI_FORWARD(bool, false, graphic_.TransferGraphicFileToSign(f, b));
}
// Takes the same route as TransferFileToDisplay() with bAssync set; the two differ only in name
// and arguments.
bool nyxDispTrans::TransferGraphicFileToDisplayByFileName(const std::string& sFileName,
                                                          FileTime t) {
    LUMI_FORWARD(bool, false, graphic_.TransferFileAssync(sFileName, {}, t));
}
// Both arguments are ignored and no file is read. The caller gets an empty text and a Status
// signal, and LastErrorMessage() is not changed.
std::string nyxDispTrans::CreateBufferedFile(const std::string&, FileTime) {
    emit Status("CreateBufferedFile() function is deprecated, use AddFileToBuffer() instead");
    return {};
}
// Calls the method CreateBufferedFile() of the graphic routines, not the one of the same name
// above, which only reports that it is deprecated.
std::string nyxDispTrans::AddFileToBuffer(const std::string& sFileName, FileTime t) {
    LUMI_FORWARD(std::string, {}, graphic_.CreateBufferedFile(sFileName, {}, t));
}
// The text argument is ignored: what is sent is the buffer held by graphic_, which
// AddFileToBuffer() fills.
bool nyxDispTrans::TransferBufferedFile(const std::string&, std::int16_t iNumOfAckToWait) {
    return guarded("nyxDispTrans.TransferBufferedFile", false, [&] {
        // The number is not used as a count. 0 marks this as the last transmission, while 1 and 5
        // have the same effect and do not.
        graphic_.bIsTheLastXmit = iNumOfAckToWait == 0;
        return graphic_.TransferBufferedFile();
    });
}
bool nyxDispTrans::ClearBuffer() { return graphic_.ClearBuffer(); }
std::int16_t nyxDispTrans::BufferSize() { return static_cast<std::int16_t>(graphic_.iBufferSize); }
bool nyxDispTrans::DeleteFileFromDisplay(classGRAPHIC_DEL& g) {
    LUMI_FORWARD(bool, false, graphic_.DeleteFileFromSign(g));
}
bool nyxDispTrans::ShowGraphicFileOnDisplay(classGRAPHIC_DSP& g) {
    LUMI_FORWARD(bool, false, graphic_.ShowGraphicFileOnSign(g));
}
bool nyxDispTrans::SetDisplayTextMessage(const classTEXT_MSG& m) {
    LUMI_FORWARD(bool, false, text_.SetSignTextMessage(m));
}
// The record is taken by value, so whatever the routine does to it, the caller's own stays as it
// was.
bool nyxDispTrans::SetDisplayScrollMessage(classTEXT_SCRMSG m) {
    LUMI_FORWARD(bool, false, text_.SetSignScrollMessage(m));
}
bool nyxDispTrans::SetDisplayScrollSpeed(const classTEXT_SCRSPEED& s) {
    LUMI_FORWARD(bool, false, text_.SetSignScrollSpeed(s));
}
bool nyxDispTrans::SetDisplayTextTabs(const classTEXT_SETTABS& t) {
    LUMI_FORWARD(bool, false, text_.SetSignTextTabs(t));
}
bool nyxDispTrans::SetDisplayPauseRate(const classTEXT_PAUSE_RATE& p) {
    LUMI_FORWARD(bool, false, text_.SetSignPauseRate(p));
}
bool nyxDispTrans::SetDisplayBlinkRate(const classTEXT_BLINK_RATE& b) {
    LUMI_FORWARD(bool, false, text_.SetSignBlinkRate(b));
}
bool nyxDispTrans::ResetDisplay() { LUMI_FORWARD(bool, false, diag_.ResetSign()); }
bool nyxDispTrans::PrepareForDownload() { LUMI_FORWARD(bool, false, diag_.PrepareForDownload()); }
bool nyxDispTrans::SetDisplayDefault(bool e) { LUMI_FORWARD(bool, false, diag_.SetSignDefault(e)); }
bool nyxDispTrans::SetDisplayPixel_Control(const classDIAG_PIXEL_CONTROL& p) {
    LUMI_FORWARD(bool, false, diag_.SetSignPixel_Control(p));
}
bool nyxDispTrans::SetDisplayScrollOptions(const classDIAG_SCROLL_OPTIONS& s) {
    LUMI_FORWARD(bool, false, diag_.SetSignScrollOptions(s));
}
bool nyxDispTrans::ClearDisplay_RXTX_Counts() {
    LUMI_FORWARD(bool, false, diag_.ClearSign_RXTX_Counts());
}
classDIAG_STATS nyxDispTrans::GetDisplayStats() {
    LUMI_FORWARD(classDIAG_STATS, {}, diag_.GetSignStats());
}
bool nyxDispTrans::PlayCountClear() { LUMI_FORWARD(bool, false, play_.PlayCountClear()); }
// Failure gives -1, so that it can be told from a count of 0.
std::int32_t nyxDispTrans::PlayCountRead() {
    LUMI_FORWARD(std::int32_t, -1, play_.PlayCountRead());
}
bool nyxDispTrans::SetDisplayGroupMaster(classDIAG_GROUP_MASTERS& g) {
    LUMI_FORWARD(bool, false, diag_.SetSignGroupMaster(g));
}
bool nyxDispTrans::SetDisplayHWTemp(const classDIAG_HWTEMP& h) {
    LUMI_FORWARD(bool, false, diag_.SetSignHWTemp(h));
}
bool nyxDispTrans::SetDisplayDST(bool d) { LUMI_FORWARD(bool, false, diag_.SetSignDST(d)); }
bool nyxDispTrans::SetDisplaySoftSwitches(const classDIAG_SOFT_SWITCHES& s) {
    LUMI_FORWARD(bool, false, diag_.SetSignSoftSwitches(s));
}
bool nyxDispTrans::SetDisplayTempAdjust(const classDIAG_TEMP_CALIBRATION& t) {
    LUMI_FORWARD(bool, false, diag_.SetSignTempAdjust(t));
}
bool nyxDispTrans::SetDisplayScan(bool s) { LUMI_FORWARD(bool, false, diag_.SetSignScan(s)); }
bool nyxDispTrans::SetDisplayTest(const classDIAG_TEST& t) {
    LUMI_FORWARD(bool, false, diag_.SetSignTest(t));
}
classDIAG_VERSION nyxDispTrans::GetDisplayVersion() {
    LUMI_FORWARD(classDIAG_VERSION, {}, diag_.GetSignVersion());
}
bool nyxDispTrans::SetDisplayGroups(const classDIAG_GROUPS& g) {
    LUMI_FORWARD(bool, false, diag_.SetSignGroups(g));
}
bool nyxDispTrans::SetDisplayBrightnessSchedule(const classDIAG_BRIGHTNESS_SCHEDULE& s) {
    LUMI_FORWARD(bool, false, diag_.SetSignBrightnessSchedule(s));
}
bool nyxDispTrans::SetDisplayBrightnessRange(const classDIAG_BRIGHTNESS_RANGE& r) {
    LUMI_FORWARD(bool, false, diag_.SetSignBrightnessRange(r));
}
bool nyxDispTrans::SetDisplayBrightness(const classDIAG_BRIGHTNESS& b) {
    LUMI_FORWARD(bool, false, diag_.SetSignBrightness(b));
}
classDIAG_SIGNTYPE nyxDispTrans::GetDisplayType() {
    LUMI_FORWARD(classDIAG_SIGNTYPE, {}, diag_.GetSignType());
}
classDIAG_GTIME nyxDispTrans::GetDisplayTime() {
    LUMI_FORWARD(classDIAG_GTIME, {}, diag_.GetSignTime());
}
bool nyxDispTrans::SetDisplayTime(const classDIAG_STIME& t) {
    LUMI_FORWARD(bool, false, diag_.SetSignTime(t));
}
// Progress is reported through the FirmwareStatus signal, not through Status.
bool nyxDispTrans::TransmitFirmware(const std::string& f) {
    LUMI_FORWARD(bool, false, firmware_.LoadFirmwareToDisplay(f));
}
bool nyxDispTrans::ResetAndClearSign() { LUMI_FORWARD(bool, false, firmware_.ResetAndClearSign()); }
// Speaks to firmware_ alone. UserAbort() sets other marks and does not call this.
void nyxDispTrans::CancelFirmwareTransmit() { firmware_.CancelCommand(); }
bool nyxDispTrans::PlaySubPlayOrder(std::int16_t n) {
    LUMI_FORWARD(bool, false, play_.SetSignSubPlayOrder(n));
}
classDIR_FILE nyxDispTrans::GetDisplayDirInfo(const std::string& f) {
    LUMI_FORWARD(classDIR_FILE, {}, dir_.GetSignDirInfo(f));
}
// Depends on bPeerRefusesReadBack, which is set anew each time a link is opened.
bool nyxDispTrans::GetFileFromSignByFileName(const std::string& sFileName,
                                             const std::string& sDestFileName) {
    LUMI_FORWARD(bool, false, graphic_.GetFileFromSign(sFileName, sDestFileName));
}
// bAssync chooses between two routines with the same arguments and the same kind of result; the
// choice is made inside the lambda, so both run under guarded().
bool nyxDispTrans::TransferFileToDisplay(const std::string& sFileName, FileTime t, bool bAssync) {
    LUMI_FORWARD(bool, false,
                 bAssync ? graphic_.TransferFileAssync(sFileName, {}, t)
                         : graphic_.TransferGraphicFileToSignByFileName(sFileName, {}, t));
}
// The text is passed by non-const reference, as in SetDisplayName(), so the caller's string may be
// different afterwards.
bool nyxDispTrans::SetSerialNumber(std::string& s) {
    LUMI_FORWARD(bool, false, diag_.SetSerialNumber(s));
}
std::string nyxDispTrans::GetSerialNumber() {
    LUMI_FORWARD(std::string, {}, diag_.GetSerialNumber());
}
bool nyxDispTrans::SetDisplayName(std::string& s) {
    LUMI_FORWARD(bool, false, diag_.SetDisplayName(s));
}
std::string nyxDispTrans::GetDisplayName() {
    LUMI_FORWARD(std::string, {}, diag_.GetDisplayName());
}
bool nyxDispTrans::TransmitRZ4Firmware(const std::string& f, const std::string& l) {
    LUMI_FORWARD(bool, false, firmware_.LoadRZ4FirmwareToDisplay(f, l));
}

#undef LUMI_FORWARD

}  // namespace lumi
