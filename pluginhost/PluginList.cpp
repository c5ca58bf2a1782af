/*
 * Keeps the list of installed plug-ins in the registry and installs, describes and removes the
 * libraries behind it. Readers take a copy of the key's values with snapshot, while writers pass a
 * callback to edit and look up entry numbers inside it, because numbers shift when an entry is
 * removed. Installing registers the library first, then asks its catalogue object for class names,
 * and lists the ones that can be created. Descriptions are gathered by creating each listed
 * plug-in and calling its members by name, so reading the list runs plug-in code.
 */
#include "pluginhost/PluginList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QSaveFile>
#include <atomic>

#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/RegAccess.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ModuleRegistration.h"
#include "platform/qt/QtText.h"

namespace lumi {
namespace {

using Values = std::vector<std::pair<std::string, RegValue>>;
constexpr const char* kPluginsKey = "Software\\Vornex\\LumicueLite\\Plugins";

// Milliseconds; atomic so that setRegistrationWait can change it while another thread reads it for
// a registration.
std::atomic<long long> waitMs{10000};

// The first value whose name matches without regard to case decides. Text is cut at its first zero
// character, because put stores the terminator as part of the data. A value that exists but is
// empty gives "", not the fallback; the fallback stands for a missing name, another type, or a
// number that is not 4 bytes long.
std::string get(const Values& values, const std::string& name, const std::string& fallback) {
    for (const auto& [n, v] : values) {
        if (!iequals(n, name)) continue;
        if (v.type == REG_SZ || v.type == REG_EXPAND_SZ) {
            std::string text = v.data;
            if (auto zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
            return text;
        }
        if (v.type == REG_DWORD && v.data.size() == 4) {
            uint32_t d = 0;
            // The lowest byte is stored first, so the loop runs from the last byte down: 05 00 00
            // 00 gives "5", and FF FF FF FF gives "-1" through the signed cast.
            for (int i = 3; i >= 0; --i)
                d = (d << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
            return std::to_string(static_cast<int32_t>(d));
        }
        return fallback;
    }
    return fallback;
}

// Overwrites the first value of that name and keeps the spelling it already has; the type becomes
// REG_SZ even if it was a number before.
void put(Values& values, const std::string& name, const std::string& text) {
    RegValue v{REG_SZ, text + '\0'};
    for (auto& [n, old] : values)
        if (iequals(n, name)) {
            old = v;
            return;
        }
    values.emplace_back(name, v);
}

void erase(Values& values, const std::string& name) {
    std::erase_if(values, [&](const auto& e) { return iequals(e.first, name); });
}

std::string entryName(int n) { return "Plugin" + std::to_string(n); }
std::string loadedName(int n) { return "PluginLoaded" + std::to_string(n); }

// The range test comes before the cast to int, which keeps that cast defined for huge numbers. A
// missing "TotalPlugins" reads as "0" and so means an empty list, without the scan below. Where
// the scan does run, Plugin0 and Plugin4 alone give 5: gaps count as entries.
int entryCount(const Values& values) {
    auto count = parseNumber(get(values, "TotalPlugins", "0"));
    if (count && *count >= 0 && *count <= 32767 && *count == static_cast<int>(*count))
        return static_cast<int>(*count);
    int highest = -1;
    for (const auto& [n, v] : values) {
        // "PluginLoaded3" also starts with "Plugin", but its rest "Loaded3" fails the digit test.
        // The limit of five digits keeps std::stoi from overflowing.
        if (!istartsWith(n, "Plugin") || n.size() == 6) continue;
        std::string digits = n.substr(6);
        if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        highest = std::max(highest, std::stoi(digits));
    }
    return highest + 1;
}

// An empty name matches nothing, since places emptied by RemovePluginEntries hold empty texts.
// With duplicates the lowest number wins.
int findIn(const Values& values, const std::string& progId) {
    if (progId.empty()) return -1;
    const int count = entryCount(values);
    for (int n = 0; n < count; ++n)
        if (toUpper(get(values, entryName(n), "")) == toUpper(progId)) return n;
    return -1;
}

// The copy does not follow later changes, so a number found in it must not be used for a write; do
// the search again inside edit.
Values snapshot() {
    Values values;
    (void)RegistryStore::instance().values(HKEY_LOCAL_MACHINE, kPluginsKey, values);
    return values;
}

// The callback works on the values in place and returns whether it changed them.
bool edit(const std::function<bool(Values&)>& change) {
    return RegistryStore::instance().editValues(HKEY_LOCAL_MACHINE, kPluginsKey, change) == kRegOk;
}

QString q(const std::string& s) { return toQString(s); }

// Plug-ins may hand over an image, a pixmap or an icon; anything else gives a null image. An icon
// has no single size, so it is asked for at 32 by 32.
QImage pictureOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<QImage>()) return v.value<QImage>();
    if (v.metaType() == QMetaType::fromType<QPixmap>()) return v.value<QPixmap>().toImage();
    if (v.metaType() == QMetaType::fromType<QIcon>())
        return v.value<QIcon>().pixmap(32, 32).toImage();
    return {};
}

// Numbers in the result are dense and need not equal registry numbers: if the class of Plugin1
// cannot be created, Plugin2 lands at index 1. A missing loaded flag counts as "FALSE".
std::unique_ptr<clsPluginInfo> readInfo(bool loadedOnly) {
    auto info = std::make_unique<clsPluginInfo>();
    Values values = snapshot();
    const int count = entryCount(values);
    for (int n = 0; n < count; ++n) {
        std::string id = get(values, entryName(n), "");
        if (id.empty()) continue;
        if (loadedOnly && !iequals(get(values, loadedName(n), "FALSE"), "TRUE")) continue;
        (void)AddPluginInfo(id, *info);
    }
    return info;
}

// Shows the wait pointer for the life of the object. Override pointers exist only in a GUI
// application, and set_ makes sure that only a pointer set here is taken back.
class BusyPointer {
  public:
    BusyPointer() {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            set_ = true;
        }
    }
    ~BusyPointer() {
        if (set_) QGuiApplication::restoreOverrideCursor();
    }

  private:
    bool set_ = false;
};

}  // namespace

void setRegistrationWait(std::chrono::milliseconds wait) { waitMs = wait.count(); }
std::chrono::milliseconds registrationWait() { return std::chrono::milliseconds(waitMs.load()); }

bool RegisterServer(const std::string& path, bool registerIt) {
    com::RegistrationOutcome out;
    {
        // The inner block ends before any message box opens, so the user does not answer it under
        // a wait pointer. The flag passed on has the opposite sense of registerIt: true there
        // means unregister.
        BusyPointer busy;
        out = com::runSelfRegistration(q(path), !registerIt, registrationWait());
    }
    switch (out.result) {
        case com::RegistrationResult::Registered:
            return true;
        case com::RegistrationResult::LoadFailed:
            MsgBox("Failure loading control DLL", vbOKOnly);
            break;
        case com::RegistrationResult::NoEntryPoint:
            MsgBox("Process failed in obtaining entry point or creating thread.", vbOKOnly);
            break;
        case com::RegistrationResult::Failed:
        case com::RegistrationResult::TimedOut:
            MsgBox("Process failed in signaled state or time-out.", vbOKOnly);
            break;
    }
    return false;
}

std::string ProjectNameOfFile(const std::string& path) {
    // ".DLL" goes first, so that a double ending is removed whole: "Scroll.dll.so" becomes
    // "SCROLL.DLL.SO", then "SCROLL.SO", then "SCROLL".
    std::string name = replaceAll(toUpper(GetFileNameFromString(path)), ".DLL", "");
    if (endsWith(name, ".SO")) name.resize(name.size() - 3);
    return name;
}

namespace {

// Copies a module out of a shared temporary folder into the user's plug-in
// folder (the program folder's "plugins"); the copy's path, or nullopt with
// `error` set. The file copied must be the user's (or root's) and closed to
// other writers; the copy replaces an older one by renaming.
std::optional<QString> copyToPluginFolder(const QString& source, std::string& error) {
    // "plugins" is joined without a separator, so GetAppPath has to end with one.
    const QString folder = toQString(GetAppPath()) + QStringLiteral("plugins");
    // The folder test takes the path of a file, hence the made-up name "/x". A program that itself
    // lies in a shared temporary folder has no suitable target, and the copy is refused.
    if (!QDir().mkpath(folder) || com::inSharedTemporaryFolder(folder + QStringLiteral("/x"))) {
        error = "there is no private plug-in folder to copy it to (" + fromQString(folder) + ")";
        return std::nullopt;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        error = fromQString(in.errorString());
        return std::nullopt;
    }
    struct stat st {};
    // The open handle is examined, not the path, so the file checked is the very file read below,
    // even if the path is pointed at another one meanwhile.
    if (::fstat(in.handle(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != ::geteuid() && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        error = "the file belongs to another user or other users can write it";
        return std::nullopt;
    }
    const QString target = folder + '/' + QFileInfo(source).fileName();
    QSaveFile out(target);
    // The number of bytes written must equal the size seen by the check, so a file that changed
    // its length in between is refused. Without commit an existing target stays as it was; with
    // it, a process that has the old library mapped keeps the old contents.
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != st.st_size || !out.commit()) {
        error = fromQString(out.errorString());
        return std::nullopt;
    }
    (void)QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    return target;
}

}  // namespace

bool InstallPluginFile(const std::string& path) {
    std::string file = path;
    if (com::inSharedTemporaryFolder(q(path))) {
        std::string error;
        auto copy = copyToPluginFolder(q(path), error);
        if (!copy) {
            ErrorReport::report(
                "InstallPluginFile", kErrPermissionDenied,
                "The plug-in " + path +
                    " lies in a shared temporary folder and was not copied: " + error);
            MsgBox("Failure loading control DLL", vbOKOnly);
            return false;
        }
        // From here on the copy stands in for the original, so the registered path and the project
        // name both come from it.
        file = fromQString(*copy);
    }
    if (!RegisterServer(file, true)) return false;
    return AddPluginEntries(ProjectNameOfFile(file));
}

namespace {

// The plug-in classes of a library's catalogue that can be created.
std::vector<std::string> creatableCatalogueEntries(const std::string& projectName) {
    // Each class is created once as a trial and let go again. A missing catalogue gives an empty
    // list, and a failing index is skipped without ending the loop: of 3 names with the second not
    // creatable, the first and third are returned, in catalogue order.
    std::vector<std::string> creatable;
    auto catalogue = com::CreateObject(q(projectName + ".PluginData"));
    if (!catalogue) return creatable;
    auto total = com::CallByName(catalogue.get(), u"TotalPlugins");
    const int count = total.ok() ? total.value.toInt() : 0;
    for (int i = 0; i < count; ++i) {
        QVariantList args{i};
        auto name = com::CallByName(catalogue.get(), u"PluginNames", args);
        if (!name.ok()) continue;
        std::string id = fromQString(name.value.toString());
        if (com::CreateObject(q(id))) creatable.push_back(id);
    }
    return creatable;
}

}  // namespace

bool AddPluginEntries(const std::string& projectName) {
    return trapped("AddPluginEntries", false,
                   [&] { return AppendPluginEntries(creatableCatalogueEntries(projectName)); });
}

std::vector<FolderInstall> InstallPluginFolder(const std::string& folder) {
    std::vector<FolderInstall> out;
    for (const auto& one : com::registerFolder(q(folder), false, registrationWait())) {
        FolderInstall r;
        r.path = fromQString(one.path);
        r.registered = one.outcome.result == com::RegistrationResult::Registered;
        r.error = fromQString(one.outcome.error);
        // A module that was not registered keeps an empty plugins list. A registered one without a
        // catalogue does too, which is normal for a component that is no plug-in library.
        if (r.registered) {
            r.plugins = trapped("InstallPluginFolder", std::vector<std::string>{}, [&] {
                return creatableCatalogueEntries(ProjectNameOfFile(r.path));
            });
            // The new names must be picked out before the append; afterwards FindPlugin would find
            // them all, and there would be no telling which ones should be set to loaded.
            std::vector<std::string> added;
            for (const auto& id : r.plugins)
                if (FindPlugin(id) < 0) added.push_back(id);
            (void)AppendPluginEntries(added);
            // Installed plug-ins start loaded; one the user unloaded since stays so.
            for (const auto& id : added) SetPluginLoaded(id, true);
        }
        out.push_back(std::move(r));
    }
    return out;
}

bool AppendPluginEntries(const std::vector<std::string>& progIds) {
    bool appended = false;
    (void)edit([&](Values& values) {
        int count = entryCount(values);
        for (const auto& id : progIds) {
            if (id.empty() || findIn(values, id) >= 0) continue;
            put(values, entryName(count), id);
            // A flag left at this number by an earlier entry would otherwise decide whether the
            // new plug-in counts as loaded.
            erase(values, loadedName(count));
            ++count;
            // Written inside the loop because findIn reads the count from these same values. With
            // 2 entries and the new names "A.B" and "a.b", the first becomes Plugin2 and the total
            // 3, so the second is found and skipped.
            put(values, "TotalPlugins", std::to_string(count));
            appended = true;
        }
        return appended;
    });
    return appended;
}

int16_t FindPlugin(const std::string& progId) {
    return static_cast<int16_t>(findIn(snapshot(), progId));
}

void RemovePluginEntries(const std::string& progId) {
    if (progId.empty()) return;
    (void)edit([&](Values& values) {
        // n stays at the old count for the whole scan, while remaining goes down by one for each
        // match. Places emptied at the top are scanned too but cannot match, as progId is not
        // empty.
        const int n = entryCount(values);
        int remaining = n;
        bool changed = false;
        for (int k = 0; k < n; ++k) {
            if (toUpper(get(values, entryName(k), "")) != toUpper(progId)) continue;
            // Closes the gap by moving each entry and its flag down one place and emptying the
            // place it came from. Removing B from A, B, C gives A, C, "" and a total of 2; one
            // place past the old count is written as well.
            for (int j = k; j < n; ++j) {
                put(values, entryName(j), get(values, entryName(j + 1), ""));
                put(values, loadedName(j), get(values, loadedName(j + 1), ""));
                put(values, entryName(j + 1), "");
                put(values, loadedName(j + 1), "");
            }
            --remaining;
            changed = true;
            // The entry that moved into place k may match too, so it must be looked at again; the
            // loop's own increment turns -1 into 0.
            k = -1;  // scan again from the start
        }
        if (changed) put(values, "TotalPlugins", std::to_string(remaining));
        return changed;
    });
}

std::unique_ptr<clsPluginInfo> ReadPluginsInfo() { return readInfo(false); }
std::unique_ptr<clsPluginInfo> ReadLoadedPluginsInfo() { return readInfo(true); }

// Number and flag come from the same copy, so a removal by another program in between cannot pair
// the number with a different plug-in's flag.
bool IsPluginLoaded(const std::string& progId) {
    Values values = snapshot();
    int n = findIn(values, progId);
    return n >= 0 && iequals(get(values, loadedName(n), "FALSE"), "TRUE");
}

// Sets the flag of every matching entry, so duplicates stay in step with IsPluginLoaded, which
// looks at the first one. The spelling "True" is fine because readers ignore case.
void SetPluginLoaded(const std::string& progId, bool load) {
    (void)edit([&](Values& values) {
        bool changed = false;
        const int count = entryCount(values);
        for (int n = 0; n < count; ++n) {
            if (toUpper(get(values, entryName(n), "FALSE")) != toUpper(progId)) continue;
            put(values, loadedName(n), load ? "True" : "False");
            changed = true;
        }
        return changed;
    });
}

bool AddPluginInfo(const std::string& entry, clsPluginInfo& info) {
    if (entry.empty()) return false;
    return trapped("AddPluginInfo", false, [&] {
        // Without a blank, find gives npos and the whole text is taken; "Lib.Class extra" gives
        // "Lib.Class".
        const std::string progId = entry.substr(0, entry.find(' '));
        auto plugin = com::CreateObject(q(progId));
        if (!plugin) return false;
        const int16_t t = info.iTotalPlugins();
        // The place must exist before the setters below run, since they address it by index. The
        // total is raised only after the class could be created, so a failure there leaves info
        // unchanged.
        info.iTotalPlugins(static_cast<int16_t>(t + 1));
        // A member that fails gives an empty text, and in flag below false, so a plug-in lacking
        // one is still listed.
        auto text = [&](QStringView member) {
            auto r = com::CallByName(plugin.get(), member);
            return r.ok() ? fromQString(r.value.toString()) : std::string();
        };
        auto flag = [&](QStringView member) {
            auto r = com::CallByName(plugin.get(), member);
            return r.ok() && r.value.toBool();
        };
        info.sPluginNames(t, text(u"GetMyName"));
        info.sDescriptiveName(t, text(u"GetMyDescriptiveName"));
        info.sPluginDescriptions(t, text(u"GetMyDescription"));
        auto pic = com::CallByName(plugin.get(), u"GetMyPicture");
        if (pic.ok()) info.sPluginPicture(t, pictureOf(pic.value));
        info.bIsLoaded(t, IsPluginLoaded(progId));
        info.bDoesFrameEdit(t, flag(u"DoesFrameEdit"));
        info.bDoesPreTransmit(t, flag(u"DoesPreTransmit"));
        return true;
    });
}

}  // namespace lumi
