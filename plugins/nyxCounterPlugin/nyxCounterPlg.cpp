#include "plugins/nyxCounterPlugin/nyxCounterPlg.h"

#include "plugins/nyxCounterPlugin/CounterLabels.h"
#include "plugins/nyxCounterPlugin/dlgCNTRInserter.h"
#include "plugins/nyxCounterPlugin/dlgCounters.h"

namespace lumi {

const plugin::PluginTexts& counterTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxCounterPlugin.nyxCounterPlg"),
                                           QString::fromLatin1(kCounterDescription),
                                           QStringLiteral("Counter Access!")};
    return texts;
}

nyxCounterPlg::nyxCounterPlg() : PluginBase(kCounterProject, counterTexts()) {}

void nyxCounterPlg::StartPlugin(QObject*& /*bActive*/) {
    dlgCounters window;
    window.exec();
}

void nyxCounterPlg::StartFrameFeature(QObject*& fMyFrm) {
    dlgCNTRInserter inserter;
    inserter.ShowMe(fMyFrm);
}

void nyxCounterPlg::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

void nyxCounterPlg::ExecuteMethod(QString& sMethod, QString& /*strParam1*/, QString& /*strParam2*/,
                                  bool& /*bGetStatus*/) {
    if (sMethod == QLatin1String("InitVariables")) RegisterCounterLabels();
}

}  // namespace lumi
