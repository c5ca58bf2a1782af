#pragma once

// The plug-in host control: the one way the suite's windows reach plug-ins.
// It keeps no state: the installed list lives in the registry (PluginList.h)
// and every call into a plug-in creates it anew by ProgID and deletes it when
// the call returns. Calls into a plug-in never fail towards the caller: a
// ProgID that cannot be created, a missing member or a failing member leave
// the caller's arguments as they were (apart from what the plug-in already
// assigned). Texts are the system's Windows-1252 text.

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/Variant.h"
#include "pluginhost/clsPluginInfo.h"

namespace lumi {

class nyxPluginMaster : public QWidget {
    Q_OBJECT

  public:
    // The members' dispatch identifiers, in their fixed order.
    enum DispId : uint32_t {
        DispRegisterPlugin = 0x60030001,
        DispUnRegisterPlugin,
        DispGetAllPluginsInfo,
        DispGetLoadedPluginsInfo,
        DispLoadOrUnloadPlugin,
        DispIsPluginLoaded,
        DispExecutePlugInMethod,
        DispExecuteMainStart,
        DispCheckIfFrameMethod,
        DispExecuteFrameMethod,
        DispExecutePreTransmitMethod,
        DispShowPluginForm,
    };

    explicit nyxPluginMaster(QWidget* parent = nullptr);

    // Installs the library at the full path `sFileName`; true when at least one
    // entry was added to the installed list.
    [[nodiscard]] bool RegisterPlugin(const std::string& sFileName);
    // Removes every installed entry with the ProgID; the library stays registered.
    void UnRegisterPlugin(const std::string& sFileName);
    std::unique_ptr<clsPluginInfo> GetAllPluginsInfo();
    std::unique_ptr<clsPluginInfo> GetLoadedPluginsInfo();
    // Marks every entry of the ProgID loaded or not; always answers False.
    Variant LoadOrUnloadPlugin(const std::string& sPlugInName, bool bLoad);
    [[nodiscard]] bool IsPluginLoaded(const std::string& sPlugInName);

    // Named request: the plug-in's ExecuteMethod with the four values by reference.
    void ExecutePlugInMethod(const std::string& sPlugInName, std::string& sMethod,
                             std::string& sParam1, std::string& sParam2, bool& bGetStatus);
    // The plug-in's StartPlugin with the active document window (or null).
    void ExecuteMainStart(const std::string& sPlugInName, QObject* bActive = nullptr);
    // The plug-in's DoesFrameEdit; false when anything fails.
    [[nodiscard]] bool CheckIfFrameMethod(const std::string& sPlugInName);
    void ExecuteFrameMethod(const std::string& sPlugInName, QObject*& fObject);
    // DoesPreTransmit, and only when true StartPreTransmit; a replaced object
    // comes back in the caller's variable and is the caller's to own, also
    // one the plug-in object owned (its child, or the plug-in object itself).
    // One that went with the plug-in object is not handed on: the caller's
    // object stays, and the failure is reported.
    void ExecutePreTransmitMethod(const std::string& sPlugInName, QObject*& nyxObject,
                                  QObject*& pFile);

    // The privilege check for managing plug-ins, then the Plug-in Manager,
    // modally. Answers the empty value.
    Variant ShowPluginForm();

    // Replaces the modal Plug-in Manager (tests).
    using ManagerRunner = std::function<void()>;
    static void setManagerRunner(ManagerRunner runner);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace lumi
