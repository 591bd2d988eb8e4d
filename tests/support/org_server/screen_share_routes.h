#pragma once

#include "org_server/livekit_token.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

namespace quorvel {

class TestOrgServer;

// A meeting's screen share as the organisation server keeps it: start makes the caller the presenter
// and answers the token of its screen participant ("<identity>#screen"), the scope and the identities
// of the chosen recipients; current answers who presents and whether the caller presents or may watch;
// stop ends it. Callers are told apart by their bearer token.
class ScreenShareRoutes {
public:
    struct Member {
        QString identity;
        QString name;
        QString email;
    };

    ScreenShareRoutes(TestOrgServer& server, QString mediaUrl, testing::LiveKitGrant grant);
    // Takes its routes off the server, whose handlers refer to this object.
    ~ScreenShareRoutes();
    ScreenShareRoutes(const ScreenShareRoutes&) = delete;
    ScreenShareRoutes& operator=(const ScreenShareRoutes&) = delete;

    // Who calls with `bearer`; a caller not listed is the grant's own participant.
    void addMember(const QString& bearer, const Member& member);

    bool active() const { return !_presenter.identity.isEmpty(); }
    QString presenterIdentity() const { return _presenter.identity; }
    QString scope() const { return _scope; }
    QStringList recipientIdentities() const { return _recipients; }

private:
    Member _caller(const QString& bearer) const;

    TestOrgServer& _server;
    QString _mediaUrl;
    testing::LiveKitGrant _grant;
    QHash<QString, Member> _members;
    Member _presenter;
    QString _scope = QStringLiteral("everyone");
    QStringList _recipients;
};

} // namespace quorvel
