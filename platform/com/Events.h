#pragma once

// Events by name: a host that knows a component only by its ProgID connects a
// callable to one of the object's events (Qt signals) by the event's name,
// without regard to case. The callable receives the event's arguments as
// QVariants (texts as QString); what it leaves in an argument that the event
// passes by reference (int16_t&, bool&, std::string&, ...) is written back
// before the control goes on, so a Cancel set by the handler reaches the
// control. The connection is direct: the handler runs inside the emit.
//
// Nothing thrown by a handler leaves the event: it is reported and the
// arguments stay as they were.

#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <functional>
#include <memory>

namespace lumi::com {

using EventHandler = std::function<void(QVariantList& args)>;

// One event connected to one handler; destroying it disconnects. It may
// outlive the source (the connection then ends with the source).
class EventBinding : public QObject {
  public:
    ~EventBinding() override;
    // The event's name as the object declares it.
    const QString& eventName() const { return name_; }
    bool connected() const;

    // Receives the source's signal (Qt's meta-call entry, as QSignalSpy does).
    int qt_metacall(QMetaObject::Call call, int id, void** argv) override;

  private:
    friend std::unique_ptr<EventBinding> BindEvent(QObject*, QStringView, EventHandler, QString*);
    EventBinding(QObject* source, int signalIndex, EventHandler handler);
    void deliver(void** argv);

    QObject* source_;
    int signalIndex_;
    QString name_;
    EventHandler handler_;
    QMetaObject::Connection connection_;
};

// Connects `handler` to the event `name` of `source`; nullptr with `error`
// set when the object is null or has no event of that name.
std::unique_ptr<EventBinding> BindEvent(QObject* source, QStringView name, EventHandler handler,
                                        QString* error = nullptr);

// True when the object has an event (signal) of that name.
bool HasEvent(const QObject* object, QStringView name);

}  // namespace lumi::com
