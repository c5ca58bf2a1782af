#pragma once

// Whether a file lies on a fixed disk of this machine. Linux has no drive
// types, so a file counts as not on a fixed disk when its mount is a network
// file system (NFS, SMB/CIFS, SSHFS, ...), an optical disc (ISO 9660, UDF), a
// device that the kernel marks removable, or a mount below /media or
// /run/media; a Windows share path ("\\server\share") is never on a fixed
// disk. Everything else, and a file that cannot be found, counts as fixed.

#include <string>
#include <string_view>
#include <vector>

namespace lumi {

class DriveTypes {
  public:
    static bool isOnFixedDisk(std::string_view storedPath);

    // Mount points of the removable media (removable devices and mounts
    // below /media or /run/media), in the mount table's order.
    static std::vector<std::string> removableMounts();
    // Mount points of every mounted volume on a block device or a network
    // file system (the kernel's own file systems left out), in table order.
    static std::vector<std::string> mountedVolumes();

    // Where a memory card's files may be written: the removable media, then
    // `chosen` (a folder the user picked, "" for none) unless it is the root
    // of a volume that is no removable medium (the system's disks).
    static std::vector<std::string> cardTargets(const std::string& chosen);
    // True for the mount point of a mounted volume that is no removable
    // medium ("/" always).
    static bool isFixedVolumeRoot(const std::string& path);
    // The mount point of the removable medium that holds `path`; "" when a
    // disk of this computer (or nothing known) holds it.
    static std::string removableRootOf(const std::string& path);
    // The folders a memory card's layout makes at its root.
    static std::vector<std::string> cardFolderNames();
    // The entries of `folder` whose names (any letter case) are not in
    // `ownNames`: what a card layout written there would mix with.
    static std::vector<std::string> otherEntries(const std::string& folder,
                                                 const std::vector<std::string>& ownNames);

    // For tests: the mount table (default "/proc/mounts") and the block
    // device folder (default "/sys/class/block"); empty restores the default.
    static void setMountTable(const std::string& file);
    static void setBlockDeviceFolder(const std::string& folder);
};

}  // namespace lumi
