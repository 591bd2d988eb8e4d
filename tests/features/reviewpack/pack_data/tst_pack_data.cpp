/*
 * Checks what a device remembers about a meeting's pack and how signature placeholders are read.
 * The version tests write through PackVersionStore or straight into the PreferenceStore beneath
 * it, then read back through the other, which pins down both the values and their stored form. The
 * placeholder tests turn JSON into objects, first directly and then through a repository that
 * talks to a local test server. init() gives every test and data row its own folder and stores, so
 * nothing carries over.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/platform/preference_store.h"
#include "features/reviewpack/pack_version_store.h"
#include "features/reviewpack/signature_placeholder_repository.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// Keeps the order of the list, so a comparison checks order as well as content. An empty list
// gives an empty text.
QString placeholderIds(const QList<SignaturePlaceholder>& list)
{
    QStringList out;
    for (const SignaturePlaceholder& p : list)
        out << p.id;
    return out.join(u',');
}

// QMap runs through its keys in sorted order, so the text does not depend on the order of
// insertion.
QString mapText(const QMap<QString, qint64>& map)
{
    QStringList out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out << u"%1=%2"_s.arg(it.key()).arg(it.value());
    return out.join(u',');
}

} // namespace

// Pack versions remembered on this device, and the signature placeholders of a meeting.
class PackDataTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void versionsOfAMeetingNeverStored();
    void seenAttachments_data();
    void seenAttachments();
    void firstOpenEndsWithAnyStoredAttachmentMap();
    void meetingIdsAreUsedAsGiven();
    void versionsSurviveAReopenedStore();

    void placeholderFields();
    void placeholderStatus_data();
    void placeholderStatus();
    void placeholderList_data();
    void placeholderList();
    void placeholderListQuery();

private:
    // Members are destroyed in reverse order, so the stores go before the folder that holds their
    // file.
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<PreferenceStore> _preferences;
    std::unique_ptr<PackVersionStore> _versions;
};

// Qt Test calls init() before every test function and again before every data row.
void PackDataTest::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _preferences = std::make_shared<PreferenceStore>(_dir->filePath(u"prefs.ini"_s));
    _versions = std::make_unique<PackVersionStore>(_preferences);
}

void PackDataTest::versionsOfAMeetingNeverStored()
{
    // A meeting that was never stored reads as version 0 and an empty map, not as an error.
    QCOMPARE(_versions->cached(u"m1"_s), 0);
    QCOMPARE(_versions->acknowledged(u"m1"_s), 0);
    QVERIFY(_versions->seenAttachments(u"m1"_s).isEmpty());
    QVERIFY(_versions->isFirstOpen(u"m1"_s));
    // Acknowledging a version does not end the first open; storing a cached version, two steps
    // below, does.
    _versions->setAcknowledged(u"m1"_s, 4);
    QVERIFY(_versions->isFirstOpen(u"m1"_s));
    _versions->setCached(u"m1"_s, 5);
    QCOMPARE(_versions->acknowledged(u"m1"_s), 4);
    QCOMPARE(_versions->cached(u"m1"_s), 5);
    QVERIFY(!_versions->isFirstOpen(u"m1"_s));
    // Pins the stored key: a prefix followed by the meeting id. A changed prefix would make values
    // already on a device unreadable.
    QCOMPARE(_preferences->getInt(u"pkv.acked.m1"_s), std::optional<qint64>(4));
}

void PackDataTest::seenAttachments_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    // Fractions lose their decimal part, 3.7 to 3, and null counts as 0.
    QTest::newRow("numbers and null") << uR"({"a":2,"b":3.7,"c":null})"_s << u"a=2,b=3,c=0"_s;
    // One value of the wrong type empties the whole map; the good entry "a" is not kept on its
    // own.
    QTest::newRow("a numeric text spoils all") << uR"({"a":2,"b":"3"})"_s << u""_s;
    QTest::newRow("a flag spoils all") << uR"({"a":2,"b":true})"_s << u""_s;
    QTest::newRow("a list") << uR"([2,3])"_s << u""_s;
    QTest::newRow("malformed") << uR"({"a":)"_s << u""_s;
    QTest::newRow("empty text") << u""_s << u""_s;
    // Decimals are cut towards zero, so -1.5 gives -1 and not -2. The large value is 2^53 - 1,
    // which a double still holds exactly.
    QTest::newRow("negative and large")
        << uR"({"a":-1.5,"b":9007199254740991})"_s << u"a=-1,b=9007199254740991"_s;
}

void PackDataTest::seenAttachments()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // Written past the version store, since its own setter could not produce malformed text.
    _preferences->setString(u"pkv.att.m1"_s, stored);
    QCOMPARE(mapText(_versions->seenAttachments(u"m1"_s)), expected);
}

void PackDataTest::firstOpenEndsWithAnyStoredAttachmentMap()
{
    // An empty map is stored as "{}", and having been stored is what ends the first open, not
    // having entries.
    _versions->setSeenAttachments(u"m1"_s, {});
    QCOMPARE(_preferences->getString(u"pkv.att.m1"_s), std::optional<QString>(u"{}"_s));
    QVERIFY(!_versions->isFirstOpen(u"m1"_s));
    _versions->setSeenAttachments(u"m2"_s, {{u"media 1"_s, 3}, {u"media-2"_s, 0}});
    QCOMPARE(mapText(_versions->seenAttachments(u"m2"_s)), u"media 1=3,media-2=0"_s);
    // A second call replaces the map: the two entries set before are gone, not merged.
    _versions->setSeenAttachments(u"m2"_s, {{u"media-3"_s, 1}});
    QCOMPARE(mapText(_versions->seenAttachments(u"m2"_s)), u"media-3=1"_s);
}

void PackDataTest::meetingIdsAreUsedAsGiven()
{
    // Ids are neither trimmed nor changed in case, so "Meeting-A" and " Meeting-A " hold separate
    // versions, 2 and 7.
    _versions->setCached(u"Meeting-A"_s, 2);
    QCOMPARE(_versions->cached(u"meeting-a"_s), 0);
    QCOMPARE(_versions->cached(u" Meeting-A "_s), 0);
    _versions->setCached(u" Meeting-A "_s, 7);
    QCOMPARE(_versions->cached(u"Meeting-A"_s), 2);
    QCOMPARE(_versions->cached(u" Meeting-A "_s), 7);
}

void PackDataTest::versionsSurviveAReopenedStore()
{
    _versions->setAcknowledged(u"m/1"_s, 9);
    _versions->setSeenAttachments(u"m/1"_s, {{u"x"_s, 2}});
    // The second store reads the same file, so the values have to be written out before it is
    // opened.
    QVERIFY(_preferences->flush());
    const PackVersionStore reopened(std::make_shared<PreferenceStore>(_dir->filePath(u"prefs.ini"_s)));
    QCOMPARE(reopened.acknowledged(u"m/1"_s), 9);
    QCOMPARE(mapText(reopened.seenAttachments(u"m/1"_s)), u"x=2"_s);
}

void PackDataTest::placeholderFields()
{
    // The JSON mixes numbers, numbers as text, null, a word where a number belongs and an unknown
    // key, to show that a single odd field does not spoil the placeholder.
    const SignaturePlaceholder p = SignaturePlaceholder::fromJson(QJsonDocument::fromJson(R"({
        "id":"ph1","mediaId":"doc","pageNumber":"3","xPt":"12.5","yPt":742,"widthPt":150,"heightPt":100,
        "assignedUserName":"Rana","assignedUserEmail":"rana@example.org","title":"Chair",
        "declineReason":null,"packPageNumber":7.9,"nx":0.1,"ny":"0.2","nw":"wide","nh":0.05,"other":1})")
                                                                      .object());
    QCOMPARE(p.id, u"ph1"_s);
    // Text that holds a number is read as one; here the page comes as "3".
    QCOMPARE(p.pageNumber, 3);
    QCOMPARE(p.xPt, 12.5);
    // A fraction in a whole-number field is cut, 7.9 to 7.
    QCOMPARE(p.packPageNumber, 7);
    QCOMPARE(p.ny, 0.2);
    // Text that is no number gives 0 instead of failing, as does a field that is absent, further
    // down.
    QCOMPARE(p.nw, 0.0);
    // A null text is read as empty, and the status, absent from this JSON, becomes "Pending".
    QCOMPARE(p.declineReason, u""_s);
    QCOMPARE(p.status, u"Pending"_s);
    // The box reaches the top edge of the A4 page: 1 - (742 + 100) / 842.
    QCOMPARE(1 - (p.yPt + p.heightPt) / 842, 0.0);
    QCOMPARE(
        SignaturePlaceholder::fromJson(QJsonDocument::fromJson(R"({"pageNumber":"x"})").object()).pageNumber,
        0);
    QCOMPARE(SignaturePlaceholder::fromJson({}).pageNumber, 0);
}

void PackDataTest::placeholderStatus_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // pending|signed|declined
    QTest::newRow("missing") << "{}"_ba << u"1|0|0"_s;
    // An empty status counts as pending, just like a missing one.
    QTest::newRow("empty") << R"({"status":""})"_ba << u"1|0|0"_s;
    QTest::newRow("Pending") << R"({"status":"Pending"})"_ba << u"1|0|0"_s;
    // The status is compared without regard to case.
    QTest::newRow("pending") << R"({"status":"pending"})"_ba << u"1|0|0"_s;
    QTest::newRow("PENDING") << R"({"status":"PENDING"})"_ba << u"1|0|0"_s;
    QTest::newRow("Signed") << R"({"status":"Signed"})"_ba << u"0|1|0"_s;
    QTest::newRow("DECLINED") << R"({"status":"DECLINED"})"_ba << u"0|0|1"_s;
    // An unknown word fits none of the three, so code that branches on them must expect a
    // placeholder that is neither pending, signed nor declined.
    QTest::newRow("other word") << R"({"status":"Expired"})"_ba << u"0|0|0"_s;
}

void PackDataTest::placeholderStatus()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    const SignaturePlaceholder p = SignaturePlaceholder::fromJson(QJsonDocument::fromJson(json).object());
    // Showing the three answers side by side also catches a status that would satisfy two of them
    // at once.
    QCOMPARE(u"%1|%2|%3"_s.arg(int(p.isPending())).arg(int(p.isSigned())).arg(int(p.isDeclined())), expected);
}

void PackDataTest::placeholderList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    // Entries that are no objects are dropped, and the rest keep their order.
    QTest::newRow("bare list keeps only objects") << 200 << R"([{"id":"a"},3,"x",{"id":"b"}])"_ba << u"a,b"_s;
    // Both lists are present here, and "data" goes before "items".
    QTest::newRow("data list") << 200 << R"({"data":[{"id":"a"}],"items":[{"id":"z"}]})"_ba << u"a"_s;
    // "data" counts only when it is a list; an object there is passed over in favour of "items".
    QTest::newRow("data not a list, items is")
        << 200 << R"({"data":{"id":"a"},"items":[{"id":"i"}]})"_ba << u"i"_s;
    QTest::newRow("neither") << 200 << R"({"placeholders":[{"id":"a"}]})"_ba << u""_s;
    // Errors end as an empty list and not as an exception, so a caller cannot tell them from a
    // meeting without placeholders.
    QTest::newRow("error object") << 404 << R"({"message":"Not found"})"_ba << u""_s;
    QTest::newRow("access denied") << 403 << R"({"message":"No rights"})"_ba << u""_s;
    // The body would be a good list, but it is not read once the status is an error.
    QTest::newRow("server error") << 500 << R"([{"id":"a"}])"_ba << u""_s;
}

void PackDataTest::placeholderList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    TestOrgServer server;
    server.route("GET", u"/api/meetings/{m}/signature-placeholders"_s,
                 [status, body](const RecordedRequest&) {
                     return TestResponse::bytes(body, "application/json", status);
                 });
    auto http = testing::orgClient(server);
    SignaturePlaceholderRepository repository(http);
    QCOMPARE(placeholderIds(testing::waitTask(repository.list(u"m1"_s))), expected);
}

void PackDataTest::placeholderListQuery()
{
    TestOrgServer server;
    server.route("GET", u"/api/meetings/{m}/signature-placeholders"_s,
                 [](const RecordedRequest&) { return TestResponse::json(QJsonArray()); });
    // Turns off the client's status rules, unlike in the test above.
    SignaturePlaceholderRepository repository(testing::orgClient(server, {.statusRules = false}));
    testing::waitTask(repository.list(u"m 1/x"_s));
    // The id has to stay one path segment, with the blank as %20 and the slash as %2F. The raw
    // path is compared because a decoded one would hide a slash that splits it.
    QCOMPARE(server.lastRequest().rawPath, "/api/meetings/m%201%2Fx/signature-placeholders"_ba);
    // Without a media id the parameter is left out, not sent empty.
    QVERIFY(server.lastRequest().query.isEmpty());
    testing::waitTask(repository.list(u"m1"_s, u"media 2"_s));
    QCOMPARE(server.lastRequest().queryValue(u"mediaId"_s), u"media 2"_s);
    // Closes the connections that are already open, so the next call cannot reuse one; the fault
    // then makes that call fail too. A lost connection also ends as an empty list.
    server.dropAllConnections();
    server.setFault("*", u"/api/meetings/{m}/signature-placeholders"_s, RouteFault::dropConnection());
    QVERIFY(testing::waitTask(repository.list(u"m1"_s)).isEmpty());
}

// These tests use files and HTTP but no widgets, so a core application will do.
QTEST_GUILESS_MAIN(PackDataTest)
#include "tst_pack_data.moc"
