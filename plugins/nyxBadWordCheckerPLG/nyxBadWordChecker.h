#pragma once

// The restricted-words plug-in class: the pre-transmit scan, "CleanCMD", the
// process-playfile window for a document and the frame-editor scan.

#include <QObject>
#include <QString>

#include "pluginhost/PluginContract.h"

namespace lumi::badword {

inline const QString kProject = QStringLiteral("nyxBadWordCheckerPLG");
const plugin::PluginTexts& pluginTexts();

class nyxBadWordChecker : public plugin::PluginBase {
    Q_OBJECT

  public:
    nyxBadWordChecker();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return true; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
    Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                   bool& bGetStatus);
};

}  // namespace lumi::badword
