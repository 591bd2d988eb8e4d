#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

class HttpClient;

// The presence requests of the organisation's server: the user's own heartbeat and chosen status,
// and the statuses of other users. None of them ever fails: presence is a hint, and a lost beat is
// made good by the next one.
class PresenceRepository {
public:
    explicit PresenceRepository(std::shared_ptr<HttpClient> http);
    virtual ~PresenceRepository() = default;

    // What the user is doing ("meeting", "call", "active", "idle") and the status chosen by hand
    // ("auto", "away", "dnd").
    virtual QCoro::Task<> heartbeat(QString activity, QString manualStatus);
    // The statuses the server knows of these users, by user id, as text; empty when the answer has
    // no "statuses" object or the request fails. Nothing is sent for no ids.
    virtual QCoro::Task<QHash<QString, QString>> query(QStringList userIds);
    virtual QCoro::Task<> setStatus(QString manualStatus);

private:
    std::shared_ptr<HttpClient> _http;
};

} // namespace quorvel
