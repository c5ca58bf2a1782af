/*
 * Pins down the platform layer's observable behaviour: name and code checks, Variant conversions,
 * error trapping, atomic saves, waiting and message boxes. Several tests swap process-wide state
 * (the error log file, the clock, the idle hook), which later tests in the same run would inherit,
 * so each of them resets it before it ends. File tests work in temporary folders of their own and
 * look at the disk afterwards as well as at the returned results.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/MessageBox.h"
#include "platform/SharedRoutines.h"
#include "platform/Variant.h"
#include "platform/Wait.h"
#include "tests/support/TestEnvironment.h"

using namespace lumi;

namespace {

// The accepted codes run from 160 to 169, so 159 and 170 probe both borders. -160 shows that the
// sign is not dropped before the comparison.
TEST(SharedRoutines, IsSignRZ4) {
    const std::pair<int16_t, bool> cases[] = {{159, false}, {160, true}, {165, true},  {169, true},
                                              {170, false}, {0, false},  {-160, false}};
    for (auto [code, rz4] : cases) EXPECT_EQ(IsSignRZ4(code), rz4) << code;
}

// Only the last three letters decide, in either case and with no dot needed: "xavi" counts and
// "a.avi.bak" does not. Names shorter than three characters, such as "av", must give 0.
TEST(SharedRoutines, IsMovieFile) {
    const std::pair<const char*, int16_t> cases[] = {
        {"clip.avi", 1}, {"CLIP.AVI", 1}, {"clip.Avi", 1}, {"avi", 1},
        {"pic.bmp", 0},  {"pic.jpg", 0},  {"mov.mpg", 0},  {"a.avi.bak", 0},
        {"av", 0},       {"", 0},         {"xavi", 1},     {"C:\\M\\A.AVI", 1},
    };
    for (auto [name, movie] : cases) EXPECT_EQ(IsMovieFile(name), movie) << name;
}

TEST(Variant, ConvertsAsTheRuntime) {
    Variant empty;
    EXPECT_EQ(empty.toString(), "");
    EXPECT_EQ(empty.toInt32(), 0);
    EXPECT_FALSE(empty.toBool());
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(false).toString(), "False");
    EXPECT_EQ(Variant(3).toString(), "3");
    EXPECT_EQ(Variant(2.5).toInt32(), 2);  // halves to even
    EXPECT_EQ(Variant(3.5).toInt32(), 4);
    EXPECT_EQ(Variant("12").toInt32(), 12);
    EXPECT_TRUE(Variant(-1).toBool());
    // A try block instead of EXPECT_THROW, because the number and text of the error are checked
    // too; ADD_FAILURE covers the path where nothing is thrown.
    try {
        (void)Variant("abc").toInt32();
        ADD_FAILURE() << "no type mismatch";
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrTypeMismatch);
        EXPECT_EQ(e.description(), "Type mismatch");
    }
    EXPECT_THROW((void)Variant(Variant::Bytes{1}).toString(), VbError);
    // 1e12 is beyond the 32-bit limit of 2147483647, so the conversion has to throw and not wrap.
    EXPECT_THROW((void)Variant(1e12).toInt32(), VbError);
    EXPECT_EQ(Variant(Variant::Bytes{1, 2}).bytes().size(), 2u);
}

TEST(ErrorTrap, ReportsAndReturnsTheNeutralResult) {
    auto log = test::makeTempDir("log") / "errors.log";
    ErrorReport::setErrorLogFile(log.string());
    // The second argument is what the caller gets when the body throws. The lambda needs its
    // written return type, since a body that only throws would be deduced as void.
    EXPECT_EQ(trapped("clsThing.Load", -1, []() -> int { throw VbError(kErrFileNotFound); }), -1);
    EXPECT_NE(ErrorReport::lastReport().find("clsThing.Load"), std::string::npos);
    EXPECT_NE(ErrorReport::lastReport().find("53"), std::string::npos);
    // Standard exceptions are trapped like VbError, and the fallback may be of any type the body
    // returns, here a string.
    EXPECT_EQ(trapped("clsThing.Save", std::string("none"),
                      []() -> std::string { throw std::runtime_error("disk"); }),
              "none");
    EXPECT_EQ(trapped("clsThing.Ok", 0, [] { return 7; }), 7);
    // An int is no std::exception, so this passes only if the trap catches everything.
    trappedVoid("clsThing.Void", [] { throw 42; });
    // All three failures must be in the one file, so a later report may not overwrite an earlier
    // one.
    std::string text = test::readBytes(log);
    EXPECT_NE(text.find("clsThing.Load"), std::string::npos);
    EXPECT_NE(text.find("clsThing.Save"), std::string::npos);
    EXPECT_NE(text.find("clsThing.Void"), std::string::npos);
    ErrorReport::setErrorLogFile("");
    EXPECT_EQ(vbErrorText(6), "Overflow");
    EXPECT_EQ(vbErrorText(12345), "Application-defined or object-defined error");
}

TEST(AtomicFile, ReplacesWholeOrNotAtAll) {
    auto dir = test::makeTempDir("atomic");
    auto file = dir / "LumicueLite.ini";
    std::string error;
    ASSERT_TRUE(saveFileAtomically(file, "one", &error)) << error;
    ::chmod(file.c_str(), 0640);
    // The length is given because the text holds a zero byte: 3 + 1 + 5 = 9. Built from the bare
    // literal, the string would end after "two".
    ASSERT_TRUE(saveFileAtomically(file, std::string("two\0bytes", 9), &error)) << error;
    EXPECT_EQ(*loadFile(file), std::string("two\0bytes", 9));
    // The 0640 set between the two saves must survive the second one, so replacing the file has to
    // carry over its mode.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
    EXPECT_EQ(files, 1);  // no temporary file left behind

    // The parent folder does not exist: the save fails instead of creating it, and the message has
    // to name the path.
    EXPECT_FALSE(saveFileAtomically(dir / "missing" / "x.ini", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    std::string why;
    EXPECT_FALSE(loadFile(dir / "nothing.ini", &why));
    EXPECT_FALSE(why.empty());
    // The last argument asks for a private file, readable and writable by its owner alone. A null
    // error pointer is accepted.
    ASSERT_TRUE(saveFileAtomically(dir / "private.reg", "s", nullptr, true));
    EXPECT_EQ(
        std::filesystem::status(dir / "private.reg").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(AtomicFile, SweepsStaleTemporariesOfItsTarget) {
    auto dir = test::makeTempDir("sweep");
    auto file = dir / "Displays.dat";
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    // Left by killed saves: an old one of this target, a fresh one, an old one
    // of another file, and an old one still locked by a save in progress.
    for (const char* name : {".Displays.dat.aB3xYz", ".Displays.dat.fresh1", ".Other.dat.aB3xYz",
                             ".Displays.dat.locked"})
        test::writeBytes(dir / name, "partial");
    // The times are set back after the writing, since a write would renew them. ".fresh1" is left
    // out and keeps its current time.
    for (const char* name : {".Displays.dat.aB3xYz", ".Other.dat.aB3xYz", ".Displays.dat.locked"})
        std::filesystem::last_write_time(dir / name, old);
    int held = ::open((dir / ".Displays.dat.locked").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An flock lock belongs to the open file description, so it also blocks a second open of the
    // file in this same process. The descriptor must stay open until the checks are done, as
    // closing it drops the lock.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(saveFileAtomically(file, "whole"));
    // Only the file that is old, unlocked and named after this target goes; each of the other
    // three fails exactly one of those conditions.
    EXPECT_FALSE(std::filesystem::exists(dir / ".Displays.dat.aB3xYz"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".Displays.dat.fresh1"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".Other.dat.aB3xYz"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".Displays.dat.locked"));
    ::close(held);
}

TEST(Wait, PollsThroughTheSuiteClock) {
    ManualClock manual;
    // The clock and the hook below refer to locals of this test, so both must be unset before it
    // returns.
    setClock(&manual);
    int idle = 0;
    setIdleHook([&] { ++idle; });
    auto start = manual.steadyNow();
    EXPECT_FALSE(waitUntil([] { return false; }, std::chrono::milliseconds(1000),
                           std::chrono::milliseconds(100)));
    EXPECT_EQ(manual.steadyNow() - start, std::chrono::milliseconds(1000));  // no real waiting
    // Ten pauses of 100 ms fill the 1000 ms, and the hook runs once more than there are pauses.
    EXPECT_EQ(idle, 11);
    int polls = 0;
    EXPECT_TRUE(waitUntil([&] { return ++polls == 3; }, std::chrono::seconds(5)));
    EXPECT_EQ(polls, 3);
    waitMilliseconds(250);
    // 1000 from the timed-out wait, 250 from the plain one, and 20 from the two pauses between
    // three polls at the default interval of 10 ms.
    EXPECT_EQ(manual.steadyNow() - start, std::chrono::milliseconds(1270));
    setIdleHook({});
    setClock(nullptr);
}

TEST(MessageBoxes, DefaultAnswersAndScripts) {
    // Icon flags must not disturb the choice of button. The last case asks for a third button
    // where there are only two, and gets the second.
    const std::pair<int, int> defaults[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel + vbDefaultButton2, vbCancel},
        {vbAbortRetryIgnore + vbDefaultButton3, vbIgnore},
        {vbYesNoCancel + vbQuestion, vbYes},
        {vbYesNo + vbDefaultButton2 + vbCritical, vbNo},
        {vbRetryCancel + vbDefaultButton3, vbCancel},
    };
    for (auto [style, answer] : defaults) EXPECT_EQ(defaultMsgBoxAnswer(style), answer) << style;

    ScopedScriptedMessageBoxes boxes;
    // Answers are queued before the calls that use them. Message boxes and input boxes draw on
    // separate queues, so the vbNo is not taken by an InputBox.
    boxes->answer(vbNo);
    boxes->answerInput(std::nullopt);
    boxes->answerInput(std::string("typed"));
    EXPECT_EQ(MsgBox("Delete?", vbYesNo + vbQuestion, "Confirm"), vbNo);
    EXPECT_EQ(MsgBox("Saved."), vbOK);  // queue empty: the default button
    // The queued nullopt plays a cancelled box, which returns an empty text and not the default
    // "x". The default comes back only once the queue is empty, as in the third InputBox.
    EXPECT_EQ(InputBox("Name:", "New", "x"), "");
    EXPECT_EQ(InputBox("Name:", "New", "x"), "typed");
    EXPECT_EQ(InputBox("Name:", "New", "x"), "x");
    // Both kinds of box go into one record in call order: two messages, then three inputs, so
    // index 2 is the first InputBox.
    ASSERT_EQ(boxes->shown().size(), 5u);
    EXPECT_EQ(boxes->shown()[0].prompt, "Delete?");
    EXPECT_EQ(boxes->shown()[0].title, "Confirm");
    EXPECT_EQ(boxes->shown()[1].title, "Lumicue");  // no title: the program's
    EXPECT_TRUE(boxes->shown()[2].input);
}

}  // namespace
