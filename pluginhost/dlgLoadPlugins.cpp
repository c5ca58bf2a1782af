/*
 * Shows the installed plug-ins with their status and lets the user install, load or unload one.
 * The window holds no plug-in data of its own: the buttons and the list pass the user's choice to
 * model_, and showItems then rebuilds the rows from it. Selection runs both ways, from a click
 * into the model and from the model back to the current row, and filling_ keeps the second from
 * setting off the first. Rows count from 0 in the list widget and from 1 in the model.
 */
#include "pluginhost/dlgLoadPlugins.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"
#include "platform/widgets/DefaultButton.h"
#include "pluginhost/PluginIcons.h"

namespace lumi {

dlgLoadPlugins::dlgLoadPlugins(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgLoadPlugins"));
    setWindowTitle(QStringLiteral("Plug-in Information "));
    // At 15 twips to the pixel (96 dpi), 7800 / 15 = 520 and 6075 / 15 = 405.
    resize(520, 405);  // 7800 by 6075 twips

    lstvPlugins_ = new QTreeWidget(this);
    lstvPlugins_->setObjectName(QStringLiteral("lstvPlugins"));
    lstvPlugins_->setColumnCount(2);
    lstvPlugins_->setHeaderLabels({QStringLiteral("Available Plug-ins"), QStringLiteral("Status")});
    lstvPlugins_->setRootIsDecorated(false);
    lstvPlugins_->setIconSize(QSize(32, 32));
    lstvPlugins_->setFont(QFont(QStringLiteral("Tahoma")));
    lstvPlugins_->header()->setStretchLastSection(false);
    // The name column takes the spare width and the status column stays as wide as its text; this
    // needs the stretching of the last section turned off first.
    lstvPlugins_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstvPlugins_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto* lblPluginDescription = new QLabel(QStringLiteral("Description:"), this);
    lblPluginDescription->setObjectName(QStringLiteral("lblPluginDescription"));
    QFont bold = lblPluginDescription->font();
    bold.setBold(true);
    lblPluginDescription->setFont(bold);
    lblFullDescription_ = new QLabel(this);
    lblFullDescription_->setObjectName(QStringLiteral("lblFullDescription"));
    lblFullDescription_->setWordWrap(true);
    lblFullDescription_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblFullDescription_->setMinimumHeight(48);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setPixmap(QPixmap::fromImage(pluginEmblem()));
    image1->setAlignment(Qt::AlignCenter);

    auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(110);
        return b;
    };
    auto* ok = button("OKButton", "OK");
    auto* install = button("cmdRegisterPlugin", "Install Plug-in");
    auto* load = button("cmdSetLoaded", "Load Plug-in");
    auto* unload = button("cmdUnLoadPlugin", "Unload Plug-in");

    auto* left = new QVBoxLayout;
    left->addWidget(lstvPlugins_, 1);
    left->addWidget(lblPluginDescription);
    left->addWidget(lblFullDescription_);
    auto* right = new QVBoxLayout;
    right->addWidget(image1);
    right->addSpacing(8);
    for (auto* b : {ok, install, load, unload}) right->addWidget(b);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The model changes first and the list is rebuilt after it, since the rows are copies that do
    // not follow the model by themselves. Unload and install keep the same order.
    connect(load, &QPushButton::clicked, this, [this] {
        model_.setSelectedLoaded(true);
        showItems();
    });
    connect(unload, &QPushButton::clicked, this, [this] {
        model_.setSelectedLoaded(false);
        showItems();
    });
    connect(install, &QPushButton::clicked, this, [this] {
        // An empty chooser_ means that none was set, and the file dialog is used. It is looked up
        // at each click, so setFileChooser also works after the window is built.
        PluginManagerModel::FileChooser chooser = chooser_;
        if (!chooser)
            chooser = [this](const std::string& filter, const std::string& title,
                             const std::string& folder) {
                QString file = QFileDialog::getOpenFileName(this, toQString(title),
                                                            toQString(folder), toQString(filter));
                // A cancelled file dialog returns an empty name, which the model receives as no
                // choice instead of as an empty path.
                return file.isEmpty() ? std::nullopt
                                      : std::optional<std::string>(fromQString(file));
            };
        model_.install(chooser);
        showItems();
    });
    // A click, or a move with the keys, picks the item the buttons act on; a
    // click on the item already current picks it too.
    const auto pick = [this](QTreeWidgetItem* item) {
        // While showItems refills the list, changes of the current item come from the program and
        // must not reach the model as clicks. The item is null when the list loses its current
        // row.
        if (filling_ || !item) return;
        // Row 0 is the model's item 1, hence the added 1; showItems takes it off again.
        model_.click(lstvPlugins_->indexOfTopLevelItem(item) + 1);
        lblFullDescription_->setText(toQString(model_.description()));
    };
    connect(lstvPlugins_, &QTreeWidget::currentItemChanged, this, pick);
    connect(lstvPlugins_, &QTreeWidget::itemClicked, this, pick);

    // The model is opened before the first fill, because showItems displays just what the model
    // holds at that moment.
    model_.open();
    showItems();
    // The window names no default button.
    noDefaultButton(this);
}

// Rebuilds the description and all rows from the model, then marks the model's selected item as
// the current one. To be called after each change to the model.
void dlgLoadPlugins::showItems() {
    lblFullDescription_->setText(toQString(model_.description()));
    const auto& items = model_.items();
    filling_ = true;
    lstvPlugins_->clear();
    for (const auto& it : items) {
        auto* row = new QTreeWidgetItem(lstvPlugins_, {toQString(it.text), toQString(it.status)});
        row->setData(0, Qt::UserRole, toQString(it.key));
        // An item whose icon key is not in the model's icon map gets a row without an icon.
        auto icon = model_.icons().find(it.iconKey);
        if (icon != model_.icons().end())
            row->setIcon(0, QIcon(QPixmap::fromImage(builtInPluginIcon(icon->second))));
    }
    // A selection outside 1 to the row count, such as 0 or one in an empty list, leaves the
    // current row unset here. With three rows, selected 3 becomes row 2.
    if (model_.selected() >= 1 && model_.selected() <= lstvPlugins_->topLevelItemCount())
        lstvPlugins_->setCurrentItem(lstvPlugins_->topLevelItem(model_.selected() - 1));
    filling_ = false;
}

}  // namespace lumi
