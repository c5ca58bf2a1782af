// Every Boolean command method of the control against a scripted display:
// the request it sends and what its result means for an OK reply, a refusal
// and a broadcast to node 255.

#include <functional>
#include <optional>

#include "transmission/control/tests/ControlFixture.h"

namespace lumi::test {
namespace {

// The result tests set R1 apart from the other two; R2 and R3 both expect True after a broadcast.
enum Rule { R1, R2, R3 };  // broadcast result False, written, True

// One command method as a line of the table: how to call it, the request it must send and its
// result for a broadcast. The same row feeds each of the parameterised tests below.
struct Row {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    // The control is passed in because the table is built before a fixture and its control exist.
    std::function<bool(nyxDispTrans&)> call;
    int cmd;
    int fnc;
    // Left without a value, the data is not compared. A string without characters is different: it
    // demands a request that carries no data.
    std::optional<std::string> data;
    Rule rule;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the row as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

classDIAG_BRIGHTNESS brightness(int level) {
    classDIAG_BRIGHTNESS b;
    b.dimlevel(static_cast<std::int16_t>(level));
    return b;
}

// The table of methods under test. A row gives name, call, command, function, expected data and
// rule in that order. A method with an on and an off form has two rows, since the flag selects
// another function number. A new command method needs just a new row to get the four tests.
std::vector<Row> rows() {
    const std::string none;
    return {
        {"SetDisplayTime", [](nyxDispTrans& c) { return c.SetDisplayTime(classDIAG_STIME{}); }, 0,
         0, std::string(7, '\0'), R2},
        {"SetDisplayBrightness",
         [](nyxDispTrans& c) { return c.SetDisplayBrightness(brightness(5)); }, 0, 3, bytes("05"),
         R2},
        {"SetDisplayGroups",
         [](nyxDispTrans& c) {
             classDIAG_GROUPS g;
             // Two letters are sent padded with zeros to ten bytes.
             g.groups("AB");
             return c.SetDisplayGroups(g);
         },
         0, 4, std::string("AB") + std::string(8, '\0'), R1},
        {"SetDisplayTest",
         [](nyxDispTrans& c) { return c.SetDisplayTest(classDIAG_TEST{}); },
         0,
         6,
         {},
         R1},
        {"SetDisplayScanOn", [](nyxDispTrans& c) { return c.SetDisplayScan(true); }, 0, 8, none,
         R1},
        {"SetDisplayScanOff", [](nyxDispTrans& c) { return c.SetDisplayScan(false); }, 0, 7, none,
         R1},
        {"SetDisplayBrightnessRange",
         [](nyxDispTrans& c) { return c.SetDisplayBrightnessRange(classDIAG_BRIGHTNESS_RANGE{}); },
         0,
         13,
         {},
         R2},
        {"SetDisplayBrightnessSchedule",
         [](nyxDispTrans& c) {
             return c.SetDisplayBrightnessSchedule(classDIAG_BRIGHTNESS_SCHEDULE{});
         },
         0,
         14,
         {},
         R2},
        {"SetDisplayTempAdjust",
         [](nyxDispTrans& c) {
             classDIAG_TEMP_CALIBRATION t;
             // A negative value shows the sign handling: -3 is FFFD as a 16-bit number and goes
             // out low byte first, FD FF.
             t.calibration(-3);
             return c.SetDisplayTempAdjust(t);
         },
         0, 15, bytes("FD FF"), R2},
        {"SetDisplaySoftSwitches",
         [](nyxDispTrans& c) { return c.SetDisplaySoftSwitches(classDIAG_SOFT_SWITCHES{}); },
         0,
         16,
         {},
         R1},
        {"SetDisplayDSTOn", [](nyxDispTrans& c) { return c.SetDisplayDST(true); }, 0, 17, none, R2},
        {"SetDisplayDSTOff", [](nyxDispTrans& c) { return c.SetDisplayDST(false); }, 0, 18, none,
         R2},
        {"SetDisplayHWTemp",
         [](nyxDispTrans& c) { return c.SetDisplayHWTemp(classDIAG_HWTEMP{}); },
         0,
         19,
         {},
         R1},
        {"SetDisplayGroupMaster",
         [](nyxDispTrans& c) {
             classDIAG_GROUP_MASTERS g;
             return c.SetDisplayGroupMaster(g);
         },
         0,
         20,
         {},
         R1},
        {"ClearDisplay_RXTX_Counts", [](nyxDispTrans& c) { return c.ClearDisplay_RXTX_Counts(); },
         0, 22, none, R1},
        {"SetDisplayScrollOptions",
         [](nyxDispTrans& c) { return c.SetDisplayScrollOptions(classDIAG_SCROLL_OPTIONS{}); },
         0,
         23,
         {},
         R1},
        {"SetDisplayPixel_Control",
         [](nyxDispTrans& c) { return c.SetDisplayPixel_Control(classDIAG_PIXEL_CONTROL{}); },
         0,
         24,
         {},
         R1},
        {"SetDisplayDefaultOn", [](nyxDispTrans& c) { return c.SetDisplayDefault(true); }, 0, 30,
         none, R1},
        {"SetDisplayDefaultOff", [](nyxDispTrans& c) { return c.SetDisplayDefault(false); }, 0, 31,
         none, R1},
        {"SetSerialNumber",
         [](nyxDispTrans& c) {
             // The method changes the text it is given, so it needs a named string and not a
             // literal. The request carries it in capitals with a closing zero, and the explicit
             // length 5 keeps that zero in the expected string.
             std::string s = "ab12";
             return c.SetSerialNumber(s);
         },
         0, 219, std::string("AB12\0", 5), R2},
        {"SetDisplayName",
         [](nyxDispTrans& c) {
             // Handled like the serial number: capitals and a closing zero, six bytes for five
             // letters.
             std::string s = "lobby";
             return c.SetDisplayName(s);
         },
         0, 42, std::string("LOBBY\0", 6), R2},
        {"SetDisplayTextMessage",
         [](nyxDispTrans& c) { return c.SetDisplayTextMessage(classTEXT_MSG{}); },
         1,
         0,
         {},
         R2},
        {"SetDisplayScrollMessage",
         [](nyxDispTrans& c) { return c.SetDisplayScrollMessage(classTEXT_SCRMSG{}); },
         1,
         1,
         {},
         R2},
        {"ClearDisplay", [](nyxDispTrans& c) { return c.ClearDisplay(); }, 1, 4, none, R2},
        {"SetDisplayScrollSpeed",
         [](nyxDispTrans& c) { return c.SetDisplayScrollSpeed(classTEXT_SCRSPEED{}); },
         1,
         5,
         {},
         R2},
        {"SetDisplayTextTabs",
         [](nyxDispTrans& c) { return c.SetDisplayTextTabs(classTEXT_SETTABS{}); },
         1,
         6,
         {},
         R2},
        {"SetDisplayPauseRate",
         [](nyxDispTrans& c) { return c.SetDisplayPauseRate(classTEXT_PAUSE_RATE{}); },
         1,
         7,
         {},
         R2},
        {"SetDisplayBlinkRate",
         [](nyxDispTrans& c) { return c.SetDisplayBlinkRate(classTEXT_BLINK_RATE{}); },
         1,
         14,
         {},
         R2},
        {"ClearDisplayFonts", [](nyxDispTrans& c) { return c.ClearDisplayFonts(); }, 3, 0, none,
         R1},
        {"SetDefaultMessageOnDisplay",
         [](nyxDispTrans& c) { return c.SetDefaultMessageOnDisplay(classDEFMSG_MSG{}); },
         4,
         0,
         {},
         R1},
        {"SetDefaultMsgHorzVertOnDisplay",
         [](nyxDispTrans& c) { return c.SetDefaultMsgHorzVertOnDisplay(classDEFMSG_HORZVERT{}); },
         4,
         1,
         {},
         R1},
        {"SetDisplayScheduledMessageOnDisplay",
         [](nyxDispTrans& c) { return c.SetDisplayScheduledMessageOnDisplay(classSCHMSG_MSG{}); },
         5,
         0,
         {},
         R1},
        {"SetScheduledMessageAuto",
         [](nyxDispTrans& c) { return c.SetScheduledMessageAutoManualOnDisplay(true); }, 5, 1, none,
         R1},
        {"SetScheduledMessageManual",
         [](nyxDispTrans& c) { return c.SetScheduledMessageAutoManualOnDisplay(false); }, 5, 2,
         none, R1},
        {"SetScheduledMsgPrefixOnDisplay",
         [](nyxDispTrans& c) { return c.SetScheduledMsgPrefixOnDisplay(classSCHMSG_PREFIX{}); },
         5,
         3,
         {},
         R1},
        {"SetScheduledMsgSuffixOnDisplay",
         [](nyxDispTrans& c) { return c.SetScheduledMsgSuffixOnDisplay(classSCHMSG_SUFFIX{}); },
         5,
         4,
         {},
         R1},
        {"SetScheduleMsgFormatOnDisplay",
         [](nyxDispTrans& c) { return c.SetScheduleMsgFormatOnDisplay(classSCHMSG_FORMAT{}); },
         5,
         5,
         {},
         R1},
        {"ClearDisplayScheduledMessages",
         [](nyxDispTrans& c) { return c.ClearDisplayScheduledMessages(); }, 5, 6, none, R1},
        {"SetScheduledMsgDelayOnDisplay",
         [](nyxDispTrans& c) { return c.SetScheduledMsgDelayOnDisplay(classSCHMSG_DELAY{}); },
         5,
         7,
         {},
         R1},
        {"StartPagedText",
         [](nyxDispTrans& c) { return c.StartStopPagedTextMessageOnDisplay(true); }, 6, 1, none,
         R1},
        {"StopPagedText",
         [](nyxDispTrans& c) { return c.StartStopPagedTextMessageOnDisplay(false); }, 6, 2, none,
         R1},
        {"ShowPagedTextOnDisplay",
         [](nyxDispTrans& c) { return c.ShowPagedTextOnDisplay(classPAGE_DSP{}); },
         6,
         3,
         {},
         R1},
        {"SetDisplayPlayOrder",
         [](nyxDispTrans& c) { return c.SetDisplayPlayOrder(classPLAY_ORDER{}); }, 7, 0,
         bytes("00 00"), R2},
        {"ClearDisplayPlayOrder", [](nyxDispTrans& c) { return c.ClearDisplayPlayOrder(); }, 7, 1,
         none, R2},
        {"AppendDisplayPlayOrder",
         [](nyxDispTrans& c) { return c.AppendDisplayPlayOrder(classPLAY_ORDER_APP{}); },
         7,
         2,
         {},
         R2},
        {"RestartPlayOnDisplay",
         [](nyxDispTrans& c) { return c.RestartPlayOnDisplay(classPLAY_RESTART{}); },
         7,
         5,
         {},
         R2},
        {"ResumePlayOnDisplay", [](nyxDispTrans& c) { return c.ResumePlayOnDisplay(); }, 7, 6, none,
         R2},
        {"StopPlayOnDisplay", [](nyxDispTrans& c) { return c.StopPlayOnDisplay(); }, 7, 7, none,
         R2},
        {"PausePlayOnDisplay", [](nyxDispTrans& c) { return c.PausePlayOnDisplay(); }, 7, 8, none,
         R2},
        {"StopPlayOnDisplayImmediately",
         [](nyxDispTrans& c) { return c.StopPlayOnDisplayImmediately(); }, 7, 11, none, R2},
        {"PausePlayOnDisplayImmediately",
         [](nyxDispTrans& c) { return c.PausePlayOnDisplayImmediately(); }, 7, 12, none, R2},
        {"WritePlayOrderDescriptionOnDisplay",
         [](nyxDispTrans& c) {
             // A record that was not filled in still goes out at its full length of 256 bytes.
             return c.WritePlayOrderDescriptionOnDisplay(classPLAY_DESC_WRITE{});
         },
         7, 13, std::string(256, '\0'), R1},
        {"PlaySubPlayOrder", [](nyxDispTrans& c) { return c.PlaySubPlayOrder(7); }, 7, 15,
         std::string(" 7"), R2},
        {"PlaySubPlayOrderNegative", [](nyxDispTrans& c) { return c.PlaySubPlayOrder(-2); }, 7, 15,
         std::string("-2"), R2},
        {"PlayCountClear", [](nyxDispTrans& c) { return c.PlayCountClear(); }, 7, 18, none, R2},
        {"SetAutoPlayOn", [](nyxDispTrans& c) { return c.SetAutoPlayOnDisplay(true); }, 7, 64, none,
         R2},
        {"SetAutoPlayOff", [](nyxDispTrans& c) { return c.SetAutoPlayOnDisplay(false); }, 7, 65,
         none, R2},
        {"ClearDisplayDirInfo", [](nyxDispTrans& c) { return c.ClearDisplayDirInfo(); }, 8, 2, none,
         R1},
        {"SetDisplayVariable",
         [](nyxDispTrans& c) { return c.SetDisplayVariable(classVARIABLE_WRITE{}); },
         9,
         1,
         {},
         R3},
        {"ClearDisplayVariable", [](nyxDispTrans& c) { return c.ClearDisplayVariable(); }, 9, 2,
         none, R3},
        {"SetDisplayMultipleVariable",
         [](nyxDispTrans& c) { return c.SetDisplayMultipleVariable(classVARIABLE_MULTIWRITE{}); },
         9,
         3,
         {},
         R3},
        {"SetDisplayVariableAttributes",
         [](nyxDispTrans& c) { return c.SetDisplayVariableAttributes(classVARIABLE_ATTRIBUTES{}); },
         9,
         4,
         {},
         R3},
        {"SetDisplayCell",
         [](nyxDispTrans& c) { return c.SetDisplayCell(classCELL_WRITE{}); },
         10,
         1,
         {},
         R1},
        {"ClearDisplayCells", [](nyxDispTrans& c) { return c.ClearDisplayCells(); }, 10, 2, none,
         R1},
        {"SetDisplayCellAttributes",
         [](nyxDispTrans& c) { return c.SetDisplayCellAttributes(classVARIABLE_ATTRIBUTES{}); },
         10,
         4,
         {},
         R1},
        {"SetDisplayLocalCellWrite",
         [](nyxDispTrans& c) { return c.SetDisplayLocalCellWrite(classCELL_LOCAL_WRITE{}); }, 10, 5,
         std::string(45, '\0'), R1},
        {"DefineDisplayCounter",
         [](nyxDispTrans& c) { return c.DefineDisplayCounter(classCOUNTER_DEFINE{}); },
         11,
         1,
         {},
         R1},
        {"ControlDisplayCounter",
         [](nyxDispTrans& c) { return c.ControlDisplayCounter(classCOUNTER_CONTROL{}); },
         11,
         2,
         {},
         R1},
        {"ClearDisplayCounters", [](nyxDispTrans& c) { return c.ClearDisplayCounters(); }, 11, 3,
         none, R1},
        {"DeleteFileFromDisplay",
         [](nyxDispTrans& c) {
             classGRAPHIC_DEL d;
             // The name is sent in capitals and padded with zeros to 13 bytes: eight characters
             // and five zeros.
             d.FileName("logo.bmp");
             return c.DeleteFileFromDisplay(d);
         },
         2, 1, std::string("LOGO.BMP") + std::string(5, '\0'), R1},
        {"ShowGraphicFileOnDisplay",
         [](nyxDispTrans& c) {
             classGRAPHIC_DSP d;
             d.FileName("a");
             return c.ShowGraphicFileOnDisplay(d);
         },
         2,
         2,
         {},
         R1},
    };
}

// Joins the control fixture with a row of the table. Every test below runs once for each row with
// a new fixture, so replies, counts and settings do not carry over between methods.
class CommandMethod : public ControlTest, public ::testing::WithParamInterface<Row> {};

// No reply is scripted, so the display gives its usual OK.
TEST_P(CommandMethod, OkReplyIsTrue) {
    const Row& r = GetParam();
    EXPECT_TRUE(r.call(*ctl)) << ctl->LastErrorMessage();
    const auto s = last();
    EXPECT_EQ(s.cmd, r.cmd);
    EXPECT_EQ(s.fnc, r.fnc);
    // Rows without expected data check just command and function. Where data is given, hex() makes
    // a difference in unprintable bytes readable. The sub play order rows expect text, with the
    // place of the sign kept: \" 7\" and \"-2\".
    if (r.data) {
        EXPECT_EQ(hex(s.data), hex(*r.data));
    }
    EXPECT_TRUE(ctl->WasLastTransmitionGood());
}

TEST_P(CommandMethod, RefusalIsFalse) {
    // The 2 is the reason the display gives. It comes back through GetDispLastResponseCodes() as
    // the function code and is turned into a text below.
    display.script({Answer::refuse(2)});
    EXPECT_FALSE(GetParam().call(*ctl));
    // Both start at 0, so the check of 0xF1 can pass just when the method has filled them in.
    std::int16_t code = 0, fnc = 0;
    ctl->GetDispLastResponseCodes(code, fnc);
    EXPECT_EQ(code, 0xF1);
    EXPECT_EQ(ctl->LookupDispFunctionCode(fnc), "Data Format Error");
    // A refusal is an answer, so the request is not repeated; repeats are for silence.
    EXPECT_EQ(sent().size(), 1u);
}

TEST_P(CommandMethod, BroadcastFollowsTheRule) {
    // Node 255 addresses all displays at once and none of them replies, so the result comes from
    // the method's rule and not from an answer.
    ctl->DestinationNode(255);
    const bool result = GetParam().call(*ctl);
    EXPECT_EQ(result, GetParam().rule != R1);
    // One request shows that the missing reply is not taken for a time-out and tried again.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(last().dst, 255);
}

TEST_P(CommandMethod, NothingIsSentAfterUserAbort) {
    // The abort is raised before the call. The method has to notice it before writing, return
    // false and leave the reason as its error text.
    ctl->UserAbort();
    EXPECT_FALSE(GetParam().call(*ctl));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(ctl->LastErrorMessage(), "User Canceled");
}

// ValuesIn() copies the rows, so the temporary vector may go. The name function replaces the
// default running numbers with the method names, which makes one method easy to pick in a test
// filter.
INSTANTIATE_TEST_SUITE_P(Control, CommandMethod, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- reading methods -----------------------------------------------------------

TEST_F(ControlTest, GetDisplayTimeParsesSevenBytes) {
    // The bytes are hexadecimal: 0C is 12 hours, 1E is 30 minutes, and the final 06 is the
    // weekday.
    display.script({Answer::echo(bytes("0C 1E 05 1F 0C 05 06"))});
    const classDIAG_GTIME t = ctl->GetDisplayTime();
    EXPECT_EQ(t.hour(), 12);
    EXPECT_EQ(t.min(), 30);
    EXPECT_EQ(t.wday(), 6);
    EXPECT_EQ(last().fnc, 1);
}

TEST_F(ControlTest, GetDisplayTimeFromASilentDisplayKeepsItsInitialValues) {
    // Four silences match the retry count of 4, so no attempt finds an answer.
    display.script({Answer::silent(), Answer::silent(), Answer::silent(), Answer::silent()});
    // A reading method has no Boolean result to show the failure. The caller gets a record with
    // its starting values.
    EXPECT_EQ(ctl->GetDisplayTime(), classDIAG_GTIME{});
    // The count must still be 4 afterwards; the attempts may not use up the setting.
    EXPECT_EQ(ctl->RetryCount(), 4);
}

TEST_F(ControlTest, GetDisplayVersionTakesTheTenthByte) {
    // The reply holds a single data byte, and that byte is the version: 2A hex is 42.
    display.script({Answer::echo(bytes("2A"))});
    EXPECT_EQ(ctl->GetDisplayVersion().version(), 0x2A);
}

// A statistics reply the record cannot take whole reaches the caller with
// what it holds, marked partial: a master's slave counts, the name.
TEST_F(ControlTest, PartialStatisticsReachTheCallerWithWhatTheyHold) {
    // Two reply lengths are tried with the same contents, and both must give a partial record. The
    // size added to each check tells which length failed.
    for (std::size_t size : {353u, 400u}) {
        std::string data(size, '\0');
        data.replace(0, 3, "DSP");
        // These offsets lie behind the field that cannot be read. Their values must still arrive,
        // so reading may not stop at the first bad field.
        data[85] = 1;  // ismaster
        data[87] = 3;  // slaveswide
        data[88] = 2;  // slaveshigh
        data[16] = '\x00';
        // The low byte comes first, so 00 80 is 8000 hex, or 32768: one more than a signed 16-bit
        // field can hold.
        data[17] = '\x80';  // a bad-frame count above 32767
        display.script({Answer::echo(data)});
        const classDIAG_STATS s = ctl->GetDisplayStats();
        EXPECT_EQ(s.appl_name(), "DSP") << size;
        EXPECT_EQ(s.ismaster(), 1) << size;
        EXPECT_EQ(s.slaveswide(), 3) << size;
        EXPECT_EQ(s.slaveshigh(), 2) << size;
        EXPECT_TRUE(s.Partial()) << size;
        // The first missing field is the one with the value that does not fit, not one at the end
        // of the data.
        EXPECT_EQ(s.MissingFields().front(), "numberbadframes") << size;
    }
}

TEST_F(ControlTest, SerialNumberAndNameAreTakenUpTo32Bytes) {
    // The first reply is for the serial number and has eight bytes too many, which are cut. The
    // four silences use up the attempts of the name request that follows.
    display.script({Answer::echo(std::string(40, 'S')), Answer::silent(), Answer::silent(),
                    Answer::silent(), Answer::silent()});
    EXPECT_EQ(ctl->GetSerialNumber(), std::string(32, 'S'));
    // last() shows the newest request, so it is checked between the two calls: 41 reads the serial
    // number and 43 the name.
    EXPECT_EQ(last().fnc, 41);
    EXPECT_EQ(ctl->GetDisplayName(), "");
    EXPECT_EQ(last().fnc, 43);
}

TEST_F(ControlTest, SetSerialNumberCutsAndUpperCasesTheCallersText) {
    std::string s(40, 'x');
    EXPECT_TRUE(ctl->SetSerialNumber(s));
    // The caller's own string is changed, from 40 small letters to 32 capitals. Code that needs
    // the original text has to keep a copy.
    EXPECT_EQ(s, std::string(32, 'X'));
    // The closing zero comes on top of the 32 characters, so the request carries 33 bytes.
    EXPECT_EQ(last().data, std::string(32, 'X') + std::string(1, '\0'));
}

TEST_F(ControlTest, ResetAndPrepareGoWithoutWaiting) {
    // True here means that the request was written. It does not tell whether the display has acted
    // on it.
    EXPECT_TRUE(ctl->ResetDisplay());
    EXPECT_TRUE(ctl->PrepareForDownload());
    const auto s = sent();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].fnc, 170);
    EXPECT_EQ(s[1].fnc, 171);
    // The display has seen no acknowledgement, as the control does not stay to take a reply.
    EXPECT_EQ(display.acks(), 0);
}

TEST_F(ControlTest, PlayCountReadTriesOnceAndKeepsTheRetryCount) {
    // The count comes low byte first: 34 12 is 1234 hex, or 4660.
    display.script({Answer::ok(bytes("34 12"))});
    EXPECT_EQ(ctl->PlayCountRead(), 4660);
    display.script({Answer::silent(), Answer::silent()});
    // -1 marks a failed read, so it can be told from a count of 0.
    EXPECT_EQ(ctl->PlayCountRead(), -1);
    // Two calls made two requests, so the silent one was not repeated, although the control is set
    // to 4 attempts.
    EXPECT_EQ(sent().size(), 2u);
    // The single attempt holds for this method alone; later commands find the setting as it was.
    EXPECT_EQ(ctl->RetryCount(), 4);
}

TEST_F(ControlTest, PollAndDescriptionParseWhateverCame) {
    // The replies are used in the order of the calls: four bytes for the poll, then 256 for the
    // description.
    display.script({Answer::echo(bytes("01 00 01 01")), Answer::echo(std::string(256, 'd'))});
    const classPLAY_POLL p = ctl->PollPlayOnDisplay();
    EXPECT_EQ(p.play_loaded(), 1);
    EXPECT_EQ(p.default_enabled(), 1);
    EXPECT_EQ(ctl->GetPlayOrderDescriptionOnDisplay().descriptor(), std::string(256, 'd'));
}

TEST_F(ControlTest, VariableCellAndCounterReads) {
    // The explicit length 8 is needed because the data has zeros inside and at the end; without it
    // the string would stop after two bytes. The data is three bytes, the four letters and a
    // closing zero.
    display.script({Answer::echo(std::string("\x02\x01\x00text\0", 8)), Answer::refuse(1),
                    Answer::echo(std::string(24, '\x01'))});
    const classVARIABLE_READ_Res v = ctl->GetDisplayVariable(classVARIABLE_READ_Req{});
    EXPECT_EQ(v.color(), 2);
    // The text is read without the three bytes before it and without its closing zero.
    EXPECT_EQ(v.text_variable(), "text");
    // The refused read gives a record with its starting values, the same as a silent display does
    // for the time.
    EXPECT_EQ(ctl->GetDisplayCell(classCELL_READ_Req{}), classCELL_READ_Res{});
    // A reply of equal bytes is enough here, since just the counter number is looked at.
    EXPECT_EQ(ctl->GetDisplayCounter(classCOUNTER_READ_Req{}).counter_num(), 1);
}

// Neither method reaches the display. The write reports false, and the read returns an optional
// without a value, so a caller has to test it before use.
TEST_F(ControlTest, PagedTextWriteAndReadSendNothing) {
    EXPECT_FALSE(ctl->SetDisplayPagedTextMessage(classPAGE_MSG{}));
    EXPECT_FALSE(ctl->GetDisplayPagedMessage(classPAGE_GET_Req{}).has_value());
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControlTest, CodeTexts) {
    // The two lookups have separate tables, and a code must go to the right one: 240 is a command
    // code, while 246 below is looked up as a function code.
    EXPECT_EQ(ctl->LookupDispCommandCode(240), "MESSAGE OK");
    EXPECT_EQ(ctl->LookupDispCommandCode(16), "");
    EXPECT_EQ(ctl->LookupDispFunctionCode(6), "Command Error Unknown");
    EXPECT_EQ(ctl->LookupDispFunctionCode(246), "Block # out of sequence");
    // 300 does not fit in one byte. The lookup must cope with such a number and not read outside
    // its table.
    EXPECT_EQ(ctl->LookupDispCommandCode(300), "");
}

TEST_F(ControlTest, ARecordErrorComesBackAsFalseWithItsText) {
    classGRAPHIC_DEL d;
    // The name has 24 characters, while the request has room for 13 bytes. Setting it on the
    // record is accepted; the error comes when the record is used for the request.
    d.FileName("much-too-long-a-name.bmp");
    // The control turns the record's error into false and an error text, so the caller needs no
    // handler of its own, and nothing has been written by then.
    EXPECT_FALSE(ctl->DeleteFileFromDisplay(d));
    EXPECT_FALSE(ctl->LastErrorMessage().empty());
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace lumi::test
