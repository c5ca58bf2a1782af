/*
 * Puts the changed pictures of a revised playfile on a display over one open link. UpdateDisplay
 * collects the changed names once, then asks each address for its size and hands its nodes to
 * updateNode, highest number first. readSize must come before updateNode because it stores the
 * pixel size, switches and sign type in the shared converter, and updateNode cuts the node's
 * rectangle out of that size. Both playfile objects carry a current frame that ChangedFiles moves,
 * so callers cannot rely on it being kept. The result of each node decides whether the loops go
 * on, and the link is closed after them either way.
 */
#include "plugins/nyxPFGraphicRep/ReplaceTransfer.h"

#include <set>

#include "converter/classPFConstructor.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "dialogs/choosers/FileSearch.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "transmission/control/nyxDispTrans.h"
#include "transmission/link/DisplayConnection.h"
#include "transmission/protocol/classPLAY_ORDER.h"
#include "transmission/protocol/classPLAY_RESTART.h"

namespace lumi::graphicrep {

namespace {

// Takes the last three characters in upper case without looking for a dot; a shorter string is
// returned whole.
std::string lastThree(const std::string& s) {
    return toUpper(s.size() >= 3 ? s.substr(s.size() - 3) : s);
}

bool isPicture(const std::string& file) {
    const std::string ext = lastThree(file);
    return ext == "BMP" || ext == "BCP" || ext == "BSP";
}

// Both sides of the name match in updateNode come through here, so a change to this form has to
// suit both.
std::string shortNameOf(const std::string& file) {
    return GetFileNameFromString(GetShortFileName(file));
}

}  // namespace

classCONNECTION_METHOD ConnectionOf(const DisplayDatabaseClass& d) {
    ConnectionRules rules;
    rules.otherMethods = NetworkConnect;
    return ConnectionFromDisplay(d, rules);
}

ReplaceTransfer::ReplaceTransfer(nyxDispTrans& control, classPFConstructor& converter,
                                 FrameInfoClass& revised, FrameInfoClass& original)
    : ctl_(control), conv_(converter), revised_(revised), original_(original) {}

void ReplaceTransfer::status(const std::string& text) {
    // The callback is optional, and calling an empty std::function would throw.
    if (onStatus) onStatus(text);
}

// Steps both playfiles through the same frame numbers, counted from 1, and compares the picture
// names as exact strings. A picture whose content changed under the same name is not found. Both
// objects are left on the last frame visited.
std::vector<std::string> ReplaceTransfer::ChangedFiles() {
    std::vector<std::string> out;
    for (int16_t f = 1; f <= revised_.TotalFrames(); ++f) {
        revised_.CurrentFrame(f);
        original_.CurrentFrame(f);
        const std::string now = revised_.PicturefileName();
        if (!isPicture(now) || now == original_.PicturefileName()) continue;
        const std::string name = shortNameOf(now);
        // A frame that takes three display frames adds its name three times.
        for (int16_t i = 0; i < revised_.TotalDisplayFramesUsedForThisFrame(); ++i)
            out.push_back(name);
    }
    return out;
}

bool ReplaceTransfer::readSize(int& slavesWide, int& slavesHigh) {
    const classDIAG_STATS stats = ctl_.GetDisplayStats();
    // A height of zero, here or in the sign type, counts as no usable answer. Both checks come
    // before the first assignment, so a failed read leaves the converter and the two outputs as
    // they were.
    if (stats.totpixels_high() == 0) return false;
    const classDIAG_SIGNTYPE type = ctl_.GetDisplayType();
    if (type.pix_height() == 0) return false;
    slavesHigh = stats.slaveshigh();
    slavesWide = stats.slaveswide();
    conv_.PixelsHigh(stats.totpixels_high());
    conv_.PixelsWide(stats.totpixels_wide());
    conv_.Switch1(stats.switch1());
    conv_.Switch2(stats.switch2());
    conv_.signtype(type.signtype());
    return true;
}

bool ReplaceTransfer::UpdateDisplay(const DisplayDatabaseClass& displays) {
    status("Preparing to Open Connection to Display!");
    const bool open = ctl_.OpenConnectionToDisplay(ConnectionOf(displays));
    status(open ? "Connection Open" : "Connection Problem");
    if (!open) return false;
    const std::vector<std::string> changed = ChangedFiles();
    // ChangedFiles has moved the revised playfile to its last frame.
    revised_.CurrentFrame(1);
    bool ok = true;
    for (const int16_t address : ParseDisplayIDs(displays.DisplayIDs())) {
        ctl_.DestinationNode(static_cast<int16_t>(address));
        int sw = 0, sh = 0;
        if (!readSize(sw, sh)) {
            ok = false;
            break;
        }
        const int first = address;
        // The slave counts leave out the master's own column and row, hence the + 1. Address 5
        // with one slave wide and one high covers 5 to 8: node 8 is column 1, row 1, then 7 is
        // 0,1, 6 is 1,0 and 5 is 0,0.
        const int last = first + (sw + 1) * (sh + 1) - 1;
        int c = sw, r = sh;
        for (int n = last; n >= first; --n) {
            const NodeResult result = updateNode(n, c, r, sw, sh, changed);
            ok = result == NodeResult::Ok;
            if (result == NodeResult::Abort) break;
            // Going down in node number moves left along a row, then to the right end of the row
            // above.
            if (--c < 0) {
                c = sw;
                --r;
            }
        }
        // An aborted node has set ok to false, so this ends the address loop too and still reaches
        // the close below.
        if (!ok) break;
    }
    status("Closing Connection");
    ctl_.CloseConnectionToDisplay();
    return ok;
}

ReplaceTransfer::NodeResult ReplaceTransfer::updateNode(
    int node, int c, int r, int sw, int sh, const std::vector<std::string>& changedFiles) {
    ctl_.DestinationNode(static_cast<int16_t>(node));
    bool result = ctl_.StopPlayOnDisplayImmediately();
    // Sizes stay fractional until the edges are rounded. With 100 pixels over three columns a
    // column is 33.33 wide, so column 2 starts at 67 and stops at 100.
    const double cw = static_cast<double>(conv_.PixelsWide()) / (sw + 1);
    const double ch = static_cast<double>(conv_.PixelsHigh()) / (sh + 1);
    const double startX = roundHalfEven(c * cw), startY = roundHalfEven(ch * r);
    const auto stopX = static_cast<int16_t>(roundHalfEven(cw + startX));
    const auto stopY = static_cast<int16_t>(roundHalfEven(ch + startY));
    const auto list = conv_.LoadFrameInfoAndMakeFileWithObject(
        revised_, static_cast<int16_t>(startX), static_cast<int16_t>(startY), stopX, stopY, false);
    if (!list) return NodeResult::Abort;
    // Each node gets its own copy of every changed picture, each file once.
    std::vector<std::string> changed = changedFiles;
    // The list of names is copied for each node and used up as matches are found, while this set
    // keeps a file from being sent twice when its name is listed several times.
    std::set<std::string> sent;
    classPLAY_ORDER order;
    order.num_entries(list->num_entries());
    int16_t added = 0;
    for (int16_t e = 1; e <= list->num_entries(); ++e) {
        const std::string file = list->FileName(e);
        const std::string shortName = toUpper(shortNameOf(file));
        if (!list->AddToPlayorderOnly(e) && isPicture(file)) {
            for (std::string& entry : changed) {
                // Ten characters cover an eight-character name, the dot and the first letter of
                // the extension. PICTURE1.BMP therefore matches its converted PICTURE1.BCP.
                if (!entry.empty() && shortName.substr(0, 10) == toUpper(entry).substr(0, 10)) {
                    entry.clear();
                    if (sent.insert(file).second) {
                        status("Sending " + GetFileNameFromString(file));
                        result = ctl_.TransferGraphicFileToDisplayByFileName(
                            file, list->OriginalTimeStamp(e));
                    }
                } else {
                    status("Skipping " + GetFileNameFromString(file));
                    result = true;
                }
                if (!result) return NodeResult::Abort;
            }
        }
        // Upload-only entries take no place in the play order, so added can fall behind e. With
        // three entries of which the second is upload-only, the third becomes number 2.
        if (!list->UploadOnly(e)) {
            ++added;
            order.delay(added, list->Delay(e));
            order.FileName(added, shortName);
            order.prefix(added, list->Prefix(e));
            order.suffix(added, list->Suffix(e));
        }
    }
    // The order was sized for the whole list above and is cut here to the entries filled in.
    order.num_entries(added);
    (void)ctl_.TransmitDisplayPlayOrder(order);
    // Play was stopped at the start of this node's turn, so it is started again once the new order
    // has been sent.
    classPLAY_RESTART restart;
    restart.loopctr(255);
    (void)ctl_.RestartPlayOnDisplay(restart);
    return result ? NodeResult::Ok : NodeResult::Failed;
}

}  // namespace lumi::graphicrep
