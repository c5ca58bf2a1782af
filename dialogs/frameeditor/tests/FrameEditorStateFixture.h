#pragma once

// The fixture of the editor-state tests: a state on a playfile of 6 frames
// and a display 32 x 80, message boxes scripted.

#include <gtest/gtest.h>

#include <memory>

#include "controls/kvPicture/kvDispMovie.h"
#include "dialogs/frameeditor/FrameEditorState.h"
#include "dialogs/frameeditor/tests/FrameEditorTestSupport.h"
#include "platform/MessageBox.h"

namespace lumi::test {

// An editor state on a playfile of 6 frames and a display 32 x 80.
class FrameEditorStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        settings.DefaultDelay(3);
        settings.DelayMinimum(500);
        settings.BMPCrop(false);
        display = makeDisplay(32, 80);
        playfile.TotalFrames(6);
        state = std::make_unique<FrameEditorState>(settings);
        state->CacheFolder(makeTempDir("cache").string() + "/");
        state->hooks.movieFrames = [this](const std::string& file) -> int16_t {
            if (!movie.IsFileLoaded(file)) movie.LoadMovie(file, false);
            return movie.MMTotalFrames();
        };
        state->DisplayDataBaseInfo(display.get());
        state->CurrentFrameInformation(&playfile);
    }
    void open(int16_t first = 0) {
        state->FrameToBeginWith = first;
        state->Create();
        state->Prepare();
    }
    // Puts text on line i (from 1) of the frame on screen.
    void type(int line, const std::string& text) {
        auto& l = state->view().lines.at(static_cast<size_t>(line - 1));
        l.text = text;
        l.rtf = text.empty() ? "" : redLine(text);
    }

    SettingsInfoClass settings;
    std::unique_ptr<DisplayDatabaseClass> display;
    FrameInfoClass playfile;
    kvDispMovie movie;
    std::unique_ptr<FrameEditorState> state;
    ScopedScriptedMessageBoxes boxes;
};

}  // namespace lumi::test
