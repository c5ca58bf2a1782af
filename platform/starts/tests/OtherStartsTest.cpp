#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/starts/OtherStarts.h"
#include "tests/support/Eventually.h"
#include "tests/support/TestEnvironment.h"

namespace lumi {
namespace {

using namespace std::chrono_literals;

// Runs `later` (a later start) on its own thread while this one serves.
template <typename F>
auto whileServing(F later) {
    auto result = std::async(std::launch::async, later);
    EXPECT_TRUE(test::eventually(
        [&] {
            QCoreApplication::processEvents();
            return result.wait_for(0ms) == std::future_status::ready;
        },
        60s, 5ms));
    return result.get();
}

TEST(OtherStarts, ArgumentsReachTheRunningCopyWholeAndItsAnswerComesBack) {
    const std::string socket = (test::makeTempDir("starts") / "program.open").string();
    std::vector<std::vector<std::string>> heard;
    OtherStarts running(
        [&](const std::vector<std::string>& a) {
            heard.push_back(a);
            return std::string("taken ") + std::to_string(a.size());
        },
        nullptr);
    ASSERT_TRUE(running.listen(socket));
    // Names with blanks, quotes, new lines and letters of the system's code
    // page, and an empty one; then a start without arguments.
    const std::vector<std::string> names{"/tmp/my road.LQ3", "a \"quoted\"\nname.LQ3", "",
                                         std::string("caf\xe9.LQ3")};
    EXPECT_EQ(whileServing([&] { return handToRunningCopy(socket, names); }),
              std::optional<std::string>("taken 4"));
    EXPECT_EQ(whileServing([&] { return handToRunningCopy(socket, {}); }),
              std::optional<std::string>("taken 0"));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], names);
    EXPECT_TRUE(heard[1].empty());
}

TEST(OtherStarts, NoneListeningIsSaid) {
    const std::string socket = (test::makeTempDir("starts") / "nobody.open").string();
    EXPECT_EQ(handToRunningCopy(socket, {"x.LQ3"}, 2000), std::nullopt);
}

// A peer that sends what no start sends is refused, one that goes away half
// way is forgotten; the running copy hears neither and serves the next.
TEST(OtherStarts, AnOddOrCutRequestIsNotTaken) {
    const std::string socket = (test::makeTempDir("starts") / "program.open").string();
    int heard = 0;
    OtherStarts running(
        [&](const std::vector<std::string>&) {
            ++heard;
            return std::string("taken");
        },
        nullptr);
    ASSERT_TRUE(running.listen(socket));
    const auto raw = [&](const QByteArray& bytes, bool wait) {
        QLocalSocket peer;
        peer.connectToServer(QString::fromStdString(socket));
        if (!peer.waitForConnected(10000)) return QByteArray("no connection");
        peer.write(bytes);
        peer.flush();
        QByteArray answer;
        while (wait && !answer.contains('\n') && peer.waitForReadyRead(10000))
            answer += peer.readAll();
        return answer;
    };
    EXPECT_EQ(whileServing([&] { return raw("banana\n", true); }), QByteArray("refused\n"));
    EXPECT_EQ(whileServing([&] { return raw("99999999\n", true); }), QByteArray("refused\n"));
    EXPECT_EQ(whileServing([&] { return raw(QByteArray("1\nx.LQ3\0extra", 13), true); }),
              QByteArray("refused\n"));
    (void)whileServing([&] { return raw("2\nonly-one", false); });
    EXPECT_EQ(whileServing([&] { return handToRunningCopy(socket, {"y.LQ3"}); }),
              std::optional<std::string>("taken"));
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace lumi
