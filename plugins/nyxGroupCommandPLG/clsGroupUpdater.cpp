/*
 * Turns a node's group or master texts into the byte list of one command, sends it through the
 * control, and works out which groups a display will keep. The two Update methods address the
 * node, build the bytes with GroupBytes and pass them on in a record. TransControl and GroupData
 * must be set before either is called.
 */
#include "plugins/nyxGroupCommandPLG/clsGroupUpdater.h"

#include <cstdio>

#include "platform/Error.h"
#include "platform/Numbers.h"
#include "plugins/nyxGroupCommandPLG/clsGroupInfo.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

std::string clsGroupUpdater::GroupBytes(clsGroupInfo& model, int16_t iDest, bool masters) {
    char key[16];
    std::snprintf(key, sizeof key, "%03d", static_cast<int>(iDest));
    model.SelectID(key);
    const int16_t count = masters ? model.MasterCount() : model.GroupCount();
    std::string bytes;
    for (int16_t k = 1; k <= count; ++k) {
        // The range is checked after rounding: "201.5" becomes 202, and "255.4" passes as 255.
        const double value = roundHalfEven(Val(masters ? model.Master(k) : model.Group(k)));
        if (value < 0 || value > 255) throw VbError(kErrInvalidCall);
        bytes += static_cast<char>(static_cast<unsigned char>(value));
    }
    // Only short lists are padded; twelve groups stay twelve bytes.
    if (bytes.size() < 10) bytes.append(10 - bytes.size(), '\0');
    return bytes;
}

clsGroupUpdater::Taken clsGroupUpdater::TakenByDisplay(const std::string& bytes, bool masters) {
    Taken t;
    bool ended = false;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const int g = static_cast<unsigned char>(bytes[k]);
        if (g == 0) {
            // A zero ends a master list but is merely skipped in a group list: 201, 0, 202 keeps
            // 201 alone as masters, both as groups.
            if (masters) ended = true;
            continue;
        }
        const bool address = g >= kFirstGroup && g <= kLastGroup;
        if (masters && !address) ended = true;
        if (address && k < kGroupSlots && !ended)
            t.kept.push_back(g);
        else
            t.dropped.push_back(g);
    }
    return t;
}

bool clsGroupUpdater::UpdateGroupOnDisplay(int16_t iDest) {
    if (iDest >= 0) TransControl->DestinationNode(iDest);
    classDIAG_GROUPS record;
    record.groups(GroupBytes(*GroupData, iDest, false));
    return TransControl->SetDisplayGroups(record);
}

bool clsGroupUpdater::UpdateMasterOnDisplay(int16_t iDest) {
    if (iDest >= 0) TransControl->DestinationNode(iDest);
    classDIAG_GROUP_MASTERS record;
    record.group_ids(GroupBytes(*GroupData, iDest, true));
    return TransControl->SetDisplayGroupMaster(record);
}

}  // namespace lumi
