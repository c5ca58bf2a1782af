/*
 * Turns the records read back from a display into plain text for the test panel. Nothing here
 * talks to the display or touches a widget: a record comes in by const reference, and name/value
 * rows, label/caption pairs or a clock string go out. Numeric fields pass through one decimal
 * helper, while fields that pack several bytes into a string are taken apart byte by byte and
 * shown as numbers. No state is kept between calls, so the functions can be called in any order.
 */
#include "tools/LinkTester/StatsReport.h"

#include <QLocale>

#include "dialogs/info/modGetSwitch.h"
#include "platform/qt/QtText.h"

namespace lumi::linktester {

namespace {

// Takes a long so that integer fields of differing widths share one conversion; the 16-bit switch
// values, for instance, widen without changing.
std::string dec(long v) { return std::to_string(v); }

// Pads a single character with a leading zero, so 7 becomes "07" and 0 becomes "00". Longer
// results are left as they are: 255 stays "255", so a byte outside the clock range is shown rather
// than cut.
std::string twoDigit(int v) {
    std::string s = std::to_string(v);
    return s.size() == 1 ? "0" + s : s;
}

// Goes through unsigned char because plain char may be signed. A byte of 200 would otherwise come
// out as -56 on such platforms and show up as a negative hour or address.
int code(char c) { return static_cast<unsigned char>(c); }

// Keeps the raw value next to its decoded text, so a value of 5 gives "(5) - " followed by what
// the decoder returns for 5. The decoder is a parameter because the switches 1 to 5 are decoded by
// different functions.
std::string switchForm(std::int16_t b, std::string (*decoder)(std::int16_t)) {
    return "(" + dec(b) + ") - " + decoder(b);
}

// Adds a heading as a row of its own: a single space in the name column and the indented title in
// the value column. The blank row before it separates it from the previous group; the first
// heading passes false so that the list does not begin with an empty line.
void section(Rows& r, const std::string& title, bool separator = true) {
    if (separator) r.emplace_back("", "");
    r.emplace_back(" ", "   " + title);
}

}  // namespace

// Works on byte values, not on printable text: "AB" gives "65,66", and a zero byte inside the
// string is listed as 0 because the loop runs to size() and does not stop at a terminator.
std::string CharCodeList(const std::string& text) {
    std::string s;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i) s += ",";
        s += dec(code(text[i]));
    }
    return s;
}

// Copes with fewer than six bytes by formatting what is there, and ignores bytes after the sixth.
// The bytes 9, 5, 7, 12, 31, 24 give "09:05:07 12/31/24"; the first two alone give "09:05", and an
// empty string gives "".
std::string ClockForm(const std::string& bytes) {
    std::string s;
    for (std::size_t i = 0; i < 3 && i < bytes.size(); ++i) s += twoDigit(code(bytes[i])) + ":";
    // Drops the trailing ":" of the time part. The test is needed because pop_back() on an empty
    // string is undefined, and s is empty when there are no bytes.
    if (!s.empty()) s.pop_back();
    s += " ";
    for (std::size_t i = 3; i < 6 && i < bytes.size(); ++i) s += twoDigit(code(bytes[i])) + "/";
    // Removes the last "/" when there are date bytes, or else the space added above. That space
    // guarantees that s is not empty here, so this call needs no test.
    s.pop_back();
    return s;
}

// The rows come out in display order, grouped under headings, and the names are fixed captions. An
// empty application name is taken as a sign that there is nothing to show, and no heading is added
// in that case.
Rows StatsRows(const classDIAG_STATS& s) {
    Rows r;
    if (s.appl_name().empty()) return r;
    section(r, "GENERAL INFO", false);
    r.emplace_back("App Name", s.appl_name());
    r.emplace_back("Number of Bad Frames", dec(s.numberbadframes()));
    r.emplace_back("Resets No Init", dec(s.resets_noinit()));
    r.emplace_back("Current Date/Time", ClockForm(s.cur_datetime()));
    // Shows the low byte as one character instead of a number, so 65 appears as "A". The mask
    // drops the higher bits before the narrowing cast.
    r.emplace_back("SignType", std::string(1, static_cast<char>(s.sign_type() & 255)));
    r.emplace_back("Module Type", dec(s.module_type()));
    r.emplace_back("Modules High", dec(s.modules_high()));
    r.emplace_back("Modules Wide", dec(s.modules_wide()));
    r.emplace_back("Scan Enabled", dec(s.scan_enabled()));
    r.emplace_back("DST Enabled", dec(s.dst_enabled()));
    r.emplace_back("DST Status", dec(s.dst_status()));
    r.emplace_back("Def Enabled", dec(s.def_enabled()));
    r.emplace_back("Def Loaded", dec(s.def_loaded()));
    r.emplace_back("Node Address", dec(s.node_address()));
    // The addresses are bytes packed into a string, so they are listed as codes: the two bytes 1
    // and 12 read "1,12".
    r.emplace_back("Group Address", CharCodeList(s.group_addresses()));
    r.emplace_back("Group Masters", CharCodeList(s.GROUP_MASTERS()));
    r.emplace_back("Pixels High", dec(s.pixels_high()));
    r.emplace_back("Pixels Wide", dec(s.pixels_wide()));
    r.emplace_back("Total Pixels High", dec(s.totpixels_high()));
    r.emplace_back("Total Pixels Wide", dec(s.totpixels_wide()));
    r.emplace_back("Memory Pages", dec(s.mem_pages()));
    r.emplace_back("Total Frames", dec(s.totframes()));
    r.emplace_back("Total Play Entries", dec(s.totplay_entries()));
    r.emplace_back("Frame Size", dec(s.framesize()));

    section(r, "SWITCH SETTINGS");
    r.emplace_back("Switch 1", switchForm(s.switch1(), GetSwitch1Text));
    r.emplace_back("Switch 2", switchForm(s.switch2(), GetSwitch2Text));
    r.emplace_back("Switch 3", switchForm(s.switch3(), GetSwitch3Text));
    r.emplace_back("Switch 4", switchForm(s.switch4(), GetSwitch4Text));
    r.emplace_back("Switch 5", switchForm(s.switch5(), GetSwitch5Text));
    r.emplace_back("Soft Switches Enabled", dec(s.soft_enabled()));
    // The soft switches use the same decoders as the hardware switches of the same number, so a
    // change to one decoder alters both rows.
    r.emplace_back("Soft Switch 1", switchForm(s.softswitch1(), GetSwitch1Text));
    r.emplace_back("Soft Switch 2", switchForm(s.softswitch2(), GetSwitch2Text));
    r.emplace_back("Soft Switch 3", switchForm(s.softswitch3(), GetSwitch3Text));
    r.emplace_back("Soft Switch 4", switchForm(s.softswitch4(), GetSwitch4Text));
    r.emplace_back("Soft Switch 5", switchForm(s.softswitch5(), GetSwitch5Text));
    r.emplace_back("Master Slave", dec(s.master_slave()));
    r.emplace_back("Is Master", dec(s.ismaster()));
    r.emplace_back("Is Slave", dec(s.isslave()));
    r.emplace_back("Slave High", dec(s.slaveshigh()));
    r.emplace_back("Slaves Wide", dec(s.slaveswide()));
    r.emplace_back("Master Address", dec(s.masteraddress()));
    r.emplace_back("My X", dec(s.myx()));
    r.emplace_back("My Y", dec(s.myy()));
    r.emplace_back("My End X", dec(s.myendx()));
    r.emplace_back("My End Y", dec(s.myendy()));
    r.emplace_back("My Scroll Delay", dec(s.myscroll_delay()));

    section(r, "MODEM INFO");
    r.emplace_back("Modem Sign", dec(s.modemsign()));
    r.emplace_back("Modem Init String", s.initstring());

    section(r, "BRIGHTNESS / TEMP");
    r.emplace_back("AutoDim Enabled", dec(s.autodim_enabled()));
    r.emplace_back("Dim Level", dec(s.dimlevel()));
    r.emplace_back("Dim Low Range", dec(s.dim_lowrange()));
    r.emplace_back("Dim High Range", dec(s.dim_highrange()));
    r.emplace_back("Temp F", dec(s.tempf()));
    r.emplace_back("Temp C", dec(s.tempc()));
    r.emplace_back("Temp Adjust", dec(s.temp_adjust()));
    r.emplace_back("Dim Sched Default", dec(s.dimsched_default()));
    r.emplace_back("Dim Sched Periods", dec(s.dimsched_periods()));
    r.emplace_back("Dim Sched ", "Start   Stop   Level");
    // Limits the listing to 11 periods, while the row above still shows the count as reported. A
    // count of zero or less adds no period rows, since the loop condition fails at once.
    const int periods = s.dimsched_periods() > 11 ? 11 : s.dimsched_periods();
    const std::string& sched = s.dimschedule();
    for (int i = 0; i < periods; ++i) {
        // A period the reply does not hold whole has no value to show.
        const std::size_t at = static_cast<std::size_t>(5 * i);
        // Each period takes five bytes, so period 2 needs bytes 10 to 14. With a 12-byte schedule
        // it keeps its "#2" row with an empty value, and nothing past the end is read.
        if (at + 5 > sched.size()) {
            r.emplace_back("#" + dec(i), "");
            continue;
        }
        int c[5] = {0, 0, 0, 0, 0};
        for (std::size_t k = 0; k < 5; ++k) c[k] = code(sched[at + k]);
        // The five bytes are start hour, start minute, stop hour, stop minute and level, matching
        // the heading row. The bytes 6, 30, 18, 0, 4 read "06:30  18:00    4"; the level is not
        // padded.
        r.emplace_back("#" + dec(i), twoDigit(c[0]) + ":" + twoDigit(c[1]) + "  " + twoDigit(c[2]) +
                                         ":" + twoDigit(c[3]) + "    " + dec(c[4]));
    }

    section(r, "FONT INFO");
    r.emplace_back("Curr Font Height", dec(s.current_fontheight()));
    r.emplace_back("Curr Font Width", dec(s.current_fontwidth()));
    r.emplace_back("Font24x32Loaded", dec(s.font2432loaded()));
    r.emplace_back("Custom Font Loaded", dec(s.customfonts_loaded()));

    section(r, "Run Time Settings");
    r.emplace_back("Running", dec(s.running()));
    r.emplace_back("AutoPlay", dec(s.autoplay()));
    r.emplace_back("Playing", dec(s.playing()));
    r.emplace_back("Scrolling", dec(s.scrolling()));
    r.emplace_back("Scroll Speed", dec(s.scrollspeed()));
    r.emplace_back("In Delay", dec(s.indelay()));
    r.emplace_back("Delay", dec(s.delay()));
    r.emplace_back("Blink Enabled", dec(s.blinkenabled()));
    r.emplace_back("Blink Rate", dec(s.blinkrate()));
    r.emplace_back("Number of Frames Loaded", dec(s.numberframesloaded()));
    r.emplace_back("Number of Play Entries", dec(s.numberplayentries()));
    r.emplace_back("Current Play Entry Number", dec(s.currentplayentrynum()));
    r.emplace_back("Current Play Entry", s.currentplayentry());
    // This field is packed like the current date and time, so it needs ClockForm. The last
    // variable update further down is already text and is passed on unchanged.
    r.emplace_back("Date and Time of Last Load", ClockForm(s.datetimelastload()));

    section(r, "COMMUNICATION LINK");
    r.emplace_back("Rcv Not Me", dec(s.umsgrec_notme()));
    r.emplace_back("Rcv Me", dec(s.umsgrec_me()));
    r.emplace_back("Rcv Bad CRC", dec(s.umsgrec_nakbadcrc()));
    r.emplace_back("Rcv NAK Bad CMD", dec(s.umsgrec_nakbadcmdfnc()));
    r.emplace_back("Rcv NAK Bad Size", dec(s.umsgrec_nakbadsize()));
    r.emplace_back("Rcv ACK", dec(s.umsgrec_acked()));
    r.emplace_back("Rcv Response OK CMD", dec(s.umsgrec_respokcmd()));
    r.emplace_back("Rcv Response Data", dec(s.umsgrec_respdata()));
    r.emplace_back("Rcv Duplicate", dec(s.umsgrec_duplicate()));
    r.emplace_back("Rcv ENQ", dec(s.umsgrec_enq()));
    r.emplace_back("Rcv Timeout", dec(s.umsgrec_timeout()));
    r.emplace_back("Msg Trans", dec(s.umsgtr()));
    r.emplace_back("Trs NAKed", dec(s.umsgtr_naked()));
    r.emplace_back("Trs ACKed", dec(s.umsgtr_acked()));
    r.emplace_back("Trs Retried", dec(s.umsgtr_retried()));
    r.emplace_back("Trs Timeout", dec(s.umsgtr_timeout()));
    r.emplace_back("Play Enabled", dec(s.play_enabled()));
    r.emplace_back("Scroll Clear", dec(s.scr_clear()));
    r.emplace_back("Scroll Repeat", dec(s.scr_repeat()));
    r.emplace_back("Default Loaded", dec(s.default_loaded()));
    r.emplace_back("Default Enabled", dec(s.default_enabled()));
    r.emplace_back("Loader Rev", s.loader_rev());
    r.emplace_back("Last Var U/D", s.DateTimeLastVarUD());
    r.emplace_back("Serial #", s.serial_num());
    r.emplace_back("Play Counter", dec(s.play_counter()));
    r.emplace_back("Auto Text Enabled", dec(s.autotext()));
    r.emplace_back("Z2 Board", dec(s.Q7Board()));
    r.emplace_back("Display Name", s.display_name());
    return r;
}

// The first string of a pair is the key of the label to change and must match it exactly, odd
// capitals included. The second replaces the whole caption, which is why the descriptive prefix is
// repeated in it. The groups and group masters are appended as raw text here, not as codes as in
// StatsRows.
Rows SignTypeCaptions(const classDIAG_SIGNTYPE& t) {
    return {
        {"lblSignTypeTYPE", "Sign Type: " + dec(t.signtype())},
        {"lblSignTypePix_Width", "Pixel Width: " + dec(t.pix_width())},
        {"lblSignTypePixHeight", "Pixel Height: " + dec(t.pix_height())},
        {"lblSignTypeSwitch5", "Switch5: " + dec(t.sw_5())},
        {"lblSignTypeSwitch4", "Switch4: " + dec(t.sw_4())},
        {"lblSignTypeSwitch3", "Switch3: " + dec(t.sw_3())},
        {"lblSignTypeSwitch2", "Switch2: " + dec(t.sw_2())},
        {"lblSignTypeSwitch1", "Switch1: " + dec(t.sw_1())},
        {"lblSignTypeAppDesc", "AppDesc: " + t.app_desc()},
        {"lblSignTypeMemBanks", "MemBanks: " + dec(t.mem_banks())},
        {"lblSignTypeNodeAdd", "NodeAdd: " + dec(t.node_add())},
        {"lblSignTypeGroups", "Groups: " + t.groups()},
        {"lblSignTypeTotalframes", "TotalFrames: " + dec(t.tot_frames())},
        {"lblSignTypeTotalPlays", "TotalPLays: " + dec(t.tot_plays())},
        {"lblSignTypeHour", "LD Hour: " + dec(t.hour())},
        {"lblSignTypemin", "LD Min " + dec(t.min())},
        {"lblSignTypeSec", "LD Sec " + dec(t.sec())},
        {"lblSignTypeMOn", "LD Month " + dec(t.mon())},
        {"lblSignTypeMday", "LD Mon Day" + dec(t.mday())},
        {"lblSignTypeyear", "LD Year " + dec(t.year())},
        {"lblSignTypewday", "LD Week Day " + dec(t.wday())},
        {"lblSignTypeBadFrames", "Bad Frames " + dec(t.bad_frames())},
        {"lblSignTypeAutoDim", "AutoDim " + dec(t.autodim_set())},
        {"lblSignTypeCurLevel", "Current Level " + dec(t.cur_level())},
        {"lblSignTypeBroadcastMaster", "Broadcast Master " + dec(t.broadcast_master())},
        {"lblSignTypeGroupMaster", "Group Master " + t.GROUP_MASTERS()},
    };
}

// Converts a 24-hour value to the 12-hour clock without padding: 13:05:09 gives "1:5:9 PM".
std::string TimeCaption(const classDIAG_GTIME& t) {
    const bool am = t.hour() < 12;
    // Hours 0 and 12 both leave a remainder of 0 and must read 12; the AM/PM flag tells them
    // apart, so 0 gives 12 AM and 12 gives 12 PM.
    const int twelve = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return dec(twelve) + ":" + dec(t.min()) + ":" + dec(t.sec()) + (am ? " AM" : " PM");
}

// The weekday name follows the system locale, but the numeric part keeps month/day/year order
// whatever the locale is.
std::string DateCaption(const classDIAG_GTIME& t) {
    // The second modulo brings negative input into 0 to 6, because % keeps the sign in C++: -1
    // gives -1, then 6, then 6, a Saturday. A 7 becomes 0, a Sunday.
    const int sundayBased = ((t.wday() % 7) + 7) % 7;  // 0 Sunday
    // QLocale counts weekdays from 1 for Monday to 7 for Sunday, so Sunday is the one value that
    // needs changing.
    const int qtDay = sundayBased == 0 ? 7 : sundayBased;
    const std::string day = fromQString(QLocale::system().dayName(qtDay, QLocale::LongFormat));
    return day + "  ," + dec(t.mon()) + "/" + dec(t.mday()) + "/" + dec(t.year());
}

}  // namespace lumi::linktester
