/*
 * Loads a playfile into a temporary object and renders it as listing text, which replaces the
 * caller's string only after a successful load.
 */
#include "scheduling/onboard/PlayfileReport.h"

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/PlayfileListing.h"

namespace lumi::onboard {

bool playfileReport(const std::string& path, std::string& text) {
    FrameInfoClass playfile;
    if (!playfile.GetPlayfileFromDisk(path)) return false;
    text = ListingText(playfile, true);
    return true;
}

}  // namespace lumi::onboard
