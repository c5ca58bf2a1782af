/*
 * Carries a later start's arguments over a local socket to the running copy and brings back a
 * one-line answer. The sender writes the whole request, then blocks until a newline, a lost
 * connection or the deadline. The listener gathers each peer's bytes until parse() can judge them,
 * answers once, from the handler or with "refused", and closes. It works from signals, so its
 * thread must process Qt events.
 */
#include "platform/starts/OtherStarts.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <memory>
#include <utility>

#include "platform/qt/QtText.h"

namespace lumi {
namespace {

// A request: the count of arguments on a line of its own, then each argument
// followed by a NUL (an argument holds none). The answer is one line.
QByteArray request(const std::vector<std::string>& arguments) {
    // The count tells no arguments from one empty one: "a" and an empty text give 2, a newline, a,
    // NUL, NUL.
    QByteArray bytes = QByteArray::number(static_cast<qulonglong>(arguments.size())) + '\n';
    for (const auto& a : arguments) {
        bytes.append(a.data(), static_cast<qsizetype>(a.size()));
        bytes.append('\0');
    }
    return bytes;
}

enum class Parse { Incomplete, Complete, Refused };

// Starts from the first byte on each call, so it can be repeated as more arrives; `out` changes
// only on Complete.
Parse parse(const QByteArray& bytes, std::vector<std::string>& out) {
    const qsizetype eol = bytes.indexOf('\n');
    // The largest 64-bit count has 20 digits, so more than 20 bytes without a newline cannot begin
    // a valid request.
    if (eol < 0) return bytes.size() > 20 ? Parse::Refused : Parse::Incomplete;
    bool ok = false;
    const qulonglong count = bytes.left(eol).toULongLong(&ok);
    if (!ok || count > OtherStarts::kMaxArguments) return Parse::Refused;
    std::vector<std::string> items;
    qsizetype at = eol + 1;
    while (items.size() < count) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0) return Parse::Incomplete;
        items.emplace_back(bytes.constData() + at, static_cast<size_t>(end - at));
        at = end + 1;
    }
    // Nothing may follow the last argument: 1, newline, x, NUL, y ends at 4 of 5 bytes and is
    // refused.
    if (at != bytes.size()) return Parse::Refused;
    out = std::move(items);
    return Parse::Complete;
}

}  // namespace

OtherStarts::OtherStarts(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {}

bool OtherStarts::listen(const std::string& socketPath) {
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* peer = server_->nextPendingConnection()) {
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                // Shared, because the connected copy of `take` and the direct call below must add
                // to the same buffer.
                auto received = std::make_shared<QByteArray>();
                const auto take = [this, peer, received] {
                    received->append(peer->readAll());
                    std::vector<std::string> arguments;
                    const Parse p = received->size() > static_cast<qsizetype>(kMaxBytes)
                                        ? Parse::Refused
                                        : parse(*received, arguments);
                    if (p == Parse::Incomplete) return;
                    received->clear();
                    // Done before the handler runs, so further bytes from this peer cannot call it
                    // a second time.
                    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
                    std::string answer = "refused";
                    if (p == Parse::Complete && handler_) answer = handler_(arguments);
                    peer->write(QByteArray::fromStdString(answer) + '\n');
                    peer->flush();
                    peer->disconnectFromServer();
                };
                connect(peer, &QLocalSocket::readyRead, this, take);
                // Bytes that arrived before readyRead was connected may raise no new signal, so
                // they are taken here.
                if (peer->bytesAvailable() > 0) take();
            }
        });
    }
    const QString name = toQString(socketPath);
    // On Unix a leftover socket file would make listen() fail.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

std::optional<std::string> handToRunningCopy(const std::string& socketPath,
                                             const std::vector<std::string>& arguments,
                                             int timeoutMs) {
    // One deadline covers connecting and reading: if connecting takes 3000 of 10000 ms, 7000 are
    // left for the answer.
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(toQString(socketPath));
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return std::nullopt;
    if (socket.write(request(arguments)) < 0) return std::nullopt;
    socket.flush();
    QByteArray answer;
    while (!answer.contains('\n')) {
        // Buffered bytes are read before the state counts, since the running copy disconnects
        // right after answering.
        if (socket.bytesAvailable() == 0 &&
            (socket.state() != QLocalSocket::ConnectedState ||
             !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))))
            break;
        answer.append(socket.readAll());
    }
    const qsizetype eol = answer.indexOf('\n');
    if (eol < 0) return std::nullopt;
    return answer.left(eol).toStdString();
}

}  // namespace lumi
