/*
 * Lets a test run the preview engine without a screen and without real waiting. SmallDisplay wires
 * the engine to a Recorder, which stands in as presenter, waiter and owner of the clock, adds a
 * display record and attaches a playfile of one frame. A test fills frames with textFrame, runs
 * the engine, then reads the Recorder's log and repaints or measures the pictures with lit,
 * leftmost and rightmost.
 */
#pragma once

// A preview engine on a small display, with a presenter and waiter that
// record every repaint and wait, and a clock that moves only by those waits.

#include <QImage>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Rtf.h"
#include "preview/PreviewEngine.h"

namespace lumi::test {

// Repaints and waits go into one log in the order they happen, so a test can check the timing
// between pictures as well as the pictures themselves.
struct Recorder : PreviewPresenter, PreviewWaiter {
    ManualClock clock;
    std::vector<std::string> log;
    std::vector<PreviewRepaint> repaints;
    std::function<void(int ms)> onSleep;
    int overlays = 0;
    bool logOverlays = false;

    void present(const PreviewRepaint& r) override {
        repaints.push_back(r);
        log.push_back("present " + std::to_string(r.effect) + " " + std::to_string(r.step) + "/" +
                      std::to_string(r.steps) + " i" + std::to_string(r.intensity));
    }
    void overlayChanged() override { ++overlays; }
    void pump() override {}
    // Returns at once; the time passes only on the manual clock. The clock moves before onSleep
    // runs, so a hook already sees the time after the wait and can change things in the middle of
    // a run.
    void sleep(int ms) override {
        log.push_back("wait " + std::to_string(ms));
        clock.advance(std::chrono::milliseconds(ms));
        if (onSleep) onSleep(ms);
    }
    void wake() override {}

    // The prefix test is enough to pick out the waits, because the other log lines written here
    // start with "present".
    std::vector<std::string> waits() const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.rfind("wait", 0) == 0) out.push_back(l);
        return out;
    }
};

// Every character gets the same colour, so the colour list is as long as the text. There is a
// single alignment entry, which fits text of one line.
inline std::string rtfLine(const std::string& text, Color colour = 255,
                           RtfAlign align = RtfAlign::Left) {
    RichText r;
    r.text = text;
    r.colors.assign(text.size(), colour);
    r.alignments.assign(1, align);
    return writeRtf(r);
}

// A display record of w x h dots, chosen in the engine and set up.
inline void addDisplay(PreviewEngine& e, int w, int h, int mag) {
    DisplayDatabaseClass& d = e.displays();
    const int16_t n = d.AddNewDisplay("Test");
    // The new record is made the current one before its fields are set, and the engine is given
    // the same number afterwards, when size and type are already in place.
    d.CurrentDisplayNumber(n);
    d.DisplayWidth(static_cast<int16_t>(w));
    d.DisplayHeight(static_cast<int16_t>(h));
    d.DisplayType("128");
    d.ScrollingTextSpeed(1);
    e.DisplayNum(n);
    e.Magnification(mag);
}

// The clock set to 5 March 2026 at hh:mm local time.
inline void setLocalTime(ManualClock& clock, int hh, int mm) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = hh;
    t.tm_min = mm;
    t.tm_isdst = -1;
    clock.setNow(std::chrono::system_clock::from_time_t(std::mktime(&t)));
}

// The engine is handed the addresses of rec and playfile, so a fixture should stay where it was
// built; a copied engine would still be tied to the first one's members.
struct SmallDisplay {
    PreviewEngine engine;
    Recorder rec;
    FrameInfoClass playfile;

    explicit SmallDisplay(int w = 16, int h = 8, PreviewBuild build = PreviewBuild::Current,
                          int mag = 1)
        : engine(build) {
        engine.setPresenter(&rec);
        engine.setWaiter(&rec);
        engine.setClock(&rec.clock);
        addDisplay(engine, w, h, mag);
        playfile.TotalFrames(1);
        engine.FileNameObject(&playfile);
    }

    // Frame f as a text frame of the given lines.
    void textFrame(int16_t f, const std::vector<std::string>& rtfLines, int16_t prefix = 0,
                   int16_t suffix = 0, double delay = 100) {
        // The frame count only grows here, so frames can be filled in any order without cutting
        // off later ones. Frames count from 1, and the frame is selected before its fields are
        // written.
        if (playfile.TotalFrames() < f) playfile.TotalFrames(f);
        playfile.CurrentFrame(f);
        playfile.FrameType(2);
        playfile.PrefixCode(prefix);
        playfile.SuffixCode(suffix);
        playfile.DelayTime(delay);
        playfile.TotalLinesAllowed(static_cast<int16_t>(rtfLines.size()));
        for (size_t i = 0; i < rtfLines.size(); ++i) {
            // Lines count from 1 in the playfile, while the vector counts from 0. The line is
            // selected first, then its text and font are set.
            playfile.CurrentLineNumber(static_cast<int16_t>(i + 1));
            playfile.CurrentLineText(rtfLines[i]);
            playfile.CurrentLineFont(0);
        }
    }

    // Lit pixels of a picture in a column range.
    static int lit(const QImage& img, int x0 = 0, int x1 = 10000, int y0 = 0, int y1 = 10000) {
        // The upper bounds x1 and y1 are exclusive and the ranges are clipped to the picture, so
        // the defaults take in a picture of up to 10000 pixels each way. Any colour but black
        // counts as lit.
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0) ++n;
        return n;
    }
    // Goes column by column, so the first lit pixel met gives the answer. A wholly black picture
    // gives -1, as it does in rightmost.
    static int leftmost(const QImage& img) {
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0) return x;
        return -1;
    }
    static int rightmost(const QImage& img) {
        for (int x = img.width() - 1; x >= 0; --x)
            for (int y = 0; y < img.height(); ++y)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0) return x;
        return -1;
    }
};

}  // namespace lumi::test
