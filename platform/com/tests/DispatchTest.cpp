/*
 * Exercises calls by name against a small QObject whose members cover the parameter kinds the
 * dispatcher treats differently: values, references, object pointers and QVariants. The tests call
 * Target through CallByName, GetProperty and LetProperty, then look at the result, the argument
 * list and the object's own state. Refused calls run as one parameterized test that compares the
 * returned status.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>

#include "platform/com/Dispatch.h"

namespace {

using lumi::com::CallByName;
using lumi::com::DispStatus;

class Target : public QObject {
    Q_OBJECT
    Q_PROPERTY(int TotalPlugins READ TotalPlugins)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

  public:
    // The property getters are not Q_INVOKABLE, so by name they can be reached only as properties.
    int TotalPlugins() const { return 3; }
    QString Caption() const { return caption_; }
    void setCaption(const QString& c) { caption_ = c; }

    Q_INVOKABLE QString GetMyName() const { return QStringLiteral("nyxTest.nyxTarget"); }
    Q_INVOKABLE QString PluginNames(int iIndex) const {
        return QStringLiteral("name%1").arg(iIndex);
    }
    // Reads one reference and writes the other three, so a single call shows both unchanged and
    // changed arguments coming back.
    Q_INVOKABLE void ExecuteMethod(QString& sMethod, QString& strParam1, QString& strParam2,
                                   bool& bGetStatus) {
        strParam1 = sMethod + ':' + strParam1;
        strParam2 = QStringLiteral("two");
        bGetStatus = true;
    }
    Q_INVOKABLE void Swap(QObject*& first, QObject*& second) { std::swap(first, second); }
    // Takes its object by reference but does not change it; it only records what arrived.
    Q_INVOKABLE void Start(QObject*& bActive) { started = bActive; }
    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE void Fail() { throw std::runtime_error("inside"); }
    Q_INVOKABLE void OnlyTargets(Target* t) { started = t; }
    Q_INVOKABLE QVariant Nothing() const { return {}; }
    Q_INVOKABLE QVariant Wrap(const QVariant& v, QVariant& out) const {
        out = v.toInt() + 1;
        return v;
    }

    // A non-null marker that is never dereferenced. It lets a test tell a null that was passed in
    // from a member that did not run.
    QObject* started = reinterpret_cast<QObject*>(1);

  private:
    QString caption_;
};

TEST(Dispatch, NamesMatchWithoutRegardToCase) {
    Target t;
    auto r = CallByName(&t, u"getmyname");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.toString(), "nyxTest.nyxTarget");
    // No method of this name is invokable, so CallByName falls back on reading the property.
    EXPECT_EQ(CallByName(&t, u"totalplugins").value.toInt(), 3);
    QVariantList args{2};
    EXPECT_EQ(CallByName(&t, u"PLUGINNAMES", args).value.toString(), "name2");
}

TEST(Dispatch, ByReferenceArgumentsComeBack) {
    Target t;
    QVariantList args{QStringLiteral("CleanCMD"), QStringLiteral("text"), QString(), false};
    ASSERT_TRUE(CallByName(&t, u"executemethod", args).ok());
    EXPECT_EQ(args[0].toString(), "CleanCMD");
    // The member joins "CleanCMD", a colon and the incoming "text", so the parameter was both read
    // and written.
    EXPECT_EQ(args[1].toString(), "CleanCMD:text");
    EXPECT_EQ(args[2].toString(), "two");
    EXPECT_TRUE(args[3].toBool());
}

TEST(Dispatch, ObjectsByReferenceComeBackReplaced) {
    Target t;
    QObject a, b;
    // The swap happens in the dispatcher's storage; a and b change places in the list only through
    // the write-back.
    QVariantList args{QVariant::fromValue(&a), QVariant::fromValue(&b)};
    ASSERT_TRUE(CallByName(&t, u"Swap", args).ok());
    EXPECT_EQ(args[0].value<QObject*>(), &b);
    EXPECT_EQ(args[1].value<QObject*>(), &a);
}

TEST(Dispatch, OmittedTrailingArgumentsAreEmpty) {
    Target t;
    // Start has one parameter and gets no argument, so it is chosen as the overload with the
    // fewest extra parameters and receives a null pointer in place of the marker.
    ASSERT_TRUE(CallByName(&t, u"start").ok());
    EXPECT_EQ(t.started, nullptr);
}

TEST(Dispatch, ArgumentsConvert) {
    Target t;
    // The text "2" becomes the int 2 and 5.0 becomes 5, which add up to 7.
    QVariantList args{QStringLiteral("2"), 5.0};
    auto r = CallByName(&t, u"add", args);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.toInt(), 7);
}

// One call that must be refused; name becomes part of the test's name, so it has to be unique and
// free of blanks.
struct Refusal {
    const char* name;
    const char* member;
    QVariantList args;
    DispStatus status;
};

class DispatchRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(DispatchRefusals, ComeBackAsStatus) {
    Target t;
    // Copied because the parameter is const while CallByName needs a list it may write to.
    QVariantList args = GetParam().args;
    auto r = CallByName(&t, QString::fromLatin1(GetParam().member), args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_FALSE(r.error.isEmpty());
}

// GetMyName exists but takes nothing, so one argument gives BadArgCount rather than UnknownName.
// Add and Start are found and fail later, while their arguments are prepared: "abc" is no int and
// 5 is no object.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchRefusals,
    ::testing::Values(
        Refusal{"MissingMember", "ExecuteMethodX", {}, DispStatus::UnknownName},
        Refusal{"TooManyArguments", "GetMyName", {1}, DispStatus::BadArgCount},
        Refusal{"TextForNumber", "Add", {QStringLiteral("abc"), 1}, DispStatus::TypeMismatch},
        Refusal{"NumberForObject", "Start", {5}, DispStatus::TypeMismatch},
        Refusal{"MemberThrows", "Fail", {}, DispStatus::Exception}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatch, ObjectOfTheWrongClassIsRefused) {
    Target t;
    QObject plain;
    QVariantList args{QVariant::fromValue(&plain)};
    EXPECT_EQ(CallByName(&t, u"OnlyTargets", args).status, DispStatus::TypeMismatch);
    Target other;
    // The variant holds a plain QObject* although the object is a Target. It is accepted, so the
    // check goes by the object's actual class and not by the pointer type in the variant.
    QVariantList ok{QVariant::fromValue<QObject*>(&other)};
    EXPECT_TRUE(CallByName(&t, u"OnlyTargets", ok).ok());
    EXPECT_EQ(t.started, &other);
}

TEST(Dispatch, VariantsTravelUnwrapped) {
    Target t;
    // An empty QVariant returned by a member arrives as an invalid value, not as a variant holding
    // an empty variant.
    EXPECT_FALSE(CallByName(&t, u"nothing").value.isValid());
    // Wrap returns its first argument, 41, and leaves 41 + 1 in the second, which starts out
    // invalid and still comes back as 42.
    QVariantList args{41, QVariant()};
    auto r = CallByName(&t, u"wrap", args);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.toInt(), 41);
    EXPECT_EQ(args[1].toInt(), 42);
}

TEST(Dispatch, NullObject) { EXPECT_EQ(CallByName(nullptr, u"x").status, DispStatus::NoObject); }

TEST(Dispatch, PropertiesReadAndWriteByName) {
    Target t;
    ASSERT_TRUE(lumi::com::LetProperty(&t, u"caption", QStringLiteral("Hello")).ok());
    EXPECT_EQ(lumi::com::GetProperty(&t, u"CAPTION").value.toString(), "Hello");
    // The property exists but is read-only and no invokable method takes the value, so the write
    // ends as UnknownName.
    EXPECT_EQ(lumi::com::LetProperty(&t, u"TotalPlugins", 4).status, DispStatus::UnknownName);
    EXPECT_TRUE(lumi::com::HasMember(&t, u"executemethod"));
    EXPECT_FALSE(lumi::com::HasMember(&t, u"absent"));
    // A slot and a property of QObject itself: both are hidden from lookup by name.
    EXPECT_FALSE(lumi::com::HasMember(&t, u"deleteLater"));
    EXPECT_FALSE(lumi::com::HasMember(&t, u"objectName"));
}

}  // namespace

#include "DispatchTest.moc"
