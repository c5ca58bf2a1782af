/*
 * Puts the log file object on a form as a widget: logging, reading and date search go straight to
 * log_, which also holds the name and size limit. The property setters emit PropertyChanged after
 * storing, while loading from a property bag writes the same state without that signal.
 */
#include "controls/VornexEventLogger/EventLogger.h"

#include <QPainter>

#include "platform/qt/QtText.h"

namespace lumi {

namespace {
constexpr const char* kDefaultFile = "c:\\default.log";
// In kilobytes: the file is archived once an append takes it past 256 * 1024 = 262144 bytes.
constexpr double kDefaultMaxLength = 256;
}  // namespace

EventLogger::EventLogger(QWidget* parent) : QWidget(parent), log_(kDefaultFile, kDefaultMaxLength) {
    setObjectName("EventLogger");
    setFixedSize(sizeHint());
}

void EventLogger::Enabled(bool v) {
    enabled_ = v;
    setEnabled(v);
    emit PropertyChanged("Enabled");
}

void EventLogger::FileName(const std::string& v) {
    log_.FileName(v);
    emit PropertyChanged("FileName");
}

void EventLogger::MaxLength(double v) {
    log_.MaxLength(v);
    emit PropertyChanged("MaxLength");
}

void EventLogger::MoveToDate(const QDateTime& d) {
    const QDate day = d.date();
    const QTime time = d.time();
    // Milliseconds are dropped, since log stamps are compared to the second.
    log_.MoveToDate(
        {day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()});
}

bool EventLogger::EventLog(const std::string& strEvent) {
    std::string logged;
    // A failed archive also returns here, so NewLog is not emitted although the line is already in
    // the file.
    if (!log_.EventLog(strEvent, &logged)) return false;
    emit NewLog(toQString(logged));
    return true;
}

bool EventLogger::ClearLog() { return log_.ClearLog(); }

bool EventLogger::ReadLog() { return log_.ReadLog(); }

void EventLogger::ReadProperties(const PropertyBag& bag) {
    // A stored value of the wrong kind reads as its default.
    auto read = [&bag](const char* key, const Variant& def, auto convert) {
        try {
            return convert(bag.ReadProperty(key, def));
        } catch (const std::exception&) {
            return convert(def);
        }
    };
    enabled_ = read("Enabled", true, [](const Variant& v) { return v.toBool(); });
    setEnabled(enabled_);
    log_.FileName(bag.ReadProperty("FileName", kDefaultFile).toString());
    log_.MaxLength(
        read("MaxLength", kDefaultMaxLength, [](const Variant& v) { return v.toDouble(); }));
}

void EventLogger::WriteProperties(PropertyBag& bag) const {
    // Saves enabled_ rather than isEnabled(), which is also false inside a disabled parent.
    bag.WriteProperty("Enabled", enabled_, true);
    bag.WriteProperty("FileName", log_.FileName(), kDefaultFile);
    bag.WriteProperty("MaxLength", log_.MaxLength(), kDefaultMaxLength);
}

void EventLogger::paintEvent(QPaintEvent*) {
    // A page with lines: how the control looks where a host shows it.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets centre the one-pixel pen on pixels, so antialiasing does not blur the
    // edges.
    const QRectF page(6.5, 2.5, width() - 13, height() - 5);
    p.setPen(QPen(isEnabled() ? QColor(40, 40, 40) : QColor(150, 150, 150), 1));
    p.setBrush(Qt::white);
    p.drawRect(page);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    // At the fixed height of 30, y runs 7, 11, 15, 19, 23: five lines inside the page.
    for (int y = 7; y < height() - 5; y += 4)
        p.drawLine(QPointF(page.left() + 3, y + 0.5), QPointF(page.right() - 3, y + 0.5));
}

}  // namespace lumi
