/*
 * Wraps a subnet sweep in a small widget: the constructor hands prober_ its socket, passes the
 * prober's signals on as the widget's own and stores each reported device in results_.
 * BeginFindLANBoxes completes the base address, clears the cancel flag and starts the sweep.
 * FindLANBoxes does the same, then runs a local event loop until the sweep finishes or the widget
 * is destroyed. The connect timeout and the cancel flag live in lanshared, not in the widget, so
 * what one finder sets there holds for other finders too.
 */
#include "controls/nyxLantronixControls2/nyxLANBoxFinder2.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPainter>
#include <QTcpSocket>

#include "platform/qt/QtText.h"

namespace lumi {

namespace {

// One override for all finders, created at the first call. While it is empty, MyBaseAddress falls
// back to systemAddress.
std::function<std::string()>& localAddressSource() {
    static std::function<std::string()> source;
    return source;
}

// The first IPv4 address of an interface that is up and not loopback;
// the loopback address when there is none.
std::string systemAddress() {
    for (const QNetworkInterface& nif : QNetworkInterface::allInterfaces()) {
        const auto flags = nif.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
        // An interface can list IPv6 entries first, or no IPv4 entry at all; then the search goes
        // on with the next interface.
        for (const QNetworkAddressEntry& e : nif.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return fromQString(e.ip().toString());
    }
    return "127.0.0.1";
}

// A device server: a box with a network socket and a row of lights.
QPixmap devicePicture() {
    QPixmap pm(59, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(70, 90, 120));
    p.drawRoundedRect(QRectF(2.5, 12.5, 54, 26), 3, 3);
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRectF(8.5, 19.5, 12, 11));  // network socket
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(11.5, 27.5, 6, 3));
    const QColor lights[] = {QColor(60, 220, 60), QColor(250, 200, 40), QColor(60, 220, 60)};
    // The lights are centred at x = 30, 38 and 46, so the last one ends at 48.5, inside the box
    // edge at 56.5.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(30 + i * 8, 25), 2.5, 2.5);
    }
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(QPointF(14.5, 38.5), QPointF(14.5, 46));  // cable
    return pm;
}

}  // namespace

// An empty function, such as nullptr, brings back the system's own address.
void nyxLANBoxFinder2::setLocalAddressSource(std::function<std::string()> source) {
    localAddressSource() = std::move(source);
}

nyxLANBoxFinder2::nyxLANBoxFinder2(QWidget* parent) : QWidget(parent), prober_(this) {
    setObjectName("nyxLANBoxFinder2");
    Winsock1_ = new QTcpSocket(this);
    Winsock1_->setObjectName("Winsock1");
    imgLanBox_ = new QLabel(this);
    imgLanBox_->setObjectName("imgLanBox");
    imgLanBox_->setPixmap(devicePicture());
    imgLanBox_->setScaledContents(true);
    imgLanBox_->resize(59, 48);
    picUI_ = new QWidget(this);
    picUI_->setObjectName("picUI");
    // The timeout is shared, so creating a finder also undoes a value set earlier through another
    // one.
    lanshared::connectTimeout() = 700;
    prober_.setSocket(Winsock1_);
    connect(&prober_, &classLanRoutines::CurrentIP, this, &nyxLANBoxFinder2::CurrentIP);
    connect(&prober_, &classLanRoutines::ProbeLogged, this, &nyxLANBoxFinder2::ProbeLog);
    // The signal goes out before the entry is stored: a directly connected slot still sees the old
    // list, with TotalFound() at 0 for the first device.
    connect(&prober_, &classLanRoutines::MSS485Found, this,
            [this](const QString& ip, const QString& text) {
                emit FoundMSS485(ip, text);
                results_.add(fromQString(ip), fromQString(text));
            });
    connect(&prober_, &classLanRoutines::finished, this, &nyxLANBoxFinder2::SearchFinished);
    resize(59, 48);
    applyInterface();
}

std::string nyxLANBoxFinder2::MyBaseAddress() const {
    return baseOfAddress(localAddressSource() ? localAddressSource()() : systemAddress());
}

// A refused call returns before it touches BaseIP or the cancel flag, so a cancel requested for
// the running search stays in force.
bool nyxLANBoxFinder2::BeginFindLANBoxes(std::string& BaseIP, int16_t iStartnum, int16_t iStopNum) {
    if (prober_.running()) return false;
    // The empty base must be replaced before it is normalised, because normalising an empty text
    // gives ".0.0".
    if (BaseIP.empty()) BaseIP = MyBaseAddress();
    BaseIP = normaliseBaseAddress(BaseIP);
    lanshared::setCancel(false);
    return prober_.FindLANBoxes(BaseIP, iStartnum, iStopNum);
}

void nyxLANBoxFinder2::FindLANBoxes(std::string& BaseIP, int16_t iStartnum, int16_t iStopNum) {
    QEventLoop loop;
    connect(&prober_, &classLanRoutines::finished, &loop, &QEventLoop::quit);
    // A host that closes its window mid-search deletes the finder: the wait ends too.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (BeginFindLANBoxes(BaseIP, iStartnum, iStopNum)) loop.exec();
    // Nothing of the finder is touched after the wait: it may be gone.
}

void nyxLANBoxFinder2::UseMyInterface(bool v) {
    useMyInterface_ = v;
    applyInterface();
    emit PropertyChanged("UseMyInterface");
}

void nyxLANBoxFinder2::applyInterface() {
    imgLanBox_->setVisible(!useMyInterface_);
    picUI_->setVisible(useMyInterface_);
}

// With the built-in picture the widget keeps the picture's size: resized to 100 x 80 it goes back
// to 59 x 48. That inner resize brings a second event, in which the sizes agree, so it ends there.
void nyxLANBoxFinder2::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    imgLanBox_->move(0, 0);
    picUI_->setGeometry(rect());
    if (!useMyInterface_ && size() != imgLanBox_->size()) resize(imgLanBox_->size());
}

// A value that cannot be read as a bool counts as false. Unlike the setter, loading emits no
// PropertyChanged.
void nyxLANBoxFinder2::ReadProperties(const PropertyBag& bag) {
    try {
        useMyInterface_ = bag.ReadProperty("UseMyInterface", false).toBool();
    } catch (const std::exception&) {
        useMyInterface_ = false;
    }
    applyInterface();
}

void nyxLANBoxFinder2::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("UseMyInterface", useMyInterface_, false);
}

}  // namespace lumi
