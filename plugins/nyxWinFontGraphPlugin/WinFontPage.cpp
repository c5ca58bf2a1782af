/*
 * Turns rich text into a Qt document and back, draws the document into an image and writes that
 * image as a bitmap file. Both directions go through FormattedText, where text bytes, colours and
 * formats run side by side by index and a paragraph break is the two bytes CR LF. LoadRtf fills a
 * document, RenderPage draws it without changing it, and SaveFile encodes the image, taking a name
 * from AutoBitmapName or the save dialog when none is given. Letters are drawn without smoothing,
 * because RenderPage tells text from ground by exact colour.
 */
#include "plugins/nyxWinFontGraphPlugin/WinFontPage.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/FileRoutines.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RtfFormats.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"
#include "platform/widgets/FileDialogs.h"

namespace lumi::winfont {

namespace {

// 96 dots over 0.0254 metres is 3779.5, rounded to 3780.
constexpr int kDotsPerMeter = 3780;  // 96 dots per inch, as the screen the pages were made on

// The format of the character at `i`, with a default for whatever the tables do not hold: Arial
// for a font index out of range, black for a missing colour.
QTextCharFormat charFormatOf(const FormattedText& f, size_t i) {
    const RtfCharFormat c = i < f.formats.size() ? f.formats[i] : RtfCharFormat{};
    QTextCharFormat fmt;
    QFont font(QString::fromStdString(c.font >= 0 && static_cast<size_t>(c.font) < f.fonts.size()
                                          ? f.fonts[static_cast<size_t>(c.font)]
                                          : std::string("Arial")));
    // Sizes are in half points: 21 gives 10.5 points. The character's own size wins, then the
    // document's, then 10 points.
    const int half = c.sizeHalfPoints > 0 ? c.sizeHalfPoints : f.rich.fontSizeHalfPoints;
    font.setPointSizeF(half > 0 ? half / 2.0 : 10.0);
    font.setBold(c.bold);
    font.setItalic(c.italic);
    font.setUnderline(c.underline);
    font.setStrikeOut(c.strike);
    font.setStyleStrategy(QFont::NoAntialias);
    fmt.setFont(font);
    fmt.setForeground(
        colorOf(static_cast<int32_t>(i < f.rich.colors.size() ? f.rich.colors[i] : 0)));
    return fmt;
}

// Two characters drawn alike: the same format apart from the character itself.
bool sameLook(const FormattedText& f, size_t a, size_t b) {
    RtfCharFormat x = a < f.formats.size() ? f.formats[a] : RtfCharFormat{};
    RtfCharFormat y = b < f.formats.size() ? f.formats[b] : RtfCharFormat{};
    // The code point is cleared on both copies, or two different characters outside Windows-1252
    // could not share a run.
    x.unicode = y.unicode = 0;
    return x == y;
}

// The character at `i`: its code point where Windows-1252 has none for it.
QString characterAt(const FormattedText& f, size_t i) {
    const char32_t u = i < f.formats.size() ? f.formats[i].unicode : 0;
    if (u == 0) return toQString(f.rich.text.substr(i, 1));
    return QString::fromUcs4(&u, 1);
}

Qt::Alignment alignmentOf(RtfAlign a) {
    switch (a) {
        case RtfAlign::Center:
            return Qt::AlignHCenter;
        case RtfAlign::Right:
            return Qt::AlignRight;
        default:
            return Qt::AlignLeft;
    }
}

}  // namespace

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
// ignored.
QColor colorOf(int32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

int32_t colorValue(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

void LoadRtf(QTextDocument& doc, const std::string& rtf) {
    const FormattedText f = parseRtfFormatted(rtf);
    doc.clear();
    QFont base("Arial");
    base.setStyleStrategy(QFont::NoAntialias);
    doc.setDefaultFont(base);
    QTextCursor cursor(&doc);
    size_t paragraph = 0;
    // Aligns the block the cursor is in; paragraphs past the end of the list go to the left.
    auto alignParagraph = [&] {
        QTextBlockFormat b = cursor.blockFormat();
        b.setAlignment(alignmentOf(
            paragraph < f.rich.alignments.size() ? f.rich.alignments[paragraph] : RtfAlign::Left));
        cursor.setBlockFormat(b);
    };
    // A cleared document already holds one empty block, so the first paragraph is aligned here,
    // without an insertBlock.
    alignParagraph();
    const std::string& t = f.rich.text;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') {
            cursor.insertBlock();
            ++paragraph;
            alignParagraph();
            i += 2;
            continue;
        }
        // A run of one format.
        size_t end = i + 1;
        // A run stops at a change of format or colour and before a CR. As `end` starts at i + 1, a
        // lone CR is taken as a character and the loop still moves on. Only `end` needs a bound
        // for the colours, since `i` lies below it.
        while (end < t.size() && t[end] != '\r' && sameLook(f, end, i) &&
               (end >= f.rich.colors.size() || f.rich.colors[end] == f.rich.colors[i]))
            ++end;
        QString run;
        for (size_t k = i; k < end; ++k) run += characterAt(f, k);
        cursor.insertText(run, charFormatOf(f, i));
        i = end;
    }
}

std::string SaveRtf(const QTextDocument& doc) {
    FormattedText f;
    f.rich.fontName = "Arial";
    // The index of a font in f.fonts, added on first use, so the list keeps the order in which
    // fonts appear.
    auto fontIndex = [&](const std::string& name) {
        const auto it = std::find(f.fonts.begin(), f.fonts.end(), name);
        if (it != f.fonts.end()) return static_cast<int>(it - f.fonts.begin());
        f.fonts.push_back(name);
        return static_cast<int>(f.fonts.size() - 1);
    };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin()) {
            // The break adds two bytes to the text, so two colours and two formats go in with it;
            // otherwise the later characters would be paired with the wrong entries. "AB", a break
            // and "C" give five entries in each list.
            f.rich.text += "\r\n";
            f.rich.colors.insert(f.rich.colors.end(), 2,
                                 f.rich.colors.empty() ? 0 : f.rich.colors.back());
            RtfCharFormat mark = f.formats.empty() ? RtfCharFormat{} : f.formats.back();
            // The mark copies the look of the last character, whose code point must not pass to
            // the CR and LF.
            mark.unicode = 0;
            f.formats.insert(f.formats.end(), 2, mark);
        }
        const Qt::Alignment a = block.blockFormat().alignment();
        f.rich.alignments.push_back(a & Qt::AlignHCenter ? RtfAlign::Center
                                    : a & Qt::AlignRight ? RtfAlign::Right
                                                         : RtfAlign::Left);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat fmt = frag.charFormat();
            const QFont font = fmt.font();
            RtfCharFormat c;
            c.font = fontIndex(font.family().toStdString());
            // Back to half points, the reverse of charFormatOf: 10.5 points gives 21.
            c.sizeHalfPoints = static_cast<int>(std::lround(font.pointSizeF() * 2));
            c.bold = font.bold();
            c.italic = font.italic();
            c.underline = font.underline();
            c.strike = font.strikeOut();
            const auto color = static_cast<RtfColor>(colorValue(fmt.foreground().color()));
            // Characters Windows-1252 lacks keep their code point beside a '?'.
            for (const char32_t u : frag.text().toUcs4()) {
                const int b = unicodeToCp1252(u);
                RtfCharFormat one = c;
                one.unicode = b < 0 ? u : 0;
                f.rich.text += static_cast<char>(b < 0 ? '?' : b);
                f.rich.colors.push_back(color);
                f.formats.push_back(one);
            }
        }
    }
    if (f.fonts.empty()) f.fonts.push_back("Arial");
    f.rich.fontName = f.fonts.front();
    // 20 half points are 10 points, the size charFormatOf falls back to.
    f.rich.fontSizeHalfPoints = f.formats.empty() ? 20 : f.formats.front().sizeHalfPoints;
    return writeRtfFormatted(f);
}

bool HasBackground(const std::string& file) {
    if (file.empty()) return false;
    const auto found = findFile(file);
    if (!found || !std::filesystem::is_regular_file(*found)) return false;
    const std::string name = toUpper(storedNameOf(found->filename()));
    const std::string given = toUpper(file);
    // The stored name must be the tail of the given path, letter case aside: a stored "Sky.bmp"
    // matches "C:\Pics\SKY.BMP". The length is tested first because the subtraction would wrap for
    // a shorter path.
    return given.size() >= name.size() &&
           given.compare(given.size() - name.size(), name.size(), name) == 0;
}

QImage RenderPage(const QTextDocument& doc, int width, int height, int32_t backColor,
                  const std::string& backgroundFile) {
    // An image needs at least one dot each way, so a zero or negative size becomes 1.
    QImage text(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    text.setDotsPerMeterX(kDotsPerMeter);
    text.setDotsPerMeterY(kDotsPerMeter);
    text.fill(colorOf(backColor));
    {
        // Margin and width are set on a copy, as the caller's document is const. The painter ends
        // with this scope, before the image is read or returned.
        std::unique_ptr<QTextDocument> copy(doc.clone());
        copy->setDocumentMargin(1);
        copy->setTextWidth(width);
        QPainter p(&text);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // The rectangle clips the drawing and does not scale it; text below the image's last row
        // is lost.
        copy->drawContents(&p, QRectF(0, 0, width, 2.0 * height));
    }
    if (!HasBackground(backgroundFile)) return text;
    QImage page(text.size(), QImage::Format_RGB32);
    page.fill(colorOf(backColor));
    const QImage picture(QString::fromStdString(findFile(backgroundFile)->string()));
    {
        // A picture that does not load leaves the plain back colour; a small one leaves it to the
        // right and below.
        QPainter p(&page);
        if (!picture.isNull()) p.drawImage(0, 0, picture);
    }
    // Dots that differ from the back colour are copied over the picture. Text of exactly that
    // colour therefore lets the picture through, and smoothed edges would leave a fringe of mixed
    // colours.
    const QRgb transparent = colorOf(backColor).rgb();
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x)
            if (text.pixel(x, y) != transparent) page.setPixel(x, y, text.pixel(x, y));
    return page;
}

std::string AutoBitmapName(const std::string& folder, std::chrono::system_clock::time_point when,
                           const std::function<bool(const std::string&)>& taken) {
    std::string base = folder;
    // The folder's own separator; "\\" for a Windows or empty folder.
    const char separator =
        base.find('/') != std::string::npos && base.find('\\') == std::string::npos ? '/' : '\\';
    if (base.empty() || (base.back() != '\\' && base.back() != '/')) base += separator;
    base += formatDate(localTime(when), "mmmdyyyyhhnnss") + "-";
    const int n = static_cast<int>(roundHalfEven(10.0 * random().next()));
    auto nameOf = [&](int k) { return base + std::to_string(k) + ".bmp"; };
    // Without `taken` the first name is used unasked, so the calls below can rely on it. The
    // search wraps modulo 11: from 9 it tries 10, 0, 1 and so on up to 8.
    if (!taken || !taken(nameOf(n))) return nameOf(n);
    // Another free number: those up to 10 first, then the ones above.
    for (int k = 1; k <= 10; ++k)
        if (!taken(nameOf((n + k) % 11))) return nameOf((n + k) % 11);
    // All eleven numbers are taken here; the bound keeps the search finite should `taken` say yes
    // to everything.
    int m = 11;
    while (taken(nameOf(m)) && m < 1000000) ++m;
    return nameOf(m);
}

std::string SaveFile(const QImage& page, const std::string& fileName, bool autoGen,
                     const std::string& folder, QWidget* owner) {
    // A given name wins over `autoGen`; only an empty one is made up or asked for.
    std::string name = fileName;
    if (name.empty() && autoGen) {
        name = AutoBitmapName(folder, clock().now(),
                              [](const std::string& n) { return fileExists(n); });
    } else if (name.empty()) {
        FileDialogRequest r;
        r.save = true;
        r.filter = "(Windows BMP)*.BMP|*.BMP";
        const auto chosen = ShowFileDialog(owner, r);
        if (!chosen) return {};
        name = *chosen;
        // A name without a dot gets the extension: "sky" becomes "sky.BMP", while "sky.old" stays
        // as chosen.
        if (GetFileNameFromString(name).find('.') == std::string::npos) name += ".BMP";
    }
    // The picture is encoded in memory first, so a failure to encode leaves an existing file
    // untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!page.save(&buffer, "BMP")) return {};
    if (!saveFileAtomically(toLocalPath(name),
                            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        return {};
    return fileExists(name) ? name : std::string();
}

}  // namespace lumi::winfont
