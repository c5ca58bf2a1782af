#pragma once

// The navigation strip of the export and import wizards: one small filled
// node per page with its caption, the current one green, the others grey.
// A click asks the wizard for the page of the node hit (0 for none).

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace lumi::plugins {

class WizardNodeStrip : public QWidget {
  public:
    WizardNodeStrip(std::vector<QString> captions, std::function<void(int)> clicked,
                    Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    // The node of `page` is green.
    void setCurrent(int page);
    QSize sizeHint() const override;
    QRect nodeRect(int page) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::vector<QString> captions_;
    std::function<void(int)> clicked_;
    Qt::Orientation orientation_;
    int current_ = 1;
};

}  // namespace lumi::plugins
