#pragma once

// Sends one node's group list or master list, taken from the group model, over
// a link that is already open: one command per call, the group numbers as one
// byte each, padded with zeros to ten. A group text whose value lies outside
// 0..255 throws VbError(5) to the caller.

#include <cstdint>
#include <string>

namespace lumi {

class clsGroupInfo;
class nyxDispTrans;

class clsGroupUpdater {
  public:
    nyxDispTrans* TransControl = nullptr;  // not owned
    clsGroupInfo* GroupData = nullptr;     // not owned; its current ID moves

    // A negative iDest keeps the node the control addresses; the node is
    // looked up as its three-digit ID ("007"). The control's answer.
    [[nodiscard]] bool UpdateGroupOnDisplay(int16_t iDest);
    [[nodiscard]] bool UpdateMasterOnDisplay(int16_t iDest);

    // The ten (or more) bytes of the node's list, as sent.
    static std::string GroupBytes(clsGroupInfo& model, int16_t iDest, bool masters);
};

}  // namespace lumi
