/*
 * Draws the pictures for menu items and shows them in custom menu rows. An action holds one
 * picture and creates a row widget for each menu that asks for one; the rows keep no copy but read
 * the picture from the action whenever they size or paint themselves. Setting a new picture emits
 * the action's change signal, which makes its rows lay out and repaint. A click goes the other
 * way, from the row to the action's trigger.
 */
#include "dialogs/frameeditor/MenuPictures.h"

#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "dialogs/frameeditor/DisplayColour.h"
#include "platform/qt/QtText.h"

namespace lumi {

namespace {

QFont pictureFont() {
    QFont f(QStringLiteral("Terminal"));
    // The hint steers Qt to a fixed-pitch substitute where Terminal is not installed.
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

// One menu row: check mark, then the action's picture; a click triggers the
// action and closes the menus it stands in.
class PictureMenuRow : public QWidget {
  public:
    PictureMenuRow(PictureMenuAction* action, QWidget* parent) : QWidget(parent), action_(action) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        // The signal also comes when the check mark or enabled state changes. Geometry is updated
        // too, since a new picture may differ in size; with the row as context, the connection
        // ends when the row is destroyed.
        connect(action, &QAction::changed, this, [this] {
            updateGeometry();
            update();
        });
    }
    QSize sizeHint() const override {
        const QPixmap p = action_->picture();
        return {kPictureLeft + p.width() + 8, std::max(p.height() + 4, 22)};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A disabled row gets no highlight, matching the click handler, which ignores it.
        const bool hot = underMouse() && action_->isEnabled();
        if (hot) painter.fillRect(rect(), palette().highlight());
        if (action_->isCheckable() && action_->isChecked()) {
            const int mid = height() / 2;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(
                QPen(palette().color(hot ? QPalette::HighlightedText : QPalette::Text), 2));
            painter.drawPolyline(
                QPolygon({QPoint(6, mid), QPoint(10, mid + 4), QPoint(17, mid - 5)}));
        }
        const QPixmap p = action_->picture();
        painter.drawPixmap(kPictureLeft, (height() - p.height()) / 2, p);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Menus up the parent chain are closed before the trigger, so whatever the action starts
        // runs after they have been told to close.
        if (e->button() != Qt::LeftButton || !action_->isEnabled()) return;
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* menu = qobject_cast<QMenu*>(w)) menu->close();
        action_->trigger();
    }
    // The highlight depends on underMouse(), so entering and leaving must each force a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

  private:
    static constexpr int kPictureLeft = 24;
    PictureMenuAction* action_;
};

}  // namespace

QPixmap colourMenuPicture(uint32_t colour, const std::string& word) {
    const QFont font = pictureFont();
    // The width comes from a fixed word, not from the one drawn, so the pictures all line up at
    // one size; 120 / 15 adds 8 pixels. A longer word is cut at the edge.
    const QFontMetrics metrics(font);
    QPixmap picture(metrics.horizontalAdvance(QStringLiteral("Magenta ")) + 120 / 15,
                    metrics.height());
    picture.fill(colour == 0 ? Qt::white : Qt::black);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(displayQColor(colour));
    // drawText takes the baseline, so the ascent puts the top of the letters at the picture's top.
    painter.drawText(0, metrics.ascent(), toQString(word));
    return picture;
}

QPixmap editMenuIcon(EditCommand command) {
    QPixmap icon(16, 16);
    // A new pixmap's content is undefined until filled.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    switch (command) {
        case EditCommand::Cut:  // scissors
            p.drawLine(QPointF(4, 1), QPointF(10, 10));
            p.drawLine(QPointF(12, 1), QPointF(6, 10));
            p.drawEllipse(QPointF(4.5, 12.5), 2.5, 2.5);
            p.drawEllipse(QPointF(11.5, 12.5), 2.5, 2.5);
            break;
        case EditCommand::Copy:  // two sheets
            // The white fill lets the second sheet hide the part of the first that it overlaps, so
            // the drawing order matters.
            p.setBrush(Qt::white);
            p.drawRect(QRectF(1.5, 1.5, 8, 10));
            p.drawRect(QRectF(6.5, 4.5, 8, 10));
            break;
        case EditCommand::Paste:  // a clipboard and its sheet
            p.setBrush(QColor(0xC0, 0x90, 0x50));
            p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6.5, 6.5, 8, 8));
            p.setBrush(Qt::gray);
            p.drawRect(QRectF(4.5, 1, 4, 3));
            break;
    }
    return icon;
}

PictureMenuAction::PictureMenuAction(const QString& text, QObject* parent) : QWidgetAction(parent) {
    setText(text);
}

// The picture is stored before the signal goes out, because the rows respond by reading it back.
void PictureMenuAction::setPicture(const QPixmap& picture) {
    picture_ = picture;
    emit changed();  // its rows repaint
}

// Qt calls this for each container the action is added to, so one action can stand in several
// menus with a row in each.
QWidget* PictureMenuAction::createWidget(QWidget* parent) {
    return new PictureMenuRow(this, parent);
}

}  // namespace lumi
