/*
 * Gives error numbers their texts and appends each report as one time-stamped line to a log file.
 * The path set for the log and the latest report are shared by all threads under one mutex. The
 * overload for exceptions passes its text on to the numbered one, which remembers the report,
 * makes the folder, writes the line and lets no exception out.
 */
#include "platform/Error.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/AppendFile.h"
#include "platform/RegAccess.h"

namespace lumi {
namespace {
std::mutex g_mutex;
std::string g_logFile;
std::string g_last;
}  // namespace

std::string vbErrorText(int n) {
    switch (n) {
        case 3:
            return "Return without GoSub";
        case 5:
            return "Invalid procedure call or argument";
        case 6:
            return "Overflow";
        case 7:
            return "Out of memory";
        case 9:
            return "Subscript out of range";
        case 11:
            return "Division by zero";
        case 13:
            return "Type mismatch";
        case 52:
            return "Bad file name or number";
        case 53:
            return "File not found";
        case 54:
            return "Bad file mode";
        case 55:
            return "File already open";
        case 57:
            return "Device I/O error";
        case 58:
            return "File already exists";
        case 61:
            return "Disk full";
        case 62:
            return "Input past end of file";
        case 70:
            return "Permission denied";
        case 75:
            return "Path/File access error";
        case 76:
            return "Path not found";
        case 91:
            return "Object variable or With block variable not set";
        default:
            return "Application-defined or object-defined error";
    }
}

void ErrorReport::setErrorLogFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_logFile = path;
}

std::string ErrorReport::errorLogFile() {
    {
        // The lock covers only the look at the set path; it is released before the default path is
        // put together.
        std::lock_guard lock(g_mutex);
        if (!g_logFile.empty()) return g_logFile;
    }
    return GetAppPath() + "Logs/errors.log";
}

std::string ErrorReport::lastReport() {
    std::lock_guard lock(g_mutex);
    return g_last;
}

void ErrorReport::report(std::string_view where, const std::exception& e) noexcept {
    // A plain exception carries no runtime number, so it is logged with 0.
    report(where, 0, e.what());
}

void ErrorReport::report(std::string_view where, int number, std::string_view text) noexcept {
    try {
        // report("Load", 6, "Overflow") gives "Load: 6 Overflow".
        std::string line =
            std::string(where) + ": " + std::to_string(number) + " " + std::string(text);
        // Must come before the lock below: errorLogFile() takes the same mutex, which a thread
        // cannot lock twice.
        std::string file = errorLogFile();
        std::lock_guard lock(g_mutex);
        // Stored before any file work, so lastReport() has it even when the log cannot be written.
        g_last = line;
        // The stamp is real time; an installed ManualClock does not change it.
        std::time_t t = std::time(nullptr);
        char stamp[32] = {};
        std::tm tmv{};
        localtime_r(&t, &tmv);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tmv);
        std::error_code ec;
        // With ec a failure here does not throw; the open below then decides whether anything is
        // written.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
        // Through no link another user planted, into no pipe.
        const int fd = openForAppend(file, 0666);
        if (fd >= 0) {
            // Joined first so that the entry goes out in a single write, not in pieces.
            const std::string entry = std::string(stamp) + ' ' + line + '\n';
            if (::write(fd, entry.data(), entry.size()) < 0) {
                // nothing more to do for a report
            }
            ::close(fd);
        }
    } catch (...) {
        // A report must never fail its caller.
    }
}

}  // namespace lumi
