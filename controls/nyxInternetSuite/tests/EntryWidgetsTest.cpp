// The entry fields as widgets: typing, focus, clamping and saved properties.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "controls/nyxInternetSuite/nyxIPBox.h"
#include "controls/nyxInternetSuite/nyxPhoneNumber.h"
#include "controls/nyxInternetSuite/nyxSimplePhone.h"
#include "controls/nyxInternetSuite/nyxTAPIPNumber.h"
#include "controls/nyxInternetSuite/nyxTimeAdjust.h"
#include "platform/qt/QtText.h"
#include "tests/support/Screenshot.h"

namespace lumi {
namespace {

// Types a key sequence into whichever widget has the focus at each key.
// Tokens: {L} {R} {BS} {DEL} {HOME} {END} {TAB}, and the paste key {+INS}
// (Shift+Insert; Ctrl+V is a typed character the number fields drop); every
// other character is typed.
void typeKeys(const std::string& keys) {
    struct Named {
        const char* token;
        Qt::Key key;
        // The entries that name no modifier rely on this default.
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    static const Named named[] = {
        {"{L}", Qt::Key_Left},       {"{R}", Qt::Key_Right},
        {"{BS}", Qt::Key_Backspace}, {"{DEL}", Qt::Key_Delete},
        {"{HOME}", Qt::Key_Home},    {"{END}", Qt::Key_End},
        {"{TAB}", Qt::Key_Tab},      {"{+INS}", Qt::Key_Insert, Qt::ShiftModifier}};
    // The step is taken in the body, because a token uses up several characters of the string and
    // a typed character just one.
    for (size_t i = 0; i < keys.size();) {
        // Looked up again for each key, since the key before may have moved the focus to another
        // field.
        QWidget* target = QApplication::focusWidget();
        // A fatal assertion in a helper leaves the helper alone: typing stops here, and the
        // calling test goes on to its own checks.
        ASSERT_NE(target, nullptr) << "no focus at key " << i;
        bool done = false;
        for (const auto& [token, key, modifiers] : named) {
            const std::string t = token;
            if (keys.compare(i, t.size(), t) == 0) {
                QTest::keyClick(target, key, modifiers);
                i += t.size();
                done = true;
                break;
            }
        }
        // No token starts at this position, so the character itself is typed; a brace that opens
        // no known token is typed too.
        if (!done) QTest::keyClick(target, keys[i++]);
    }
}

QString focusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString("<none>");
}

// Finds a descendant by its object name. A missing one is reported under that name and returned as
// null, so a caller that uses the result at once needs a name that exists in the control.
template <class T>
T* field(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// A window holding one control, shown and active so that focus moves.
template <class Control>
struct Host {
    QWidget window;
    // Owned by the window through Qt's parent link and deleted along with it, so it must not be
    // deleted here.
    Control* control;
    Host() {
        control = new Control(&window);
        control->move(10, 10);
        // Together with the offset of 10 this leaves a margin of 10 pixels on every side.
        window.resize(control->width() + 20, control->height() + 20);
        window.show();
        window.activateWindow();
        // Activation arrives from the window system after the call returns. Without this wait
        // focusWidget() could still be null when the first key is typed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focus(const char* name) {
        auto* f = field<QLineEdit>(control, name);
        f->setFocus(Qt::OtherFocusReason);
        // Confirms the starting point, so that a field that refuses the focus is reported here and
        // not as a puzzling result of the keys typed later.
        EXPECT_EQ(focusName(), name);
    }
    QString text(const char* name) { return field<QLineEdit>(control, name)->text(); }
};

// ---- IP address entry ----

std::string octets(nyxIPBox* box) {
    // Reads the four fields as they are displayed instead of asking GetIPAddress, so tests can
    // tell what is shown from what the control returns.
    std::string s;
    for (int i = 1; i <= 4; ++i) {
        if (i > 1) s += ".";
        s += fromQString(box->findChild<QLineEdit*>(QString("txtIpBox%1").arg(i))->text());
    }
    return s;
}

struct IpSetCase {
    const char* name;
    const char* text;
    // Whether the text must switch the control to its host-name field.
    bool fqdn;
    const char* shown;  // octets in address mode, the host-name field otherwise
    const char* got;    // GetIPAddress afterwards
};

class IpBoxSetTest : public ::testing::TestWithParam<IpSetCase> {};

// The box has no shown window here, so isVisible() would be false for every child.
// isVisibleTo(&box) tells whether a child would show once the box does, which is what the mode
// switch controls.
TEST_P(IpBoxSetTest, SetsModeAndFields) {
    const auto& c = GetParam();
    nyxIPBox box;
    QSignalSpy spy(&box, &nyxIPBox::FQDNChanged);
    box.SetIPAddress(c.text);
    // One signal per call, also when the control was in host-name mode before and stays in it.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(box.ShowFQDN(), c.fqdn);
    if (c.fqdn)
        EXPECT_EQ(box.findChild<QLineEdit*>("txtFQDN")->text(), c.shown);
    else
        EXPECT_EQ(octets(&box), c.shown);
    EXPECT_EQ(box.findChild<QLineEdit*>("txtFQDN")->isVisibleTo(&box), c.fqdn);
    EXPECT_EQ(box.findChild<QLineEdit*>("txtIpBox1")->isVisibleTo(&box), !c.fqdn);
    EXPECT_EQ(box.GetIPAddress(), c.got);
}

// Four numeric parts select address mode, and each octet is then clamped; all other texts are kept
// unchanged as a host name. "1000" is too wide for a field of three digits, yet it must become 255
// by its value and not "100" by being cut.
INSTANTIATE_TEST_SUITE_P(
    Table, IpBoxSetTest,
    ::testing::Values(IpSetCase{"Address", "192.168.0.1", false, "192.168.0.1", "192.168.0.1"},
                      IpSetCase{"Clamped", "10.0.0.300", false, "10.0.0.255", "10.0.0.255"},
                      IpSetCase{"FourDigitsClamped", "1.2.3.1000", false, "1.2.3.255", "1.2.3.255"},
                      IpSetCase{"NegativeClamped", "10.-4.0.1", false, "10.0.0.1", "10.0.0.1"},
                      IpSetCase{"ThreeParts", "10.0.0", true, "10.0.0", "10.0.0"},
                      IpSetCase{"FiveParts", "1.2.3.4.5", true, "1.2.3.4.5", "1.2.3.4.5"},
                      IpSetCase{"EmptyPart", "1..2.3", true, "1..2.3", "1..2.3"},
                      IpSetCase{"Letters", "1.2.3.a", true, "1.2.3.a", "1.2.3.a"},
                      IpSetCase{"Empty", "", true, "", ""},
                      IpSetCase{"HostName", "sign.example.com", true, "sign.example.com",
                                "sign.example.com"}),
    [](const auto& info) { return std::string(info.param.name); });

struct IpTypeCase {
    const char* name;
    const char* start;  // address set first
    int field;          // field focused before typing
    const char* keys;
    const char* octets;
    // Object name of the field that must hold the focus after the last key.
    const char* focus;
};

class IpBoxTypingTest : public ::testing::TestWithParam<IpTypeCase> {};

// Compares both the octets and the focus, since a key may change either one without the other.
TEST_P(IpBoxTypingTest, Types) {
    const auto& c = GetParam();
    Host<nyxIPBox> h;
    h.control->SetIPAddress(c.start);
    h.focus(QString("txtIpBox%1").arg(c.field).toUtf8().constData());
    typeKeys(c.keys);
    EXPECT_EQ(octets(h.control), c.octets);
    EXPECT_EQ(focusName(), c.focus);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IpBoxTypingTest,
    ::testing::Values(
        IpTypeCase{"ClampsTo255AndStays", "0.0.0.0", 1, "300", "255.0.0.0", "txtIpBox1"},
        IpTypeCase{"ThreeDigitsAdvance", "0.0.0.0", 2, "123", "0.123.0.0", "txtIpBox3"},
        IpTypeCase{"LastFieldKeepsFocus", "0.0.0.0", 4, "123", "0.0.0.123", "txtIpBox4"},
        IpTypeCase{"DotAdvances", "0.0.0.0", 1, "1.2", "1.2.0.0", "txtIpBox2"},
        IpTypeCase{"DotInLastField", "1.2.3.4", 4, ".", "1.2.3.4", "txtIpBox4"},
        IpTypeCase{"LettersDropped", "0.0.0.0", 1, "ab-x", "0.0.0.0", "txtIpBox1"},
        IpTypeCase{"ZeroOnZeroAdvances", "0.0.0.0", 1, "0", "0.0.0.0", "txtIpBox2"},
        IpTypeCase{"WholeAddress", "0.0.0.0", 1, "10.0.0.1", "10.0.0.1", "txtIpBox4"},
        IpTypeCase{"DotAfterThreeDigitsStays", "0.0.0.0", 1, "192.168.1.20", "192.168.1.20",
                   "txtIpBox4"},
        IpTypeCase{"DotAfterAutomaticMoveOnlyOnce", "0.0.0.0", 1, "192..7", "192.0.7.0",
                   "txtIpBox3"},
        IpTypeCase{"ZeroFieldsThenDots", "0.0.0.0", 1, "10.0.0.255", "10.0.0.255", "txtIpBox4"},
        IpTypeCase{"Backspace", "192.0.0.0", 1, "{END}{BS}", "19.0.0.0", "txtIpBox1"},
        IpTypeCase{"DeleteAllGivesZero", "192.0.0.0", 1, "{DEL}", "0.0.0.0", "txtIpBox1"},
        IpTypeCase{"LeftGoesBack", "1.2.3.4", 2, "{L}", "1.2.3.4", "txtIpBox1"},
        IpTypeCase{"LeftInFirstStays", "1.2.3.4", 1, "{L}", "1.2.3.4", "txtIpBox1"},
        IpTypeCase{"RightGoesOn", "1.2.3.4", 1, "{R}", "1.2.3.4", "txtIpBox2"},
        IpTypeCase{"RightMidTextStays", "192.2.3.4", 1, "{HOME}{R}", "192.2.3.4", "txtIpBox1"},
        IpTypeCase{"RightInLastStays", "1.2.3.4", 4, "{R}", "1.2.3.4", "txtIpBox4"}),
    [](const auto& info) { return std::string(info.param.name); });

// A pasted text keeps to a field's three digits as typing does: only the
// digits that fit go in, and the usual rules follow (clamp, move on at the
// third digit).
struct IpPasteCase {
    const char* name;
    const char* start;
    int field;
    const char* clipboard;
    // May hold the paste key along with other keys, so that a case can place the cursor first or
    // go on typing afterwards.
    const char* keys;
    const char* address;  // GetIPAddress afterwards
    const char* focus;
};

class IpBoxPasteTest : public ::testing::TestWithParam<IpPasteCase> {};

// The clipboard is shared by the whole application, so each case fills it itself before its keys
// are sent.
TEST_P(IpBoxPasteTest, KeepsTheFieldsWidth) {
    const auto& c = GetParam();
    Host<nyxIPBox> h;
    h.control->SetIPAddress(c.start);
    h.focus(QString("txtIpBox%1").arg(c.field).toUtf8().constData());
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
    typeKeys(c.keys);
    EXPECT_EQ(h.control->GetIPAddress(), c.address);
    EXPECT_EQ(focusName(), c.focus);
}

// Surplus digits are dropped and do not spill into the next field. Behind the "2" there is room
// for two digits of "0789", which gives 207 and moves on. A full field takes nothing and keeps the
// focus. "99999" goes in as 999 and is clamped to 255, which stays put as it does when typed.
INSTANTIATE_TEST_SUITE_P(
    Table, IpBoxPasteTest,
    ::testing::Values(
        IpPasteCase{"AddressIntoTheFirstField", "0.0.0.0", 1, "192.168.1.1", "{+INS}", "192.0.0.0",
                    "txtIpBox2"},
        IpPasteCase{"ShiftInsertIntoTheLastField", "0.0.0.0", 4, "1234", "{+INS}", "0.0.0.123",
                    "txtIpBox4"},
        IpPasteCase{"LongNumberClamped", "0.0.0.0", 1, "99999", "{+INS}", "255.0.0.0", "txtIpBox1"},
        IpPasteCase{"BehindADigit", "1.2.3.4", 2, "0789", "{END}{+INS}", "1.207.3.4", "txtIpBox3"},
        IpPasteCase{"IntoAFullField", "1.123.3.4", 2, "9", "{END}{+INS}", "1.123.3.4", "txtIpBox2"},
        IpPasteCase{"TypingAfterThePaste", "0.0.0.0", 1, "10", "{+INS}7", "107.0.0.0", "txtIpBox2"},
        IpPasteCase{"OnlyDigitsGoIn", "0.0.0.0", 1, " 1a.2", "{+INS}", "12.0.0.0", "txtIpBox1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The selection lets the next key replace the corrected value as a whole. Delete therefore removes
// all of 255, and the empty field turns into a selected "0".
TEST(IpBoxTest, ClampedFieldIsSelected) {
    Host<nyxIPBox> h;
    h.control->SetIPAddress("0.0.0.0");
    h.focus("txtIpBox1");
    typeKeys("300");
    auto* f = field<QLineEdit>(h.control, "txtIpBox1");
    EXPECT_EQ(f->selectedText(), "255");
    typeKeys("{DEL}");
    EXPECT_EQ(f->text(), "0");
    EXPECT_EQ(f->selectedText(), "0");
}

// The click lands at the right edge, where a plain line edit would put the cursor behind the text.
// With the number selected instead, the typed 127 replaces the 0.
TEST(IpBoxTest, AClickOnAFieldSelectsItsNumber) {
    Host<nyxIPBox> h;
    h.control->SetIPAddress("0.0.0.0");
    h.focus("txtIpBox1");
    auto* second = field<QLineEdit>(h.control, "txtIpBox2");
    QTest::mouseClick(second, Qt::LeftButton, {},
                      QPoint(second->width() - 2, second->height() / 2));
    EXPECT_EQ(focusName(), "txtIpBox2");
    EXPECT_EQ(second->selectedText(), "0");
    typeKeys("127");
    EXPECT_EQ(octets(h.control), "0.127.0.0");
}

// "123" has three digits, which would move the focus if typed; setting the address from code must
// leave the user's place alone.
TEST(IpBoxTest, SetIPAddressDoesNotMoveFocus) {
    Host<nyxIPBox> h;
    h.control->SetIPAddress("0.0.0.0");
    h.focus("txtIpBox1");
    h.control->SetIPAddress("123.45.6.7");
    EXPECT_EQ(focusName(), "txtIpBox1");
}

// The periods count from 0, so txtPeriod1 stands between fields 2 and 3. A press near its left
// edge goes to field 2 and one near its right edge to field 3.
TEST(IpBoxTest, SeparatorPressFocusesNeighbour) {
    Host<nyxIPBox> h;
    h.control->SetIPAddress("1.2.3.4");
    auto* sep = field<QLineEdit>(h.control, "txtPeriod1");
    QTest::mouseClick(sep, Qt::LeftButton, {}, QPoint(1, sep->height() / 2));
    EXPECT_EQ(focusName(), "txtIpBox2");
    QTest::mouseClick(sep, Qt::LeftButton, {}, QPoint(sep->width() - 1, sep->height() / 2));
    EXPECT_EQ(focusName(), "txtIpBox3");
}

TEST(IpBoxTest, ShowFQDNCopiesAndRestores) {
    nyxIPBox box;
    box.SetIPAddress("10.0.0.1");
    box.ShowFQDN(true);
    EXPECT_EQ(box.findChild<QLineEdit*>("txtFQDN")->text(), "10.0.0.1");
    box.findChild<QLineEdit*>("txtFQDN")->setText("sign.example.com");
    // Created after the first switch, so it counts the signals of the second one alone.
    QSignalSpy spy(&box, &nyxIPBox::FQDNChanged);
    box.ShowFQDN(false);
    // Switching back emits the signal twice, unlike SetIPAddress, which emits it once.
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(box.ShowFQDN());
    EXPECT_EQ(octets(&box), "10.0.0.1");
    // The host name became the remembered address: an appearance change shows it again.
    box.BackColor(0xC0C0C0);
    EXPECT_TRUE(box.ShowFQDN());
    EXPECT_EQ(box.findChild<QLineEdit*>("txtFQDN")->text(), "sign.example.com");
}

// Text put straight into a field does not become the remembered address. The colour change fills
// the fields again from what SetIPAddress stored, so the 99 is gone.
TEST(IpBoxTest, AppearanceChangeRestoresRememberedAddress) {
    nyxIPBox box;
    box.SetIPAddress("10.1.2.3");
    box.findChild<QLineEdit*>("txtIpBox1")->setText("99");
    box.BackColor(0xFFFF00);
    EXPECT_EQ(octets(&box), "10.1.2.3");
}

TEST(IpBoxTest, NewInstanceShowsEmptyHostName) {
    nyxIPBox box;
    EXPECT_TRUE(box.ShowFQDN());
    EXPECT_EQ(box.GetIPAddress(), "");
}

TEST(IpBoxTest, PropertiesRoundTrip) {
    MemoryPropertyBag empty;
    nyxIPBox fresh;
    fresh.ReadProperties(empty);
    EXPECT_FALSE(fresh.ShowFQDN());
    EXPECT_EQ(fresh.GetIPAddress(), "127.0.0.1");
    MemoryPropertyBag bag;
    fresh.WriteProperties(bag);
    // Values equal to their defaults are not stored, so the default used for writing a property
    // has to match the one used for reading it.
    EXPECT_TRUE(bag.values().empty());

    // From here each property set differs from its default, so it must reach the bag and come back
    // in the second box.
    fresh.SetIPAddress("sign.example.com");
    fresh.ForeColor(0x0000FF);
    fresh.BorderStyle(false);
    fresh.Enabled(false);
    fresh.WriteProperties(bag);
    nyxIPBox loaded;
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.ShowFQDN());
    EXPECT_EQ(loaded.GetIPAddress(), "sign.example.com");
    EXPECT_EQ(loaded.ForeColor(), 0x0000FFu);
    EXPECT_FALSE(loaded.BorderStyle());
    EXPECT_FALSE(loaded.Enabled());
}

// ---- ten-digit telephone number ----

TEST(PhoneNumberTest, NewInstanceShowsInitialNumber) {
    nyxPhoneNumber p;
    EXPECT_EQ(p.GetPhoneNumber(), "8135551212");
    EXPECT_EQ(p.AreaCode(), 813);
    EXPECT_EQ(p.Prefix(), 555);
    EXPECT_EQ(p.Suffix(), 1212);
    MemoryPropertyBag bag;
    p.WriteProperties(bag);
    // The initial number consists of the stored defaults, so an unchanged control writes nothing.
    EXPECT_TRUE(bag.values().empty());
}

// A short number is padded field by field: "55512" gives 555, 012 and 0000. One digit too many
// prevents padding, and the eleven digits come back as they were set.
TEST(PhoneNumberTest, SetAndGet) {
    nyxPhoneNumber p;
    p.SetPhoneNumber("55512");
    EXPECT_EQ(p.GetPhoneNumber(), "5550120000");
    p.SetPhoneNumber("81355512123");
    EXPECT_EQ(p.GetPhoneNumber(), "81355512123");
}

TEST(PhoneNumberTest, NumberProperties) {
    nyxPhoneNumber p;
    EXPECT_TRUE(p.AreaCode(5));
    EXPECT_EQ(p.findChild<QLineEdit*>("txtAreaCode")->text(), "005");
    EXPECT_EQ(p.AreaCode(), 5);
    QSignalSpy spy(&p, &nyxPhoneNumber::PropertyChanged);
    // The refused value still shows in the field, but the call returns false and no
    // PropertyChanged is sent.
    EXPECT_FALSE(p.AreaCode(1000));
    EXPECT_EQ(p.findChild<QLineEdit*>("txtAreaCode")->text(), "1000");
    EXPECT_EQ(spy.count(), 0);
    p.SetPhoneNumber("8135550012");
    // Suffix() is a number, so the leading zeros of the field's "0012" are not part of it.
    EXPECT_EQ(p.Suffix(), 12);
}

// The suffix gets five digits, "99999", and is not taken over, so Suffix() still answers 1212.
// GetPhoneNumber() returns the digits shown and therefore differs from it.
TEST(PhoneNumberTest, OverflowKeepsRememberedNumberAndFields) {
    nyxPhoneNumber p;
    p.SetPhoneNumber("81355599999");
    EXPECT_EQ(p.Suffix(), 1212);
    EXPECT_EQ(p.GetPhoneNumber(), "81355599999");
}

// The three parts are stored as numbers without leading zeros and padded again when shown: 7
// becomes 007 and 1 becomes 0001. The third argument of WriteProperty is the default.
TEST(PhoneNumberTest, LoadShowsStoredNumbers) {
    MemoryPropertyBag bag;
    bag.WriteProperty("AreaCode", 212, 813);
    bag.WriteProperty("Prefix", 7, 555);
    bag.WriteProperty("Suffix", 1, 1212);
    nyxPhoneNumber p;
    p.ReadProperties(bag);
    EXPECT_EQ(p.GetPhoneNumber(), "2120070001");
    MemoryPropertyBag out;
    p.WriteProperties(out);
    // Saving what was loaded must give the same keys and values again; padding for display must
    // not leak into the stored numbers.
    EXPECT_EQ(out.values(), bag.values());
}

struct PhoneTypeCase {
    const char* name;
    const char* field;
    const char* keys;
    // The digits of all three fields after the keys, read while the last field may still have the
    // focus and be unpadded.
    const char* number;
    const char* focus;
};

class PhoneTypingTest : public ::testing::TestWithParam<PhoneTypeCase> {};

TEST_P(PhoneTypingTest, Types) {
    const auto& c = GetParam();
    Host<nyxPhoneNumber> h;
    h.focus(c.field);
    typeKeys(c.keys);
    EXPECT_EQ(h.control->GetPhoneNumber(), c.number);
    EXPECT_EQ(focusName(), c.focus);
}

// A full area code or prefix moves on, so ten digits typed in a row fill all three fields.
// Deleting one digit of 1212 leaves "212", since padding waits until the field is left. Tab leaves
// it: the typed "12" becomes 0012, and the focus wraps round to the area code. Backspace changes
// nothing here, unlike in the address fields.
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneTypingTest,
    ::testing::Values(
        PhoneTypeCase{"AreaAdvances", "txtAreaCode", "212", "2125551212", "txtPrefix"},
        PhoneTypeCase{"PrefixAdvances", "txtPrefix", "444", "8134441212", "txtSuffix"},
        PhoneTypeCase{"SuffixStays", "txtSuffix", "9876", "8135559876", "txtSuffix"},
        PhoneTypeCase{"AllTen", "txtAreaCode", "2124449876", "2124449876", "txtSuffix"},
        PhoneTypeCase{"LettersDropped", "txtAreaCode", "a(-", "8135551212", "txtAreaCode"},
        PhoneTypeCase{"BackspaceDoesNothing", "txtSuffix", "{END}{BS}", "8135551212", "txtSuffix"},
        PhoneTypeCase{"DeleteRemoves", "txtSuffix", "{HOME}{DEL}", "813555212", "txtSuffix"},
        PhoneTypeCase{"RightAdvances", "txtAreaCode", "{R}", "8135551212", "txtPrefix"},
        PhoneTypeCase{"LeftGoesBack", "txtSuffix", "{L}", "8135551212", "txtPrefix"},
        PhoneTypeCase{"LeftInAreaStays", "txtAreaCode", "{L}", "8135551212", "txtAreaCode"},
        PhoneTypeCase{"LeavingPads", "txtSuffix", "12{TAB}", "8135550012", "txtAreaCode"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PhonePasteCase {
    const char* name;
    const char* field;
    const char* clipboard;
    const char* keys;
    const char* number;
    const char* focus;
};

class PhonePasteTest : public ::testing::TestWithParam<PhonePasteCase> {};

TEST_P(PhonePasteTest, KeepsTheFieldsWidth) {
    const auto& c = GetParam();
    Host<nyxPhoneNumber> h;
    h.focus(c.field);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
    typeKeys(c.keys);
    EXPECT_EQ(h.control->GetPhoneNumber(), c.number);
    EXPECT_EQ(focusName(), c.focus);
}

// Characters other than digits are skipped before the width is applied, so "(212) 555" gives the
// area code 212. The digits left over do not go on into the prefix: ten pasted digits still leave
// 555 there. Behind a full suffix nothing fits.
INSTANTIATE_TEST_SUITE_P(
    Table, PhonePasteTest,
    ::testing::Values(PhonePasteCase{"TenDigitsIntoTheAreaCode", "txtAreaCode", "9998887777",
                                     "{+INS}", "9995551212", "txtPrefix"},
                      PhonePasteCase{"ShiftInsertIntoThePrefix", "txtPrefix", "12345", "{+INS}",
                                     "8131231212", "txtSuffix"},
                      PhonePasteCase{"SuffixKeepsFour", "txtSuffix", "123456", "{+INS}",
                                     "8135551234", "txtSuffix"},
                      PhonePasteCase{"BehindTheSuffix", "txtSuffix", "99", "{END}{+INS}",
                                     "8135551212", "txtSuffix"},
                      PhonePasteCase{"FormattedNumber", "txtAreaCode", "(212) 555", "{+INS}",
                                     "2125551212", "txtPrefix"}),
    [](const auto& info) { return std::string(info.param.name); });

// The dash has a neighbour on each side, and the half that is pressed chooses between them. The
// opening parenthesis has the area code alone, which a press at its right edge reaches.
TEST(PhoneNumberTest, SeparatorPresses) {
    Host<nyxPhoneNumber> h;
    auto* dash = field<QLineEdit>(h.control, "txtDash");
    QTest::mouseClick(dash, Qt::LeftButton, {}, QPoint(dash->width() - 1, dash->height() / 2));
    EXPECT_EQ(focusName(), "txtSuffix");
    QTest::mouseClick(dash, Qt::LeftButton, {}, QPoint(1, dash->height() / 2));
    EXPECT_EQ(focusName(), "txtPrefix");
    auto* open = field<QLineEdit>(h.control, "txtP0");
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(open->width() - 1, open->height() / 2));
    EXPECT_EQ(focusName(), "txtAreaCode");
}

// ---- simple telephone entry ----

TEST(SimplePhoneTest, DefaultsAndStoredNumber) {
    nyxSimplePhone fresh;
    EXPECT_EQ(fresh.GetPhoneNumber(), "555-1010");
    MemoryPropertyBag bag;
    fresh.WriteProperties(bag);
    // The initial number is not the default used on loading, so it has to be stored. If it were
    // left out, a reloaded control would show 555-1212 instead.
    EXPECT_EQ(bag.ReadProperty("PhoneNumber", "").toString(), "555-1010");
    nyxSimplePhone loaded;
    loaded.ReadProperties(MemoryPropertyBag());
    EXPECT_EQ(loaded.GetPhoneNumber(), "555-1212");
    // A number set from code is taken as it is; the filter on dialling characters applies to typed
    // keys.
    loaded.SetPhoneNumber("call me, 9 AM");
    EXPECT_EQ(loaded.PhoneNumber(), "call me, 9 AM");
}

struct SimpleTypeCase {
    const char* name;
    const char* keys;
    const char* text;
};

class SimplePhoneTypingTest : public ::testing::TestWithParam<SimpleTypeCase> {};

TEST_P(SimplePhoneTypingTest, Filters) {
    Host<nyxSimplePhone> h;
    // Emptied first, so that the expected text comes from the typed keys alone.
    h.control->SetPhoneNumber("");
    h.focus("txtSimpleNum");
    typeKeys(GetParam().keys);
    EXPECT_EQ(h.control->GetPhoneNumber(), GetParam().text);
}

// Digits and the characters - # , * get through, and the rest are dropped one by one without
// ending the entry: "(a +)x5" leaves "5". Backspace works in this field, and 22 digits go in
// without being cut.
INSTANTIATE_TEST_SUITE_P(Table, SimplePhoneTypingTest,
                         ::testing::Values(SimpleTypeCase{"DialChars", "9,*70#1-2", "9,*70#1-2"},
                                           SimpleTypeCase{"Dropped", "(a +)x5", "5"},
                                           SimpleTypeCase{"Backspace", "123{BS}", "12"},
                                           SimpleTypeCase{"NoLimit", "1234567890123456789012",
                                                          "1234567890123456789012"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- dialling number ----

TEST(TapiNumberTest, InitialAndCanonical) {
    nyxTAPIPNumber t;
    EXPECT_EQ(t.GetTapiPhoneNumber(), "+1 (813) 555-1212");
    t.SetTAPIPhoneNumber("+49 (30) 1234567");
    EXPECT_EQ(t.GetTapiPhoneNumber(), "+49 (30) 1234567");
    // Without a country code the text goes whole into the number field, and the area field is
    // emptied. Formatting then returns the number alone, without plus or parentheses.
    t.SetTAPIPhoneNumber("5551010");
    EXPECT_EQ(t.GetTapiPhoneNumber(), "5551010");
    EXPECT_EQ(t.findChild<QLineEdit*>("txtAreaCode")->text(), "");
}

struct TapiTypeCase {
    const char* name;
    const char* field;
    const char* keys;
    const char* text;
};

class TapiTypingTest : public ::testing::TestWithParam<TapiTypeCase> {};

// Country, area and number are emptied and the tested field cleared before it gets the focus, so
// no old digits use up its length limit.
TEST_P(TapiTypingTest, Filters) {
    const auto& c = GetParam();
    Host<nyxTAPIPNumber> h;
    h.control->SetTAPIPhoneNumber("");
    field<QLineEdit>(h.control, c.field)->clear();
    h.focus(c.field);
    typeKeys(c.keys);
    EXPECT_EQ(h.text(c.field), c.text);
}

// Typing stops at the same lengths at which tapiParse cuts, three for the country and twelve for
// the number. Of the fourteen digits typed into the number field the last two are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, TapiTypingTest,
    ::testing::Values(TapiTypeCase{"Accepted", "txtPhoneNumber", "*#,-9", "*#,-9"},
                      TapiTypeCase{"Dropped", "txtPhoneNumber", "a (+)", ""},
                      TapiTypeCase{"CountryLimit", "txtCountryCode", "12345", "123"},
                      TapiTypeCase{"NumberLimit", "txtPhoneNumber", "12345678901234",
                                   "123456789012"},
                      TapiTypeCase{"Backspace", "txtAreaCode", "81{BS}", "8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TapiNumberTest, LocationsFromSource) {
    // The source is static and shared by every control of this class, and it is used while a
    // control is being created.
    nyxTAPIPNumber::setLocationSource([] {
        return std::vector<std::string>{"Office", "Home", "Home"};
    });
    nyxTAPIPNumber t;
    // Taken away as soon as the control exists, so that the control created later in this test and
    // those of other tests get no locations. The control t keeps the names it has read.
    nyxTAPIPNumber::setLocationSource(nullptr);
    EXPECT_EQ(t.Location(), "Office");
    t.Location("Home");
    // "Home" is listed at positions 1 and 2, and the first match is chosen.
    EXPECT_EQ(t.findChild<QComboBox*>("cmbLocation")->currentIndex(), 1);
    t.Location("home");
    // An empty name does not clear the selection.
    t.Location("");
    EXPECT_EQ(t.Location(), "Home");
    nyxTAPIPNumber none;
    EXPECT_EQ(none.Location(), "");
    // With an empty list there is nothing to select, and the unknown name is not added to it.
    none.Location("Office");
    EXPECT_EQ(none.Location(), "");
}

// Here the columns start 500 apart from the offset 10 onwards. The first two are 300 wide, which
// leaves gaps of 200, and the last takes the remaining 800 and ends at 1810, the offset plus the
// full width.
TEST(TapiNumberTest, Columns) {
    auto c = nyxTAPIPNumber::columnsFor(1800, 10);
    EXPECT_EQ(c.left[0], 10);
    EXPECT_EQ(c.left[1], 510);
    EXPECT_EQ(c.left[2], 1010);
    EXPECT_EQ(c.width[0], 300);
    EXPECT_EQ(c.width[1], 300);
    EXPECT_EQ(c.width[2], 800);
}

TEST(TapiNumberTest, PropertiesOneDefaultPerKey) {
    nyxTAPIPNumber t;
    MemoryPropertyBag bag;
    t.WriteProperties(bag);
    nyxTAPIPNumber loaded;
    loaded.ReadProperties(bag);
    MemoryPropertyBag again;
    loaded.WriteProperties(again);
    // Writing, loading and writing again must not change the bag. A key read with one default and
    // written with another would show up here as a difference.
    EXPECT_EQ(bag.values(), again.values());
    loaded.LabelSpacing(2);
    loaded.TextColor(0x00FF00);
    // Goes into a bag that already holds the first set of values, so the new ones have to replace
    // the old under the same keys.
    loaded.WriteProperties(again);
    nyxTAPIPNumber third;
    third.ReadProperties(again);
    EXPECT_EQ(third.LabelSpacing(), 2);
    EXPECT_EQ(third.TextColor(), 0x00FF00u);
}

// ---- time entry ----

struct TimeCase {
    const char* name;
    // Set on the control before the time is given.
    bool military, showSecond;
    const char* in;
    const char* out;
};

class TimeAdjustTest : public ::testing::TestWithParam<TimeCase> {};

// The input is read on either clock, whatever the control's mode, and the output follows the mode:
// "2:05 PM" comes back as 14:05 in military mode. A hidden second does not appear in the result.
TEST_P(TimeAdjustTest, RoundTrips) {
    const auto& c = GetParam();
    nyxTimeAdjust t;
    t.MilitaryTime(c.military);
    t.ShowSecond(c.showSecond);
    ASSERT_TRUE(t.Time(c.in));
    EXPECT_EQ(t.Time(), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimeAdjustTest,
    ::testing::Values(TimeCase{"TwelveHour", false, false, "14:05:09", "02:05 PM"},
                      TimeCase{"Noon", false, false, "12:30", "12:30 PM"},
                      TimeCase{"HalfPastMidnight", false, false, "00:30", "12:30 AM"},
                      TimeCase{"Military", true, true, "14:05:09", "14:05:09"},
                      TimeCase{"MilitaryFromPm", true, false, "2:05 PM", "14:05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TimeAdjustTest, EmptyAndBadTexts) {
    nyxTimeAdjust t;
    QSignalSpy change(&t, &nyxTimeAdjust::Change);
    // An empty text counts as success although nothing changes, while a text that is no time is
    // refused. Neither may emit Change or touch the initial 03:18 AM.
    EXPECT_TRUE(t.Time(""));
    EXPECT_FALSE(t.Time("tea time"));
    EXPECT_EQ(change.count(), 0);
    EXPECT_EQ(t.Time(), "03:18 AM");
}

TEST(TimeAdjustTest, SpinnerStepsFocusedField) {
    Host<nyxTimeAdjust> h;
    ASSERT_TRUE(h.control->Time("12:59"));
    auto* up = h.control->findChild<QToolButton*>("udClockUp");
    auto* down = h.control->findChild<QToolButton*>("udClockDown");
    // The clicks below use both pointers, so the test has to stop here if either button is
    // missing.
    ASSERT_TRUE(up && down);
    // Created after the time is set, so that it counts the spinner's steps alone.
    QSignalSpy change(h.control, &nyxTimeAdjust::Change);
    QTest::mouseClick(up, Qt::LeftButton);  // the hour is current from creation
    EXPECT_EQ(h.text("txtHour"), "01");
    // The hour went from 12 to 01 and the designator stayed; a step never carries into another
    // field.
    EXPECT_EQ(h.text("txtAMPM"), "PM");
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(h.text("txtHour"), "12");
    h.focus("txtMinute");
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(h.text("txtMinute"), "00");
    h.focus("txtAMPM");
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(h.text("txtAMPM"), "AM");
    // There are two designators, so a second step in the same direction returns to the first.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(h.text("txtAMPM"), "PM");
    // One signal for each of the five clicks.
    EXPECT_EQ(change.count(), 5);
}

TEST(TimeAdjustTest, HiddenSecondStaysCurrent) {
    Host<nyxTimeAdjust> h;
    // The second has to be visible before it can take the focus, and it must take the focus once
    // to become the current field.
    h.control->ShowSecond(true);
    ASSERT_TRUE(h.control->Time("10:10:10"));
    h.focus("txtSecond");
    auto* up = h.control->findChild<QToolButton*>("udClockUp");
    QTest::mouseClick(up, Qt::LeftButton);
    // The click gives the focus to the spinner itself, so the control must remember the last field
    // on its own and cannot ask which one is focused.
    EXPECT_EQ(focusName(), "udClock");
    h.control->ShowSecond(false);
    QTest::mouseClick(up, Qt::LeftButton);
    // Two steps from 10, the second of them made while the field was hidden. Hiding the second
    // does not hand the spinner back to the hour.
    EXPECT_EQ(h.text("txtSecond"), "12");
    EXPECT_EQ(h.control->currentField(), kSecondField);
}

TEST(TimeAdjustTest, KeysAndColons) {
    Host<nyxTimeAdjust> h;
    h.focus("txtHour");
    typeKeys("12a");
    // Digits and letters have no effect in the hour field, which still shows the initial 03.
    EXPECT_EQ(h.text("txtHour"), "03");
    h.focus("txtAMPM");
    typeKeys("p");
    EXPECT_EQ(h.text("txtAMPM"), "PM");
    typeKeys("x");
    EXPECT_EQ(h.text("txtAMPM"), "PM");
    // Either case sets the designator; other letters leave it as it is.
    typeKeys("A");
    EXPECT_EQ(h.text("txtAMPM"), "AM");
    // Colon 0 stands between hour and minute. A press at its right edge goes to the minute and one
    // at its left edge to the hour.
    auto* colon = field<QLineEdit>(h.control, "txtColon0");
    QTest::mouseClick(colon, Qt::LeftButton, {}, QPoint(colon->width() - 1, 2));
    EXPECT_EQ(focusName(), "txtMinute");
    QTest::mouseClick(colon, Qt::LeftButton, {}, QPoint(0, 2));
    EXPECT_EQ(focusName(), "txtHour");
}

TEST(TimeAdjustTest, LayoutUnits) {
    nyxTimeAdjust t;
    t.ShowSecond(true);
    // With the second and the designator shown there are 37 units, so 370 pixels make 10 each. The
    // 13 left over are the spinner's width.
    t.resize(13 + 372, 24);  // panel 372 wide, 370 inside its border: 10 per unit
    // Qt holds back the resize event of a hidden widget until it is shown, so the geometry is read
    // after this call.
    t.show();
    auto* hour = t.findChild<QLineEdit*>("txtHour");
    auto* ampm = t.findChild<QLineEdit*>("txtAMPM");
    EXPECT_EQ(hour->width(), 80);
    EXPECT_EQ(ampm->width(), 100);
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. The fields end at 371:
    // one pixel of border plus 370.
    EXPECT_EQ(ampm->geometry().right() + 1, 371);
    EXPECT_EQ(t.findChild<QWidget*>("udClock")->x(), 372);
}

TEST(TimeAdjustTest, PropertiesRoundTrip) {
    nyxTimeAdjust t;
    MemoryPropertyBag bag;
    t.WriteProperties(bag);
    // The initial state equals the defaults, so nothing is stored, and whatever the bag holds
    // later comes from the changes below.
    EXPECT_TRUE(bag.values().empty());
    t.MilitaryTime(true);
    t.ShowSecond(true);
    t.BackColor(0x00FFFF);
    t.WriteProperties(bag);
    nyxTimeAdjust loaded;
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.MilitaryTime());
    EXPECT_TRUE(loaded.ShowSecond());
    EXPECT_EQ(loaded.BackColor(), 0x00FFFFu);
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// Pictures of every entry field as a user sees it; saved as PNGs when
// LUMI_SCREENSHOT_DIR names a folder.
TEST(EntryScreenshotTest, GrabsEveryControl) {
    // Owns the controls created below with new; they are deleted when the window goes out of
    // scope.
    QWidget window;
    window.resize(360, 300);
    auto* ip = new nyxIPBox(&window);
    ip->setGeometry(10, 10, 150, 22);
    ip->SetIPAddress("192.168.10.254");
    auto* host = new nyxIPBox(&window);
    host->setGeometry(170, 10, 140, 22);
    host->SetIPAddress("sign.example.com");
    auto* phone = new nyxPhoneNumber(&window);
    phone->setGeometry(10, 42, 150, 22);
    auto* simple = new nyxSimplePhone(&window);
    simple->setGeometry(10, 74, 160, 44);
    // Needed just while the next control is created, since the source is shared by the whole
    // class; it is taken away right after so that it does not reach other tests.
    nyxTAPIPNumber::setLocationSource([] { return std::vector<std::string>{"Head Office"}; });
    auto* tapi = new nyxTAPIPNumber(&window);
    nyxTAPIPNumber::setLocationSource(nullptr);
    tapi->setGeometry(10, 128, 340, 84);
    auto* time12 = new nyxTimeAdjust(&window);
    time12->setGeometry(10, 222, 160, 24);
    ASSERT_TRUE(time12->Time("14:05:09"));
    auto* time24 = new nyxTimeAdjust(&window);
    time24->MilitaryTime(true);
    time24->ShowSecond(true);
    time24->setGeometry(180, 222, 160, 24);
    // Both time controls get the same text, so the picture shows 02:05 PM beside 14:05:09.
    ASSERT_TRUE(time24->Time("14:05:09"));
    window.show();
    const QImage shot = window.grab().toImage();
    // The picture is not compared with a stored one. Without a folder, the test shows that the
    // controls can be created, filled and drawn together.
    EXPECT_FALSE(shot.isNull());
    if (!test::screenshotFolder().isEmpty()) {
        EXPECT_TRUE(test::saveScreenshot(shot, "entry-fields"));
    }
}

}  // namespace
}  // namespace lumi
