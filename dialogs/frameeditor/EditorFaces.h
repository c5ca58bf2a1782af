#pragma once

// By-name faces of what the frame editor hands to plug-ins besides the
// playfile: the display record it edits for (read only) and the template box.

#include <QLineEdit>
#include <QObject>
#include <QPointer>

namespace lumi {

class DisplayDatabaseClass;

// The members plug-ins read of the display record, on its current display.
class DisplayRecordFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DisplayName READ DisplayName)
    Q_PROPERTY(int DisplayWidth READ DisplayWidth)
    Q_PROPERTY(int DisplayHeight READ DisplayHeight)
    Q_PROPERTY(QString DisplayType READ DisplayType)
    Q_PROPERTY(QString ColorsSupported READ ColorsSupported)

  public:
    DisplayRecordFace(DisplayDatabaseClass& displays, QObject* parent);
    QString DisplayName() const;
    int DisplayWidth() const;
    int DisplayHeight() const;
    QString DisplayType() const;
    QString ColorsSupported() const;

  private:
    bool positioned() const;
    DisplayDatabaseClass& displays_;
};

// A text box by name: its Text.
class TextBoxFace : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE Text)

  public:
    TextBoxFace(QLineEdit* box, QObject* parent) : QObject(parent), box_(box) {}
    QString Text() const { return box_ ? box_->text() : QString(); }
    void Text(const QString& text) {
        if (box_) box_->setText(text);
    }

  private:
    QPointer<QLineEdit> box_;
};

}  // namespace lumi
