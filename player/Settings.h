#pragma once

// The player's settings record SSETTINGS: 693 bytes stored as "SETTINGS.DAT"
// with an identical "SETTINGS.BAK", a 16-bit checksum over bytes 2..692, the
// working values the program runs on, the "Settings.txt" overrides and the
// tab tables. Saves are atomic; a failed save reports false.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumi::player {

class PlayerLog;

inline constexpr std::size_t kSettingsSize = 693;

// Offsets of the record's fields.
namespace so {
inline constexpr int checksum = 0, app_mode = 2, cbaudrate = 12, mod_type = 16, signtype = 17,
                     temp_adjust = 18, last_load_time = 22, DIP_SW6 = 38, DIP_SW5 = 39,
                     DIP_SW4 = 40, DIP_SW3 = 41, DIP_SW2 = 42, DIP_SW1 = 43, resets_noinit = 51,
                     autodim = 55, dimlevel = 56, reserved57 = 57, reserved59 = 59, reserved61 = 61,
                     scrspeed = 63, group_addresses = 64, group_masters = 74, low_level = 125,
                     hi_level = 126, dim_default = 127, dim_period_count = 128, dim_periods = 132,
                     dst_enabled = 187, def_enabled = 191, tab_table1 = 192, pause_rate = 336,
                     blinkrate = 340, auto_text = 347, auto_text_mode = 395, auto_text_repeat = 396,
                     serial_port = 397, scr_speed_adj = 398, spare_option = 406,
                     last_variables_time = 407, play_counter = 423, signtype_override = 425,
                     rotate_180 = 426, test_pattern = 427, scroll_table = 428, COMPort = 438,
                     Primary = 439, WindowXPos = 440, WindowYPos = 442, USBEnabled = 444,
                     NetworkConnection = 445, NetworkPort = 446, Logging = 448, VideoChip = 449;
}

// The working values (defaults as a fresh record holds them).
struct WorkingSettings {
    std::uint8_t mod_type = 34, signtype = 164;
    std::int16_t temp_adjust = 0;
    std::array<std::uint8_t, 16> last_load_time{};
    std::uint8_t DIP_SW6 = 0, DIP_SW5 = 0xD0, DIP_SW4 = 2, DIP_SW3 = 1, DIP_SW2 = 16,
                 DIP_SW1 = 0xE4;
    std::uint32_t resets_noinit = 0;
    std::uint8_t autodim = 0, dimlevel = 10;
    std::uint16_t reserved57 = 50, reserved59 = 250, reserved61 = 1000;
    std::uint8_t scrspeed = 1;
    std::array<std::uint8_t, 10> group_addresses{};
    std::array<std::uint8_t, 51> group_masters{};
    std::uint8_t low_level = 1, hi_level = 10, dim_default = 10;
    std::uint32_t dim_period_count = 0;
    std::array<std::uint8_t, 55> dim_periods{};
    std::uint32_t dst_enabled = 0;
    std::uint8_t def_enabled = 0;
    std::array<std::array<std::uint8_t, 36>, 4> tab_tables{};
    std::uint32_t pause_rate = 5000, blinkrate = 750;
    std::array<std::uint8_t, 48> auto_text{};
    std::uint8_t auto_text_mode = 1, auto_text_repeat = 1;
    std::int32_t serial_port = 1;
    std::uint8_t scr_speed_adj = 0, spare_option = 0;
    std::array<std::uint8_t, 16> last_variables_time{};
    std::uint16_t play_counter = 0;
    std::uint8_t signtype_override = 0, rotate_180 = 0, test_pattern = 1;
    std::array<std::uint32_t, 10> scroll_table{3, 8, 14, 20, 26, 32, 38, 44, 52, 58};
    std::uint8_t COMPort = 1, Primary = 1;
    std::int16_t WindowXPos = 0, WindowYPos = 0;
    std::uint8_t USBEnabled = 1, NetworkConnection = 0;
    std::uint16_t NetworkPort = 3001;
    std::uint8_t Logging = 1;
    std::uint16_t VideoChip = 5030;

    WorkingSettings();
};

class PlayerSettings {
  public:
    PlayerSettings(std::filesystem::path folder, PlayerLog& log);

    std::array<std::uint8_t, kSettingsSize> rec{};
    WorkingSettings work;
    // "NetworkIdleClose" of Settings.txt (not in the record): seconds after
    // which a TCP client that sent nothing is closed; 0 never.
    int networkIdleCloseSeconds = 300;

    void SetDefaultSettings();
    void BuildSettingsRecord();
    void ApplySettingsRecord();
    std::uint16_t SettingsChecksum() const;
    // -1 when SETTINGS.DAT cannot be opened; 0 otherwise. `resetVariables` runs
    // on the path that falls back to the defaults.
    int load_psettings(const std::function<void()>& resetVariables = {});
    int ReadSettings();
    // True when both files were written.
    [[nodiscard]] bool write_settings_cf();
    [[nodiscard]] bool SaveSettingsNow();
    void log_settings();
    // The lines log_settings writes, the checksum first.
    std::vector<std::string> loggedFields() const;
    void SetLastLoadTime(const std::array<std::uint8_t, 16>& t);

    // Tab tables: the first character selects the table; returns the
    // position where parsing stopped. Works on the working tables.
    std::size_t ParseTabTable(const std::uint8_t* text, std::size_t len);

    // Derived geometry of the working switches.
    int width() const { return work.DIP_SW6 * 256 + (work.DIP_SW2 & 31) * 8; }
    int height() const { return (work.DIP_SW1 & 31) * 8; }
    std::uint8_t node() const { return work.DIP_SW3; }

    std::uint8_t u8(int off) const { return rec[off]; }
    void setU8(int off, std::uint8_t v) { rec[off] = v; }
    void setU16(int off, std::uint32_t v);
    void setU32(int off, std::uint32_t v);

    const std::filesystem::path& folder() const { return folder_; }

    // A damaged SETTINGS.DAT without a copy was renamed SETTINGS.BAD.
    bool keptDamaged() const { return keptDamaged_; }

  private:
    void useDefaults(const std::function<void()>& resetVariables);
    bool keptDamaged_ = false;
    std::vector<std::string> loggedFields_;  // last logged, without the checksum
    std::filesystem::path folder_;
    PlayerLog& log_;
};

}  // namespace lumi::player
