/*
 * Loads guest/calls.json into the test organisation's guest calls and has a scripted guest knock
 * on new ones. The constructor does the seeding: it builds the options with three callbacks,
 * creates the call service on the server, then adds one call per seed. The callbacks run later:
 * one finds the member behind a token, one starts a delayed knock, one passes admissions to the
 * handler set with onAdmitted. With no seed file there is no call service, and useMediaServer does
 * nothing.
 */
#include "demo_guest_calls.h"

#include "demo_server.h"
#include "org_server/guest_calls.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// A seed's time: "<key>Minutes" from now, or "<key>Day" days from today at "<key>Time" local time.
std::optional<QDateTime> seedTime(const QJsonObject& seed, const QString& key, const QDateTime& now)
{
    // The minutes form wins when a seed has both. Negative values lie in the past and fractions
    // are cut: -10 is ten minutes ago, 1.5 is one minute ahead.
    if (const QJsonValue minutes = seed.value(key + u"Minutes"_s); minutes.isDouble())
        return now.addSecs(qint64(minutes.toDouble()) * 60);
    const QJsonValue day = seed.value(key + u"Day"_s);
    if (!day.isDouble())
        return std::nullopt;
    const QTime time = QTime::fromString(seed.value(key + u"Time"_s).toString(u"09:00"_s), u"HH:mm"_s);
    if (!time.isValid())
        throw DemoServer::DataError("guest/calls.json: " + key.toStdString() + "Time is not HH:mm");
    // Days count from the local date, not the UTC one: at 22:30 UTC in a UTC+3 zone it is already
    // tomorrow, so Day 0 means that later date.
    const QDate date = now.toLocalTime().date().addDays(day.toInt());
    return QDateTime(date, time, QTimeZone::systemTimeZone()).toUTC();
}

} // namespace

DemoGuestCalls::DemoGuestCalls(const QDir& data, const QList<DemoUser>& users, TestOrgServer& server)
{
    // Context of the knock timers. As the member declared last it is destroyed before _calls, so
    // no pending knock can run against a call service that is gone.
    _knocks = std::make_unique<QObject>();
    const QString path = data.filePath(u"guest/calls.json"_s);
    if (!QFileInfo::exists(path))
        return;
    const QJsonObject file = readDemoJson(path).object();
    const QJsonObject media = file.value(u"media"_s).toObject();
    testing::GuestCallsOptions options{
        .mediaUrl = media.value(u"url"_s).toString(),
        .apiKey = media.value(u"apiKey"_s).toString(),
        .apiSecret = media.value(u"apiSecret"_s).toString(),
        .memberAuth = TestOrgServer::Auth::Bearer,
        .member =
            [users](const RecordedRequest& r) {
                // The lambda holds its own copy of the users, since it is called after the
                // constructor's reference may have ended. An unknown token gives an empty member.
                const DemoUser* user = demoUserWithToken(users, r.bearerToken());
                return user ? testing::GuestCallMember{user->email, user->fullName}
                            : testing::GuestCallMember{};
            },
        .created =
            [this](const testing::GuestCall& call) {
                // Just the id is kept for the timer, as the reference to the call need not last
                // the 15 seconds.
                const QString inviteId = call.inviteId;
                QTimer::singleShot(kKnockAfter, _knocks.get(), [this, inviteId] {
                    _calls->knock(inviteId, QString::fromLatin1(kKnockingGuest));
                });
            },
        .admitted =
            [this](const testing::GuestCall& call, const testing::GuestCallTicket& ticket) {
                if (_admitted)
                    _admitted(call, ticket);
            },
    };
    _calls = std::make_unique<testing::GuestCalls>(server, options);

    // One clock reading serves all seeds, so their times stay exact relative to each other.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QJsonValue& value : file.value(u"calls"_s).toArray()) {
        const QJsonObject seed = value.toObject();
        const QString hostEmail = seed.value(u"host"_s).toString();
        const auto host = std::find_if(users.cbegin(), users.cend(), [&](const DemoUser& u) {
            return u.email.compare(hostEmail, Qt::CaseInsensitive) == 0;
        });
        if (host == users.cend())
            throw DemoServer::DataError("guest/calls.json: no user " + hostEmail.toStdString());
        // The host's address and name come from the matched user, so a seed that differs in letter
        // case still yields the user's own spelling.
        testing::GuestCall call{
            .inviteId = seed.value(u"inviteId"_s).toString(),
            .pin = seed.value(u"pin"_s).toString(),
            .linkCode = seed.value(u"linkCode"_s).toString(),
            .roomName = seed.value(u"roomName"_s).toString(),
            .hostEmail = host->email,
            .hostName = host->fullName,
            .title = seed.value(u"title"_s).toString(),
            .agenda = seed.value(u"agenda"_s).toString(),
            .timeZoneId = seed.value(u"timeZoneId"_s).toString(u"UTC"_s),
            .lobbyEnabled = seed.value(u"lobbyEnabled"_s).toBool(true),
            .scheduled = seed.value(u"scheduled"_s).toBool(),
            .scheduledStartUtc = seedTime(seed, u"start"_s, now),
            .durationMinutes = seed.value(u"durationMinutes"_s).toInt(60),
            .createdOnUtc = seedTime(seed, u"created"_s, now).value_or(now),
            .startedUtc = seedTime(seed, u"started"_s, now),
            .endedUtc = seedTime(seed, u"ended"_s, now),
        };
        if (const QJsonValue admit = seed.value(u"admitOnPoll"_s); admit.isDouble())
            call.admitOnPoll = admit.toInt();
        for (const QJsonValue& r : seed.value(u"recipients"_s).toArray()) {
            call.recipients.append(testing::GuestCallRecipient::fromJson(r.toObject()));
        }
        for (const QJsonValue& g : seed.value(u"lobby"_s).toArray()) {
            const QJsonObject o = g.toObject();
            call.tickets.append({.id = o.value(u"ticketId"_s).toString(),
                                 .name = o.value(u"name"_s).toString(),
                                 .status = o.value(u"status"_s).toString(u"pending"_s),
                                 .createdOnUtc = now.addSecs(-60)});
        }
        _calls->add(call);
    }
}

// Defined here, where GuestCalls is a complete type, as unique_ptr needs to delete it; the header
// only declares it.
DemoGuestCalls::~DemoGuestCalls() = default;

void DemoGuestCalls::useMediaServer(const QString& url, const QString& apiKey, const QString& apiSecret,
                                    const QString& room)
{
    if (_calls && !url.isEmpty())
        _calls->setMediaServer(url, apiKey, apiSecret, room);
}

} // namespace quorvel
