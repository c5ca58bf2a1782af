#pragma once

// What a component module exports. A module is a Qt plug-in library
// (QPluginLoader) whose root object implements ComModule: it names the
// classes it creates, creates them on request and registers them under their
// ProgIDs (project name, a dot, class name) in the class registry.
//
// A module author derives the root object from QObject and ModuleClasses:
//
//   class EchoModule : public QObject, public lumi::com::ModuleClasses {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID LUMI_COM_MODULE_IID)
//       Q_INTERFACES(lumi::com::ComModule)
//   public:
//       EchoModule() : ModuleClasses("nyxEcho", {{"PluginData", [] { return new EchoData; }}}) {}
//
// An entry may carry the class identifier as a third value:
//   {"nyxTextEntry", [] { return new nyxTextEntry; }, "dbaadc8c-5910-4a20-8eee-13c6d5611720"}
//   };

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lumi::com {

// Result codes of the registration entry points.
inline constexpr long kComOk = 0;
inline constexpr long kComFail = static_cast<long>(0x80004005L);

class ComModule {
  public:
    virtual ~ComModule() = default;
    // The module's project name, the first part of its ProgIDs.
    virtual QString projectName() const = 0;
    // The class names the module creates.
    virtual QStringList classNames() const = 0;
    // A new object of the class (name compared without regard to case), owned
    // by the caller; nullptr for a class the module does not have.
    virtual QObject* createInstance(const QString& className) = 0;
    // Self-registration: every class under its ProgID, pointing at
    // `modulePath`. kComOk on success, another code on failure.
    [[nodiscard]] virtual long DllRegisterServer(const QString& modulePath) = 0;
    [[nodiscard]] virtual long DllUnregisterServer(const QString& modulePath) = 0;
};

// A module's class table with the standard registration.
class ModuleClasses : public ComModule {
  public:
    using Factory = std::function<QObject*()>;
    struct Entry {
        QString className;
        Factory create;
        // The class identifier ("{dbaadc8c-...}", braces optional), registered
        // beside the ProgID; empty for a class that has none.
        QString classId = {};
        // The whole ProgID when it is not the project name, a dot and the
        // class name (a class registered under an older library's name).
        QString progId = {};
    };

    ModuleClasses(QString project, std::vector<Entry> classes);

    QString projectName() const override { return project_; }
    QStringList classNames() const override;
    QObject* createInstance(const QString& className) override;
    [[nodiscard]] long DllRegisterServer(const QString& modulePath) override;
    [[nodiscard]] long DllUnregisterServer(const QString& modulePath) override;

  private:
    QString project_;
    std::vector<Entry> classes_;
};

}  // namespace lumi::com

#define LUMI_COM_MODULE_IID "org.lumicue.ComModule/1.0"
Q_DECLARE_INTERFACE(lumi::com::ComModule, LUMI_COM_MODULE_IID)
