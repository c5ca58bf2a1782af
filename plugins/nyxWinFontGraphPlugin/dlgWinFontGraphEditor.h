#pragma once

// The Windows-font editor window: rich text in Windows fonts on a text box of
// the display's size, captured into a bitmap when the user is done. The
// bitmap preview window dlgBitmapPreview shows a page without saving it.

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTextEdit;

namespace lumi::winfont {

class dlgBitmapPreview : public QDialog {
    Q_OBJECT
  public:
    explicit dlgBitmapPreview(QWidget* parent = nullptr);
    // Shows `page` modally; `bSave` chooses the caption "Save" or "Close Preview".
    void ShowTextOnBitmap(const QImage& page, bool bSave);

  private:
    QLabel* picBackGround_;
    QPushButton* cmdClose_;
};

class dlgWinFontGraphEditor : public QDialog {
    Q_OBJECT

  public:
    explicit dlgWinFontGraphEditor(QWidget* parent = nullptr);
    ~dlgWinFontGraphEditor() override;

    std::string sBackGroundFile;

    // Opens the editor modally on the twin of `sPrevFile` at the display's
    // size; the saved bitmap's path, or empty when cancelled or not saved.
    std::string EditText(const std::string& sDefaultPath, const std::string& sPrevFile,
                         int iDispWidth, int iDispHeight);

    int32_t BackColor() const { return backColor_; }
    void BackColor(int32_t color);
    int32_t BorderStyle() const;
    void BorderStyle(int32_t style);
    QTextEdit* textBox() const { return rtxtTextBox_; }
    QMenu* menu(const char* name) const;
    QAction* item(const char* name) const;
    // The page the last Done or Save captured.
    const QImage& page() const { return page_; }
    bool cancelled() const { return mCancelled_; }

    // Commands (also reachable for tests).
    void Capture();
    void Save();
    void InsertCode(const std::string& code);
    void PreviewBitmap();
    void SelectWholeVariable();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void build();
    void keepVisible();
    void sizeToDisplay(bool window);
    void writeTwin(const std::string& bitmap);

    QTextEdit* rtxtTextBox_;
    QWidget* picBoxholder_;
    QPushButton *cmdDone_, *cmdCancel_;
    int32_t backColor_ = 0;
    int mDispWidth_ = 0, mDispHeight_ = 0;
    std::string mPrevFile_, mDefaultPath_;
    bool mCancelled_ = false;
    bool mIsMenu_ = true;
    QImage page_;
};

}  // namespace lumi::winfont
