#pragma once

#include "core/platform/app_links.h"

#include <QPointer>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace quorvel {

class PluginRegistrar;

// One running program per user: the first start listens on a socket only its user can reach; a later
// start hands its link (or nothing) to it and ends, and the first raises its window and passes the
// link on. Texts read from the socket are bounded and checked like any link.
class LocalAppLinks : public AppLinks {
    Q_OBJECT
public:
    // The largest text one start may hand over; a longer one is dropped.
    static constexpr qint64 kMaxHandOverBytes = 4096;

    LocalAppLinks(QStringList arguments, QWidget* view);
    ~LocalAppLinks() override;

    QCoro::Task<std::optional<QUrl>> initialLink() override;

    // Starts listening; false when another running program holds the socket.
    bool listen();

    // The socket this user's programs meet on.
    static QString serverName();
    // For a start of the program: true when a running program took its link, so this one ends.
    static bool handOver(const QStringList& arguments);
    // The first argument that is an accepted link.
    static std::optional<QUrl> linkFromArguments(const QStringList& arguments);

private:
    void _accept();
    void _read(QLocalSocket* socket);
    void _deliver(const QByteArray& text);
    void _raiseWindow();

    QStringList _arguments;
    QPointer<QWidget> _view;
    QLocalServer* _server = nullptr;
};

// Registers the plug-in with the arguments the program started with; listens when the host has
// claimed the socket for this program (see LocalAppLinks::handOver).
void RegisterAppLinksPlugin(PluginRegistrar* registrar);

} // namespace quorvel
