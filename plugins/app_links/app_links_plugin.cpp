#include "app_links_plugin.h"

#include "core/platform/engine.h"
#include "core/platform/plugin_registrar.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

namespace quorvel {

namespace {

constexpr int kHandOverTimeoutMs = 2000;

// Set by the start that found no running program: only that program listens. Test programs that make
// host windows never claim the socket, so they cannot take a real start's link.
bool& claimedSocket()
{
    static bool claimed = false;
    return claimed;
}

} // namespace

LocalAppLinks::LocalAppLinks(QStringList arguments, QWidget* view)
    : _arguments(std::move(arguments))
    , _view(view)
{
}

LocalAppLinks::~LocalAppLinks() = default;

QString LocalAppLinks::serverName()
{
    // The runtime folder belongs to the user alone (mode 0700), so nobody else can reach the socket.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quorvel-app-links"));
}

std::optional<QUrl> LocalAppLinks::linkFromArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (std::optional<QUrl> link = acceptedAppLink(argument))
            return link;
    }
    return std::nullopt;
}

bool LocalAppLinks::handOver(const QStringList& arguments)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kHandOverTimeoutMs)) {
        claimedSocket() = true;
        return false;
    }
    const std::optional<QUrl> link = linkFromArguments(arguments);
    QByteArray text = link ? link->toString(QUrl::FullyEncoded).toUtf8() : QByteArray();
    text.append('\n');
    socket.write(text);
    socket.waitForBytesWritten(kHandOverTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kHandOverTimeoutMs);
    return true;
}

bool LocalAppLinks::listen()
{
    if (_server)
        return true;
    const QString name = serverName();
    // Binding replaces a socket file that is there: first make sure no running program answers on it
    // (a file left by a program that ended without closing it answers nothing).
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kHandOverTimeoutMs)) {
        probe.abort();
        return false;
    }
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &LocalAppLinks::_accept);
    _server = server;
    return true;
}

QCoro::Task<std::optional<QUrl>> LocalAppLinks::initialLink()
{
    co_return linkFromArguments(_arguments);
}

void LocalAppLinks::_accept()
{
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            _read(socket);
            socket->deleteLater();
        });
        _read(socket);
    }
}

void LocalAppLinks::_read(QLocalSocket* socket)
{
    if (socket->property("handled").toBool())
        return;
    const QByteArray buffered = socket->peek(kMaxHandOverBytes + 1);
    const qsizetype end = buffered.indexOf('\n');
    if (end < 0 && buffered.size() <= kMaxHandOverBytes && socket->state() == QLocalSocket::ConnectedState)
        return; // the rest is still on its way
    socket->setProperty("handled", true);
    // An overlong text is dropped whole; the start still raises the window.
    _deliver(end >= 0 ? buffered.left(end) : QByteArray());
    socket->disconnectFromServer();
}

void LocalAppLinks::_deliver(const QByteArray& text)
{
    _raiseWindow();
    if (std::optional<QUrl> link = acceptedAppLink(QString::fromUtf8(text)))
        Q_EMIT linkReceived(*link);
}

void LocalAppLinks::_raiseWindow()
{
    QWidget* window = _view ? _view->window() : nullptr;
    if (!window)
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void RegisterAppLinksPlugin(PluginRegistrar* registrar)
{
    if (!registrar)
        return;
    const Engine* engine = registrar->engine();
    auto links = std::make_shared<LocalAppLinks>(
        engine ? engine->project().entrypointArguments : QStringList(), registrar->view());
    if (claimedSocket())
        links->listen();
    registrar->publish(links);
}

} // namespace quorvel
