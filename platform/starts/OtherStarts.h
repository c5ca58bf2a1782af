#pragma once

// A program that runs once per user hears its later starts through a local
// socket (only the same user may connect): each later start hands over its
// arguments and waits for the running copy's one-line answer.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLocalServer;

namespace lumi {

class OtherStarts : public QObject {
  public:
    // Gets a later start's arguments (none for a plain start); its result is
    // the answer that start reads.
    using Handler = std::function<std::string(const std::vector<std::string>& arguments)>;

    explicit OtherStarts(Handler handler, QObject* parent = nullptr);
    // Listens at `socketPath` (the caller holds the program's lock, so a
    // socket left there by a copy that died is taken over).
    [[nodiscard]] bool listen(const std::string& socketPath);

    // A request holds at most this many arguments and bytes.
    static constexpr std::size_t kMaxArguments = 1000;
    static constexpr std::size_t kMaxBytes = 1 << 20;

  private:
    Handler handler_;
    QLocalServer* server_ = nullptr;
};

// Hands `arguments` to the copy listening at `socketPath`: its answer, or
// nullopt when none listens or none answered within `timeoutMs`.
std::optional<std::string> handToRunningCopy(const std::string& socketPath,
                                             const std::vector<std::string>& arguments,
                                             int timeoutMs = 10000);

}  // namespace lumi
