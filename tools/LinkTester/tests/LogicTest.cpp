// The panels' rules below the window: entry conversions, the connection
// description, the report texts and the refusals.

#include <gtest/gtest.h>

#include "tools/LinkTester/ConnectMethodLogic.h"
#include "tools/LinkTester/DisplayTesterLogic.h"
#include "tools/LinkTester/EntryNumbers.h"
#include "tools/LinkTester/StatsReport.h"
#include "tools/LinkTester/Test2Logic.h"

namespace lumi::linktester {
namespace {

struct NumberCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold letters,
    // digits or underscores, as GoogleTest demands.
    const char* name;
    const char* text;
    int value;
};

class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};

// Both converters must agree on these texts. They part ways when the number is too large: for
// "40000" numberOf throws and nodeNumberOf gives -1, as the next test shows.
TEST_P(LeadingNumber, ReadsTheStartOfTheText) {
    EXPECT_EQ(numberOf(GetParam().text), GetParam().value);
    EXPECT_EQ(nodeNumberOf(GetParam().text), GetParam().value);
}

// The rules behind the values: reading stops at the first character that does not fit, blanks
// between digits are skipped, and &H starts a hexadecimal number (1F is 16 + 15 = 31). Halves go
// to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. A text without a leading number gives 0
// and is no error.
INSTANTIATE_TEST_SUITE_P(
    Texts, LeadingNumber,
    ::testing::Values(NumberCase{"TrailingLetters", "12abc", 12}, NumberCase{"Empty", "", 0},
                      NumberCase{"Letters", "abc", 0}, NumberCase{"HalfDown", "2.5", 2},
                      NumberCase{"HalfUp", "3.5", 4}, NumberCase{"SevenX", "7x", 7},
                      NumberCase{"Hex", "&H1F", 31}, NumberCase{"InnerBlank", " 1 2", 12},
                      NumberCase{"Negative", "-4", -4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryNumbers, WholeTextsAndBytesRefuseWhatDoesNotFit) {
    // Here the whole text has to be a number: blanks around it are accepted, but "4x" is refused
    // although numberOf would read a similar text up to the letter.
    EXPECT_EQ(integerOf(" 42 "), 42);
    EXPECT_EQ(byteOf("255"), 255);
    EXPECT_THROW(byteOf("256"), BadEntry);
    EXPECT_THROW(byteOf("-1"), BadEntry);
    EXPECT_THROW(integerOf("4x"), BadEntry);
    // 40000 lies above 32767, the largest signed 16-bit value. One input thus shows three answers:
    // numberOf throws, number32Of keeps the number, and nodeNumberOf returns -1 without throwing.
    EXPECT_THROW(numberOf("40000"), BadEntry);
    EXPECT_EQ(number32Of("40000"), 40000);
    EXPECT_EQ(nodeNumberOf("40000"), -1);
}

TEST(ConnectMethod, DescriptionPerKind) {
    // One choice object serves the whole test and is changed step by step, so fields of an earlier
    // kind stay filled in. No kind is set here, which shows that a new choice means a modem.
    ConnectChoice c;
    c.modem = "/dev/ttyS0";
    c.modemRate = "38400";
    classCONNECTION_METHOD m = buildConnectMethod(c);
    EXPECT_EQ(m.HowToConnect(), ModemConnect);
    EXPECT_EQ(m.CommPort(), "/dev/ttyS0");
    EXPECT_EQ(m.BaudRate(), "38400");
    EXPECT_EQ(m.PhoneNumber(), "Text1");
    EXPECT_EQ(m.dispID(), 1);

    c.kind = ConnectChoice::Network;
    m = buildConnectMethod(c);
    EXPECT_EQ(m.HowToConnect(), NetworkConnect);
    EXPECT_EQ(m.IPAddress(), "0.0.0.0");
    // c.modem still holds "/dev/ttyS0" at this point, so the empty port proves that a field of
    // another kind is not carried into a network description.
    EXPECT_EQ(m.CommPort(), "");

    c.kind = ConnectChoice::Direct;
    c.port = "/dev/ttyUSB0";
    c.baudRate = "9600";
    m = buildConnectMethod(c);
    EXPECT_EQ(m.HowToConnect(), DirectConnect);
    EXPECT_EQ(m.CommPort(), "/dev/ttyUSB0");

    // Cancelling outweighs the kind: Direct with its port and rate is still set, yet the method
    // becomes 0 and both texts come out empty. The display id is converted all the same, with 3.5
    // rounded to the even 4.
    c.cancelled = true;
    c.dispId = "3.5";
    m = buildConnectMethod(c);
    EXPECT_EQ(static_cast<int>(m.HowToConnect()), 0);
    EXPECT_EQ(m.CommPort(), "");
    EXPECT_EQ(m.BaudRate(), "");
    EXPECT_EQ(m.dispID(), 4);
}

// -1 means that nothing is selected. The two lists differ at a length of one: a single modem is
// selected at once, while the port list needs two entries before index 0 is chosen.
TEST(ConnectMethod, FirstSelectionsOfTheDeviceLists) {
    EXPECT_EQ(initialModemSelection(0), -1);
    EXPECT_EQ(initialPortSelection(0), -1);
    EXPECT_EQ(initialModemSelection(1), 0);
    EXPECT_EQ(initialPortSelection(1), -1);
    EXPECT_EQ(initialPortSelection(2), 0);
}

TEST(Report, CodesAndClockForms) {
    // The length is given because the text contains a zero byte, where a plain literal would end.
    // Bytes above 127 must print as unsigned values, so C9h is 201 and not a negative number.
    EXPECT_EQ(CharCodeList(std::string("\xC9\xCA\0", 3)), "201,202,0");
    EXPECT_EQ(CharCodeList(""), "");
    EXPECT_EQ(CharCodeList(std::string(10, '\0')), "0,0,0,0,0,0,0,0,0,0");
    // The six bytes are hour, minute, second, month, day and year: 0Eh is 14 and 16h is 22, and
    // each part is padded to two digits.
    EXPECT_EQ(ClockForm(std::string("\x0E\x05\x09\x03\x16\x06", 6)), "14:05:09 03/22/06");
    EXPECT_EQ(ClockForm(""), "");
    // A text too short for a clock falls back to the list of codes, so the single byte 7Bh shows
    // as 123.
    EXPECT_EQ(ClockForm(std::string("\x7B", 1)), "123");
}

TEST(Report, StatisticsRows) {
    classDIAG_STATS s;
    EXPECT_TRUE(StatsRows(s).empty());
    s.appl_name("ZQX");
    s.sign_type(65);
    s.switch1(0);
    s.dimsched_periods(1);
    // A period takes five bytes: start hour and minute, stop hour and minute, level. 06 00 12 1E
    // 05 in hexadecimal therefore reads 06:00, 18:30, level 5. The explicit length keeps the text
    // from ending at its zero byte.
    s.dimschedule(std::string("\x06\x00\x12\x1E\x05", 5));
    auto rows = StatsRows(s);
    // Holds rows by reference, so it also sees the tables assigned further down. "<missing>" tells
    // an absent row from one that is present with an empty value.
    auto find = [&rows](const std::string& p) {
        for (const auto& r : rows)
            if (r.first == p) return r.second;
        return std::string("<missing>");
    };
    EXPECT_EQ(find("SignType"), "A");
    EXPECT_EQ(find("Switch 1"), "(0) - |8 OFF| |7 OFF| |6 OFF| |Sign Height 1| ");
    EXPECT_EQ(find("Dim Sched "), "Start   Stop   Level");
    EXPECT_EQ(find("#0"), "06:00  18:30    5");
    EXPECT_EQ(find("#1"), "<missing>");
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{" ", "   GENERAL INFO"}));
    std::size_t separators = 0;
    for (const auto& r : rows) separators += r.first.empty() && r.second.empty();
    EXPECT_EQ(separators, 6u);
    // Periods the schedule text does not hold are shown empty, not as zeros.
    s.dimsched_periods(12);
    // Twelve periods are announced, but the rows stop at #10, so eleven are shown at most. The
    // text still holds five bytes, enough for #0 alone.
    rows = StatsRows(s);
    EXPECT_EQ(find("#0"), "06:00  18:30    5");
    EXPECT_EQ(find("#1"), "");
    EXPECT_EQ(find("#10"), "");
    EXPECT_EQ(find("#11"), "<missing>");
    // 55 bytes are 11 periods of 5, so #10 now has its own bytes, 50 to 54, and their zeros count
    // as real values.
    s.dimschedule(std::string(55, '\0'));
    rows = StatsRows(s);
    EXPECT_EQ(find("#10"), "00:00  00:00    0");
}

TEST(Report, ClockCaptions) {
    classDIAG_GTIME t;
    t.hour(13);
    t.min(5);
    t.sec(7);
    EXPECT_EQ(TimeCaption(t), "1:5:7 PM");
    // Noon and the hour after midnight on the twelve-hour clock.
    const struct {
        int hour;
        const char* text;
    } cases[] = {
        {12, "12:5:7 PM"}, {0, "12:5:7 AM"}, {11, "11:5:7 AM"}, {23, "11:5:7 PM"}, {1, "1:5:7 AM"}};
    for (const auto& c : cases) {
        t.hour(static_cast<std::int16_t>(c.hour));
        EXPECT_EQ(TimeCaption(t), c.text) << c.hour;
    }
    t.wday(3);
    t.mon(5);
    t.mday(10);
    t.year(6);
    // The comparison starts at the blanks before the comma, which leaves the weekday text out of
    // it. Month, day and year are not padded.
    EXPECT_EQ(DateCaption(t).substr(DateCaption(t).find("  ,")), "  ,5/10/6");
    // A weekday that was never set and weekday 7 must give the same caption.
    classDIAG_GTIME sunday, alsoSunday;
    alsoSunday.wday(7);
    EXPECT_EQ(DateCaption(sunday), DateCaption(alsoSunday));
}

// A control without a link: every command fails at once.
class Unlinked : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, so no link state or form content passes from
    // one to the next. The panel logic is a local of the test body and is gone before these two.
    nyxDispTrans control;
    PanelModel model;
};

TEST_F(Unlinked, IncompleteMaskedEntryIsRefusedAndNothingIsSent) {
    DisplayTesterLogic logic(control, model);
    int sent = 0;
    QObject::connect(&control, &nyxDispTrans::PacketSent,
                     [&sent](std::int16_t, std::int16_t) { ++sent; });
    // The underscore is an unfilled place of the mask. The entry fails while it is converted, so
    // the caption shows the refusal text and not the failure text of a command that was tried.
    model.text["mskTime"] = "12:3_:00";
    model.text["mskDate"] = "3, 05-10-26";
    logic.press("cmdSetTime");
    EXPECT_EQ(model.caption["lblStatus"], kRefusedText);
    model.text["mskTime"] = "12:30:00";
    model.text["mskDate"] = "3, 05-10-26";
    logic.press("cmdSetTime");
    EXPECT_EQ(model.caption["lblStatus"], "Time NOT Set");  // converted, sent, no link
    model.text["mskTime"] = "12:30:99";
    logic.press("cmdSetTime");
    EXPECT_EQ(model.caption["lblStatus"], "Time NOT Set");  // 99 is a byte: the display judges it
    // A pick is an index into the list, so the value is appended and the last index chosen,
    // whatever the list held before. 300 does not fit a byte and is refused.
    model.entries["cmbSetBrightness"].push_back("300");
    model.pick["cmbSetBrightness"] = static_cast<int>(model.entries["cmbSetBrightness"].size()) - 1;
    logic.press("cmdSetBrightness");
    EXPECT_EQ(model.caption["lblStatus"], kRefusedText);
    // Covers the whole test, including the presses that ended in "Time NOT Set": without a link no
    // packet is reported.
    EXPECT_EQ(sent, 0);
}

TEST_F(Unlinked, ListButtonsWithoutAChoice) {
    DisplayTesterLogic logic(control, model);
    // A marker text: if it is still there after a press, the button gave up without reporting
    // anything.
    model.caption["lblStatus"] = "before";
    logic.press("cmdSetBlinkRate");
    EXPECT_EQ(model.caption["lblStatus"], "before");
    // One end of the range is picked and the other is not; the command needs both, so it stays
    // silent.
    model.pick["cmbBrightnessRangeMin"] = 0;
    logic.press("cmdSetBrightnessRange");
    EXPECT_EQ(model.caption["lblStatus"], "before");
    // This button does not stop for a missing choice. It goes on and reports the failure of the
    // command.
    logic.press("cmdSetBrightness");
    EXPECT_EQ(model.caption["lblStatus"], "Brightness NOT Set");
    logic.press("cmdClearDisplay");
    EXPECT_EQ(model.caption["lblStatus"], "Display NOT Cleared!");
    // A schedule without a default level is refused.
    logic.press("cmdSetBrightnessSchedule");
    EXPECT_EQ(model.caption["lblStatus"], kRefusedText);
}

TEST_F(Unlinked, LastErrorAndCancelledConnection) {
    DisplayTesterLogic logic(control, model);
    logic.press("cmdGetError");
    std::int16_t cmd = 0, fnc = 0;
    control.GetDispLastResponseCodes(cmd, fnc);
    // The expected text is built from the control's own codes and lookups, so the test fixes the
    // form "command:function" and not the wording.
    EXPECT_EQ(model.caption["lblLastError"],
              control.LookupDispCommandCode(cmd) + ":" + control.LookupDispFunctionCode(fnc));
    ConnectChoice cancelled;
    cancelled.cancelled = true;
    // The source is asked when the connection is opened. A cancelled choice yields method 0, so
    // opening fails and the reason is left in LastErrorMessage.
    logic.setConnectionSource([&] { return buildConnectMethod(cancelled); });
    logic.press("cmdOpenConnection");
    EXPECT_EQ(model.caption["lblStatus"], "NOT Connected");
    EXPECT_EQ(control.LastErrorMessage().rfind("Could Not Connect ", 0), 0u);

    Test2Logic two(control, model);
    two.setConnectionSource([&] { return buildConnectMethod(cancelled); });
    two.press("cmdOpenConnection");
    // Panel 2 fills in the control's present node even though the connection was not made.
    EXPECT_EQ(model.text["txtNewID"], std::to_string(control.DestinationNode()));
}

TEST_F(Unlinked, FileChooserKeepsThePreviousNameOnCancel) {
    DisplayTesterLogic logic(control, model);
    // The chooser captures this variable by reference, so the later reset() turns its next answer
    // into a cancel.
    std::optional<std::string> answer = "/tmp/a.bmp";
    logic.setFileChooser([&answer] { return answer; });
    logic.press("cmdGetGraphicFilename");
    EXPECT_EQ(model.text["txtGraphicFileName"], "/tmp/a.bmp");
    answer.reset();
    model.text["txtGraphicFileName"] = "typed";
    logic.press("cmdGetGraphicFilename");
    // On cancel the logic writes back the last name that was chosen, and the text typed in between
    // is lost.
    EXPECT_EQ(model.text["txtGraphicFileName"], "/tmp/a.bmp");
    // A missing file is not sent.
    model.text["txtGraphicFileName"] = "/nonexistent/x.bmp";
    logic.press("cmdSendGraphicFile");
    EXPECT_EQ(model.caption["lblStatus"], "Gpahic File NOT sent!");
}

TEST_F(Unlinked, PanelTwoReadsWithoutAnswerAndListRules) {
    Test2Logic logic(control, model);
    logic.press("cmdGetDirInfo");
    // Without an answer the lists are not left empty: the directory shows one line "0" and the
    // play order one blank line.
    EXPECT_EQ(model.lines["lstDirInfo"], std::vector<std::string>{"0"});
    logic.press("cmdGetPlayOrder");
    EXPECT_EQ(model.lines["lstGetPlayOrder"], std::vector<std::string>{""});
    model.caption["lblStatus"] = "before";
    // These buttons need a choice from a list. With none made they return before the status is
    // touched.
    for (const char* b :
         {"cmdReadCounter", "cmdDefineCounter", "cmdControlCounter", "cmdSetVarAttributes"}) {
        logic.press(b);
        EXPECT_EQ(model.caption["lblStatus"], "before") << b;
    }
    // The position in the table is not the code that is sent: the entry at index 3 carries -4.
    EXPECT_EQ(effectTable()[3].code, -4);
    EXPECT_EQ(std::string(effectTable()[3].name), "reveal right/left");
}

}  // namespace
}  // namespace lumi::linktester
