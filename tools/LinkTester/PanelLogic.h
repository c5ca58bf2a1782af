#pragma once

// What every test panel shares: its transmission control, the model of its
// controls, the button handlers by control name, the status line and the
// connection buttons. A command handler writes its "before" text, builds a
// fresh record from the entries, calls one member of the control and writes
// the success or failure text. An entry that cannot become its field stops
// the command before anything is sent.

#include <QObject>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/LinkTester/PanelModel.h"
#include "transmission/control/nyxDispTrans.h"

namespace lumi::linktester {

// Shown when an entry is incomplete or out of range; nothing was sent.
inline constexpr const char* kRefusedText = "Not sent: an entry is incomplete or out of range";

class PanelLogic : public QObject {
    Q_OBJECT
  public:
    using ConnectionSource = std::function<classCONNECTION_METHOD()>;

    PanelLogic(nyxDispTrans& control, PanelModel& model, QObject* parent = nullptr);

    // Runs the handler of the button named `button`; false for an unknown name.
    bool press(const std::string& button);
    // The names of the buttons with a handler, in the order they were added.
    const std::vector<std::string>& buttons() const { return order_; }
    // Where "Open Connection" gets its description (the connection dialog).
    void setConnectionSource(ConnectionSource source) { source_ = std::move(source); }
    // True while a handler runs.
    bool busy() const { return busy_ > 0; }

    nyxDispTrans& control() { return ctl_; }
    PanelModel& model() { return m_; }

    // "Close Connection": closes the link, errors ignored.
    void closeConnection();

  protected:
    void add(const std::string& button, std::function<void()> handler);
    void status(const std::string& text);
    // Before text, then `call`; its result picks the success or failure text.
    void command(const std::string& before, const std::string& success, const std::string& failure,
                 const std::function<bool()>& call);
    // A read command: before text, `call` fills the result, then `done`.
    void reading(const std::string& before, const std::string& done,
                 const std::function<void()>& call);
    // The text of both code lookups of the last reply, joined by ":".
    void showLastError();
    classCONNECTION_METHOD connectionDescription();

    std::string text(const std::string& name) const { return m_.textOf(name); }
    int position(const std::string& name) const { return m_.positionOf(name); }
    std::string entry(const std::string& name) const { return m_.entryOf(name); }

  private:
    nyxDispTrans& ctl_;
    PanelModel& m_;
    std::map<std::string, std::function<void()>> handlers_;
    std::vector<std::string> order_;
    ConnectionSource source_;
    int busy_ = 0;
};

}  // namespace lumi::linktester
