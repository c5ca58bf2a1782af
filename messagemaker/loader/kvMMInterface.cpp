/*
 * Runs the message wizard for a host window and stores the command file it writes. StartPlugin
 * works on a playfile document: it reads the document's members by name, points the playfile at
 * the grid's row, runs the wizard and puts the result into that frame or into a newly inserted
 * one. StartFrameFeature works on a frame editor and hands the result back to it. Both go through
 * RunWizard, whose empty answer ends the work with nothing written.
 */
#include "messagemaker/loader/kvMMInterface.h"

#include "core/FrameInfoObject.h"
#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "core/settings/SettingsInfoClass.h"
#include "messagemaker/loader/dlgMessageM.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"

namespace lumi::mm {

namespace {

// Built on first use and shared by setWizardRunner and RunWizard; it starts out empty, so the real
// window is used.
WizardRunner& runner() {
    static WizardRunner r;
    return r;
}

std::string RunWizard(DisplayDatabaseClass* displays, const std::string& cmdFile) {
    if (runner()) return runner()(displays, cmdFile);
    dlgMessageM wizard;
    wizard.SetDispInfo(displays);
    wizard.SetCMDFile(cmdFile);
    // Blocks until the window closes, so the output name is final when read and the caller's
    // display list outlives the window.
    wizard.exec();
    return wizard.sOutputName();
}

// A failed read and a property holding no QObject both come back as null.
QObject* objectOf(QObject* owner, QStringView member) {
    const com::DispResult r = com::GetProperty(owner, member);
    return r.ok() ? r.value.value<QObject*>() : nullptr;
}

QVariant valueOf(QObject* owner, QStringView member) {
    const com::DispResult r = com::CallByName(owner, member);
    return r.ok() ? r.value : QVariant();
}

}  // namespace

void setWizardRunner(WizardRunner r) { runner() = std::move(r); }

const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("kvMMLoader.kvMMInterface"),
                                           QStringLiteral("To edit pre-formatted messages"),
                                           QStringLiteral("Message Maker Editor")};
    return texts;
}

kvMMInterface::kvMMInterface() : PluginBase(kProject, pluginTexts()) {}

void kvMMInterface::StartPlugin(QObject*& bActive) {
    SettingsInfoClass settings;
    settings.GetSettingsFromDisk();
    if (!bActive) {
        (void)RunWizard(nullptr, std::string());
        return;
    }
    QObject* document = bActive;
    DisplayDatabaseClass displays;
    (void)displays.RetrieveAllDisplayInfoFromDisk();
    const int16_t n =
        displays.FindDisplayByName(fromQString(valueOf(document, u"CurrentDisplay").toString()));
    if (n >= 0) displays.CurrentDisplayNumber(n);
    FrameInfoClass* playfile =
        FrameInfoObject::playfileOf(objectOf(document, u"playfileframeinformation"));
    QObject* grid = objectOf(document, u"gridPlayfile");
    // Checked before the wizard opens, so nobody edits a message that has nowhere to go.
    if (!playfile || !grid) return;
    const com::DispResult row = com::GetProperty(grid, u"row");
    if (!row.ok()) return;
    playfile->CurrentFrame(static_cast<int16_t>(row.value.toInt()));
    const std::string cmdFile = playfile->commandfile();
    const std::string output = RunWizard(&displays, cmdFile);
    if (output.empty()) return;
    if (cmdFile.empty()) {
        // The result of insertrow is dropped, so the frame count is what tells a refusal.
        const int16_t before = playfile->TotalFrames();
        (void)com::CallByName(document, u"insertrow");
        // A document that refuses the new frame keeps its selected frame as it was.
        if (playfile->TotalFrames() == before) return;
    }
    // Goes to the playfile's current frame: the selected one, or the new one that insertrow is
    // relied on to leave current.
    playfile->commandfile(output);
    playfile->FrameType(4);
    // Seconds to milliseconds in double: 40 gives 40000, which a signed 16-bit integer could not
    // hold.
    playfile->DelayTime(static_cast<double>(settings.DefaultDelay()) * 1000.0);
    playfile->PlayFileHasChanged(true);
    (void)com::CallByName(document, u"RefreshMe");
}

void kvMMInterface::StartFrameFeature(QObject*& fMyFrm) {
    if (!fMyFrm) return;
    QObject* editor = fMyFrm;
    // The editor lends its display record by name; the wizard gets the same
    // record from the display list.
    DisplayDatabaseClass displays;
    // Stays null unless the editor's display is found by name; the wizard then runs without a
    // display.
    DisplayDatabaseClass* chosen = nullptr;
    if (QObject* record = objectOf(editor, u"DisplayDataBaseInfo")) {
        const com::DispResult name = com::GetProperty(record, u"DisplayName");
        (void)displays.RetrieveAllDisplayInfoFromDisk();
        const int16_t n =
            name.ok() ? displays.FindDisplayByName(fromQString(name.value.toString())) : -1;
        if (n >= 0) {
            displays.CurrentDisplayNumber(n);
            chosen = &displays;
        }
    }
    std::string cmdFile;
    if (QObject* box = objectOf(editor, u"txtcommandfile")) {
        const com::DispResult text = com::GetProperty(box, u"Text");
        if (text.ok()) cmdFile = fromQString(text.value.toString());
    }
    const std::string output = RunWizard(chosen, cmdFile);
    if (output.empty()) return;
    QVariantList args{toQString(output)};
    (void)com::CallByName(editor, u"SetCurrentFrameCommandFile", args);
}

void kvMMInterface::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::mm
