// The finder against fake device servers on 127.0.0.x (loopback only).
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"
#include "platform/PropertyBag.h"
#include "tests/support/DeadPort.h"
#include "tests/support/Screenshot.h"

namespace lumi {
namespace {

// How the fake's telnet port behaves. Refused means nobody listens there; Silent accepts the
// connection but sends nothing.
enum class Telnet { Refused, SetupBanner, Mss, Silent, WrongBanner, Babble };
// How the fake's query port answers. Short sends 29 bytes, one less than the full reply that XPort
// sends.
enum class Query { Refused, XPort, Short, Babble };

// Holds both the hardware address and the software version, because the dialogue answers only once
// it has seen the two of them.
const char kBanner[] =
    "*** Lantronix Universal Device Server ***\r\nMAC address 00204A8C3F1E\r\n"
    "Software version V6.6.0.2 (080411) XPTEXE\r\nPress Enter for Setup Mode\r\n";

// Builds a reply with its mark in byte 3, the device kind in bytes 8 and 9 and the hardware
// address in bytes 24 to 29. With size 29 the loop stops early and the last address byte is left
// out. The size must be at least 10, since bytes 3, 8 and 9 are written without a check.
std::string queryReply(size_t size) {
    std::string r(size, '\0');
    r[3] = '\xF7';
    r[8] = 'X';
    r[9] = '3';
    const unsigned char mac[] = {0x00, 0x20, 0x4A, 0x8C, 0x3F, 0x1E};
    for (size_t i = 0; i < 6 && 24 + i < size; ++i) r[24 + i] = static_cast<char>(mac[i]);
    return r;
}

// One fake device server on one loopback address: the data port, and a
// telnet and query port that behave as told.
class FakeDevice : public QObject {
  public:
    // The data port always listens, because the finder reports only devices that accept it. A
    // refused port is simply never opened. ok_ ends up true only if every wanted port could be
    // opened, and after a failure the remaining ones are not tried.
    FakeDevice(const QString& address, const LanPorts& ports, Telnet telnet, Query query)
        : telnetKind_(telnet), queryKind_(query) {
        const QHostAddress host(address);
        ok_ = data_.listen(host, ports.data);
        if (telnet != Telnet::Refused) ok_ = ok_ && telnet_.listen(host, ports.telnet);
        if (query != Query::Refused) ok_ = ok_ && query_.listen(host, ports.query);
        connect(&data_, &QTcpServer::newConnection, this,
                [this] { keep(data_.nextPendingConnection()); });
        connect(&telnet_, &QTcpServer::newConnection, this,
                [this] { onTelnet(telnet_.nextPendingConnection()); });
        connect(&query_, &QTcpServer::newConnection, this,
                [this] { onQuery(query_.nextPendingConnection()); });
    }
    bool ok() const { return ok_; }
    // Everything received is appended, across reads and connections, so a test can also prove that
    // nothing was sent.
    std::string telnetReceived, queryReceived;
    // Counts the reads that contained the query, not the connections.
    int queries = 0;

  private:
    // The device takes over the socket from the server, so the connection stays open until the
    // finder ends it or the device is destroyed.
    void keep(QTcpSocket* s) { s->setParent(this); }

    void onTelnet(QTcpSocket* s) {
        keep(s);
        switch (telnetKind_) {
            case Telnet::SetupBanner:
                s->write(kBanner);
                break;
            case Telnet::Mss:
                s->write("Lantronix MSS485 Version V3.6\r\nUsername> ");
                break;
            case Telnet::WrongBanner:
                s->write("SSH-2.0-OpenSSH_9.2\r\n");
                break;
            case Telnet::Babble:
                s->write(QByteArray(256 * 1024, 'x'));
                break;
            // Silent ends up here and sends nothing. Refused never gets this far, as its port does
            // not listen.
            default:
                break;
        }
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            const QByteArray got = s->readAll();
            telnetReceived += got.toStdString();
            // Received bytes are recorded for every kind above, but only the Mss fake carries on a
            // conversation.
            if (telnetKind_ != Telnet::Mss) return;
            if (got.contains("USER_NAME\r")) s->write("\r\nLocal_1> ");
            if (got.contains("SHOW SERVER\r"))
                s->write(
                    "Ident String: Lobby\r\nHardware Addr: 00-80-A3-12-34-56\r\nName/Node: "
                    "MSS_1\r\n");
        });
    }

    void onQuery(QTcpSocket* s) {
        keep(s);
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            const QByteArray got = s->readAll();
            queryReceived += got.toStdString();
            // The length must be given: the query starts with zero bytes, and without it the text
            // would end at the first one and be empty.
            if (!got.contains(QByteArray("\x00\x00\x00\xF6", 4))) return;
            ++queries;
            if (queryKind_ == Query::XPort) s->write(QByteArray::fromStdString(queryReply(30)));
            if (queryKind_ == Query::Short) s->write(QByteArray::fromStdString(queryReply(29)));
            // These bytes still pass for a reply: the finder reads the address 55-55-55-55-55-55
            // from them and adds no device kind.
            if (queryKind_ == Query::Babble) s->write(QByteArray(64 * 1024, '\x55'));
        });
    }

    Telnet telnetKind_;
    Query queryKind_;
    QTcpServer data_, telnet_, query_;
    bool ok_ = false;
};

// Three port numbers kept for the test while it lives: bound, without
// listening, on 127.0.0.1, which no fake device uses. No other program can
// listen on them on every address meanwhile.
struct HeldPorts {
    test::DeadLoopbackPort data, telnet, query;
    LanPorts ports() const {
        // A number that is not held could be taken by another program during the test, so this is
        // reported as a failure.
        EXPECT_TRUE(data.held() && telnet.held() && query.held());
        LanPorts p;
        p.data = static_cast<quint16>(data.port());
        p.telnet = static_cast<quint16>(telnet.port());
        p.query = static_cast<quint16>(query.port());
        return p;
    }
};

// Members are destroyed in reverse order: the fake devices go first, then the finder, and the port
// numbers are released last.
class FinderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ports = held.ports();
        finder.setPorts(ports);
        // Set here because the finder's constructor has just put the shared timeout to 700.
        finder.ConnectTimeout(300);
    }
    // Starts a fake on 127.0.0.<last>. The devices are held by pointer, so a returned reference
    // stays valid when the vector grows.
    FakeDevice& device(int last, Telnet t, Query q) {
        devices.push_back(
            std::make_unique<FakeDevice>(QString("127.0.0.%1").arg(last), ports, t, q));
        EXPECT_TRUE(devices.back()->ok()) << "device 127.0.0." << last;
        return *devices.back();
    }
    // Reads the list from index 1 to TotalFound. The map sorts by address, so the comparison does
    // not depend on the order of discovery; an address found twice would keep its last text.
    std::map<std::string, std::string> found() const {
        std::map<std::string, std::string> m;
        const auto& r = finder.LANResults();
        for (long i = 1; i <= r.TotalFound(); ++i) m[r.IPAddress(i)] = r.ResultString(i);
        return m;
    }

    HeldPorts held;
    LanPorts ports;
    nyxLANBoxFinder2 finder;
    std::vector<std::unique_ptr<FakeDevice>> devices;
};

TEST_F(FinderTest, IdentifiesEveryKindOfDevice) {
    finder.ConnectTimeout(800);  // room for a loaded machine: replies must come within it
    FakeDevice& setup = device(2, Telnet::SetupBanner, Query::Refused);
    FakeDevice& wrong = device(4, Telnet::WrongBanner, Query::XPort);
    device(5, Telnet::Silent, Query::XPort);
    FakeDevice& babbler = device(6, Telnet::Babble, Query::Refused);
    FakeDevice& xport = device(7, Telnet::Refused, Query::XPort);
    FakeDevice& mss = device(8, Telnet::Mss, Query::Refused);
    FakeDevice& shortReply = device(9, Telnet::Refused, Query::Short);
    FakeDevice& noisyQuery = device(10, Telnet::Refused, Query::Babble);

    QSignalSpy current(&finder, &nyxLANBoxFinder2::CurrentIP);
    QSignalSpy foundSpy(&finder, &nyxLANBoxFinder2::FoundMSS485);
    QStringList log;
    QObject::connect(&finder, &nyxLANBoxFinder2::ProbeLog, [&log](const QString& l) { log << l; });
    std::string base = "127.0.0";
    // The fakes live in this same thread. They can answer only because the call runs an event loop
    // while it waits.
    finder.FindLANBoxes(base, 2, 10);
    EXPECT_FALSE(finder.Searching());

    ASSERT_EQ(current.count(), 9);
    EXPECT_EQ(current.first().at(0).toString(), "127.0.0.2");
    EXPECT_EQ(current.last().at(0).toString(), "127.0.0.10");
    EXPECT_EQ(foundSpy.count(), 8);
    // A device that accepts the data port is listed even when it cannot be identified; its text is
    // then empty. Devices 4 and 5 would answer a query, but their telnet port accepted the
    // connection and the query port is not used instead.
    const std::map<std::string, std::string> expected{{"127.0.0.2", "00204A8C3F1E"},
                                                      {"127.0.0.4", ""},
                                                      {"127.0.0.5", ""},
                                                      {"127.0.0.6", ""},
                                                      {"127.0.0.7", "00-20-4A-8C-3F-1E:XPort_3"},
                                                      {"127.0.0.8", "00-80-A3-12-34-56:MSS"},
                                                      {"127.0.0.9", ""},
                                                      {"127.0.0.10", "55-55-55-55-55-55"}};
    EXPECT_EQ(found(), expected);

    // The menu choice goes only to the device that identified itself.
    EXPECT_EQ(setup.telnetReceived, "8\r");
    EXPECT_EQ(wrong.telnetReceived, "");
    EXPECT_EQ(wrong.queries, 0);
    EXPECT_EQ(babbler.telnetReceived, "");
    EXPECT_EQ(mss.telnetReceived, "USER_NAME\rSHOW SERVER\r");
    EXPECT_EQ(xport.queries, 1);
    EXPECT_EQ(shortReply.queries, 2);  // 29 bytes are no answer: asked once more
    EXPECT_EQ(noisyQuery.queries, 1);
    EXPECT_TRUE(log.filter("127.0.0.3:" + QString::number(ports.data) + " no connection").size() ==
                1);
    EXPECT_FALSE(log.filter("bytes without identification").isEmpty());
    EXPECT_FALSE(log.filter("reply too long").isEmpty());
    EXPECT_FALSE(log.filter("sent \"8\\r\"").isEmpty());
    EXPECT_EQ(log.last(), "search finished");
    EXPECT_TRUE(finder.IPList().empty());
}

// The two-part base is completed and handed back through the reference. No fake listens on
// addresses 3 and 4, so neither is reported.
TEST_F(FinderTest, NothingFound) {
    QSignalSpy foundSpy(&finder, &nyxLANBoxFinder2::FoundMSS485);
    std::string base = "127.0";
    finder.FindLANBoxes(base, 3, 4);
    EXPECT_EQ(base, "127.0.0");
    EXPECT_EQ(foundSpy.count(), 0);
    EXPECT_EQ(finder.LANResults().TotalFound(), 0);
}

// A second search adds to the list, so the same device is in it twice. Valid indexes are then 1
// and 2, while 0 and 3 give an empty text.
TEST_F(FinderTest, ResultsGrowUntilReset) {
    device(2, Telnet::SetupBanner, Query::Refused);
    std::string base = "127.0.0.2";  // four parts: starts at the fourth
    QSignalSpy current(&finder, &nyxLANBoxFinder2::CurrentIP);
    // The fourth part of the base replaces the start number 0, so the sweep runs from 2 to 2 and
    // tries one address.
    finder.FindLANBoxes(base, 0, 2);
    EXPECT_EQ(current.count(), 1);
    base = "127.0.0";
    finder.FindLANBoxes(base, 2, 2);
    EXPECT_EQ(finder.LANResults().TotalFound(), 2);
    EXPECT_EQ(finder.LANResults().IPAddress(0), "");
    EXPECT_EQ(finder.LANResults().IPAddress(3), "");
    finder.ResetInformation();
    EXPECT_EQ(finder.LANResults().TotalFound(), 0);
}

// The cancel comes 20 ms after address 3 is announced. By then addresses 2 and 3 have been
// announced and device 2 found; device 4 is not reached.
TEST_F(FinderTest, CancelEndsTheSearchBeforeTheNextReport) {
    device(2, Telnet::SetupBanner, Query::Refused);
    device(4, Telnet::SetupBanner, Query::Refused);
    finder.ConnectTimeout(60000);
    QSignalSpy current(&finder, &nyxLANBoxFinder2::CurrentIP);
    QSignalSpy foundSpy(&finder, &nyxLANBoxFinder2::FoundMSS485);
    QSignalSpy done(&finder, &nyxLANBoxFinder2::SearchFinished);
    QObject::connect(&finder, &nyxLANBoxFinder2::CurrentIP, [this](const QString& ip) {
        if (ip == "127.0.0.3") QTimer::singleShot(20, [this] { finder.CancelSearch(true); });
    });
    std::string base = "127.0.0";
    ASSERT_TRUE(finder.BeginFindLANBoxes(base, 2, 6));
    EXPECT_FALSE(finder.BeginFindLANBoxes(base, 2, 6));  // one search at a time
    // This wait is half the connect timeout of 60000 ms, so the search has to end through the
    // cancel and not through an expired connection attempt.
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(foundSpy.count(), 1);
    // The flag stays set after the search has ended; only the start of the next one clears it.
    EXPECT_TRUE(lanshared::cancelled());

    // The next search clears the flag.
    finder.ConnectTimeout(300);
    finder.FindLANBoxes(base, 4, 4);
    EXPECT_EQ(foundSpy.count(), 2);
}

// With no base given, the sweep takes the three parts of the computer's own address and covers 0
// to 255, which is 256 addresses.
TEST_F(FinderTest, WholeSubnetOfOwnAddressInOrder) {
    nyxLANBoxFinder2::setLocalAddressSource([] { return std::string("127.0.0.20"); });
    EXPECT_EQ(finder.MyBaseAddress(), "127.0.0");
    // Keeps the sweep of 256 mostly empty addresses short.
    finder.ConnectTimeout(1);
    QSignalSpy current(&finder, &nyxLANBoxFinder2::CurrentIP);
    finder.FindLANBoxes();
    // The source is shared by all finders and must be reset for later tests. This comes before the
    // ASSERT, which would leave the test on failure.
    nyxLANBoxFinder2::setLocalAddressSource(nullptr);
    ASSERT_EQ(current.count(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(current.at(i).at(0).toString(), QString("127.0.0.%1").arg(i));
}

// The two-part name is completed like a number, to "display.invalid.0". What is then swept is no
// IPv4 literal, so the finder logs that instead of resolving it.
TEST_F(FinderTest, NamesAreNeverLookedUp) {
    QStringList log;
    QObject::connect(&finder, &nyxLANBoxFinder2::ProbeLog, [&log](const QString& l) { log << l; });
    std::string base = "display.invalid";
    finder.FindLANBoxes(base, 1, 1);
    EXPECT_EQ(base, "display.invalid.0");
    EXPECT_FALSE(log.filter("is not an IPv4 address").isEmpty());
}

// The finder is deleted as soon as its first address is announced, and the long timeout keeps the
// sweep from ending by itself first. After the call f is dangling, so only the spy is looked at.
TEST(FinderControlTest, DeletedDuringSearchEndsTheWait) {
    const HeldPorts held;
    auto* f = new nyxLANBoxFinder2;
    f->setPorts(held.ports());
    f->ConnectTimeout(60000);
    QObject::connect(f, &nyxLANBoxFinder2::CurrentIP, f, [f] { f->deleteLater(); });
    QSignalSpy gone(f, &QObject::destroyed);
    std::string base = "127.0.0";
    f->FindLANBoxes(base, 3, 9);
    EXPECT_EQ(gone.count(), 1);
}

// Covers the shared timeout, the switch between picture and own interface, and saving and loading
// the one stored property.
TEST(FinderControlTest, InterfaceAndProperties) {
    nyxLANBoxFinder2 f;
    EXPECT_EQ(f.ConnectTimeout(), 700);
    f.ConnectTimeout(1000);
    nyxLANBoxFinder2 second;
    EXPECT_EQ(f.ConnectTimeout(), 700);  // shared, and reset by every new finder
    // A child counts as visible only when its parent is shown, so the visibility checks need this
    // first.
    f.show();
    EXPECT_EQ(f.size(), QSize(59, 48));
    EXPECT_TRUE(f.findChild<QWidget*>("imgLanBox")->isVisible());
    MemoryPropertyBag bag;
    f.WriteProperties(bag);
    // The value still equals its default, false, and defaults are not stored.
    EXPECT_TRUE(bag.values().empty());
    f.UseMyInterface(true);
    EXPECT_FALSE(f.findChild<QWidget*>("imgLanBox")->isVisible());
    f.WriteProperties(bag);
    nyxLANBoxFinder2 loaded;
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.UseMyInterface());

    // The picture is saved only when a folder has been set. 236 x 192 is four times the control's
    // 59 x 48.
    if (!test::screenshotFolder().isEmpty()) {
        nyxLANBoxFinder2 shown;
        shown.show();
        EXPECT_TRUE(test::saveScreenshot(shown.grab().toImage().scaled(236, 192), "finder"));
    }
}

}  // namespace
}  // namespace lumi
