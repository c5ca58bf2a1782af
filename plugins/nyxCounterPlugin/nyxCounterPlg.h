#pragma once

// The counters plug-in class: the counter window, the counter inserter in the
// frame editor, and the named request "InitVariables" that binds the counter
// labels CR01..CR16 in the command-key table.

#include <QObject>

#include "plugins/shared/PluginShell.h"

namespace lumi {

inline constexpr const char* kCounterDescription = "This allows access to Counters!";

class nyxCounterPlg : public plugins::PluginShell {
    Q_OBJECT

  public:
    nyxCounterPlg();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return false; }
    void StartFrameFeature(QObject*& fMyFrm) override;
    // Only the exact name "InitVariables" does anything; the other arguments
    // are neither read nor changed.
    Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                   bool& bGetStatus);
};

}  // namespace lumi
