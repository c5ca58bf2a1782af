#pragma once

// What every window uses around its logic class: one way to run an event
// handler (nothing thrown leaves it; the window shows the new state after it)
// and one way to name a widget and find it again by that name.

#include <QObject>
#include <QString>
#include <string_view>

class QWidget;

#include "platform/Error.h"

namespace lumi {

// Runs a window's handler: a failure goes to the error report under `where`
// (the window's and handler's name) instead of leaving the Qt event handler,
// then `refresh` copies the logic's state into the controls, whether the
// handler finished or not.
template <class Body, class Refresh>
void runHandler(std::string_view where, Body&& body, Refresh&& refresh) noexcept {
    trappedVoid(where, body);
    trappedVoid(where, refresh);
}

// A handler that changes nothing the window shows.
template <class Body>
void runHandler(std::string_view where, Body&& body) noexcept {
    trappedVoid(where, body);
}

// A control without a caption of its own (a text box, list, combo box) gets
// its control name as its accessible name, so that assistive tools and
// scripted drivers find it; buttons, labels and frames keep their captions.
void giveAccessibleName(QObject* object, const QString& name);

// Disables or enables `widget`. Disabling takes the focus from the control
// inside it that had it (Qt moves it on or drops it); enabling gives it back,
// so that a window disabled during some work takes keys where it did.
void setEnabledKeepingFocus(QWidget& widget, bool enabled);

// Gives the focus to the first control inside `area` that Tab stops at (shown,
// enabled), as Tab would; false when `area` holds none.
bool focusFirstControl(QWidget* area);

// Gives a new widget (or any QObject) its name, the control's name that tests
// and hosts find it by; returns it for chaining.
template <class W>
W* named(W* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    giveAccessibleName(object, object->objectName());
    return object;
}

// The descendant of `root` of type W named `name`; nullptr when there is none.
template <class W>
W* findNamed(const QObject* root, const char* name) {
    return root ? root->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace lumi
