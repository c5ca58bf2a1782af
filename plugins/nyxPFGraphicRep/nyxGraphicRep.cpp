/*
 * Connects the replacer window to the plug-in host: StartPlugin opens it, while the other two
 * entry points do nothing.
 */
#include "plugins/nyxPFGraphicRep/nyxGraphicRep.h"

#include "plugins/nyxPFGraphicRep/dlgReplacer.h"

namespace lumi::graphicrep {

const plugin::PluginTexts& pluginTexts() {
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const plugin::PluginTexts texts{QStringLiteral("nyxPFGraphicRep.nyxGraphicRep"),
                                           QStringLiteral("To replace graphic files on a display!"),
                                           QStringLiteral("Graphic Frame Replacer")};
    return texts;
}

nyxGraphicRep::nyxGraphicRep() : PluginBase(kProject, pluginTexts()) {}

void nyxGraphicRep::StartPlugin(QObject*& /*bActive*/) {
    // exec blocks, so the host gets control back only after the window has closed.
    dlgReplacer window;
    window.exec();
}

void nyxGraphicRep::StartFrameFeature(QObject*& /*fMyFrm*/) {}

void nyxGraphicRep::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::graphicrep
