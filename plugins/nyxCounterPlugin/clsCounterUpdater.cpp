/*
 * Turns stored counter settings into commands for one node through TransControl, which must be set
 * before either update method is called. Both methods choose the node first and then reuse one
 * record, refilling its fields for each counter. Definitions are indexed from 0 but sent as
 * counters from 1, while control entries use the counter number itself.
 */
#include "plugins/nyxCounterPlugin/clsCounterUpdater.h"

#include "plugins/nyxCounterPlugin/clsCounterInfo.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

void clsCounterUpdater::setNode(int16_t iDest) {
    if (iDest >= 0) TransControl->DestinationNode(iDest);
}

// The display counts as having the counter when its reply carries the number that was asked for.
bool clsCounterUpdater::IsCounterDefinedOnDisplay(int16_t counter) {
    classCOUNTER_READ_Req request;
    request.counter_num(counter);
    return TransControl->GetDisplayCounter(request).counter_num() == counter;
}

bool clsCounterUpdater::UpdateCounterDataOnDisplay(int16_t iDest, const clsCounterInfo& cCntrInfo) {
    setNode(iDest);
    bool result = false;
    classCOUNTER_DEFINE record;
    for (int16_t i = 0; i < NumberOfCounters; ++i) {
        const auto counter = static_cast<int16_t>(i + 1);
        // The display is asked only when overwriting is off. A counter left alone counts as
        // success, so a node where all sixteen are kept still returns true.
        if (!cCntrInfo.OverWrite(i) && IsCounterDefinedOnDisplay(counter)) {
            result = true;
            continue;
        }
        record.counter_num(counter);
        record.operation(cCntrInfo.Operation(i));
        record.frequency(cCntrInfo.Frequency(i));
        record.clear_mode(cCntrInfo.Clear_Mode(i));
        record.incdec_value(cCntrInfo.IncDecVal(i));
        record.format_mode(cCntrInfo.Format_Mode(i));
        record.autoreload(cCntrInfo.Auto_Reload(i));
        record.start_value(cCntrInfo.Start_Value(i));
        record.stop_value(cCntrInfo.StopValue(i));
        result = TransControl->DefineDisplayCounter(record);
        if (!result) break;
    }
    return result;
}

bool clsCounterUpdater::UpdateCounterAttributesOnDisplay(int16_t iDest,
                                                         const clsCounterInfo& cCntrInfo) {
    setNode(iDest);
    classCOUNTER_CONTROL record;
    const auto send = [&](int16_t counter, int16_t entry) {
        record.counter_num(counter);
        record.Status(cCntrInfo.Status(entry));
        record.color(cCntrInfo.Color(entry));
        record.blink(cCntrInfo.Blink(entry));
        record.inverse(cCntrInfo.Inverse(entry));
        return TransControl->ControlDisplayCounter(record);
    };
    // Counter number 0 with control entry 0 replaces the sixteen single commands.
    if (cCntrInfo.UseOneSettingForAllCTLS()) return send(0, 0);
    // Stays false when the loop does not run, so a count below 1 reports failure.
    bool result = false;
    for (int16_t n = 1; n <= NumberOfCounters; ++n) {
        result = send(n, n);
        if (!result) break;
    }
    return result;
}

}  // namespace lumi
