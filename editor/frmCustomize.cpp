/*
 * Shows the two customisation lists in a Qt dialog and passes the user's actions on to
 * CustomizeLists, which holds the entries, the selection and the outcome. Selecting a row stores
 * its index there. Each button runs its handler through act, which then redraws both views from
 * the lists and ends the dialog once the outcome is no longer Open. Escape and closing the window
 * take the same way as the Cancel button.
 */
#include "editor/frmCustomize.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"

namespace lumi::editor {
namespace {

QTreeWidget* makeList(const char* name, const char* heading, QWidget* parent) {
    auto* list = named(new QTreeWidget(parent), name);
    list->setColumnCount(1);
    list->setHeaderLabels({QString::fromLatin1(heading)});
    // The entries are a flat list, so the space for expand marks is dropped.
    list->setRootIsDecorated(false);
    list->setIconSize(QSize(16, 16));
    list->setMinimumWidth(270);
    return list;
}

}  // namespace

frmCustomize::frmCustomize(CustomizeLists& lists, std::function<QImage(const std::string&)> picture,
                           QWidget* parent)
    : QDialog(parent), lists_(lists), picture_(std::move(picture)) {
    setObjectName(QStringLiteral("frmCustomize"));
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar has no close
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    ListView1_ = makeList("ListView1", "Available Buttons:", this);
    ListView2_ = makeList("ListView2", "Toolbar Buttons:", this);
    auto button = [this](const char* name, const char* text) {
        auto* b = named(new QPushButton(QString::fromLatin1(text), this), name);
        b->setMinimumWidth(96);
        return b;
    };
    auto* add = button("cmdAdd", "Add ->");
    auto* remove = button("cmdRemove", "<- Remove");
    auto* up = button("cmdUp", "Move Up");
    auto* down = button("cmdDown", "Move Down");
    auto* close = button("cmdClose", "Close");
    auto* reset = button("cmdReset", "Reset");
    auto* cancel = button("cmdCancel", "Cancel");

    // The stretches above and below keep Add and Remove at mid-height between the lists.
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add);
    middle->addWidget(remove);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(close);
    right->addWidget(reset);
    right->addWidget(cancel);
    right->addSpacing(24);
    right->addWidget(up);
    right->addWidget(down);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    // Both lists have stretch 1 and share extra width equally, while the button columns keep
    // theirs.
    layout->addWidget(ListView1_, 1);
    layout->addLayout(middle);
    layout->addWidget(ListView2_, 1);
    layout->addLayout(right);
    resize(780, 400);

    // Without a current item the index is -1, which is the lists' own value for no selection.
    connect(ListView1_, &QTreeWidget::currentItemChanged, this, [this] {
        lists_.selectAvailable(ListView1_->indexOfTopLevelItem(ListView1_->currentItem()));
    });
    connect(ListView2_, &QTreeWidget::currentItemChanged, this, [this] {
        lists_.selectToolbar(ListView2_->indexOfTopLevelItem(ListView2_->currentItem()));
    });
    connect(add, &QPushButton::clicked, this,
            [this] { act("cmdAdd_Click", [this] { lists_.cmdAdd_Click(); }); });
    connect(remove, &QPushButton::clicked, this,
            [this] { act("cmdRemove_Click", [this] { lists_.cmdRemove_Click(); }); });
    connect(up, &QPushButton::clicked, this,
            [this] { act("cmdUp_Click", [this] { lists_.cmdUp_Click(); }); });
    connect(down, &QPushButton::clicked, this,
            [this] { act("cmdDown_Click", [this] { lists_.cmdDown_Click(); }); });
    connect(close, &QPushButton::clicked, this,
            [this] { act("cmdClose_Click", [this] { lists_.cmdClose_Click(); }); });
    connect(reset, &QPushButton::clicked, this,
            [this] { act("cmdReset_Click", [this] { lists_.cmdReset_Click(); }); });
    connect(cancel, &QPushButton::clicked, this,
            [this] { act("cmdCancel_Click", [this] { lists_.cmdCancel_Click(); }); });
    // Shows the entries and selection the lists already hold, before the first click.
    refresh();
}

// The common way for all buttons: "cmdAdd_Click" is run under the name
// "frmCustomize.cmdAdd_Click". Close, Reset and Cancel all end with result 0, so the caller has to
// read the lists' outcome to tell them apart.
void frmCustomize::act(const char* where, const std::function<void()>& handler) {
    const std::string name = std::string("frmCustomize.") + where;
    runHandler(name, handler, [this] {
        refresh();
        if (lists_.outcome() != CustomizeLists::Outcome::Open) done(0);
    });
}

// Rebuilds both views from scratch, so a handler only has to change the lists. The items carry no
// link back to their entries; a row's index is what connects the two.
void frmCustomize::refresh() {
    auto fill = [this](QTreeWidget* view, const std::vector<CustomizeEntry>& entries,
                       int selected) {
        // Unblocked, clear() would report a lost current item and overwrite the selection in the
        // lists, and a second Move Up would no longer have its entry.
        const QSignalBlocker quiet(view);  // our own selection is not the user's
        view->clear();
        for (const auto& e : entries) {
            auto* item = new QTreeWidgetItem(view, {toQString(e.text)});
            // The picture function may be empty, and an entry may have no picture key; both cases
            // end in the blank picture, as does a null image from the function.
            QImage icon = !e.icon.empty() && picture_ ? picture_(e.icon) : QImage();
            if (icon.isNull()) {  // a blank picture keeps the texts in line
                icon = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
                icon.fill(Qt::transparent);
            }
            item->setIcon(0, QIcon(QPixmap::fromImage(icon)));
            item->setToolTip(0, toQString(e.toolTip));
        }
        // Index -1 or one past the last row selects nothing.
        if (selected >= 0 && selected < view->topLevelItemCount())
            view->setCurrentItem(view->topLevelItem(selected));
    };
    fill(ListView1_, lists_.available(), lists_.selectedAvailable());
    fill(ListView2_, lists_.toolbar(), lists_.selectedToolbar());
}

// Escape arrives here. While the outcome is Open, Cancel runs first and act ends the dialog
// through done; once an outcome is set, the base class may close it, so Cancel never replaces a
// Close or Reset.
void frmCustomize::reject() {
    if (lists_.outcome() == CustomizeLists::Outcome::Open)
        act("cmdCancel_Click", [this] { lists_.cmdCancel_Click(); });
    else
        QDialog::reject();
}

// Closing the window while the outcome is Open would otherwise end the dialog without recording a
// cancel.
void frmCustomize::closeEvent(QCloseEvent* event) {
    if (lists_.outcome() == CustomizeLists::Outcome::Open) {
        event->ignore();  // the dialog ends through its Cancel
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace lumi::editor
