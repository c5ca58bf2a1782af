#include "dialogs/transmit/modRunPlugin.h"

#include "platform/Error.h"
#include "pluginhost/nyxPluginMaster.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi {

void RunPreTransmitPlugins(nyxDispTrans& control, nyxPluginMaster& host,
                           FrameInfoClass*& playfile) {
    (void)playfile;
    const auto info = host.GetLoadedPluginsInfo();
    if (!info) return;
    for (std::int16_t i = 0; i < info->iTotalPlugins(); ++i) {
        QObject* ctl = &control;
        QObject* file = nullptr;
        host.ExecutePreTransmitMethod(info->sPluginNames(i), ctl, file);
        // Objects a plug-in hands back in place of ours are ours to free.
        if (ctl != &control) delete ctl;
        delete file;
    }
}

}  // namespace lumi
