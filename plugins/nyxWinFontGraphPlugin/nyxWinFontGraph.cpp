/*
 * Connects the editor window to its callers. StartFrameFeature reads size, folder, file and colour
 * from a frame editor by member name, runs the window and passes the saved picture and colour back
 * the same way. OpenEditor and CreateBMP take size and paths as arguments and return the saved
 * path. Back colour and background picture are kept in the object and shared by those two; the
 * border matters to OpenEditor alone.
 */
#include "plugins/nyxWinFontGraphPlugin/nyxWinFontGraph.h"

#include <QAction>
#include <QMenu>

#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/com/Dispatch.h"
#include "platform/qt/QtText.h"
#include "plugins/nyxWinFontGraphPlugin/WinFontBitmap.h"
#include "plugins/nyxWinFontGraphPlugin/dlgWinFontGraphEditor.h"

namespace lumi::winfont {

namespace {

// A failed call becomes an invalid QVariant, which the callers' toInt() and toString() turn into 0
// and an empty string.
QVariant member(QObject* owner, QStringView name) {
    const com::DispResult r = com::CallByName(owner, name);
    return r.ok() ? r.value : QVariant();
}

// 32767 passes and 32768 doesn't; zero and negative sizes down to -32768 pass as well.
bool fits16(int32_t v) { return v >= -32768 && v <= 32767; }

}  // namespace

// Built on the first call and then shared by the plug-in's constructor and the module's catalogue,
// so both give the same texts.
const plugin::PluginTexts& pluginTexts() {
    static const plugin::PluginTexts texts{
        QStringLiteral("nyxWinFontGraphPlugin.nyxWinFontGraph"),
        QStringLiteral(
            "This plugin facilitates the creation of a bitmap image using a windows font!"),
        QStringLiteral("Windows Font Graphic Editor")};
    return texts;
}

nyxWinFontGraph::nyxWinFontGraph() : PluginBase(kProject, pluginTexts()) {}

void nyxWinFontGraph::StartPlugin(QObject*& /*bActive*/) {
    MsgBox("Please Access From Frame Editor!");
}

void nyxWinFontGraph::StartPreTransmit(QObject*& /*nyxObject*/, QObject*& /*pFile*/) {}

void nyxWinFontGraph::StartFrameFeature(QObject*& fMyFrm) {
    if (!fMyFrm) return;
    QObject* editor = fMyFrm;
    dlgWinFontGraphEditor window;
    window.BackColor(member(editor, u"GetBackGroundColorWindowsFont").toInt());
    // Hiding the menuAction removes the whole menu from the bar, which leaves File and Format for
    // frame editing.
    window.menu("mnuEdit")->menuAction()->setVisible(false);
    window.menu("mnuOptions")->menuAction()->setVisible(false);
    const com::DispResult record = com::GetProperty(editor, u"DisplayDataBaseInfo");
    QObject* display = record.ok() ? record.value.value<QObject*>() : nullptr;
    if (!display) return;
    const com::DispResult colors = com::GetProperty(display, u"ColorsSupported");
    const auto colorDisplay = parseBool(fromQString(colors.value.toString()));
    if (!colors.ok() || !colorDisplay) return;  // no Boolean: the call ends here
    window.item("mnuToolsColor")->setVisible(*colorDisplay);
    window.item("mnuToolsBackColor")->setVisible(*colorDisplay);
    const std::string folder = fromQString(member(editor, u"GetLastDirectory").toString());
    const com::DispResult graphic = com::GetProperty(editor, u"GraphicFileName");
    const int width = com::GetProperty(display, u"DisplayWidth").value.toInt();
    const int height = com::GetProperty(display, u"DisplayHeight").value.toInt();
    if (!fits16(width) || !fits16(height)) return;
    const std::string saved =
        window.EditText(folder, fromQString(graphic.value.toString()), width, height);
    // The frame editor is only written to after a successful save, so a cancelled session changes
    // neither its graphic nor its colour.
    if (saved.empty()) return;
    QVariantList file{toQString(saved)};
    (void)com::CallByName(editor, u"SetCurrentFrameGraphic", file);
    QVariantList color{window.BackColor()};
    (void)com::CallByName(editor, u"SetBackGroundColorWindowsFont", color);
}

QString nyxWinFontGraph::OpenEditor(QString& strDefaultPath, QString& strFileName, int32_t& iWidth,
                                    int32_t& iHeight) {
    if (!fits16(iWidth) || !fits16(iHeight)) return {};
    dlgWinFontGraphEditor window;
    window.BackColor(backColor_);
    window.BorderStyle(borderStyle_);
    window.sBackGroundFile = fromQString(backGround_);
    const std::string saved =
        window.EditText(fromQString(strDefaultPath), fromQString(strFileName), iWidth, iHeight);
    // Copied back whether or not something was saved, so the next OpenEditor or CreateBMP starts
    // from the last choices even after a cancel.
    backColor_ = window.BackColor();
    borderStyle_ = window.BorderStyle();
    backGround_ = toQString(window.sBackGroundFile);
    return toQString(saved);
}

// An invalid `aSpecialChar` means an empty table, whereas any other value that isn't a list ends
// the call with "". The loop starts at 1 to pass over the unused row: {[], ["", "[tc", "21"]}
// yields the single pair "[tc" and "21". Columns a row lacks become empty strings.
QString nyxWinFontGraph::CreateBMP(QString& strDefaultPath, QString& strFileName, int32_t& iWidth,
                                   int32_t& iHeight, QVariant& aSpecialChar) {
    if (!fits16(iWidth) || !fits16(iHeight)) return {};
    SpecialCharTable table;
    if (aSpecialChar.isValid()) {
        if (aSpecialChar.metaType().id() != QMetaType::QVariantList) return {};
        const QVariantList rows = aSpecialChar.toList();
        for (int i = 1; i < rows.size(); ++i) {
            if (rows[i].metaType().id() != QMetaType::QVariantList) return {};
            const QVariantList cols = rows[i].toList();
            table.emplace_back(cols.size() > 1 ? fromQString(cols[1].toString()) : std::string(),
                               cols.size() > 2 ? fromQString(cols[2].toString()) : std::string());
        }
    }
    return toQString(CreateTextBitmap(fromQString(strDefaultPath), fromQString(strFileName), iWidth,
                                      iHeight, table, backColor_, fromQString(backGround_)));
}

}  // namespace lumi::winfont
