#pragma once

#include "demo_user.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

struct RecordedRequest;
class TestOrgServer;

// Screen sharing in the demo's media-room meetings. A colleague presents privately in a three-minute
// cycle: a minute of nothing, a minute shared with others only (the private-presentation notice), a
// minute shared with the signed-in member too (the screen itself, once the member joins to view). The
// member's own share takes over while it runs; its screen participant joins the demo's media room.
class DemoLiveShare : public QObject {
    Q_OBJECT
public:
    // Mints the media room's answer for a bearer, the identity ending in a suffix; none for a stranger.
    using Mint = std::function<std::optional<QJsonObject>(const QString& bearer, const QString& suffix)>;
    static constexpr qint64 kPhaseMs = 60000;

    DemoLiveShare(TestOrgServer& server, const QList<DemoUser>& users, QStringList meetings,
                  QString presenterEmail, Mint mint, QObject* parent = nullptr);

private:
    QJsonObject _current(const RecordedRequest& request) const;

    QList<DemoUser> _users;
    QStringList _meetings;
    QString _presenterEmail;
    QString _presenterName;
    Mint _mint;
    QElapsedTimer _clock;
    // The signed-in member's own share: who, and to whom.
    QString _sharerEmail;
    QString _sharerName;
    QString _scope;
};

} // namespace quorvel
