// File transfer, delete, show and the directory (CMD 2 and CMD 8).

#include <chrono>
#include <cstring>

#include "platform/Text.h"
#include "player/Player.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {

// The 13-byte name field, cut at its first 00h.
std::string nameField(const std::uint8_t* p, std::size_t avail) {
    const std::size_t n = std::min<std::size_t>(avail, 13);
    std::size_t len = 0;
    while (len < n && p[len]) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// A file is received beside the one it replaces, under a name the directory
// does not list, and takes its place only when its last block is stored.
std::string sidePath(const std::string& path) {
    const std::filesystem::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".part")).string();
}

bool isSidePath(const std::filesystem::path& p) {
    const std::string n = p.filename().string();
    return n.size() > 6 && n[0] == '.' && n.compare(n.size() - 5, 5, ".part") == 0;
}

std::string cleanName(const std::string& raw) {
    std::string n = TrimBlanks(raw);
    if (!n.empty() && n.back() == '.') n.pop_back();
    return n;
}

// Whether request number `n` came shortly before `first`, in the hosts'
// numbering 1 to 10000 that starts again at 1.
bool sentBefore(std::uint16_t n, std::uint16_t first) {
    constexpr int kNumbers = 10000;
    constexpr int kShortly = 1000;
    if (n < 1 || n > kNumbers || first < 1 || first > kNumbers) return false;
    const int back = (first - n + kNumbers) % kNumbers;
    return back >= 1 && back <= kShortly;
}

// How long after its last block an open upload counts as going on.
constexpr std::chrono::seconds kTransferGoesOn{10};

}  // namespace

bool Player::safeName(const std::string& name) {
    if (name.empty()) return false;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127) return false;
    return true;
}

std::string Player::kindPath(int kind, const std::string& name) const {
    return folderText_ + std::string(FolderNameOfKind(kind)) + "/" + name;
}

int Player::cmdFile(std::uint8_t fnc) {
    switch (fnc) {
        case 0:
            return fileBlock();
        case 1:
            return deleteFile();
        case 2:
            return showFile();
        default:
            return error(0x01);
    }
}

Player::LineOf Player::requestLine() const {
    return LineOf{receiver_.packetLine(), receiver_.packetPeer(), true};
}

Player::Walk& Player::walkOfRequest() {
    return walks_[{static_cast<int>(receiver_.packetLine()), receiver_.packetPeer()}];
}

int Player::fileBlock() {
    const std::uint16_t n = static_cast<std::uint16_t>(d(0) | (d(1) << 8));
    const LineOf line = requestLine();
    if (n == 1) {
        // Likewise a first block shortly before the open upload's first one,
        // while that upload goes on: the open one stays. An upload left for
        // a while may be a gone host's, and a new host numbers as it likes.
        if (transferFh_ >= 0 && transferLine_ == line &&
            buffer_.now() - transferActive_ < kTransferGoesOn &&
            sentBefore(receiver_.packetNumber(), transferNumber_))
            return error(0xF6);
        if (transferFh_ >= 0) {
            // The unfinished file goes; the stored one stays as it was.
            store_.cf_file_close(transferFh_);
            store_.cf_file_delete(sidePath(transferPath_));
            transferFh_ = -1;
        }
        remaining_ = static_cast<std::uint32_t>(d(15) | (d(16) << 8) | (d(17) << 16)) |
                     (static_cast<std::uint32_t>(d(18)) << 24);
        const std::string raw = nameField(data() + 2, dataLength() > 2 ? dataLength() - 2 : 0);
        if (toUpper(raw).find(".FNT") != std::string::npos) return error(0xF8);
        const std::string name = toUpper(cleanName(raw));
        const int kind = FileKindOfName(name);
        if (FolderNameOfKind(kind).empty() || !safeName(name)) return error(0xF8);
        const std::string path = kindPath(kind, name);
        std::uint8_t stamp[6];
        for (int i = 0; i < 6; ++i) stamp[i] = d(19 + static_cast<std::size_t>(i));
        const int fh = store_.cf_file_create(sidePath(path), stamp, nowUnix());
        if (fh < 0 || fh > 3) return error(0x03);
        transferFh_ = fh;
        transferPath_ = path;
        transferLine_ = line;
        transferNumber_ = receiver_.packetNumber();
        transferActive_ = buffer_.now();
        closedLine_ = LineOf{};
        expectedBlock_ = 1;
        settings_.work.last_load_time = nowRecord();
        return 3;
    }
    // Blocks 2..0 belong to the transfer their line opened.
    if (transferFh_ >= 0 && !(transferLine_ == line)) return error(0xF9);
    // A repeat of the closing block of this line's transfer.
    if (n == 0 && transferFh_ < 0) return closedLine_ == line ? 3 : error(0xF9);
    if (n != 0 && n == expectedBlock_) return 3;
    const std::uint16_t next = static_cast<std::uint16_t>(expectedBlock_ + 1);
    if (n != 0 && n != next) return error(0xF6);
    if (transferFh_ < 0) return error(0xF9);
    // A host numbers its requests upwards: a block numbered shortly before
    // the first block is an earlier upload's, held up on the way.
    if (sentBefore(receiver_.packetNumber(), transferNumber_)) return error(0xF6);

    int err = -1;
    std::size_t count = dataLength() > 2 ? dataLength() - 2 : 0;
    // The last block must end the file: short of it, a block before it went
    // missing (a host that took another request's OK for that block's).
    if (n == 0 && count < remaining_) return error(0xF6);
    if (count > remaining_) count = remaining_;
    std::size_t written = 0;
    // A block that is not stored whole leaves the file and the count as they
    // were, so that the host's resend writes its bytes once.
    if (count > 0 &&
        (store_.cf_file_write(count, data() + 2, transferFh_, &written) != 1 || written < count))
        err = 0xF2;
    else
        remaining_ -= static_cast<std::uint32_t>(count);
    transferActive_ = buffer_.now();
    if (n == 0) {
        // On the disk before it takes the stored file's place, so that a power
        // cut leaves the old file or the new one.
        if (err < 0 && store_.cf_file_sync(transferFh_) != 0) err = 0xF2;
        store_.cf_file_close(transferFh_);
        transferFh_ = -1;
        settings_.SetLastLoadTime(nowRecord());
        markUnsaved();
        const std::string name = std::filesystem::path(transferPath_).filename().string();
        const int kind = FileKindOfName(name);
        if (kind < -1 || kind > 10) err = 0xF8;
        const std::string side = sidePath(transferPath_);
        std::error_code ec;
        if (err < 0) {
            std::filesystem::rename(side, transferPath_, ec);
            if (ec) {
                log_.logf("File transfer - %s not stored ( %s )", name.c_str(),
                          ec.message().c_str());
                err = 0xF3;
            } else {
                FileStore::syncFolder(std::filesystem::path(transferPath_).parent_path().string());
            }
        }
        if (err >= 0) {
            store_.cf_file_delete(side);
        } else if (name == "DEFAULT.DFT") {
            def_loaded_ = true;
        } else if (name.compare(0, 12, "FONT2432.CMD") == 0) {
            log_.write("FONT2432.CMD replaced");
            renderer_.ForgetFont2432();  // read again at its next use
        }
        if (kind == 10) {
            settings_.SetLastLoadTime(nowRecord());
            StartSchedule();
        }
        expectedBlock_ = 0;
        if (err < 0) closedLine_ = line;
        return err >= 0 ? error(static_cast<std::uint8_t>(err)) : 3;
    }
    if (err >= 0) return error(static_cast<std::uint8_t>(err));
    expectedBlock_ = n == 0xFFFF ? 1 : n;
    return 3;
}

int Player::deleteFile() {
    const std::string name = toUpper(nameField(data(), dataLength()));
    const int kind = FileKindOfName(name);
    if (FolderNameOfKind(kind).empty() || !safeName(name)) return error(0xF8);
    const std::string path = kindPath(kind, name);
    bool partDeleted = false;
    // The upload under way goes only when the delete names its file.
    if (transferFh_ >= 0 && transferPath_ == path) {
        store_.cf_file_close(transferFh_);
        partDeleted = store_.cf_file_delete(sidePath(transferPath_)) == 0;
        transferFh_ = -1;
    }
    if (play_enabled_ && (kind == 1 || kind == 9) && current_.name() == name) movieRunning_ = false;
    int rc = store_.cf_file_delete(path);
    if (partDeleted) rc = 0;
    if (rc == 0 && name == "DEFAULT.DFT") def_loaded_ = false;
    StartSchedule();
    return rc == 0 ? 3 : error(0xF9);
}

int Player::showFile() {
    const std::string name = toUpper(nameField(data(), dataLength()));
    const int kind = FileKindOfName(name);
    if (FolderNameOfKind(kind).empty() || !safeName(name)) return error(0xF8);
    const std::string path = kindPath(kind, name);
    PlayEntry e;
    ParsePlayEntry(path, e, &current_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return error(0xF9);
    if (deferLongCommand()) return 3;
    // Played once, without delay or effects (the request carries none).
    std::string entryName = path;
    syncRenderer();
    return renderer_.PlayEntry(entryName, 0, 1, 0) == 0 ? 3 : error(0xF9);
}

void Player::dirReply(bool found) {
    std::uint8_t o[30] = {};
    if (found) {
        const FileSlot& s = store_.slot(kFindSlot);
        o[0] = 1;
        std::string n = TrimBlanks(s.name);
        const std::string ext = TrimBlanks(s.ext);
        if (!ext.empty()) n += "." + ext;
        std::memcpy(o + 6, n.data(), std::min<std::size_t>(n.size(), 12));
        putU32(o + 19, s.size);
        o[23] = static_cast<std::uint8_t>(s.dosTime >> 11);
        o[24] = static_cast<std::uint8_t>((s.dosTime >> 5) & 63);
        o[25] = static_cast<std::uint8_t>((s.dosTime & 31) * 2);
        o[26] = static_cast<std::uint8_t>((s.dosDate >> 5) & 15);
        o[27] = static_cast<std::uint8_t>(s.dosDate & 31);
        o[28] = static_cast<std::uint8_t>(((s.dosDate >> 9) + 1980) % 100);
    }
    reply(o, 30);
}

int Player::dirEntry(bool first) {
    Walk& w = walkOfRequest();
    if (first) {
        w.dirKind = 0;
        w.find = FindRecord{};
    } else if (w.find.open && store_.cf_find_next(w.find) == 0) {
        dirReply(true);
        return 1;
    } else {
        ++w.dirKind;
    }
    while (true) {
        store_.cf_file_release(kFindSlot);
        w.find.open = false;
        if (w.dirKind > 10) {
            w.dirKind = 11;
            dirReply(false);
            return 1;
        }
        if (store_.cf_find_first(folderText_ + std::string(FolderNameOfKind(w.dirKind)), w.find) ==
            0) {
            dirReply(true);
            return 1;
        }
        ++w.dirKind;
    }
}

int Player::dirFile() {
    std::string name = toUpper(nameField(data(), std::min<std::size_t>(dataLength(), 12)));
    const int kind = FileKindOfName(name);
    walkOfRequest().find = FindRecord{};
    store_.cf_file_release(kFindSlot);
    int fh = -1;
    bool found = false;
    if (!FolderNameOfKind(kind).empty() && safeName(name))
        found = store_.cf_find_file(kindPath(kind, name), &fh) == 0;
    dirReply(found);
    store_.cf_file_release(kFindSlot);
    return 1;
}

int Player::cmdDir(std::uint8_t fnc) {
    switch (fnc) {
        case 0:
            return dirEntry(true);
        case 1:
            return dirEntry(false);
        case 2:
            stopPlaying();
            if (!settings_.work.def_enabled) ClearScreenBuffers();
            readPos_ = static_cast<long>(playOrder_.firstEntry());
            DeleteAllFiles();
            StartSchedule();
            return 3;
        case 3:
            return dirFile();
        default:
            return error(0x01);
    }
}

void Player::DeleteKindFiles(int kind) {
    const std::string_view sub = FolderNameOfKind(kind);
    if (sub.empty()) return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folderText_ + std::string(sub), ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) std::filesystem::remove(it->path(), ec);
    }
}

void Player::RemoveSideFiles() {
    std::error_code ec;
    for (int k = 0; k <= 11; ++k) {
        const std::string_view sub = FolderNameOfKind(k);
        if (sub.empty()) continue;
        for (std::filesystem::directory_iterator it(folderText_ + std::string(sub), ec), end;
             !ec && it != end; it.increment(ec)) {
            std::error_code e;
            if (isSidePath(it->path()) && it->is_regular_file(e)) {
                log_.logf("Removed %s of an unfinished upload",
                          it->path().filename().string().c_str());
                std::filesystem::remove(it->path(), e);
            }
        }
    }
}

void Player::DeleteAllFiles() {
    if (transferFh_ >= 0) {
        store_.cf_file_close(transferFh_);
        transferFh_ = -1;
    }
    for (int k = 0; k <= 11; ++k) DeleteKindFiles(k);
    def_loaded_ = false;
    if (variables_.ResetVariableFiles()) {
        settings_.work.last_variables_time = nowRecord();
        std::memcpy(&settings_.rec[so::last_variables_time],
                    settings_.work.last_variables_time.data(), 16);
        markUnsaved();
    }
}

}  // namespace lumi::player
