/*
 * Tests binding handlers to a QObject's signals by name, and reaching its properties and methods
 * by name. The test object emits signals with reference parameters and returns what those hold
 * after the emit, so a test can compare what a handler wrote with what the emitter got back. Texts
 * are Windows-1252 bytes in std::string on the object's side and QString on the caller's side.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>
#include <string>

#include "platform/com/Dispatch.h"
#include "platform/com/Events.h"

namespace {

using namespace lumi::com;

// The getter and setter are overloads of one name, so READ and WRITE name the same function.
// Q_OBJECT in a .cpp file needs the generated moc file included at the end.
class Source : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::string Caption READ Caption WRITE Caption)

  public:
    std::string Caption() const { return caption_; }
    void Caption(const std::string& c) { caption_ = c; }
    Q_INVOKABLE std::string Echo(const std::string& s, std::string& back) {
        back = s + "!";
        return caption_ + s;
    }

    // What the control does after raising its events.
    bool unloadQuery() {
        bool cancel = false;
        // The local goes out by reference, so it stays false unless a handler changes it during
        // the emit.
        emit QueryUnload(cancel);
        return cancel;
    }
    std::pair<int16_t, std::string> keyAndText() {
        int16_t key = 65;
        std::string text = "caf\xe9";  // Windows-1252 e acute
        emit KeyPress(key, text, 3);
        return {key, text};
    }

  signals:
    void QueryUnload(bool& Cancel);
    void KeyPress(int16_t& KeyAscii, std::string& Text, int Count);
    void Done();

  private:
    std::string caption_;
};

TEST(Events, AHandlerBoundByNameSeesArgumentsAndWritesBackByReference) {
    Source s;
    QVariantList seen;
    auto binding = BindEvent(&s, u"keypress", [&](QVariantList& args) {
        seen = args;
        // A plain int goes in where the signal has an int16_t, so the write back has to convert
        // it.
        args[0] = 0;                             // the key is swallowed
        args[1] = QStringLiteral("na\u00efve");  // a text comes back converted
        args[2] = 99;                            // by value: not written back
    });
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->eventName(), "KeyPress");
    auto [key, text] = s.keyAndText();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].toInt(), 65);
    EXPECT_EQ(seen[1].metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(seen[1].toString(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(seen[2].toInt(), 3);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(text, "na\xefve");
}

TEST(Events, ACancelSetByTheHandlerReachesTheSource) {
    Source s;
    EXPECT_FALSE(s.unloadQuery());
    auto binding = BindEvent(&s, u"QUERYUNLOAD", [](QVariantList& args) { args[0] = true; });
    ASSERT_TRUE(binding);
    EXPECT_TRUE(s.unloadQuery());
    binding.reset();  // disconnects
    EXPECT_FALSE(s.unloadQuery());
}

TEST(Events, UnknownEventsAndThrowingHandlers) {
    Source s;
    QString error;
    EXPECT_FALSE(BindEvent(
        &s, u"Echo", [](QVariantList&) {}, &error));  // a method, no event
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(BindEvent(nullptr, u"Done", [](QVariantList&) {}));
    EXPECT_TRUE(HasEvent(&s, u"done"));
    EXPECT_FALSE(HasEvent(&s, u"destroyed"));  // QObject's own are not events
    auto binding = BindEvent(&s, u"QueryUnload", [](QVariantList& args) {
        // Set before the throw, so the check below shows that the change is dropped, not that it
        // was never made.
        args[0] = true;
        throw std::runtime_error("handler");
    });
    ASSERT_TRUE(binding);
    EXPECT_FALSE(s.unloadQuery());  // nothing written back after a failure
}

TEST(Events, ABindingOutlivesItsSource) {
    auto s = std::make_unique<Source>();
    auto binding = BindEvent(s.get(), u"Done", [](QVariantList&) {});
    ASSERT_TRUE(binding);
    s.reset();
    EXPECT_FALSE(binding->connected());
}

TEST(Dispatch, SystemTextsCrossAsQString) {
    Source s;
    ASSERT_TRUE(LetProperty(&s, u"caption", QStringLiteral("\u00c9t\u00e9 ")).ok());
    // Four characters become four bytes, 0xC9 and 0xE9 for the accented ones, and the trailing
    // blank stays.
    EXPECT_EQ(s.Caption(), "\xc9t\xe9 ");
    DispResult r = GetProperty(&s, u"Caption");
    EXPECT_EQ(r.value.metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(r.value.toString(), QStringLiteral("\u00c9t\u00e9 "));
    // The empty second text makes room for Echo's reference parameter: it comes back as x! while
    // the return value is the caption followed by x.
    QVariantList args{QStringLiteral("x"), QString()};
    r = CallByName(&s, u"echo", args);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.value.toString(), QStringLiteral("\u00c9t\u00e9 x"));
    EXPECT_EQ(args[1].metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(args[1].toString(), "x!");
}

}  // namespace

#include "EventsTest.moc"
