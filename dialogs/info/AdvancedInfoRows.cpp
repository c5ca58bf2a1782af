/*
 * Turns a display's diagnostic record into name and value rows for a report, and works out the
 * switch bytes that would fit the display to a configured size. The report is built top to bottom
 * in one pass, with small helpers that format raw bytes as codes, times and switch texts. The
 * switch planning changes nothing on the display: it returns a plan with the bytes, log lines and
 * a question, or no plan and a reason. Apart from the row list that drops duplicates, the
 * functions keep no state between calls.
 */
#include "dialogs/info/AdvancedInfoRows.h"

#include <cstdio>

#include "dialogs/info/InfoText.h"
#include "dialogs/info/modGetSwitch.h"
#include "dialogs/info/modSign.h"
#include "platform/Numbers.h"

namespace lumi {

using infotext::kCrLf;
using infotext::num;
using infotext::twoDigits;

namespace {

// The cast keeps bytes from 128 up positive where char is signed: 0xFF gives 255, not -1. The
// index must be below the size of the string, so callers check it first.
int code(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The caller passes the text function for its switch number, which lets the hardware switches and
// the soft switches share the same five functions.
std::string switchRow(std::int16_t v, std::string (*text)(std::int16_t)) {
    return "(" + num(v) + ") - " + text(v);
}

}  // namespace

// Returns false and leaves the list alone when an equal row is already there. Name and value are
// compared joined together. Rows with both parts empty are spacers and may repeat, so they skip
// the check.
bool DiagnosticRows::add(const std::string& name, const std::string& value) {
    if (!(name.empty() && value.empty())) {
        const std::string key = name + value;
        for (const InfoRow& r : rows_)
            if (!(r.name.empty() && r.value.empty()) && r.name + r.value == key) return false;
    }
    rows_.push_back({name, value});
    return true;
}

// Lists byte values in decimal: the bytes 1, 5, 200 give "1,5,200", and an empty string gives an
// empty string.
std::string CharCodeList(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i) out += ',';
        out += num(code(text, i));
    }
    return out;
}

// Reads up to six bytes, three joined by colons and three by slashes: 10, 15, 30, 12, 31, 24 give
// "10:15:30 12/31/24". A shorter field gives the parts it has.
std::string DiagDateTimeText(const std::string& field) {
    std::string t;
    for (std::size_t i = 0; i < 3 && i < field.size(); ++i) t += twoDigits(code(field, i)) + ":";
    if (!t.empty()) t.pop_back();
    t += " ";
    for (std::size_t i = 3; i < 6 && i < field.size(); ++i) t += twoDigits(code(field, i)) + "/";
    // Removes the last slash or, with three bytes or fewer, the separating space. That space was
    // just added, so the string is never empty here, and an empty field ends as an empty string.
    t.pop_back();
    return t;
}

// The order of the calls is the order of the report. Each value is already text when it is stored,
// so a reader of the rows needs no knowledge of the record.
std::vector<InfoRow> AdvancedReportRows(const classDIAG_STATS& s) {
    std::vector<InfoRow> r;
    auto row = [&r](std::string n, std::string v) { r.push_back({std::move(n), std::move(v)}); };
    // A heading has a single space as its name and its indented title as the value; a blank row
    // has both parts empty.
    auto heading = [&row](const char* h) { row(" ", std::string("   ") + h); };
    auto blank = [&row] { row("", ""); };

    heading("GENERAL INFO");
    row("App Name", s.appl_name());
    row("Number of Bad Frames", num(s.numberbadframes()));
    row("Resets No Init", num(s.resets_noinit()));
    row("Current Date/Time", DiagDateTimeText(s.cur_datetime()));
    // The sign type is a character code and is shown as that character, so 65 appears as "A".
    row("SignType", std::string(1, static_cast<char>(s.sign_type())));
    row("Module Type", num(s.module_type()));
    row("Modules High", num(s.modules_high()));
    row("Modules Wide", num(s.modules_wide()));
    row("Scan Enabled", num(s.scan_enabled()));
    row("DST Enabled", num(s.dst_enabled()));
    row("DST Status", num(s.dst_status()));
    row("Def Enabled", num(s.def_enabled()));
    row("Def Loaded", num(s.def_loaded()));
    row("Node Address", num(s.node_address()));
    // The address strings hold one number per byte and are not readable text, hence the list of
    // codes.
    row("Group Address", CharCodeList(s.group_addresses()));
    row("Group Masters", CharCodeList(s.GROUP_MASTERS()));
    row("Pixels High", num(s.pixels_high()));
    row("Pixels Wide", num(s.pixels_wide()));
    row("Total Pixels High", num(s.totpixels_high()));
    row("Total Pixels Wide", num(s.totpixels_wide()));
    row("Memory Pages", num(s.mem_pages()));
    row("Total Frames", num(s.totframes()));
    row("Total Play Entries", num(s.totplay_entries()));
    row("Frame Size", num(s.framesize()));
    row(" ", " ");

    heading("SWITCH SETTINGS");
    row("Switch 1", switchRow(s.switch1(), GetSwitch1Text));
    row("Switch 2", switchRow(s.switch2(), GetSwitch2Text));
    row("Switch 3", switchRow(s.switch3(), GetSwitch3Text));
    row("Switch 4", switchRow(s.switch4(), GetSwitch4Text));
    row("Switch 5", switchRow(s.switch5(), GetSwitch5Text));
    row("Soft Switches Enabled", num(s.soft_enabled()));
    // Soft switches use the same bit meanings as the hardware switches above, so the same text
    // functions serve.
    row("Soft Switch 1", switchRow(s.softswitch1(), GetSwitch1Text));
    row("Soft Switch 2", switchRow(s.softswitch2(), GetSwitch2Text));
    row("Soft Switch 3", switchRow(s.softswitch3(), GetSwitch3Text));
    row("Soft Switch 4", switchRow(s.softswitch4(), GetSwitch4Text));
    row("Soft Switch 5", switchRow(s.softswitch5(), GetSwitch5Text));
    row("Master Slave", num(s.master_slave()));
    row("Is Master", num(s.ismaster()));
    row("Is Slave", num(s.isslave()));
    row("Slave High", num(s.slaveshigh()));
    row("Slaves Wide", num(s.slaveswide()));
    row("Master Address", num(s.masteraddress()));
    row("My X", num(s.myx()));
    row("My Y", num(s.myy()));
    row("My End X", num(s.myendx()));
    row("My End Y", num(s.myendy()));
    row("My Scroll Delay", num(s.myscroll_delay()));
    blank();

    heading("MODEM INFO");
    row("Modem Sign", num(s.modemsign()));
    row("Modem Init String", s.initstring());
    blank();

    heading("BRIGHTNESS / TEMP");
    row("AutoDim Enabled", num(s.autodim_enabled()));
    row("Dim Level", num(s.dimlevel()));
    row("Dim Low Range", num(s.dim_lowrange()));
    row("Dim High Range", num(s.dim_highrange()));
    row("Temp F", num(s.tempf()));
    row("Temp C", num(s.tempc()));
    row("Temp Adjust", num(s.temp_adjust()));
    row("Dim Sched Default", num(s.dimsched_default()));
    row("Dim Sched Periods", num(s.dimsched_periods()));
    row("Dim Sched ", "Start   Stop   Level");
    // At most 11 periods are listed, whatever count the display reports; a count of zero or below
    // lists none.
    const int periods = s.dimsched_periods() < 11 ? s.dimsched_periods() : 11;
    const std::string& d = s.dimschedule();
    for (int i = 0; i < periods; ++i) {
        // Each period takes 5 bytes, so period 2 starts at byte 10 and needs the string to hold at
        // least 15.
        const std::size_t at = static_cast<std::size_t>(5 * i);
        if (at + 5 > d.size()) continue;  // a period whose bytes are missing
        // Two bytes of start time, two of stop time and one level, lined up under the header row:
        // 10, 30, 22, 15, 7 give "10:30  22:15    7". Numbering starts at #0.
        row("#" + num(i), twoDigits(code(d, at)) + ":" + twoDigits(code(d, at + 1)) + "  " +
                              twoDigits(code(d, at + 2)) + ":" + twoDigits(code(d, at + 3)) +
                              "    " + num(code(d, at + 4)));
    }
    blank();

    heading("FONT INFO");
    row("Curr Font Height", num(s.current_fontheight()));
    row("Curr Font Width", num(s.current_fontwidth()));
    row("Font24x32Loaded", num(s.font2432loaded()));
    row("Custom Font Loaded", num(s.customfonts_loaded()));
    blank();

    heading("Run Time Settings");
    row("Running", num(s.running()));
    row("AutoPlay", num(s.autoplay()));
    row("Playing", num(s.playing()));
    row("Scrolling", num(s.scrolling()));
    row("Scroll Speed", num(s.scrollspeed()));
    row("In Delay", num(s.indelay()));
    row("Delay", num(s.delay()));
    row("Blink Enabled", num(s.blinkenabled()));
    row("Blink Rate", num(s.blinkrate()));
    row("Number of Frames Loaded", num(s.numberframesloaded()));
    row("Number of Play Entries", num(s.numberplayentries()));
    row("Current Play Entry Number", num(s.currentplayentrynum()));
    row("Current Play Entry", s.currentplayentry());
    row("Date and Time of Last Load", DiagDateTimeText(s.datetimelastload()));
    blank();

    heading("COMMUNICATION LINK");
    row("Rcv Not Me", num(s.umsgrec_notme()));
    row("Rcv Me", num(s.umsgrec_me()));
    row("Rcv Bad CRC", num(s.umsgrec_nakbadcrc()));
    row("Rcv NAK Bad CMD", num(s.umsgrec_nakbadcmdfnc()));
    row("Rcv NAK Bad Size", num(s.umsgrec_nakbadsize()));
    row("Rcv ACK", num(s.umsgrec_acked()));
    row("Rcv Response OK CMD", num(s.umsgrec_respokcmd()));
    row("Rcv Response Data", num(s.umsgrec_respdata()));
    row("Rcv Duplicate", num(s.umsgrec_duplicate()));
    row("Rcv ENQ", num(s.umsgrec_enq()));
    row("Rcv Timeout", num(s.umsgrec_timeout()));
    row("Msg Trans", num(s.umsgtr()));
    row("Trs NAKed", num(s.umsgtr_naked()));
    row("Trs ACKed", num(s.umsgtr_acked()));
    row("Trs Retried", num(s.umsgtr_retried()));
    row("Trs Timeout", num(s.umsgtr_timeout()));
    row("Play Enabled", num(s.play_enabled()));
    row("Scroll Clear", num(s.scr_clear()));
    row("Scroll Repeat", num(s.scr_repeat()));
    row("Default Loaded", num(s.default_loaded()));
    row("Default Enabled", num(s.default_enabled()));
    row("Loader Rev", s.loader_rev());
    // Goes in as it stands, unlike the two date fields above that are decoded from bytes.
    row("Last Var U/D", s.DateTimeLastVarUD());
    row("Serial #", s.serial_num());
    row("Play Counter", num(s.play_counter()));
    row("Auto Text Enabled", num(s.autotext()));
    row("Q5 Board", num(s.Q7Board()));
    row("Display Name", s.display_name());
    return r;
}

std::vector<InfoRow> AdvancedFailureRows(const std::string& responseTime) {
    std::vector<InfoRow> r{{"ERROR", "Failed to retrieve display information."},
                           {"", "Please Check Connection."}};
    // The hint appears for a limit below 5000, so 4999 adds the row and 5000 does not. The text is
    // quoted as the caller gave it.
    if (Val(responseTime) < 5000)
        r.push_back({"", "Message Response Time (" + responseTime + ") might be too short"});
    return r;
}

// Computes without sending anything. An empty result means the size does not fit, and the reason
// is written to why if the caller passed one; on success why is left untouched.
std::optional<SoftSwitchPlan> PlanSoftSwitches(std::int16_t signType, std::int16_t height,
                                               std::int16_t width, const classDIAG_STATS& s,
                                               std::string* why) {
    SoftSwitchPlan p;
    // RefineSignType gets copies, so the counts and messages below still use the configured height
    // and width.
    std::int16_t type = signType, h = height, w = width;
    RefineSignType(type, h, w);
    p.refinedType = type;
    const std::int16_t mh = ModuleHeightOfType(type);
    const std::int16_t mw = ModuleWidthOfType(type);
    // The switches hold the module count less one. A height of 24 with modules of 8 gives 24 / 8 -
    // 1 = 2. The division is in floating point, so a size that is no exact multiple is rounded,
    // with halves going to the even number: 1.5 and 2.5 both become 2.
    const double high = roundHalfEven(static_cast<double>(height) / mh - 1);
    const double wide = roundHalfEven(static_cast<double>(width) / mw - 1);
    // The value must fit the low five bits, 0 to 31, which means 1 to 32 modules each way.
    // Anything larger would spill into the upper bits combined below.
    if (high < 0 || high > 31 || wide < 0 || wide > 31) {
        if (why)
            *why = "The configured size (" + num(height) + " by " + num(width) +
                   ") does not fit the display's modules (" + num(mh) + " by " + num(mw) +
                   "): the soft switches are left as they are.";
        return std::nullopt;
    }
    p.switches.modebyte(1);
    // 224 is the mask of the top three bits, which stay as the display reports them. With high = 2
    // and a current value of 165 this gives 160 | 2 = 162.
    p.switches.switch1byte(
        static_cast<std::int16_t>(static_cast<std::int32_t>(high) | (s.switch1() & 224)));
    // Here the upper bits come from the refined sign type and not from the current switch 2.
    p.switches.switch2byte(
        static_cast<std::int16_t>(static_cast<std::int32_t>(wide) | ModuleTypeSwitchBits(type)));
    // Switches 3 to 5 have no part in the size and are carried over as reported.
    p.switches.switch3byte(s.switch3());
    p.switches.switch4byte(s.switch4());
    p.switches.switch5byte(s.switch5());
    p.logLines = {"Switch 1 is " + num(s.switch1()), "Switch 2 is " + num(s.switch2()),
                  "Switch 1 will be set to " + num(p.switches.switch1byte()),
                  "Switch 2 will be set to " + num(p.switches.switch2byte())};
    // The plan is returned even when the sizes already agree; this flag tells the caller whether
    // the question below applies.
    p.sizesDiffer = !(s.totpixels_high() == height && s.totpixels_wide() == width);
    p.question = "Display Size Differs from Configuration" + kCrLf +
                 "Do you want me to change Display Height (" + num(s.totpixels_high()) +
                 ") and Width (" + num(s.totpixels_wide()) + ")" + kCrLf +
                 "to the LumiCue Configuration Height (" + num(height) + ") and Width (" +
                 num(width) + ") ? ";
    return p;
}

}  // namespace lumi
