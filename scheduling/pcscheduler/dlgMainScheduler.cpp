/*
 * Runs the plug-in's main window, a small dialog of fixed size with two buttons and a short menu.
 * A click goes through runHandler() either to another modal dialog or to model_, which receives
 * callbacks at construction so that it can open dialogs itself. The first time the window becomes
 * active, event() has the model do its start-up work, and the window closes if the model answers
 * false.
 */
#include "scheduling/pcscheduler/dlgMainScheduler.h"

#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/widgets/WindowKit.h"
#include "scheduling/pcscheduler/DatabaseMod.h"
#include "scheduling/pcscheduler/EditorSeams.h"
#include "scheduling/pcscheduler/clsScheduleInterface.h"
#include "scheduling/pcscheduler/dlgDisplayManagementInterface.h"
#include "scheduling/pcscheduler/dlgOptions.h"
#include "scheduling/pcscheduler/frmMasterSchedule.h"

namespace lumi::pcsched {

namespace {
// Blocks until the table is closed. The model's callback and the Update Display Information menu
// item both come here.
void showDisplayTable(QWidget* owner) {
    dlgDisplayManagementInterface table(owner);
    table.exec();
}
}  // namespace

// The callbacks reach the model in a fixed order: change the database, show the display table,
// call createNew(). The first two capture this, which holds because model_ is a member and does
// not outlive the dialog.
dlgMainScheduler::dlgMainScheduler(QWidget* parent)
    : QDialog(parent),
      model_({[this] { ChangeSchedulerDatabase(this); }, [this] { showDisplayTable(this); },
              [] { (void)clsScheduleInterface::createNew("", "", nullptr); }}) {
    setObjectName(QStringLiteral("dlgMainScheduler"));
    setWindowTitle(QStringLiteral("PC-Scheduler Plugin Interface"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);
    auto* layout = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    layout->setMenuBar(menus);
    QMenu* tools = menus->addMenu(QStringLiteral("&Tools"));
    tools->addAction(QStringLiteral("&Options"), this, [this] {
        runHandler("dlgMainScheduler.mnuOptions_Click", [&] {
            dlgOptions options(this);
            options.exec();
        });
    });
    tools->addSeparator();
    tools->addAction(QStringLiteral("&Update Display Information"), this, [this] {
        runHandler("dlgMainScheduler.mnuUpdate_Click", [&] { showDisplayTable(this); });
    });
    menus->addAction(QStringLiteral("&About"), this, [this] {
        runHandler("dlgMainScheduler.mnuAbout_Click", [&] { showAbout(this); });
    });
    auto* greeting = new QLabel(QStringLiteral(
        "Welcome to LumiCue PC-Scheduler!        This interface will allow you to look at what has "
        "been scheduled, its status and even add playfiles to the schedule."));
    greeting->setWordWrap(true);
    layout->addWidget(greeting);
    auto* view =
        named(new QPushButton(QStringLiteral("View Master Schedule")), "cmdViewMasterSchedule");
    auto* add = named(new QPushButton(QStringLiteral("Schedule a Playfile ")), "cmdAddNewSchedule");
    for (QPushButton* b : {view, add}) {
        b->setMinimumHeight(56);
        layout->addWidget(b);
    }
    connect(view, &QPushButton::clicked, this, [this] {
        runHandler("dlgMainScheduler.cmdViewMasterSchedule_Click", [&] { viewMasterSchedule(); });
    });
    connect(add, &QPushButton::clicked, this, [this] {
        runHandler("dlgMainScheduler.cmdAddNewSchedule_Click", [&] { model_.scheduleAPlayfile(); });
    });
    setFixedSize(420, 230);
}

void dlgMainScheduler::viewMasterSchedule() {
    frmMasterSchedule master(this);
    master.exec();
}

bool dlgMainScheduler::event(QEvent* e) {
    // WindowActivate comes again each time the window regains the focus, so activated() keeps
    // later ones from repeating the start-up work. The timer has this as its context, so the call
    // is dropped if the dialog is destroyed first.
    if (e->type() == QEvent::WindowActivate && !model_.activated()) {
        // After the activation itself, so that the window is up behind the messages.
        QTimer::singleShot(0, this, [this] {
            runHandler("dlgMainScheduler.Form_Activate", [&] {
                if (!model_.firstActivation()) reject();
            });
        });
    }
    return QDialog::event(e);
}

}  // namespace lumi::pcsched
