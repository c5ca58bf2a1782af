/*
 * Takes the user from a display and a template, through editing the template's pictures and texts,
 * to a finished command file with its bitmaps. The page, choices and current item live in one
 * state record, while the parsed frames hold the message itself. LoadTemplate fills the frames,
 * showCurrentItem copies one editable item into the state and the edit buffers, and Commit writes
 * the buffers back. An edit therefore has to be committed before the current item changes or is
 * shown again. Pages open in a chain, each needing what the one before it needs, and Finish
 * commits a last edit before it writes.
 */
#include "messagemaker/loader/MessageMakerWizard.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/displays/DisplayDatabaseClass.h"
#include "core/displays/DisplayTypeFamilies.h"
#include "core/fonts/classFontMaster.h"
#include "messagemaker/loader/MessageMakerFolders.h"
#include "messagemaker/translator/kvMMTranslatorTypes.h"
#include "platform/AtomicFile.h"
#include "platform/BoundedFile.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Error.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/RegAccess.h"
#include "platform/Text.h"
#include "platform/qt/QImageCanvas.h"

namespace lumi::mm {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxTemplateBytes = 32767;
// The template's picture: a 24-bit picture of 4096 x 4096 dots and more.
constexpr size_t kMaxTemplatePictureBytes = 64u << 20;

// Text that cannot be read as a yes or no counts as false.
bool readsTrue(const std::string& text) { return parseBool(text).value_or(false); }

// Gives a null picture when the file is not found or Qt cannot read it, so callers test isNull()
// instead of handling an error.
QImage loadPicture(const std::string& stored) {
    const auto file = findFile(stored);
    if (!file) return {};
    return QImage(QString::fromStdString(file->string()));
}

// Decides which frames count as items. FrameOfItem, showCurrentItem and CanGoToEditFrame all
// number items by counting the frames that pass here, so a change shifts the numbering in each of
// them. A text frame with empty text does not count, which is why Commit never stores an empty
// text.
bool isEditable(const clsMMFrameInfo& f) {
    if (f.IsBitmap() && f.BitmapInfo()) return true;
    if (f.IsText() && f.TextInfo()) {
        const auto& t = *f.TextInfo();
        return !t.GetText().empty() && !(t.TextType() == MM_TEXT_TYPE::Scrolling &&
                                         t.ScrollPlace() == MM_SCROLL_PLACE::EndScroll);
    }
    return false;
}

// A name shorter than three characters comes back whole, so it simply fails the comparison with an
// extension.
std::string lastThreeUpper(const std::string& s) {
    return toUpper(s.size() >= 3 ? s.substr(s.size() - 3) : s);
}

// One byte per code, also above 127: the fonts are asked for single-byte letters, not for UTF-8
// sequences.
std::string charOf(int code) { return std::string(1, static_cast<char>(code)); }

}  // namespace

MessageMakerWizard::MessageMakerWizard(Cleaner cleanText) : clean_(std::move(cleanText)) {}
MessageMakerWizard::~MessageMakerWizard() = default;

// Makes an own display list on first need. The const readers below do not call this; while there
// is no list they answer with type 0 and 8 x 8 dots.
DisplayDatabaseClass& MessageMakerWizard::displays() {
    if (!displays_) {
        ownDisplays_ = std::make_unique<DisplayDatabaseClass>();
        displays_ = ownDisplays_.get();
    }
    return *displays_;
}

int MessageMakerWizard::displayType() const {
    if (!displays_) return 0;
    return static_cast<int>(Val(displays_->DisplayType()));
}
int MessageMakerWizard::displayWidth() const { return displays_ ? displays_->DisplayWidth() : 8; }
int MessageMakerWizard::displayHeight() const { return displays_ ? displays_->DisplayHeight() : 8; }
bool MessageMakerWizard::displayColors() const {
    return displays_ && readsTrue(displays_->ColorsSupported());
}
bool MessageMakerWizard::useNew16x16() const {
    if (!displays_) return false;
    try {
        return displays_->UseNew16x16();
    } catch (const VbError&) {
        return false;  // a record without a description reads as the older fonts
    }
}
std::string MessageMakerWizard::familyName() const {
    return GetSignTypeName(static_cast<int16_t>(displayType()));
}

// The caller keeps ownership of `d`, which has to outlive its use here because only the pointer is
// stored. Null leaves the earlier display in place.
void MessageMakerWizard::SetDispInfo(DisplayDatabaseClass* d) {
    if (!d) return;
    displays_ = d;
    ownDisplays_.reset();
    s_.chosenDisplay = d->DisplayName();
    s_.displayLabel = "- " + s_.chosenDisplay;
}

// Starts from an existing command file. The same path becomes the output name, so unless another
// name is chosen Finish writes over this file.
void MessageMakerWizard::SetCMDFile(const std::string& sCMDFile) {
    if (sCMDFile.empty() || !fileExists(sCMDFile)) return;
    s_.templatePath = sCMDFile;
    // A failed LoadTemplate keeps the frames it had, so they are emptied here; otherwise an
    // earlier template would be edited under the new path.
    if (!LoadTemplate(sCMDFile)) frames_.Clear();
    s_.templatePicture = ReplaceLastThree(sCMDFile, "BMP");
    s_.outputName = sCMDFile;
    s_.autoName = false;
}

void MessageMakerWizard::Load() {
    s_.page = PageStart;
    ListTemplates();
    loaded_ = true;
}

// Runs when the window comes up and loads first if Load was not called yet.
void MessageMakerWizard::Activate() {
    if (!loaded_) Load();
    s_.changeDirectoryVisible =
        readsTrue(GetRegValue("Lumicue3", "Settings", "BrowseTemplate", "True"));
    bool skip = false;
    // On the very first run the skip setting is stored as on for later runs, but `skip` stays
    // false this time, so the start page is still shown.
    if (readsTrue(GetRegValue("LumicueLite", "MMakerP", "FirstTime", "True"))) {
        SetRegValue("LumicueLite", "MMakerP", "FirstTime", "False");
        SkipChanged(true);
    } else {
        skip = readsTrue(GetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", "True"));
        SkipChanged(skip);
    }
    if (skip) {
        // Tried from the furthest page back. With a display chosen but no template, PageModify is
        // refused and PageTemplate is taken; PageDisplay can always be entered, so the loop always
        // finds a page.
        for (int p : {PageModify, PageTemplate, PageDisplay}) {
            if (CanEnter(p)) {
                s_.page = p;
                break;
            }
        }
    }
    ShowPage(s_.page);
    AutoNameChanged(true);
}

void MessageMakerWizard::SkipChanged(bool checked) {
    s_.skipChecked = checked;
    SetRegValue("LumicueLite", "MMakerP", "SkipFirstFrames", checked ? "True" : "False");
}

// AutoName matters only while the output name is empty: CanEnter(PageDone) accepts either of the
// two, and Finish prefers the name.
void MessageMakerWizard::AutoNameChanged(bool checked) {
    s_.autoName = checked;
    ShowPage(s_.page);
}

// Each page from PageModify on asks for the page before it, so PageDone needs a display, a
// template, all picture files and an output name or AutoName. Numbers outside the pages are
// refused, which lets callers ask for page + 1 or page - 1 freely.
bool MessageMakerWizard::CanEnter(int page) const {
    switch (page) {
        case PageStart:
        case PageDisplay:
            return true;
        case PageTemplate:
            return !s_.chosenDisplay.empty();
        case PageModify:
            return CanEnter(PageTemplate) && !s_.templatePath.empty();
        case PageOptions:
            return CanEnter(PageModify) && VerifyEditFrames();
        case PageDone:
            return CanEnter(PageOptions) && (!s_.outputName.empty() || s_.autoName);
        default:
            return false;
    }
}

// On the item page Next may also mean the next item, so it is enabled when all pictures exist or
// when the current item does not block the way.
bool MessageMakerWizard::NextEnabled() const {
    switch (s_.page) {
        case PageModify:
            return VerifyEditFrames() || CanGoToEditFrame(s_.currentItem + 1);
        case PageDone:
            return false;
        default:
            return CanEnter(s_.page + 1);
    }
}

void MessageMakerWizard::ShowPage(int page) {
    s_.page = page;
    s_.itemKind = 0;
    if (page == PageModify) {
        // An open edit must reach the frames first: showCurrentItem refills the buffers from the
        // frames and clears `edited`, which would lose it.
        if (s_.edited) Commit();
        showCurrentItem();
    }
}

void MessageMakerWizard::Next() {
    if (s_.page == PageModify) {
        const bool allThere = VerifyEditFrames();
        // Stays on the item page while a picture is missing or items are left. With 3 items, Next
        // on items 1 and 2 moves on by one, and on item 3 it leaves for PageOptions only if all
        // pictures exist. A template without items goes straight on.
        if (!allThere || (s_.itemCount > 0 && s_.currentItem < s_.itemCount)) {
            // Before the step, because Commit writes to the item that `currentItem` names at that
            // moment.
            if (s_.edited) Commit();
            if (s_.currentItem == s_.itemCount) return;
            if (CanGoToEditFrame(s_.currentItem + 1)) {
                ++s_.currentItem;
                ShowPage(PageModify);
            }
            return;
        }
        if (s_.edited) Commit();
        ShowPage(PageOptions);
        return;
    }
    if (s_.page < PageDone && CanEnter(s_.page + 1)) ShowPage(s_.page + 1);
}

// Walks the items backwards and leaves for the template page from item 1. As in Next, the edit is
// committed before `currentItem` changes.
void MessageMakerWizard::Back() {
    if (s_.page == PageModify) {
        if (s_.edited) Commit();
        if (s_.currentItem > 1 && s_.itemCount > 0) {
            --s_.currentItem;
            ShowPage(PageModify);
        } else {
            ShowPage(PageTemplate);
        }
        return;
    }
    if (s_.page > PageStart && CanEnter(s_.page - 1)) ShowPage(s_.page - 1);
}

// Commits before asking CanEnter, so the answer takes the pending edit into account. The edit
// stays committed even when the page is refused.
bool MessageMakerWizard::RequestPage(int page) {
    if (s_.edited) Commit();
    if (!CanEnter(page)) return false;
    ShowPage(page);
    return true;
}

void MessageMakerWizard::DisplayChosen(const std::string& name) {
    if (name.empty()) return;
    DisplayDatabaseClass& d = displays();
    // The records are read from disk only while the list is empty; a list handed in by SetDispInfo
    // that has records is used as it is.
    if (d.TotalDisplays() == 0) (void)d.RetrieveAllDisplayInfoFromDisk();
    const int16_t n = d.FindDisplayByName(name);
    if (n < 0) return;
    // Has to come before ListTemplates, which takes family, width and height from the current
    // record. An unknown name returned above without changing the chosen display.
    d.CurrentDisplayNumber(n);
    s_.chosenDisplay = name;
    s_.displayLabel = "- " + name;
    ListTemplates();
    ShowPage(s_.page);
}

// Lists the display's own family first and the shared family after it, so own templates stand on
// top. `listedFolder` ends as the shared folder, while the stored TemplatePath is the own one.
void MessageMakerWizard::ListTemplates() {
    s_.templates.clear();
    const std::string own = TemplateFolder(familyName(), displayWidth(), displayHeight());
    listFolder(own);
    SetRegValue("LumicueLite", "MMakerP", "TemplatePath", own);
    const std::string shared =
        TemplateFolder(SharedFamilyOf(displayType()), displayWidth(), displayHeight());
    listFolder(shared);
    sayWhereTemplatesWereLookedFor({own, shared});
}

void MessageMakerWizard::sayWhereTemplatesWereLookedFor(std::vector<std::string> folders) {
    s_.templateHint.clear();
    if (!s_.templates.empty()) return;
    // std::unique drops only equal neighbours, which is enough for the two folders passed in: when
    // own and shared are the same, the hint names the folder once.
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    s_.templateHint = "No templates (*.cmd) were found for this display. They are looked for in:";
    for (const std::string& f : folders) s_.templateHint += "\n" + f;
}

// Adds to the list without clearing it, so callers clear first. Paths already listed are skipped,
// which matters when own and shared folder are the same; the search keeps the order in which they
// were found.
void MessageMakerWizard::listFolder(const std::string& folder) {
    s_.listedFolder = folder;
    std::vector<std::string> found;
    std::string error;
    if (!ListTemplateFolder(folder, found, error)) {
        MsgBox(error, vbCritical, "Error 75");
        return;
    }
    for (const auto& f : found)
        if (std::find(s_.templates.begin(), s_.templates.end(), f) == s_.templates.end())
            s_.templates.push_back(f);
}

// An empty folder means nothing was picked and only shows the page again. The shared family's
// templates are listed below those of the picked folder.
void MessageMakerWizard::ChangeDirectory(const std::string& folder) {
    if (!folder.empty()) {
        SetRegValue("LumicueLite", "MMakerP", "TemplatePath", folder);
        s_.templates.clear();
        listFolder(folder);
        const std::string shared =
            TemplateFolder(SharedFamilyOf(displayType()), displayWidth(), displayHeight());
        listFolder(shared);
        sayWhereTemplatesWereLookedFor({folder, shared});
    }
    ShowPage(s_.page);
}

// After a failed load the path, picture and frames of the earlier template stay as they were. An
// empty path counts as success and changes nothing.
bool MessageMakerWizard::ChooseTemplate(const std::string& path) {
    if (path.empty()) return true;
    const bool ok = LoadTemplate(path);
    if (ok) {
        s_.templatePath = path;
        s_.templatePicture = ReplaceLastThree(path, "BMP");
    } else {
        MsgBox(templateError_.empty() ? std::string("Bad Template")
                                      : "Bad Template\n\n" + templateError_);
    }
    ShowPage(s_.page);
    return ok;
}

void MessageMakerWizard::TemplateDoubleClick(const std::string& selected) {
    if (!selected.empty()) (void)ChooseTemplate(selected);
    if (s_.templatePath.empty()) {
        MsgBox("You must choose a template first!", vbInformation, "No Template Chosen");
        return;
    }
    Next();
}

// Finds, reads and parses the file before touching any member except the error text, so each early
// return leaves the current template usable.
bool MessageMakerWizard::LoadTemplate(const std::string& path) {
    templateError_.clear();
    const auto file = findFile(path);
    if (!file) {
        templateError_ = path + " does not exist";
        return false;
    }
    // Only a plain file, and no more of it than a template may hold.
    const auto bytes = readPlainFile(*file, kMaxTemplateBytes, &templateError_);
    if (!bytes) return false;
    const std::string folder = GetPathFromString(path);
    clsMMFrames parsed;
    if (!parsed.ParseString(*bytes, folder)) {
        templateError_ = parsed.LastError();
        return false;
    }
    // The model changes only when the new template is whole.
    templateFolder_ = folder;
    frames_ = std::move(parsed);
    s_.detailsEnabled = true;
    // Needs the new folder and frames in place, because picture paths are looked up in
    // `templateFolder_`. It also drops any open edit, which belonged to the old template.
    prepareItems();
    return true;
}

// Counts editable frames up to `item`. If frame 1 is a command, frame 2 a bitmap and frame 3 a
// text, item 2 is frame 3. Item 0 or one past the last gives 0.
int16_t MessageMakerWizard::FrameOfItem(int item) const {
    int count = 0;
    for (int16_t i = 1; i <= frames_.TotalFrames(); ++i) {
        if (isEditable(*frames_.GetFrame(i)) && ++count == item) return i;
    }
    return 0;
}

// A picture that is not at its stored path is expected beside the template under the same file
// name. That second path is not checked here; VerifyEditFrames finds out whether the file exists.
std::string MessageMakerWizard::fixPicturePath(const std::string& path) const {
    if (fileExists(path)) return path;
    return joinPath(templateFolder_, GetFileNameFromString(path));
}

// Works on `picturePath_` and may replace it with the corrected path, which callers then store in
// the frame. If either size is 0, both are taken from the display. A negative size leaves the
// prepared picture null.
void MessageMakerWizard::preparePicture(int width, int height) {
    picturePath_ = fixPicturePath(picturePath_);
    source_ = loadPicture(picturePath_);
    prepared_ = QImage();
    if (width == 0 || height == 0) {
        width = displayWidth();
        height = displayHeight();
    }
    if (!source_.isNull() && width > 0 && height > 0)
        prepared_ = source_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Run once per loaded template: corrects every bitmap path in the frames and counts the items. The
// pictures loaded on the way are dropped at the end, since showCurrentItem loads the one it needs.
void MessageMakerWizard::prepareItems() {
    picturePath_.clear();
    int count = 0;
    for (int16_t i = 1; i <= frames_.TotalFrames(); ++i) {
        const auto f = frames_.GetFrame(i);
        if (auto bm = f->BitmapInfo()) {
            picturePath_ = bm->BitmapFile();
            preparePicture(bm->GetWidth().value_or(0), bm->GetHeight().value_or(0));
            bm->BitmapFile(picturePath_);
            ++count;
        } else if (isEditable(*f)) {
            ++count;
        }
    }
    s_.itemCount = count;
    s_.currentItem = 1;
    source_ = prepared_ = QImage();
    entryText_.clear();
    s_.edited = false;
}

void MessageMakerWizard::showCurrentItem() {
    s_.itemKind = 0;
    customFontName_.clear();
    std::shared_ptr<clsMMFrameInfo> item;
    int count = 0;
    for (int16_t i = 1; i <= frames_.TotalFrames() && !item; ++i) {
        const auto f = frames_.GetFrame(i);
        // Follows the font-selecting commands on the way to the item. The last one met wins, as
        // the walk stops at the item, and the name was cleared first so that no font carries over
        // from another item.
        if (auto c = f->CmdInfo(); c && !f->IsBitmap() && c->CommandParams(1) == "3")
            customFontName_ = c->CommandParams(2);
        if (isEditable(*f) && ++count == s_.currentItem) item = f;
    }
    if (!item) return;
    if (auto bm = item->BitmapInfo()) {
        BitmapItemView& v = s_.bitmap;
        v = BitmapItemView{};
        // A size may be stored with a minus sign; the view holds it as positive dots.
        v.width = std::abs(bm->GetWidth().value_or(0));
        v.height = std::abs(bm->GetHeight().value_or(0));
        picturePath_ = bm->BitmapFile();
        if (!fileExists(picturePath_)) {
            picturePath_ = fixPicturePath(picturePath_);
            bm->BitmapFile(picturePath_);
        }
        preparePicture(v.width, v.height);
        v.picturePath = picturePath_;
        v.sizeLabel = "This picture should be: " + std::to_string(v.width) + "Wx" +
                      std::to_string(v.height) + "H. Yours is: " + std::to_string(source_.width()) +
                      "Wx" + std::to_string(source_.height()) + "H";
        if (bm->DisplayMethod() == MM_BMP_DispMethod::Scroll) {
            v.scroll = true;
        } else if (!source_.isNull()) {
            v.crop = bm->DisplayMethod() == MM_BMP_DispMethod::Crop;
            v.stretch = bm->DisplayMethod() == MM_BMP_DispMethod::Stretch;
        } else {
            // With no picture to show, crop is preset only if the frame gives no size at all;
            // otherwise stretch is.
            v.crop = v.width == 0 && v.height == 0;
            v.stretch = !v.crop;
        }
        // The longer side of the preview box becomes 3500 and the other follows in proportion: 64
        // x 16 gives 3500 x 875, and 16 x 32 gives 1750 x 3500. Without a size the box keeps its
        // default square.
        if (v.width > 0 && v.height < v.width) {
            v.boxWidth = 3500;
            v.boxHeight = static_cast<int>(std::lround(3500.0 * v.height / v.width));
        } else if (v.height > 0) {
            v.boxHeight = 3500;
            v.boxWidth = static_cast<int>(std::lround(3500.0 * v.width / v.height));
        }
        s_.itemKind = 2;
        buildSpecialChars(s_.text.fontNum, s_.text.customFont);
    } else if (auto t = item->TextInfo()) {
        TextItemView& v = s_.text;
        v = TextItemView{};
        v.alignment = t->Justify();
        v.useNewFont = useNew16x16();
        if (t->TextType() != MM_TEXT_TYPE::StaticText) {
            v.limitLabel = "Number of letters to enter: up to 125";
        } else {
            v.autoLimit = true;
        }
        // Turns the text size into the font number that buildSpecialChars takes: below 12 is a
        // built-in font, 12 is the custom font file.
        switch (t->TextSize()) {
            case MM_TEXT_SIZE::FiveXSeven:
                v.fontNum = 3;
                break;
            case MM_TEXT_SIZE::SixteenXSixteen:
                v.fontNum = 6;
                break;
            case MM_TEXT_SIZE::TwentyFourXTwentyFour:
                v.fontNum = 8;
                break;
            case MM_TEXT_SIZE::TwentyFourXThirtyTwo:
                v.fontNum = 10;
                break;
            case MM_TEXT_SIZE::CustomFont:
                v.fontNum = 12;
                v.customFont = GetAppPath() + "CustomFonts/" + customFontName_;
                break;
            default:
                v.fontNum = 0;
        }
        v.displayWidth = static_cast<int16_t>(t->Right() < 1 ? displayWidth() - t->Left() + 1
                                                             : t->Right() - t->Left() + 2);
        v.text = t->GetText();
        // The edit buffer starts as the stored text; TextEdited and InsertSpecialChar change only
        // this copy until Commit.
        entryText_ = v.text;
        switch (t->TextType()) {
            case MM_TEXT_TYPE::Scrolling:
                v.typeLabel = "Text type: Scrolling";
                break;
            case MM_TEXT_TYPE::StaticText:
                v.typeLabel = "Static Text";
                break;
            case MM_TEXT_TYPE::scrolltrailer:
                v.typeLabel = "Scroll Trailer";
                break;
            case MM_TEXT_TYPE::Paged:
                v.typeLabel = "Paged Text";
                break;
            default:
                break;
        }
        s_.itemKind = 1;
        buildSpecialChars(v.fontNum, v.customFont);
    }
    s_.edited = false;
}

// Offers the letters the font really has, told by a width above 0. Codes 193 and 255 serve as
// probes for which set of candidates to try.
void MessageMakerWizard::buildSpecialChars(int16_t fontNum, const std::string& customFont) {
    s_.specialChars.clear();
    classFontMaster fm;
    fm.UseNewFont(useNew16x16());
    const bool builtIn = fontNum < 12;
    if (builtIn) {
        fm.LoadFontByNum(fontNum);
    } else {
        std::string path = customFont;
        // A custom font that cannot be loaded leaves the panel empty.
        if (!fm.LoadFont(path)) return;
    }
    const bool has193 = fm.LetterWidth(charOf(193)) > 0;
    const bool has255 = fm.LetterWidth(charOf(255)) > 0;
    std::vector<int> set;
    if (!has255 && has193) {
        set = {247, 191, 161, 193, 201, 205, 211, 218, 220, 209, 225, 233, 237, 243, 250, 252, 241};
    } else if (builtIn) {
        // A built-in font with both probes may offer '~' and all of 128 to 255, 129 candidates in
        // all; with neither probe it offers nothing.
        if (has193 && has255) {
            set.push_back('~');
            for (int c = 128; c <= 255; ++c) set.push_back(c);
        }
    } else {
        // Custom fonts without the probed letters are told apart by file name, upper-cased so that
        // letter case does not matter.
        const std::string name = toUpper(GetFileNameFromString(customFont));
        if (name.rfind("SP", 0) == 0) {
            set = {'~', '`', '_'};
        } else if (name == "F24X1632.CFF") {
            for (int c = 95; c <= 125; ++c) set.push_back(c);
        }
    }
    // Candidates the font has no letter for are dropped here; the rest keep the order of `set`.
    for (int c : set)
        if (fm.LetterWidth(charOf(c)) > 0) s_.specialChars.push_back(c);
}

void MessageMakerWizard::TextEdited(const std::string& text) {
    entryText_ = text;
    s_.edited = true;
}

// Counts in bytes. In "ABCD", start 1 and length 2 give "A", the new letter and "D"; a start of 9
// is cut to 4 and appends.
void MessageMakerWizard::InsertSpecialChar(int code, int selStart, int selLength) {
    const size_t at =
        static_cast<size_t>(std::clamp(selStart, 0, static_cast<int>(entryText_.size())));
    // `at` is already within the text, so the subtraction cannot wrap below zero.
    const size_t length =
        std::min(static_cast<size_t>(std::max(selLength, 0)), entryText_.size() - at);
    entryText_.replace(at, length, 1, static_cast<char>(code));
    s_.edited = true;
}

// Keeps crop and stretch opposite. The frame's own display method changes only in Commit.
void MessageMakerWizard::CropChosen(bool crop) {
    s_.bitmap.crop = crop;
    s_.bitmap.stretch = !crop;
    s_.edited = true;
}

// Judges the file by its last three letters in either case, so "a.jpg" passes and "a.jpeg" is
// refused.
void MessageMakerWizard::PictureChosen(const std::string& file) {
    if (file.empty()) return;
    const std::string ext = lastThreeUpper(file);
    if (ext != "BMP" && ext != "JPG") {
        MsgBox("Not a valid Bitmap file!");
        return;
    }
    picturePath_ = file;
    preparePicture(s_.bitmap.width, s_.bitmap.height);
    s_.edited = true;
    // Committed at once, so that ShowPage reads the new path back from the frame and rebuilds the
    // size label for the new picture.
    Commit();
    ShowPage(s_.page);
}

// Writes the buffers into the frame of the current item. If no such frame exists the edit is
// dropped, and `edited` is cleared either way.
void MessageMakerWizard::Commit() {
    const int16_t frame = FrameOfItem(s_.currentItem);
    if (frame > 0) {
        const auto f = frames_.GetFrame(frame);
        if (auto bm = f->BitmapInfo()) {
            picturePath_ = fixPicturePath(picturePath_);
            bm->BitmapFile(picturePath_);
            // A scrolling bitmap keeps its method, because crop and stretch do not apply to it.
            if (bm->DisplayMethod() != MM_BMP_DispMethod::Scroll)
                bm->DisplayMethod(s_.bitmap.crop ? MM_BMP_DispMethod::Crop
                                                 : MM_BMP_DispMethod::Stretch);
        } else if (auto t = f->TextInfo()) {
            std::string text = clean_ ? clean_(entryText_) : entryText_;
            // An empty text would make the frame fail isEditable, and all later items would move
            // down by one number. The test follows the cleaning, which may itself empty the text.
            if (text.empty()) text = " ";
            t->SetText(text);
        }
    }
    s_.edited = false;
}

// Only bitmaps can block the way; a template without any passes.
bool MessageMakerWizard::VerifyEditFrames() const {
    for (int16_t i = 1; i <= frames_.TotalFrames(); ++i) {
        if (auto bm = frames_.GetFrame(i)->BitmapInfo(); bm && !fileExists(bm->BitmapFile()))
            return false;
    }
    return true;
}

// Asks whether the item before `iFrame` is complete: for item 3 it looks at item 2 and, if that is
// a bitmap, at its file. Text never blocks. A number beyond the items gives true, so Next checks
// for the last item first.
bool MessageMakerWizard::CanGoToEditFrame(int iFrame) const {
    int count = 0;
    for (int16_t i = 1; i <= frames_.TotalFrames(); ++i) {
        const auto f = frames_.GetFrame(i);
        if (isEditable(*f)) ++count;
        if (count == iFrame - 1) {
            if (auto bm = f->BitmapInfo()) return fileExists(bm->BitmapFile());
            return true;
        }
    }
    return true;
}

void MessageMakerWizard::SaveAsChosen(const std::string& file) {
    if (!file.empty()) {
        // Finish cuts four characters off this name to build the picture names, so it has to end
        // in the three-letter extension.
        if (lastThreeUpper(file) == "CMD")
            s_.outputName = file;
        else
            MsgBox("Not a valid Template file Name!");
    }
    ShowPage(s_.page);
}

// Joins template name, family, size and time: template "Sale.cmd" on an 80 x 16 display gives
// "Sale", the family, "80x16-", the time and ".cmd". The time counts whole seconds, so two calls
// within one second give the same name.
std::string MessageMakerWizard::MadeUpOutputName() const {
    std::error_code ec;
    const std::string folder = OutputFolder();
    fs::create_directories(toLocalPath(folder), ec);  // a failure shows when writing
    std::string base;
    if (const auto file = findFile(s_.templatePath)) {
        base = storedNameOf(file->filename());
        // Cuts off ".cmd"; a name of fewer than four characters gives an empty base.
        base = base.size() >= 4 ? base.substr(0, base.size() - 4) : std::string();
    }
    std::string family;
    if (displays_) {
        try {
            family = displays_->GetSignTypeDescription();
        } catch (const VbError&) {
            family.clear();  // no record: the name goes without a family
        }
    }
    // Dashes stand between hours, minutes and seconds because Windows file names cannot hold
    // colons.
    const std::string stamp = formatDate(localTime(clock().now()), "mm-dd-yyyy hh-nn-ss AM/PM");
    return joinPath(folder, base + family + std::to_string(displayWidth()) + "x" +
                                std::to_string(displayHeight()) + "-" + stamp + ".cmd");
}

QImage SpecialCharPicture(classFontMaster& font, int code) {
    // The height is read at single size, since it decides the magnification: a font 16 dots high
    // is drawn 48 high. The font belongs to the caller and is set back to 1 at the end.
    font.MagTimes(1);
    const int32_t h = font.FontHeight();
    font.MagTimes(h <= 15 ? 4 : h <= 31 ? 3 : 2);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QImageCanvas canvas(picture, 0xFFFFFF);
    (void)font.DrawLetter(std::string(1, static_cast<char>(code)), canvas, 0, 0);
    font.MagTimes(1);
    return picture;
}

QImage SupportBitmap(const QImage& source, int width, int height, int32_t method) {
    // At least 1 x 1, as Qt makes a null picture from an empty size and could not paint on it.
    QImage out(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    out.fill(Qt::black);
    if (source.isNull()) return out;
    QPainter p(&out);
    if (method == MM_BMP_DispMethod::Stretch)
        p.drawImage(0, 0, source.scaled(out.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        p.drawImage(0, 0, source, 0, 0, out.width(), out.height());
    return out;
}

// Writes the bitmaps first and the command file last, because the command file has to name the new
// bitmap paths. Without any output name it returns false and shows no message.
bool MessageMakerWizard::Finish() {
    if (s_.edited) Commit();
    const std::string name =
        s_.outputName.empty() && s_.autoName ? MadeUpOutputName() : s_.outputName;
    if (name.empty()) return false;
    const std::string stem = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
    for (int16_t i = 1; i <= frames_.TotalFrames(); ++i) {
        const auto bm = frames_.GetFrame(i)->BitmapInfo();
        if (!bm) continue;
        // Numbered by frame from 0, not by item: for "Out.cmd" a bitmap in frame 3 becomes
        // "Out-SupportBMP2.BMP".
        const std::string path = stem + "-SupportBMP" + std::to_string(i - 1) + ".BMP";
        int w = bm->GetWidth().value_or(0), h = bm->GetHeight().value_or(0);
        // Scrolling bitmaps and those lacking a width or height are written at the size of the
        // display.
        if (bm->DisplayMethod() == MM_BMP_DispMethod::Scroll || w == 0 || h == 0) {
            w = displayWidth();
            h = displayHeight();
        }
        // The source is fully in memory before anything is written, so it may be the very file
        // that is replaced below.
        const QImage picture = SupportBitmap(loadPicture(fixPicturePath(bm->BitmapFile())),
                                             std::abs(w), std::abs(h), bm->DisplayMethod());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The frame is pointed at the new file only after it was saved; otherwise it keeps its old
        // path. A later Finish starts from the saved bitmap.
        if (picture.save(&buffer, "BMP") &&
            saveFileAtomically(
                toLocalPath(path),
                std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
            bm->BitmapFile(path);
    }
    // Puts the template's picture beside the message under the same stem. It is optional: a
    // missing or unwritable picture does not stop the output.
    if (const auto pic = findFile(s_.templatePicture)) {
        if (const auto bytes = readPlainFile(*pic, kMaxTemplatePictureBytes))
            (void)saveFileAtomically(toLocalPath(stem + ".bmp"), *bytes);
    }
    if (!frames_.WriteToFile(name)) {
        MsgBox("The message file " + name + " could not be written!", vbCritical, "Message Maker");
        return false;
    }
    // Set only after the command file was written, so a failed first attempt leaves it empty.
    sOutputName_ = name;
    return true;
}

}  // namespace lumi::mm
