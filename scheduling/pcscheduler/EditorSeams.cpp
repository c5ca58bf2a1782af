#include "scheduling/pcscheduler/EditorSeams.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/displays/DisplayDatabaseClass.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/frmAbout.h"

namespace lumi::pcsched {

EditorSeams& seams() {
    static EditorSeams s;
    return s;
}

std::optional<std::string> openPlayfile(QWidget* owner) {
    if (seams().openPlayfile) return seams().openPlayfile(owner);
    FileDialogRequest r;
    r.title = "Open Playfile";
    r.filter = "Playfiles (*.lq3)|*.lq3|All Files (*.*)|*.*";
    return ShowFileDialog(owner, r);
}

std::string chooseDisplays(QWidget* owner, DisplayDatabaseClass& list,
                           const std::string& startList) {
    if (seams().chooseDisplays) return seams().chooseDisplays(owner, list, startList);
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Choose A Display To Transmit To!"));
    auto* layout = new QVBoxLayout(&dlg);
    auto* box = named(new QListWidget, "lstDisplays");
    const std::vector<std::string> start = split(startList, '\xFF');
    for (int16_t n = 1; n <= list.TotalDisplays(); ++n) {
        list.CurrentDisplayNumber(n);
        auto* item = new QListWidgetItem(toQString(list.DisplayName()), box);
        bool on = false;
        for (const std::string& s : start) on = on || iequals(s, list.DisplayName());
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(box);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return "";
    std::string chosen;
    for (int i = 0; i < box->count(); ++i)
        if (box->item(i)->checkState() == Qt::Checked)
            chosen += (chosen.empty() ? "" : ",") + fromQString(box->item(i)->text());
    return chosen;
}

void showAbout(QWidget* owner) {
    if (seams().about) return seams().about(owner);
    frmAbout box(libraryAboutInfo("PC Scheduler",
                                  "Queues playfiles for the scheduler engine and shows the master "
                                  "schedule."),
                 owner);
    box.exec();
}

}  // namespace lumi::pcsched
