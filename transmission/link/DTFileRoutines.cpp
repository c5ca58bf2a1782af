/*
 * Writes the link's debug log and turns raw packets into readable text for it. The settings are
 * looked up again on each call, so a changed mode, path or size cap applies from the next line,
 * and no file stays open between calls. WriteDebugLog() and FlushDebugLog() both ask
 * debugLogSelects() first and then debugLogPath(), and they swallow exceptions so that logging
 * cannot disturb the link. AnnotatePacket() is independent of the settings and keeps no state
 * between calls.
 */
#include "transmission/link/DTFileRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "transmission/link/LinkSettings.h"
#include "transmission/protocol/TransHelpers.h"

namespace lumi {

namespace {

constexpr const char* kDefaultLogName = "iocomm.log";
// 4194304 bytes; used when "DebugLogMaxBytes" is absent or unusable.
constexpr long kDefaultLogCap = 4L << 20;

bool hasDrivePrefix(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

std::string logFolder() { return joinPath(GetAppPath(), "Logs") + "/"; }

void makeParentFolder(const std::string& path) {
    std::error_code ec;
    // With the error code, a failed creation does not throw; it shows later, when the log file
    // cannot be opened.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
}

}  // namespace

std::string debugLogPath() {
    const std::string value = trim(linkSetting("DebugLog", LinkSettings{}.debugLog));
    if (value.empty()) return logFolder() + kDefaultLogName;
    if (value[0] == '\\') return joinPath(GetAppPath(), toLocalPath(value.substr(1)));
    // A Windows drive path has no place here: keep its file name, in the log folder.
    if (hasDrivePrefix(value)) {
        const std::string local = toLocalPath(value);
        const auto slash = local.find_last_of('/');
        // Without a slash, as in "C:link.log", the name starts after the two-character drive
        // prefix. A path that ends in a slash leaves no name, and the default is used.
        const std::string name = local.substr(slash == std::string::npos ? 2 : slash + 1);
        return logFolder() + (name.empty() ? kDefaultLogName : name);
    }
    if (value[0] == '/') return value;
    return joinPath(GetAppPath(), toLocalPath(value));
}

// "ON" selects every level and "ON2" only level 2. A third character that is not a digit counts as
// 0, so "ONX" selects neither level 1 nor level 2. Anything after the third character is ignored.
bool debugLogSelects(int level) {
    const std::string mode = toUpper(linkSetting("DebugMode", LinkSettings{}.debugMode));
    if (mode.size() < 2 || mode.compare(0, 2, "ON") != 0) return false;
    if (mode.size() > 2) {
        const char c = mode[2];
        const int digit = (c >= '0' && c <= '9') ? c - '0' : 0;
        if (digit != level) return false;
    }
    return true;
}

void WriteDebugLog(std::string_view text, int level) {
    try {
        if (!debugLogSelects(level)) return;
        const std::string path = debugLogPath();
        makeParentFolder(path);
        int fd = openForAppend(path, 0600);
        if (fd < 0) return;
        std::string line(text);
        line += "\r\n";
        struct stat st {};
        if (::fstat(fd, &st) == 0) {
            // A full log moves to "<log>.1" (replacing the older one) and starts again.
            const long cap = linkSettingNumber("DebugLogMaxBytes", kDefaultLogCap);
            // A cap of 0 or less turns the rollover off, and an empty log is never moved, even for
            // a line longer than the cap. With a cap of 100 and 90 bytes in the file, a line of 10
            // bytes including CR LF still fits; one of 11 moves the log.
            if (cap > 0 && st.st_size > 0 && st.st_size + static_cast<off_t>(line.size()) > cap) {
                ::close(fd);
                (void)::rename(path.c_str(), (path + ".1").c_str());
                // The old descriptor would follow the renamed file, so the path is opened again.
                // If the rename failed, this reopens the same file and the line is appended there.
                fd = openForAppend(path, 0600);
                if (fd < 0) return;
                // A zeroed record has no permission bits set, so the check below then does
                // nothing.
                if (::fstat(fd, &st) != 0) st = {};
            }
            // The mode given at opening affects only a newly created file; an existing log with
            // wider permissions is narrowed here if this user owns it.
            if ((st.st_mode & 0077) != 0 && st.st_uid == ::geteuid()) (void)::fchmod(fd, 0600);
        }
        const char* p = line.data();
        std::size_t left = line.size();
        // write() may take only part of the line, so the rest is retried; an error drops the
        // remainder.
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        ::close(fd);
    } catch (...) {
        // The log is best effort.
    }
}

void FlushDebugLog() {
    try {
        if (!debugLogSelects(1) && !debugLogSelects(2)) return;
        const std::string path = debugLogPath();
        makeParentFolder(path);
        const std::string line =
            "Log flushed at " + formatDate(localNow(), "m/d/yyyy h:nn:ss AM/PM") + "\r\n";
        if (saveFileAtomically(path, line, nullptr, true)) ::chmod(path.c_str(), 0600);
    } catch (...) {
        // The log is best effort.
    }
}

// Walks the bytes through a small state machine in which a DLE decides how the next byte is read.
// The bytes 10 05 01 FA come out as DLE, ENQ, DST and BCC, after which the state is Outside again.
std::string AnnotatePacket(std::string_view text) {
    enum class St { Outside, AfterDle, Header, Data, CheckNext, InquiryNext };
    static const char* const kFieldLabels[] = {
        "DST=", "SRC=", "CMD=", "STS=", "TNL=", "TNH=", "FNC="};
    St state = St::Outside;
    int fieldHalves = 6;  // field number times two; the header starts at field 3
    std::string out;
    out.reserve(text.size() * 8);
    auto labelled = [&](const char* label, unsigned char b) {
        out += label;
        out += '[';
        out += hexText(b);
        out += "] ";
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const bool prevDle = i > 0 && text[i - 1] == kDLE;
        if (state == St::Header) {
            const int field = fieldHalves / 2;
            if (field == 3 && i >= 9) out += "\r\n";
            labelled(kFieldLabels[field - 3], b);
            // A header value of 0x10 is sent doubled, so each of its two bytes advances half a
            // field and both get the same label: 6 becomes 7, still field 3, then 8, field 4.
            fieldHalves += (b == 0x10) ? 1 : 2;
            if (field == 9) state = St::Data;
        } else if (state == St::CheckNext) {
            labelled("BCC=", b);
            state = St::Outside;
        } else if (state == St::InquiryNext) {
            labelled("DST=", b);
            state = St::CheckNext;
        } else if (b == 0x10) {
            labelled("DLE=", b);
            // A second DLE in a row is a data byte, so a 0x03 after it is not taken for ETX.
            state = prevDle ? St::Data : St::AfterDle;
        } else if (state == St::AfterDle && b == 0x02) {
            labelled("STX=", b);
            fieldHalves = 6;
            state = St::Header;
        } else if (state == St::AfterDle && b == 0x03) {
            labelled("ETX=", b);
            state = St::CheckNext;
        } else if (state == St::AfterDle && b == 0x05) {
            labelled("ENQ=", b);
            state = St::InquiryNext;
        } else if (state == St::AfterDle && (b == 0x06 || b == 0x15)) {
            labelled(b == 0x06 ? "ACK=" : "NAK=", b);
            state = St::Outside;
        } else {
            if (b > 32) out += static_cast<char>(b);
            out += '(';
            out += std::to_string(b);
            out += ") ";
        }
    }
    return out;
}

}  // namespace lumi
