#pragma once

// What a transmission shows while it runs: the labels, bars, button and log
// of the transmission window. The window implements it; HiddenTransmitView
// keeps the same state out of sight (a transmission without a window, tests).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Rtf.h"

namespace lumi {

// The log of a transmission: one line per step, coloured, optionally bold.
class TransmitLog {
  public:
    struct Line {
        std::string text;
        std::int32_t colour = 0;
        bool bold = false;
    };
    void add(std::string text, std::int32_t colour, bool bold);
    void clear() { lines_.clear(); }
    const std::vector<Line>& lines() const { return lines_; }
    // Each line as the window shows it: "> " + text.
    std::string plainText() const;
    // The log as rich text (colours kept), as a saved log holds it.
    RichText richText() const;
    std::string lastText() const { return lines_.empty() ? std::string() : lines_.back().text; }

  private:
    std::vector<Line> lines_;
};

class ITransmitView {
  public:
    virtual ~ITransmitView() = default;
    virtual void setTransmitionInfo(const std::string& text) = 0;  // lblTransmitionInfo
    virtual void setFileProccessed(const std::string& text) = 0;   // lblFileProccessed
    virtual void setFailureStatus(const std::string& text, std::int32_t colour) = 0;
    virtual std::string failureStatus() const = 0;
    virtual void setCurrentDisplayID(const std::string& text) = 0;
    virtual void setTransInfo(const std::string& text) = 0;      // lblTransInfo
    virtual void setFileTransInfo(const std::string& text) = 0;  // lblFileTransInfoData
    virtual void setEstimate(const std::string& text) = 0;       // lblEstTimeLeft
    virtual void setTotalMaximum(int maximum) = 0;               // prgProgress
    virtual void setTotal(int value) = 0;
    virtual void setFileBar(int value, int maximum) = 0;  // ProgressFileTransfer
    virtual void setButton(const std::string& caption) = 0;
    virtual void setButtonEnabled(bool enabled) = 0;
    virtual void focusButton() = 0;
    virtual void appendLog(const std::string& text, std::int32_t colour, bool bold) = 0;
    virtual void clearLog() = 0;
    virtual void hideView() = 0;
    virtual bool viewVisible() const = 0;
};

class HiddenTransmitView : public ITransmitView {
  public:
    void setTransmitionInfo(const std::string& text) override { info = text; }
    void setFileProccessed(const std::string& text) override { fileProcessed = text; }
    void setFailureStatus(const std::string& text, std::int32_t colour) override {
        failure = text;
        failureColour = colour;
    }
    std::string failureStatus() const override { return failure; }
    void setCurrentDisplayID(const std::string& text) override { currentDisplayID = text; }
    void setTransInfo(const std::string& text) override { transInfo = text; }
    void setFileTransInfo(const std::string& text) override { fileTransInfo = text; }
    void setEstimate(const std::string& text) override { estimate = text; }
    void setTotalMaximum(int maximum) override { totalMaximum = maximum; }
    void setTotal(int value) override { total = value; }
    void setFileBar(int value, int maximum) override {
        fileBar = value;
        fileBarMaximum = maximum;
    }
    void setButton(const std::string& caption) override { button = caption; }
    void setButtonEnabled(bool enabled) override { buttonEnabled = enabled; }
    void focusButton() override {}
    void appendLog(const std::string& text, std::int32_t colour, bool bold) override {
        log.add(text, colour, bold);
    }
    void clearLog() override { log.clear(); }
    void hideView() override { hidden = true; }
    bool viewVisible() const override { return false; }

    std::string info, fileProcessed, failure, currentDisplayID, transInfo, fileTransInfo, estimate;
    std::int32_t failureColour = 0;
    int totalMaximum = 100, total = 0, fileBar = 0, fileBarMaximum = 100;
    std::string button = "OK";
    bool buttonEnabled = true;
    bool hidden = false;
    TransmitLog log;
};

}  // namespace lumi
