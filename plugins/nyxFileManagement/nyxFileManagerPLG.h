#pragma once

// The display file manager plug-in class: opens "File Manager" modally.

#include "plugins/shared/PluginShell.h"

namespace lumi {

class nyxFileManagerPLG : public plugins::PluginShell {
    Q_OBJECT

  public:
    nyxFileManagerPLG();
    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
};

}  // namespace lumi
