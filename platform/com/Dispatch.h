#pragma once

// Late binding by member name on QObjects: methods are Q_INVOKABLE members
// (or public slots), properties are Q_PROPERTY members, and names match
// without regard to case. Arguments travel as QVariants; a parameter declared
// as a non-const reference (QString&, bool&, QObject*&, ...) hands the value
// the member left in it back into the caller's QVariant. Object parameters
// are QObject* or a registered QObject-derived pointer type. Texts reach
// callers as QString; a member may take and give std::string (it converts).
//
// Nothing throws: a missing member, a wrong argument count, an argument that
// does not convert or an exception inside the member come back as a status.

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

namespace lumi::com {

enum class DispStatus {
    Ok,
    NoObject,      // the object reference is null
    UnknownName,   // no member of that name
    BadArgCount,   // no overload takes that many arguments
    TypeMismatch,  // an argument does not convert to its parameter
    Exception,     // the member threw
};

struct DispResult {
    DispStatus status = DispStatus::Ok;
    QVariant value;  // the member's result (invalid for a void member)
    QString error;
    [[nodiscard]] bool ok() const { return status == DispStatus::Ok; }
};

// Calls the method `name` with `args`, or reads the property `name` when
// there is no such method and no argument is given. Trailing parameters for
// which no argument is given receive default values (optional arguments).
[[nodiscard]] DispResult CallByName(QObject* object, QStringView name, QVariantList& args);
[[nodiscard]] DispResult CallByName(QObject* object, QStringView name);

// Reads or writes a property (a method of that name taking the value is used
// for a write when there is no writable property).
[[nodiscard]] DispResult GetProperty(QObject* object, QStringView name);
[[nodiscard]] DispResult LetProperty(QObject* object, QStringView name, const QVariant& value);

// True when the object has a method or property of that name.
[[nodiscard]] bool HasMember(const QObject* object, QStringView name);

// A value as callers receive it: the system's std::string texts become
// QString (through the one Qt text conversion), a QVariant inside a QVariant
// is taken out.
QVariant toCaller(const QVariant& v);

// The type of parameter `i` of a method or signal, also for a parameter
// declared as a reference (whose type Qt records by name only); invalid when
// the type is not known.
QMetaType parameterType(const QMetaMethod& m, int i);

}  // namespace lumi::com
