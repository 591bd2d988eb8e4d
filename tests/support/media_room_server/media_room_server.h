#pragma once

#include "org_server/recorded_request.h"

#include <livekit.pb.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWebSocket;

namespace quorvel {

class HttpListener;

namespace testing {

// The signalling end of a media server on 127.0.0.1, for the media-room client's tests. It accepts
// "/rtc" upgrades that present the expected token as "Authorization: Bearer" (else 401), answers
// "/rtc/validate" the same way, sends the scripted join answer, answers pings unless told not to, and
// records every upgrade request and every message a client sent.
class MediaRoomServer : public QObject {
    Q_OBJECT
public:
    explicit MediaRoomServer(QString token, QObject* parent = nullptr);
    ~MediaRoomServer() override;

    // "http://127.0.0.1:<port>".
    QString url() const;

    // --- script ------------------------------------------------------------------------------------
    // What a joining client receives first; by default a room "board" with the client as "PA_self"
    // ("me"), ping every 15 s with a 20 s time-out.
    livekit::JoinResponse& joinResponse() { return _join; }
    // The token later upgrades must present.
    void setToken(const QString& token) { _token = token; }
    // No join answer at all: the client's join time-out decides.
    void setJoinSilent(bool silent) { _joinSilent = silent; }
    void setAnswerPings(bool answer) { _answerPings = answer; }
    // Sends to every joined client.
    void send(const livekit::SignalResponse& response);
    // Cuts every socket without a close frame.
    void dropConnections();
    int connectionCount() const;

    // --- record ------------------------------------------------------------------------------------
    QList<RecordedRequest> upgrades() const { return _upgrades; }
    QList<livekit::SignalRequest> received() const { return _received; }
    // The messages of one kind (a SignalRequest field number), oldest first.
    QList<livekit::SignalRequest> received(livekit::SignalRequest::MessageCase kind) const;
    // Binary messages that did not read as a SignalRequest.
    int badMessageCount() const { return _badMessages; }

Q_SIGNALS:
    void requestReceived(const livekit::SignalRequest& request);
    // A client's socket is open (and has its join answer unless the join is silent).
    void clientConnected();

private:
    int _checkUpgrade(const RecordedRequest& request);
    void _adopt(QWebSocket* socket);
    void _onMessage(QWebSocket* socket, const QByteArray& data);
    static void _sendTo(QWebSocket* socket, const livekit::SignalResponse& response);

    QString _token;
    HttpListener* _listener = nullptr;
    livekit::JoinResponse _join;
    bool _joinSilent = false;
    bool _answerPings = true;
    QList<QPointer<QWebSocket>> _sockets;
    QList<RecordedRequest> _upgrades;
    QList<livekit::SignalRequest> _received;
    int _badMessages = 0;
};

} // namespace testing
} // namespace quorvel
