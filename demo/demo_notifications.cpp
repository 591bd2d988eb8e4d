/*
 * Serves notification and presence endpoints from memory. The constructor loads the starting items
 * and the templates for later ones, registers the routes and starts a timer that adds a new item
 * at each tick. Items are shared by all users, while read state is a set of ids per user, joined
 * to the items only when a list is requested. Presence works the same way: heartbeats and manual
 * choices are stored per user, and the status is worked out at query time.
 */
#include "demo_notifications.h"

#include "org_server/test_org_server.h"

#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kArrivalMs = 2 * 60 * 1000;
// The limit is inclusive: a beat 90 seconds old still counts, one of 91 reads as offline.
constexpr qint64 kOfflineAfterSeconds = 90;

QString iso(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

DemoNotifications::DemoNotifications(const QList<DemoUser>& users, TestOrgServer& server, FileReader read)
    : _users(users)
    , _timer(new QTimer(this))
{
    // Ages in the data are relative, so the list looks recent whenever the program starts:
    // minutesAgo 5 becomes now minus 300 seconds. `take` also removes minutesAgo and isRead from
    // the item, so the stored copy holds nothing that differs between users. File order is kept,
    // as nothing sorts by date later.
    const QJsonObject data = QJsonDocument::fromJson(read(u"notifications/list.json"_s)).object();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QJsonValue& value : data.value("items"_L1).toArray()) {
        QJsonObject item = value.toObject();
        item.insert(u"createdOn"_s, iso(now.addSecs(-60 * item.take(u"minutesAgo"_s).toInt())));
        if (item.take(u"isRead"_s).toBool())
            _readAtStart.insert(item.value("notificationId"_L1).toString());
        _items.append(item);
    }
    for (const QJsonValue& value : data.value("arrivals"_L1).toArray())
        _arrivals.append(value.toObject());
    // The chat's colleagues, one of each status the client draws.
    const QStringList statuses{u"online"_s, u"inMeeting"_s, u"away"_s, u"offline"_s, u"dnd"_s, u"inCall"_s};
    // Paired with the statuses by index, so both lists must keep the same length and order.
    const QStringList colleagues{u"c-omar"_s,  u"c-layla"_s, u"c-grace"_s,
                                 u"c-tomas"_s, u"c-yusuf"_s, u"c-hannah"_s};
    for (qsizetype i = 0; i < colleagues.size(); ++i)
        _colleagues.insert(colleagues.at(i), statuses.at(i));

    const auto auth = TestOrgServer::Auth::Bearer;
    // The generic parameter lets one helper wrap both const and non-const handlers. Each wrapper
    // captures `this`, so the object must still exist whenever the server runs a route.
    const auto bind = [this](auto method) {
        return [this, method](const RecordedRequest& r) { return (this->*method)(r); };
    };
    server.route("GET", u"/api/notifications"_s, bind(&DemoNotifications::_list), auth);
    server.route("POST", u"/api/notifications/mark-all-read"_s, bind(&DemoNotifications::_markAllRead), auth);
    server.route("POST", u"/api/notifications/{id}/mark-read"_s, bind(&DemoNotifications::_markRead), auth);
    server.route("POST", u"/api/presence/heartbeat"_s, bind(&DemoNotifications::_heartbeat), auth);
    server.route("POST", u"/api/presence/status"_s, bind(&DemoNotifications::_status), auth);
    server.route("POST", u"/api/presence/query"_s, bind(&DemoNotifications::_query), auth);

    connect(_timer, &QTimer::timeout, this, &DemoNotifications::arrive);
    _timer->start(kArrivalMs);
}

const DemoUser* DemoNotifications::_user(const RecordedRequest& r) const
{
    return demoUserWithToken(_users, r.bearerToken());
}

void DemoNotifications::arrive()
{
    if (_arrivals.isEmpty())
        return;
    // Works on a copy, leaving the template unchanged for its next turn. The modulo cycles through
    // the templates: with three of them, counter 3 gives index 0 again. The fresh id is in no
    // user's read set, so the item starts unread for everyone.
    QJsonObject item = _arrivals.at(_nextArrival % _arrivals.size());
    ++_nextArrival;
    item.insert(u"notificationId"_s, u"n-%1"_s.arg(_nextId++));
    item.insert(u"eventType"_s, u"Update"_s);
    item.insert(u"createdOn"_s, iso(QDateTime::currentDateTimeUtc()));
    item.insert(u"navigationTarget"_s, u"notifications"_s);
    _items.prepend(item);
}

TestResponse DemoNotifications::_list(const RecordedRequest& r) const
{
    const DemoUser* user = _user(r);
    // A user who has marked nothing yet has no set of their own and sees the starting one.
    const QSet<QString> read = user ? _readBy.value(user->id, _readAtStart) : _readAtStart;
    const bool unreadOnly = r.queryValue(u"unreadOnly"_s) == u"true"_s;
    // Missing or non-numeric values convert to 0, which both lines raise to 1.
    const int page = qMax(1, r.queryValue(u"page"_s).toInt());
    const int pageSize = qBound(1, r.queryValue(u"pageSize"_s).toInt(), 200);
    QJsonArray items;
    int unread = 0;
    int total = 0;
    for (QJsonObject item : _items) {
        const bool isRead = read.contains(item.value("notificationId"_L1).toString());
        // Counted before the filter and the paging, so unreadCount covers the whole list, whereas
        // totalCount covers only items that pass the filter.
        if (!isRead)
            ++unread;
        if (unreadOnly && isRead)
            continue;
        // `total` is here the item's zero-based position among the matches: page 2 with size 20
        // takes positions 20 to 39. The loop runs on past the page to complete both counts.
        if (total >= (page - 1) * pageSize && total < page * pageSize) {
            item.insert(u"isRead"_s, isRead);
            items.append(item);
        }
        ++total;
    }
    return TestResponse::json(QJsonObject{{u"page"_s, page},
                                          {u"pageSize"_s, pageSize},
                                          {u"totalCount"_s, total},
                                          {u"unreadCount"_s, unread},
                                          {u"items"_s, items}});
}

TestResponse DemoNotifications::_markRead(const RecordedRequest& r)
{
    const DemoUser* user = _user(r);
    const QString id = r.params.value(u"id"_s);
    const bool known = std::any_of(_items.cbegin(), _items.cend(), [&id](const QJsonObject& item) {
        return item.value("notificationId"_L1).toString() == id;
    });
    if (!user || !known)
        return TestResponse::json(QJsonObject{{u"message"_s, u"No such notification."_s}}, 404);
    // Reached only after the checks, because `operator[]` creates an entry, and an empty one would
    // hide the starting set from `_list`. Seeding it first keeps the items that were read at the
    // start from turning unread on the user's first mark.
    QSet<QString>& read = _readBy[user->id];
    if (read.isEmpty())
        read = _readAtStart;
    read.insert(id);
    return TestResponse::empty(204);
}

TestResponse DemoNotifications::_markAllRead(const RecordedRequest& r)
{
    const DemoUser* user = _user(r);
    if (!user)
        return TestResponse::empty(401);
    // Needs no seeding: the starting ids all belong to items in the list, which never shrinks.
    // Later arrivals are still unread.
    QSet<QString>& read = _readBy[user->id];
    for (const QJsonObject& item : std::as_const(_items))
        read.insert(item.value("notificationId"_L1).toString());
    return TestResponse::empty(204);
}

TestResponse DemoNotifications::_heartbeat(const RecordedRequest& r)
{
    const DemoUser* user = _user(r);
    if (!user)
        return TestResponse::empty(401);
    const QJsonObject body = r.json().toObject();
    Beat& beat = _beats[user->id];
    beat.at = QDateTime::currentDateTimeUtc();
    beat.activity = body.value("activity"_L1).toString();
    // Each heartbeat replaces the manual choice too, so one without the field resets it to "auto".
    beat.manualStatus = body.value("manualStatus"_L1).toString(u"auto"_s);
    return TestResponse::empty(204);
}

TestResponse DemoNotifications::_status(const RecordedRequest& r)
{
    const DemoUser* user = _user(r);
    if (!user)
        return TestResponse::empty(401);
    // Leaves the beat time alone, so choosing a status doesn't by itself make a user appear
    // online.
    _beats[user->id].manualStatus = r.json().toObject().value("manualStatus"_L1).toString(u"auto"_s);
    return TestResponse::empty(204);
}

// The order of the checks sets the priority: a colleague's fixed status, then a missing or stale
// beat, then a manual "dnd" or "away", then the activity. A user in a meeting who chose "dnd" is
// therefore shown as "dnd", but as "offline" once the beats stop. Other manual values, "auto"
// included, fall through to the activity.
QString DemoNotifications::_statusOf(const QString& userId) const
{
    if (_colleagues.contains(userId))
        return _colleagues.value(userId);
    const auto beat = _beats.constFind(userId);
    if (beat == _beats.cend() || !beat->at.isValid() ||
        beat->at.secsTo(QDateTime::currentDateTimeUtc()) > kOfflineAfterSeconds)
        return u"offline"_s;
    if (beat->manualStatus == u"dnd"_s || beat->manualStatus == u"away"_s)
        return beat->manualStatus;
    if (beat->activity == u"meeting"_s)
        return u"inMeeting"_s;
    if (beat->activity == u"call"_s)
        return u"inCall"_s;
    if (beat->activity == u"idle"_s)
        return u"away"_s;
    return u"online"_s;
}

TestResponse DemoNotifications::_query(const RecordedRequest& r) const
{
    QJsonObject statuses;
    // Unknown ids are answered as "offline" rather than left out, and a repeated id gives a single
    // entry.
    for (const QJsonValue& id : r.json().toObject().value("userIds"_L1).toArray())
        statuses.insert(id.toString(), _statusOf(id.toString()));
    return TestResponse::json(QJsonObject{{u"statuses"_s, statuses}});
}

} // namespace quorvel
