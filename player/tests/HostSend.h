#pragma once

// One transaction of this suite's host engine; the reply's data bytes, and a
// test failure when the transaction failed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "transmission/link/classrOutPutRoutines.h"
#include "transmission/link/classrTransRoutines.h"

namespace lumi::player::test {

inline std::string hostSend(classrTransRoutines& engine, classrOutPutRoutines& link,
                            std::uint8_t cmd, std::uint8_t fnc, const std::string& data = "") {
    std::string reply;
    bool broadcast = false;
    const bool ok = engine.TransmitPacket(cmd, fnc, 12, data, reply, broadcast, "");
    EXPECT_TRUE(ok) << "CMD " << int(cmd) << " FNC " << int(fnc) << ": " << link.m_LastErrorMessage;
    if (!ok || reply.size() < 12) return {};
    return reply.substr(9, reply.size() - 12);
}

}  // namespace lumi::player::test
