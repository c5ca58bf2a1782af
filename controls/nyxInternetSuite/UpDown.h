#pragma once

// An up-down spinner without a buddy field: two arrow buttons that move an
// integer value one step up or down within a range.

#include <QWidget>

class QToolButton;

namespace lumi {

class UpDown : public QWidget {
    Q_OBJECT
  public:
    explicit UpDown(const QString& objectName, QWidget* parent = nullptr);

    int value() const { return value_; }
    // Emits valueChanged when the value (kept within the range) changes.
    void setValue(int v);
    void setRange(int lo, int hi);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

  signals:
    void valueChanged(int value);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    QToolButton* up_;
    QToolButton* down_;
    int value_ = 0, lo_ = 0, hi_ = 10;
};

}  // namespace lumi
