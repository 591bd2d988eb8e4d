#pragma once

#include "core/platform/media_rooms.h"

#include <QCoroTimer>
#include <QList>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace quorvel::testing {

// A room the test drives: its join, microphone, camera and sends can be held until the test lets them
// go, or made to fail; it records what was asked of it and lets the test raise any room event.
class FakeMediaRoom : public MediaRoom {
public:
    explicit FakeMediaRoom(MediaRoomOptions given) : options(std::move(given)) {}

    MediaRoomOptions options;
    QString roomName = QStringLiteral("board");
    std::shared_ptr<RoomParticipant> local;
    QList<std::shared_ptr<RoomParticipant>> remotes;
    std::shared_ptr<RoomParticipant> joinAs =
        participant(QStringLiteral("PA_me"), QStringLiteral("me"), QStringLiteral("Amira Haddad"), true);
    // Held steps wait until the test clears the flag.
    bool holdJoin = false;
    bool holdCamera = false;
    bool holdPublish = false;
    std::optional<MediaRoomError> joinError;
    bool failMicrophone = false;
    bool failCamera = false;
    bool failPublish = false;
    QString url;
    QString token;
    MediaRoomConnectOptions connectOptions;
    QList<bool> microphoneCalls;
    QList<bool> cameraCalls;
    // Each call of setScreenShareEnabled: on or off, and the source asked for.
    QList<QPair<bool, QString>> screenCalls;
    bool holdScreen = false;
    bool failScreen = false;
    int disconnects = 0;
    int disposes = 0;
    struct Sent {
        QByteArray payload;
        QString topic;
        bool reliable = false;
    };
    QList<Sent> sent;
    // Each call of setTrackSubscriptionPermissions: everyone, else the identities allowed.
    QList<QPair<bool, QStringList>> permissions;

    static std::shared_ptr<RoomParticipant> participant(const QString& sid, const QString& identity,
                                                        const QString& name, bool isLocal = false)
    {
        auto p = std::make_shared<RoomParticipant>();
        p->sid = sid;
        p->identity = identity;
        p->name = name;
        p->isLocal = isLocal;
        return p;
    }

    QString name() const override { return roomName; }
    std::shared_ptr<RoomParticipant> localParticipant() const override { return local; }
    QList<std::shared_ptr<RoomParticipant>> remoteParticipants() const override { return remotes; }
    int maxReconnectAttempts() const override { return 10; }

    QCoro::Task<> connect(QString u, QString t, MediaRoomConnectOptions given) override
    {
        url = u;
        token = t;
        connectOptions = given;
        co_await until(holdJoin);
        if (joinError)
            throw *joinError;
        local = joinAs;
    }
    QCoro::Task<> disconnect() override
    {
        ++disconnects;
        local.reset();
        co_return;
    }
    QCoro::Task<> dispose() override
    {
        ++disposes;
        co_return;
    }
    QCoro::Task<> setMicrophoneEnabled(bool enabled) override
    {
        microphoneCalls << enabled;
        if (failMicrophone)
            throw std::runtime_error("microphone refused");
        co_return;
    }
    QCoro::Task<> setCameraEnabled(bool enabled) override
    {
        cameraCalls << enabled;
        co_await until(holdCamera);
        if (failCamera)
            throw std::runtime_error("camera refused");
    }
    QCoro::Task<> setScreenShareEnabled(bool enabled, QString sourceId) override
    {
        screenCalls.append({enabled, sourceId});
        co_await until(holdScreen);
        if (failScreen)
            throw std::runtime_error("screen refused");
    }
    QCoro::Task<> publishData(QByteArray payload, QString topic, bool reliable) override
    {
        co_await until(holdPublish);
        if (failPublish)
            throw std::runtime_error("data channel closed");
        sent.append({payload, topic, reliable});
    }
    QCoro::Task<> setTrackSubscriptionPermissions(bool allParticipants, QStringList identities) override
    {
        permissions.append({allParticipants, identities});
        co_return;
    }

private:
    // Polls the flag on real time: the held step is the test's own, not the controller's clock.
    static QCoro::Task<> until(const bool& held)
    {
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
    }
};

class FakeMediaRooms : public MediaRooms {
public:
    // Rooms handed out, newest last; `prepare` sets up each new one before it is handed out.
    QList<std::shared_ptr<FakeMediaRoom>> rooms;
    std::function<void(FakeMediaRoom&)> prepare;

    std::shared_ptr<MediaRoom> createRoom(MediaRoomOptions options) override
    {
        auto room = std::make_shared<FakeMediaRoom>(std::move(options));
        if (prepare)
            prepare(*room);
        rooms << room;
        return room;
    }
};

} // namespace quorvel::testing
