#pragma once

// Sends the counter settings to one node of a display over a link that is
// already open: the sixteen definitions (a counter that must not be
// overwritten is read first and left alone when the display has it), or the
// control attributes (sixteen, or the universal one for all counters). Stops
// at the first command the display refuses. Shows and writes nothing.

#include <cstdint>

namespace lumi {

class clsCounterInfo;
class nyxDispTrans;

class clsCounterUpdater {
  public:
    nyxDispTrans* TransControl = nullptr;  // not owned
    int16_t NumberOfCounters = 16;         // at most 16

    // A negative iDest keeps the node the control addresses. False when a
    // definition was refused, or when NumberOfCounters is below 1.
    [[nodiscard]] bool UpdateCounterDataOnDisplay(int16_t iDest, const clsCounterInfo& cCntrInfo);
    [[nodiscard]] bool UpdateCounterAttributesOnDisplay(int16_t iDest,
                                                        const clsCounterInfo& cCntrInfo);

  private:
    bool IsCounterDefinedOnDisplay(int16_t counter);
    void setNode(int16_t iDest);
};

}  // namespace lumi
