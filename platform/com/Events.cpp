/*
 * Connects a callable to a Qt signal found by name at run time. BindEvent looks up the signal and
 * creates an EventBinding, whose constructor connects the signal to a method index that no
 * meta-object declares. Each emit then arrives in qt_metacall, which passes the raw argument array
 * to deliver. There the arguments are copied into QVariants, the handler runs, and changed
 * reference arguments are written back into the emitter's memory before the emit returns.
 */
#include "platform/com/Events.h"

#include <QMetaMethod>
#include <exception>
#include <vector>

#include "platform/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"

namespace lumi::com {
namespace {

// The public signal of that name declared below QObject; the most derived
// one when a class redeclares it.
int findSignal(const QMetaObject* mo, QStringView name) {
    // Signals share one index range with the other methods, hence the filter on the method type.
    for (int i = mo->methodCount() - 1; i >= QObject::staticMetaObject.methodCount(); --i) {
        QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal) continue;
        if (QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool byReference(const QMetaMethod& m, int i) {
    QByteArray type = m.parameterTypeName(i);
    return type.endsWith('&') && !type.startsWith("const ");
}

}  // namespace

// Needs a non-null source and a valid signal index; BindEvent checks both. The connection must be
// direct, because argv points at the emitter's own variables, which a queued call could not write
// back to.
EventBinding::EventBinding(QObject* source, int signalIndex, EventHandler handler)
    : source_(source), signalIndex_(signalIndex), handler_(std::move(handler)) {
    name_ = QString::fromLatin1(source->metaObject()->method(signalIndex).name());
    // Slot 0 past QObject's own methods: qt_metacall below takes it.
    connection_ = QMetaObject::connect(
        source, signalIndex, this, QObject::staticMetaObject.methodCount(), Qt::DirectConnection);
}

EventBinding::~EventBinding() {
    if (connection_) QObject::disconnect(connection_);
}

bool EventBinding::connected() const { return static_cast<bool>(connection_); }

int EventBinding::qt_metacall(QMetaObject::Call call, int id, void** argv) {
    // The base class handles its own methods and subtracts their number from id. A negative result
    // means the call is already dealt with; 0 is the slot connected in the constructor.
    id = QObject::qt_metacall(call, id, argv);
    if (id < 0) return id;
    if (call == QMetaObject::InvokeMetaMethod) {
        if (id == 0) deliver(argv);
        --id;
    }
    return id;
}

void EventBinding::deliver(void** argv) {
    const QMetaMethod m = source_->metaObject()->method(signalIndex_);
    const int n = m.parameterCount();
    QVariantList args;
    args.reserve(n);
    // Each variant holds a copy, so the emitter's variables stay untouched while the handler runs.
    for (int i = 0; i < n; ++i) args << toCaller(QVariant(parameterType(m, i), argv[i + 1]));
    try {
        if (handler_) handler_(args);
    } catch (const std::exception& e) {
        ErrorReport::report("EventBinding." + fromQString(name_), e);
        // Returning here skips the write-back, so a handler that fails halfway changes nothing in
        // the emitter.
        return;
    } catch (...) {
        ErrorReport::report("EventBinding." + fromQString(name_), 0, "the event handler failed");
        return;
    }
    // By-reference arguments: what the handler left goes back into the
    // emitter's variables.
    for (int i = 0; i < n && i < args.size(); ++i) {
        if (!byReference(m, i)) continue;
        const QMetaType type = parameterType(m, i);
        if (!type.isValid()) continue;
        QVariant v = args[i];
        // Converts a local copy. A value that does not convert leaves the emitter's variable as it
        // was, for example the text "abc" for an int16_t&.
        if (v.metaType() != type && !v.convert(type)) continue;
        // argv holds a live object, so it is destroyed before the new one is built in the same
        // memory. The variant has exactly this type by now, which construct relies on.
        type.destruct(argv[i + 1]);
        type.construct(argv[i + 1], v.constData());
    }
}

std::unique_ptr<EventBinding> BindEvent(QObject* source, QStringView name, EventHandler handler,
                                        QString* error) {
    if (!source) {
        if (error) *error = QStringLiteral("no object");
        return nullptr;
    }
    int index = findSignal(source->metaObject(), name);
    if (index < 0) {
        if (error) *error = QStringLiteral("no event named ") + name.toString();
        return nullptr;
    }
    // Uses new because the constructor is private and open only to this friend; make_unique could
    // not reach it.
    std::unique_ptr<EventBinding> binding(new EventBinding(source, index, std::move(handler)));
    if (!binding->connected()) {
        if (error) *error = QStringLiteral("the event cannot be connected: ") + name.toString();
        return nullptr;
    }
    return binding;
}

bool HasEvent(const QObject* object, QStringView name) {
    return object && findSignal(object->metaObject(), name) >= 0;
}

}  // namespace lumi::com
