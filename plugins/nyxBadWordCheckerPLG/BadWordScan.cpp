/*
 * Runs a word list over texts and puts the replacements back. A playfile is walked through its own
 * frame and line selection; each stored line is unpacked if it is RTF, filtered, and packed again
 * only after a hit. The replacing itself is left to ReplaceRestrictedWords, which changes the
 * buffer it is given and returns the number of hits.
 */
#include "plugins/nyxBadWordCheckerPLG/BadWordScan.h"

#include "core/playfile/FrameInfoClass.h"
#include "platform/Rtf.h"
#include "plugins/nyxBadWordCheckerPLG/clsBadWordLibrary.h"

namespace lumi {

int StripWords(FrameInfoClass& playfile, const clsBadWordLibrary& words, const StripHooks& hooks) {
    int total = 0;
    const int16_t remembered = playfile.CurrentFrame();
    const int16_t frames = playfile.TotalFrames();
    for (int16_t i = 1; i <= frames; ++i) {
        playfile.CurrentFrame(i);
        const int32_t type = playfile.FrameType();
        if (type != 2 && type != 3) continue;
        const int16_t lines = playfile.TotalLinesAllowed();
        for (int16_t j = 1; j <= lines; ++j) {
            if (hooks.status) {
                hooks.status("Scanning Frame: " + std::to_string(i) +
                             "  Line: " + std::to_string(j));
            }
            playfile.CurrentLineNumber(j);
            const std::string stored = playfile.CurrentLineText();
            const bool rich = isRtf(stored);
            RichText buffer;
            if (rich) {
                buffer = parseRtf(stored);
            } else {
                buffer.text = stored;
            }
            const int hits = ReplaceRestrictedWords(buffer, words, hooks.idle);
            // Without a hit nothing is written, so the stored markup stays exactly as it was.
            if (hits == 0) continue;
            total += hits;
            if (hooks.setDirty) hooks.setDirty(i);
            // The hooks have run since the line was read and could have moved the playfile's
            // selection, so frame and line are set again before the write.
            playfile.CurrentFrame(i);
            playfile.CurrentLineNumber(j);
            playfile.CurrentLineText(rich ? writeRtf(buffer) : buffer.text);
            playfile.PlayFileHasChanged(true);
        }
    }
    playfile.CurrentFrame(remembered);
    return total;
}

std::string StripCMDWords(const std::string& text, const clsBadWordLibrary& words,
                          const std::function<void()>& idle, int* hits) {
    // The text is taken as plain, so any RTF markup in it would be scanned like other characters.
    RichText buffer;
    buffer.text = text;
    const int n = ReplaceRestrictedWords(buffer, words, idle);
    if (hits) *hits = n;
    return buffer.text;
}

}  // namespace lumi
