/*
 * Passes the host's requests on to the installed plug-in list and to the plug-ins themselves. The
 * list members forward to functions of the same purpose in PluginList. The Execute and Check
 * members create a plug-in object by ProgID, call a member of it by name and drop the object at
 * the end, all inside `trapped`, so a plug-in keeps no state in its object from one call to the
 * next. Arguments by reference travel in a QVariantList and are copied back after a successful
 * call. ShowPluginForm stands apart: it puts a privilege check in front of the manager window.
 */
#include "pluginhost/nyxPluginMaster.h"

#include <QPainter>
#include <QPointer>
#include <QVariantList>

#include "platform/Error.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "pluginhost/PluginIcons.h"
#include "pluginhost/PluginList.h"
#include "pluginhost/clsLogin.h"
#include "pluginhost/dlgLoadPlugins.h"

namespace lumi {
namespace {

// One runner is shared by all controls in the process. It is created at first use, so it does not
// depend on the order in which static objects of other files are built.
nyxPluginMaster::ManagerRunner& managerRunner() {
    static nyxPluginMaster::ManagerRunner runner;
    return runner;
}

// A fresh plug-in object for one call; null when the ProgID cannot be created.
std::unique_ptr<QObject> newPlugin(const std::string& progId) {
    if (progId.empty()) return nullptr;
    return com::CreateObject(toQString(progId));
}

}  // namespace

nyxPluginMaster::nyxPluginMaster(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("nyxPluginMaster"));
    resize(32, 32);
}

// The emblem is stretched to the whole control, whatever size a layout gives it.
void nyxPluginMaster::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), pluginEmblem());
}

bool nyxPluginMaster::RegisterPlugin(const std::string& sFileName) {
    return InstallPluginFile(sFileName);
}
void nyxPluginMaster::UnRegisterPlugin(const std::string& sFileName) {
    RemovePluginEntries(sFileName);
}
std::unique_ptr<clsPluginInfo> nyxPluginMaster::GetAllPluginsInfo() { return ReadPluginsInfo(); }
std::unique_ptr<clsPluginInfo> nyxPluginMaster::GetLoadedPluginsInfo() {
    return ReadLoadedPluginsInfo();
}

Variant nyxPluginMaster::LoadOrUnloadPlugin(const std::string& sPlugInName, bool bLoad) {
    SetPluginLoaded(sPlugInName, bLoad);
    return Variant(false);
}

bool nyxPluginMaster::IsPluginLoaded(const std::string& sPlugInName) {
    // Qualified because the member has the same name; the bare name would call itself.
    return lumi::IsPluginLoaded(sPlugInName);
}

void nyxPluginMaster::ExecutePlugInMethod(const std::string& sPlugInName, std::string& sMethod,
                                          std::string& sParam1, std::string& sParam2,
                                          bool& bGetStatus) {
    trapped("ExecutePlugInMethod", 0, [&] {
        auto plugin = newPlugin(sPlugInName);
        if (!plugin) return 0;
        // The order is the plug-in's parameter order, and the copies below rely on the same
        // positions 0 to 3. When the call fails they are skipped, so the caller's four values stay
        // as they were.
        QVariantList args{toQString(sMethod), toQString(sParam1), toQString(sParam2), bGetStatus};
        if (!com::CallByName(plugin.get(), u"ExecuteMethod", args).ok()) return 0;
        sMethod = fromQString(args[0].toString());
        sParam1 = fromQString(args[1].toString());
        sParam2 = fromQString(args[2].toString());
        bGetStatus = args[3].toBool();
        return 0;
    });
}

void nyxPluginMaster::ExecuteMainStart(const std::string& sPlugInName, QObject* bActive) {
    trapped("ExecuteMainStart", 0, [&] {
        if (auto plugin = newPlugin(sPlugInName)) {
            // A null bActive still goes along as an argument, so StartPlugin is called with one
            // argument in either case.
            QVariantList args{QVariant::fromValue(bActive)};
            (void)com::CallByName(plugin.get(), u"StartPlugin", args);
        }
        return 0;
    });
}

bool nyxPluginMaster::CheckIfFrameMethod(const std::string& sPlugInName) {
    return trapped("CheckIfFrameMethod", false, [&] {
        auto plugin = newPlugin(sPlugInName);
        if (!plugin) return false;
        auto r = com::CallByName(plugin.get(), u"DoesFrameEdit");
        // The result is read only if the call succeeded; a plug-in without DoesFrameEdit counts as
        // one that does not edit frames.
        return r.ok() && r.value.toBool();
    });
}

void nyxPluginMaster::ExecuteFrameMethod(const std::string& sPlugInName, QObject*& fObject) {
    trapped("ExecuteFrameMethod", 0, [&] {
        if (auto plugin = newPlugin(sPlugInName)) {
            QVariantList args{QVariant::fromValue(fObject)};
            if (com::CallByName(plugin.get(), u"StartFrameFeature", args).ok())
                fObject = args[0].value<QObject*>();
        }
        return 0;
    });
}

// Handing objects back takes three steps in a fixed order: free the returned objects from the
// plug-in's ownership, delete the plug-in, then see which of them survived. The caller's variables
// are assigned last, so an early return leaves both untouched.
void nyxPluginMaster::ExecutePreTransmitMethod(const std::string& sPlugInName, QObject*& nyxObject,
                                               QObject*& pFile) {
    trapped("ExecutePreTransmitMethod", 0, [&] {
        auto plugin = newPlugin(sPlugInName);
        if (!plugin) return 0;
        auto does = com::CallByName(plugin.get(), u"DoesPreTransmit");
        if (!does.ok() || !does.value.toBool()) return 0;
        QVariantList args{QVariant::fromValue(nyxObject), QVariant::fromValue(pFile)};
        if (!com::CallByName(plugin.get(), u"StartPreTransmit", args).ok()) return 0;
        QObject* handed[2] = {args[0].value<QObject*>(), args[1].value<QObject*>()};
        QObject* const kept[2] = {nyxObject, pFile};
        // An object the plug-in owns would go with it: the host takes it over.
        for (QObject*& h : handed) {
            if (!h) continue;
            // The plug-in returned itself, so the unique_ptr gives it up and the caller owns it.
            // From then on plugin.get() is null, and the reset below deletes nothing.
            if (h == plugin.get()) {
                (void)plugin.release();
                continue;
            }
            // The whole chain of parents is searched, since a grandchild would be deleted with the
            // plug-in just like a child. Detaching the object takes its own children along.
            for (QObject* p = h->parent(); p; p = p->parent())
                if (p == plugin.get()) {
                    h->setParent(nullptr);
                    break;
                }
        }
        // A QPointer turns null when its object is destroyed. The guards must therefore be set
        // before the reset; afterwards the raw pointers in `handed` could not show whether their
        // objects still exist.
        QPointer<QObject> guards[2] = {handed[0], handed[1]};
        plugin.reset();
        // One the plug-in deleted with itself (a member, say) is not handed on.
        for (int i = 0; i < 2; ++i)
            if (handed[i] && !guards[i]) {
                // If the plug-in returned a member of itself as the first object and a free object
                // as the second, nyxObject keeps its old value and pFile takes the new one. A null
                // that the plug-in returned on purpose is passed on as null, without a report.
                handed[i] = kept[i];
                ErrorReport::report("ExecutePreTransmitMethod", kErrObjectNotSet,
                                    "The plug-in " + sPlugInName +
                                        " handed back an object that it deleted; the original "
                                        "is kept");
            }
        nyxObject = handed[0];
        pFile = handed[1];
        return 0;
    });
}

Variant nyxPluginMaster::ShowPluginForm() {
    clsLogin login;
    // The privilege has to be set before LogIn, which checks the user against it. A runner set by
    // setManagerRunner replaces just the window; the login comes first in both cases.
    login.Privilege(PrivManagePlugin);
    login.LogIn();
    if (!login.LoginSucceed()) return Variant();
    if (managerRunner()) {
        managerRunner()();
    } else {
        dlgLoadPlugins dialog;
        dialog.exec();
    }
    return Variant();
}

void nyxPluginMaster::setManagerRunner(ManagerRunner runner) {
    managerRunner() = std::move(runner);
}

}  // namespace lumi
