#pragma once

// The message-maker plug-in class: runs the wizard for the document's
// selected frame or for the frame being edited and attaches the result.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "pluginhost/PluginContract.h"

namespace lumi {

class DisplayDatabaseClass;

namespace mm {

inline const QString kProject = QStringLiteral("kvMMLoader");
const plugin::PluginTexts& pluginTexts();

// Runs the wizard modally on the display list (may be null) and the command
// file (may be empty); the written command file, or "" when cancelled.
using WizardRunner =
    std::function<std::string(DisplayDatabaseClass* displays, const std::string& cmdFile)>;
// Replaces the wizard (tests); an empty runner restores it.
void setWizardRunner(WizardRunner runner);

class kvMMInterface : public plugin::PluginBase {
    Q_OBJECT

  public:
    kvMMInterface();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
};

}  // namespace mm
}  // namespace lumi
