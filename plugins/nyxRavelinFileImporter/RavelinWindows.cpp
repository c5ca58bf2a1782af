/*
 * Runs the wizard that converts between a picture list and an AVI movie, and hands a finished
 * movie to the host's document or frame window. The browse handlers fill conv_, the two read-only
 * path fields and the space figures; IsPageComplete() decides from these which pages may be
 * entered, and refresh() brings the widgets in line with page_. Finish runs the conversion and
 * leaves the path of a new movie in sNewAVICreated. The two plug-in entry points read that string
 * once exec() returns, so an empty string is how they learn that there is nothing to insert.
 */
#include "plugins/nyxRavelinFileImporter/RavelinWindows.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "core/FrameInfoObject.h"
#include "core/movie/MovieReader.h"
#include "core/playfile/FrameInfoClass.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WindowKit.h"
#include "platform/widgets/clsSpecialFolder.h"
#include "plugins/nyxPackAndGo/PackAndGo.h"
#include "plugins/shared/PluginShared.h"
#include "plugins/shared/WizardNodeStrip.h"

namespace lumi::ravelin {

namespace fs = std::filesystem;

namespace {

// One chooser is shared by all wizards in the process. While it holds no function, the file browse
// handler opens the real dialog instead.
std::function<std::string(bool)>& fileChooser() {
    static std::function<std::string(bool)> chooser;
    return chooser;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference handed to PluginBase
// stays valid.
const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{QStringLiteral("nyxRavelinFileImporter.nyxRavelinImp"),
                                           QString::fromLatin1(kDescription),
                                           QStringLiteral("Ravelin Importer")};
    return texts;
}

// Adds a row through the document's own InsertRow, then fills it through the playfile object
// behind the document. The checks for a null document, an empty name or a missing file come before
// anything is touched, so callers may pass an empty movie name when no movie was built.
bool InsertMovieIntoDocument(QObject* document, const std::string& movie, int16_t rate) {
    if (!document || movie.empty() || !fileExists(movie)) return false;
    const com::DispResult r = com::GetProperty(document, u"PlayfileFrameInformation");
    FrameInfoClass* pf = r.ok() ? FrameInfoObject::playfileOf(r.value.value<QObject*>()) : nullptr;
    if (!pf) return false;
    // The result of InsertRow is discarded, so the frame count is the evidence: 5 before and 5
    // after means no row was added, 6 means there is one to fill.
    const int16_t before = pf->TotalFrames();
    (void)com::CallByName(document, u"InsertRow");
    if (pf->TotalFrames() == before) return false;  // refused: the selected frame stays as it was
    // A movie that cannot be opened counts as 0 frames and the row is still filled in. One of
    // 40000 frames is cut to 32767, which keeps the later cast to int16_t in range.
    MovieReader reader;
    // A frame counts its movie's frames in 16 bits: a longer movie plays its
    // first 32767, as a display's limit is.
    const int64_t frames =
        std::clamp<int64_t>(reader.open(movie) ? reader.frameCount() : 0, 0, 32767);
    // These setters take no row number and write to the selected frame. They must stay behind the
    // count check, or a refused insert would overwrite an existing frame.
    pf->PictureFileDisplay(0);
    pf->PicturefileName(movie);
    pf->PictureFileType(1);
    pf->TotalDisplayFramesUsedForThisFrame(static_cast<int16_t>(frames));
    pf->FrameType(1);
    // The delay here is in milliseconds: a rate of 10 gives 100.
    pf->DelayTime(FrameDelayMs(rate));
    (void)com::CallByName(document, u"RefreshMe");
    return true;
}

// The chooser stays in force for later wizards as well; setting an empty function brings the real
// dialog back.
void dlgRavelinConverter::setFileChooser(std::function<std::string(bool)> chooser) {
    fileChooser() = std::move(chooser);
}

// Builds the pages first, then the buttons, then the connections, and calls refresh() last.
dlgRavelinConverter::dlgRavelinConverter(QWidget* parent) : QDialog(parent) {
    setObjectName("dlgRavelinConverter");
    setWindowTitle(QStringLiteral("Ravelin Conversion Wizard"));
    nodes_ = named(new plugins::WizardNodeStrip(
                       {QStringLiteral("Start"), QStringLiteral("Choose Conversion"),
                        QStringLiteral("Pick files to pack"), QStringLiteral("Choose Destination"),
                        QStringLiteral("Choose Options"), QStringLiteral("Finish")},
                       [this](int page) {
                           // A click on the strip may jump to any page that can be entered. On a
                           // refusal page_ is left alone, and the refresh() below sets the strip
                           // back to it.
                           if (IsPageComplete(page))
                               page_ = page;
                           else
                               QApplication::beep();
                           refresh();
                       },
                       Qt::Vertical),
                   "picNavigation");
    // The order of the addWidget() calls must match the titles above and the page numbers in
    // IsPageComplete(): page 4 is index 3 here.
    pages_ = named(new QStackedWidget, "SSTab1");

    auto* start = new QWidget;
    auto* startLayout = new QHBoxLayout(start);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(QStringLiteral(":/nyxRavelinFileImporter/101.png")).scaled(96, 96));
    startLayout->addWidget(picture);
    startLayout->addWidget(
        plugins::wrappedLabel("Converts a Ravelin picture list into an AVI movie for a "
                              "playfile, or a movie back into pictures."),
        1);
    pages_->addWidget(start);

    auto* which = new QWidget;
    auto* whichLayout = new QVBoxLayout(which);
    optToAVI_ =
        named(new QRadioButton(QStringLiteral("I want to convert a Ravelin file into an AVI file")),
              "optToAVI");
    optToRVA_ =
        named(new QRadioButton(QStringLiteral("I want to convert an AVI File to a Ravelin file")),
              "optToRVA");
    optToAVI_->setChecked(true);
    whichLayout->addWidget(optToAVI_);
    whichLayout->addWidget(optToRVA_);
    whichLayout->addStretch();
    pages_->addWidget(which);

    auto* pick = new QWidget;
    auto* pickLayout = new QVBoxLayout(pick);
    pickLayout->addWidget(plugins::wrappedLabel("Which file you would like to convert?"));
    auto* fileRow = new QHBoxLayout;
    txtFile_ = named(new QLineEdit, "txtFile");
    // Read-only, so text gets in only through the browse handler after a successful load.
    // IsPageComplete() relies on this when it takes a non-empty field to mean that conv_ has a
    // file.
    txtFile_->setReadOnly(true);
    auto* browseFile = plugins::namedButton("Browse...", "cmdBrowseFile");
    fileRow->addWidget(txtFile_, 1);
    fileRow->addWidget(browseFile);
    pickLayout->addLayout(fileRow);
    pickLayout->addStretch();
    pages_->addWidget(pick);

    auto* dest = new QWidget;
    auto* destLayout = new QVBoxLayout(dest);
    destLayout->addWidget(plugins::wrappedLabel("Where should I save the converted file(s)?"));
    auto* folderRow = new QHBoxLayout;
    txtFolder_ = named(new QLineEdit, "txtFolder");
    // Read-only for the same reason: the folder and freeKB_ are set together by the browse
    // handler.
    txtFolder_->setReadOnly(true);
    auto* browseFolder = plugins::namedButton("Browse...", "cmdBrowseFolder");
    folderRow->addWidget(txtFolder_, 1);
    folderRow->addWidget(browseFolder);
    destLayout->addLayout(folderRow);
    auto* sizes = new QGroupBox(QStringLiteral("File Size Information"));
    auto* sizesLayout = new QVBoxLayout(sizes);
    lblNeeded_ = named(new QLabel(QStringLiteral("Free space needed :")), "lblNeeded");
    lblAvailable_ =
        named(new QLabel(QStringLiteral("Free space available: unknown")), "lblAvailable");
    sizesLayout->addWidget(lblNeeded_);
    sizesLayout->addWidget(lblAvailable_);
    destLayout->addWidget(sizes);
    destLayout->addStretch();
    pages_->addWidget(dest);

    auto* options = new QWidget;
    auto* optionsLayout = new QHBoxLayout(options);
    txtFrameRate_ = named(new QLineEdit(QStringLiteral("10")), "txtFrameRate");
    // Three characters can still spell more than 999: "1e4" reads as 10000 and "9e9" is far out of
    // range, so CheckFrameRate() has to test the value itself.
    txtFrameRate_->setMaxLength(3);
    txtFrameRate_->setMaximumWidth(60);
    optionsLayout->addWidget(new QLabel(QStringLiteral("AVI Frame Rate:")), 0, Qt::AlignTop);
    optionsLayout->addWidget(txtFrameRate_, 0, Qt::AlignTop);
    optionsLayout->addWidget(new QLabel(QStringLiteral("frames per second.")), 1, Qt::AlignTop);
    pages_->addWidget(options);

    auto* fin = new QWidget;
    auto* finLayout = new QVBoxLayout(fin);
    finLayout->addWidget(plugins::wrappedLabel("When you click Finish, Ravelin Conversion will:"));
    lblFinishLine_ = named(new QLabel, "lblFinishLine");
    finLayout->addWidget(lblFinishLine_);
    finLayout->addWidget(plugins::wrappedLabel(
        "If your file and its supporting files do not fit into the selected area, you will "
        "need to choose a new destination or make room for the files in the selected "
        "destination."));
    finLayout->addWidget(plugins::wrappedLabel(
        "Run Ravelin Conversion Wizard again if you make any further changes to your file."));
    finLayout->addStretch();
    pages_->addWidget(fin);

    const plugins::WizardButtonRow row = plugins::makeWizardButtons();
    auto* about = row.about;
    auto* cancel = row.cancel;
    cmdBack_ = row.back;
    cmdNext_ = row.next;
    cmdFinish_ = row.finish;
    QHBoxLayout* buttons = row.row;
    auto* body = new QHBoxLayout;
    body->addWidget(nodes_);
    body->addWidget(pages_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(600, 420);

    // Gives each handler a name and passes refresh() along with its body. The slots below capture
    // this wrapper by value because they outlive the constructor, where it is a local.
    const auto act = [this](const char* where, std::function<void()> f) {
        runHandler(where, f, [this] { refresh(); });
    };
    connect(cmdNext_, &QPushButton::clicked, this, [act, this] {
        act("dlgRavelinConverter.cmdNext_Click", [this] {
            // On page 6 this asks for page 7, which IsPageComplete() refuses, so page_ cannot run
            // past the last page.
            if (IsPageComplete(page_ + 1)) ++page_;
        });
    });
    connect(cmdBack_, &QPushButton::clicked, this, [act, this] {
        act("dlgRavelinConverter.cmdBack_Click", [this] {
            if (page_ > 1) --page_;
        });
    });
    for (QRadioButton* o : {optToAVI_, optToRVA_})
        connect(o, &QRadioButton::clicked, this, [act, this] {
            // A file picked for one direction does not fit the other. Clearing the field closes
            // page 4 and later ones until a new file is loaded.
            act("dlgRavelinConverter.optConversion_Click", [this] { txtFile_->clear(); });
        });
    connect(browseFile, &QPushButton::clicked, this, [act, this] {
        act("dlgRavelinConverter.cmdBrowseFile_Click", [this] {
            const bool ravelin = optToAVI_->isChecked();
            std::string chosen;
            // The injected chooser gets the direction as its argument and reports a cancel as an
            // empty string, the same value a cancelled dialog is turned into below.
            if (fileChooser()) {
                chosen = fileChooser()(ravelin);
            } else {
                FileDialogRequest request;
                request.title =
                    ravelin ? "Choose Ravelin file to convert!" : "Choose AVI file to convert!";
                request.filter =
                    ravelin ? "Ravelin Files (*.RVA)|*.RVA" : "AVI Files (*.AVI)|*.AVI";
                chosen = ShowFileDialog(this, request).value_or("");
            }
            if (chosen.empty()) return;
            // When loading fails, the field and the space figure keep their previous values, and
            // LoadFile() has left its earlier list in place, so the former choice still stands.
            if (!conv_.LoadFile(chosen)) {
                const std::string& why = conv_.errorText();
                MsgBox(why.empty() ? std::string("Error loading file! Bad or Corrupt!")
                                   : "Error loading file! Bad or Corrupt!\n\n" + why,
                       vbCritical, "Error!");
                return;
            }
            // The estimate is the summed size of the input files, not of the output. The names are
            // numbered from 1, and a name that findFile() cannot resolve adds nothing.
            uintmax_t total = 0;
            for (int16_t i = 1; i <= conv_.TotalRavelinFiles(); ++i) {
                std::error_code ec;
                const auto f = findFile(conv_.RavelinFileNames(i));
                if (f) total += fs::file_size(*f, ec);
            }
            neededKB_ = packgo::roundKB(total);
            lblNeeded_->setText(QStringLiteral("Free space needed: %1 KB").arg(neededKB_));
            txtFile_->setText(toQString(chosen));
        });
    });
    connect(browseFolder, &QPushButton::clicked, this, [act, this] {
        act("dlgRavelinConverter.cmdBrowseFolder_Click", [this] {
            clsSpecialFolder browser;
            browser.StartPath = fromQString(txtFolder_->text());
            const std::string chosen = browser.GetDirectory(this);
            if (chosen.empty()) return;
            txtFolder_->setText(toQString(chosen));
            // Free space is taken when the folder is picked and compared from then on; picking the
            // folder again measures it anew.
            freeKB_ = packgo::GetFreeSpaceKB(chosen);
            lblAvailable_->setText(
                toQString("Free space available: " + packgo::formatKB(freeKB_) + " KB"));
        });
    });
    // Runs on Enter or when the field loses focus. An accepted value is written back as the whole
    // number used: "9.6" becomes 10 and "2.5" becomes 2. A refused one stays in the field while
    // rate_ keeps its last good value.
    connect(txtFrameRate_, &QLineEdit::editingFinished, this, [this] {
        runHandler(
            "dlgRavelinConverter.txtFrameRate_LostFocus",
            [this] {
                if (const auto rate = CheckFrameRate(fromQString(txtFrameRate_->text()))) {
                    rate_ = *rate;
                    txtFrameRate_->setText(QString::number(rate_));
                }
            },
            [this] { refresh(); });
    });
    connect(cmdFinish_, &QPushButton::clicked, this, [act, this] {
        act("dlgRavelinConverter.cmdFinish_Click", [this] { cmdFinish_Click(); });
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The callers do not look at the result of exec(), so a cancelled wizard must leave no
        // movie name behind.
        sNewAVICreated.clear();
        reject();
    });
    connect(about, &QPushButton::clicked, this,
            [this] { plugins::ShowLibraryAbout("nyxRavelinFileImporter", kDescription, this); });
    // Must come after all widgets exist, since refresh() uses the member pointers without checking
    // them.
    refresh();
}

// Tells whether page n may be entered, not whether it has been filled in. Pages 1 to 3 are open,
// page 4 needs a file, and pages 5 and 6 also need a folder with room. Next, the strip and Finish
// all ask here, so a new condition belongs in this one place.
bool dlgRavelinConverter::IsPageComplete(int n) const {
    if (n < 1 || n > 6) return false;
    if (n <= 3) return true;
    if (txtFile_->text().isEmpty()) return false;
    if (n == 4) return true;
    // The comparison is strict: 500 KB needed with 500 KB free is refused. Since freeKB_ starts at
    // 0, no folder passes before its space was measured.
    return !txtFolder_->text().isEmpty() && neededKB_ < freeKB_;
}

// Derives the visible state from page_, the options and the fields. Handlers change those and
// leave the widgets to this method, which may run any number of times without a page change.
void dlgRavelinConverter::refresh() {
    pages_->setCurrentIndex(page_ - 1);
    nodes_->setCurrent(page_);
    // Back works from page 3 on and so stops at page 2; the strip still leads to page 1.
    cmdBack_->setEnabled(page_ > 2);
    cmdNext_->setEnabled(page_ < 6 && IsPageComplete(page_ + 1));
    // Finish does not depend on the current page. With a file and a folder in place it can be
    // clicked early, and the frame rate is then used as it stands.
    cmdFinish_->setEnabled(IsPageComplete(6));
    txtFrameRate_->setEnabled(optToAVI_->isChecked());
    lblFinishLine_->setText(
        optToAVI_->isChecked()
            ? QStringLiteral(
                  "- Ravelin files will be converted to an AVI File and added to the current frame")
            : QStringLiteral("- AVI File will be converted to Ravelin Files"));
    plugins::startOnPage(page_, &shownPage_, pages_->currentWidget(),
                         {nullptr, nullptr, cmdBack_, cmdNext_, cmdFinish_, nullptr});
}

// Converts in the chosen direction and closes the wizard. Both conversions show their own messages
// on failure, so the wizard closes after a failed one too; only a refused frame rate keeps it
// open.
void dlgRavelinConverter::cmdFinish_Click() {
    const std::string folder = fromQString(txtFolder_->text());
    const std::string file = fromQString(txtFile_->text());
    // Cleared before any work, so a failed build or the picture direction ends with an empty name.
    sNewAVICreated.clear();
    if (optToRVA_->isChecked()) {
        (void)conv_.ConvertAVIToRVA(file, folder);
    } else {
        // The text is checked again because the field may still show a value that was refused when
        // it lost focus. Returning here skips accept(), so the user can correct it.
        const auto rate = CheckFrameRate(fromQString(txtFrameRate_->text()));
        if (!rate) return;
        rate_ = *rate;
        conv_.m_FrameRate = rate_;
        // Swaps a four-character ending for ".avi": "pics.rva" has 8 characters, keeps the first 4
        // and becomes "pics.avi". A name of 4 characters or fewer is kept whole.
        const std::string name = GetFileNameFromString(file);
        const std::string movie =
            joinPath(folder, (name.size() > 4 ? name.substr(0, name.size() - 4) : name) + ".avi");
        // Only a movie this build wrote is handed on, never a stale file of that name.
        if (conv_.ConvertToAVI(movie)) sNewAVICreated = movie;
    }
    accept();
}

// ---- The plug-in class ------------------------------------------------

nyxRavelinImp::nyxRavelinImp() : PluginBase(kProject, pluginTexts()) {}

// The wizard runs even without an active document, and the converted files are then simply left on
// disk. After a cancel or a failure the empty movie name makes the insertion return at once.
void nyxRavelinImp::StartPlugin(QObject*& bActive) {
    dlgRavelinConverter wizard;
    wizard.exec();
    if (bActive) (void)InsertMovieIntoDocument(bActive, wizard.sNewAVICreated, wizard.frameRate());
}

// Gives the movie to the current frame of the window passed in, where StartPlugin() adds a new
// row.
void nyxRavelinImp::StartFrameFeature(QObject*& fMyFrm) {
    dlgRavelinConverter wizard;
    wizard.exec();
    if (!fMyFrm || wizard.sNewAVICreated.empty()) return;
    QVariantList graphic{toQString(wizard.sNewAVICreated)};
    (void)com::CallByName(fMyFrm, u"SetCurrentFrameGraphic", graphic);
    // The delay is passed in seconds here, unlike in InsertMovieIntoDocument(): a rate of 10 gives
    // 0.1. The rate is at least 1, as it starts at 10 and changes only to values CheckFrameRate()
    // accepted; 1.0 keeps the division from being done in integers.
    QVariantList delay{QVariant::fromValue(1.0 / wizard.frameRate())};
    (void)com::CallByName(fMyFrm, u"SetCurrentFrameDelayTime", delay);
}

// Does nothing, in line with DoesPreTransmit() returning false.
void nyxRavelinImp::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

}  // namespace lumi::ravelin
