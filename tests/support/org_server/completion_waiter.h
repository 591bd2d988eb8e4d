#pragma once

#include <QJsonObject>
#include <QObject>

namespace quorvel {

// What an awaiting HubServer::invokeClient() sleeps on until the client's Completion (or the end of the
// connection) arrives.
class CompletionWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QJsonObject completion;
    bool lost = false;

signals:
    void finished();
};

} // namespace quorvel
