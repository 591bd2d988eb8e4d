#pragma once

#include "node_peer.h"
#include "org_server/livekit_token.h"
#include "test_paths.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>

#include <chrono>
#include <cmath>
#include <functional>

namespace quorvel::testing {

using namespace Qt::StringLiterals;

inline const QString kPeers = u"livekit"_s; // tests/conformance/livekit
inline const QString kServerScript = testing::testPath("LIVEKIT_SCRIPTS") + u"/livekit_server.js"_s;
inline const QString kSdkScript = testing::testPath("LIVEKIT_SCRIPTS") + u"/rtc_node_peer.js"_s;
inline const QString kSamplesScript = testing::testPath("LIVEKIT_SCRIPTS") + u"/protocol_samples.js"_s;
inline const QString kApiKey = u"conformance-key"_s;
inline const QString kApiSecret = u"conformance-secret-9d2f41"_s;

inline QString token(const QString& identity, const QString& secret = kApiSecret)
{
    return mintLiveKitToken({kApiKey, secret, identity, identity.toUpper(), u"board"_s});
}

// The scripted media server under Node, listening on 127.0.0.1.
class ScriptedServer : public NodePeer {
public:
    explicit ScriptedServer(QJsonObject options = {})
        : NodePeer(kPeers, kServerScript, {_withSecret(std::move(options))})
    {
    }

    bool start() { return waitFor(u"listening"_s, 1, 20000); }
    QString url() const { return events(u"listening"_s).value(0).value(u"url"_s).toString(); }
    void command(const QString& name, QJsonObject fields = {})
    {
        fields.insert(u"cmd"_s, name);
        send(fields);
    }

    // An access token to the room, minted by the LiveKit server SDK, valid for `ttlSeconds` (signed with
    // `secret` when given); "" when none came within ten seconds.
    QCoro::Task<QString> mint(QString identity, QString name, int ttlSeconds, QString secret = {})
    {
        const qsizetype before = events(u"token"_s).size();
        QJsonObject fields{{u"identity"_s, identity}, {u"name"_s, name}, {u"ttl"_s, ttlSeconds}};
        if (!secret.isEmpty())
            fields.insert(u"secret"_s, secret);
        command(u"token"_s, fields);
        QElapsedTimer waited;
        waited.start();
        while (events(u"token"_s).size() == before && waited.elapsed() < 10000)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return events(u"token"_s).value(before).value(u"token"_s).toString();
    }

    // A packet from the tone participant on each of the subscriber connection's channels: "bye" on
    // "quorvel-call-bye" (reliable) and "{}" on "quorvel-call-share" (lossy).
    void sendFromTone()
    {
        command(u"data"_s, {{u"label"_s, u"_reliable"_s},
                            {u"topic"_s, u"quorvel-call-bye"_s},
                            {u"payload"_s, u"bye"_s},
                            {u"identity"_s, u"tone"_s}});
        command(u"data"_s, {{u"label"_s, u"_lossy"_s},
                            {u"topic"_s, u"quorvel-call-share"_s},
                            {u"payload"_s, u"{}"_s},
                            {u"identity"_s, u"tone"_s}});
    }

    // The events of one name that pass `match`.
    QList<QJsonObject> where(const QString& event, const std::function<bool(const QJsonObject&)>& match) const
    {
        QList<QJsonObject> found = events(event);
        found.removeIf([&](const QJsonObject& e) { return !match(e); });
        return found;
    }
    QList<QJsonObject> signalling(const QString& event, const QString& messageCase) const
    {
        return where(event,
                     [&](const QJsonObject& e) { return e.value(u"case"_s).toString() == messageCase; });
    }
    // Whether a trickle message went that way for that connection ("PUBLISHER" is the default).
    bool trickled(const QString& event, const QString& target) const
    {
        for (const QJsonObject& e : signalling(event, u"trickle"_s)) {
            const QString t = e.value(u"message"_s)[u"trickle"_s][u"target"_s].toString(u"PUBLISHER"_s);
            if (t == target)
                return true;
        }
        return false;
    }

private:
    static QString _withSecret(QJsonObject options)
    {
        options.insert(u"apiKey"_s, kApiKey);
        options.insert(u"apiSecret"_s, kApiSecret);
        return QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact));
    }
};

// Whether `peer` (the server, or a LiveKit SDK peer) reports a tone of `hz` (±5 Hz) on a track of
// `identity` (that track sid, when given) within `timeoutMs`.
inline bool reportsTone(const NodePeer& peer, const QString& identity, const QString& trackSid, double hz,
                        int timeoutMs = 30000)
{
    return QTest::qWaitFor(
        [&] {
            for (const QJsonObject& e : peer.events(u"tone"_s)) {
                if (e.value(u"identity"_s).toString() == identity &&
                    (trackSid.isEmpty() || e.value(u"track"_s).toString() == trackSid) &&
                    std::abs(e.value(u"hz"_s).toDouble() - hz) <= 5.0)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

} // namespace quorvel::testing
