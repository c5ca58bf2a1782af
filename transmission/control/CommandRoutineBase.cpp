#include "transmission/control/CommandRoutineBase.h"

#include "platform/Error.h"

namespace lumi {

classrTransRoutines& CommandRoutineBase::engine() const {
    if (!m_TransmitionRoutines) throw VbError(kErrObjectNotSet);
    return *m_TransmitionRoutines;
}

bool CommandRoutineBase::TransmitPacket(std::uint8_t tCmd, std::uint8_t tFNC, std::int16_t goodPackLength,
                                        const std::string& DtaStr, std::string& ReceiveString, bool& isBroadCast,
                                        const std::string& myBuffer) {
    return engine().TransmitPacket(tCmd, tFNC, goodPackLength, DtaStr, ReceiveString, isBroadCast, myBuffer);
}

Exchange CommandRoutineBase::exchange(std::uint8_t cmd, std::uint8_t fnc, std::int16_t goodPackLength,
                                      const std::string& data, bool broadcast) {
    Exchange e;
    e.broadcast = broadcast;
    e.ok = TransmitPacket(cmd, fnc, goodPackLength, data, e.reply, e.broadcast);
    return e;
}

}  // namespace lumi
