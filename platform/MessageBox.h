#pragma once

// Message boxes and input boxes through one interface. Windowed programs
// install the Qt handler (QtPlatform.h) that shows dialogs with the exact
// texts and titles; tests install a ScriptedMessageBoxes; programs without
// windows keep the default handler, which logs each box and takes its default
// button.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

// Button sets, icons and default buttons, combined by addition as the
// runtime's MsgBox flags are.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

// Answers.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7
};

// The answer a box gives when nobody is there to press a button: its default button.
int defaultMsgBoxAnswer(int style);

class MessageBoxHandler {
  public:
    virtual ~MessageBoxHandler() = default;
    // Texts are Windows-1252 bytes.
    virtual int msgBox(const std::string& prompt, int style, const std::string& title) = 0;
    // nullopt when cancelled.
    virtual std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText) = 0;
};

// Logs every box (to the error log folder's "messages.log") and answers with
// the default button; input boxes return their default text.
class HeadlessMessageBoxes : public MessageBoxHandler {
  public:
    int msgBox(const std::string& prompt, int style, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;
};

// For tests: records every box and answers from queues; an empty queue gives
// the default button (or the default text for input boxes).
class ScriptedMessageBoxes : public MessageBoxHandler {
  public:
    struct Shown {
        std::string prompt;
        int style = 0;
        std::string title;
        bool input = false;
    };
    void answer(int result) { answers_.push_back(result); }
    void answerInput(std::optional<std::string> text) { inputs_.push_back(std::move(text)); }
    const std::vector<Shown>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        answers_.clear();
        inputs_.clear();
    }

    int msgBox(const std::string& prompt, int style, const std::string& title) override;
    std::optional<std::string> inputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override;

  private:
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    std::deque<std::optional<std::string>> inputs_;
};

// The handler in use (HeadlessMessageBoxes until one is installed).
void setMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler);
MessageBoxHandler& messageBoxHandler();

// The runtime's MsgBox and InputBox. An empty title gives the program's name.
int MsgBox(const std::string& prompt, int style = vbOKOnly, const std::string& title = {});
// The entered text; the empty text when cancelled, as InputBox gives.
std::string InputBox(const std::string& prompt, const std::string& title = {},
                     const std::string& defaultText = {});

// Installs a ScriptedMessageBoxes for the life of the object and restores the
// previous handler afterwards.
class ScopedScriptedMessageBoxes {
  public:
    ScopedScriptedMessageBoxes();
    ~ScopedScriptedMessageBoxes();
    ScriptedMessageBoxes& operator*() { return *boxes_; }
    ScriptedMessageBoxes* operator->() { return boxes_.get(); }

  private:
    std::shared_ptr<ScriptedMessageBoxes> boxes_;
    std::shared_ptr<MessageBoxHandler> previous_;
};

}  // namespace lumi
