#pragma once

// The class registry: ProgID -> module file and class name, kept in the
// registry store under HKEY_CLASSES_ROOT\<ProgID> (values "InprocServer32",
// the module's path, and "Class"). ProgIDs compare without regard to case.
// A class with a class identifier also has HKEY_CLASSES_ROOT\<ProgID> value
// "CLSID" ("{...}") and the key HKEY_CLASSES_ROOT\CLSID\{...} with the same
// "InprocServer32" and "Class" values and "ProgID"; findClass and
// CreateObject take either name.
// Creation by ProgID loads the module once per process and keeps it loaded.

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/ComModule.h"

namespace lumi::com {

struct ClassEntry {
    QString modulePath;
    QString className;
};

// kComOk when written; kComFail when the store could not be written or the
// class identifier is no GUID.
[[nodiscard]] long registerClass(const QString& progId, const QString& modulePath,
                                 const QString& className, const QString& classId = {});
// Removes the ProgID's key and its class identifier's key; kComOk also when
// they were not there.
[[nodiscard]] long unregisterClass(const QString& progId);
// The class identifier in its registered form "{xxxxxxxx-...}" (lower case),
// or empty when `text` is no GUID (braces optional).
QString normalClassId(const QString& text);
[[nodiscard]] std::optional<ClassEntry> findClass(const QString& progId);

// Why the module file at `path` must not be loaded, empty when it may: the
// path is not a full one, the file is missing or no file, or the file, its
// own folder or a folder above belongs to another user than this one or root,
// or other users can write the file or its own folder (a folder above that
// they can write must be sticky, as the shared temporary folder is). The rule
// secure shells apply to their key files; it follows links to the real file.
QString moduleRefusal(const QString& path);

// True when the file lies in a shared temporary folder: below a sticky folder
// that every user can write, with no folder private to this user (owned by
// it, open to nobody else) between them.
[[nodiscard]] bool inSharedTemporaryFolder(const QString& path);

// The module's root object, loading the library on first use; nullptr with
// `error` set when the file must not be loaded (moduleRefusal, also reported
// to the error report), is no loadable library or exports no ComModule.
// `loaded` tells these apart: true when the library loaded.
[[nodiscard]] ComModule* loadModule(const QString& path, QString* error = nullptr,
                                    bool* loaded = nullptr);

// A fresh object of the class registered under the ProgID, owned by the
// caller; nullptr with `error` set when the ProgID is unknown, its module does
// not load or the module does not create the class. The module stays loaded
// for the life of the process, so objects may outlive any caller.
[[nodiscard]] std::unique_ptr<QObject> CreateObject(const QString& progId,
                                                    QString* error = nullptr);

}  // namespace lumi::com
