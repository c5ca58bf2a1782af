/*
 * Drives the display tester's panel: the constructor fills the model with starting captions, texts
 * and list entries, then registers an action under each button's name. On a click a sending action
 * reads the fields it needs, packs them into a record and passes that to the nyxDispTrans control,
 * as a rule inside `command` with its progress, success and failure texts. Read-back actions go
 * the other way and turn the record they get into captions or table rows of the model. Controls
 * are tied together by name alone, so a name in an action must match the one filled in
 * initialModel, odd spelling and capitals included.
 */
#include "tools/LinkTester/DisplayTesterLogic.h"

#include "tools/LinkTester/EntryNumbers.h"
#include "tools/LinkTester/StatsReport.h"

namespace lumi::linktester {

namespace {

// Both ends are included: range(0, 3) gives "0", "1", "2", "3", and a `from` above `to` gives an
// empty list. The numbers are kept as text because they are list entries; the actions turn them
// back with integerOf or byteOf.
std::vector<std::string> range(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
    return v;
}

// Characters `from` (1-based) for `count`, of a masked entry's text; a prompt
// character left in them refuses the entry.
std::string digitsAt(const std::string& s, std::size_t from, std::size_t count) {
    // Checked before substr, which would quietly return fewer characters from a short text, or
    // throw an out_of_range instead of a BadEntry. For `from` 4 and `count` 2 the text needs 4 - 1
    // + 2 = 5 characters. `from` must be at least 1, since the unsigned subtraction would wrap at
    // 0.
    if (s.size() < from - 1 + count) throw BadEntry("incomplete: " + s);
    std::string part = s.substr(from - 1, count);
    for (char c : part)
        if (c < '0' || c > '9') throw BadEntry("incomplete: " + s);
    // For "12:30:45", places 4 and 2 characters give "30"; the untouched mask "__:__:__" has
    // already been refused by the loop. Only digits are checked here, not whether the number makes
    // sense as an hour or a minute.
    return part;
}

}  // namespace

// The model is filled before any button is registered, so an action finds its fields in place
// whenever it runs.
DisplayTesterLogic::DisplayTesterLogic(nyxDispTrans& control, PanelModel& model, QObject* parent)
    : PanelLogic(control, model, parent) {
    initialModel();
    // Inside the constructor the plain name `control` means the parameter, which this lambda does
    // not capture; `this->control()` reaches the accessor instead. The description is asked for
    // anew at each click, so a changed connection choice takes effect at the next one.
    add("cmdOpenConnection", [this] {
        const classCONNECTION_METHOD how = connectionDescription();
        status(this->control().OpenConnectionToDisplay(how) ? "Connected" : "NOT Connected");
    });
    addDiagButtons();
    addTextButtons();
    addReadBackButtons();
    // Passing `this` as the context object lets Qt drop the connection when this object is
    // destroyed, so a control that lives longer cannot call into it. The caption replaces the
    // starting "Mode:" with, for example, "Trans:3 Retry:1".
    connect(&control, &nyxDispTrans::PacketSent, this, [this](std::int16_t t, std::int16_t r) {
        this->model().setCaption("lblFileStatus",
                                 "Trans:" + std::to_string(t) + " Retry:" + std::to_string(r));
    });
}

// Writes straight into the model's maps and does not call `changed`; it runs from the constructor.
// The lists get their entries here but no selection, which is why actions test `position` for a
// negative value before they use an entry.
void DisplayTesterLogic::initialModel() {
    PanelModel& m = model();
    m.caption["lblFileStatus"] = "Mode:";
    m.caption["lblTime"] = "TIME";
    m.caption["lblDATE"] = "DATE";
    m.caption["lblDisplayVersion"] = "Version";
    m.caption["lblSTATSinitstring"] = "Init String";
    // Starting captions by label name. cmdGetSignType later assigns captions by the same kind of
    // key, so a label missing from its result keeps the text given here.
    const std::pair<const char*, const char*> signLabels[] = {
        {"lblSignTypeTYPE", "Sign Type:"},
        {"lblSignTypePix_Width", "Pix_Width"},
        {"lblSignTypePixHeight", "Pix_Height"},
        {"lblSignTypeSwitch5", "Switch5:"},
        {"lblSignTypeSwitch4", "Switch4:"},
        {"lblSignTypeSwitch3", "Switch3:"},
        {"lblSignTypeSwitch2", "Switch2:"},
        {"lblSignTypeSwitch1", "Switch1"},
        {"lblSignTypeAppDesc", "AppDesc:"},
        {"lblSignTypeMemBanks", "MemBanks:"},
        {"lblSignTypeNodeAdd", "NodeAdd:"},
        {"lblSignTypeGroups", "Groups:"},
        {"lblSignTypeTotalframes", "TotalFrames:"},
        {"lblSignTypeTotalPlays", "Total Plays:"},
        {"lblSignTypeHour", "LD hour:"},
        {"lblSignTypemin", "LD Min:"},
        {"lblSignTypeSec", "LD Sec:"},
        {"lblSignTypeMOn", "LD Month:"},
        {"lblSignTypeMday", "LD Mday"},
        {"lblSignTypeyear", "LD Year"},
        {"lblSignTypewday", "LD Wday"},
        {"lblSignTypeBadFrames", "# Bad Frames:"},
        {"lblSignTypeAutoDim", "AutoDim"},
        {"lblSignTypeCurLevel", "Current Level"},
        {"lblSignTypeBroadcastMaster", "Broadcast Master:"},
        {"lblSignTypeGroupMaster", "Group Master"},
    };
    for (const auto& [name, cap] : signLabels) m.caption[name] = cap;

    // Masked entries hold their prompt characters until typed over.
    m.text["mskTime"] = "__:__:__";
    // The layout is fixed by the places setTime reads: weekday at 1, month at 4 and 5, day at 7
    // and 8, year at 10 and 11. Changing the separators here means changing those places too.
    m.text["mskDate"] = "_, __-__-__";
    // The number in brackets is part of the control's name, as in "mskBrightnessSchedStart(1)",
    // and counts from 1. setBrightnessSchedule builds the same names with the same bounds.
    for (int i = 1; i <= 4; ++i) {
        const std::string n = "(" + std::to_string(i) + ")";
        m.text["mskBrightnessSchedStart" + n] = "__:__";
        m.text["mskBrightnessSchedStop" + n] = "__:__";
        m.entries["cmbbrightnessSched" + n] = range(1, 10);
    }
    const auto levels = range(1, 10);
    for (const char* n : {"cmbSetBrightness", "cmbBrightnessRangeMin", "cmbBrightnessRangeMax",
                          "cmbbrightnessSchedDefault"})
        m.entries[n] = levels;
    // The first character of each entry is the code that cmdSignTEst sends, so an entry must start
    // with its digit, and a code of two digits would not fit this scheme.
    m.entries["cmbTestCode"] = {"0 - All Off", "1 - All On", "2 - Row", "3 - Column", "4 - Pixel"};
    // Here the order matters and not the digit: cmdSwitches sends the entry's position in the list
    // as the mode.
    m.entries["cmbSwitchMode"] = {"0 - DIP Switches", "1 - Soft Switches"};
    m.entries["cmbScrMode"] = range(0, 7);
    m.entries["cmbScrollSpeed"] = range(1, 10);
    m.entries["cmbSetTabs"] = range(0, 3);
    m.entries["cmbBlinKRate"] = range(1, 10);
    m.entries["cmbDEfHORZVERT"] = {"0 - Horizontal", "1 - Vertical"};

    const std::pair<const char*, const char*> texts[] = {
        {"txtGroups", ""},
        {"txtTESTRow", ""},
        {"txtTESTCol", ""},
        {"txtBroadcast", "255"},
        {"txtMasterGroups", "201"},
        {"txtTempAdjust", "0"},
        {"txtTempFreq", "0"},
        {"txtScrollClear", "0"},
        {"txtScrollRepeat", "1"},
        {"txtscrolltrailer", ""},
        {"txtpixelx", "1"},
        {"txtpixely", "1"},
        {"txtpixelc", "2"},
        {"txtpixels", "1"},
        {"txtMSGX", "0"},
        {"txtMsgY", "0"},
        {"txtMsgMode", "1"},
        {"txtMsg", "This Is A Test"},
        {"txtScrX", "0"},
        {"txtScrY", "0"},
        {"txtScrLen", "120"},
        {"txtScrMsg", "This IS A Scrolling Test"},
        {"txtSetTabs", "xxxx,xxxx"},
        {"txtPauseRate", "1"},
        {"txtGraphicFileName", ""},
        {"txtGraphicfileToDelete", ""},
        {"txtGraphicFileToDisplay", ""},
        {"txtGraphicLeft", "0"},
        {"txtGraphicTop", "0"},
        {"txtGraphicRight", "0"},
        {"txtGraphicBot", "0"},
        {"txtDefMsgnum", "1"},
        {"txtDefMsg", "This is a defualt message. Arrr!"},
    };
    // Starting texts of the plain entry fields. The actions read a field at the time of the click,
    // so these values are sent as they stand unless the user has changed them.
    for (const auto& [name, value] : texts) m.text[name] = value;
    for (int i = 1; i <= 5; ++i) m.text["txtSwitches(" + std::to_string(i) + ")"] = "0";
}

// Takes the time and date apart by place. A digit still missing throws BadEntry out of the lambda
// before SetDisplayTime is reached, so a half-filled mask sends nothing, not even the parts that
// were complete.
void DisplayTesterLogic::setTime() {
    command("Setting Time", "Time Set", "Time NOT Set", [this] {
        const std::string t = text("mskTime"), d = text("mskDate");
        classDIAG_STIME r;
        r.hour(byteOf(digitsAt(t, 1, 2)));
        r.min(byteOf(digitsAt(t, 4, 2)));
        // The seconds are the last two characters, counted from the end: "12:30:45" has 8, so the
        // start is 8 - 1 = 7. The test for fewer than 2 keeps the unsigned subtraction from giving
        // a start of 0 or wrapping.
        r.sec(byteOf(digitsAt(t, t.size() < 2 ? 1 : t.size() - 1, 2)));
        // In the date the single weekday digit comes first, then month, day and year; the year
        // goes out as the two digits typed, with no century added.
        r.wday(byteOf(digitsAt(d, 1, 1)));
        r.mon(byteOf(digitsAt(d, 4, 2)));
        r.mday(byteOf(digitsAt(d, 7, 2)));
        r.year(byteOf(digitsAt(d, 10, 2)));
        return control().SetDisplayTime(r);
    });
}

// Sends the default level and up to four periods as one record. A bad entry in a chosen period
// throws before the send, so the display never gets part of a schedule from here.
void DisplayTesterLogic::setBrightnessSchedule() {
    command("Sending Brightness Schedule", "Brightness Schedule Sent",
            "Brightness Schedule Not Set", [this] {
                classDIAG_BRIGHTNESS_SCHEDULE r;
                // The default level is required even when periods are chosen; without it the
                // command ends here by exception and not with a false result.
                if (position("cmbbrightnessSchedDefault") < 0) throw BadEntry("no default level");
                r.default_brightness(integerOf(entry("cmbbrightnessSchedDefault")));
                for (std::int16_t i = 1; i <= 4; ++i) {
                    const std::string n = "(" + std::to_string(i) + ")";
                    // The first period without a level ends the list, so periods have to be filled
                    // from 1 upwards: with levels chosen for 1 and 3 only, Num_Periods stays 1 and
                    // period 3 is left out. With none chosen the loop ends at once and the record
                    // goes out with just the default level set.
                    if (position("cmbbrightnessSched" + n) < 0) break;
                    const std::string start = text("mskBrightnessSchedStart" + n);
                    const std::string stop = text("mskBrightnessSchedStop" + n);
                    // Set again for each period accepted, so after the loop it equals the number
                    // of the last one filled in.
                    r.Num_Periods(i);
                    r.start_hour(i, integerOf(digitsAt(start, 1, 2)));
                    // Minutes are the last two characters: "08:15" has 5, so the start is 4 and
                    // the result "15". The hour was read from places 1 and 2.
                    r.start_min(
                        i, integerOf(digitsAt(start, start.size() < 2 ? 1 : start.size() - 1, 2)));
                    r.stop_hour(i, integerOf(digitsAt(stop, 1, 2)));
                    r.stop_min(i,
                               integerOf(digitsAt(stop, stop.size() < 2 ? 1 : stop.size() - 1, 2)));
                    r.brightness_level(i, integerOf(entry("cmbbrightnessSched" + n)));
                }
                return control().SetDisplayBrightnessSchedule(r);
            });
}

void DisplayTesterLogic::addDiagButtons() {
    // `c` is a reference itself, so the lambdas that capture it by reference refer to the control
    // and stay valid after this method returns. A local object captured the same way would dangle
    // by the time of the click. The control has to outlive the registered actions.
    nyxDispTrans& c = control();
    add("cmdSetTime", [this] { setTime(); });
    add("cmdSetBrightness", [this, &c] {
        command("Setting Brightness", "Brightness Set", "Brightness NOT Set", [this, &c] {
            // Checked inside the command, so a missing selection counts as a failed send. The
            // actions that check before calling `command` do nothing at all in that case and leave
            // the status as it was.
            if (position("cmbSetBrightness") < 0) return false;
            classDIAG_BRIGHTNESS r;
            r.dimlevel(byteOf(entry("cmbSetBrightness")));
            return c.SetDisplayBrightness(r);
        });
    });
    add("cmdSetBrightnessRange", [this, &c] {
        // Both ends of the range must be selected; with one missing the click has no effect.
        if (position("cmbBrightnessRangeMin") < 0 || position("cmbBrightnessRangeMax") < 0) return;
        command("Setting Brightness Range", "Brightness Range Set", "Brightness Range NOT Set",
                [this, &c] {
                    classDIAG_BRIGHTNESS_RANGE r;
                    r.low_level(integerOf(entry("cmbBrightnessRangeMin")));
                    r.hi_level(integerOf(entry("cmbBrightnessRangeMax")));
                    return c.SetDisplayBrightnessRange(r);
                });
    });
    add("cmdSetBrightnessSchedule", [this] { setBrightnessSchedule(); });
    add("cmbDIAGGROUPS", [this, &c] {
        command("Setting Groups", "Groups Set", "Groups NOt Set", [this, &c] {
            classDIAG_GROUPS r;
            // The groups go to the record as the text typed; this action does not convert or check
            // them.
            r.groups(text("txtGroups"));
            return c.SetDisplayGroups(r);
        });
    });
    add("cmdSignScanOn", [this, &c] {
        command("Setting Sign Scan On", "Sign Scan ON", "Sign Scan Command Failed",
                [&c] { return c.SetDisplayScan(true); });
    });
    add("cmdSignScanOff", [this, &c] {
        command("Setting Sign Scan Off", "Sign Scan Off", "Sign Scan Command Failed",
                [&c] { return c.SetDisplayScan(false); });
    });
    add("cmdSetDSTON", [this, &c] {
        command("Setting DST ON", "DST Set ON", "DST NOT SET",
                [&c] { return c.SetDisplayDST(true); });
    });
    add("cmdSetDSTOFF", [this, &c] {
        command("Setting DST Off", "DST Set Off", "DST NOT SET",
                [&c] { return c.SetDisplayDST(false); });
    });
    add("cmdTempCal", [this, &c] {
        command("Setting Temp Calibration", "Temp Calibration Adjusted",
                "Temp Calibration NOT Adjusted", [this, &c] {
                    classDIAG_TEMP_CALIBRATION r;
                    r.calibration(numberOf(text("txtTempAdjust")));
                    return c.SetDisplayTempAdjust(r);
                });
    });
    add("cmdTempProbeFrequency", [this, &c] {
        command("Setting Probe Frequency", "Probe Frequency Adjusted",
                "Probe Frequency NOT Adjusted", [this, &c] {
                    classDIAG_HWTEMP r;
                    r.hwfrequency(numberOf(text("txtTempFreq")));
                    return c.SetDisplayHWTemp(r);
                });
    });
    add("cmdGroupMaster", [this, &c] {
        command("Setting Master Groups", "Master Groups Set", "Master Groups NOT Set", [this, &c] {
            classDIAG_GROUP_MASTERS r;
            r.broadcast_id(numberOf(text("txtBroadcast")));
            r.group_ids(text("txtMasterGroups"));
            return c.SetDisplayGroupMaster(r);
        });
    });
    add("cmdSwitches", [this, &c] {
        if (position("cmbSwitchMode") < 0) return;
        command("Setting Soft Switches", "Soft Switches Adjusted", "Soft Switches NOT Adjusted",
                [this, &c] {
                    classDIAG_SOFT_SWITCHES r;
                    // The position counts from 0, so "0 - DIP Switches" gives 0 and "1 - Soft
                    // Switches" gives 1. Reordering or inserting entries in initialModel would
                    // change the mode sent.
                    r.modebyte(static_cast<std::int16_t>(position("cmbSwitchMode")));
                    // All five switch fields are read and sent for either mode, not only when soft
                    // switches are selected.
                    r.switch1byte(numberOf(text("txtSwitches(1)")));
                    r.switch2byte(numberOf(text("txtSwitches(2)")));
                    r.switch3byte(numberOf(text("txtSwitches(3)")));
                    r.switch4byte(numberOf(text("txtSwitches(4)")));
                    r.switch5byte(numberOf(text("txtSwitches(5)")));
                    return c.SetDisplaySoftSwitches(r);
                });
    });
    add("cmdSignTEst", [this, &c] {
        if (position("cmbTestCode") < 0) return;
        command("Sending Sign Test", "Sign TEst Sent", "Sign TEst NOT Sent", [this, &c] {
            classDIAG_TEST r;
            // Cuts the code out of the entry: "3 - Column" gives "3" and so 3. The row and column
            // fields are read for each test code, including those such as "0 - All Off" that name
            // neither.
            r.testcode(integerOf(entry("cmbTestCode").substr(0, 1)));
            r.col(numberOf(text("txtTESTCol")));
            r.row(numberOf(text("txtTESTRow")));
            return c.SetDisplayTest(r);
        });
    });
    add("cmdResetDisplay", [this, &c] {
        command("Resetting Display!", "Display Reset!", "Display Not Reset",
                [&c] { return c.ResetDisplay(); });
    });
    add("cmdDefaultEnable", [this, &c] {
        command("Setting Default Bitmap To Enabled!", "Default Bitmap Enabled!",
                "Default Bitmap NOT Enabled", [&c] { return c.SetDisplayDefault(true); });
    });
    add("cmdDefaultDisable", [this, &c] {
        command("Setting Default Bitmap To Disabled!", "Default Bitmap Disabled!",
                "Default Bitmap NOT Disabled", [&c] { return c.SetDisplayDefault(false); });
    });
    add("cmdClearRXTXCounts", [this, &c] {
        command("Clearing RXTX Count!", "RXTX Count Cleared!", "RXTX Counts NOT Cleared",
                [&c] { return c.ClearDisplay_RXTX_Counts(); });
    });
    add("cmdSetScrollOptions", [this, &c] {
        command("Setting Scroll Options", "Scroll Options Set", "Scroll Options NOT Set",
                [this, &c] {
                    classDIAG_SCROLL_OPTIONS r;
                    r.scrollclear(numberOf(text("txtScrollClear")));
                    r.scrollrepeat(numberOf(text("txtScrollRepeat")));
                    r.scrolltrailer(text("txtscrolltrailer"));
                    return c.SetDisplayScrollOptions(r);
                });
    });
    add("cmdPixelControl", [this, &c] {
        command("Setting Pixel Control!", "Pixel Control Set", "Pixel Control NOT Set", [this, &c] {
            classDIAG_PIXEL_CONTROL r;
            // The record can be indexed by pixel, counting from 1, and this panel describes a
            // single one. To send more, raise num_pixels together with the indexes used below.
            r.num_pixels(1);
            r.pixelx(1, numberOf(text("txtpixelx")));
            r.pixely(1, numberOf(text("txtpixely")));
            r.pixelc(1, numberOf(text("txtpixelc")));
            r.pixels(1, numberOf(text("txtpixels")));
            return c.SetDisplayPixel_Control(r);
        });
    });
}

void DisplayTesterLogic::addTextButtons() {
    nyxDispTrans& c = control();
    add("cmdSetTextMsg", [this, &c] {
        command("Setting Text Message", "Message Sent!", "Message NOT Sent!", [this, &c] {
            classTEXT_MSG r;
            r.row(numberOf(text("txtMSGX")));
            r.col(numberOf(text("txtMsgY")));
            r.mode(numberOf(text("txtMsgMode")));
            r.msg(text("txtMsg"));
            return c.SetDisplayTextMessage(r);
        });
    });
    add("cmdSetScrollMsg", [this, &c] {
        if (position("cmbScrMode") < 0) return;
        command("Setting Scroll Message", "Message Sent!", "Message NOT Sent!", [this, &c] {
            classTEXT_SCRMSG r;
            r.row(numberOf(text("txtScrX")));
            r.col(numberOf(text("txtScrY")));
            // The entries are bare numbers from 0 to 7, so the whole entry converts, unlike the
            // lists whose entries carry a description after the digit.
            r.mode(integerOf(entry("cmbScrMode")));
            r.Length(numberOf(text("txtScrLen")));
            r.msg(text("txtScrMsg"));
            return c.SetDisplayScrollMessage(r);
        });
    });
    add("cmdClearDisplay", [this, &c] {
        command("Clearing Display", "Display Cleared!", "Display NOT Cleared!",
                [&c] { return c.ClearDisplay(); });
    });
    add("cmdSetScrollSpeed", [this, &c] {
        if (position("cmbScrollSpeed") < 0) return;
        command("Setting Scroll Speed", "Scroll Speed Set!", "Scroll Speed NOT Set!", [this, &c] {
            classTEXT_SCRSPEED r;
            r.speed(integerOf(entry("cmbScrollSpeed")));
            return c.SetDisplayScrollSpeed(r);
        });
    });
    add("cmdSetTabs", [this, &c] {
        // Table 0 is a real choice, so "nothing selected" has to be told by the position and not
        // by the number.
        if (position("cmbSetTabs") < 0) return;
        command("Setting tabs", "Tabs Set", "Tabs NOT Set!", [this, &c] {
            classTEXT_SETTABS r;
            r.table_num(integerOf(entry("cmbSetTabs")));
            r.tabs(text("txtSetTabs"));
            return c.SetDisplayTextTabs(r);
        });
    });
    add("cmdSetPauseRate", [this, &c] {
        command("Setting Pause Rate!", "Pause Rate Set!", "Pause Rate NOT Set!", [this, &c] {
            classTEXT_PAUSE_RATE r;
            // The rate is typed into a text field and not picked from a list, so there is no
            // selection to test first.
            r.Value(integerOf(text("txtPauseRate")));
            return c.SetDisplayPauseRate(r);
        });
    });
    add("cmdSetBlinkRate", [this, &c] {
        if (position("cmbBlinKRate") < 0) return;
        command("Setting Blink Rate", "Blink Rate Set!", "Blink Rate NOT Set!", [this, &c] {
            classTEXT_BLINK_RATE r;
            r.Value(integerOf(entry("cmbBlinKRate")));
            return c.SetDisplayBlinkRate(r);
        });
    });
    add("cmdGetGraphicFilename", [this] {
        // Without a chooser set, the click does nothing and the field keeps its text.
        if (!chooser_) return;
        if (auto chosen = chooser_()) {
            lastFile_ = *chosen;
        }
        // Runs after a cancelled choice as well: lastFile_ is then unchanged, and the field goes
        // back to the file chosen last, replacing anything typed since.
        model().text["txtGraphicFileName"] = lastFile_;
    });
    add("cmdSendGraphicFile", [this, &c] {
        command("Sending Graphic File", "Graphic File sent!", "Gpahic File NOT sent!", [this, &c] {
            // Reads the field and not lastFile_, so a path typed by hand can be sent without using
            // the chooser.
            return c.TransferGraphicFileToDisplayByFileName(text("txtGraphicFileName"));
        });
    });
    add("cmdDeleteGraphicFile", [this, &c] {
        command("Deleting Graphic File", "Graphic File Deleted!", "Gpahic File NOT Deleted!",
                [this, &c] {
                    classGRAPHIC_DEL r;
                    r.FileName(text("txtGraphicfileToDelete"));
                    return c.DeleteFileFromDisplay(r);
                });
    });
    add("cmdShowGraphicFile", [this, &c] {
        command("Attempting to Display Graphic File", "Graphic File Displayed!",
                "Gpahic File NOT Displayed!", [this, &c] {
                    classGRAPHIC_DSP r;
                    r.FileName(text("txtGraphicFileToDisplay"));
                    r.left(numberOf(text("txtGraphicLeft")));
                    r.top(numberOf(text("txtGraphicTop")));
                    r.right(numberOf(text("txtGraphicRight")));
                    r.bot(numberOf(text("txtGraphicBot")));
                    return c.ShowGraphicFileOnDisplay(r);
                });
    });
    add("cmdClearFonts", [this, &c] {
        command("Clearing Font!", "Font Cleared!", "Font NOT Cleared",
                [&c] { return c.ClearDisplayFonts(); });
    });
    add("cmdSetDefMSg", [this, &c] {
        command("Setting DefMsg ", " DefMsg Set", " DefMsg NOT SET", [this, &c] {
            classDEFMSG_MSG r;
            r.msg_num(numberOf(text("txtDefMsgnum")));
            r.msg(text("txtDefMsg"));
            return c.SetDefaultMessageOnDisplay(r);
        });
    });
    add("cmdSetDefMsgHorzVert", [this, &c] {
        if (position("cmbDEfHORZVERT") < 0) return;
        command("Setting DefMsg Horz/Vert", " DefMsg Horz/Vert Set", " DefMsg Horz/Vert NOT SET",
                [this, &c] {
                    classDEFMSG_HORZVERT r;
                    // The leading digit is sent as it is, so `horz` receives 0 for "0 -
                    // Horizontal" and 1 for "1 - Vertical".
                    r.horz(integerOf(entry("cmbDEfHORZVERT").substr(0, 1)));
                    return c.SetDefaultMsgHorzVertOnDisplay(r);
                });
    });
}

// These actions get a record back instead of a success flag, so they run under `reading`, which
// takes a progress and a success text, or, for the statistics, on their own.
void DisplayTesterLogic::addReadBackButtons() {
    nyxDispTrans& c = control();
    add("cmdGetDisplayStats", [this, &c] {
        // The old rows are removed and the change announced before the display is asked, so they
        // are not taken for the new answer while the call runs. Should the call throw, the table
        // stays empty.
        model().statRows.clear();
        if (model().changed) model().changed();
        const classDIAG_STATS s = c.GetDisplayStats();
        model().statRows = StatsRows(s);
        // `changed` may be empty, and calling an empty std::function throws, hence the test before
        // both calls.
        if (model().changed) model().changed();
    });
    add("cmdGetSignType", [this, &c] {
        reading("Getting Sign Type", "SignTypeRetrieved", [this, &c] {
            const classDIAG_SIGNTYPE t = c.GetDisplayType();
            for (const auto& [label, cap] : SignTypeCaptions(t)) model().caption[label] = cap;
        });
    });
    add("cmdGetTime", [this, &c] {
        reading("Getting Time", "Time Recieved", [this, &c] {
            // One answer supplies both captions, so the time and date shown belong to the same
            // moment; two separate requests could fall on either side of midnight.
            const classDIAG_GTIME t = c.GetDisplayTime();
            model().caption["lblTime"] = TimeCaption(t);
            model().caption["lblDATE"] = DateCaption(t);
        });
    });
    add("cmdGetVersion", [this, &c] {
        reading("Getting Sign Version", "Sign Version Retrieved", [this, &c] {
            model().caption["lblDisplayVersion"] =
                "Version: " + std::to_string(c.GetDisplayVersion().version());
        });
    });
}

}  // namespace lumi::linktester
