/*
 * Takes one command string through describing, parsing, writing and parsing again, and returns the
 * first mismatch as text. The describer is tried on the raw text first; then the string is parsed
 * into frames, which checkFrames goes through one by one, and the written string is compared with
 * the input. The steps build on each other, so a string that does not parse ends the run early and
 * counts as a success if a reason is given.
 */
#include "messagemaker/translator/tests/CommandStringExercise.h"

#include "messagemaker/translator/clsMMFrames.h"
#include "messagemaker/translator/modMMCMDHelper.h"
#include "platform/Text.h"

namespace lumi::test {
namespace {

// Frames are numbered from 1. An empty result means that every frame passed.
std::string checkFrames(const clsMMFrames& frames) {
    for (int16_t i = 1; i <= frames.TotalFrames(); ++i) {
        auto frame = frames.GetFrame(i);
        if (!frame) return "missing frame " + std::to_string(i);
        // Each answer adds 0 or 1, so a sum of 1 means the frame is of exactly one kind.
        int flags = frame->IsText() + frame->IsCommand() + frame->IsBitmap();
        if (flags != 1)
            return "frame " + std::to_string(i) + " has " + std::to_string(flags) + " flags";
        (void)frame->GetDisplayableDescription();
        std::string bytes = frame->GetCommandBytes();
        if (auto cmd = frame->CmdInfo()) {
            if (cmd->CommandDescription().empty()) return "command frame without description";
            // The refresh works on a copy, so the frames stay as parsed for the write that
            // follows.
            clsMMCmdInfo again = *cmd;
            again.RefreshInfo();
            if (again.CommandDescription() != cmd->CommandDescription() ||
                again.GetCommandBytes() != bytes)
                return "command " + std::to_string(i) + " described differently from its own bytes";
        }
        if (auto bmp = frame->BitmapInfo()) {
            (void)bmp->GetWidth();
            (void)bmp->GetHeight();
        }
        if (auto text = frame->TextInfo()) (void)text->TextToShow();
    }
    return {};
}

}  // namespace

std::string exerciseCommandString(std::string_view bytes) {
    std::string input(bytes);

    // The describer on the raw text, as a caller with its own text would use it.
    {
        // The describer cuts what it takes off this copy, while the input stays whole for the
        // comparison and the parse.
        std::string text = input;
        clsMMCmdInfo item;
        int16_t size = 0;
        size_t before = text.size();
        (void)DescribeDisplayCommand(text, item, size);
        size_t taken = before - text.size();
        if (taken > 0 && item.GetCommandBytes() != input.substr(0, taken))
            return "described command does not give back the characters it took";
    }

    clsMMFrames frames;
    if (!frames.ParseString(input)) {
        if (frames.LastError().empty()) return "parse failed without a reason";
        return {};
    }
    if (std::string problem = checkFrames(frames); !problem.empty()) return problem;
    (void)frames.DoesNeedBigFonts();

    std::string written = frames.WriteToString();
    // A missing "Support" bitmap is renamed, which may change the rest.
    if (ifind(input, "support") != std::string::npos) return {};
    if (written != input) return "written string differs from the one read";

    clsMMFrames again;
    {
        if (!again.ParseString(written))
            return "written string does not parse: " + again.LastError();
        if (again.TotalFrames() != frames.TotalFrames())
            return "written string parses into other frames";
        if (again.WriteToString() != written) return "second write differs from the first";
    }
    return {};
}

}  // namespace lumi::test
