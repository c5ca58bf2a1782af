#pragma once

// The group-command plug-in class: StartPlugin and StartFrameFeature both
// open the Group Command window.

#include <QObject>

#include "plugins/shared/PluginShell.h"

namespace lumi {

inline constexpr const char* kGroupDescription = "Set multiple display to a group in RS-485 comm.";

class nyxGroupCommand : public plugins::PluginShell {
    Q_OBJECT

  public:
    // Loads the application settings, as every object of the library does.
    nyxGroupCommand();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return false; }
    bool DoesPreTransmit() override { return false; }
    void StartFrameFeature(QObject*& fMyFrm) override;

  private:
    QString ShowGroupCommand();
};

}  // namespace lumi
