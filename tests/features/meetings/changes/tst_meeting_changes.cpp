/*
 * Checks how computeMeetingChanges() compares the server's pack and attachment versions with those
 * remembered on the device. Each data row writes a stored state in a short text form, sets the
 * server's two answers, runs the comparison once and then reads the store back into the same text
 * form. Comparing the store afterwards matters as much as the result, because only a successful
 * first open may write a baseline, and later runs must leave it alone.
 */
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "core/platform/preference_store.h"
#include "features/meetings/meeting_changes.h"
#include "features/meetings/meetings_repository.h"
#include "features/reviewpack/pack_version_store.h"
#include "org_server/test_org_server.h"
#include "support/org_client.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

const QString kId = u"brd-12"_s;
const QString kVersionPath = u"/MeetingManagement/DeliveryStatus/brd-12/Version"_s;
const QString kAttachmentsPath = u"/MeetingManagement/api/meetings/brd-12/attachment-versions"_s;

// How the server answers the two version requests.
constexpr int kStopped = -2; // no server at all
// Both values lie below -1, which is what the result reports as serverVersion after a failure, so
// neither can be confused with a real version or with that result.
constexpr int kFails = -3;   // status 500

// "a=1,b=2" from a map, and back.
QString mapText(const QMap<QString, qint64>& map)
{
    // QMap iterates in key order, so the text is always sorted by id and can be compared directly
    // with the expected one.
    QStringList out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.append(u"%1=%2"_s.arg(it.key()).arg(it.value()));
    return out.join(u',');
}

QMap<QString, qint64> textMap(const QString& text)
{
    QMap<QString, qint64> out;
    // Skipping empty parts turns an empty text into an empty map. Values may be negative: "n=-1"
    // gives -1 for n.
    for (const QString& pair : text.split(u',', Qt::SkipEmptyParts))
        out.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1).toLongLong());
    return out;
}

// "a:1:7,b:2:3" (id, current version, then the upload day of December) as the server's rows.
QJsonArray rows(const QString& text)
{
    QJsonArray out;
    for (const QString& row : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u':');
        out.append(QJsonObject{{u"mediaId"_s, f[0]},
                               {u"fileName"_s, f[0] + u".pdf"_s},
                               {u"currentVersion"_s, f[1].toInt()},
                               {u"currentUploadedOn"_s, u"2026-12-%1T10:00:00Z"_s.arg(f.value(2, u"01"_s))}});
    }
    return out;
}

QString changesText(const QList<MeetingAttachmentChange>& list)
{
    QStringList out;
    for (const MeetingAttachmentChange& c : list)
        out.append(
            u"%1:%2:%3"_s.arg(c.mediaId, c.kind == MeetingChangeKind::added ? u"added"_s : u"updated"_s)
                .arg(c.version));
    return out.join(u',');
}

} // namespace

// The comparison of the server's versions with what this device remembers: the first-open baseline,
// the pack rule, the attachment rules and the failures that report nothing.
class MeetingChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void compare_data();
    void compare();
};

void MeetingChangesTest::compare_data()
{
    QTest::addColumn<QString>("stored");      // "first" or "cached/acked/seen map"
    QTest::addColumn<int>("server");          // the pack version, kFails or kStopped
    QTest::addColumn<QString>("attachments"); // rows, or "500"
    QTest::addColumn<bool>("packChanged");
    QTest::addColumn<qint64>("cachedVersion");
    QTest::addColumn<qint64>("serverVersion");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("storedAfter"); // "first" or "cached/acked/seen map"

    // Version 3 and both attachments are stored, yet the result reports 0 for both versions, so a
    // meeting opened for the first time never looks changed.
    QTest::newRow("first open: baseline, nothing reported")
        << u"first"_s << 3 << u"a:1,b:2"_s << false << qint64(0) << qint64(0) << QString()
        << u"3/0/a=1,b=2"_s;
    // A stored 0 still ends the first open: the state afterwards is "0/0/a=1", not "first".
    QTest::newRow("first open, server at 0: only the attachments")
        << u"first"_s << 0 << u"a:1"_s << false << qint64(0) << qint64(0) << QString() << u"0/0/a=1"_s;
    QTest::newRow("first open, a later row of the same id wins")
        << u"first"_s << 2 << u"a:1,a:4"_s << false << qint64(0) << qint64(0) << QString() << u"2/0/a=4"_s;
    // The attachment list does arrive here, but half a baseline is not stored. The meeting stays
    // at first open.
    QTest::newRow("first open, version request fails: no baseline")
        << u"first"_s << kFails << u"a:1"_s << false << qint64(0) << qint64(0) << QString() << u"first"_s;
    QTest::newRow("first open, server stopped: no baseline")
        << u"first"_s << kStopped << QString() << false << qint64(0) << qint64(0) << QString() << u"first"_s;
    // 4 is above both 3 and 0, so the pack has changed. The stored state stays at 3/0, as
    // comparing does not acknowledge anything.
    QTest::newRow("pack newer than applied and acknowledged")
        << u"3/0/"_s << 4 << QString() << true << qint64(3) << qint64(4) << QString() << u"3/0/"_s;
    // 4 is above the cached 3 but not above the acknowledged 4, so the same server version is no
    // longer reported.
    QTest::newRow("acknowledged in the reader")
        << u"3/4/"_s << 4 << QString() << false << qint64(3) << qint64(4) << QString() << u"3/4/"_s;
    // With 0 cached there is no applied pack to be out of date, so even version 9 is not a change,
    // though it is still returned.
    QTest::newRow("applied 0: never a pack change")
        << u"0/0/a=1"_s << 9 << u"a:1"_s << false << qint64(0) << qint64(9) << QString() << u"0/0/a=1"_s;
    QTest::newRow("server not newer")
        << u"5/0/"_s << 5 << QString() << false << qint64(5) << qint64(5) << QString() << u"5/0/"_s;
    QTest::newRow("version request fails: -1, no change")
        << u"3/0/"_s << kFails << QString() << false << qint64(3) << qint64(-1) << QString() << u"3/0/"_s;
    QTest::newRow("server stopped: nothing reported") << u"3/0/a=1"_s << kStopped << QString() << false
                                                      << qint64(3) << qint64(-1) << QString() << u"3/0/a=1"_s;
    // Only b, c and new are reported. b went from 2 to 3; c was seen at 0, which counts as not
    // seen, so it is added and not updated. g has left the server, zero is still at 0, and n was
    // stored as -1; none of these is a change.
    QTest::newRow("attachments: added, updated, same, gone, seen 0 now 1, absent at 0, negative")
        << u"2/0/a=1,b=2,c=0,g=5,n=-1"_s << 2 << u"a:1,b:3,c:1,new:1,zero:0,n:4"_s << false << qint64(2)
        << qint64(2) << u"b:updated:3,c:added:1,new:added:1"_s << u"2/0/a=1,b=2,c=0,g=5,n=-1"_s;
    QTest::newRow("attachment list fails: only the pack")
        << u"3/0/a=1"_s << 4 << u"500"_s << true << qint64(3) << qint64(4) << QString() << u"3/0/a=1"_s;
}

void MeetingChangesTest::compare()
{
    QFETCH(QString, stored);
    QFETCH(int, server);
    QFETCH(QString, attachments);

    // A fresh folder for each row keeps one row's stored versions out of the next.
    QTemporaryDir folder;
    auto store = std::make_shared<PackVersionStore>(
        std::make_shared<PreferenceStore>(folder.filePath(u"prefs.ini"_s)));
    if (stored != "first"_L1) {
        // Empty parts are kept, so "3/0/" still gives three parts and an empty seen map. The last
        // slash is needed, since parts[2] is read without a check.
        const QStringList parts = stored.split(u'/');
        store->setCached(kId, parts[0].toLongLong());
        store->setAcknowledged(kId, parts[1].toLongLong());
        store->setSeenAttachments(kId, textMap(parts[2]));
    }

    auto org = std::make_unique<TestOrgServer>();
    if (server == kFails)
        org->setFault("GET", kVersionPath, RouteFault::withStatus(500));
    else
        org->routeJson("GET", kVersionPath, QJsonObject{{u"currentVersion"_s, server}});
    if (attachments == "500"_L1)
        org->setFault("GET", kAttachmentsPath, RouteFault::withStatus(500));
    else
        org->routeJson("GET", kAttachmentsPath, rows(attachments));
    // The client is made from the running server, so the server can only be stopped after this.
    // Its requests then find nobody answering, unlike a status 500.
    auto http = testing::orgClient(*org);
    if (server == kStopped)
        org.reset();

    const MeetingChanges changes =
        testing::waitTask(computeMeetingChanges(kId, std::make_shared<MeetingsRepository>(http), store));
    QTEST(changes.packChanged, "packChanged");
    QTEST(changes.cachedVersion, "cachedVersion");
    QTEST(changes.serverVersion, "serverVersion");
    QTEST(changesText(changes.attachments), "changes");
    QCOMPARE(changes.hasChanges(), changes.packChanged || !changes.attachments.isEmpty());
    // Each changed attachment counts as one item and the pack as one more: three attachments alone
    // give 3, a changed pack alone gives 1.
    QCOMPARE(changes.itemCount(), int(changes.attachments.size()) + (changes.packChanged ? 1 : 0));
    // Has to be read after the comparison. A store without a baseline reads as "first", the same
    // word the rows use for a store that was never written.
    const QString after = store->isFirstOpen(kId) ? u"first"_s
                                                  : u"%1/%2/%3"_s.arg(store->cached(kId))
                                                        .arg(store->acknowledged(kId))
                                                        .arg(mapText(store->seenAttachments(kId)));
    QTEST(after, "storedAfter");
    if (!changes.attachments.isEmpty()) {
        QCOMPARE(changes.attachments.first().fileName, changes.attachments.first().mediaId + u".pdf"_s);
        QVERIFY(changes.attachments.first().uploadedOn.isValid());
    }
}

QTEST_MAIN(MeetingChangesTest)
#include "tst_meeting_changes.moc"
