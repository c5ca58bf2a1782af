/*
 * Decides from the mount table and the kernel's block device folder whether a path or volume is on
 * a fixed disk, and lists the volumes that can be written as cards. Queries read the table anew
 * each time, so a card plugged in later is seen. The only state kept is two replaceable locations,
 * shared by the whole process without a lock, so set them before other threads ask.
 */
#include "core/playfile/DriveTypes.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {

// Empty stands for the system's own table, /proc/mounts; blockFolder() works the same way for
// /sys/class/block.
std::string& mountTableFile() {
    static std::string file;
    return file;
}

std::string& blockFolder() {
    static std::string folder;
    return folder;
}

// Mount table fields escape blanks and a few other bytes as \ooo.
std::string unescapeMountField(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Three more characters must follow the backslash: "\040" becomes a blank (octal 40 is
        // 32). A backslash without three octal digits is kept as it is.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string oct = s.substr(i + 1, 3);
            if (oct.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(oct, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Whole names are compared, so a type that is not listed, such as ext4, does not count.
bool isNetworkOrDisc(const std::string& type) {
    static constexpr std::array<std::string_view, 16> kTypes{
        "nfs",        "nfs4",  "cifs",  "smb3",        "smbfs",     "ncpfs", "afs",     "9p",
        "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "glusterfs", "ceph",  "iso9660", "udf"};
    for (auto t : kTypes)
        if (type == t) return true;
    return false;
}

bool isRemovableDevice(const std::string& device) {
    if (!startsWith(device, "/dev/")) return false;
    std::error_code ec;
    // The block folder lists kernel names, so a link such as /dev/disk/by-label/CARD must first be
    // resolved to a name like sdb1.
    fs::path dev = fs::canonical(device, ec);
    const std::string name = ec ? fs::path(device).filename().string() : dev.filename().string();
    const fs::path base =
        blockFolder().empty() ? fs::path("/sys/class/block") : fs::path(blockFolder());
    // The entry for sdb1 is itself a link into the folder of its disk sdb. Only the resolved path
    // has the disk as its parent.
    fs::path entry = fs::canonical(base / name, ec);
    if (ec) entry = base / name;
    // A partition's own folder has no "removable"; its disk's folder has.
    for (const fs::path& p : {entry / "removable", entry.parent_path() / "removable"}) {
        // A missing or empty file fails the read and the next candidate is tried; the first
        // character found decides.
        std::ifstream in(p);
        char c = 0;
        if (in >> c) return c == '1';
    }
    return false;
}

}  // namespace

namespace {

struct Mount {
    std::string device, point, type;
};

std::vector<Mount> readMounts() {
    std::vector<Mount> out;
    // A table that cannot be opened yields no lines and so an empty list.
    std::ifstream table(mountTableFile().empty() ? std::string("/proc/mounts") : mountTableFile());
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        Mount m;
        if (!(fields >> m.device >> m.point >> m.type)) continue;
        // Unescaping must wait until the line is split, or a blank inside a mount point would
        // break it into two fields.
        m.device = unescapeMountField(m.device);
        m.point = unescapeMountField(m.point);
        out.push_back(std::move(m));
    }
    return out;
}

bool isMediaMount(const std::string& point) {
    return startsWith(point, "/media/") || startsWith(point, "/run/media/");
}

}  // namespace

std::vector<std::string> DriveTypes::removableMounts() {
    std::vector<std::string> out;
    for (const Mount& m : readMounts()) {
        // Either sign is enough, because many USB hard disks do not report themselves as
        // removable.
        if (isMediaMount(m.point) || isRemovableDevice(m.device)) out.push_back(m.point);
    }
    return out;
}

std::vector<std::string> DriveTypes::mountedVolumes() {
    std::vector<std::string> out;
    for (const Mount& m : readMounts()) {
        // Leaves out pseudo file systems such as proc and tmpfs; network shares have no /dev/
        // device and are taken by type.
        if (startsWith(m.device, "/dev/") || isNetworkOrDisc(m.type)) out.push_back(m.point);
    }
    return out;
}

namespace {

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool DriveTypes::isFixedVolumeRoot(const std::string& path) {
    std::error_code ec;
    // weakly_canonical also resolves a path whose last parts do not exist.
    const std::string p =
        withoutTrailingSlash(fs::weakly_canonical(fs::absolute(path, ec), ec).string());
    if (p == "/") return true;
    for (const Mount& m : readMounts())
        if (withoutTrailingSlash(m.point) == p)
            return !(isMediaMount(m.point) || isRemovableDevice(m.device));
    // A folder inside a volume is no root, so the answer is false even on a fixed disk.
    return false;
}

std::string DriveTypes::removableRootOf(const std::string& path) {
    std::error_code ec;
    const std::string p = fs::weakly_canonical(fs::absolute(path, ec), ec).string();
    // Points into mounts, which therefore must stay unchanged until the return.
    const Mount* best = nullptr;
    const std::vector<Mount> mounts = readMounts();
    for (const Mount& m : mounts) {
        const std::string point = withoutTrailingSlash(m.point);
        // The added slash keeps /media/usb from covering /media/usb2/a. The root needs its own
        // test, as "//" would match nothing.
        const bool covers = point == "/" || p == point || startsWith(p, point + "/");
        // With >= the later of two equally long points wins, as a later mount hides the earlier
        // one.
        if (covers && (!best || point.size() >= withoutTrailingSlash(best->point).size()))
            best = &m;
    }
    if (!best || withoutTrailingSlash(best->point) == "/") return {};
    return isMediaMount(best->point) || isRemovableDevice(best->device) ? best->point
                                                                        : std::string();
}

std::vector<std::string> DriveTypes::cardFolderNames() {
    return {"TEXT", "FTEXT", "CMD", "BMP", "AVI", "SCROLL", "WAV", "FONT", "PLAY"};
}

std::vector<std::string> DriveTypes::cardTargets(const std::string& chosen) {
    std::vector<std::string> out = removableMounts();
    // Only the root of a fixed volume is turned down; an ordinary folder on a fixed disk is
    // accepted as a target.
    if (!chosen.empty() && !isFixedVolumeRoot(chosen)) {
        bool listed = false;
        for (const std::string& t : out)
            listed = listed || withoutTrailingSlash(t) == withoutTrailingSlash(chosen);
        if (!listed) out.push_back(chosen);
    }
    return out;
}

std::vector<std::string> DriveTypes::otherEntries(const std::string& folder,
                                                  const std::vector<std::string>& ownNames) {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list.
    for (const auto& e : fs::directory_iterator(fs::path(folder), ec)) {
        const std::string name = e.path().filename().string();
        bool own = false;
        for (const std::string& n : ownNames) own = own || toUpper(n) == toUpper(name);
        if (!own) out.push_back(name);
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

void DriveTypes::setMountTable(const std::string& file) { mountTableFile() = file; }
void DriveTypes::setBlockDeviceFolder(const std::string& folder) { blockFolder() = folder; }

bool DriveTypes::isOnFixedDisk(std::string_view storedPath) {
    // Network names are settled before any file lookup.
    if (startsWith(storedPath, "\\\\") || startsWith(storedPath, "//")) return false;
    auto found = findFile(storedPath);
    // A file that is not found counts as being on a fixed disk.
    if (!found) return true;
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(fs::absolute(*found, ec), ec);
    const std::string text = file.string();

    std::ifstream table(mountTableFile().empty() ? std::string("/proc/mounts") : mountTableFile());
    std::string line, device, mountPoint, type;
    std::string bestDevice, bestType, bestMount;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        if (!(fields >> device >> mountPoint >> type)) continue;
        mountPoint = unescapeMountField(mountPoint);
        const bool covers =
            mountPoint == "/" || text == mountPoint || startsWith(text, mountPoint + "/");
        // The longest covering point wins: for /media/a/x, /media/a beats /.
        if (covers && mountPoint.size() >= bestMount.size()) {
            bestMount = mountPoint;
            bestDevice = unescapeMountField(device);
            bestType = type;
        }
    }
    if (bestMount.empty()) return true;
    // The type goes first, so a mounted disc image is not fixed whatever its device reports.
    if (isNetworkOrDisc(bestType)) return false;
    if (startsWith(bestMount, "/media/") || startsWith(bestMount, "/run/media/")) return false;
    return !isRemovableDevice(bestDevice);
}

}  // namespace lumi
