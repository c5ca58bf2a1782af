/*
 * Looks up members of a QObject in its meta-object by name and calls, reads or writes them with
 * QVariant values. CallByName lets findMethod pick an overload and passes it to invoke, which
 * builds storage of each parameter's exact type, makes the meta-call and copies reference
 * parameters back into the caller's list. CallByName and GetProperty fall back on each other, but
 * only after finding that the other kind of member exists, so they cannot loop. Results go out
 * through toCaller, and failures are returned as a DispResult built by fail.
 */
#include "platform/com/Dispatch.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <exception>
#include <vector>

#include "platform/qt/QtText.h"

namespace lumi::com {
namespace {

bool sameName(const char* member, QStringView name) {
    return QString::fromLatin1(member).compare(name, Qt::CaseInsensitive) == 0;
}

// Signals are left out, so an event's name cannot be used to emit it; protected and private slots
// are left out as well.
bool callable(const QMetaMethod& m) {
    return m.access() == QMetaMethod::Public &&
           (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot);
}

// QObject's own members (deleteLater, objectName, ...) are not reachable by name.

// The most derived method of that name that takes `count` arguments, else the
// one with the fewest parameters beyond `count`; -1 when none takes them.
// `named` tells whether any method has the name.
int findMethod(const QMetaObject* mo, QStringView name, qsizetype count, bool& named) {
    named = false;
    int best = -1;
    int bestCount = 0;
    // Derived classes have the higher method indexes, so counting down meets an override before
    // the method it hides. Stopping at QObject's method count keeps QObject's own members out of
    // reach.
    for (int i = mo->methodCount() - 1; i >= QObject::staticMetaObject.methodCount(); --i) {
        QMetaMethod m = mo->method(i);
        if (!callable(m) || !sameName(m.name().constData(), name)) continue;
        named = true;
        int n = m.parameterCount();
        if (n == count) return i;
        // The comparison is strict, so of two equally long candidates the one met first, with the
        // higher index, stays. With overloads of 2 and 4 parameters and one argument given, the
        // one with 2 is chosen.
        if (n > count && (best < 0 || n < bestCount)) {
            best = i;
            bestCount = n;
        }
    }
    return best;
}

int findProperty(const QMetaObject* mo, QStringView name) {
    for (int i = mo->propertyCount() - 1; i >= QObject::staticMetaObject.propertyCount(); --i)
        if (sameName(mo->property(i).name(), name)) return i;
    return -1;
}

QObject* objectOf(const QVariant& v) {
    // A null pointer inside the variant gives nullptr just as a non-object does; a caller that
    // must tell the two apart checks isNull itself, as invoke does.
    if (!v.isValid() || v.isNull()) return nullptr;
    if (v.metaType().flags() & QMetaType::PointerToQObject)
        return *static_cast<QObject* const*>(v.constData());
    return nullptr;
}

// What invoke needs to know about one parameter: its type without the reference, whether its value
// goes back to the caller, and for object pointers the class to check against.
struct Param {
    QMetaType type;
    bool byRef = false;
    bool object = false;
    const QMetaObject* objectMeta = nullptr;
};

Param describe(const QMetaMethod& m, int i) {
    Param p;
    QByteArray name = m.parameterTypeName(i);
    if (name.startsWith("const ")) name = name.mid(6);
    if (name.endsWith('&')) {
        name.chop(1);
        // The flag is taken from the full type name, because the local copy has already lost its
        // const prefix. QString& is handed back, const QString& is not.
        p.byRef = !m.parameterTypeName(i).startsWith("const ");
    }
    p.type = parameterType(m, i);
    p.object = p.type.isValid() && (p.type.flags() & QMetaType::PointerToQObject);
    if (p.object) p.objectMeta = p.type.metaObject();
    return p;
}

}  // namespace

QMetaType parameterType(const QMetaMethod& m, int i) {
    QMetaType type = m.parameterMetaType(i);
    if (type.isValid()) return type;
    // A reference parameter carries only its type's name.
    QByteArray name = m.parameterTypeName(i);
    if (name.startsWith("const ")) name = name.mid(6);
    if (name.endsWith('&')) name.chop(1);
    // These spellings are matched here, with and without std:: for the integers, before the
    // general lookup by name, which gives an invalid type for a name Qt does not know.
    if (name == "std::string") return QMetaType::fromType<std::string>();
    if (name == "int16_t" || name == "std::int16_t") return QMetaType::fromType<int16_t>();
    if (name == "int32_t" || name == "std::int32_t") return QMetaType::fromType<int32_t>();
    if (name == "uint32_t" || name == "std::uint32_t") return QMetaType::fromType<uint32_t>();
    return QMetaType::fromName(name);
}

QVariant toCaller(const QVariant& v) {
    // Recurses, so a QVariant nested several levels deep is taken out down to the innermost value.
    if (v.metaType() == QMetaType::fromType<QVariant>())
        return toCaller(*static_cast<const QVariant*>(v.constData()));
    if (v.metaType() == QMetaType::fromType<std::string>())
        return toQString(*static_cast<const std::string*>(v.constData()));
    return v;
}

namespace {

QVariant unwrap(const QVariant& v) { return toCaller(v); }

DispResult fail(DispStatus status, QString error) {
    DispResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// Expects a method chosen by findMethod, with at least as many parameters as there are arguments.
// Any refusal returns before the member runs, and args changes only after a call that succeeded.
DispResult invoke(QObject* object, const QMetaMethod& m, QVariantList& args) {
    const int n = m.parameterCount();
    std::vector<Param> params;
    // Sized once and never resized, because argv keeps pointers into these variants until the call
    // is over.
    std::vector<QVariant> storage(static_cast<size_t>(n));
    std::vector<void*> argv(static_cast<size_t>(n) + 1, nullptr);
    for (int i = 0; i < n; ++i) {
        Param p = describe(m, i);
        if (!p.type.isValid())
            return fail(DispStatus::TypeMismatch, QStringLiteral("parameter type not known: ") +
                                                      QString::fromLatin1(m.parameterTypeName(i)));
        QVariant& slot = storage[static_cast<size_t>(i)];
        // Starts out as the type's default value, which is what the member sees for an omitted or
        // invalid argument: 0 for an int, nullptr for an object pointer.
        slot = QVariant(p.type);
        if (i < args.size()) {
            const QVariant& a = args[i];
            if (p.object) {
                QObject* o = objectOf(a);
                // An invalid or null argument passes as a null object; a value such as 5 is
                // refused.
                if (a.isValid() && !a.isNull() && !o)
                    return fail(DispStatus::TypeMismatch,
                                QStringLiteral("argument %1 is no object").arg(i + 1));
                if (o && p.objectMeta && !p.objectMeta->cast(o))
                    return fail(DispStatus::TypeMismatch,
                                QStringLiteral("argument %1 has the wrong class").arg(i + 1));
                *static_cast<QObject**>(slot.data()) = o;
            } else if (p.type == QMetaType::fromType<QVariant>()) {
                // Wraps the argument in an outer variant, so the member's QVariant parameter
                // refers to the inner one. Assigning the argument directly would make argv point
                // at the bare value instead.
                slot = QVariant(p.type, &a);
            } else if (a.isValid()) {
                QVariant v = a;
                if (v.metaType() != p.type && !v.convert(p.type))
                    return fail(DispStatus::TypeMismatch,
                                QStringLiteral("argument %1 does not convert").arg(i + 1));
                slot = v;
            }
        }
        // Taken after the last assignment to the slot, since assigning may move the variant's
        // data. Index 0 of argv belongs to the return value, so parameter i sits at i + 1.
        argv[static_cast<size_t>(i) + 1] = slot.data();
        params.push_back(p);
    }
    DispResult r;
    QMetaType rt = m.returnMetaType();
    if (rt.isValid() && rt.id() != QMetaType::Void) {
        r.value = QVariant(rt);
        argv[0] = r.value.data();
    }
    try {
        // Runs the member directly in the calling thread. The meta-call does not check argument
        // types, so argv must already match the signature exactly.
        QMetaObject::metacall(object, QMetaObject::InvokeMetaMethod, m.methodIndex(), argv.data());
    } catch (const std::exception& e) {
        return fail(DispStatus::Exception, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return fail(DispStatus::Exception, QStringLiteral("the member failed"));
    }
    // Parameters beyond the given arguments have no place in the caller's list, so what the member
    // left in them is dropped.
    for (int i = 0; i < n && i < args.size(); ++i) {
        const Param& p = params[static_cast<size_t>(i)];
        if (!p.byRef) continue;
        const QVariant& slot = storage[static_cast<size_t>(i)];
        // Object pointers go back as plain QObject*, whatever derived pointer type the parameter
        // declares, so callers can read them in one way.
        args[i] = p.object ? QVariant::fromValue(*static_cast<QObject* const*>(slot.constData()))
                           : unwrap(slot);
    }
    r.value = unwrap(r.value);
    return r;
}

}  // namespace

DispResult CallByName(QObject* object, QStringView name, QVariantList& args) {
    if (!object) return fail(DispStatus::NoObject, QStringLiteral("no object"));
    const QMetaObject* mo = object->metaObject();
    bool named = false;
    int index = findMethod(mo, name, args.size(), named);
    if (index >= 0) return invoke(object, mo->method(index), args);
    // The name exists but each overload takes fewer parameters than there are arguments. This is
    // decided before the property fallback, so a method hides a property of the same name.
    if (named)
        return fail(DispStatus::BadArgCount,
                    QStringLiteral("wrong number of arguments: ") + name.toString());
    if (args.isEmpty() && findProperty(mo, name) >= 0) return GetProperty(object, name);
    return fail(DispStatus::UnknownName, QStringLiteral("no member named ") + name.toString());
}

DispResult CallByName(QObject* object, QStringView name) {
    QVariantList none;
    return CallByName(object, name, none);
}

DispResult GetProperty(QObject* object, QStringView name) {
    if (!object) return fail(DispStatus::NoObject, QStringLiteral("no object"));
    const QMetaObject* mo = object->metaObject();
    int index = findProperty(mo, name);
    if (index < 0) {
        bool named = false;
        // A method counts as readable when it can be called with no argument, its parameters then
        // taking default values.
        if (findMethod(mo, name, 0, named) >= 0) return CallByName(object, name);
        return fail(DispStatus::UnknownName,
                    QStringLiteral("no property named ") + name.toString());
    }
    DispResult r;
    try {
        r.value = toCaller(mo->property(index).read(object));
    } catch (...) {
        return fail(DispStatus::Exception, QStringLiteral("the property read failed"));
    }
    return r;
}

DispResult LetProperty(QObject* object, QStringView name, const QVariant& value) {
    if (!object) return fail(DispStatus::NoObject, QStringLiteral("no object"));
    const QMetaObject* mo = object->metaObject();
    int index = findProperty(mo, name);
    // A read-only property does not end the search: a method of the same name may still take the
    // value.
    if (index >= 0 && mo->property(index).isWritable()) {
        bool written = false;
        try {
            written = mo->property(index).write(object, value);
        } catch (...) {
            return fail(DispStatus::Exception, QStringLiteral("the property write failed"));
        }
        return written
                   ? DispResult{}
                   : fail(DispStatus::TypeMismatch, QStringLiteral("the value does not convert"));
    }
    bool named = false;
    if (findMethod(mo, name, 1, named) >= 0) {
        // The list is local, so a change the method makes to a reference parameter does not reach
        // the caller's value.
        QVariantList args{value};
        DispResult r = CallByName(object, name, args);
        // A write has no result, so whatever the method returned is dropped while status and error
        // are kept.
        r.value = QVariant();
        return r;
    }
    return fail(DispStatus::UnknownName,
                QStringLiteral("no writable property named ") + name.toString());
}

bool HasMember(const QObject* object, QStringView name) {
    if (!object) return false;
    const QMetaObject* mo = object->metaObject();
    bool named = false;
    // Only `named` matters here; the count of 0 does not narrow the answer, because the flag is
    // set before the parameters are compared.
    findMethod(mo, name, 0, named);
    return named || findProperty(mo, name) >= 0;
}

}  // namespace lumi::com
