// The setup console.

#include "player/SetupConsole.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "player/Settings.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {

// The position of a rate is the code kept in the low three bits of DIP_SW5, so the order must not
// change: 9600 is code 3. All eight codes have an entry, which lets print index the table with
// DIP_SW5 & 7.
constexpr unsigned long kBauds[8] = {115200, 230400, 4800, 9600, 14400, 19200, 38400, 57600};
constexpr std::size_t kLineMax = 41;

// Text only; the letters are handled in execute, which also takes a "jd" form that is not listed
// here.
const char* const kMenu[] = {"M-Menu",
                             "P-Print",
                             "G-Go",
                             "B-Baud Rate ( b rrrrrr )",
                             "C-Connect Modem, Cable ( c m, c c )",
                             "F-Full Init ( set all ZQX defaults )",
                             "J-Scroll Speed Adjust, default=0 ( j 0-9 )",
                             "N-Node ID ( n iii )",
                             "S-Size ( s wwww hhhh )",
                             "Y-Rotate ( y on, y off )",
                             "Z-Test Pattern ( z on, z off )",
                             "R-Primary ( r on, r off )",
                             "D-Network Connection ( D on, D off )",
                             "E-Network Port ( E 1-65535 )",
                             "L-Logging ( L on, L off )",
                             "V-Video Chip ( V 5030, V 5026 )"};

// Returns 0 when no digit follows the blanks, so callers refuse missing and negative numbers
// through their own tests. It stops once the value passes 100000000; the largest result,
// 1000000009, still fits a 32-bit long.
long number(const std::string& s, std::size_t from) {
    long v = 0;
    std::size_t i = from;
    while (i < s.size() && s[i] == ' ') ++i;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > 100000000) break;
    }
    return v;
}

}  // namespace

// Stores all of `work`, not just one changed value, so commands that change single values through
// it call reload first.
void SetupConsole::save() {
    s_.BuildSettingsRecord();
    (void)s_.SaveSettingsNow();
}

// Replaces `work` with what load_psettings leaves in the record, dropping changes that were not
// saved.
void SetupConsole::reload() {
    s_.load_psettings();
    s_.ApplySettingsRecord();
}

void SetupConsole::banner() {
    out("\r\nVORNEX ZQX (2.18) Setup\r\n");
    for (const char* line : kMenu) {
        out("\r\n");
        out(line);
    }
}

// Takes one byte at a time, echoes it and hands each finished line to execute, until a G command
// or a negative result from readByte sets `restart_`. `inLine` stays false until the first
// character of a line arrives.
void SetupConsole::run() {
    reload();
    banner();
    // Nine letters and the closing NUL fill bytes 2 to 11, just short of cbaudrate at 12.
    // BuildSettingsRecord does not touch them, and saving at once lets a later reload read them
    // back.
    std::memcpy(s_.rec.data() + 2, "NORMALAPP", 10);
    (void)s_.SaveSettingsNow();
    out("\r\n>");
    std::string line;
    bool inLine = false;
    // A line that grew past its room is dropped whole, up to its line end.
    bool dropping = false;
    // CR, LF, CR LF and CR NUL (telnet) each end one line: the byte behind
    // a CR that completes its pair is taken as part of that line end.
    bool afterCr = false;
    while (!restart_) {
        const int b = io_.readByte(idleMs);
        if (b < 0) {
            out("\r\nrestarting");
            for (int i = 0; i < 10; ++i) {
                if (io_.sleep) io_.sleep(50);
                out(".");
            }
            restart_ = true;
            break;
        }
        const char c = static_cast<char>(b);
        const bool pairEnd = afterCr && (c == '\n' || c == '\0');
        // Updated before the skip below, so CR LF LF ends two lines: the first LF belongs to the
        // CR, the second counts on its own.
        afterCr = c == '\r';
        if (pairEnd) continue;
        const bool lineEnd = c == '\r' || c == '\n';
        // The end of a dropped line falls through to the next block, where `inLine` is false, and
        // so brings only a new prompt.
        if (dropping) {
            if (!lineEnd) continue;
            dropping = false;
        }
        if (!inLine) {
            if (lineEnd || c == '\b') {
                out("\r\n>");
                continue;
            }
            out(std::string_view(&c, 1));
            line.assign(1, c);
            inLine = true;
            continue;
        }
        if (lineEnd) {
            out("\r\n");
            execute(line);
            if (restart_) break;
            out("\r\n>");
            line.clear();
            inLine = false;
        } else if (c == '\b') {
            // Deleting the first character leaves an empty line with `inLine` still true. Another
            // backspace then only sounds the bell, and a line end passes an empty string, which
            // execute ignores.
            if (line.empty()) {
                out("\a");
            } else {
                line.pop_back();
                out("\b \b");
            }
        } else if (line.size() >= kLineMax) {
            // 41 characters fit; the next one discards the line without an echo, and nothing of it
            // is executed.
            line.clear();
            inLine = false;
            dropping = true;  // the line is dropped; no prompt
        } else {
            out(std::string_view(&c, 1));
            line += c;
        }
    }
}

// Returns 1 for on, 0 for off and -1 for anything else. Case does not matter, but nothing may
// follow the word, not even a blank. `work` is the caller's field in the working values; its byte
// in `rec` gets the same value, so the save needs no BuildSettingsRecord. The files are written
// even when the argument was refused.
int SetupConsole::onOff(const std::string& line, std::uint8_t& work, int offset, const char* on,
                        const char* off) {
    std::size_t i = 2;
    while (i < line.size() && line[i] == ' ') ++i;
    std::string arg = line.substr(std::min(i, line.size()));
    for (auto& ch : arg) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int result = -1;
    if (arg == "off") {
        work = 0;
        out(off);
        result = 0;
    } else if (arg == "on") {
        work = 1;
        out(on);
        result = 1;
    } else {
        out("NOT Changed");
    }
    s_.rec[static_cast<std::size_t>(offset)] = work;
    (void)s_.SaveSettingsNow();
    return result;
}

// Takes both sizes in units of 8. For "s 40 12" the width splits into 40 & 31 = 8 for DIP_SW2 and
// 40 / 32 = 1 for DIP_SW6, which width() reads as 256 + 64 = 320. The mask 0xE0 keeps the upper
// three switch bits. Without a blank after the width nothing is changed.
void SetupConsole::size(const std::string& line) {
    std::size_t i = 2;
    while (i < line.size() && line[i] == ' ') ++i;
    const long w = number(line, i);
    const std::size_t blank = line.find(' ', i);
    if (blank == std::string::npos) {
        out("NOT Changed");
        return;
    }
    if (w < 1 || w > 40) {
        out("Width not in range ( 1 - 40 )");
        return;
    }
    reload();
    s_.work.DIP_SW2 = static_cast<std::uint8_t>((s_.work.DIP_SW2 & 0xE0) | (w & 31));
    s_.work.DIP_SW6 = static_cast<std::uint8_t>(w / 32);
    save();
    const long h = number(line, blank + 1);
    if (h < 1 || h > 30) {
        out("Height not in range ( 1 - 30 )");
        return;
    }
    reload();
    s_.work.DIP_SW1 = static_cast<std::uint8_t>((s_.work.DIP_SW1 & 0xE0) | (h & 31));
    save();
    out("Changed");
}

// Picks the command by the first letter, in either case. Arguments are read from index 2, and only
// J looks at the character before them. Length tests come before the indexing, and a line that is
// too short gets no reply. `w` stays valid across reload, which assigns the fields in place.
void SetupConsole::execute(const std::string& line) {
    if (line.empty()) return;
    const std::size_t n = line.size();
    auto& w = s_.work;
    switch (std::toupper(static_cast<unsigned char>(line[0]))) {
        case 'M':
            banner();
            break;
        case 'P':
            print();
            break;
        case 'G':
            restart_ = true;
            break;
        case 'B': {
            if (n < 5) break;
            const long rate = number(line, 2);
            int code = -1;
            for (int i = 0; i < 8; ++i)
                if (static_cast<unsigned long>(rate) == kBauds[i]) code = i;
            if (code < 0) {
                out("NOT Changed");
                break;
            }
            out("Changed");
            if (io_.sleep) io_.sleep(100);
            reload();
            // Only the low three bits change: 0xD0 with code 3 becomes 0xD3, and the modem bit
            // 0x10 stays.
            w.DIP_SW5 = static_cast<std::uint8_t>((w.DIP_SW5 & ~7) | code);
            save();
            break;
        }
        case 'C': {
            if (n != 3) break;
            const char m = static_cast<char>(std::tolower(static_cast<unsigned char>(line[2])));
            if (m != 'm' && m != 'c') {
                out("NOT Changed");
                break;
            }
            out("Changed");
            reload();
            w.DIP_SW5 =
                static_cast<std::uint8_t>(m == 'm' ? (w.DIP_SW5 | 0x10) : (w.DIP_SW5 & ~0x10));
            save();
            reload();
            w.serial_port = 1;
            save();
            break;
        }
        case 'F':
            // No reload is needed, as all working values are replaced. Bytes without one, such as
            // app_mode, keep their contents in `rec`.
            s_.SetDefaultSettings();
            save();
            if (clearVariables) clearVariables();
            out("Initialized");
            break;
        case 'J': {
            if (n < 3) break;
            // Sets up to ten scroll speeds: "jd 10 300" stores 630 / 10 - 1 = 62 and 630 / 300 - 1
            // = 1. Inputs below 3 count as 3 and give 209, so each result fits the record's byte.
            // The first number outside 1 to 300 ends the list; those before it are saved, and
            // entries from `count` on stay as they were.
            if (line[1] == 'd' || line[1] == 'D') {
                int count = 0;
                std::size_t i = 2;
                while (count < 10 && i < n) {
                    while (i < n && !std::isalnum(static_cast<unsigned char>(line[i]))) ++i;
                    if (i >= n) break;
                    std::string word;
                    while (i < n && std::isalnum(static_cast<unsigned char>(line[i])) &&
                           word.size() < 4)
                        word += line[i++];
                    const long v = number(word, 0);
                    if (v < 1 || v > 300) break;
                    const long speed = 630 / (v < 3 ? 3 : v) - 1;
                    w.scroll_table[static_cast<std::size_t>(count)] =
                        static_cast<std::uint32_t>(speed);
                    s_.rec[static_cast<std::size_t>(so::scroll_table + count)] =
                        static_cast<std::uint8_t>(speed);
                    ++count;
                }
                (void)s_.SaveSettingsNow();
                char buf[32];
                std::snprintf(buf, sizeof buf, "%d", count);
                out(buf);
                out(" speed(s) set.");
                break;
            }
            const char d = line[2];
            if (d < '0' || d > '9') {
                out("NOT Changed");
                break;
            }
            out("Changed");
            if (io_.sleep) io_.sleep(100);
            w.scr_speed_adj = static_cast<std::uint8_t>(d - '0');
            s_.rec[so::scr_speed_adj] = w.scr_speed_adj;
            (void)s_.SaveSettingsNow();
            break;
        }
        case 'N': {
            if (n < 3) break;
            const long v = number(line, 2);
            if (v < 1 || v > 255) {
                out("Node ID out of range");
                break;
            }
            out("Changed");
            reload();
            w.DIP_SW3 = static_cast<std::uint8_t>(v);
            save();
            break;
        }
        case 'S':
            if (n >= 5) size(line);
            break;
        case 'Y': {
            if (n < 4) break;
            const int r = onOff(line, w.rotate_180, so::rotate_180, "Rotate On", "Rotate Off");
            // reload brings back what was loaded, Settings.txt overrides included, so rotate_180
            // is set again before saving. Turning rotation off leaves signtype as it is.
            if (r == 1 && w.signtype != 160) {
                reload();
                w.rotate_180 = 1;
                w.signtype = 160;
                w.spare_option = 0;
                save();
                out("\r\nChanged");
            }
            break;
        }
        case 'Z':
            if (n >= 4) onOff(line, w.test_pattern, so::test_pattern, "Test On", "Test Off");
            break;
        case 'R':
            if (n >= 4) onOff(line, w.Primary, so::Primary, "Primary On", "Primary Off");
            break;
        case 'D':
            if (n >= 4)
                onOff(line, w.NetworkConnection, so::NetworkConnection, "Network Connection on",
                      "Network Connection off");
            break;
        case 'L':
            if (n >= 4) onOff(line, w.Logging, so::Logging, "Logging On", "Logging Off");
            break;
        case 'E': {
            if (n < 3) break;
            const long v = number(line, 2) % 65536;
            if (v == 0) {
                out("NOT Changed");
                break;
            }
            w.NetworkPort = static_cast<std::uint16_t>(v);
            putU16(&s_.rec[so::NetworkPort], w.NetworkPort);
            (void)s_.SaveSettingsNow();
            out("Changed");
            break;
        }
        case 'V': {
            if (n < 3) break;
            const long v = number(line, 2);
            // The same two numbers that ReadSettings accepts from Settings.txt.
            if (v != 5030 && v != 5026) {
                out("Video Chip not valid");
                break;
            }
            w.VideoChip = static_cast<std::uint16_t>(v);
            putU16(&s_.rec[so::VideoChip], w.VideoChip);
            (void)s_.SaveSettingsNow();
            out("Changed");
            break;
        }
        default:
            break;
    }
}

void SetupConsole::print() {
    const auto& w = s_.work;
    char buf[96];
    // All lines share one 96-byte buffer, and snprintf cuts a longer one short. Argument types
    // must match the format exactly, hence the casts in the calls below.
    auto line = [&](const char* fmt, auto... args) {
        std::snprintf(buf, sizeof buf, fmt, args...);
        out(buf);
    };
    auto onoff = [](int v) { return v ? "on" : "off"; };
    line("\r\nApp: %s", app_.c_str());
    line("\r\nBaud Rate: %lu", kBauds[w.DIP_SW5 & 7]);
    if (w.serial_port != 3) out((w.DIP_SW5 & 0x10) ? "\r\nConnect: Modem" : "\r\nConnect: Cable");
    line("\r\nScroll Speed Adjust: %u", static_cast<unsigned>(w.scr_speed_adj));
    line("\r\nNodeID: %d", static_cast<int>(w.DIP_SW3));
    // Reverses the split made by size: DIP_SW2 bits of 8 and a DIP_SW6 of 1 give 8 + 32 = 40
    // units, printed as 320.
    const int wm = (w.DIP_SW2 & 31) + 32 * w.DIP_SW6, hm = w.DIP_SW1 & 31;
    line("\r\nWidth: %d x 8 = %d", wm, wm * 8);
    line("\r\nHeight: %d x 8 = %d", hm, hm * 8);
    line("\r\nRotate: %s", onoff(w.rotate_180));
    line("\r\nTest Pattern: %s", onoff(w.test_pattern));
    line("\r\nPrimary: %s", onoff(w.Primary));
    line("\r\nNetwork Connection: %s", onoff(w.NetworkConnection));
    line("\r\nNetwork Port: %d", static_cast<int>(w.NetworkPort));
    line("\r\nLogging: %s", onoff(w.Logging));
    line("\r\nVideo Chip: %d", static_cast<int>(w.VideoChip));
}

}  // namespace lumi::player
