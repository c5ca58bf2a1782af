/*
 * Connects the restriction policy to the plug-in host. Starting the plug-in asks for an
 * administrator login and then opens the settings window, while a transmission applies the stored
 * policy to the playfile without any window. The two paths share no object state and meet only in
 * the stored policy.
 */
#include "plugins/nyxFeatureRestrPLG/nyxFeatureRestr.h"

#include <stdexcept>

#include "core/FrameInfoObject.h"
#include "core/settings/SettingsInfoClass.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "plugins/nyxFeatureRestrPLG/RestrictionPolicy.h"
#include "plugins/nyxFeatureRestrPLG/dlgPluginFeature.h"

namespace lumi {

// Built on the first call and then shared by the plug-in class and the module's catalogue.
const plugin::PluginTexts& featureRestrTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxFeatureRestrPLG.nyxFeatureRestr"),
                                           QString::fromLatin1(kFeatureRestrDescription),
                                           QStringLiteral("Feature Restriction")};
    return texts;
}

nyxFeatureRestr::nyxFeatureRestr() : PluginBase(kFeatureRestrProject, featureRestrTexts()) {}

void nyxFeatureRestr::StartPlugin(QObject*& /*bActive*/) {
    // Both requirements must be set before LogIn runs, since it is the call that acts on them.
    auto login = com::CreateObject(QStringLiteral("kvLoginFrm.clsLogin"));
    if (!login) throw std::runtime_error("The login library kvLoginFrm is not registered.");
    (void)com::LetProperty(login.get(), u"MustLogin", true);
    (void)com::LetProperty(login.get(), u"MustBeAdmin", true);
    (void)com::CallByName(login.get(), u"LogIn");
    // A cancelled or failed login ends quietly; only a missing login library throws.
    const com::DispResult ok = com::GetProperty(login.get(), u"LoginSucceed");
    if (!ok.ok() || !ok.value.toBool()) return;
    (void)ShowRestrictionWindow();
}

void nyxFeatureRestr::StartFrameFeature(QObject*& fMyFrm) {
    // StartPlugin takes a reference to a pointer, so a null needs a variable to bind to.
    QObject* none = nullptr;
    (void)fMyFrm;
    StartPlugin(none);
}

QString nyxFeatureRestr::ShowRestrictionWindow() {
    dlgPluginFeature window;
    window.LoadData();
    window.exec();
    return QStringLiteral("True");
}

// Policy and default delay are read afresh on each call, so a saved change applies from the next
// transmission.
void nyxFeatureRestr::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& pFile) {
    FrameInfoClass* playfile = FrameInfoObject::playfileOf(pFile);
    if (!playfile) throw std::runtime_error("StartPreTransmit: the object is no playfile");
    SettingsInfoClass settings;
    settings.GetSettingsFromDisk("LumicueLite.ini");
    ApplyRestrictions(*playfile, RestrictionPolicy::LoadData(), settings.DefaultDelay());
}

}  // namespace lumi
