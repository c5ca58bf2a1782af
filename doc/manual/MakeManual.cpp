// Builds the user manual's PDF from its Markdown text and pictures:
//   lumi_manual <manual.md> <out.pdf>
// Pictures are named relative to the text's folder and shrunk to the page
// width when wider.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Parses Markdown into a text document, walks its fragments to load and shrink the images, then
// prints the result through a PDF writer. The writer is set up first because the image pass takes
// its width limit from the page layout. Exit status is 2 for a wrong argument count and 1 for an
// unreadable text or picture.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs("usage: lumi_manual MANUAL.md OUT.pdf\n", stdout);
            return 0;
        }
    if (argc != 3) {
        std::fputs("usage: lumi_manual MANUAL.md OUT.pdf\n", stderr);
        return 2;
    }
    // Must come before the application object, which picks its platform plugin on construction.
    // Offscreen lets the tool run without a display; a value already set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    const QString folder = QFileInfo(in).absolutePath() + '/';

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    // Makes the layout's pixels 1/96 inch: A4's 210 mm less two 20 mm margins gives about 642
    // pixels of text width.
    pdf.setResolution(96);
    pdf.setTitle(QStringLiteral("Lumicue User Manual"));
    pdf.setCreator(QStringLiteral("Lumicue"));

    QTextDocument doc;
    doc.setBaseUrl(QUrl::fromLocalFile(folder));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setMarkdown(QString::fromUtf8(in.readAll()));

    // Pictures at most as wide as the text.
    const double width = pdf.pageLayout().paintRectPixels(pdf.resolution()).width();
    // A missing picture doesn't stop the loop, so one run reports them all.
    bool missing = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat()) continue;
            QTextImageFormat image = f.charFormat().toImageFormat();
            const QImage picture(folder + image.name());
            if (picture.isNull()) {
                std::fprintf(stderr, "missing picture %s\n", qPrintable(image.name()));
                missing = true;
                continue;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            if (picture.width() > width) {
                image.setWidth(width);
                // Keeps the proportions: at a width of 642, a 1284x600 picture becomes 642x300.
                image.setHeight(picture.height() * width / picture.width());
                QTextCursor c(&doc);
                c.setPosition(f.position());
                c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
                c.setCharFormat(image);
            }
        }
    // Leaves before printing, so no manual is drawn with gaps.
    if (missing) return 1;
    doc.print(&pdf);
    return 0;
}
