/*
 * Maps class names to module files in the registry store and turns such an entry into a live
 * object. CreateObject runs the whole path: findClass reads the entry, loadModule puts the file
 * through moduleRefusal and loads it, and the module's createInstance makes the object. In the
 * other direction, ModuleClasses feeds its class table to registerClass and unregisterClass.
 * Loaders sit in one process-wide map behind a mutex, while registry entries are read afresh on
 * each call.
 */
#include "platform/com/ClassRegistry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QPluginLoader>
#include <QUuid>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/Error.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"

namespace lumi::com {
namespace {

constexpr const char* kModuleValue = "InprocServer32";
constexpr const char* kClassValue = "Class";
constexpr const char* kClassIdValue = "CLSID";
constexpr const char* kProgIdValue = "ProgID";
constexpr const char* kClassIdRoot = "CLSID\\";

std::string toStore(const QString& s) { return utf8ToCp1252(s.toStdString()); }
QString fromStore(const std::string& s) { return QString::fromStdString(cp1252ToUtf8(s)); }

// The stored data ends in a zero byte, which readText cuts off again.
RegValue text(const QString& s) { return RegValue{REG_SZ, toStore(s) + '\0'}; }

QString readText(const std::string& key, const char* name) {
    RegValue v;
    // A missing value and an empty one both come back as empty text, and findClass takes either as
    // not registered.
    if (RegistryStore::instance().getValue(HKEY_CLASSES_ROOT, key, name, v) != kRegOk) return {};
    std::string data = v.data;
    if (auto zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
    return fromStore(data);
}

// ProgIDs are single keys: a backslash would name a deeper key.
bool validProgId(const QString& progId) {
    return !progId.trimmed().isEmpty() && !progId.contains('\\');
}

// byPath is keyed by canonical path, so links to one file share a loader. Hold m while using the
// map or a loader in it.
struct Loaders {
    std::mutex m;
    std::map<QString, std::unique_ptr<QPluginLoader>> byPath;
};
Loaders& loaders() {
    static auto* l = new Loaders;  // never destroyed: modules stay loaded to the end
    return *l;
}

}  // namespace

QString normalClassId(const QString& text) {
    QString t = text.trimmed();
    if (!t.startsWith('{')) t = '{' + t + '}';
    QUuid id = QUuid::fromString(t);
    // 38 is the 36 characters of a GUID plus two braces, so a text with just one brace fails: an
    // opening one alone leaves 37, a closing one alone makes 39. The all-zero GUID counts as null
    // and is refused too.
    if (id.isNull() || t.size() != 38) return {};
    return id.toString(QUuid::WithBraces).toLower();
}

long registerClass(const QString& progId, const QString& modulePath, const QString& className,
                   const QString& classId) {
    if (!validProgId(progId)) return kComFail;
    const QString clsid = normalClassId(classId);
    // An identifier that was given but is malformed ends the registration before anything is
    // written.
    if (!classId.isEmpty() && clsid.isEmpty()) return kComFail;
    auto& store = RegistryStore::instance();
    auto write = [&](const std::string& key, const char* name, const QString& value) {
        return store.setValue(HKEY_CLASSES_ROOT, key, name, text(value)) == kRegOk;
    };
    std::string key = toStore(progId);
    if (store.createKey(HKEY_CLASSES_ROOT, key) != kRegOk) return kComFail;
    if (!write(key, kModuleValue, modulePath) || !write(key, kClassValue, className))
        return kComFail;
    if (clsid.isEmpty()) return kComOk;
    std::string idKey = kClassIdRoot + toStore(clsid);
    // unregisterClass finds the identifier's key through this value. It is written before that key
    // is made, so a failure further down still leaves the way to it.
    if (!write(key, kClassIdValue, clsid)) return kComFail;
    if (store.createKey(HKEY_CLASSES_ROOT, idKey) != kRegOk) return kComFail;
    if (!write(idKey, kModuleValue, modulePath) || !write(idKey, kClassValue, className) ||
        !write(idKey, kProgIdValue, progId))
        return kComFail;
    return kComOk;
}

long unregisterClass(const QString& progId) {
    if (!validProgId(progId)) return kComFail;
    auto& store = RegistryStore::instance();
    auto gone = [](long rc) { return rc == kRegOk || rc == kRegNotFound; };
    std::string key = toStore(progId);
    // Has to be read first, as the identifier is stored in the key deleted below.
    const QString clsid = normalClassId(readText(key, kClassIdValue));
    bool ok = true;
    if (!clsid.isEmpty())
        ok = gone(store.deleteKey(HKEY_CLASSES_ROOT, kClassIdRoot + toStore(clsid)));
    // `ok` stands last so that this key is deleted even when the first deletion failed.
    ok = gone(store.deleteKey(HKEY_CLASSES_ROOT, key)) && ok;
    return ok ? kComOk : kComFail;
}

std::optional<ClassEntry> findClass(const QString& progId) {
    if (!validProgId(progId)) return std::nullopt;
    std::string key = toStore(progId);
    // A class identifier names the class under CLSID\.
    if (const QString clsid = normalClassId(progId); !clsid.isEmpty())
        key = kClassIdRoot + toStore(clsid);
    ClassEntry e{readText(key, kModuleValue), readText(key, kClassValue)};
    if (e.modulePath.isEmpty() || e.className.isEmpty()) return std::nullopt;
    return e;
}

namespace {

bool ownedByUsOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }
// Group write counts as well: mode 0664 is refused just as 0666 is.
bool othersCanWrite(const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

}  // namespace

QString moduleRefusal(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isRelative())
        return QStringLiteral("the module path is not a full path: ") + path;
    // The checks from here on look at the real file and its folders, with links resolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty()) return QStringLiteral("no such file: ") + path;
    const std::string file = canonical.toStdString();
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("the module is not a file: ") + canonical;
    if (!ownedByUsOrRoot(st))
        return QStringLiteral("the module belongs to another user: ") + canonical;
    if (othersCanWrite(st)) return QStringLiteral("other users can write the module: ") + canonical;
    bool ownFolder = true;
    // Walks from the module's own folder up to the root, because write access to a folder on the
    // way can be enough to replace what lies below it.
    for (std::filesystem::path dir = std::filesystem::path(file).parent_path();;
         dir = dir.parent_path()) {
        const QString name = QString::fromStdString(dir.string());
        if (::stat(dir.c_str(), &st) != 0)
            return QStringLiteral("the folder cannot be read: ") + name;
        if (!ownedByUsOrRoot(st))
            return QStringLiteral("the module's folder belongs to another user: ") + name;
        // In a sticky folder users cannot rename or delete each other's entries, so mode 1777
        // passes for a folder higher up, but not for the module's own folder.
        if (othersCanWrite(st) && (ownFolder || (st.st_mode & S_ISVTX) == 0))
            return QStringLiteral("other users can write the module's folder: ") + name;
        ownFolder = false;
        // The parent of the root is the root itself, so the walk has to end here, after the root
        // has been checked.
        if (dir == dir.root_path() || dir.empty()) break;
    }
    return {};
}

bool inSharedTemporaryFolder(const QString& path) {
    QString canonical = QFileInfo(path).canonicalFilePath();
    // A file that does not exist has no canonical path; its absolute path is walked instead.
    std::filesystem::path p(
        (canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical).toStdString());
    for (std::filesystem::path dir = p.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0) {
            // The innermost folder that matches decides. Under a /tmp of mode 1777, a file in this
            // user's 0700 folder gives false; in a 0755 folder the walk goes on to /tmp and gives
            // true.
            if (st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return false;  // private
            if ((st.st_mode & S_IWOTH) && (st.st_mode & S_ISVTX)) return true;
        }
        if (dir == dir.root_path()) break;
    }
    return false;
}

ComModule* loadModule(const QString& path, QString* error, bool* loaded) {
    if (loaded) *loaded = false;
    if (QString refusal = moduleRefusal(path); !refusal.isEmpty()) {
        ErrorReport::report("ClassRegistry", kErrPermissionDenied,
                            "Module not loaded: " + refusal.toStdString());
        if (error) *error = refusal;
        return nullptr;
    }
    QString canonical = QFileInfo(path).canonicalFilePath();
    auto& l = loaders();
    // Held through load(), so two threads asking for the same module do not load it at the same
    // time.
    std::lock_guard lock(l.m);
    auto& loader = l.byPath[canonical];
    if (!loader) loader = std::make_unique<QPluginLoader>(canonical);
    // A loader that failed stays in the map and is tried again on the next call.
    if (!loader->isLoaded() && !loader->load()) {
        if (error) *error = loader->errorString();
        return nullptr;
    }
    // Set before the cast, so a library that loads but has no ComModule gives nullptr with
    // `loaded` true.
    if (loaded) *loaded = true;
    auto* module = qobject_cast<ComModule*>(loader->instance());
    if (!module && error)
        *error = QStringLiteral("the library exports no component module: ") + canonical;
    return module;
}

std::unique_ptr<QObject> CreateObject(const QString& progId, QString* error) {
    auto entry = findClass(progId);
    if (!entry) {
        if (error) *error = QStringLiteral("class not registered: ") + progId;
        return nullptr;
    }
    ComModule* module = loadModule(entry->modulePath, error);
    if (!module) return nullptr;
    std::unique_ptr<QObject> object;
    // An exception from the module ends here and is reported like a null result.
    try {
        object.reset(module->createInstance(entry->className));
    } catch (...) {
        object.reset();
    }
    if (!object && error) *error = QStringLiteral("the module cannot create ") + progId;
    return object;
}

// ModuleClasses lives here so that every module shares one copy.
namespace {
// An entry's own progId wins; otherwise project nyxEcho and class PluginData give
// "nyxEcho.PluginData".
QString progIdOf(const QString& project, const ModuleClasses::Entry& c) {
    return c.progId.isEmpty() ? project + '.' + c.className : c.progId;
}
}  // namespace

ModuleClasses::ModuleClasses(QString project, std::vector<Entry> classes)
    : project_(std::move(project)), classes_(std::move(classes)) {}

QStringList ModuleClasses::classNames() const {
    QStringList names;
    for (const auto& c : classes_) names << c.className;
    return names;
}

QObject* ModuleClasses::createInstance(const QString& className) {
    for (const auto& c : classes_)
        if (c.className.compare(className, Qt::CaseInsensitive) == 0) return c.create();
    return nullptr;
}

long ModuleClasses::DllRegisterServer(const QString& modulePath) {
    // Stops at the first failure; classes registered before it stay registered.
    for (const auto& c : classes_)
        if (registerClass(progIdOf(project_, c), modulePath, c.className, c.classId) != kComOk)
            return kComFail;
    return kComOk;
}

long ModuleClasses::DllUnregisterServer(const QString& modulePath) {
    (void)modulePath;
    long rc = kComOk;
    // Goes on after a failure, so the remaining classes are still removed. The module path is not
    // needed, since the keys are found by ProgID.
    for (const auto& c : classes_)
        if (unregisterClass(progIdOf(project_, c)) != kComOk) rc = kComFail;
    return rc;
}

}  // namespace lumi::com
