#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/playfile/FrameInfoClass.h"
#include "editor/frmMain.h"
#include "editor/frmPlayfileDocument.h"
#include "editor/tests/EditorFixtures.h"
#include "platform/RegAccess.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"
#include "tests/support/Eventually.h"
#include "tests/support/Screenshot.h"

using namespace lumi;
using namespace lumi::editor;
using fx::FixtureDialogs;
namespace fs = std::filesystem;

namespace {

// Closes the next visible top-level window whose class is `className`,
// after `body` ran on it.
void whenShown(const char* className, std::function<void(QWidget&)> body) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, className, body] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(className)) {
                timer->stop();
                timer->deleteLater();
                body(*w);
                return;
            }
    });
    timer->start();
}

class PlayfileWindowTest : public fx::EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        boxes = std::make_unique<ScopedScriptedMessageBoxes>();
        SetRegValue("Lumicue3", "Options", "Show Tips at Startup", "0");
        writeDisplays({"Lobby"});
        dialogs.chooser = [] { return FixtureDialogs::chose("Lobby"); };
        main = std::make_unique<frmMain>(dialogs);
        main->setDocumentFactory([m = main.get()] { return new frmPlayfileDocument(*m); });
        main->logic().InitSettings();
        main->resize(900, 600);
        CurrentDisplayState& d = main->logic().display();
        d.sCurrentDisplay = "Lobby";
        d.bDisplayChosen = true;
        d.iDisplayNumber = 1;
        d.iDisplayWidth = 80;
        d.iDisplayHeight = 8;
        dir = lumi::test::makeTempDir("docs");
        FrameClipboard().reset();
    }
    void TearDown() override {
        setFileChooser({});
        setPrinterChooser({});
        main.reset();
        FrameClipboard().reset();
        boxes.reset();
        EditorTest::TearDown();
    }

    // A playfile of text frames "One", "Two", "Three" and a blank frame.
    std::string fixture(const std::string& name) {
        FrameInfoClass pf;
        pf.TotalFrames(4);
        const char* texts[] = {"One", "Two", "Three"};
        for (int n = 1; n <= 3; ++n) {
            pf.CurrentFrame(static_cast<int16_t>(n));
            pf.FrameType(2);
            pf.DelayTime(1500);
            pf.CurrentLineNumber(1);
            pf.CurrentLineText(texts[n - 1]);
        }
        const std::string path = (dir / name).string();
        EXPECT_TRUE(pf.WritePlayfileToDisk(path));
        return path;
    }

    frmPlayfileDocument* open(const std::string& path) {
        main->logic().OpenPlayfileByName(path);
        auto* doc = dynamic_cast<frmPlayfileDocument*>(main->activeDocument());
        if (doc) doc->runPendingRefresh();
        return doc;
    }

    std::unique_ptr<ScopedScriptedMessageBoxes> boxes;
    FixtureDialogs dialogs;
    std::unique_ptr<frmMain> main;
    fs::path dir;
};

TEST_F(PlayfileWindowTest, AFixturePlayfileFillsTheGridWithThumbnails) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("show.LQ3"));
    ASSERT_NE(doc, nullptr);
    QTableView* grid = doc->gridView();
    ASSERT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Appear Mode");
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), "1.5");
    EXPECT_FALSE(doc->logic().grid().CellPicture(1).isNull());
    EXPECT_TRUE(doc->logic().grid().CellPicture(4).isNull());
    EXPECT_EQ(doc->windowTitle().toStdString(), "List View of " + (dir / "show.LQ3").string());
    EXPECT_TRUE(fs::exists(doc->logic().ThumbnailFile(3)));
    lumi::test::saveScreenshot(*main, "playfile-document");

    // Plug-ins reach the members by name.
    EXPECT_TRUE(com::GetProperty(doc, u"gridPlayfile").ok());
    QVariantList args{QVariant(3)};
    EXPECT_TRUE(com::CallByName(doc, u"setdirty", args).ok());
    EXPECT_FALSE(fs::exists(doc->logic().ThumbnailFile(3)));
    const com::DispResult display = com::CallByName(doc, u"CurrentDisplay");
    ASSERT_TRUE(display.ok());
    EXPECT_EQ(display.value.toString(), "Lobby");
}

TEST_F(PlayfileWindowTest, ClicksOpenTheFrameEditorAndTheInPlaceLists) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("edit.LQ3"));
    ASSERT_NE(doc, nullptr);
    QTableView* grid = doc->gridView();
    auto cellCentre = [&](int row, int col) {
        return grid->visualRect(grid->model()->index(row, col)).center();
    };
    // The Appear Mode cell: the entry list opens over it.
    QTest::mouseMove(grid->viewport(), cellCentre(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1, 1));
    QListWidget* entries = doc->list(EditorList::Prefix);
    ASSERT_TRUE(entries->isVisible());
    lumi::test::saveScreenshot(*main, "playfile-entry-list");
    entries->setCurrentRow(2);  // the user's choice commits at once
    EXPECT_FALSE(entries->isVisible());
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.PrefixCode(), doc->logic().lstPrefix.ItemData(2));
    EXPECT_TRUE(doc->bChanged());

    // The Frame Info cell: the real frame editor, modally.
    bool editorShown = false;
    whenShown("lumi::frmFrameEditor2", [&](QWidget& w) {
        editorShown = true;
        lumi::test::saveScreenshot(w, "playfile-frame-editor");
        w.close();
    });
    QTest::mouseMove(grid->viewport(), cellCentre(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0, 2));
    EXPECT_TRUE(editorShown);
}

TEST_F(PlayfileWindowTest, ADroppedPictureInsertsAFrame) {
    main->show();
    frmPlayfileDocument* doc = open(fixture("drop.LQ3"));
    ASSERT_NE(doc, nullptr);
    QImage picture(80, 8, QImage::Format_RGB32);
    picture.fill(Qt::yellow);
    const std::string bmp = (dir / "sun.bmp").string();
    ASSERT_TRUE(picture.save(toQString(bmp)));
    QTableView* grid = doc->gridView();
    const QPoint at = grid->visualRect(grid->model()->index(1, 2)).center();
    doc->dropOnGrid({toQString(bmp)}, at);
    FrameInfoClass& pf = doc->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 5);
    pf.CurrentFrame(2);
    EXPECT_EQ(pf.PicturefileName(), bmp);
    EXPECT_EQ(pf.FrameType(), 1);
}

TEST_F(PlayfileWindowTest, CopyInOneDocumentPasteIntoAnother) {
    frmPlayfileDocument* a = open(fixture("a.LQ3"));
    frmPlayfileDocument* b = open(fixture("b.LQ3"));
    ASSERT_TRUE(a && b && a != b);
    QTableView* ga = a->gridView();
    ga->setCurrentIndex(ga->model()->index(0, 1));
    ga->selectionModel()->select(QItemSelection(ga->model()->index(0, 1), ga->model()->index(1, 4)),
                                 QItemSelectionModel::ClearAndSelect);
    a->CopySelection();
    QTableView* gb = b->gridView();
    gb->setCurrentIndex(gb->model()->index(3, 1));
    b->PasteSelection();
    FrameInfoClass& pf = b->PlayfileFrameInformation();
    EXPECT_EQ(pf.TotalFrames(), 6);
    pf.CurrentFrame(4);
    pf.CurrentLineNumber(1);
    EXPECT_EQ(pf.CurrentLineText(), "One");
    EXPECT_TRUE(b->bChanged());
}

TEST_F(PlayfileWindowTest, SaveAsWritesAPlayfileThatReopensIdentical) {
    const std::string source = fixture("orig.LQ3");
    frmPlayfileDocument* doc = open(source);
    ASSERT_NE(doc, nullptr);
    const std::string copy = (dir / "copy.LQ3").string();
    setFileChooser([&](QWidget*, const FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.title, "Save As");
        return copy;
    });
    doc->bChanged(true);
    doc->SaveAsPlayfile();
    EXPECT_FALSE(doc->bChanged());
    FrameInfoClass back;
    ASSERT_TRUE(back.GetPlayfileFromDisk(copy));
    const FrameInfoClass& mine = doc->PlayfileFrameInformation();
    ASSERT_EQ(back.TotalFrames(), mine.TotalFrames());
    for (int16_t n = 1; n <= back.TotalFrames(); ++n) {
        back.CurrentFrame(n);
        FrameInfoClass& m = doc->PlayfileFrameInformation();
        m.CurrentFrame(n);
        EXPECT_EQ(back.FrameType(), m.FrameType());
        EXPECT_EQ(back.DelayTime(), m.DelayTime());
        back.CurrentLineNumber(1);
        m.CurrentLineNumber(1);
        EXPECT_EQ(back.CurrentLineText(), m.CurrentLineText());
    }
    // Written again unchanged, the file is the same byte for byte.
    const std::string first = lumi::test::readBytes(copy);
    doc->SavePlayfile();
    EXPECT_EQ(lumi::test::readBytes(copy), first);
}

TEST_F(PlayfileWindowTest, PrintsTheListingToAPdfFile) {
    frmPlayfileDocument* doc = open(fixture("print.LQ3"));
    ASSERT_NE(doc, nullptr);
    const QString pdf = toQString((dir / "listing.pdf").string());
    setPrinterChooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // Through the preview window's Print button.
    whenShown("QDialog", [](QWidget& w) {
        if (auto* print = w.findChild<QPushButton*>(QStringLiteral("cmdPrint"))) print->click();
    });
    doc->PrintPreview();
    ASSERT_TRUE(fs::exists(fromQString(pdf)));
    EXPECT_GT(fs::file_size(fromQString(pdf)), 500u);
    EXPECT_NE(PlayfileListing(doc->PlayfileFrameInformation()).find("One..."), std::string::npos);
}

}  // namespace
