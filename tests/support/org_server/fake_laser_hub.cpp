/*
 * Serves the laser-pointer hub for meetings held by FakeLiveMeetings and relays pointer moves
 * between connections. Joining puts a connection in its meeting's channel and records whose
 * pointer it drives; later moves and departures are resolved through that record, so a move from a
 * connection that has not joined is dropped. Rights and colours are worked out from the meeting's
 * current members when they are needed, while the policy flag lives on the meeting itself. What
 * the channel hears goes out through _toChannel.
 */
#include "org_server/fake_laser_hub.h"

#include "org_server/fake_live_meetings.h"
#include "org_server/hub_server.h"
#include "org_server/test_org_server.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace quorvel::testing {

namespace {

const QStringList kLaserColours{u"#1E88E5"_s, u"#43A047"_s, u"#8E24AA"_s, u"#F4511E"_s, u"#00897B"_s};

// Each member keeps one colour: the one of its place in the meeting.
QString laserColourOf(const FakeLiveMeeting& m, const QString& email)
{
    // Ends at members.size() when no member has this e-mail, which the modulo below still turns
    // into a valid colour.
    qsizetype index = 0;
    for (; index < m.members.size() && m.members[index].email != email; ++index) {
    }
    // The colours repeat after five members: the sixth has index 5, 5 % 5 = 0, and shares the
    // first member's colour.
    return kLaserColours.at(index % kLaserColours.size());
}

} // namespace

FakeLaserHub::FakeLaserHub(TestOrgServer& server, FakeLiveMeetings& meetings)
    : _server(server)
    , _meetings(meetings)
{
    HubServer& hub = _server.hub(QString::fromLatin1(kPath));
    hub.onInvoke(u"JoinLaser"_s,
                 [this](const QJsonArray& arguments, const QString& connection) -> QJsonValue {
                     const QString meetingId = arguments.at(0).toString();
                     FakeLiveMeeting* m = _meetings.meeting(meetingId);
                     if (!m)
                         return QJsonValue();
                     const QString email = _emailOf(*m, connection);
                     QStringList& channel = _channels[meetingId];
                     // A repeated join must not list the connection twice, or it would receive
                     // each notice twice.
                     if (!channel.contains(connection))
                         channel.append(connection);
                     _pointers.insert(connection, {meetingId, email});
                     return QJsonObject{{u"userId"_s, userIdOf(email)},
                                        {u"color"_s, laserColourOf(*m, email)},
                                        {u"canManage"_s, _mayManage(*m, email)},
                                        {u"allowParticipants"_s, m->laserAllowParticipants}};
                 });
    hub.onInvoke(u"MoveLaser"_s, [this](const QJsonArray& arguments, const QString& connection) {
        const Pointer who = _pointers.value(connection);
        FakeLiveMeeting* m = _meetings.meeting(arguments.at(0).toString());
        // A connection that has not joined yields a default Pointer with an empty meetingId, so it
        // fails this test just like one that joined another meeting.
        if (!m || who.meetingId != m->id)
            return QJsonValue();
        _toChannel(m->id, u"laserMoved"_s,
                   _moved(*m, who.email, arguments.at(1), arguments.at(2), arguments.at(3)));
        return QJsonValue();
    });
    hub.onInvoke(u"SetParticipantLaser"_s, [this](const QJsonArray& arguments, const QString& connection) {
        FakeLiveMeeting* m = _meetings.meeting(arguments.at(0).toString());
        if (!m || !_mayManage(*m, _emailOf(*m, connection)))
            return QJsonValue();
        // An absent or non-boolean argument counts as true and so allows the participants'
        // pointers.
        m->laserAllowParticipants = arguments.at(1).toBool(true);
        _toChannel(m->id, u"laserPolicyChanged"_s, QJsonObject{{u"allow"_s, m->laserAllowParticipants}});
        return QJsonValue();
    });
    // Shared by LeaveLaser and a dropped connection. take() removes the record, so a client that
    // leaves and then disconnects is announced as gone once.
    const auto leave = [this](const QString& connection) {
        const Pointer who = _pointers.take(connection);
        if (who.meetingId.isEmpty())
            return;
        // Removed before the notice goes out, so the leaver does not hear of its own departure.
        _channels[who.meetingId].removeAll(connection);
        _toChannel(who.meetingId, u"laserGone"_s, QJsonObject{{u"userId"_s, userIdOf(who.email)}});
    };
    hub.onInvoke(u"LeaveLaser"_s, [leave](const QJsonArray&, const QString& connection) {
        leave(connection);
        return QJsonValue();
    });
    // _listeners is the context object: destroying it with this hub cuts the connection, so the
    // lambda cannot run with a dangling `this`.
    QObject::connect(&hub, &HubServer::clientDisconnected, _listeners.get(), leave);
}

FakeLaserHub::~FakeLaserHub()
{
    // The handlers capture `this`, and the HubServer belongs to the test server, so they are taken
    // off before this object goes.
    HubServer& hub = _server.hub(QString::fromLatin1(kPath));
    for (const QString& method : {u"JoinLaser"_s, u"MoveLaser"_s, u"SetParticipantLaser"_s, u"LeaveLaser"_s})
        hub.removeMethod(method);
}

void FakeLaserHub::point(const QString& meetingId, const QString& email, double x, double y, bool visible)
{
    // Needs no connection or earlier join for the member; an unknown meeting is ignored.
    if (const FakeLiveMeeting* m = _meetings.meeting(meetingId))
        _toChannel(meetingId, u"laserMoved"_s, _moved(*m, email, x, y, visible));
}

QJsonObject FakeLaserHub::_moved(const FakeLiveMeeting& m, const QString& email, const QJsonValue& x,
                                 const QJsonValue& y, const QJsonValue& visible) const
{
    // Stays null for an e-mail outside the meeting, and the payload then carries an empty name.
    const FakeLiveMember* member = nullptr;
    for (const FakeLiveMember& x : m.members) {
        if (x.email == email)
            member = &x;
    }
    return QJsonObject{{u"userId"_s, userIdOf(email)},
                       {u"name"_s, member ? member->name : QString()},
                       {u"color"_s, laserColourOf(m, email)},
                       {u"x"_s, x},
                       {u"y"_s, y},
                       {u"visible"_s, visible}};
}

QString FakeLaserHub::_emailOf(const FakeLiveMeeting& m, const QString& connection) const
{
    const QString token = _server.hub(QString::fromLatin1(kPath)).accessToken(connection);
    for (const FakeLiveMember& member : m.members) {
        if (!member.token.isEmpty() && member.token == token)
            return member.email;
    }
    // As the workspace's routes: a connection without a member's token is the first member's.
    return m.members.isEmpty() ? QString() : m.members.first().email;
}

// The right follows the presenter: it passes to another member as soon as controllerEmail changes,
// while an organizer keeps it. Someone outside the member list has none.
bool FakeLaserHub::_mayManage(const FakeLiveMeeting& m, const QString& email) const
{
    for (const FakeLiveMember& member : m.members) {
        if (member.email == email)
            return member.organizer || m.controllerEmail == email;
    }
    return false;
}

void FakeLaserHub::_toChannel(const QString& meetingId, const QString& target, const QJsonObject& payload,
                              const QString& except)
{
    HubServer& hub = _server.hub(QString::fromLatin1(kPath));
    // value() hands back a list of its own, so the loop does not depend on _channels staying
    // unchanged while it sends.
    for (const QString& connection : _channels.value(meetingId)) {
        if (connection != except)
            hub.send(connection, target, QJsonArray{payload});
    }
}

} // namespace quorvel::testing
