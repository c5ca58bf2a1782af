#pragma once

// Sends one node's group list or master list, taken from the group model, over
// a link that is already open: one command per call, the group numbers as one
// byte each, padded with zeros to ten. A group text whose value lies outside
// 0..255 throws VbError(5) to the caller.

#include <cstdint>
#include <string>
#include <vector>

namespace lumi {

class clsGroupInfo;
class nyxDispTrans;

class clsGroupUpdater {
  public:
    static constexpr int kFirstGroup = 201, kLastGroup = 250;
    static constexpr std::size_t kGroupSlots = 10;

    nyxDispTrans* TransControl = nullptr;  // not owned
    clsGroupInfo* GroupData = nullptr;     // not owned; its current ID moves

    // A negative iDest keeps the node the control addresses; the node is
    // looked up as its three-digit ID ("007"). The control's answer.
    [[nodiscard]] bool UpdateGroupOnDisplay(int16_t iDest);
    [[nodiscard]] bool UpdateMasterOnDisplay(int16_t iDest);

    // The ten (or more) bytes of the node's list, as sent.
    static std::string GroupBytes(clsGroupInfo& model, int16_t iDest, bool masters);

    // The groups of a list as sent that a display keeps, and those it drops.
    // A display keeps group addresses 201 to 250 among the first ten bytes of
    // its group list; of a master list it keeps them up to the first byte
    // outside 201..250.
    struct Taken {
        std::vector<int> kept, dropped;
    };
    static Taken TakenByDisplay(const std::string& bytes, bool masters);
};

}  // namespace lumi
