#pragma once

// The message maker wizard without its window: pages and their rules, the
// display and template choice, the walk over a template's editable items,
// the item editing and the output ("Finish").
//
// The window turns clicks into calls and shows state() afterwards. Choosers
// (display, folder, picture, save-as) are run by the window; their answers
// come in as calls. Texts pass through `cleanText` ("CleanCMD") when an item
// is committed. Messages go through MsgBox.

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "messagemaker/translator/clsMMFrames.h"

namespace lumi {

class DisplayDatabaseClass;
class classFontMaster;

namespace mm {

enum Page : int {
    None = 0,
    PageStart = 1,
    PageDisplay,
    PageTemplate,
    PageModify,
    PageOptions,
    PageDone
};

// What the text page shows for a text item.
struct TextItemView {
    int16_t alignment = 0;
    bool useNewFont = false;
    bool autoLimit = false;
    std::string limitLabel;
    std::string typeLabel;  // empty: keep the label as it is
    int16_t fontNum = 0;
    std::string customFont;  // full path for font 12
    int16_t displayWidth = 0;
    std::string text;
};

// What the bitmap page shows for a bitmap item.
struct BitmapItemView {
    int width = 0, height = 0;  // required size in dots
    std::string picturePath;
    std::string sizeLabel;
    bool scroll = false;
    bool crop = false, stretch = false;
    int boxWidth = 3500, boxHeight = 3500;  // preview box, twips
};

struct WizardState {
    int page = PageStart;
    std::string chosenDisplay;  // empty until chosen
    std::string displayLabel = "No displays selected!";
    std::string templatePath;
    std::string templatePicture;
    std::string listedFolder;
    std::vector<std::string> templates;
    // Said over the empty list: where templates were looked for ("" when found).
    std::string templateHint;
    bool skipChecked = false;
    bool changeDirectoryVisible = true;
    bool detailsEnabled = false;
    bool autoName = false;
    std::string outputName;  // the output-name box
    int itemCount = 0;
    int currentItem = 1;
    bool edited = false;
    // Item shown on page 4: 0 none, 1 text, 2 bitmap.
    int itemKind = 0;
    TextItemView text;
    BitmapItemView bitmap;
    std::vector<int> specialChars;  // codes offered by the special-character panel
};

class MessageMakerWizard {
  public:
    using Cleaner = std::function<std::string(const std::string&)>;
    explicit MessageMakerWizard(Cleaner cleanText = {});
    ~MessageMakerWizard();

    const WizardState& state() const { return s_; }
    const clsMMFrames& frames() const { return frames_; }
    // The written command file; empty until Finish wrote one.
    const std::string& sOutputName() const { return sOutputName_; }

    // ---- Inputs before the window shows ----
    // Keeps `displays` (not a copy, may be null) positioned on its current record.
    void SetDispInfo(DisplayDatabaseClass* displays);
    void SetCMDFile(const std::string& sCMDFile);

    // ---- Window life ----
    void Load();      // page 1, the template list for the display as it is
    void Activate();  // skip rule, furthest page, AutoName checked
    void SkipChanged(bool checked);
    void AutoNameChanged(bool checked);

    // ---- Navigation ----
    bool CanEnter(int page) const;
    bool NextEnabled() const;
    bool BackEnabled() const { return s_.page != PageStart; }
    bool FinishEnabled() const { return CanEnter(PageDone); }
    void Next();
    void Back();
    // A page asked for from the navigation tree; false (beep) when refused.
    bool RequestPage(int page);
    void ShowPage(int page);

    // ---- Display and templates ----
    // The chooser's answer (empty or cancelled: nothing).
    void DisplayChosen(const std::string& name);
    void ListTemplates();
    void ChangeDirectory(const std::string& folder);
    // A click on a list item; false when the template cannot be loaded ("Bad Template").
    bool ChooseTemplate(const std::string& path);
    // A double click: choose, then act as Next.
    void TemplateDoubleClick(const std::string& selected);
    [[nodiscard]] bool LoadTemplate(const std::string& path);

    // ---- Items ----
    // The frame (1..TotalFrames) of editable item `item`; 0 when none.
    int16_t FrameOfItem(int item) const;
    void TextEdited(const std::string& text);
    void CropChosen(bool crop);
    // A picture file chosen for the current bitmap item ("Not a valid Bitmap file!").
    void PictureChosen(const std::string& file);
    // A letter of the special-character panel replaces the `selLength`
    // characters of the entry text at `selStart` (0-based, clipped to the
    // text); the item counts as edited. The new text is entryText().
    void InsertSpecialChar(int code, int selStart, int selLength);
    void Commit();
    bool VerifyEditFrames() const;
    bool CanGoToEditFrame(int iFrame) const;
    // The source picture and the prepared (stretched) one of the current bitmap item.
    const QImage& sourcePicture() const { return source_; }
    const QImage& preparedPicture() const { return prepared_; }
    const std::string& entryText() const { return entryText_; }

    // ---- Output ----
    void SaveAsChosen(const std::string& file);
    // Made-up output name for the template and display at the suite clock.
    std::string MadeUpOutputName() const;
    // Commits, writes the output and sets sOutputName; false when the command
    // file could not be written (said so; nothing attached).
    bool Finish();

    // Display facts, read from the display list (blank record: type 0, 8 x 8).
    int displayType() const;
    int displayWidth() const;
    int displayHeight() const;
    bool displayColors() const;
    bool useNew16x16() const;
    std::string familyName() const;

  private:
    DisplayDatabaseClass& displays();
    void sayWhereTemplatesWereLookedFor(std::vector<std::string> folders);
    void listFolder(const std::string& folder);
    void prepareItems();
    void showCurrentItem();
    void preparePicture(int width, int height);
    std::string fixPicturePath(const std::string& path) const;
    void buildSpecialChars(int16_t fontNum, const std::string& customFont);
    void writeOutput(const std::string& name);

    Cleaner clean_;
    WizardState s_;
    DisplayDatabaseClass* displays_ = nullptr;
    std::unique_ptr<DisplayDatabaseClass> ownDisplays_;
    clsMMFrames frames_;
    std::string templateFolder_;
    std::string templateError_;  // why the last template could not be loaded
    std::string picturePath_;
    std::string entryText_;
    std::string customFontName_;
    QImage source_, prepared_;
    std::string sOutputName_;
    bool loaded_ = false;
};

// The special-character panel's picture of `code`: the letter of `font`,
// magnified 4 times for a font up to 15 dots high, 3 times up to 31 and twice
// above, from the top-left corner of a white 64 x 64 picture.
QImage SpecialCharPicture(classFontMaster& font, int code);

// The support bitmap of a bitmap item: `size` black dots with the source
// stretched over it (method 2) or its top-left area copied unscaled.
QImage SupportBitmap(const QImage& source, int width, int height, int32_t method);

}  // namespace mm
}  // namespace lumi
