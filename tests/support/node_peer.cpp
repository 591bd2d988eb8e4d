/*
 * Starts a Node script as a child process and exchanges JSON lines with it. Output arrives through
 * readyReadStandardOutput while the event loop runs; _read cuts it into lines, records the objects
 * and passes them to the handler, and the wait methods run that loop until the record or the
 * process state suits them.
 */
#include "node_peer.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace quorvel {

QString NodePeer::modulesDir(const QString& peers, const QString& probe, QString* problem)
{
    if (QStandardPaths::findExecutable(u"node"_s).isEmpty()) {
        *problem = u"Node is not installed: scripts/setup installs it."_s;
        return {};
    }
    const QString dir =
        qEnvironmentVariable("QUORVEL_TEST_BUILD_DIR") + u"/node/"_s + peers + u"/node_modules"_s;
    // The package.json of one package stands for the whole set. On success `problem` is left as it
    // was.
    if (!QFileInfo::exists(dir + u'/' + probe + u"/package.json"_s)) {
        *problem = u"%1 is not installed in %2: run scripts/lib/node-peers <build folder> "
                   "(scripts/test does this before running the tests)."_s.arg(probe, dir);
        return {};
    }
    return dir;
}

NodePeer::NodePeer(const QString& peers, const QString& script, const QStringList& arguments,
                   const QStringList& launcher)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"NODE_PATH"_s,
               qEnvironmentVariable("QUORVEL_TEST_BUILD_DIR") + u"/node/"_s + peers + u"/node_modules"_s);
    env.insert(u"NO_PROXY"_s, u"127.0.0.1"_s);
    _process.setProcessEnvironment(env);
    // Error output joins the same stream, so it shows up in the transcript too.
    _process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&_process, &QProcess::readyReadStandardOutput, [this] { _read(); });
    // With a launcher {"run", "--"} the command becomes: run -- node script arguments.
    const QStringList command = launcher + QStringList{u"node"_s, script} + arguments;
    _process.start(command.first(), command.mid(1));
}

NodePeer::~NodePeer()
{
    // Stops the process while the buffers that _read fills still exist.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

bool NodePeer::waitFor(const QString& event, int count, int timeoutMs)
{
    // Counts all events since the start, not since the last wait. The second check tells enough
    // events from an early exit.
    return QTest::qWaitFor(
               [&] { return events(event).size() >= count || _process.state() == QProcess::NotRunning; },
               timeoutMs) &&
           events(event).size() >= count;
}

bool NodePeer::waitForExit(int timeoutMs)
{
    return QTest::qWaitFor([&] { return _process.state() == QProcess::NotRunning; }, timeoutMs);
}

void NodePeer::send(const QJsonObject& message)
{
    // Compact JSON contains no line break, so the newline marks the end of the message.
    _process.write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

QList<QJsonObject> NodePeer::events(const QString& event) const
{
    QList<QJsonObject> found;
    for (const QJsonObject& e : _events) {
        if (e.value(u"event"_s).toString() == event)
            found.append(e);
    }
    return found;
}

void NodePeer::_read()
{
    const QByteArray data = _process.readAllStandardOutput();
    _transcript += data;
    _pending += data;
    qsizetype end;
    // An unfinished line stays in _pending for the next read. Each line is removed before the
    // handler runs, so a handler that runs the event loop does not meet it again.
    while ((end = _pending.indexOf('\n')) >= 0) {
        const QJsonDocument line = QJsonDocument::fromJson(_pending.left(end));
        _pending.remove(0, end + 1);
        // Lines that are not JSON objects, such as warnings, remain only in the transcript.
        if (!line.isObject())
            continue;
        _events.append(line.object());
        if (_handler)
            _handler(line.object());
    }
}

} // namespace quorvel
