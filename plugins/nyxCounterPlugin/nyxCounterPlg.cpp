/*
 * Opens each dialog as a local object, so it lives only as long as the call that shows it, and
 * passes the one known request on to the label registration.
 */
#include "plugins/nyxCounterPlugin/nyxCounterPlg.h"

#include "plugins/nyxCounterPlugin/CounterLabels.h"
#include "plugins/nyxCounterPlugin/dlgCNTRInserter.h"
#include "plugins/nyxCounterPlugin/dlgCounters.h"

namespace lumi {

nyxCounterPlg::nyxCounterPlg() : PluginShell(plugins::ShellLibrary::Counters) {}

void nyxCounterPlg::StartPlugin(QObject*& /*bActive*/) {
    dlgCounters window;
    window.exec();
}

void nyxCounterPlg::StartFrameFeature(QObject*& fMyFrm) {
    dlgCNTRInserter inserter;
    inserter.ShowMe(fMyFrm);
}

void nyxCounterPlg::ExecuteMethod(QString& sMethod, QString& /*strParam1*/, QString& /*strParam2*/,
                                  bool& /*bGetStatus*/) {
    // The comparison is case-sensitive, so "initvariables" registers nothing.
    if (sMethod == QLatin1String("InitVariables")) RegisterCounterLabels();
}

}  // namespace lumi
