#pragma once

#include "demo_user.h"

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <memory>
#include <optional>

namespace quorvel {

struct RecordedRequest;
class TestOrgServer;
class DemoGuestCalls;
struct TestResponse;

// The demo's media room: the scripted media server under Node (tests/conformance/livekit), run with the
// node found on the PATH and the packages on NODE_PATH, with three colleagues on test-pattern cameras and
// one of them presenting a screen. While it runs, the media token routes admit the signed-in person to it:
// calls, and the meetings media/media_room.json lists (the others keep their audio on the mesh). Its API
// secret is made anew for each run and never leaves this process and the children.
// Calls have a media server of their own, with nobody in its room until the call's people join.
class DemoMediaRoom : public QObject {
    Q_OBJECT
public:
    static constexpr int kStartTimeoutMs = 20000;

    DemoMediaRoom(const QDir& data, TestOrgServer& server, const QList<DemoUser>& users,
                  const QString& script, QObject* parent = nullptr);
    ~DemoMediaRoom() override;

    // The room's address, or "" when the media server did not start.
    QString url() const { return _url; }
    // The calls' own media server, where nobody sits beforehand: "" when it did not start.
    QString callUrl() const { return _callUrl; }
    // A token to the calls' room for a colleague of the demo (who has no bearer of their own); the others
    // in the room see `photo` (a server path of the colleague's picture) as the colleague's metadata.
    QJsonObject mintCallColleague(const QString& identity, const QString& name,
                                  const QString& photo = {}) const;
    // Lets the demo's guest calls mint tokens for this server, in this process.
    void shareWith(DemoGuestCalls& guestCalls) const;
    // The meetings held in the room, and the colleague who presents in them.
    const QStringList& videoMeetings() const { return _videoMeetings; }
    const QString& presenterEmail() const { return _presenterEmail; }
    // The room's token answer for the user of `bearer`, the identity ending in `suffix`; none for a
    // stranger.
    std::optional<QJsonObject> mint(const QString& bearer, const QString& suffix) const;

private:
    struct Started {
        QString url;
        std::unique_ptr<QProcess> process;
    };
    Started _start(const QString& script, const QJsonObject& options);
    static void _stop(QProcess* process);
    TestResponse _token(const RecordedRequest& request, const QString& suffix, const QString& url) const;

    QList<DemoUser> _users;
    QStringList _videoMeetings;
    QString _presenterEmail;
    QString _apiKey;
    QString _apiSecret;
    QString _url;
    std::unique_ptr<QProcess> _process;
    QString _callUrl;
    std::unique_ptr<QProcess> _callProcess;
};

} // namespace quorvel
