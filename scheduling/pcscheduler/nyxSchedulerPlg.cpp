/*
 * Lets the plug-in host open the scheduler's main window or schedule one playfile. Both start
 * methods end in the same modal window, so the host's call returns only after the user closes it.
 */
#include "scheduling/pcscheduler/nyxSchedulerPlg.h"

#include "platform/qt/QtText.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/dlgMainScheduler.h"

namespace lumi::pcsched {

const lumi::plugin::PluginTexts& pluginTexts() {
    static const lumi::plugin::PluginTexts texts{QStringLiteral("nyxScheduler.nyxSchedulerPlg"),
                                                 QStringLiteral("PC Scheduler"),
                                                 QStringLiteral("PC Scheduler")};
    return texts;
}

nyxSchedulerPlg::nyxSchedulerPlg(QObject* parent)
    : PluginBase(kProject, pluginTexts(), 0, parent) {}

void nyxSchedulerPlg::StartPlugin(QObject*& bActive) {
    (void)bActive;
    dlgMainScheduler window;
    window.exec();
}

void nyxSchedulerPlg::StartFrameFeature(QObject*& fMyFrm) {
    (void)fMyFrm;
    QObject* none = nullptr;
    StartPlugin(none);
}

void nyxSchedulerPlg::ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                    bool& bGetStatus) {
    // On another name bGetStatus keeps the value the caller put in.
    if (sMethod != QStringLiteral("AddNewSchedule")) return;
    // The request carries the display first and the playfile second; createNew takes them the
    // other way round.
    bGetStatus =
        clsScheduleInterface::createNew(fromQString(strParam2), fromQString(strParam1), nullptr);
}

}  // namespace lumi::pcsched
