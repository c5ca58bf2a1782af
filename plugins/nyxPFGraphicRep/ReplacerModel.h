#pragma once

// The graphic frame replacer without its window: the playfile as loaded and
// its revised copy, the two picture lists kept in step, like-for-like
// replacement by display-frame count, revert and save.

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

class FrameInfoClass;

namespace graphicrep {

// A picture or movie as loaded: its thumbnail and its number of frames.
struct LoadedGraphic {
    QImage bitmap;
    int frames = 0;
};
// Loads a graphic file; nullopt with `error` when it cannot be read.
using GraphicLoader =
    std::function<std::optional<LoadedGraphic>(const std::string& path, std::string& error)>;
// Stills through Qt's image readers (1 frame, or the frames of an animated
// file), movies through the movie reader.
std::optional<LoadedGraphic> LoadGraphic(const std::string& path, std::string& error);

// Display frames a graphic of `frames` frames occupies: eight times as many
// under the effect 9999 on entry or exit; nullopt beyond a 16-bit count.
std::optional<int16_t> DisplayFrameCount(int frames, int16_t prefix, int16_t suffix);

struct GraphicItem {
    QImage bitmap;
    std::string text;  // "clip.avi using 22frames"
    int16_t frame = 0;
};

struct ReplacerState {
    std::string caption = "Playfile Graphic Replacer";
    std::string currentLabel = "Current Playfile";
    std::string revisedLabel = "Revised Playfile";
    std::string changeCaption = "Change";
    bool changeEnabled = false;
    bool sendEnabled = false;
    int position = 0;  // current item of both lists, from 1; 0 none
};

class ReplacerModel {
  public:
    explicit ReplacerModel(GraphicLoader loader = LoadGraphic);
    ~ReplacerModel();

    const ReplacerState& state() const { return s_; }
    const std::vector<GraphicItem>& originalItems() const { return original_; }
    const std::vector<GraphicItem>& revisedItems() const { return revised_; }
    FrameInfoClass& originalPlayfile() { return *originalPf_; }
    FrameInfoClass& revisedPlayfile() { return *revisedPf_; }
    const std::string& playfilePath() const { return path_; }
    bool changed() const { return changed_; }

    // Loads the playfile into both copies and fills both lists; false (said
    // so) when it cannot be read, and nothing changes.
    bool LoadPlayfile(const std::string& path);
    // Either list's current item moved: both show position `pos`.
    void SetCurrent(int pos);
    // True when the button asks for a new file ("Change"), false for "Revert".
    bool ChangeWantsFile() const { return s_.changeCaption == "Change"; }
    // Change (with the chosen file, empty when cancelled) or Revert.
    void ChangeRevert(const std::string& chosen);
    // The save question is due: a playfile is loaded and something changed.
    bool NeedsSaveQuestion() const { return !path_.empty() && changed_; }
    // Writes the revised playfile over the loaded file; false (said so) when it fails.
    bool SaveRevised();

  private:
    bool fill(std::vector<GraphicItem>& list, FrameInfoClass& target);
    void apply(int pos, const std::string& previous);
    void refresh();
    std::string itemText(const std::string& path, int16_t count) const;

    GraphicLoader load_;
    ReplacerState s_;
    std::unique_ptr<FrameInfoClass> originalPf_, revisedPf_;
    std::vector<GraphicItem> original_, revised_;
    std::string path_;
    bool changed_ = false;
};

}  // namespace graphicrep
}  // namespace lumi
