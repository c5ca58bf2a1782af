/*
 * Shows where the scheduler database lies and lets the user change it. The constructor does all
 * the work: it builds the page, fills the read-only path field from settings() and wires the
 * buttons. Change hands over to ChangeSchedulerDatabase() and then shows the path anew, while Done
 * just closes the dialog.
 */
#include "scheduling/pcscheduler/dlgOptions.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/RegAccess.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/clsSettingsInfo.h"

namespace lumi::pcsched {

dlgOptions::dlgOptions(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dlgOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(Qt::Dialog | Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget;
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Scheduler Database")), 0, 0, 1, 2);
    txtSchedulerDatabase_ = named(new QLineEdit, "txtSchedulerDatabase");
    txtSchedulerDatabase_->setReadOnly(true);
    txtSchedulerDatabase_->setMinimumWidth(320);
    grid->addWidget(txtSchedulerDatabase_, 1, 0);
    auto* change = named(new QPushButton(QStringLiteral("Change")), "cmdChange");
    grid->addWidget(change, 1, 1);
    grid->setRowStretch(2, 1);
    tabs->addTab(page, QStringLiteral("Database"));
    layout->addWidget(tabs);
    auto* done = named(new QPushButton(QStringLiteral("Done")), "cmdDone");
    layout->addWidget(done, 0, Qt::AlignRight);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(change, &QPushButton::clicked, this, [this] {
        runHandler(
            "dlgOptions.cmdChange_Click", [&] { ChangeSchedulerDatabase(this); },
            [this] {
                // The path is read from settings() again, since ChangeSchedulerDatabase() hands
                // nothing back to this dialog.
                txtSchedulerDatabase_->setText(
                    toQString(DatabaseLocation::effectiveLocation(settings().AdminPath)));
            });
    });
    txtSchedulerDatabase_->setText(
        toQString(DatabaseLocation::effectiveLocation(settings().AdminPath)));
    // The registry gets AdminPath as it stands in the settings, not the location that
    // effectiveLocation() works out for display.
    SetRegValue("LumicueLite", "Database", "AdminLocation", settings().AdminPath);
    // This comes last because sizeHint() depends on the widgets already in the layout.
    setFixedSize(sizeHint());
}

}  // namespace lumi::pcsched
