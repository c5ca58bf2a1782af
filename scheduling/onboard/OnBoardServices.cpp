#include "scheduling/onboard/OnBoardServices.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <sstream>

#include "core/displays/DisplayDatabaseClass.h"
#include "dialogs/shared/FileDialogs.h"
#include "dialogs/transmit/dlgPreview.h"
#include "platform/Numbers.h"
#include "platform/SharedRoutines.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/CenterForm.h"
#include "platform/widgets/frmAbout.h"
#include "scheduling/onboard/frmTransmissionUpdate.h"

namespace lumi::onboard {

namespace {

std::optional<std::string> openPlayfile(QWidget* owner) {
    FileDialogRequest request;
    request.title = "Open Playfile";
    request.filter = "Playfiles (*.*)|*.*";
    return ShowFileDialog(owner, request);
}

// A plain tick list of the RZ4 displays, until the suite's own chooser is
// linked in.
std::string tickDisplays(QWidget* owner, DisplayDatabaseClass& displays,
                         const std::string& preselect) {
    std::vector<std::string> ticked;
    std::stringstream in(preselect);
    for (std::string name; std::getline(in, name, ',');) ticked.push_back(name);
    QDialog dialog(owner);
    dialog.setObjectName("frmGetMultipleDisplays");
    dialog.setWindowTitle("Choose A Display To Transmit To!");
    auto* list = new QListWidget(&dialog);
    list->setObjectName("lstDisplays");
    for (int16_t i = 1; i <= displays.TotalDisplays(); ++i) {
        displays.CurrentDisplayNumber(i);
        if (!IsSignRZ4(static_cast<int16_t>(Val(displays.DisplayType())))) continue;
        auto* item = new QListWidgetItem(toQString(displays.DisplayName()), list);
        const bool on =
            std::find(ticked.begin(), ticked.end(), displays.DisplayName()) != ticked.end();
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    CenterForm(dialog);
    if (dialog.exec() != QDialog::Accepted) return {};
    std::string names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() != Qt::Checked) continue;
        if (!names.empty()) names += ",";
        names += fromQString(list->item(i)->text());
    }
    return names;
}

OnBoardServices defaults() {
    OnBoardServices s;
    s.choosePlayfile = openPlayfile;
    s.chooseDisplaysRZ4 = tickDisplays;
    s.previewFile = [](const std::string& display, const std::string& file) {
        clsFrm_Preview preview;
        preview.ShowPreview(display, file, nullptr);
    };
    s.previewPlayfile = [](const std::string& display, FrameInfoClass& playfile) {
        clsFrm_Preview preview;
        preview.ShowPreviewByObject(display, playfile, nullptr);
    };
    s.showAbout = [](QWidget* owner) {
        frmAbout box(libraryAboutInfo("OnBoard Scheduler",
                                      "Schedules playfiles on displays that play by themselves."),
                     owner);
        box.exec();
    };
    s.choosePrinter = [](QWidget* owner, QPrinter& printer) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    };
    s.upload = [](QWidget* owner, const UploadRequest& r) {
        frmTransmissionUpdate window(owner);
        window.obSchedule = r.obSchedule;
        window.obDisplays = r.obDisplays;
        window.SendToCF(r.SendToCF);
        window.obChosenDisplays = r.obChosenDisplays;
        window.exec();
    };
    return s;
}

}  // namespace

std::unique_ptr<DisplayDatabaseClass> readDisplayFile() {
    auto list = std::make_unique<DisplayDatabaseClass>();
    std::string file = "Displays.dat";
    (void)list->RetrieveAllDisplayInfoFromDisk(file);
    return list;
}

OnBoardServices& services() {
    static OnBoardServices s = defaults();
    return s;
}

void resetServices() { services() = defaults(); }

}  // namespace lumi::onboard
