/*
 * Supplies the starting contents and the button handlers of the second test panel: scheduled
 * messages, play order, directory, variables, cells and counters. The constructor fills the model
 * first and then registers one handler per button name. A handler takes its input from the model,
 * builds a request record and passes it to the transmission control; replies are written back into
 * the model's captions and lines. Widgets are not touched here. Model keys, widget names and the
 * names used in the handlers therefore have to agree letter for letter, and the order of a combo's
 * entries matters because handlers often send the position itself.
 */
#include "tools/LinkTester/Test2Logic.h"

#include <optional>

#include "platform/Numbers.h"
#include "tools/LinkTester/EntryNumbers.h"

namespace lumi::linktester {

namespace {

// Builds the key of one widget in a numbered row, so idx("cmbDelay", 2) gives "cmbDelay(2)". The
// rows of this panel count from 1 to 4, not from 0.
std::string idx(const char* name, int i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
}

// Both ends are included, so numbered(1, 16) gives sixteen strings, "1" to "16". If from is
// greater than to, the result is empty.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(std::to_string(i));
    return v;
}

}  // namespace

// The order of this table is the order of the prefix and suffix combos, and sendPlayOrder() uses
// the chosen position as an index into it. The code cannot be computed from the position, since
// the sequence skips -3: position 3 has code -4. The table is static, so the returned reference
// stays valid and it is built once, on first use.
const std::vector<Effect>& effectTable() {
    static const std::vector<Effect> table = {
        {"nofx", 0},
        {"reveal middle", -1},
        {"twinkle", -2},
        {"reveal right/left", -4},
        {"fade", -5},
        {"line drop", -6},
        {"reveal left /right", -7},
        {"shift l/r", -8},
        {"shift r/l", -9},
        {"shift t/b", -10},
        {"shift  b/t", -11},
        {"jump", -12},
    };
    return table;
}

// The parameters control and model hide the methods of the same name, so the handlers below spell
// out this->control() and this->model(). They capture this alone and do not depend on the
// parameters after the constructor has returned.
Test2Logic::Test2Logic(nyxDispTrans& control, PanelModel& model, QObject* parent)
    : PanelLogic(control, model, parent) {
    initialModel();
    add("cmdOpenConnection", [this] {
        // The description is built before the control is called, so an exception while building it
        // leaves the connection and the node text as they were.
        const classCONNECTION_METHOD how = connectionDescription();
        (void)this->control().OpenConnectionToDisplay(how);
        // Runs whatever the open call returned, since its result is discarded: the box then shows
        // the node the control really holds, replacing what was typed there.
        this->model().text["txtNewID"] = std::to_string(this->control().DestinationNode());
        // The callback is optional, and calling an empty std::function would throw, hence the
        // test.
        if (this->model().changed) this->model().changed();
    });
    add("cmdNewID", [this] {
        // The control takes a whole number; a text that is none changes nothing.
        const std::int16_t node = integerOf(text("txtNewID"));
        // The check comes before the control is changed, so a refused number leaves the old node
        // in place. 0 and 255 are accepted; 256 and -1 raise BadEntry.
        if (node < 0 || node > 255) throw BadEntry("node out of range");
        this->control().DestinationNode(node);
    });
    addScheduleAndPlayButtons();
    addDataButtons();
}

// Sets the contents the panel starts with. The keys used here are the ones that the handlers read
// from and write to later, so renaming one means changing both places. The captions are
// placeholders that the reading handlers replace as a whole.
void Test2Logic::initialModel() {
    PanelModel& m = model();
    m.text["txtNewID"] = "Text1";
    for (const char* n : {"txtSchMsgPrefix", "txtSchMsgSuffix", "txtSchedMsgDelay",
                          "txtDefineCounterformatmode", "txtDefineCounterstopval"})
        m.text[n] = "0";
    m.text["txtPLayOrderDescription"] = "This is a playorder description test!";
    m.text["txtPlayRestart"] = "255";
    m.text["txtVarToRead"] = "1";
    m.text["txtSetVarNum"] = "1";
    m.text["txtSetVarText"] = "Value of Variable";
    m.text["txtVarAttNum"] = "1";
    m.text["txtCellToREad"] = "1";
    m.text["txtCellToWrite"] = "1";
    m.text["txtCellTextToSet"] = "Cell Text To Set";
    m.text["txtDefineCounterstartval"] = "1";
    m.caption["lblPLayOrderDescription"] = "No Description Obtained";
    m.caption["lblPOLLPLayLoaded"] = "Play Loaded:";
    m.caption["lblPOLLPLaying"] = "Playing:";
    m.caption["lblPOLLdefault_loaded"] = "Default Loaded";
    m.caption["lblPOLLdefaultenabled"] = "Default enabled";
    m.caption["lblVarReadColor"] = "Color";
    m.caption["lblVarReadBlink"] = "Blink";
    m.caption["lblVarReadInverse"] = "Inverse";
    m.caption["lblVarReadtextvar"] = "TextVar:";
    m.caption["lblCellREadColor"] = "Color";
    m.caption["lblCellREadblink"] = "Blink";
    m.caption["lblCellREadinverse"] = "Inverse";
    m.caption["lblCellREadcellvar"] = "CellVar:";
    const std::pair<const char*, const char*> counterLabels[] = {
        {"lblCounterReadCounterNum", "Counter Num:"},
        {"lblCounterReadOperation", "Operation:"},
        {"lblCounterReadFrequency", "Frequency:"},
        {"lblCounterReadClear_Mode", "Clear Mode"},
        {"lblCounterReadincdecval", "IncDecVal:"},
        {"lblCounterReadformatmode", "Format Mode:"},
        {"lblCounterReadautoreload", "Auto Reload"},
        {"lblCounterReadStartVal", "Start Value:"},
        {"lblCounterReadStopValue", "Stop Value:"},
        {"lblCounterReadCurVal", "CurrVal:"},
        {"lblCounterReadStatus", "Status;"},
        {"lblCounterReadColor", "Color"},
        {"lblCounterReadBlink", "Blink:"},
        {"lblCounterReadInverse", "Inverse:"},
    };
    for (const auto& [name, cap] : counterLabels) m.caption[name] = cap;
    m.lines["lstGetPlayOrder"] = {};
    m.lines["lstDirInfo"] = {};

    // Filled from effectTable() itself, so that a position in these combos is a valid index into
    // that table. Sorting or filtering the names here would send the wrong effect codes.
    std::vector<std::string> effects;
    for (const auto& e : effectTable()) effects.push_back(e.name);
    for (int i = 1; i <= 4; ++i) {
        m.text[idx("txtPlayOrder", i)] = "";
        m.entries[idx("cmbPrefix", i)] = effects;
        m.entries[idx("cmbSuffix", i)] = effects;
        m.entries[idx("cmbDelay", i)] = {"500", "1000", "1500", "2000", "2500", "3000"};
        m.text[idx("cmbDelay", i)] = "Combo2";  // the editable box's text
    }
    // The position in this list is sent as the colour number, so the digit at the start of a text
    // has to equal its index: "4 - blue" is at index 4. The text itself is not parsed.
    const std::vector<std::string> colours = {"0",        "1 - red",     "2 -green", "3 - yellow",
                                              "4 - blue", "5 - magenta", "6 - cyan", "7 - white"};
    // Also sent by position: 0 for "unch", 1 for yes, 2 for no. The same list serves blink and
    // inverse, for counters and for variables.
    const std::vector<std::string> flags = {"0 - unch", "1 - yes", "2 - no"};
    m.entries["cmbControlCounterColor"] = colours;
    m.entries["cmbVarAttColor"] = colours;
    for (const char* n : {"cmbControlCounterBlink", "cmbControlCounterInverse", "cmbVarAttBlink",
                          "cmbVarAttInverse"})
        m.entries[n] = flags;
    for (const char* n :
         {"cmbReadCounterCounterNum", "cmbDefineCounterCounterNum", "cmbControlCounterCounterNum"})
        m.entries[n] = numbered(1, 16);
    // The position is the status code that controlCounter() sends, so new entries belong at the
    // end. The operation, frequency, clear mode and reload lists below follow the same rule.
    m.entries["cmbControlCounterStatus"] = {"0 - Stop Counter", "1 - Start Counter",
                                            "2 - Clear and Start Counter", "3 - Clear Counter",
                                            "4 - Control Atts Only"};
    m.entries["cmbDefineCounteroperation"] = {"0 - Inc", "1 - Dec"};
    m.entries["cmbDefineCounterFrequency"] = {"0 - Second", "1 - Minute", "2 - Hour", "3 - Day"};
    m.entries["cmbDefineCounterclearmode"] = {"0 - Clear On Download", "1 - Dont Clear"};
    // Starts at 1, so the value is the position plus one; defineCounter() adds that one back.
    m.entries["cmbDefineCounterincdecval"] = numbered(1, 11);
    m.entries["cmbDefineCounterautoreload"] = {"0 - no reload", "1 - at stop val reload"};
}

// Collects up to four rows into one play order and sends it in a single call. Reading stops at the
// first incomplete row, and later rows are ignored even if they are filled in: with rows 1, 2 and
// 4 complete, two entries are sent. If row 1 is incomplete, the order goes out with a count of 0.
void Test2Logic::sendPlayOrder() {
    command("Setting Playorder ", " Playorder Set", " Playorder NOT Set", [this] {
        classPLAY_ORDER r;
        r.num_entries(0);
        for (std::int16_t n = 1; n <= 4; ++n) {
            const std::string name = text(idx("txtPlayOrder", n));
            const std::string delayName = idx("cmbDelay", n);
            // The delay box is editable: a number typed there is the delay, as
            // a picked entry is; its first text ("Combo2") is neither.
            const std::string typed = text(delayName);
            // An optional keeps "no delay given" apart from a delay of 0, which is a number and is
            // accepted.
            std::optional<std::int32_t> delay;
            // The typed text wins over the picked entry. Typing 750 gives 750 even though the list
            // does not offer it; the picked entry is used when the text is not a number, and with
            // neither the delay stays unset.
            if (parseNumber(typed))
                delay = number32Of(typed);
            else if (!entry(delayName).empty())
                delay = number32Of(entry(delayName));
            const int pre = position(idx("cmbPrefix", n));
            const int suf = position(idx("cmbSuffix", n));
            // A position below 0 means that nothing is picked in that combo. Testing it here also
            // protects the table lookups below, where the cast to size_t would turn -1 into a huge
            // index.
            if (name.empty() || !delay || pre < 0 || suf < 0) break;
            // The count is raised only after the row has passed the test, so it covers the filled
            // entries and no others.
            r.num_entries(n);
            r.FileName(n, name);
            r.delay(n, *delay);
            // Translates the position to the effect's code: picking "fade" gives position 4 and
            // sends -5.
            r.prefix(n, effectTable()[static_cast<std::size_t>(pre)].code);
            r.suffix(n, effectTable()[static_cast<std::size_t>(suf)].code);
        }
        return control().TransmitDisplayPlayOrder(r);
    });
}

// Does nothing while no counter is picked. Otherwise it asks for one counter and rewrites the
// fourteen captions from the reply.
void Test2Logic::readCounter() {
    if (position("cmbReadCounterCounterNum") < 0) return;
    reading("Reading Counter", " Counter Read", [this] {
        classCOUNTER_READ_Req q;
        // Positions start at 0 and counters at 1, so the first entry asks for counter 1 and the
        // last for counter 16.
        q.counter_num(static_cast<std::int16_t>(position("cmbReadCounterCounterNum") + 1));
        // The captions are changed after this call has returned, so if it throws they keep their
        // previous values.
        const classCOUNTER_READ_Res r = control().GetDisplayCounter(q);
        auto& c = model().caption;
        c["lblCounterReadCounterNum"] = "Counter #: " + std::to_string(r.counter_num());
        c["lblCounterReadOperation"] = "Operation: " + std::to_string(r.operation());
        c["lblCounterReadFrequency"] = "Frequency: " + std::to_string(r.frequency());
        c["lblCounterReadClear_Mode"] = "Clear Mode : " + std::to_string(r.clear_mode());
        c["lblCounterReadincdecval"] = "IncDecVal: " + std::to_string(r.incdec_value());
        c["lblCounterReadformatmode"] = "FormatMode: " + std::to_string(r.format_mode());
        c["lblCounterReadautoreload"] = "AutoReload: " + std::to_string(r.autoreload());
        c["lblCounterReadStartVal"] = "StartVal: " + std::to_string(r.start_value());
        c["lblCounterReadStopValue"] = "StopVal: " + std::to_string(r.stop_value());
        c["lblCounterReadCurVal"] = "CurrVal: " + std::to_string(r.current_value());
        c["lblCounterReadStatus"] = "Status: " + std::to_string(r.Status());
        c["lblCounterReadColor"] = " Color: " + std::to_string(r.color());
        c["lblCounterReadBlink"] = " Blink: " + std::to_string(r.blink());
        c["lblCounterReadInverse"] = " Inverse: " + std::to_string(r.inverse());
    });
}

// Needs a choice in all six combos and returns before command() if one is missing, so a
// half-filled form sends nothing. The three text boxes are converted inside the callable, before
// the control is called; an exception from a conversion therefore also prevents sending.
void Test2Logic::defineCounter() {
    for (const char* n :
         {"cmbDefineCounterCounterNum", "cmbDefineCounteroperation", "cmbDefineCounterclearmode",
          "cmbDefineCounterFrequency", "cmbDefineCounterincdecval", "cmbDefineCounterautoreload"})
        if (position(n) < 0) return;
    command("Defining Counter", " Counter defined", " Counter NOT Defined", [this] {
        classCOUNTER_DEFINE r;
        // Taken from the entry's text, unlike in readCounter() and controlCounter(), which add one
        // to the position. With the list "1" to "16" both ways give the same number, but a change
        // to the list has to suit both.
        r.counter_num(integerOf(entry("cmbDefineCounterCounterNum")));
        r.autoreload(static_cast<std::int16_t>(position("cmbDefineCounterautoreload")));
        r.clear_mode(static_cast<std::int16_t>(position("cmbDefineCounterclearmode")));
        r.frequency(static_cast<std::int16_t>(position("cmbDefineCounterFrequency")));
        r.operation(static_cast<std::int16_t>(position("cmbDefineCounteroperation")));
        r.incdec_value(static_cast<std::int16_t>(position("cmbDefineCounterincdecval") + 1));
        r.format_mode(numberOf(text("txtDefineCounterformatmode")));
        // The start and stop values use the 32-bit conversion, whereas the format mode goes
        // through numberOf().
        r.start_value(number32Of(text("txtDefineCounterstartval")));
        r.stop_value(number32Of(text("txtDefineCounterstopval")));
        return control().DefineDisplayCounter(r);
    });
}

// Sends a new state and new attributes for one counter. All five combos must have a choice, even
// when just the state is meant to change; "0 - unch" is the entry for leaving blink or inverse
// alone.
void Test2Logic::controlCounter() {
    for (const char* n :
         {"cmbControlCounterCounterNum", "cmbControlCounterStatus", "cmbControlCounterColor",
          "cmbControlCounterBlink", "cmbControlCounterInverse"})
        if (position(n) < 0) return;
    command(
        "Setting Counter attributes", " Counter attributes Set", " Counter attributes NOT set",
        [this] {
            classCOUNTER_CONTROL r;
            r.counter_num(static_cast<std::int16_t>(position("cmbControlCounterCounterNum") + 1));
            r.Status(static_cast<std::int16_t>(position("cmbControlCounterStatus")));
            r.blink(static_cast<std::int16_t>(position("cmbControlCounterBlink")));
            r.color(static_cast<std::int16_t>(position("cmbControlCounterColor")));
            r.inverse(static_cast<std::int16_t>(position("cmbControlCounterInverse")));
            return control().ControlDisplayCounter(r);
        });
}

// Sets the attributes of a single variable: the count is 1, and the setters that follow fill entry
// 1 of a record whose entries are numbered from 1. The three combos are checked before command()
// is called.
void Test2Logic::setVarAttributes() {
    for (const char* n : {"cmbVarAttColor", "cmbVarAttBlink", "cmbVarAttInverse"})
        if (position(n) < 0) return;
    command("Setting var attributes", " Var attributes Set", " Var attributes NOT set", [this] {
        classVARIABLE_ATTRIBUTES r;
        r.num_vars(1);
        r.X(1, numberOf(text("txtVarAttNum")));
        r.blink(1, static_cast<std::int16_t>(position("cmbVarAttBlink")));
        r.color(1, static_cast<std::int16_t>(position("cmbVarAttColor")));
        r.inverse(1, static_cast<std::int16_t>(position("cmbVarAttInverse")));
        return control().SetDisplayVariableAttributes(r);
    });
}

// Registers the handlers for scheduled messages and for the play order. Most follow one pattern:
// command() gets the texts for before, success and failure together with the callable that sends,
// while reading() gets two texts and a callable that also stores the reply.
void Test2Logic::addScheduleAndPlayButtons() {
    // Here c is a reference to the control object, so the [&c] captures refer to that object and
    // stay valid after this function has returned, as long as the control exists. PanelWindow
    // declares its control before its logic, so the logic is destroyed first.
    nyxDispTrans& c = control();
    add("cmdSchedMsgAuto", [this, &c] {
        command("Setting SchMsg Auto ", " SchMSg Auto Set", " SchMsg Auto NOT SET",
                [&c] { return c.SetScheduledMessageAutoManualOnDisplay(true); });
    });
    add("cmdSchedMsgManual", [this, &c] {
        command("Setting SchMsg Manual ", " SchMSg Manual Set", " SchMsg Manual NOT SET",
                [&c] { return c.SetScheduledMessageAutoManualOnDisplay(false); });
    });
    add("cmdSchedMsgPrefix", [this, &c] {
        command("Setting SchMsg Prefix ", " SchMSg Prefix Set", " SchMsg Prefix NOT SET",
                [this, &c] {
                    classSCHMSG_PREFIX r;
                    r.prefix_mode(numberOf(text("txtSchMsgPrefix")));
                    return c.SetScheduledMsgPrefixOnDisplay(r);
                });
    });
    add("cmdSchedMsgSuffix", [this, &c] {
        command("Setting SchMsg Suffix ", " SchMSg Suffix Set", " SchMsg Suffix NOT SET",
                [this, &c] {
                    classSCHMSG_SUFFIX r;
                    r.suffix_mode(numberOf(text("txtSchMsgSuffix")));
                    return c.SetScheduledMsgSuffixOnDisplay(r);
                });
    });
    add("cmdSchedMsgDelay", [this, &c] {
        command("Setting SchMsg Delay ", " SchMSg delay Set", " SchMsg Delay NOT SET", [this, &c] {
            classSCHMSG_DELAY r;
            r.delay(numberOf(text("txtSchedMsgDelay")));
            return c.SetScheduledMsgDelayOnDisplay(r);
        });
    });
    add("cmdSchedMsgClear", [this, &c] {
        command("clearing SchMsg ", " SchMSg Cleared", " SchMsg NOT Cleared",
                [&c] { return c.ClearDisplayScheduledMessages(); });
    });
    add("cmdSendPlayOrder", [this] { sendPlayOrder(); });
    add("cmdGetPlayOrder", [this, &c] {
        reading("Getting Playorder", " Playorder Received", [this, &c] {
            const classPLAY_GET_NEXT r = c.GetDisplayPlayOrder();
            auto& lines = model().lines["lstGetPlayOrder"];
            // The old list is cleared after the reply has arrived, so it survives if the call
            // throws. The entries of the reply are numbered from 1.
            lines.clear();
            for (std::int16_t i = 1; i <= r.num_entries(); ++i) lines.push_back(r.FileName(i));
        });
    });
    add("cmdEnableAutoPlay", [this, &c] {
        command("Enabling AutoPlay ", " AutoPlay Enabled", " AutoPlay NOT Enabled",
                [&c] { return c.SetAutoPlayOnDisplay(true); });
    });
    add("cmdDisableAutoPlay", [this, &c] {
        command("Disabling AutoPlay ", " AutoPlay Disabled", " AutoPlay NOT Disabled",
                [&c] { return c.SetAutoPlayOnDisplay(false); });
    });
    add("cmdSetPlayOrderDescription", [this, &c] {
        command("Setting Playorder Description ", " Playorder Description Set",
                " Playorder Description NOT Set", [this, &c] {
                    classPLAY_DESC_WRITE r;
                    r.descriptor(text("txtPLayOrderDescription"));
                    return c.WritePlayOrderDescriptionOnDisplay(r);
                });
    });
    add("cmdGetPlayOrderDescription", [this, &c] {
        reading("Getting Playorder Description ", " Playorder Description Received", [this, &c] {
            model().caption["lblPLayOrderDescription"] =
                c.GetPlayOrderDescriptionOnDisplay().descriptor();
        });
    });
    // These five buttons differ in the control method and the texts alone, so a table with
    // pointers to member functions replaces five near-identical handlers. A method that needs an
    // argument does not fit the member type and has to be registered separately, as the restart
    // below is.
    const struct {
        const char* button;
        bool (nyxDispTrans::*member)();
        const char *before, *success, *failure;
    } plain[] = {
        {"cmdPausePlay", &nyxDispTrans::PausePlayOnDisplay, "Pausing Play ", " Play Paused",
         " Play NOT Paused"},
        {"cmdPausePlayImmediately", &nyxDispTrans::PausePlayOnDisplayImmediately, "Pausing Play ",
         " Play Paused", " Play NOT Paused"},
        {"cmdStopPlay", &nyxDispTrans::StopPlayOnDisplay, "Stopping Play ", " Play Stopped",
         " Play NOT Stopped"},
        {"cmdStopPlayImmediately", &nyxDispTrans::StopPlayOnDisplayImmediately, "Stopping Play ",
         " Play Stopped", " Play NOT Stopped"},
        {"cmdResumePlay", &nyxDispTrans::ResumePlayOnDisplay, "Resuming Play ", " Play Resumed",
         " Play NOT Resumed"},
    };
    for (const auto& p : plain) {
        // Copies are captured because the table is local and gone by the time a button is pressed;
        // a handler holding a reference to p would then read a dead object.
        const auto member = p.member;
        const std::string before = p.before, success = p.success, failure = p.failure;
        add(p.button, [this, &c, member, before, success, failure] {
            command(before, success, failure, [&c, member] { return (c.*member)(); });
        });
    }
    add("cmdPlayRestart", [this, &c] {
        command("Restarting Play ", " Play Restarted", " Play NOT Restarted", [this, &c] {
            classPLAY_RESTART r;
            r.loopctr(numberOf(text("txtPlayRestart")));
            return c.RestartPlayOnDisplay(r);
        });
    });
    add("cmdPlayClear", [this, &c] {
        command("Clearing Playorder ", " Playorder Cleared", " Playorder NOT Cleared",
                [&c] { return c.ClearDisplayPlayOrder(); });
    });
    // Four captions come from one poll, so they describe the same moment. The reply's values are
    // shown as plain numbers.
    add("cmdPlayPoll", [this, &c] {
        reading("Getting Play Poll", " Play Poll Received", [this, &c] {
            const classPLAY_POLL r = c.PollPlayOnDisplay();
            auto& cap = model().caption;
            cap["lblPOLLPLayLoaded"] = "Play loaded: " + std::to_string(r.play_loaded());
            cap["lblPOLLPLaying"] = "Playing: " + std::to_string(r.playing());
            cap["lblPOLLdefault_loaded"] = "Default loaded: " + std::to_string(r.default_loaded());
            cap["lblPOLLdefaultenabled"] =
                "Default Enabled: " + std::to_string(r.default_enabled());
        });
    });
}

// Registers the handlers for the directory, variables, cells and counters, with the same captures
// as above. The longer counter and attribute handlers live in methods of their own and are simply
// forwarded to.
void Test2Logic::addDataButtons() {
    nyxDispTrans& c = control();
    add("cmdGetDirInfo", [this, &c] {
        // Cleared before the request, unlike the play order list: if the read throws, the list is
        // left empty and cannot be mistaken for a fresh one.
        model().lines["lstDirInfo"].clear();
        reading("Getting Dir Info", " Dir Info Received", [this, &c] {
            const classDIR_ALL r = c.GetAllDisplayDirInfo();
            auto& lines = model().lines["lstDirInfo"];
            for (std::int16_t i = 1; i <= r.num_entries(); ++i)
                lines.push_back(r.fname(i) + std::to_string(r.size(i)));
        });
    });
    add("cmdClearDir", [this, &c] {
        command("Clearing DIR", " Dir Cleared", " Dir NOT Cleared",
                [&c] { return c.ClearDisplayDirInfo(); });
    });
    add("cmdReadVariable", [this, &c] {
        reading("Reading Var", " Var Read", [this, &c] {
            classVARIABLE_READ_Req q;
            q.variable_num(numberOf(text("txtVarToRead")));
            // The reply is held in a local object before the captions are touched, so the four
            // labels change together or, if the call throws, not at all.
            const classVARIABLE_READ_Res r = c.GetDisplayVariable(q);
            auto& cap = model().caption;
            cap["lblVarReadColor"] = " Color: " + std::to_string(r.color());
            cap["lblVarReadBlink"] = " Blink: " + std::to_string(r.blink());
            cap["lblVarReadInverse"] = " Inverse: " + std::to_string(r.inverse());
            cap["lblVarReadtextvar"] = " Text: " + r.text_variable();
        });
    });
    add("cmdSetVariable", [this, &c] {
        command("Setting Var", " Var Set", " Var NOT Set", [this, &c] {
            classVARIABLE_WRITE r;
            r.variable_num(numberOf(text("txtSetVarNum")));
            // The text is sent as typed, without trimming or a length check here; an empty box
            // sends an empty string.
            r.text_variable(text("txtSetVarText"));
            return c.SetDisplayVariable(r);
        });
    });
    add("cmdClearVariables", [this, &c] {
        command("Clearing Vars", " Vars Cleared", " Vars NOT Cleared",
                [&c] { return c.ClearDisplayVariable(); });
    });
    add("cmdSetVarAttributes", [this] { setVarAttributes(); });
    add("cmdMultiWrite", [this, &c] {
        command("Setting Var", " Var Set", " Var NOT Set", [this, &c] {
            classVARIABLE_MULTIWRITE r;
            r.num_vars(20);
            const std::string value = text("txtSetVarText");
            r.X(1, 1);
            r.variable(1, value);
            // The length is stored as a 16-bit signed number, whose largest value is 32767. A
            // longer text has to be refused before the cast, because 32768 would turn into -32768.
            // The exception leaves the callable before the transmit call is reached.
            if (value.size() > 32767) throw BadEntry("text too long");
            r.Length(1, static_cast<std::int16_t>(value.size()));
            return c.SetDisplayMultipleVariable(r);
        });
    });
    // Mirrors the variable read, with a cell number taken from its own text box. The number is
    // converted before the control is called, so an exception from the conversion prevents the
    // request.
    add("cmdReadCell", [this, &c] {
        reading("Reading Cell", " Cell Read", [this, &c] {
            classCELL_READ_Req q;
            q.cell_num(numberOf(text("txtCellToREad")));
            const classCELL_READ_Res r = c.GetDisplayCell(q);
            auto& cap = model().caption;
            cap["lblCellREadColor"] = " Color: " + std::to_string(r.color());
            cap["lblCellREadblink"] = " Blink: " + std::to_string(r.blink());
            cap["lblCellREadinverse"] = " Inverse: " + std::to_string(r.inverse());
            cap["lblCellREadcellvar"] = " Text: " + r.cell_variable();
        });
    });
    add("cmdSetCell", [this, &c] {
        command("Setting Cell", " Cell Set", " Cell NOT Set", [this, &c] {
            classCELL_WRITE r;
            r.cell_num(numberOf(text("txtCellToWrite")));
            r.cell_variable(text("txtCellTextToSet"));
            return c.SetDisplayCell(r);
        });
    });
    add("cmdClearCells", [this, &c] {
        command("Clearing Cells", " Cells Cleared", " Cells NOT Cleared",
                [&c] { return c.ClearDisplayCells(); });
    });
    add("cmdReadCounter", [this] { readCounter(); });
    add("cmdDefineCounter", [this] { defineCounter(); });
    add("cmdControlCounter", [this] { controlCounter(); });
    add("cmdClearCounters", [this, &c] {
        command("Clearing Counters", " Counters Cleared", " Counters NOT Cleared",
                [&c] { return c.ClearDisplayCounters(); });
    });
}

}  // namespace lumi::linktester
