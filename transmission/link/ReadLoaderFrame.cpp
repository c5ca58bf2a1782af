/*
 * Takes one loader reply off the link in wire order: flag, header, text for a query, check word.
 * The record is cleared first, so a failed read leaves nothing of an earlier reply in it.
 */
#include "transmission/link/ReadLoaderFrame.h"

#include "platform/Clock.h"

namespace lumi {

bool ReadLoaderFrame(classrOutPutRoutines& link, FirmwareDLRZ4& reply) {
    auto& c = clock();
    reply.ClearCMD();
    const auto flagDeadline = c.steadyNow() + kLoaderReplyWait;
    while (true) {
        if (!link.m_ConnectVars.m_ConnectionOpen) return false;
        const std::string b = link.InputStr("", 1);
        if (!b.empty() && static_cast<unsigned char>(b[0]) == FirmwareDLRZ4::kFlag) break;
        if (c.steadyNow() > flagDeadline) return false;
    }
    // The search has already taken the flag, so it is put back in front of the 8 bytes that follow
    // to make the nine-byte header.
    const std::string header =
        std::string(1, static_cast<char>(FirmwareDLRZ4::kFlag)) + link.InputStr("", 8);
    // A cut-short header is no reply: the record stays as cleared.
    if (!reply.SetStreamData(header)) return false;
    if (reply.Command() == FDL_QUERY) {
        std::string text;
        // The text gets a fresh deadline. Running out of time, reaching the size limit or losing
        // the link ends the text but not the reply: what came is stored and the result is still
        // true.
        const auto textDeadline = c.steadyNow() + kLoaderReplyWait;
        while (text.size() < kMaxLoaderQueryText && link.m_ConnectVars.m_ConnectionOpen) {
            const std::string b = link.InputStr("", 1);
            if (!b.empty() && b[0] == '\0') break;
            text += b;
            if (c.steadyNow() > textDeadline) break;
        }
        reply.Data(text);
    }
    (void)link.InputStr("", 2);
    return true;
}

}  // namespace lumi
