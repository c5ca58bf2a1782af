#pragma once

// The node address list dialog ("Add Multiple ID's"): edits a display's list
// of node addresses, each 1 to 200, kept sorted as text.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace lumi {

// The list without the window.
class MultipleIdList {
  public:
    enum class AddResult { Added, Refused, AlreadyListed };
    // Fills the list from an ID text: with a comma, each piece as the decimal
    // text of its value; a text without a comma leaves the list empty.
    void load(const std::string& ids);
    AddResult add(const std::string& typed);
    void remove(int index);
    const std::vector<std::string>& items() const { return items_; }
    // The items joined by ",".
    std::string text() const;

  private:
    std::vector<std::string> items_;
};

class dlgAddMultipleIDs : public QDialog {
    Q_OBJECT
  public:
    explicit dlgAddMultipleIDs(QWidget* parent = nullptr);
    // Shows the dialog modally for `IDString`; Done hands back the edited
    // list, Cancel (also Esc or the close box) leaves it as it was.
    static void GetIDs(std::string& IDString, QWidget* parent = nullptr);

    void load(const std::string& ids);
    bool Cancelled() const { return cancelled_; }
    std::string text() const { return list_.text(); }
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void addTyped();
    void removeSelected();
    void refresh();

    MultipleIdList list_;
    QLineEdit* edit_;
    QListWidget* items_;
    bool cancelled_ = false;
};

}  // namespace lumi
