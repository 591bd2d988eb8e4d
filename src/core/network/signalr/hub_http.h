#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

class Clock;

struct HubHttpResponse {
    int status = 0;
    QByteArray body;
};

// The HTTP side of a hub connection (negotiate, long polling): requests through the process-wide
// connection-client factory, the bearer token as Authorization header, time-outs on the given clock.
// Any HTTP status comes back as a response; a failure without one (refused, reset, timed out,
// aborted) throws HubException. Error texts never carry the URL, whose query holds the connection token.
class HubHttp : public QObject {
    Q_OBJECT
public:
    HubHttp(Clock& clock, QObject* parent = nullptr);
    ~HubHttp() override;

    // A zero `timeout` waits as long as the server takes.
    QCoro::Task<HubHttpResponse> request(QByteArray verb, QUrl url, QString accessToken, QByteArray body,
                                         std::chrono::milliseconds timeout);
    // Ends every request in flight; their callers see a Canceled HubException.
    void abortAll();

private:
    Clock& _clock;
    QNetworkAccessManager* _manager;
    QSet<QNetworkReply*> _active;
};

} // namespace quorvel
