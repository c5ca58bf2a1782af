/*
 * Opens the editor's dialogs for playfile, displays, about and printer through replaceable
 * functions. Each call first looks in the one shared EditorSeams object and, if a function is set
 * there, uses it in place of the real dialog, so the editor can run without a window waiting for
 * input.
 */
#include "scheduling/pcscheduler/EditorSeams.h"

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/choosers/dlgMultipleDisplays.h"
#include "dialogs/choosers/dlgNewOpenExisting.h"
#include "platform/widgets/frmAbout.h"

namespace lumi::pcsched {

EditorSeams& seams() {
    static EditorSeams s;
    return s;
}

std::optional<std::string> openPlayfile(QWidget* owner) {
    if (seams().openPlayfile) return seams().openPlayfile(owner);
    clsFrm_New_Open_PFile dialog;
    dialog.JustShowOpen(true);
    dialog.CheckForShowNextTime(false);
    dialog.Show(1);
    // nullopt tells a cancelled dialog apart from whatever OpenFile answers.
    if (dialog.Cancelled()) return std::nullopt;
    return dialog.OpenFile();
}

std::string chooseDisplays(QWidget* owner, DisplayDatabaseClass& list,
                           const std::string& startList) {
    if (seams().chooseDisplays) return seams().chooseDisplays(owner, list, startList);
    clsGetMultipleDisplays chooser;
    // The empty deleter lets the chooser hold a shared pointer to a list the caller owns; an
    // ordinary one would delete the list here.
    chooser.obDisplayList(
        std::shared_ptr<DisplayDatabaseClass>(&list, [](DisplayDatabaseClass*) {}));
    chooser.SetDisplayStartList(startList);
    return chooser.GetMultipleDisplays();
}

void showAbout(QWidget* owner) {
    if (seams().about) return seams().about(owner);
    frmAbout box(libraryAboutInfo("PC Scheduler",
                                  "Queues playfiles for the scheduler engine and shows the master "
                                  "schedule."),
                 owner);
    box.exec();
}

bool choosePrinter(QWidget* owner, QPrinter& printer) {
    if (seams().choosePrinter) return seams().choosePrinter(owner, printer);
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace lumi::pcsched
