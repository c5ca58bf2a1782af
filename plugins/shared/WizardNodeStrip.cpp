/*
 * Draws a row or column of captioned page nodes and turns a mouse press into a page number; it
 * also builds the wizard's buttons and labels and picks the starting focus. Pages count from 1.
 * Painting, the joining line and the hit test all take their places from the same computed
 * rectangles, so a press lands on what is drawn. A press only reports its page: the green node
 * moves when setCurrent is called.
 */
#include "plugins/shared/WizardNodeStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "platform/widgets/WindowKit.h"

namespace lumi::plugins {

namespace {

constexpr int kNode = 14;
constexpr int kGapAcross = 130;
constexpr int kGapDown = 60;

}  // namespace

WizardNodeStrip::WizardNodeStrip(std::vector<QString> captions, std::function<void(int)> clicked,
                                 Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      captions_(std::move(captions)),
      clicked_(std::move(clicked)),
      orientation_(orientation) {
    // Room for the longest caption under its node.
    if (orientation_ == Qt::Vertical) setMinimumWidth(160);
}

// The page is not checked: a number outside 1 to the caption count leaves every node grey.
void WizardNodeStrip::setCurrent(int page) {
    current_ = page;
    update();
}

QSize WizardNodeStrip::sizeHint() const {
    const int n = static_cast<int>(captions_.size());
    if (orientation_ == Qt::Horizontal) return {n * kGapAcross, kNode + 26};
    return {160, n * kGapDown};
}

// Across, page 2 starts at x 140. Down a strip 160 wide it starts at x 73, y 70.
QRect WizardNodeStrip::nodeRect(int page) const {
    if (orientation_ == Qt::Horizontal) return {10 + (page - 1) * kGapAcross, 4, kNode, kNode};
    return {std::max(width(), 160) / 2 - kNode / 2, 10 + (page - 1) * kGapDown, kNode, kNode};
}

QRect WizardNodeStrip::captionRect(int page) const {
    const QRect r = nodeRect(page);
    const int high = std::max(18, fontMetrics().height() + 2);
    if (orientation_ == Qt::Horizontal) return {r.left() - 8, r.bottom() + 3, kGapAcross - 6, high};
    return {0, r.bottom() + 3, std::max(width(), 160), high};
}

std::vector<QLine> WizardNodeStrip::lineSegments() const {
    const int n = static_cast<int>(captions_.size());
    if (n < 2) return {};
    // Across, the captions hang below the nodes, so a single line through the centres passes above
    // them.
    if (orientation_ == Qt::Horizontal) return {QLine(nodeRect(1).center(), nodeRect(n).center())};
    // Down the strip each caption lies under its node: the line goes from
    // below a caption to the next node.
    std::vector<QLine> out;
    for (int page = 1; page < n; ++page) {
        const int x = nodeRect(page).center().x();
        const int from = captionRect(page).bottom() + 2;
        const int to = nodeRect(page + 1).top() - 2;
        // With an 18 pixel caption page 1 gives a line from y 45 to 68. A taller font can use up
        // that gap, and the piece is then left out.
        if (to > from) out.emplace_back(x, from, x, to);
    }
    return out;
}

void WizardNodeStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int n = static_cast<int>(captions_.size());
    p.setPen(QPen(QColor(128, 128, 128), 2));
    // The line goes first so that the filled nodes cover it where it runs through them.
    for (const QLine& segment : lineSegments()) p.drawLine(segment);
    for (int page = 1; page <= n; ++page) {
        const QRect r = nodeRect(page);
        p.setPen(Qt::black);
        p.setBrush(page == current_ ? QColor(0, 255, 0) : QColor(128, 128, 128));
        p.drawEllipse(r);
        const QString& caption = captions_[static_cast<size_t>(page - 1)];
        p.drawText(
            captionRect(page),
            (orientation_ == Qt::Horizontal ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignTop,
            caption);
    }
}

void WizardNodeStrip::mousePressEvent(QMouseEvent* event) {
    int hit = 0;
    const QPoint at = event->position().toPoint();
    for (int page = 1; page <= static_cast<int>(captions_.size()); ++page) {
        // Four pixels of margin make the small node easier to hit. The comparisons exclude the
        // edges, so node 1 across answers to x 7 to 26.
        const QRect r = nodeRect(page).adjusted(-4, -4, 4, 4);
        if (r.left() < at.x() && at.x() < r.right() && r.top() < at.y() && at.y() < r.bottom())
            hit = page;
    }
    // A miss is reported too, as page 0.
    if (clicked_) clicked_(hit);
}

QPushButton* namedButton(const char* caption, const char* name) {
    return named(new QPushButton(QString::fromLatin1(caption)), name);
}

QLabel* wrappedLabel(const char* text) {
    auto* l = new QLabel(QString::fromLatin1(text));
    l->setWordWrap(true);
    return l;
}

WizardButtonRow makeWizardButtons() {
    WizardButtonRow b{namedButton("About", "cmdAbout"),   namedButton("Cancel", "cmdCancel"),
                      namedButton("< Back", "cmdBack"),   namedButton("Next >", "cmdNext"),
                      namedButton("Finish", "cmdFinish"), new QHBoxLayout};
    // The stretch keeps About at the left end and pushes the other four to the right.
    b.row->addWidget(b.about);
    b.row->addStretch();
    for (QPushButton* p : {b.cancel, b.back, b.next, b.finish}) b.row->addWidget(p);
    return b;
}

void startOnPage(int page, int* shown, QWidget* panel, const WizardButtonRow& buttons) {
    if (page == *shown) return;  // the user's own place on a page stays
    *shown = page;
    if (focusFirstControl(panel)) return;
    for (QPushButton* b : {buttons.next, buttons.finish})
        if (b->isEnabled()) {
            b->setFocus(Qt::OtherFocusReason);
            return;
        }
}

}  // namespace lumi::plugins
