#pragma once

// The event logger control: a small fixed-size widget over EventLogFile that
// hosts place on their windows. Logging does not depend on Enabled.

#include <QDateTime>
#include <QWidget>
#include <string>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "platform/PropertyBag.h"

namespace lumi {

class EventLogger : public QWidget {
    Q_OBJECT
  public:
    explicit EventLogger(QWidget* parent = nullptr);

    bool Enabled() const { return isEnabled(); }
    void Enabled(bool v);
    std::string FileName() const { return log_.FileName(); }
    // Stores the name; the file is not touched.
    void FileName(const std::string& v);
    double MaxLength() const { return log_.MaxLength(); }
    void MaxLength(double v);

    std::string List(long intIndex) const { return log_.List(intIndex); }
    long ListCount() const { return log_.ListCount(); }
    long ListIndex() const { return log_.ListIndex(); }

    void MoveToDate(const QDateTime& newDate);
    // Appends the event and raises NewLog; false when the file cannot be
    // written or archived (LastError says why).
    [[nodiscard]] bool EventLog(const std::string& strEvent);
    [[nodiscard]] bool ClearLog();
    [[nodiscard]] bool ReadLog();
    std::string LastError() const { return log_.lastError(); }

    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    QSize sizeHint() const override { return {33, 30}; }

  signals:
    void NewLog(const QString& EventLogged);
    void PropertyChanged(const QString& name);

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    EventLogFile log_;
};

}  // namespace lumi
