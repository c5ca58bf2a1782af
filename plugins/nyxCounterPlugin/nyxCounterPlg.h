#pragma once

// The counters plug-in class: the counter window, the counter inserter in the
// frame editor, and the named request "InitVariables" that binds the counter
// labels CR01..CR16 in the command-key table.

#include <QObject>

#include "pluginhost/PluginContract.h"

namespace lumi {

inline const QString kCounterProject = QStringLiteral("nyxCounterPlugin");
inline constexpr const char* kCounterDescription = "This allows access to Counters!";
const plugin::PluginTexts& counterTexts();

class nyxCounterPlg : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxCounterPlg();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
    // Only the exact name "InitVariables" does anything; the other arguments
    // are neither read nor changed.
    Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                   bool& bGetStatus);
};

}  // namespace lumi
