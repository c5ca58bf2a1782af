#pragma once

// The Windows-font graphic plug-in class: a frame feature of the frame
// editor, and two members for callers that hold the object (OpenEditor, and
// CreateBMP, which builds the bitmap without a window).

#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "pluginhost/PluginContract.h"

namespace lumi::winfont {

inline const QString kProject = QStringLiteral("nyxWinFontGraphPlugin");
const plugin::PluginTexts& pluginTexts();

class nyxWinFontGraph : public plugin::PluginBase {
    Q_OBJECT
    Q_PROPERTY(int32_t pBackColor READ BackColor WRITE BackColor)
    Q_PROPERTY(int32_t pBorderStyle READ BorderStyle WRITE BorderStyle)
    Q_PROPERTY(QString pBackGround READ BackGround WRITE BackGround)

  public:
    nyxWinFontGraph();

    Q_INVOKABLE void StartPlugin(QObject*& bActive) override;
    bool DoesFrameEdit() override { return true; }
    bool DoesPreTransmit() override { return false; }
    Q_INVOKABLE void StartFrameFeature(QObject*& fMyFrm);
    Q_INVOKABLE void StartPreTransmit(QObject*& nyxObject, QObject*& pFile);
    Q_INVOKABLE void TestMode() {}

    // The editor for a size and a bitmap file; the saved bitmap's path or "".
    Q_INVOKABLE QString OpenEditor(QString& strDefaultPath, QString& strFileName, int32_t& iWidth,
                                   int32_t& iHeight);
    // The bitmap from `strFileName`'s twin with its variables replaced from
    // `aSpecialChar` (rows of [unused, marker, text], row 0 unused), without
    // a window; the saved path, or "" (also for a table that is no table).
    Q_INVOKABLE QString CreateBMP(QString& strDefaultPath, QString& strFileName, int32_t& iWidth,
                                  int32_t& iHeight, QVariant& aSpecialChar);

    int32_t BackColor() const { return backColor_; }
    void BackColor(int32_t v) { backColor_ = v; }
    int32_t BorderStyle() const { return borderStyle_; }
    void BorderStyle(int32_t v) { borderStyle_ = v; }
    QString BackGround() const { return backGround_; }
    void BackGround(const QString& v) { backGround_ = v; }

  private:
    int32_t backColor_ = 0;
    int32_t borderStyle_ = 0;
    QString backGround_;
};

}  // namespace lumi::winfont
