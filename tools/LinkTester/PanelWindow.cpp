/*
 * Builds the widgets of a panel and carries values between them and the model, matched by object
 * name. A click copies the widgets into the model, runs the logic's handler, and shows the model
 * again. Caption changes made by the handler also refresh the widgets while it is still running.
 * Closing takes a separate path that aborts a running command or closes the connection.
 */
#include "tools/LinkTester/PanelWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi::linktester {

namespace {

std::string nameOf(const QObject* o) { return o->objectName().toStdString(); }

}  // namespace

PanelWindow::PanelWindow(QWidget* parent)
    : QDialog(parent), control_(std::make_unique<nyxDispTrans>()) {
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::setLogic(std::unique_ptr<PanelLogic> logic) {
    logic_ = std::move(logic);
    // Every setCaption in a handler now refreshes the whole window, not just the one label, so
    // text and list changes made before it appear as well.
    model_.changed = [this] { fromModel(); };
}

void PanelWindow::run(const std::string& button) {
    runHandler(
        "PanelWindow." + button + "_Click",
        [&] {
            // Handlers read only the model, so without this copy they would work with the entries
            // of the previous press.
            toModel();
            logic_->press(button);
        },
        [this] { fromModel(); });
}

// True when the window may go; a command still running is stopped first (the
// window then goes on the next try).
bool PanelWindow::mayClose() {
    bool close = true;
    runHandler("PanelWindow.Form_Unload", [&] {
        // While a handler is on the stack the window has to stay, since that handler still uses
        // the logic and the model. The abort only asks the command to end, hence the refusal this
        // time.
        if (logic_->busy()) {
            control_->UserAbort();
            close = false;
            return;
        }
        logic_->closeConnection();
    });
    return close;
}

void PanelWindow::closeEvent(QCloseEvent* e) {
    if (!mayClose()) {
        e->ignore();
        return;
    }
    e->accept();
    // For a visible dialog QDialog::closeEvent calls the virtual reject(), so mayClose() runs a
    // second time on this path and closeConnection() is called again.
    QDialog::closeEvent(e);
}

// Escape reaches a dialog here without a close event, so the same check is needed.
void PanelWindow::reject() {
    if (mayClose()) QDialog::reject();
}

QPushButton* PanelWindow::button(const std::string& name, const std::string& caption) {
    auto* b = new QPushButton(toQString(caption));
    b->setObjectName(QString::fromStdString(name));
    // Push buttons in a QDialog are auto-default, and Enter in an entry box would otherwise click
    // one and send its command.
    b->setAutoDefault(false);
    // The name is captured by value because the caller's string may be gone when the click comes.
    connect(b, &QPushButton::clicked, this, [this, name] { run(name); });
    return b;
}

QLineEdit* PanelWindow::edit(const std::string& name, const char* mask) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromStdString(name));
    // A masked box starts with its empty mask; the model's text is used only for plain boxes.
    if (mask) {
        e->setInputMask(QString::fromLatin1(mask));
    } else {
        e->setText(toQString(model_.textOf(name)));
    }
    return e;
}

QComboBox* PanelWindow::combo(const std::string& name, bool editable) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromStdString(name));
    c->setEditable(editable);
    for (const auto& entry : model_.entries[name]) c->addItem(toQString(entry));
    // Adding the first item to an empty combo box selects it, so the model's position is set
    // afterwards; -1 leaves nothing picked.
    c->setCurrentIndex(model_.positionOf(name));
    // Has to follow setCurrentIndex, which puts the picked entry's text into the edit field.
    if (editable) c->setEditText(toQString(model_.textOf(name)));
    if (editable) {
        c->setMinimumContentsLength(7);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    return c;
}

namespace {

// A record's text field is padded with NULs: a label shows it up to the first.
QString labelText(const std::string& caption) {
    return toQString(caption.substr(0, caption.find('\0')));
}

}  // namespace

QLabel* PanelWindow::label(const std::string& name, const std::string& caption) {
    // A caption already in the model wins over the argument, which is how the status label gets
    // its first text without passing one.
    auto it = model_.caption.find(name);
    auto* l = new QLabel(labelText(it != model_.caption.end() ? it->second : caption));
    if (!name.empty()) l->setObjectName(QString::fromStdString(name));
    return l;
}

QLabel* PanelWindow::statusLabel(int minimumWidth) {
    auto* l = label("lblStatus");
    l->setMinimumWidth(minimumWidth);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QGridLayout* PanelWindow::pairs(std::initializer_list<Pair> items) {
    auto* g = new QGridLayout;
    int i = 0;
    for (const Pair& p : items) {
        // Two pairs share a row of four columns: item 3 goes to row 1, with its label in column 2
        // and its box in column 3.
        g->addWidget(label(p.labelName, p.caption), i / 2, 2 * (i % 2));
        g->addWidget(edit(p.editName), i / 2, 2 * (i % 2) + 1);
        ++i;
    }
    return g;
}

QWidget* PanelWindow::innerPage(QTabWidget* outer, const std::string& outerTitle,
                                const std::string& innerName, const std::string& innerTitle,
                                QWidget* page) {
    auto* holder = new QWidget;
    auto* lay = new QVBoxLayout(holder);
    auto* inner = new QTabWidget;
    inner->setObjectName(QString::fromStdString(innerName));
    inner->addTab(page, toQString(innerTitle));
    lay->addWidget(inner);
    outer->addTab(holder, toQString(outerTitle));
    return holder;
}

void PanelWindow::toModel() {
    for (auto* e : findChildren<QLineEdit*>()) {
        const std::string n = nameOf(e);
        // Only names the model already holds are read, so a new box needs an entry in model_.text
        // before a handler can see what was typed.
        if (n.empty() || !model_.text.count(n)) continue;
        // A masked entry keeps its prompt characters where nothing was typed.
        model_.text[n] = fromQString(e->inputMask().isEmpty() ? e->text() : e->displayText());
    }
    for (auto* c : findChildren<QComboBox*>()) {
        const std::string n = nameOf(c);
        if (n.empty()) continue;
        // Typed text need not match the picked position, so an editable list stores both, and
        // textOf gives what was typed.
        model_.pick[n] = c->currentIndex();
        if (c->isEditable()) model_.text[n] = fromQString(c->currentText());
    }
}

void PanelWindow::fromModel() {
    for (auto* l : findChildren<QLabel*>()) {
        auto it = model_.caption.find(nameOf(l));
        if (it != model_.caption.end()) l->setText(labelText(it->second));
    }
    for (auto* e : findChildren<QLineEdit*>()) {
        // Masked boxes keep what the user typed, and the edit field inside an editable combo box
        // belongs to that combo box.
        if (!e->inputMask().isEmpty() || qobject_cast<QComboBox*>(e->parent())) continue;
        auto it = model_.text.find(nameOf(e));
        if (it == model_.text.end()) continue;
        const QString t = toQString(it->second);
        // Setting equal text would still move the cursor and drop the selection, and this runs at
        // each caption change. A box edited during a command is set back to the model's text.
        if (e->text() != t) e->setText(t);
    }
    for (auto* w : findChildren<QListWidget*>()) {
        auto it = model_.lines.find(nameOf(w));
        if (it == model_.lines.end()) continue;
        w->clear();
        for (const auto& line : it->second) w->addItem(toQString(line));
    }
    if (auto* tree = findChild<QTreeWidget*>("lstvAdvancedDiagnostics")) {
        // With an unchanged row count the items are rewritten in place, which keeps the selection
        // and scroll position; a different count or an empty list rebuilds the tree.
        if (static_cast<std::size_t>(tree->topLevelItemCount()) != model_.statRows.size() ||
            model_.statRows.empty()) {
            tree->clear();
            for (const auto& [prop, value] : model_.statRows)
                tree->addTopLevelItem(
                    new QTreeWidgetItem(QStringList{toQString(prop), toQString(value)}));
        } else {
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                tree->topLevelItem(i)->setText(
                    0, toQString(model_.statRows[static_cast<std::size_t>(i)].first));
                tree->topLevelItem(i)->setText(
                    1, toQString(model_.statRows[static_cast<std::size_t>(i)].second));
            }
        }
    }
}

}  // namespace lumi::linktester
