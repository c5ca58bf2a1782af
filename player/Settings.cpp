/*
 * Keeps the settings in two forms, the 693-byte record `rec` that goes to disk and the typed
 * values in `work`, and copies between them in both directions. Loading fills `rec` from
 * SETTINGS.DAT, its copy or the defaults, and Settings.txt overrides also go into `rec`, so
 * ApplySettingsRecord must run before `work` shows them. For saving, BuildSettingsRecord first
 * moves `work` into `rec`, because the write functions store `rec` alone. A change made in just
 * one form is lost when the other is copied over it.
 */
#include "player/Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/AtomicFile.h"
#include "player/PlayerLog.h"
#include "player/draw/LeBytes.h"

namespace lumi::player {

namespace {

std::array<std::uint8_t, 16> emptyDate() {
    std::array<std::uint8_t, 16> d{};
    d[2] = 1;  // month 1
    d[6] = 1;  // day 1
    return d;
}

// A file longer than `max` is cut there without notice, and a shorter one gives a shorter string.
// A missing file and an empty one both return an empty string, so callers tell them apart by
// `opened`.
std::string readAtMost(const std::filesystem::path& p, std::size_t max, bool* opened) {
    std::ifstream in(p, std::ios::binary);
    *opened = static_cast<bool>(in);
    if (!in) return {};
    std::string s(max, '\0');
    in.read(s.data(), static_cast<std::streamsize>(max));
    s.resize(static_cast<std::size_t>(in.gcount()));
    return s;
}

}  // namespace

// Runs after the member defaults of the header. Filling the tab tables with the byte 0x09 makes
// each untouched 16-bit field 0x0909, or 2313, rather than 0.
WorkingSettings::WorkingSettings() {
    last_load_time = emptyDate();
    last_variables_time = emptyDate();
    for (auto& t : tab_tables) t.fill(0x09);
}

PlayerSettings::PlayerSettings(std::filesystem::path folder, PlayerLog& log)
    : folder_(std::move(folder)), log_(log) {}

// The setters change only `rec`. Its checksum is stale until the next SaveSettingsNow, and `work`
// keeps the old value, which a later BuildSettingsRecord would write back over the change.
void PlayerSettings::setU16(int off, std::uint32_t v) { putU16(&rec[off], v); }
void PlayerSettings::setU32(int off, std::uint32_t v) { putU32(&rec[off], v); }

void PlayerSettings::SetDefaultSettings() { work = WorkingSettings(); }

// Starts at byte 2 because bytes 0 and 1 hold the sum itself. The total can reach 691 * 255 =
// 176205; only its low 16 bits are kept, in that case 45133.
std::uint16_t PlayerSettings::SettingsChecksum() const {
    std::uint32_t sum = 0;
    for (std::size_t i = 2; i < kSettingsSize; ++i) sum += rec[i];
    return static_cast<std::uint16_t>(sum);
}

// Copies the working values to their offsets in `rec` and sets the checksum last, since it covers
// everything before it. Bytes not written here, such as app_mode and cbaudrate, keep what `rec`
// already held. A new field in WorkingSettings needs a line here and one in ApplySettingsRecord,
// or it does not survive a save and load.
void PlayerSettings::BuildSettingsRecord() {
    const auto& w = work;
    auto* r = rec.data();
    r[so::mod_type] = w.mod_type;
    r[so::signtype] = w.signtype;
    // The value is widened as a signed number first, so -5 is stored as 0xFFFFFFFB and reads back
    // as -5 from the low 16 bits.
    putU32(r + so::temp_adjust,
           static_cast<std::uint32_t>(static_cast<std::int32_t>(w.temp_adjust)));
    std::memcpy(r + so::last_load_time, w.last_load_time.data(), 16);
    r[so::DIP_SW6] = w.DIP_SW6;
    r[so::DIP_SW5] = w.DIP_SW5;
    r[so::DIP_SW4] = w.DIP_SW4;
    r[so::DIP_SW3] = w.DIP_SW3;
    r[so::DIP_SW2] = w.DIP_SW2;
    r[so::DIP_SW1] = w.DIP_SW1;
    std::memset(r + 44, 0, 7);
    putU32(r + so::resets_noinit, w.resets_noinit);
    r[so::autodim] = w.autodim;
    r[so::dimlevel] = w.dimlevel;
    putU16(r + so::reserved57, w.reserved57);
    putU16(r + so::reserved59, w.reserved59);
    putU16(r + so::reserved61, w.reserved61);
    r[so::scrspeed] = w.scrspeed;
    std::memcpy(r + so::group_addresses, w.group_addresses.data(), 10);
    std::memcpy(r + so::group_masters, w.group_masters.data(), 51);
    r[so::low_level] = w.low_level;
    r[so::hi_level] = w.hi_level;
    r[so::dim_default] = w.dim_default;
    putU32(r + so::dim_period_count, w.dim_period_count);
    std::memcpy(r + so::dim_periods, w.dim_periods.data(), 55);
    putU32(r + so::dst_enabled, w.dst_enabled);
    r[so::def_enabled] = w.def_enabled;
    // Four tables of 36 bytes run from 192 to 335, right up to pause_rate at 336, so they cannot
    // grow without moving the fields behind them.
    for (int i = 0; i < 4; ++i)
        std::memcpy(r + so::tab_table1 + 36 * i, w.tab_tables[i].data(), 36);
    putU32(r + so::pause_rate, w.pause_rate);
    putU32(r + so::blinkrate, w.blinkrate);
    r[344] = 0;
    r[345] = 16;
    r[346] = 23;
    std::memcpy(r + so::auto_text, w.auto_text.data(), 48);
    r[so::auto_text_mode] = w.auto_text_mode;
    r[so::auto_text_repeat] = w.auto_text_repeat;
    // The correction goes through `work` because `w` is a const reference; both name the same
    // object, so the next line already stores the corrected 1.
    if (work.serial_port > 3 || work.serial_port < 0) work.serial_port = 1;
    r[so::serial_port] = static_cast<std::uint8_t>(w.serial_port);
    r[so::scr_speed_adj] = w.scr_speed_adj;
    r[399] = 0;
    r[400] = 1;
    putU32(r + 401, 9600);
    r[405] = 0;
    r[so::spare_option] = w.spare_option;
    std::memcpy(r + so::last_variables_time, w.last_variables_time.data(), 16);
    putU16(r + so::play_counter, w.play_counter);
    r[so::signtype_override] = w.signtype_override;
    r[so::rotate_180] = w.rotate_180;
    r[so::test_pattern] = w.test_pattern;
    for (int i = 0; i < 10; ++i)
        r[so::scroll_table + i] = static_cast<std::uint8_t>(w.scroll_table[i]);
    r[so::COMPort] = w.COMPort;
    r[so::Primary] = w.Primary;
    putU16(r + so::WindowXPos, static_cast<std::uint16_t>(w.WindowXPos));
    putU16(r + so::WindowYPos, static_cast<std::uint16_t>(w.WindowYPos));
    r[so::USBEnabled] = w.USBEnabled;
    r[so::NetworkConnection] = w.NetworkConnection;
    putU16(r + so::NetworkPort, w.NetworkPort);
    r[so::Logging] = w.Logging;
    putU16(r + so::VideoChip, w.VideoChip);
    putU16(r + so::checksum, SettingsChecksum());
}

// Takes `rec` as it stands and does not test the checksum. Overrides that ReadSettings put into
// `rec` become ordinary working values here, and the next save writes them to SETTINGS.DAT.
void PlayerSettings::ApplySettingsRecord() {
    auto& w = work;
    const auto* r = rec.data();
    w.mod_type = r[so::mod_type];
    w.signtype = r[so::signtype];
    w.temp_adjust = static_cast<std::int16_t>(getU32(r + so::temp_adjust));
    std::memcpy(w.last_load_time.data(), r + so::last_load_time, 16);
    w.DIP_SW6 = r[so::DIP_SW6];
    w.DIP_SW5 = r[so::DIP_SW5];
    w.DIP_SW4 = r[so::DIP_SW4];
    w.DIP_SW3 = r[so::DIP_SW3];
    w.DIP_SW2 = r[so::DIP_SW2];
    w.DIP_SW1 = r[so::DIP_SW1];
    w.resets_noinit = getU32(r + so::resets_noinit);
    w.autodim = r[so::autodim];
    w.dimlevel = r[so::dimlevel];
    w.reserved57 = getU16(r + so::reserved57);
    w.reserved59 = getU16(r + so::reserved59);
    w.reserved61 = getU16(r + so::reserved61);
    w.scrspeed = r[so::scrspeed];
    std::memcpy(w.group_addresses.data(), r + so::group_addresses, 10);
    std::memcpy(w.group_masters.data(), r + so::group_masters, 51);
    w.low_level = r[so::low_level];
    w.hi_level = r[so::hi_level];
    w.dim_default = r[so::dim_default];
    w.dim_period_count = getU32(r + so::dim_period_count);
    std::memcpy(w.dim_periods.data(), r + so::dim_periods, 55);
    w.dst_enabled = getU32(r + so::dst_enabled);
    w.def_enabled = r[so::def_enabled];
    for (int i = 0; i < 4; ++i)
        std::memcpy(w.tab_tables[i].data(), r + so::tab_table1 + 36 * i, 36);
    w.pause_rate = getU32(r + so::pause_rate);
    w.blinkrate = getU32(r + so::blinkrate);
    std::memcpy(w.auto_text.data(), r + so::auto_text, 48);
    w.auto_text_mode = r[so::auto_text_mode];
    w.auto_text_repeat = r[so::auto_text_repeat];
    w.serial_port = r[so::serial_port] > 3 ? 1 : r[so::serial_port];
    w.scr_speed_adj = r[so::scr_speed_adj];
    w.spare_option = r[so::spare_option];
    std::memcpy(w.last_variables_time.data(), r + so::last_variables_time, 16);
    w.play_counter = getU16(r + so::play_counter);
    w.signtype_override = r[so::signtype_override];
    w.rotate_180 = r[so::rotate_180];
    w.test_pattern = r[so::test_pattern];
    for (int i = 0; i < 10; ++i) w.scroll_table[i] = r[so::scroll_table + i];
    w.COMPort = r[so::COMPort];
    w.Primary = r[so::Primary];
    w.WindowXPos = static_cast<std::int16_t>(getU16(r + so::WindowXPos));
    w.WindowYPos = static_cast<std::int16_t>(getU16(r + so::WindowYPos));
    w.USBEnabled = r[so::USBEnabled];
    w.NetworkConnection = r[so::NetworkConnection];
    w.NetworkPort = getU16(r + so::NetworkPort);
    w.Logging = r[so::Logging];
    w.VideoChip = getU16(r + so::VideoChip);
}

// Writes `rec` unchanged, so the checksum must already be right. SETTINGS.BAK is replaced only
// after SETTINGS.DAT was saved; if the first save fails, the copy keeps its earlier contents.
bool PlayerSettings::write_settings_cf() {
    const std::string_view bytes(reinterpret_cast<const char*>(rec.data()), rec.size());
    std::string error;
    if (!saveFileAtomically(folder_ / "SETTINGS.DAT", bytes, &error)) {
        log_.write("write_settings_cf - invalid fh for settings.dat");
        return false;
    }
    // A save that changes only what is not logged (counters, times) adds no
    // lines: the log grows with changes, not with time.
    const std::vector<std::string> fields = loggedFields();
    // The checksum line is skipped because it also changes with the fields that are not logged.
    // `loggedFields_` is empty until something was logged, so the lengths differ and a first save
    // is logged.
    if (!std::equal(fields.begin() + 1, fields.end(), loggedFields_.begin(), loggedFields_.end())) {
        log_.write("Saved settings");
        log_settings();
    }
    if (!saveFileAtomically(folder_ / "SETTINGS.BAK", bytes, &error)) {
        log_.write("write_settings_cf - invalid fh for settings.bak");
        return false;
    }
    return true;
}

bool PlayerSettings::SaveSettingsNow() {
    putU16(&rec[so::checksum], SettingsChecksum());
    return write_settings_cf();
}

// Sets both forms, so that copying in either direction cannot bring back the old time. Nothing is
// saved here, and the checksum is left to the next save.
void PlayerSettings::SetLastLoadTime(const std::array<std::uint8_t, 16>& t) {
    std::memcpy(&rec[so::last_load_time], t.data(), 16);
    work.last_load_time = t;
}

// Reads `rec`, not `work`. The checksum must remain the first line, because write_settings_cf and
// log_settings drop exactly one line from the front.
std::vector<std::string> PlayerSettings::loggedFields() const {
    const auto* r = rec.data();
    std::vector<std::string> out;
    auto field = [&out](const char* name, int value) {
        out.push_back(std::string("   ") + name + "=" + std::to_string(value));
    };
    field("checksum", getU16(r));
    field("cbaudrate", static_cast<int>(getU32(r + so::cbaudrate)));
    field("mod_type", r[so::mod_type]);
    field("signtype", r[so::signtype]);
    field("temp_adjust", static_cast<int>(getU32(r + so::temp_adjust)));
    field("DIP_SW6", r[so::DIP_SW6]);
    field("DIP_SW5", r[so::DIP_SW5]);
    field("DIP_SW4", r[so::DIP_SW4]);
    field("DIP_SW3", r[so::DIP_SW3]);
    field("DIP_SW2", r[so::DIP_SW2]);
    field("DIP_SW1", r[so::DIP_SW1]);
    field("autodim", r[so::autodim]);
    field("dimlevel", r[so::dimlevel]);
    field("scrspeed", r[so::scrspeed]);
    field("low_level", r[so::low_level]);
    field("hi_level", r[so::hi_level]);
    field("blinkrate", static_cast<int>(getU32(r + so::blinkrate)));
    field("serial_port", r[so::serial_port]);
    field("scr_speed_adj", r[so::scr_speed_adj]);
    field("rotate_180", r[so::rotate_180]);
    field("test_pattern", r[so::test_pattern]);
    field("COMPort", r[so::COMPort]);
    field("Primary", r[so::Primary]);
    field("WindowXPos", static_cast<std::int16_t>(getU16(r + so::WindowXPos)));
    field("WindowYPos", static_cast<std::int16_t>(getU16(r + so::WindowYPos)));
    field("USBEnabled", r[so::USBEnabled]);
    field("NetworkConnection", r[so::NetworkConnection]);
    field("NetworkPort", getU16(r + so::NetworkPort));
    field("Logging", r[so::Logging]);
    field("VideoChip", getU16(r + so::VideoChip));
    return out;
}

void PlayerSettings::log_settings() {
    const std::vector<std::string> fields = loggedFields();
    log_.write("log_settings");
    for (const auto& line : fields) log_.write(line);
    loggedFields_.assign(fields.begin() + 1, fields.end());
}

// Tries SETTINGS.DAT, then SETTINGS.BAK, then the defaults, and leaves the result in `rec`; the
// caller must run ApplySettingsRecord to use it. If SETTINGS.DAT cannot be opened, the load ends
// at once and `rec` is untouched. A result of 0 does not tell which source was used.
int PlayerSettings::load_psettings(const std::function<void()>& resetVariables) {
    bool opened = false;
    std::string bytes = readAtMost(folder_ / "SETTINGS.DAT", kSettingsSize, &opened);
    if (!opened) {
        log_.write("load_psettings: ( fh < 0 ) || ( fh > MAX_FILES )");
        return -1;
    }
    // A short file overwrites only the start of `rec` and leaves older bytes behind it, which is
    // why the length is tested along with the checksum.
    std::memcpy(rec.data(), bytes.data(), bytes.size());
    if (bytes.size() == kSettingsSize && SettingsChecksum() == getU16(rec.data())) {
        log_.write("Loaded settings");
        log_settings();
        ReadSettings();
        return 0;
    }
    if (bytes.size() < kSettingsSize)
        log_.write("load_psettings: BytesRead != sizeof( SSETTINGS )");
    if (SettingsChecksum() != getU16(rec.data()))
        log_.write("load_psettings: chksum != sset.checksum");

    bytes = readAtMost(folder_ / "SETTINGS.BAK", kSettingsSize, &opened);
    if (!opened) {
        log_.write("load_psettings: fh != 0");
        // Without a copy the damaged record is not used: it is kept aside
        // for a look, and the defaults are used and saved in its place.
        std::error_code ec;
        std::filesystem::rename(folder_ / "SETTINGS.DAT", folder_ / "SETTINGS.BAD", ec);
        keptDamaged_ = !ec;
        log_.write(ec ? "load_psettings: damaged SETTINGS.DAT could not be kept aside"
                      : "load_psettings: damaged SETTINGS.DAT kept as SETTINGS.BAD");
        useDefaults({});
        return 0;
    }
    std::memcpy(rec.data(), bytes.data(), bytes.size());
    // A record of nothing but zeros sums to 0 and matches its stored checksum of 0, so it takes
    // this test to reject it.
    if (rec[so::signtype] == 0) {
        log_.write("load_psettings: sset.signtype == 0");
    } else if (SettingsChecksum() == getU16(rec.data())) {
        (void)SaveSettingsNow();
        // The save above writes the good copy to both files, so that the next load finds
        // SETTINGS.DAT intact. If it fails, `rec` still holds the values.
        return 0;
    } else {
        log_.write("load_psettings: Bad Checksum");
    }
    useDefaults(resetVariables);
    return 0;
}

// BuildSettingsRecord has already set the checksum, so write_settings_cf can be called directly.
// ReadSettings comes last, so this write does not include the overrides; they are then only in
// `rec`.
void PlayerSettings::useDefaults(const std::function<void()>& resetVariables) {
    log_.write("load_psettings: using default settings");
    SetDefaultSettings();
    BuildSettingsRecord();
    if (resetVariables) resetVariables();
    (void)write_settings_cf();
    log_.write("Loaded settings");
    log_settings();
    ReadSettings();
}

// Reads lines of the form Name=number and lays the known ones over `rec`, without renewing the
// checksum or saving. Returns 1 whenever the file could be opened, even if no line was usable.
int PlayerSettings::ReadSettings() {
    bool opened = false;
    const std::string text = readAtMost(folder_ / "Settings.txt", 16383, &opened);
    if (!opened) return 0;
    log_.write("ReadSettings");
    auto* r = rec.data();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const auto eq = line.find('=');
        if (line.empty() || eq == std::string::npos || eq > 63) continue;
        const std::string key = line.substr(0, eq);
        // Text behind the digits is ignored, and a value without digits, such as "AutoDim=on",
        // gives 0. Reading stops once the value reaches 100000000, so the largest result is
        // 999999999, which fits a 32-bit long.
        long value = 0;
        {
            std::size_t i = eq + 1;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            bool neg = false;
            if (i < line.size() && (line[i] == '-' || line[i] == '+')) neg = line[i++] == '-';
            while (i < line.size() && line[i] >= '0' && line[i] <= '9' && value < 100000000)
                value = value * 10 + (line[i++] - '0');
            if (neg) value = -value;
        }
        // Negative numbers wrap, so -1 becomes 0xFFFFFFFF, and byte fields take the low eight
        // bits: 300 becomes 44.
        const auto v = static_cast<std::uint32_t>(value);
        const auto b = static_cast<std::uint8_t>(v);
        bool known = true;
        // Names must match exactly, including case and with no blank before '='. Height is kept in
        // units of 8 in the low five bits of DIP_SW1: 100 >> 3 is 12, which height() turns into
        // 96.
        if (key == "AutoDim")
            r[so::autodim] = b;
        else if (key == "BaudRate")
            putU32(r + so::cbaudrate, v);
        else if (key == "BlinkRate")
            putU32(r + so::blinkrate, v);
        else if (key == "COMPort")
            r[so::COMPort] = b;
        else if (key == "DimLevel")
            r[so::dimlevel] = b;
        else if (key == "Height")
            r[so::DIP_SW1] = static_cast<std::uint8_t>((r[so::DIP_SW1] & 0xE0) | ((v >> 3) & 31));
        else if (key == "HighLevel")
            r[so::hi_level] = b;
        else if (key == "Logging")
            r[so::Logging] = b;
        else if (key == "LowLevel")
            r[so::low_level] = b;
        else if (key == "NetworkConnection")
            r[so::NetworkConnection] = b;
        else if (key == "NetworkPort")
            putU16(r + so::NetworkPort, v);
        else if (key == "NetworkIdleClose")
            networkIdleCloseSeconds = value < 0 ? 0 : static_cast<int>(value);
        else if (key == "NodeID")
            r[so::DIP_SW3] = b;
        else if (key == "Primary")
            r[so::Primary] = b;
        else if (key == "Rotate180")
            r[so::rotate_180] = b;
        else if (key == "ScrollSpeed")
            r[so::scrspeed] = value <= 1 ? 1 : value >= 3 ? 3 : 2;
        else if (key == "ScrollSpeedAdjust")
            r[so::scr_speed_adj] = b;
        else if (key == "ShowTestPattern")
            r[so::test_pattern] = b;
        else if (key == "TempAdjust")
            putU32(r + so::temp_adjust, v);
        else if (key == "USBEnabled")
            r[so::USBEnabled] = b;
        else if (key == "Width") {
            // Width is split over two switches: for 320, 320 >> 3 is 40, whose low five bits give
            // 8, and 320 >> 8 is 1. width() then returns 1 * 256 + 8 * 8 = 320.
            r[so::DIP_SW2] = static_cast<std::uint8_t>((r[so::DIP_SW2] & 0xE0) | ((v >> 3) & 31));
            r[so::DIP_SW6] = static_cast<std::uint8_t>((v >> 8) & 255);
        } else if (key == "WindowXPos")
            putU16(r + so::WindowXPos, v);
        else if (key == "WindowYPos")
            putU16(r + so::WindowYPos, v);
        else if (key == "VideoChip") {
            if (value == 5026 || value == 5030) putU16(r + so::VideoChip, v);
        } else
            known = false;
        if (known) log_.logf("   %s=%ld", key.c_str(), value);
    }
    return 1;
}

// Expects a table digit from 1 to 4, then up to eight numbers separated by commas. For "2,,50" it
// picks table index 1, leaves fields 0 and 1 as they were because they have no digits, sets field
// 2 to 50 and returns 5. A result of 0 means that no table was selected. The record must be built
// and saved to keep the change.
std::size_t PlayerSettings::ParseTabTable(const std::uint8_t* text, std::size_t len) {
    if (len == 0) return 0;
    const int table = text[0] - '1';
    if (table < 0 || table > 3) return 0;
    auto& t = work.tab_tables[static_cast<std::size_t>(table)];
    std::size_t pos = 1;
    int field = 0;
    std::uint16_t value = 0;
    while (pos < len && field < 8) {
        const std::uint8_t c = text[pos];
        if (c >= '0' && c <= '9') {
            value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
            // Stored after each digit, so "120" writes 1, 12 and 120 in turn and nothing is left
            // to do when the text ends.
            putU16(&t[2 * field], value);
        } else if (c == ',') {
            ++field;
            value = 0;
        } else {
            break;
        }
        ++pos;
    }
    return pos;
}

}  // namespace lumi::player
