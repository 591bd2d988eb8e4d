/*
 * Pins down how notification JSON is read and what the repository makes of each server answer. The
 * record tests parse literal JSON and compare a one-line text of the result. The outcome tests put
 * one canned answer behind the notification routes, run a single operation through _outcome(), and
 * compare its value or exception as text. The last test looks from the other side, at the queries,
 * path and body the server received. Server and HTTP client come from the fixture, started before
 * and stopped after each data row.
 */
#include "core/errors/server_failure.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/status_interceptor.h"
#include "features/notifications/notifications_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Puts the eight compared fields on one line, so one comparison covers the record and an empty
// field still shows as a gap between bars. An item parsed from {} gives "||||Info|-||unread": four
// empty texts, the default severity, a dash for no valid time, an empty target and the flag.
QString itemText(const NotificationItem& i)
{
    return QStringList{
        i.notificationId,   i.meetingTitle,
        i.titleEn,          i.messageEn,
        i.severity,         i.createdOn.isValid() ? i.createdOn.toUTC().toString(Qt::ISODate) : u"-"_s,
        i.navigationTarget, i.isRead ? u"read"_s : u"unread"_s}
        .join(u'|');
}

} // namespace

// The notification records and the repository's four requests against the test server.
class NotificationsRepositoryTest : public QObject, private testing::OrgServerFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void items_data();
    void items();
    void responseKeepsOnlyObjects_data();
    void responseKeepsOnlyObjects();
    void outcomes_data();
    void outcomes();
    void requests();

private:
    QString _outcome(const QString& op);
};

// Qt Test calls this before each data row. outcomes() depends on that, since it expects exactly
// one recorded request per row.
void NotificationsRepositoryTest::init()
{
    startOrg();
}

void NotificationsRepositoryTest::cleanup()
{
    stopOrg();
}

void NotificationsRepositoryTest::items_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // The eventType key has no place in the expected text; it is there to show that an extra key
    // does not disturb the others.
    QTest::newRow("all fields")
        << R"({"notificationId":"n1","meetingTitle":"Board","titleEn":"Vote","messageEn":"Closes today",
               "severity":"Critical","createdOn":"2024-05-01T10:00:00Z","navigationTarget":"m:1",
               "eventType":"X","isRead":true})"_ba
        << u"n1|Board|Vote|Closes today|Critical|2024-05-01T10:00:00Z|m:1|read"_s;
    QTest::newRow("missing: defaults") << R"({})"_ba << u"||||Info|-||unread"_s;
    // An explicit null must end in the same default as an absent key.
    QTest::newRow("null severity is Info") << R"({"severity":null})"_ba << u"||||Info|-||unread"_s;
    QTest::newRow("numbers as text") << R"({"notificationId":42,"titleEn":7})"_ba
                                     << u"42||7||Info|-||unread"_s;
    QTest::newRow("PascalCase flag") << R"({"IsRead":true})"_ba << u"||||Info|-||read"_s;
    // Only a JSON boolean sets the flag: neither the text "true" nor the number 1 counts, under
    // either spelling of the key.
    QTest::newRow("flag as text is not read")
        << R"({"isRead":"true","IsRead":1})"_ba << u"||||Info|-||unread"_s;
    QTest::newRow("unparsable time") << R"({"createdOn":"yesterday"})"_ba << u"||||Info|-||unread"_s;
}

void NotificationsRepositoryTest::items()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(itemText(NotificationItem::fromJson(QJsonDocument::fromJson(json).object())), expected);
}

void NotificationsRepositoryTest::responseKeepsOnlyObjects_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("ids");
    // The number 3 is dropped while its neighbours stay, and b before a shows that the server's
    // order is kept instead of being sorted. The unreadCount of 4 does not have to match the two
    // items left.
    QTest::newRow("objects in order") << R"({"items":[{"notificationId":"b"},3,{"notificationId":"a"}],
                                            "unreadCount":4})"_ba
                                      << u"b,a"_s;
    QTest::newRow("no items") << R"({"unreadCount":4})"_ba << QString();
    // An object where the list belongs gives an empty result, not an error.
    QTest::newRow("items not a list") << R"({"items":{"notificationId":"a"}})"_ba << QString();
}

void NotificationsRepositoryTest::responseKeepsOnlyObjects()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, ids);
    QStringList out;
    for (const NotificationItem& i :
         NotificationsResponse::fromJson(QJsonDocument::fromJson(json).object()).items)
        out << i.notificationId;
    QCOMPARE(out.join(u','), ids);
}

// Runs one operation and turns its value or its exception into text, so that outcomes_data() can
// state both in the same column. An op that matches none of the names falls through to
// markAllRead. Exception types other than the two caught here escape and fail the test.
QString NotificationsRepositoryTest::_outcome(const QString& op)
{
    NotificationsRepository repo(_http);
    try {
        if (op == "list"_L1) {
            QStringList ids;
            for (const NotificationItem& i : testing::waitTask(repo.list()).items)
                ids << i.notificationId;
            return ids.join(u',');
        }
        if (op == "unreadCount"_L1)
            return QString::number(testing::waitTask(repo.unreadCount()));
        if (op == "markRead"_L1) {
            // The id holds a space and a slash on purpose: unless both are escaped, it would not
            // fit the single {id} segment of the route.
            testing::waitTask(repo.markRead(u"n 1/x"_s));
            return u"ok"_s;
        }
        return testing::waitTask(repo.markAllRead()) ? u"true"_s : u"false"_s;
    } catch (const ServerRefusal& e) {
        return u"error: "_s + e.text();
    } catch (const HttpClientException& e) {
        // A 403 arrives wrapped, with the denial as the cause of the client exception, so the
        // cause has to be checked before settling for the general text.
        if (e.causeIs<AccessDeniedException>())
            return u"access denied"_s;
        return u"client error"_s;
    }
}

void NotificationsRepositoryTest::outcomes_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    const QByteArray page = R"({"unreadCount":2,"items":[{"notificationId":"a"},{"notificationId":"b"}]})"_ba;
    QTest::newRow("list") << u"list"_s << 200 << page << u"a,b"_s;
    // Status 200 is not enough: a body that is not an object is refused too, and the message still
    // carries the 200.
    QTest::newRow("list as a bare list") << u"list"_s << 200 << R"([{"notificationId":"a"}])"_ba
                                         << u"error: Failed to load notifications (200)."_s;
    QTest::newRow("list 204") << u"list"_s << 204 << QByteArray()
                              << u"error: Failed to load notifications (204)."_s;
    QTest::newRow("list 404") << u"list"_s << 404 << R"({"message":"x"})"_ba
                              << u"error: Failed to load notifications (404)."_s;
    QTest::newRow("list 403") << u"list"_s << 403 << QByteArray() << u"access denied"_s;
    // A 500 surfaces as the client's own exception and not as the repository's "Failed to load"
    // refusal; the other operations have a matching row.
    QTest::newRow("list 500") << u"list"_s << 500 << QByteArray() << u"client error"_s;

    QTest::newRow("count") << u"unreadCount"_s << 200 << R"({"unreadCount":3})"_ba << u"3"_s;
    QTest::newRow("count 3.0") << u"unreadCount"_s << 200 << R"({"unreadCount":3.0})"_ba << u"3"_s;
    // A count written as text is not converted, unlike the numeric ids in items_data(), which do
    // become text. It reads as 0, the same as a missing count.
    QTest::newRow("count as text") << u"unreadCount"_s << 200 << R"({"unreadCount":"3"})"_ba << u"0"_s;
    QTest::newRow("count missing") << u"unreadCount"_s << 200 << R"({"items":[]})"_ba << u"0"_s;
    // The body offers 3, but with a 404 it is ignored and the count is 0; only the 500 row below
    // throws.
    QTest::newRow("count 404") << u"unreadCount"_s << 404 << R"({"unreadCount":3})"_ba << u"0"_s;
    QTest::newRow("count 500 passes") << u"unreadCount"_s << 500 << QByteArray() << u"client error"_s;

    QTest::newRow("mark 200") << u"markRead"_s << 200 << QByteArray() << u"ok"_s;
    QTest::newRow("mark 204") << u"markRead"_s << 204 << QByteArray() << u"ok"_s;
    // Success is narrower than the 2xx range: 200 and 204 pass, 201 is refused.
    QTest::newRow("mark 201") << u"markRead"_s << 201 << QByteArray()
                              << u"error: Failed to mark notification read (201)."_s;
    QTest::newRow("mark 404") << u"markRead"_s << 404 << QByteArray()
                              << u"error: Failed to mark notification read (404)."_s;
    QTest::newRow("mark 500") << u"markRead"_s << 500 << QByteArray() << u"client error"_s;

    QTest::newRow("all 200") << u"markAllRead"_s << 200 << QByteArray() << u"true"_s;
    QTest::newRow("all 204") << u"markAllRead"_s << 204 << QByteArray() << u"true"_s;
    // For 400, 404 and 405 the answer is false and not an exception, which lets a caller fall back
    // to marking items singly. 403 and 500 below still throw.
    QTest::newRow("all 400") << u"markAllRead"_s << 400 << QByteArray() << u"false"_s;
    QTest::newRow("all 404") << u"markAllRead"_s << 404 << QByteArray() << u"false"_s;
    QTest::newRow("all 405") << u"markAllRead"_s << 405 << QByteArray() << u"false"_s;
    QTest::newRow("all 403") << u"markAllRead"_s << 403 << QByteArray() << u"access denied"_s;
    QTest::newRow("all 500") << u"markAllRead"_s << 500 << QByteArray() << u"client error"_s;
}

void NotificationsRepositoryTest::outcomes()
{
    QFETCH(QString, op);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    const QByteArray method = op == "list"_L1 || op == "unreadCount"_L1 ? "GET" : "POST";
    // The routes accept every verb, so a wrong one is caught by the method comparison at the end
    // and not hidden behind an unmatched route. The handlers hold body and status by reference,
    // which works because _outcome() waits for the answer before this function returns.
    _server->route("*", u"/api/notifications"_s, [&](const RecordedRequest&) {
        return TestResponse::bytes(body, "application/json", status);
    });
    _server->route("*", u"/api/notifications/{id}/mark-read"_s, [&](const RecordedRequest&) {
        return TestResponse::bytes(body, "application/json", status);
    });
    _server->route("*", u"/api/notifications/mark-all-read"_s, [&](const RecordedRequest&) {
        return TestResponse::bytes(body, "application/json", status);
    });
    QCOMPARE(_outcome(op), expected);
    // One request per operation, failures included: a silent retry after a 500 would make this 2.
    QCOMPARE(_server->requests().size(), 1);
    QCOMPARE(_server->requests().first().method, method);
}

void NotificationsRepositoryTest::requests()
{
    // list() and unreadCount() both land on this one route, so it is enough for the first three
    // calls. Without an unreadCount in the answer the count is simply 0, which does not matter
    // here.
    _server->routeJson("GET", u"/api/notifications"_s, QJsonObject{{u"items"_s, QJsonArray()}});
    _server->route("POST", u"/api/notifications/{id}/mark-read"_s,
                   [](const RecordedRequest&) { return TestResponse::empty(204); });
    NotificationsRepository repo(_http);
    testing::waitTask(repo.list());
    testing::waitTask(repo.list(30));
    testing::waitTask(repo.unreadCount());
    testing::waitTask(repo.markRead(u"n 1/x"_s));
    // Each call was awaited before the next, so the indexes below follow the order of the calls:
    // two lists, the count, the mark.
    const QList<RecordedRequest> sent = _server->requests();
    QCOMPARE(sent.size(), 4);
    const QStringList queries{sent.at(0).query.toString(QUrl::FullyDecoded),
                              sent.at(1).query.toString(QUrl::FullyDecoded),
                              sent.at(2).query.toString(QUrl::FullyDecoded)};
    // The default page size is 50 and an argument replaces it. The count request asks for a page
    // of just one item, as it needs the total and not the rows.
    QCOMPARE(queries,
             QStringList({u"page=1&pageSize=50&unreadOnly=false"_s, u"page=1&pageSize=30&unreadOnly=false"_s,
                          u"page=1&pageSize=1&unreadOnly=false"_s}));
    // The id travels as one path segment, and nothing is sent with the mark.
    QCOMPARE(sent.at(3).rawPath, "/api/notifications/n%201%2Fx/mark-read"_ba);
    QVERIFY(sent.at(3).body.isEmpty());
}

QTEST_MAIN(NotificationsRepositoryTest)
#include "tst_notifications_repository.moc"
