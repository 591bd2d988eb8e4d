#include "demo_live.h"

#include "org_server/fake_live_meetings.h"
#include "org_server/test_org_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

QJsonObject objectOfFile(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

QList<QJsonObject> objectList(const QJsonValue& list)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : list.toArray())
        out.append(v.toObject());
    return out;
}

} // namespace

DemoLive::DemoLive(const QList<DemoUser>& users, TestOrgServer& server, FileReader read)
    : _live(std::make_unique<testing::FakeLiveMeetings>(server, TestOrgServer::Auth::Bearer))
{
    const QJsonObject seed = objectOfFile(read(u"live/running.json"_s));
    const QString id = seed.value(u"meetingId"_s).toString();
    testing::FakeLiveMeeting meeting{
        .id = id,
        .title = seed.value(u"title"_s).toString(),
        .state = seed.value(u"state"_s).toString(),
        .sessionDayId = seed.value(u"sessionDayId"_s).toString(),
        .guests = objectList(seed.value(u"inTheRoom"_s)),
        .agendaItems = objectList(seed.value(u"agendaItems"_s)),
        .documents = objectOfFile(read(u"packs/"_s + id + u".json"_s)).value(u"documents"_s).toArray()};
    for (const QJsonObject& m : objectList(seed.value(u"members"_s))) {
        const QString email = m.value(u"email"_s).toString();
        testing::FakeLiveMember member{.email = email,
                                       .name = m.value(u"name"_s).toString(),
                                       .role = m.value(u"role"_s).toString(u"Member"_s),
                                       .organizer = m.value(u"organizer"_s).toBool()};
        for (const DemoUser& user : users) {
            if (user.email.compare(email, Qt::CaseInsensitive) == 0) {
                member.name = user.fullName;
                member.token = user.token;
            }
        }
        meeting.members.append(member);
        if (m.value(u"inTheRoom"_s).toBool())
            meeting.joined.insert(email);
    }
    // The guest invited to the meeting joins it with the token of the guest sign-in.
    for (const QJsonObject& guest :
         objectList(objectOfFile(read(u"account/guest_invitations.json"_s)).value(u"invitations"_s))) {
        if (guest.value(u"meetingId"_s).toString() == id)
            meeting.members.append({.email = guest.value(u"email"_s).toString(),
                                    .name = guest.value(u"name"_s).toString(),
                                    .role = u"Guest"_s,
                                    .token = guest.value(u"token"_s).toString()});
    }
    const QJsonObject presenting = seed.value(u"presenting"_s).toObject();
    meeting.controllerEmail = presenting.value(u"by"_s).toString();
    meeting.presentedDocumentId = presenting.value(u"documentArchiveId"_s).toString();
    meeting.presentedDocumentTitle = presenting.value(u"title"_s).toString();
    meeting.page = presenting.value(u"page"_s).toInt(1);
    for (const QJsonObject& state : objectList(seed.value(u"agendaStates"_s))) {
        const QString item = state.value(u"agendaItemId"_s).toString();
        meeting.agendaStates.insert(item, state.value(u"agendaState"_s).toString());
        if (state.value(u"isCurrent"_s).toBool())
            meeting.currentAgendaItemId = item;
    }
    int line = 0;
    for (QJsonObject chat : objectList(seed.value(u"chats"_s))) {
        chat.insert(u"id"_s, u"chat-demo-%1"_s.arg(++line));
        for (const testing::FakeLiveMember& member : std::as_const(meeting.members)) {
            if (member.email == chat.value(u"createdBy"_s).toString())
                chat.insert(u"createdByName"_s, member.name);
        }
        meeting.chats.append(chat);
    }
    for (const QJsonObject& v : objectList(seed.value(u"votes"_s))) {
        testing::FakeLiveVote vote{.id = v.value(u"id"_s).toString(),
                                   .status = v.value(u"status"_s).toString(),
                                   .voteType = v.value(u"voteType"_s).toString(),
                                   .voteMode = v.value(u"voteMode"_s).toString(),
                                   .thresholdValue = v.value(u"thresholdValue"_s).toDouble(),
                                   .subject = v.value(u"subject"_s).toString(),
                                   .agendaItemId = v.value(u"agendaItemId"_s).toString(),
                                   .resultSummary = v.value(u"resultSummary"_s).toString()};
        const QJsonObject ballots = v.value(u"ballots"_s).toObject();
        for (auto it = ballots.begin(); it != ballots.end(); ++it)
            vote.ballots.insert(it.key(), it.value().toString());
        meeting.votes.append(vote);
    }
    _live->add(meeting);
}

DemoLive::~DemoLive() = default;

bool DemoLive::holds(const QString& meetingId) const
{
    return _live->meeting(meetingId) != nullptr;
}

TestResponse DemoLive::snapshot(const RecordedRequest& request)
{
    return _live->snapshotAnswer(request);
}

TestResponse DemoLive::bootstrap(const RecordedRequest& request)
{
    return _live->bootstrapAnswer(request);
}

} // namespace quorvel
