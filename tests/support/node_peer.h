#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace quorvel {

// A Node script run as a test peer. It reports its steps as one JSON object per line on stdout, each
// with an "event" name.
class NodePeer {
public:
    // The folder holding node_modules of one set of test peers (<build>/node/<peers>/node_modules, installed
    // by scripts/lib/node-peers from tests/conformance/<peers>), or an explanation in `problem` when Node or
    // the package `probe` is missing.
    static QString modulesDir(const QString& peers, const QString& probe, QString* problem);

    // Runs `script` under Node with the modules of `peers` on its NODE_PATH.
    NodePeer(const QString& peers, const QString& script, const QStringList& arguments);
    ~NodePeer();

    // Runs the event loop until `count` events of that name arrived; false on timeout or early exit.
    bool waitFor(const QString& event, int count = 1, int timeoutMs = 15000);
    bool waitForExit(int timeoutMs = 15000);
    // Writes one command to the peer's standard input, as a line of JSON.
    void write(const QJsonObject& command);
    // Closes the peer's standard input.
    void closeInput() { _process.closeWriteChannel(); }
    QList<QJsonObject> events(const QString& event) const;
    int exitCode() const { return _process.exitCode(); }
    // Everything the peer printed, for failure messages.
    QByteArray transcript() const { return _transcript; }

private:
    void _read();

    QProcess _process;
    QByteArray _pending;
    QByteArray _transcript;
    QList<QJsonObject> _events;
};

} // namespace quorvel
