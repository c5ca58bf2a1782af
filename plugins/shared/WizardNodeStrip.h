#pragma once

// The navigation strip of the export and import wizards: one small filled
// node per page with its caption, the current one green, the others grey.
// A click asks the wizard for the page of the node hit (0 for none).

#include <QLine>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace lumi::plugins {

// A button named after its control.
QPushButton* namedButton(const char* caption, const char* name);
// A label whose text wraps.
QLabel* wrappedLabel(const char* text);

// The wizards' buttons "About", "Cancel", "< Back", "Next >" and "Finish"
// (cmdAbout, cmdCancel, cmdBack, cmdNext, cmdFinish) in one row.
struct WizardButtonRow {
    QPushButton* about;
    QPushButton* cancel;
    QPushButton* back;
    QPushButton* next;
    QPushButton* finish;
    QHBoxLayout* row;
};
WizardButtonRow makeWizardButtons();
// A page newly shown (`page` differs from `*shown`) starts on its first
// control, else on Next, else on Finish.
void startOnPage(int page, int* shown, QWidget* panel, const WizardButtonRow& buttons);

class WizardNodeStrip : public QWidget {
  public:
    WizardNodeStrip(std::vector<QString> captions, std::function<void(int)> clicked,
                    Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
    // The node of `page` is green.
    void setCurrent(int page);
    QSize sizeHint() const override;
    QRect nodeRect(int page) const;
    // Where the caption of `page` is drawn.
    QRect captionRect(int page) const;
    // The pieces of the line that joins the nodes, around the captions.
    std::vector<QLine> lineSegments() const;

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
