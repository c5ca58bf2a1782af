/*
 * Sends the text variable requests of command 9 through the inherited exchange() and returns
 * either the judged result or, for a read, the decoded record. SetSignMultipleVariablesAutoProcess
 * splits a long list over several FNC 3 requests, filling each up to a size budget before sending
 * it and going on only while they succeed.
 */
#include "transmission/control/classrVariableCmdsRoutines.h"

namespace lumi {

namespace {
constexpr int kChunkStart = 16;
constexpr int kPerVariable = 5;
}  // namespace

classVARIABLE_READ_Res classrVariableCmdsRoutines::GetSignVariable(const classVARIABLE_READ_Req& r, bool isBroadCast) {
    classVARIABLE_READ_Res rec;
    const Exchange e = exchange(9, 0, 265, r.GetStringFromData(), isBroadCast);
    if (e.ok) (void)rec.GetDataFromString(e.data());
    return rec;
}

bool classrVariableCmdsRoutines::SetSignVariable(const classVARIABLE_WRITE& v) {
    return exchange(9, 1, 12, v.GetStringFromData()).judged();
}
bool classrVariableCmdsRoutines::ClearSignVariable() { return exchange(9, 2, 12).judged(); }
bool classrVariableCmdsRoutines::SetSignMultipleVariable(const classVARIABLE_MULTIWRITE& v) {
    return exchange(9, 3, 12, v.GetStringFromData()).judged();
}
bool classrVariableCmdsRoutines::SetSignVariableAttributes(const classVARIABLE_ATTRIBUTES& a, bool isBroadCast) {
    return exchange(9, 4, 12, a.GetStringFromData(), isBroadCast).judged();
}

bool classrVariableCmdsRoutines::SetSignMultipleVariablesAutoProcess(const classVARIABLE_MULTIWRITE& sVar) {
    const int total = sVar.num_vars();
    int i = 1;
    // An empty list sends nothing and returns this false.
    bool result = false;
    while (i <= total) {
        // A fresh chunk each time: nothing of the previous one can go again.
        classVARIABLE_MULTIWRITE chunk;
        // With Lengths of 300, size grows 16, 321, 626, 931; a fourth would make 1236, so it opens
        // the next request.
        int size = kChunkStart;
        int count = 0;
        while (i <= total) {
            const int grown = size + sVar.Length(static_cast<std::int16_t>(i)) + kPerVariable;
            // i is not advanced here, so the variable that did not fit is looked at again as the
            // first of the next chunk.
            if (grown >= kMultiWriteBudget && count > 0) break;
            if (grown >= kMultiWriteBudget) {
                // Too big for the budget: it goes alone when one frame holds it.
                const int wire = 1 + 3 + static_cast<int>(sVar.variable(static_cast<std::int16_t>(i)).size());
                // The budget counts the declared Length, but this check counts the text's real
                // size plus 4 bytes, so up to 15998 characters pass.
                if (wire > kMaxFrameData) {
                    if (m_TransmitionRoutines)
                        m_TransmitionRoutines->m_OutPutRoutines.m_LastErrorMessage =
                            "Variable " + std::to_string(i) + " is too long to be sent";
                    // Chunks before this one have already been sent.
                    return false;
                }
            }
            ++count;
            chunk.num_vars(static_cast<std::int16_t>(count));
            const auto src = static_cast<std::int16_t>(i);
            const auto dst = static_cast<std::int16_t>(count);
            chunk.X(dst, sVar.X(src));
            chunk.Length(dst, sVar.Length(src));
            chunk.variable(dst, sVar.variable(src));
            size = grown;
            ++i;
            // True only after an oversized variable was taken as the first, for example Length
            // 979, which gives exactly 1000; leaving here keeps it alone in its request.
            if (size >= kMultiWriteBudget) break;
        }
        result = exchange(9, 3, 12, chunk.GetStringFromData()).judged();
        if (!result) break;
    }
    return result;
}

}  // namespace lumi
