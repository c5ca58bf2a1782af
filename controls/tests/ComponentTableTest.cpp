// Every shared control and every public class handed to plug-ins, created by
// ProgID through the class registry the build filled, driven only by name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace lumi::com;

// A write (when `write` is valid) and a read of one property, in order; the
// read must give `expect` (or `write` when `expect` is not valid); a step
// with neither only reads.
struct Step {
    // The test writes under this spelling and reads back under its lower-case form, so each step
    // also checks that property lookup ignores case.
    const char* name;
    QVariant write;
    QVariant expect = {};
};

// A call of a method by name and the result it must give (any, when invalid).
struct Call {
    // Called in upper case, so a name that matches only in its declared case fails the row.
    const char* name;
    QVariantList args;
    QVariant expect = {};
};

// One row of the table. Its steps run before its calls, on one and the same object, so a call may
// depend on what a step wrote: the phone number steps leave 555, 123 and 4567, and the first call
// then expects "5551234567".
struct Component {
    const char* progId;
    // When given, a second object is created from it and must turn out to be of the same class as
    // the one made from the ProgID.
    const char* classId;  // nullptr: none given
    std::vector<Step> steps;
    std::vector<Call> calls;
    // Only looked up on the object; the table test neither binds nor raises them.
    std::vector<const char*> events;
};

// Makes the variant hold a 16-bit integer instead of an int. The cast narrows, so a value in the
// table has to fit a short.
QVariant i16(int v) { return QVariant::fromValue<short>(static_cast<short>(v)); }
// Keeps colours unsigned; 0x00FF00 is compared as the text "65280".
QVariant u32(uint v) { return QVariant::fromValue<uint>(v); }
QVariant text(const char* s) { return QString::fromLatin1(s); }
// Shared by the Font steps of the table, so the value read back is compared with the very one that
// was written.
const QVariant font = QVariant::fromValue(QFont(QStringLiteral("Sans"), 11));

// The directory is made on the first call only. The logger's row and the logger test further down
// therefore get the same path, and what one of them logs is still in the file when the other opens
// it.
QString logFile() {
    static const QString f =
        QString::fromStdString((lumi::test::makeTempDir("logger") / "events.log").string());
    return f;
}

// Order inside a row matters, as each entry sees the state the earlier ones left. The text entry
// is set to "hello", two characters from position 1 are selected and read as "el", and writing
// "EL" over them leaves nothing selected, hence the expected empty SelText, and the text "hELlo".
// In the frame row only frame 2 of 3 is filled, so one used frame is counted, and InsertFrame then
// raises the total to 4. Moving or removing an entry can break those after it.
std::vector<Component> components() {
    return {
        {"nyxTextEntryControls4.nyxTextEntry",
         "dbaadc8c-5910-4a20-8eee-13c6d5611720",
         {{"Text", text("hello")},
          {"SelStart", i16(1)},
          {"SelLength", i16(2)},
          {"SelText", {}, text("el")},
          {"SelText", text("EL"), text("")},
          {"Text", {}, text("hELlo")},
          {"SelRTF", {}},
          {"TextRTF", {}},
          {"MaxLength", i16(10)},
          {"DisplayWidth", i16(60)},
          {"SelColor", {}},
          {"Alignment", i16(1)},
          {"Magnification", 2},
          {"Picture", {}},
          {"Color", u32(0x00FF00)},
          {"UseNew16x16", true},
          {"UseNewFont", false},
          {"FontNum", i16(1)},
          {"CustomFont", text("")},
          {"AutoLimitLength", false},
          {"AutoSize", true},
          {"BackColor", u32(0x123456)},
          {"Enabled", false},
          {"Enabled", true}},
         {{"ConvertTextInfoIntoNormalString", {}, text("hELlo")},
          {"GetExactTextWidthOfCurrentText", {}},
          {"GetExactTextWidthOfText", {text("ab")}},
          {"IsZephyrline", {false}},
          {"RefreshMe", {}}},
         {"KeyUp", "KeyPress", "KeyDown", "MouseUp", "MouseMove", "MouseDown", "SelChange",
          "TooMuchTextEnteredOnLine", "ErrorMessage"}},
        {"nyxTextEntryControls4.clsFontSizes", "d7171e98-597e-462d-abeb-5d7ab659ac5c", {}, {}, {}},
        {"nyxInternetSuite.nyxIPBox",
         "78a4eb13-a2d5-4bdf-ac81-39c9fbe73a39",
         {{"Appearance", i16(1)},
          {"BackColor", u32(0xEEEEEE)},
          {"Font", font},
          {"ForeColor", u32(0x10)},
          {"Enabled", false},
          {"Enabled", true},
          {"IPText", text("10.1.2.3")},
          {"BorderStyle", false},
          {"ShowFQDN", true}},
         {{"SetIPAddress", {text("example.org")}}, {"GetIPAddress", {}, text("example.org")}},
         {"FQDNChanged"}},
        {"nyxInternetSuite.nyxPhoneNumber",
         "6cb3a941-c90b-4c91-bccf-bc45623cfe50",
         {{"BackColor", u32(0xEEEEEE)},
          {"ForeColor", u32(0x10)},
          {"Enabled", false},
          {"Font", font},
          {"BorderStyle", false},
          {"AreaCode", i16(555)},
          {"Prefix", i16(123)},
          {"Suffix", i16(4567)}},
         {{"GetPhoneNumber", {}, text("5551234567")},
          {"SetPhoneNumber", {text("8005550199")}},
          {"GetPhoneNumber", {}, text("8005550199")}},
         {}},
        {"nyxInternetSuite.nyxSimplePhone",
         "e6822a94-0cc5-40c6-92a3-3578eca8aee5",
         {{"PhoneNumber", text("555-1234")},
          {"BackColor", u32(0xEEEEEE)},
          {"ForeColor", u32(0x10)},
          {"Enabled", false},
          {"Font", font},
          {"BorderStyle", false}},
         {{"SetPhoneNumber", {text("555-9876")}}, {"GetPhoneNumber", {}, text("555-9876")}},
         {}},
        {"nyxInternetSuite.nyxTAPIPNumber",
         "1c8572da-9ca4-4e73-8c69-03fae5a00a70",
         {{"Enabled", false},
          {"Appearance", i16(0)},
          {"LabelColor", u32(0x0000FF)},
          {"TextColor", u32(0x10)},
          {"TextBackColor", u32(0xEEEEEE)},
          {"ControlBackColor", u32(0xDDDDDD)},
          {"LabelFont", font},
          {"TextFont", font},
          {"LAbelBackColor", u32(0xCCCCCC)},
          {"BorderStyle", i16(0)},
          {"LabelSpacing", i16(2)},
          {"Location", {}}},
         {{"SetTAPIPhoneNumber", {text("+1 (800) 555-0199")}}, {"GetTapiPhoneNumber", {}}},
         {}},
        {"nyxInternetSuite.nyxTimeAdjust",
         "7b1c76cc-5d06-4b35-ae99-1b06fdfec5b4",
         {{"MilitaryTime", true},
          {"ShowSecond", true},
          {"Time", text("10:20:30")},
          {"Appearance", i16(0)},
          {"BackColor", u32(0xEEEEEE)},
          {"ForeColor", u32(0x10)},
          {"Font", font}},
         {{"Time", {text("11:22:33")}, true}},
         {"Change"}},
        {"kvPicture.kvDispPic",
         "59d68aa9-9e2b-47f5-9021-84cb4fb7fb4c",
         {{"AutoSize", false},
          {"ShowLoading", false},
          {"DispWidth", i16(32)},
          {"DispHeight", i16(16)},
          {"Magnification", 2},
          {"Picture", {}},
          {"QuickView", true},
          {"Stretch", true}},
         {{"SignType", {i16(1)}},
          {"ClearScreen", {}},
          {"IsPictureLoaded", {text("none")}, false},
          {"ClearLoaded", {}},
          {"CancelLoad", {}},
          {"AboutBox", {}}},
         {"LeadPaintProgress"}},
        {"kvPicture.kvDispMovie",
         "56ecdb22-0a2c-401e-89ce-c2df833fabac",
         {{"FrameDelay", 40},
          {"MagFactor", 2},
          {"Stretch", true},
          {"AutoSize", false},
          {"QuickView", true}},
         {{"SetDisplayInformation", {i16(1), i16(32), i16(16)}},
          {"DispWidth", {}, i16(32)},
          {"DispHeight", {}, i16(16)},
          {"DispType", {}, i16(1)},
          {"MMTotalFrames", {}, i16(0)},
          {"MMIsPlaying", {}, false},
          {"EffectDelay", {5}},
          {"GrainWidth", {2}}},
         {"MouseDown", "Click"}},
        {"nyxMarquee4.nyxMarqueeControl",
         "3208beeb-4e3b-49b8-bea4-f77e182732f2",
         {{"BackColor", u32(0x000000)},
          {"ForeColor", u32(0x00FF00)},
          {"Enabled", false},
          {"Enabled", true},
          {"Font", font},
          {"BorderStyle", i16(1)},
          {"ToolTipText", text("tip")},
          {"TextToScroll", text("Hello")},
          {"ScrollFromLeft", true},
          {"DoLoop", false},
          {"Appearance", 1},
          {"AutoHeight", false},
          {"Speed", 50},
          {"TextMovementInterval", 2},
          {"AutoWidth", true},
          {"ColoredText", {}},
          {"CustomFont", {}},
          {"FontNum", i16(1)},
          {"Magnification", i16(2)}},
         {{"Reset", {}, false}, {"Refresh", {}}, {"UseNewFont", {false}}},
         {"Click", "DblClick", "KeyDown", "KeyPress", "KeyUp", "MouseDown", "MouseMove", "MouseUp",
          "DoneScrolling"}},
        {"nyxLantronixControls2.nyxLANBoxFinder2",
         "926196c5-863b-4cd6-8f00-f4cd9028848a",
         {{"MyBaseAddress", {}},
          {"ConnectTimeout", 250.0f},
          {"UseMyInterface", false},
          {"Searching", {}, false}},
         {{"ResetInformation", {}}, {"CancelSearch", {false}}},
         {"FoundMSS485", "CurrentIP", "SearchFinished"}},
        {"VornexEventLogger.EventLogger",
         "e82e63fa-5431-11d5-b7dc-0000b49145e2",
         {{"Enabled", false},
          {"FileName", logFile()},
          {"MaxLength", 128.0},
          {"ListCount", {}},
          {"ListIndex", {}}},
         {{"EventLog", {text("started")}, true}, {"ReadLog", {}, true}},
         {"NewLog"}},
        {"nyxLumicueClasses4.FrameInfoClass",
         nullptr,
         {{"TotalFrames", i16(3)},
          {"CurrentFrame", i16(2)},
          {"FrameName", text("second")},
          {"DelayTime", 1500.0},
          {"PrefixCode", i16(5)},
          {"SuffixCode", i16(5)},
          {"FrameType", 2},
          {"CurrentLineNumber", i16(1)},
          {"CurrentLineText", text("hello")},
          {"Blinking", true},
          {"LineFontSize", i16(1)},
          {"PlayFileHasChanged", true},
          {"IsLegacy", {}, false}},
         {{"HowManyUsedFramesAreThere", {}, i16(1)},
          {"HowManyTextFramesAreThere", {}, i16(1)},
          {"InsertFrame", {}},
          {"TotalFrames", {}, i16(4)}},
         {}},
        {"nyxDTCon4.nyxDispTrans",
         nullptr,
         {{"ShowTransmission", true},
          {"RetryCount", 3},
          {"TransmitTimeOut", 2000},
          {"DestinationNode", i16(5)},
          {"UseNewBccMethod", {}, false},
          {"LastErrorMessage", {}}},
         {{"WasLastTransmitionGood", {}}, {"LookupDispCommandCode", {i16(1)}}, {"BufferSize", {}}},
         {"FirmwareStatus", "PacketSent", "FileTransferStatus", "Status", "Message"}},
    };
}

// Values are compared as text, so a short written as 2 matches an int read as 2. A bool gives
// "true" or "false" and does not match 1 or 0, so a row must use a bool where the property reads
// as one.
std::string show(const QVariant& v) { return v.toString().toStdString(); }

// Holds no state of its own; the row comes in as the parameter, and each row runs as a separate
// test with a fresh object.
class ByProgId : public ::testing::TestWithParam<Component> {};

// Takes one row through creation, properties, methods and events. A failed creation, write, read
// or call ends the row, since later entries build on it, while a wrong value is only recorded and
// the row goes on.
TEST_P(ByProgId, CreatesReadsWritesAndCalls) {
    const Component& c = GetParam();
    QString error;
    // The test owns the object, which is destroyed with everything the row did to it when the test
    // ends.
    std::unique_ptr<QObject> object = CreateObject(QString::fromLatin1(c.progId), &error);
    ASSERT_TRUE(object) << error.toStdString();
    // Both names must lead to the same class. The second object serves only for this comparison of
    // class names and is gone before the steps begin.
    if (c.classId) {
        std::unique_ptr<QObject> byId = CreateObject(QString::fromLatin1(c.classId), &error);
        ASSERT_TRUE(byId) << error.toStdString();
        EXPECT_STREQ(byId->metaObject()->className(), object->metaObject()->className());
    }
    // Each step writes first and reads afterwards, so the read shows what the control made of the
    // value, not just that the write was accepted.
    for (const Step& s : c.steps) {
        const auto name = QString::fromLatin1(s.name);
        if (s.write.isValid()) {
            DispResult w = LetProperty(object.get(), name, s.write);
            ASSERT_TRUE(w.ok()) << s.name << ": " << w.error.toStdString();
        }
        // The read happens even when nothing is expected of the value; for a step such as Picture,
        // a read that succeeds is the whole check.
        DispResult r = GetProperty(object.get(), name.toLower());
        ASSERT_TRUE(r.ok()) << s.name << ": " << r.error.toStdString();
        // An expected value wins over the written one. The step writing "EL" to SelText expects an
        // empty string, which is still a valid variant and so is compared; a step with neither
        // value leaves `want` invalid and skips the comparison.
        const QVariant want = s.expect.isValid() ? s.expect : s.write;
        if (want.isValid()) {
            EXPECT_EQ(show(r.value), show(want)) << s.name;
        }
    }
    for (const Call& call : c.calls) {
        // The row is const, so the call gets a copy of the arguments and the table stays as it was
        // written.
        QVariantList args = call.args;
        DispResult r = CallByName(object.get(), QString::fromLatin1(call.name).toUpper(), args);
        ASSERT_TRUE(r.ok()) << call.name << ": " << r.error.toStdString();
        // Without an expected result it is enough that the method was found and ran.
        if (call.expect.isValid()) {
            EXPECT_EQ(show(r.value), show(call.expect)) << call.name;
        }
    }
    // A missing event does not stop the loop, so one run names all the events a control lacks.
    for (const char* e : c.events) EXPECT_TRUE(HasEvent(object.get(), QString::fromLatin1(e))) << e;
}

// Turns each row into a test of its own. The last argument names it, and the names must differ
// from one another, so a ProgID may appear in the table only once.
INSTANTIATE_TEST_SUITE_P(Components, ByProgId, ::testing::ValuesIn(components()),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "kvPicture.kvDispPic" becomes "kvPicture_kvDispPic".
                             std::string n = info.param.progId;
                             for (char& ch : n)
                                 if (ch == '.') ch = '_';
                             return n;
                         });

// A host that knows the text entry only by ProgID sees its key events and
// swallows a key by setting the by-reference argument.
TEST(EventsByName, TheTextEntrysKeyEventsTakeTheHostsAnswer) {
    auto object = CreateObject(QStringLiteral("nyxTextEntryControls4.nyxTextEntry"));
    ASSERT_TRUE(object);
    // Only a view of the same object for the widget calls below; `object` stays the owner.
    auto* widget = qobject_cast<QWidget*>(object.get());
    ASSERT_TRUE(widget);
    ASSERT_TRUE(LetProperty(widget, u"DisplayWidth", 80).ok());
    widget->show();
    widget->setFocus();
    QVariantList keys;
    // The key is recorded before it is changed, so a swallowed 'z' is still counted. The event is
    // bound under a lower-case name and the next one under an upper-case name, so event lookup has
    // to ignore case as well.
    auto press = BindEvent(widget, u"keypress", [&](QVariantList& args) {
        keys << args[0];
        if (args[0].toInt() == 'z') args[0] = 0;  // KeyAscii by reference
    });
    auto down = BindEvent(widget, u"KEYDOWN", [](QVariantList& args) {
        if (args[0].toInt() == 37) args[0] = 0;  // KeyCode (virtual key Left) by reference
    });
    // Without both bindings the counts and texts below would say nothing about the host's answer.
    ASSERT_TRUE(press && down);
    QTest::keyClicks(widget, "azb");
    // Three presses reach the host, the swallowed one included.
    EXPECT_EQ(keys.size(), 3);
    // The 'z' was set to 0 in the handler and so must not arrive in the text.
    EXPECT_EQ(GetProperty(widget, u"Text").value.toString(), "ab");
    QTest::keyClick(widget, Qt::Key_Left);  // cancelled: the caret stays at the end
    // After "ab" the end is position 2; a Left key that got through would have moved the caret to
    // 1.
    EXPECT_EQ(GetProperty(widget, u"SelStart").value.toInt(), 2);
}

TEST(EventsByName, TheLoggerAndTheAddressFieldRaiseTheirs) {
    auto logger = CreateObject(QStringLiteral("VornexEventLogger.EventLogger"));
    auto box = CreateObject(QStringLiteral("nyxInternetSuite.nyxIPBox"));
    ASSERT_TRUE(logger && box);
    // Set before anything is logged, so that the entry goes to the temporary file.
    ASSERT_TRUE(LetProperty(logger.get(), u"FileName", logFile()).ok());
    QString logged;
    // value(0) gives an invalid variant when the event brings no argument, so the test then fails
    // on an empty text instead of reading past the list.
    auto newLog = BindEvent(logger.get(), u"newlog",
                            [&](QVariantList& args) { logged = args.value(0).toString(); });
    int changes = 0;
    auto fqdn = BindEvent(box.get(), u"FQDNChanged", [&](QVariantList&) { ++changes; });
    ASSERT_TRUE(newLog && fqdn);
    // The accented letter checks that text outside ASCII comes through the call and the event
    // unchanged.
    QVariantList event{QStringLiteral("Caf\u00e9 opened")};
    ASSERT_TRUE(CallByName(logger.get(), u"EventLog", event).ok());
    // The logger puts something of its own ahead of the message, so only the end is compared,
    // together with the space that separates the two.
    EXPECT_TRUE(logged.endsWith(QStringLiteral(" Caf\u00e9 opened"))) << logged.toStdString();
    QVariantList host{QStringLiteral("display.example")};
    ASSERT_TRUE(CallByName(box.get(), u"SetIPAddress", host).ok());
    // One new address must raise the event exactly once; neither silence nor a repeat passes.
    EXPECT_EQ(changes, 1);
}

// The preview plays a playfile it was handed by name; both were created by
// ProgID, and the frames it plays are reported by name.
TEST(PlayfileByName, ThePreviewPlaysAPlayfileHandedToFileNameObject) {
    auto preview = CreateObject(QStringLiteral("kvPreview4_2.kvPreviewControl"));
    auto playfile = CreateObject(QStringLiteral("nyxLumicueClasses4.FrameInfoClass"));
    ASSERT_TRUE(preview && playfile);
    // The frames have to exist before CurrentFrame can select them.
    ASSERT_TRUE(LetProperty(playfile.get(), u"TotalFrames", i16(3)).ok());
    // Frames count from 1. CurrentFrame chooses the frame that the writes after it go to, so it
    // has to come first in each round.
    for (int f = 1; f <= 3; ++f) {
        ASSERT_TRUE(LetProperty(playfile.get(), u"CurrentFrame", i16(f)).ok());
        ASSERT_TRUE(LetProperty(playfile.get(), u"FrameType", 2).ok());
        ASSERT_TRUE(LetProperty(playfile.get(), u"DelayTime", 10.0).ok());
        ASSERT_TRUE(
            LetProperty(playfile.get(), u"CurrentLineText", QStringLiteral("F%1").arg(f)).ok());
    }
    ASSERT_TRUE(
        LetProperty(preview.get(), u"FileNameObject", QVariant::fromValue(playfile.get())).ok());
    // The same pointer must come back: the preview refers to the playfile it was handed and not to
    // a copy.
    EXPECT_EQ(GetProperty(preview.get(), u"FileNameObject").value.value<QObject*>(),
              playfile.get());
    ASSERT_TRUE(LetProperty(preview.get(), u"PreviewSpeed", 5).ok());  // the fastest
    std::vector<int> frames;
    // Bound before Play, or the first frames would be missed.
    auto playing = BindEvent(preview.get(), u"PlayingFrame",
                             [&](QVariantList& args) { frames.push_back(args[0].toInt()); });
    ASSERT_TRUE(playing);
    DispResult r = CallByName(preview.get(), u"Play");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Checked straight after the call, with no event loop run in between, so Play must have
    // reported the three frames in order by the time it returns.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
    // Something that is no playfile is refused.
    QObject other;
    // A plain QObject travels in the variant just as the playfile did, so the preview has to look
    // at the object itself to refuse it.
    EXPECT_FALSE(LetProperty(preview.get(), u"FileNameObject", QVariant::fromValue(&other)).ok());
}

}  // namespace
