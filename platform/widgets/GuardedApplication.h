#pragma once

// The application object of the suite's programs with windows: nothing thrown
// by an event handler or a slot leaves the event loop. A handler that throws
// is reported (ErrorReport, under the receiver's class and name) and the
// event counts as not handled; the program and its open documents go on.
// Every window of such a program carries the suite's icon.

#include <QApplication>
#include <QIcon>

namespace lumi {

class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The suite's icon: a dark sign face with lit amber dots.
QIcon suiteIcon();

}  // namespace lumi
