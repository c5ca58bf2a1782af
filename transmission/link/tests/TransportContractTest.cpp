// One contract for every transport: the in-memory pipe, a serial line on a
// pseudo-terminal and a loopback TCP connection, each with an echoing peer.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "transmission/link/PipeTransport.h"
#include "transmission/link/SerialTransport.h"
#include "transmission/link/TcpTransport.h"
#include "transmission/link/tests/LinkPeers.h"

namespace lumi {
namespace {

using test::eventually;

// One transport under test together with the means to break its connection. For the serial and TCP
// rigs the peer is shared by `peer` and the dropPeer closure, so it lives until both are gone.
struct Rig {
    std::unique_ptr<Transport> transport;
    std::function<void()> dropPeer;
    std::shared_ptr<void> peer;  // keeps the far end alive
};

std::string echo(std::string_view in) { return std::string(in); }

using RigMaker = Rig (*)();

Rig pipeRig() {
    Rig r;
    // The raw pointer is taken before the move. Moving the unique_ptr leaves the pipe at its
    // address, so dropPeer works as long as the rig still holds the transport.
    auto pipe = std::make_unique<PipeTransport>(echo);
    auto* raw = pipe.get();
    r.dropPeer = [raw] { raw->drop(); };
    r.transport = std::move(pipe);
    return r;
}

Rig ptyRig() {
    Rig r;
    auto peer = std::make_shared<test::PtyPeer>(echo);
    std::string error;
    r.transport = SerialTransport::open(peer->devicePath(), 9600, &error);
    EXPECT_TRUE(r.transport) << error;
    r.dropPeer = [peer] { peer->hangUp(); };
    r.peer = peer;
    return r;
}

Rig tcpRig() {
    Rig r;
    auto peer = std::make_shared<test::TcpPeer>(echo);
    std::string error;
    auto tcp = TcpTransport::start("127.0.0.1", peer->port(), &error);
    EXPECT_TRUE(tcp) << error;
    auto* raw = tcp.get();
    EXPECT_TRUE(eventually([raw] { return raw->state() == TcpTransport::State::Connected; }));
    // Both ends are awaited because a TCP client can be connected while the connection still sits
    // in the peer's accept queue, and dropPeer acts on the accepted one.
    EXPECT_TRUE(eventually([&peer] { return peer->connectionsAccepted() == 1; }));
    r.transport = std::move(tcp);
    r.dropPeer = [peer] { peer->dropConnection(); };
    r.peer = peer;
    return r;
}

struct Kind {
    const char* name;
    RigMaker make;
};

class TransportContract : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        rig = GetParam().make();
        // A fatal failure in SetUp keeps the test body from running, so no test body uses a null
        // transport.
        ASSERT_TRUE(rig.transport);
    }
    // send() may take only part of the bytes: if it takes 4 of 11, the next round offers the rest
    // from offset 4. A result of 0 is tried again, a negative one ends the attempt. Success also
    // needs unsent() to fall to 0.
    bool sendAll(std::string_view bytes) {
        std::size_t off = 0;
        while (off < bytes.size()) {
            const long n = rig.transport->send(bytes.substr(off));
            if (n < 0) return false;
            off += static_cast<std::size_t>(n);
        }
        return eventually([this] { return rig.transport->unsent() == 0; });
    }
    Rig rig;
};

TEST_P(TransportContract, BytesComeBackUnchanged) {
    // The length is given because of the 00h byte, at which the plain C string constructor would
    // stop after two characters.
    const std::string bytes("\x10\x02\x00\xFFhello\x10\x10", 11);
    ASSERT_TRUE(sendAll(bytes));
    ASSERT_TRUE(eventually([&] { return rig.transport->bytesAvailable() >= bytes.size(); }));
    EXPECT_EQ(rig.transport->read(100), bytes);
    EXPECT_EQ(rig.transport->bytesAvailable(), 0u);
    EXPECT_EQ(rig.transport->read(100), "");
}

TEST_P(TransportContract, ReadTakesNoMoreThanAsked) {
    ASSERT_TRUE(sendAll("0123456789"));
    ASSERT_TRUE(eventually([&] { return rig.transport->bytesAvailable() >= 10; }));
    EXPECT_EQ(rig.transport->read(4), "0123");
    // Six bytes are left after the first read, so asking for ten returns just those six.
    EXPECT_EQ(rig.transport->read(10), "456789");
}

TEST_P(TransportContract, ClosedTransportRefusesToSend) {
    rig.transport->close();
    EXPECT_FALSE(rig.transport->isOpen());
    EXPECT_EQ(rig.transport->send("x"), -1);
    EXPECT_EQ(rig.transport->read(10), "");
}

TEST_P(TransportContract, PeerThatGoesAwayIsNoticed) {
    ASSERT_TRUE(rig.transport->isOpen());
    rig.dropPeer();
    // Each round looks for input before asking isOpen(), so a transport that notices the loss only
    // while looking for input passes as well.
    EXPECT_TRUE(eventually([&] {
        (void)rig.transport->bytesAvailable();
        return !rig.transport->isOpen();
    }));
}

// The lambda's text ends each test name, as in BytesComeBackUnchanged/Pipe, so the names must be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Transports, TransportContract,
                         ::testing::Values(Kind{"Pipe", pipeRig}, Kind{"SerialOnPty", ptyRig},
                                           Kind{"Tcp", tcpRig}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumi
