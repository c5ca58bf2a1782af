#pragma once

// The PC schedule editor's plug-in class: the host starts its main window or
// asks it, by the named request "AddNewSchedule", to schedule a playfile.

#include <QString>

#include "pluginhost/PluginContract.h"

namespace lumi::pcsched {

inline const QString kProject = QStringLiteral("nyxScheduler");
const lumi::plugin::PluginTexts& pluginTexts();

class nyxSchedulerPlg : public lumi::plugin::PluginBase {
    Q_OBJECT

  public:
    static constexpr const char* ClassID = "{8E2F4B61-A93C-4D07-B5E8-1F6C2A9D3B70}";

    explicit nyxSchedulerPlg(QObject* parent = nullptr);

    void StartPlugin(QObject*& bActive) override;
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    // "AddNewSchedule" (exactly): strParam1 the display, strParam2 the
    // playfile; bGetStatus true when scheduled. Other names do nothing.
    Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                   bool& bGetStatus);
};

}  // namespace lumi::pcsched
