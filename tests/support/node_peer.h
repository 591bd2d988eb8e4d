#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace quorvel {

// A Node script run as a test peer. It reports its steps as one JSON object per line on stdout, each
// with an "event" name.
class NodePeer {
public:
    // The folder holding node_modules of one set of test peers (<build>/node/<peers>/node_modules, installed
    // by scripts/lib/node-peers from tests/conformance/<peers>), or an explanation in `problem` when Node or
    // the package `probe` is missing.
    static QString modulesDir(const QString& peers, const QString& probe, QString* problem);

    // Runs `script` under Node with the modules of `peers` on its NODE_PATH; through `launcher` when given
    // (a command that runs the rest of its arguments, e.g. in another network namespace).
    NodePeer(const QString& peers, const QString& script, const QStringList& arguments,
             const QStringList& launcher = {});
    ~NodePeer();

    // Runs the event loop until `count` events of that name arrived; false on timeout or early exit.
    bool waitFor(const QString& event, int count = 1, int timeoutMs = 15000);
    bool waitForExit(int timeoutMs = 15000);
    // Writes one JSON object as a line to the peer's stdin.
    void send(const QJsonObject& message);
    // Called for every event as it arrives (after it was recorded), e.g. to relay it elsewhere.
    void onEvent(std::function<void(const QJsonObject&)> handler) { _handler = std::move(handler); }
    // Closes the peer's standard input.
    void closeInput() { _process.closeWriteChannel(); }
    QList<QJsonObject> events(const QString& event) const;
    int exitCode() const { return _process.exitCode(); }
    qint64 processId() const { return _process.processId(); }
    // Everything the peer printed, for failure messages.
    QByteArray transcript() const { return _transcript; }

private:
    void _read();

    QProcess _process;
    QByteArray _pending;
    QByteArray _transcript;
    QList<QJsonObject> _events;
    std::function<void(const QJsonObject&)> _handler;
};

} // namespace quorvel
