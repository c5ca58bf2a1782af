/*
 * Connects the host's plug-in calls to the word list and the scan windows. Each entry point turns
 * the object it receives into a playfile, or takes a plain string, and loads a fresh list where it
 * scans directly, so changed files and settings apply at the next call. The pre-transmit and
 * frame-editor calls share preTransmit, which obeys the switch. StartPlugin opens a window instead
 * and publishes its document through hostDocument() while that window runs.
 */
#include "plugins/nyxBadWordCheckerPLG/nyxBadWordChecker.h"

#include <QPointer>

#include "core/FrameInfoObject.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "plugins/nyxBadWordCheckerPLG/BadWordScan.h"
#include "plugins/nyxBadWordCheckerPLG/BadWordWindows.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"

namespace lumi::badword {

namespace {

// The document the running StartPlugin was given; forgotten when it returns.
QPointer<QObject>& hostDocument() {
    // QPointer turns null by itself when the document is destroyed, so no dangling pointer stays
    // behind.
    static QPointer<QObject> document;
    return document;
}

// Gives null when the property cannot be read, which the callers have to expect.
FrameInfoClass* playfileIn(QObject* owner, QStringView member) {
    const com::DispResult r = com::GetProperty(owner, member);
    if (!r.ok()) return nullptr;
    return FrameInfoObject::playfileOf(r.value.value<QObject*>());
}

// The pre-transmit steps: scan `playfile` when the list is on, silently when
// a transmission control says it shows nothing.
void preTransmit(QObject* nyxObject, FrameInfoClass* playfile) {
    if (!playfile) return;
    clsBadWordLibrary words;
    words.ReadFile();
    if (!words.Enabled()) return;
    dlgBadWordStripper scan;
    scan.obPFile = playfile;
    scan.obBadWords = &words;
    scan.hostDocument = hostDocument();
    // Without a control the scan is shown. With one, it is shown only if ShowTransmission can be
    // read and is true; a failed read means a silent scan.
    bool show = true;
    if (nyxObject) {
        const com::DispResult r = com::GetProperty(nyxObject, u"ShowTransmission");
        show = r.ok() && r.value.toBool();
    }
    if (show) {
        scan.exec();
    } else {
        scan.StripWords();
    }
}

}  // namespace

const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxBadWordCheckerPlg.nyxBadWordChecker"),
                                           QString::fromLatin1(kDescription),
                                           QStringLiteral("Bad Word Checker")};
    return texts;
}

nyxBadWordChecker::nyxBadWordChecker() : PluginBase(kProject, pluginTexts()) {}

void nyxBadWordChecker::StartPlugin(QObject*& bActive) {
    if (!bActive) return;
    QObject* document = bActive;
    hostDocument() = document;
    // The destructor clears the shared pointer on every way out, exceptions included. It is
    // declared before window, so the window is destroyed first.
    struct Forget {
        ~Forget() { hostDocument() = nullptr; }
    } forget;
    dlgPluginAccess window;
    window.obPFile = playfileIn(document, u"PlayfileFrameInformation");
    window.hostDocument = document;
    window.exec();
    (void)com::CallByName(document, u"RefreshMe");
}

void nyxBadWordChecker::StartFrameFeature(QObject*& fMyFrm) {
    // The editor's pending text is saved first, so that the scan works on what the user sees and
    // not on older stored lines.
    if (!fMyFrm) return;
    (void)com::CallByName(fMyFrm, u"SaveCurrentFrameInfo");
    FrameInfoClass* playfile = playfileIn(fMyFrm, u"CurrentFrameInformation");
    preTransmit(nullptr, playfile);
    if (!playfile) return;
    const com::DispResult suppress = com::GetProperty(fMyFrm, u"SuppressSave");
    (void)com::LetProperty(fMyFrm, u"SuppressSave", true);
    QVariantList args{QVariant::fromValue<int16_t>(playfile->CurrentFrame())};
    (void)com::CallByName(fMyFrm, u"ShowFrame", args);
    (void)com::LetProperty(fMyFrm, u"SuppressSave", suppress.ok() && suppress.value.toBool());
}

void nyxBadWordChecker::StartPreTransmit(QObject*& nyxObject, QObject*& pFile) {
    preTransmit(nyxObject, FrameInfoObject::playfileOf(pFile));
}

void nyxBadWordChecker::ExecuteMethod(QString& sMethod, QString& strParam1, QString& /*strParam2*/,
                                      bool& /*bGetStatus*/) {
    // The comparison respects letter case; another method name leaves strParam1 untouched.
    if (sMethod != QLatin1String("CleanCMD")) return;
    clsBadWordLibrary words;
    words.ReadFile();
    if (!words.Enabled()) return;
    strParam1 = toQString(StripCMDWords(fromQString(strParam1), words));
}

}  // namespace lumi::badword
