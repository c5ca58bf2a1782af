#pragma once

// The plug-in contract: what every plug-in library offers the plug-in host.
//
// A plug-in library is a Qt plug-in module (CMake MODULE target, no "lib"
// prefix) whose file name is its project name, e.g. "nyxVariablePlugin.so".
// Its root object derives from QObject and lumi::com::ModuleClasses (see
// platform/com/ComModule.h) and creates:
//   - the catalogue class "PluginData" (ProgID "<project>.PluginData"): use
//     PluginCatalogue below;
//   - one plug-in class per plug-in (ProgID "<project>.<class>"): derive it
//     from PluginBase below.
// The host finds the classes through the library's registration entry point
// (ModuleClasses::DllRegisterServer registers every class), creates a fresh
// object for every call and deletes it when the call returns: keep nothing in
// the object between calls.
//
// The host calls members by name without regard to case. Besides the members
// PluginBase already has, a plug-in class declares those it needs, with
// exactly these signatures (references hand values back to the caller):
//
//   // when DoesFrameEdit can answer true: fMyFrm is the frame editor window
//   Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
//   // when DoesPreTransmit can answer true: the transmission control and the
//   // playfile about to be sent; either may be replaced by a new object
//   // without parent, which the caller owns from then on
//   Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
//   // a named request from another component; unknown names are ignored
//   Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2, bool&
//   bGetStatus);
//
// Named requests in use: "InitVariables" (to the counter and variables
// plug-ins at start-up), "CleanCMD" (strParam1: the text to clean, handed
// back cleaned), "AddNewSchedule" (strParam1: display name, strParam2:
// playfile name, bGetStatus: the plug-in's status).
//
// Icons: the picture of plug-in class i is the resource
// ":/<project>/<101 + i>.png" of the library (a 32 by 32 image).

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace lumi::plugin {

// The three texts of one plug-in class.
struct PluginTexts {
    QString progId;           // "<project>.<class>", as the installed list holds it
    QString description;      // one line
    QString descriptiveName;  // short display name: menu text, toolbar and manager icon key
};

// The icon resource of plug-in class `index` of the project; null when the
// library has none.
QImage pluginIcon(const QString& project, int index);

// The catalogue class "PluginData". PluginNames, PluginDescription and
// PluginDescriptiveName raise VbError 9 (subscript out of range) for an index
// outside 0 to TotalPlugins - 1: a call by name then fails with that error.
class PluginCatalogue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int TotalPlugins READ TotalPlugins)

  public:
    PluginCatalogue(QString project, QList<PluginTexts> plugins, QObject* parent = nullptr);

    int TotalPlugins() const { return static_cast<int>(plugins_.size()); }
    Q_INVOKABLE QString PluginNames(int iIndex) const;
    Q_INVOKABLE QString PluginDescription(int iIndex) const;
    // A QImage, or an empty variant (Nothing) when the icon cannot be loaded.
    Q_INVOKABLE QVariant PluginPic(int iIndex) const;
    Q_INVOKABLE QString PluginDescriptiveName(int iIndex) const;

  private:
    const PluginTexts& at(int iIndex) const;

    QString project_;
    QList<PluginTexts> plugins_;
};

// The members every plug-in class has. `index` is the class's number in its
// library (0 for the first), which chooses its icon.
class PluginBase : public QObject {
    Q_OBJECT

  public:
    PluginBase(QString project, PluginTexts texts, int index = 0, QObject* parent = nullptr);

    // The user started the plug-in; bActive is the active playfile document
    // window or null.
    Q_INVOKABLE virtual void StartPlugin(QObject*& bActive);
    Q_INVOKABLE virtual bool DoesFrameEdit() { return false; }
    Q_INVOKABLE virtual bool DoesPreTransmit() { return false; }
    Q_INVOKABLE QString GetMyName() const { return texts_.progId; }
    Q_INVOKABLE QString GetMyDescription() const { return texts_.description; }
    // A QImage, or an empty variant when there is no icon.
    Q_INVOKABLE virtual QVariant GetMyPicture() const;
    Q_INVOKABLE QString GetMyDescriptiveName() const { return texts_.descriptiveName; }

  protected:
    const QString& project() const { return project_; }

  private:
    QString project_;
    PluginTexts texts_;
    int index_;
};

}  // namespace lumi::plugin
