/*
 * Sends one request through the control's engine and gathers the outcome for the routine that
 * asked. The engine fills the reply and the broadcast flag, and the outcome keeps a pointer to the
 * engine's error text. Judging may write into that shared text, so do it before the next request.
 */
#include "transmission/control/CommandRoutineBase.h"

#include "platform/Error.h"
#include "transmission/protocol/ProtocolFrame.h"

namespace lumi {

bool Exchange::judged() const {
    if (broadcast) return ok;
    if (IsReplyOK(reply)) return true;
    // A text the engine already left is kept. Nine bytes are needed because index 8 is read below.
    if (why && why->empty() && reply.size() >= 9) {
        // 00h is also the code of COMMAND ERROR; any other code lacks the OK.
        const auto code = static_cast<std::uint8_t>(reply[4]);
        const auto codeFnc = static_cast<std::uint8_t>(reply[8]);
        *why = "Xmit Error - CMD:[" + hexText(code) + "] " +
               (code == 0 ? LookUpCommandErrorCode(0) : std::string("No MESSAGE OK")) + " - FNC:[" +
               hexText(codeFnc) + "] for CMD:[" + hexText(cmd) + "] - FNC:[" + hexText(fnc) + "] ";
    }
    return false;
}

classrTransRoutines& CommandRoutineBase::engine() const {
    // Using a routine before the control has set its engine ends here.
    if (!m_TransmitionRoutines) throw VbError(kErrObjectNotSet);
    return *m_TransmitionRoutines;
}

bool CommandRoutineBase::TransmitPacket(std::uint8_t tCmd, std::uint8_t tFNC,
                                        std::int16_t goodPackLength, const std::string& DtaStr,
                                        std::string& ReceiveString, bool& isBroadCast,
                                        const std::string& myBuffer) {
    return engine().TransmitPacket(tCmd, tFNC, goodPackLength, DtaStr, ReceiveString, isBroadCast,
                                   myBuffer);
}

Exchange CommandRoutineBase::exchange(std::uint8_t cmd, std::uint8_t fnc,
                                      std::int16_t goodPackLength, const std::string& data,
                                      bool broadcast) {
    Exchange e;
    e.broadcast = broadcast;
    e.cmd = cmd;
    e.fnc = fnc;
    // A pointer, not a copy: it shows whatever the engine's text is at the time of reading.
    e.why = &engine().m_OutPutRoutines.m_LastErrorMessage;
    e.ok = TransmitPacket(cmd, fnc, goodPackLength, data, e.reply, e.broadcast);
    return e;
}

}  // namespace lumi
