#pragma once

// The graphic frame replacer's plug-in class: a tool started from the plug-in
// menu; it offers no frame feature and no step before a transmission.

#include <QObject>
#include <QString>

#include "pluginhost/PluginContract.h"

namespace lumi::graphicrep {

inline const QString kProject = QStringLiteral("nyxPFGraphicRep");
const plugin::PluginTexts& pluginTexts();

class nyxGraphicRep : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxGraphicRep();
    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace lumi::graphicrep
