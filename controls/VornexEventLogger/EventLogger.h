#pragma once

// The event logger control: a small fixed-size widget over EventLogFile that
// hosts place on their windows. Logging does not depend on Enabled.

#include <QDateTime>
#include <QWidget>
#include <string>

#include "controls/VornexEventLogger/EventLogFile.h"
#include "platform/PropertyBag.h"
#include "platform/qt/QtText.h"

namespace lumi {

class EventLogger : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE Enabled)
    Q_PROPERTY(std::string FileName READ FileName WRITE FileName)
    Q_PROPERTY(double MaxLength READ MaxLength WRITE MaxLength)
    Q_PROPERTY(long ListCount READ ListCount)
    Q_PROPERTY(long ListIndex READ ListIndex)

  public:
    explicit EventLogger(QWidget* parent = nullptr);

    static constexpr const char* ClassID = "e82e63fa-5431-11d5-b7dc-0000b49145e2";

    // The control's own state, also inside a disabled parent.
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    std::string FileName() const { return log_.FileName(); }
    // Stores the name; the file is not touched.
    void FileName(const std::string& v);
    double MaxLength() const { return log_.MaxLength(); }
    void MaxLength(double v);

    Q_INVOKABLE std::string List(long intIndex) const { return log_.List(intIndex); }
    long ListCount() const { return log_.ListCount(); }
    long ListIndex() const { return log_.ListIndex(); }

    Q_INVOKABLE void MoveToDate(const QDateTime& newDate);
    // Appends the event and raises NewLog; false when the file cannot be
    // written or archived (LastError says why).
    Q_INVOKABLE [[nodiscard]] bool EventLog(const std::string& strEvent);
    Q_INVOKABLE [[nodiscard]] bool ClearLog();
    Q_INVOKABLE [[nodiscard]] bool ReadLog();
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
    bool enabled_ = true;
};

}  // namespace lumi
