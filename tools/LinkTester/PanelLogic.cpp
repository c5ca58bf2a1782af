/*
 * Runs the button handlers of a panel by control name and reports through the model's captions. A
 * handler normally goes through command() or reading(), which write the status before and after
 * the control is called. If an entry conversion throws on the way, the rest of the handler is
 * skipped and press() writes the refusal text instead.
 */
#include "tools/LinkTester/PanelLogic.h"

#include "tools/LinkTester/EntryNumbers.h"

namespace lumi::linktester {

PanelLogic::PanelLogic(nyxDispTrans& control, PanelModel& model, QObject* parent)
    : QObject(parent), ctl_(control), m_(model) {
    // Written straight into the map, so the model's changed callback is not called during
    // construction.
    m_.caption["lblStatus"] = "Status";
    m_.caption["lblLastError"] = "Last Error:";
    add("cmdCloseConnection", [this] { closeConnection(); });
    add("cmdGetError", [this] { showLastError(); });
}

bool PanelLogic::press(const std::string& button) {
    auto it = handlers_.find(button);
    if (it == handlers_.end()) return false;
    ++busy_;
    try {
        it->second();
    } catch (const BadEntry&) {
        status(kRefusedText);
    } catch (const std::exception&) {
        status(kRefusedText);
    }
    // Reached after a refusal too, because both catches fall through to it. Without that, busy()
    // would stay true and the window would keep refusing to close.
    --busy_;
    return true;
}

void PanelLogic::closeConnection() { ctl_.CloseConnectionToDisplay(); }

void PanelLogic::add(const std::string& button, std::function<void()> handler) {
    // Adding a name again replaces its handler but keeps its first place in the order, so
    // buttons() has no duplicates.
    if (!handlers_.count(button)) order_.push_back(button);
    handlers_[button] = std::move(handler);
}

void PanelLogic::status(const std::string& text) { m_.setCaption("lblStatus", text); }

void PanelLogic::command(const std::string& before, const std::string& success,
                         const std::string& failure, const std::function<bool()>& call) {
    status(before);
    // If call() throws, neither text is written here and the exception goes on to press().
    status(call() ? success : failure);
}

void PanelLogic::reading(const std::string& before, const std::string& done,
                         const std::function<void()>& call) {
    status(before);
    call();
    status(done);
}

void PanelLogic::showLastError() {
    std::int16_t cmd = 0, fnc = 0;
    ctl_.GetDispLastResponseCodes(cmd, fnc);
    m_.setCaption("lblLastError",
                  ctl_.LookupDispCommandCode(cmd) + ":" + ctl_.LookupDispFunctionCode(fnc));
}

classCONNECTION_METHOD PanelLogic::connectionDescription() {
    // Without a connection source the caller still gets a record, with connection type 0.
    if (source_) return source_();
    classCONNECTION_METHOD none;
    none.HowToConnect(static_cast<ConnectionType>(0));
    return none;
}

}  // namespace lumi::linktester
