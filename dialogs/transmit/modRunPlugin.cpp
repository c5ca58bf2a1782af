/*
 * Passes the control and the playfile through each loaded plug-in in turn, carrying a replaced
 * playfile on to the next.
 */
#include "dialogs/transmit/modRunPlugin.h"

#include "core/FrameInfoObject.h"
#include "platform/Error.h"
#include "pluginhost/nyxPluginMaster.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

void RunPreTransmitPlugins(nyxDispTrans& control, nyxPluginMaster& host, FrameInfoClass*& playfile,
                           std::vector<std::unique_ptr<QObject>>& replacements) {
    const auto info = host.GetLoadedPluginsInfo();
    if (!info || !playfile) return;
    for (std::int16_t i = 0; i < info->iTotalPlugins(); ++i) {
        // Made anew on each pass, because the plug-in before may have replaced the playfile.
        FrameInfoObject face(*playfile);
        QObject* ctl = &control;
        QObject* file = &face;
        host.ExecutePreTransmitMethod(info->sPluginNames(i), ctl, file);
        // Objects a plug-in hands back in place of ours are ours to own.
        if (ctl != &control) delete ctl;
        if (file != &face) {
            std::unique_ptr<QObject> handed(file);
            // An object that holds no playfile is deleted at the end of this block, and the
            // current playfile stays.
            if (FrameInfoClass* replaced = FrameInfoObject::playfileOf(handed.get())) {
                playfile = replaced;
                replacements.push_back(std::move(handed));
            }
        }
    }
}

}  // namespace lumi
