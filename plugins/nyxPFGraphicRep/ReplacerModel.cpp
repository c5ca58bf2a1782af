/*
 * Swaps the pictures and movies of a loaded playfile for others that take up the same number of
 * display frames. LoadPlayfile reads the file into an original and a revised copy, and fill builds
 * a list for each, so that one position addresses both. ChangeRevert writes a file name into the
 * revised copy, and apply then accepts it or puts an earlier name back. The playfile objects work
 * through a cursor: CurrentFrame has to be set before a frame's values are read or written. From
 * the position and the lists, refresh derives the labels and button states in s_.
 */
#include "plugins/nyxPFGraphicRep/ReplacerModel.h"

#include <QImageReader>
#include <QPainter>

#include "core/playfile/FrameInfoClass.h"
#include "core/playfile/MovieFacts.h"
#include "platform/FileRoutines.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SharedRoutines.h"

namespace lumi::graphicrep {

namespace {

constexpr int16_t kPhotoRealistic = 9999;

QImage movieThumbnail() {
    QImage img(48, 32, QImage::Format_RGB32);
    img.fill(Qt::darkGray);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, "AVI");
    return img;
}

}  // namespace

// A movie never reaches the image reader: its length alone is read, and a drawn placeholder serves
// as its thumbnail. A length of zero or less counts as unreadable.
std::optional<LoadedGraphic> LoadGraphic(const std::string& path, std::string& error) {
    const auto file = findFile(path);
    if (!file) {
        error = "File not found: " + path;
        return std::nullopt;
    }
    if (IsMovieFile(path) == 1) {
        MovieLength length;
        if (!ReadMovieLength(file->string(), length) || length.frames <= 0) {
            error = "Unable to read the movie " + path;
            return std::nullopt;
        }
        return LoadedGraphic{movieThumbnail(), length.frames};
    }
    QImageReader reader(QString::fromStdString(file->string()));
    const int count = reader.imageCount();
    QImage img = reader.read();
    if (img.isNull()) {
        error = reader.errorString().toStdString();
        return std::nullopt;
    }
    // QImageReader reports 0 images for formats without animation and a negative number on error,
    // so anything below 2 becomes one frame.
    return LoadedGraphic{img, count > 1 ? count : 1};
}

// The factor 8 applies once, whether one code matches or both. The product is formed in 64 bits so
// that it cannot overflow before the range check: 22 frames give 22 or 176; under the effect 4095
// give 32760, while 4096 give 32768 and so nullopt.
std::optional<int16_t> DisplayFrameCount(int frames, int16_t prefix, int16_t suffix) {
    const long long n = static_cast<long long>(frames) *
                        (prefix == kPhotoRealistic || suffix == kPhotoRealistic ? 8 : 1);
    if (n < -32768 || n > 32767) return std::nullopt;
    return static_cast<int16_t>(n);
}

// Both playfiles start as empty objects, not null, because the accessors and refresh dereference
// them even before a playfile is loaded.
ReplacerModel::ReplacerModel(GraphicLoader loader)
    : load_(std::move(loader)),
      originalPf_(std::make_unique<FrameInfoClass>()),
      revisedPf_(std::make_unique<FrameInfoClass>()) {}

// Defined here because the header only forward-declares FrameInfoClass, and unique_ptr needs the
// complete type to delete it.
ReplacerModel::~ReplacerModel() = default;

std::string ReplacerModel::itemText(const std::string& path, int16_t count) const {
    return GetFileNameFromString(path) + " using " + std::to_string(count) + "frames";
}

bool ReplacerModel::LoadPlayfile(const std::string& path) {
    if (path.empty()) return false;
    auto original = std::make_unique<FrameInfoClass>();
    // The file is read into a local object first; on failure the function returns before a member
    // has been touched.
    if (!original->GetPlayfileFromDisk(path)) {
        MsgBox("Invalid or Corrupt file! Please choose a valid Playfile!", vbOKOnly, " ");
        return false;
    }
    original->CurrentFrame(1);
    auto revised = std::make_unique<FrameInfoClass>();
    (void)revised->GetPlayfileFromDisk(path);
    revised->CurrentFrame(1);
    // fill takes its frames from originalPf_ for both lists, so the new copies must be in place
    // before either list is built.
    originalPf_ = std::move(original);
    revisedPf_ = std::move(revised);
    if (fill(original_, *originalPf_)) refresh();
    if (fill(revised_, *revisedPf_)) refresh();
    s_.position = original_.empty() ? 0 : 1;
    path_ = path;
    changed_ = false;
    refresh();
    return true;
}

// Walks the original's frames even when filling the revised list, which keeps equal positions on
// equal frames. Frames without an existing picture file are skipped, so a position is not a frame
// number: if frame 1 has no picture and frame 2 has one, position 1 carries frame 2.
bool ReplacerModel::fill(std::vector<GraphicItem>& list, FrameInfoClass& target) {
    list.clear();
    FrameInfoClass& source = *originalPf_;
    for (int16_t f = 1; f <= source.TotalFrames(); ++f) {
        source.CurrentFrame(f);
        target.CurrentFrame(f);
        const std::string name = source.PicturefileName();
        if (name.empty() || !fileExists(name)) continue;
        std::string error;
        const auto loaded = load_(name, error);
        const auto count =
            loaded ? DisplayFrameCount(loaded->frames, source.PrefixCode(), source.SuffixCode())
                   : std::nullopt;
        if (!loaded || !count) {
            MsgBox(loaded ? "Overflow" : error, vbOKOnly, " ");
            return false;
        }
        list.push_back({loaded->bitmap, itemText(name, *count), f});
        // This stored count is what apply later compares a replacement with.
        target.TotalDisplayFramesUsedForThisFrame(*count);
        target.PictureFileType(IsMovieFile(name));
    }
    return true;
}

void ReplacerModel::SetCurrent(int pos) {
    s_.position = pos;
    refresh();
}

void ReplacerModel::refresh() {
    const int16_t graphics = originalPf_->HowManyGraphicsAreThere();
    if (graphics < 1) {
        s_.currentLabel = "Original Playfile: No Graphic Frames to change";
        s_.revisedLabel = "Revise Playfile: No Graphics to Swap";
        s_.sendEnabled = false;
    } else {
        s_.currentLabel = "Original Playfile: Frame " + std::to_string(s_.position) + " of " +
                          std::to_string(graphics);
        s_.revisedLabel = "Revised Playfile: Frame " + std::to_string(s_.position) + " of " +
                          std::to_string(revisedPf_->HowManyGraphicsAreThere());
        s_.sendEnabled = true;
    }
    s_.changeEnabled = s_.position >= 1;
    // The caption is derived by comparing item texts, and ChangeWantsFile reads it back to choose
    // the action. When the position lies outside either list, the caption keeps its last value.
    if (s_.position >= 1 && static_cast<size_t>(s_.position) <= original_.size() &&
        static_cast<size_t>(s_.position) <= revised_.size())
        s_.changeCaption = original_[static_cast<size_t>(s_.position - 1)].text !=
                                   revised_[static_cast<size_t>(s_.position - 1)].text
                               ? "Revert"
                               : "Change";
    s_.caption = "Playfile Graphic Replacer - " + path_;
}

void ReplacerModel::ChangeRevert(const std::string& chosen) {
    changed_ = true;
    if (s_.position < 1 || static_cast<size_t>(s_.position) > original_.size()) return;
    std::string file;
    const int16_t frame = original_[static_cast<size_t>(s_.position - 1)].frame;
    if (ChangeWantsFile()) {
        file = chosen;
    } else {
        originalPf_->CurrentFrame(frame);
        file = originalPf_->PicturefileName();
    }
    if (!file.empty()) {
        revisedPf_->CurrentFrame(frame);
        // The old name is read before it is overwritten, so that apply can restore it if the new
        // file does not load.
        const std::string previous = revisedPf_->PicturefileName();
        revisedPf_->PicturefileName(file);
        apply(s_.position, previous);
    }
    refresh();
}

// Expects the new name to be in the revised frame already. The item and the frame are updated only
// if the file loads and its count equals the stored one: a frame holding 22 takes another graphic
// counted as 22, not a still counted as 1.
void ReplacerModel::apply(int pos, const std::string& previous) {
    if (pos < 1 || static_cast<size_t>(pos) > revised_.size()) return;
    GraphicItem& item = revised_[static_cast<size_t>(pos - 1)];
    FrameInfoClass& r = *revisedPf_;
    r.CurrentFrame(item.frame);
    originalPf_->CurrentFrame(item.frame);
    const std::string file = r.PicturefileName();
    std::string error;
    const auto loaded = load_(file, error);
    if (!loaded) {
        // The revised frame keeps the picture its list item shows.
        r.PicturefileName(previous);
        MsgBox("Error Loading File! File may not be of a loadable type!", vbCritical,
               "File Load Error");
        return;
    }
    const auto count = DisplayFrameCount(loaded->frames, r.PrefixCode(), r.SuffixCode());
    const int16_t stored = r.TotalDisplayFramesUsedForThisFrame();
    if (count && *count == stored) {
        item.bitmap = loaded->bitmap;
        item.text = itemText(file, *count);
        r.TotalDisplayFramesUsedForThisFrame(*count);
        r.PictureFileType(IsMovieFile(file));
        return;
    }
    r.PicturefileName(originalPf_->PicturefileName());
    MsgBox(
        "You must replace frames with equal frames. i.e. Picture with Picture. 22 frame AVI with "
        "22 frame AVI!\r\n The file you loaded takes up " +
            std::to_string(count ? *count : loaded->frames * 8) +
            " frames and the current frame is " + std::to_string(stored) + " frames",
        vbCritical, "Logistics Error");
}

bool ReplacerModel::SaveRevised() {
    if (path_.empty()) return false;
    if (revisedPf_->WritePlayfileToDisk(path_)) return true;
    MsgBox("The revised playfile could not be saved to " + path_ + "!", vbCritical, "Save File?");
    return false;
}

}  // namespace lumi::graphicrep
