#pragma once

// The pictures that stand in for the text of the colour and edit menu items:
// a colour's word written in that colour on black (on white for black), and
// the clipboard commands' icons. A colour item is a menu action that shows
// its picture, with the check mark beside it.

#include <QPixmap>
#include <QWidgetAction>
#include <cstdint>
#include <string>

namespace lumi {

// The word in `colour` on black, or on white when the colour is black; as
// wide as "Magenta " plus 120 twips, in the menus' picture font.
QPixmap colourMenuPicture(uint32_t colour, const std::string& word);

enum class EditCommand { Cut, Copy, Paste };
// A small drawn icon of the command.
QPixmap editMenuIcon(EditCommand command);

class PictureMenuAction : public QWidgetAction {
    Q_OBJECT

  public:
    PictureMenuAction(const QString& text, QObject* parent);
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }

  protected:
    QWidget* createWidget(QWidget* parent) override;

  private:
    QPixmap picture_;
};

}  // namespace lumi
