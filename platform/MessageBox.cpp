/*
 * Routes message and input boxes to one process-wide handler, guarded by a mutex and created as
 * the headless one when none is set. MsgBox and InputBox fetch that handler, fill in an empty
 * title and pass the call on. The handler runs outside the mutex, so a box waiting for its answer
 * does not block other callers. For tests, a scoped object swaps in a scripted handler and later
 * puts the former one back.
 */
#include "platform/MessageBox.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/AppendFile.h"
#include "platform/Error.h"

namespace lumi {
namespace {
std::mutex g_mutex;
std::shared_ptr<MessageBoxHandler> g_handler;

std::shared_ptr<MessageBoxHandler> current() {
    std::lock_guard l(g_mutex);
    if (!g_handler) g_handler = std::make_shared<HeadlessMessageBoxes>();
    return g_handler;
}
}  // namespace

int defaultMsgBoxAnswer(int style) {
    int buttons = style & 7;
    int which = (style & 768) / 256;  // 0, 1 or 2
    // Rows are button sets, columns the default button; shorter sets repeat their last button.
    // Style 292 (vbYesNo + vbQuestion + vbDefaultButton2) gives row 4, column 1: vbNo.
    static const int sets[6][3] = {{vbOK, vbOK, vbOK},           {vbOK, vbCancel, vbCancel},
                                   {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
                                   {vbYes, vbNo, vbNo},          {vbRetry, vbCancel, vbCancel}};
    // The mask also lets 6 and 7 through, which have no row; they count as the OK set.
    if (buttons > 5) buttons = 0;
    return sets[buttons][which];
}

int HeadlessMessageBoxes::msgBox(const std::string& prompt, int style, const std::string& title) {
    // Settled before the logging, so a failure there cannot change it.
    int answer = defaultMsgBoxAnswer(style);
    try {
        auto file =
            std::filesystem::path(ErrorReport::errorLogFile()).parent_path() / "messages.log";
        // With an error code this call reports failure without throwing; whether the file opens
        // then decides if the box is logged.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        // Through no link another user planted, into no pipe.
        const int fd = openForAppend(file, 0666);
        if (fd >= 0) {
            const std::string entry =
                "[" + title + "] " + prompt + " -> " + std::to_string(answer) + '\n';
            if (::write(fd, entry.data(), entry.size()) < 0) {
                // a headless box answers all the same
            }
            ::close(fd);
        }
    } catch (...) {
    }
    return answer;
}

std::optional<std::string> HeadlessMessageBoxes::inputBox(const std::string&, const std::string&,
                                                          const std::string& defaultText) {
    return defaultText;
}

int ScriptedMessageBoxes::msgBox(const std::string& prompt, int style, const std::string& title) {
    shown_.push_back({prompt, style, title, false});
    if (answers_.empty()) return defaultMsgBoxAnswer(style);
    int a = answers_.front();
    answers_.pop_front();
    return a;
}

std::optional<std::string> ScriptedMessageBoxes::inputBox(const std::string& prompt,
                                                          const std::string& title,
                                                          const std::string& defaultText) {
    shown_.push_back({prompt, 0, title, true});
    if (inputs_.empty()) return defaultText;
    // A queued nullopt plays a cancelled box, which InputBox turns into the empty text.
    auto a = inputs_.front();
    inputs_.pop_front();
    return a;
}

void setMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler) {
    std::lock_guard l(g_mutex);
    // Null is accepted: the next current() then makes a new headless handler.
    g_handler = std::move(handler);
}

MessageBoxHandler& messageBoxHandler() { return *current(); }

int MsgBox(const std::string& prompt, int style, const std::string& title) {
    // This shared_ptr keeps the handler alive through the call even if another is installed
    // meanwhile.
    auto h = current();
    return h->msgBox(prompt, style, title.empty() ? std::string("Lumicue") : title);
}

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
    auto h = current();
    auto r = h->inputBox(prompt, title.empty() ? std::string("Lumicue") : title, defaultText);
    return r ? *r : std::string();
}

ScopedScriptedMessageBoxes::ScopedScriptedMessageBoxes()
    : boxes_(std::make_shared<ScriptedMessageBoxes>()), previous_(current()) {
    // previous_ was filled in the initialiser list, before this replaces the handler. Nested
    // scopes must end in reverse order for the right one to come back.
    setMessageBoxHandler(boxes_);
}

ScopedScriptedMessageBoxes::~ScopedScriptedMessageBoxes() { setMessageBoxHandler(previous_); }

}  // namespace lumi
