#pragma once

// Bytes opened as a playfile through the editor's document window, as a user
// opens a file: from a handler of the event loop, with message boxes that run
// an event loop of their own. Shared by the fuzz target and its short run
// among the window tests. Needs a QApplication.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/playfile/FrameInfoClass.h"
#include "editor/EditorPorts.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "platform/MessageBox.h"

namespace lumi::editor::fuzz {

// Each box is kept, and runs its own loop (queued calls, deletions) before
// it is answered, as a shown box does.
class LoopingBoxes : public MessageBoxHandler {
  public:
    struct Shown {
        std::string prompt, title;
    };
    std::vector<Shown> shown;

    int msgBox(const std::string& prompt, int style, const std::string& title) override {
        shown.push_back({prompt, title});
        QEventLoop box;
        QTimer::singleShot(0, &box, [&box] { QTimer::singleShot(0, &box, &QEventLoop::quit); });
        box.exec();
        return defaultMsgBoxAnswer(style);
    }
    std::optional<std::string> inputBox(const std::string&, const std::string&,
                                        const std::string& defaultText) override {
        return defaultText;
    }
};

class DocumentWindowOpener {
  public:
    // The editor with the display "Lobby" (80 x 8 dots) current; inputs are
    // written into `work`.
    explicit DocumentWindowOpener(std::filesystem::path work)
        : work_(std::move(work)), boxes_(std::make_shared<LoopingBoxes>()) {
        setMessageBoxHandler(boxes_);
        main_ = std::make_unique<frmMain>(dialogs_);
        main_->setDocumentFactory([m = main_.get()] { return new frmPlayfileDocument(*m); });
        main_->logic().InitSettings();
        CurrentDisplayState& d = main_->logic().display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        d.iDisplayWidth = 80;
        d.iDisplayHeight = 8;
        main_->show();
    }

    // Opens `bytes` (the reader took them when `readerFrames` is set, with
    // that many frames) and closes the document again. "" when every
    // property held, else the one that did not.
    std::string open(std::string_view bytes, std::optional<size_t> readerFrames) {
        const std::filesystem::path file = work_ / "input.LQ3";
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::string path = file.string();
        boxes_->shown.clear();
        inLoop([&] { main_->logic().OpenPlayfileByName(path); });
        const std::vector<IPlayfileDocument*> docs = main_->documents();
        std::string broken;
        if (readerFrames) {
            if (docs.size() != 1)
                broken = "a playfile the reader reads opens one document";
            else if (docs[0]->CurrentFileName() != path)
                broken = "the document is named after its file";
            else if (static_cast<size_t>(docs[0]->PlayfileFrameInformation().TotalFrames()) !=
                     *readerFrames)
                broken = "the document holds the frames the reader read";
        } else {
            size_t errors = 0;
            bool named = true;
            for (const auto& b : boxes_->shown)
                if (b.title == "File Error!") {
                    ++errors;
                    named = named && b.prompt.rfind("Invalid file or corrupt file!", 0) == 0 &&
                            b.prompt.find(path) != std::string::npos;
                }
            if (!docs.empty())
                broken = "a file the reader refuses opens no document";
            else if (errors != 1)
                broken = "a file the reader refuses gives one \"File Error!\" box";
            else if (!named)
                broken = "the box names the file";
        }
        inLoop([&] {
            for (IPlayfileDocument* d : main_->documents()) {
                d->bChanged(false);
                d->CloseWithOutSave();
            }
        });
        if (broken.empty() && !main_->documents().empty()) broken = "the documents close";
        return broken;
    }

  private:
    struct Dialogs : IEditorDialogs {
        DisplayChooserResult NewOpenDisp(bool, bool, const std::string&) override {
            return {true, false, "Lobby"};
        }
        PlayfileChooserResult NewOpenPFile(bool, bool, bool) override { return {}; }
        void DispOptions(DisplayDatabaseClass&) override {}
        void GetDispInfo(DisplayDatabaseClass&) override {}
    };

    // Runs `body` as a handler of an event loop, then lets the loop do what
    // it queued (closes, deletions).
    static void inLoop(const std::function<void()>& body) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            body();
            QTimer::singleShot(0, &loop,
                               [&loop] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
        });
        loop.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::filesystem::path work_;
    std::shared_ptr<LoopingBoxes> boxes_;
    Dialogs dialogs_;
    std::unique_ptr<frmMain> main_;
};

}  // namespace lumi::editor::fuzz
