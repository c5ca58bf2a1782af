/*
 * Queries the node the control is currently addressing and spreads the answer over the converter,
 * the shared transmit state and the display record, from which the later conversion steps read
 * size and grid. For the broadcast node the flow is reversed and the record feeds the converter.
 * The grouping method moves the control's DestinationNode itself and leaves it on the first
 * processor, so a caller has to select its own node again afterwards.
 */
#include "dialogs/transmit/SignInfoForConversion.h"

#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/Error.h"
#include "platform/Numbers.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

bool SignInfoForConversion::GetSignInfoForPFC() {
    return trapped("GetSignInfoForPFC", false, [&] {
        auto& disp = *c_.state.dDispInfo;
        if (c_.ctl.DestinationNode() == kBroadcastNode) {
            c_.conv.PixelsHigh(disp.DisplayHeight());
            c_.conv.PixelsWide(disp.DisplayWidth());
            c_.conv.signtype(toInt16(Val(disp.DisplayType())));
            c_.conv.Switch1(disp.Switch1());
            c_.conv.Switch2(disp.Switch2());
            c_.conv.AppDesc(disp.AppDesc());
            return true;
        }
        c_.show("Retrieving Display Type Information!");
        const classDIAG_SIGNTYPE t = c_.ctl.GetDisplayType();
        // The description and the flag derived from it are stored before the reply is judged, so
        // they change even when the method then returns false.
        disp.AppDesc(t.app_desc());
        c_.state.bUseNewBcc = WantsNewBcc(t.app_desc());
        // A height of zero is taken as no answer; the converter still has its former values at
        // this point.
        if (t.pix_height() == 0) {
            c_.show(
                "Display Information NOT Received! Please Check connections and Display Setup "
                "Information!");
            return false;
        }
        c_.show("Display Type Retrieved. Preparing To Process PlayFile!");
        c_.conv.Switch1(t.sw_1());
        c_.conv.Switch2(t.sw_2());
        c_.conv.signtype(t.signtype());
        c_.state.grid = CpuGridOf(t.sw_4());
        c_.conv.PixelsHigh(t.pix_height());
        c_.conv.PixelsWide(t.pix_width());
        c_.conv.AppDesc(t.app_desc());
        disp.DisplayHeight(c_.conv.PixelsHigh());
        disp.DisplayWidth(c_.conv.PixelsWide());
        disp.DisplayType(std::to_string(t.signtype()));
        const int frames = c_.state.FrameFile->HowManyUsedDisplayFramesAreThere();
        // An exact fit is accepted: 100 frames pass on a display holding 100, while 101 are
        // refused. Converter and record are already overwritten by then.
        if (t.tot_frames() >= frames) return true;
        c_.report("Your Playfile is too large to fit this display!");
        c_.report("Capacity of display is: " + std::to_string(t.tot_frames()) + " frames.");
        c_.report("You have " + std::to_string(frames) + " frames in your playfile.");
        return false;
    });
}

// Goes downwards so that the first processor, the future master, comes last. For IDs 5 to 8 the
// order is 8, 7, 6, 5 and the group address is 205.
std::int16_t SignInfoForConversion::SetMultiCPUGroups(std::int16_t iFirstID, std::int16_t iLastID) {
    const std::int16_t group = GroupAddressFor(iFirstID);
    classDIAG_GROUPS groups;
    groups.groups(std::string(1, static_cast<char>(group)) + std::string(9, '\0'));
    for (std::int16_t id = iLastID; id >= iFirstID; --id) {
        classDIAG_GROUP_MASTERS masters;
        masters.group_ids(std::string(10, '\0'));
        c_.ctl.DestinationNode(id);
        if (!c_.ctl.StopPlayOnDisplayImmediately()) {
            // A secondary that does not stop is logged and left ungrouped; the same failure on the
            // first processor ends the whole attempt.
            if (id != iFirstID) {
                c_.showRed("Could not stop secondary Display ID=" + std::to_string(id));
                continue;
            }
            c_.showRed("Could not stop Master Display ID=" + std::to_string(iFirstID));
            return 0;
        }
        if (!c_.ctl.SetDisplayGroups(groups))
            c_.showRed("Could Not Set Display Group for ID=" + std::to_string(id));
        const bool master = c_.ctl.SetDisplayGroupMaster(masters);
        if (!master) c_.showRed("Could Not Set Display Master Group for ID=" + std::to_string(id));
        if (id == iFirstID && !master) return 0;
    }
    classDIAG_GROUP_MASTERS final;
    final.broadcast_id(0);
    final.group_ids(std::string(1, static_cast<char>(group)) + std::string(9, '\0'));
    c_.ctl.DestinationNode(iFirstID);
    if (!c_.ctl.SetDisplayGroupMaster(final)) return 0;
    // The detour through unsigned char undoes the narrowing to char: 205 comes back as 205 and not
    // as -51.
    return static_cast<std::int16_t>(static_cast<unsigned char>(final.group_ids()[0]));
}

}  // namespace lumi
