/*
 * Reads transcripts and minutes from a demo server through MeetingRecordsRepository, to prove that
 * the demo data holds the cases the screens must show. One server, signed-in client and repository
 * are built in initTestCase and shared by the tests, which only read. Successful reads are checked
 * by content, while expected failures go through failureOf, which turns the thrown exception into
 * a Failure value.
 */
#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/network/http/http_client.h"
#include "features/live/meeting_records_repository.h"
#include "features/meetings/meetings_repository.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// The failure of a task, told apart as the screens do.
template <class T> MeetingRecordsRepository::Failure failureOf(QCoro::Task<T> task)
{
    // The exception is classified inside the handler because std::current_exception is null once
    // it has been left.
    try {
        testing::waitTask(std::move(task));
    } catch (...) {
        return MeetingRecordsRepository::classify(std::current_exception());
    }
    // qFatal ends the whole run, so an unexpected success cannot pass for a Failure, and no return
    // value is needed here.
    qFatal("the request succeeded");
}

} // namespace

class MeetingRecordsDemoDataTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The server comes first: the client options need its base URL and the token of its first
        // user.
        _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        options.headers.append({"Authorization", "Bearer " + _demo->users().first().token.toUtf8()});
        _http = HttpClient::create(options);
        _records = std::make_unique<MeetingRecordsRepository>(_http);
    }
    void cleanupTestCase()
    {
        // Teardown runs against the order of creation, so the server goes last, after its users.
        _records.reset();
        _http.reset();
        _demo.reset();
    }

    void feedListsTheMeetingsWithRecords();
    void theMergedTranscriptIsALongBilingualMeeting();
    void otherTranscriptsShowEachCase();
    void minutesComeInBothLanguages();

private:
    std::unique_ptr<DemoServer> _demo;
    std::shared_ptr<HttpClient> _http;
    std::unique_ptr<MeetingRecordsRepository> _records;
};

void MeetingRecordsDemoDataTest::feedListsTheMeetingsWithRecords()
{
    MeetingsRepository meetings(_http);
    QSet<QString> ended;
    // Only completed meetings are collected, and the check below is a subset test: further ended
    // meetings do no harm, a missing one fails.
    for (const MeetingInvitation& m : testing::waitTask(meetings.myInvitations()).meetings) {
        if (m.status() == MeetingLifecycleStatus::completed)
            ended.insert(m.meetingId);
    }
    // The feed lists the meetings whose records show each case.
    QVERIFY(ended.contains(
        QSet<QString>{u"rem-2026-11"_s, u"brd-2026-10"_s, u"nom-2026-10"_s, u"aud-2026-q3"_s}));
}

void MeetingRecordsDemoDataTest::theMergedTranscriptIsALongBilingualMeeting()
{
    const MeetingTranscript t = testing::waitTask(_records->transcript(u"rem-2026-11"_s));
    QVERIFY(t.merged);
    QCOMPARE(t.speakers.size(), 3);
    // A failed QVERIFY leaves the test, so last() further down never meets an empty list.
    QVERIFY(t.segments.size() >= 190);
    QSet<QString> speakers;
    bool arabic = false;
    for (const TranscriptSegment& s : t.segments) {
        speakers.insert(s.speaker);
        arabic |= s.text.contains(u'ا');
    }
    // Equality works both ways: every listed speaker has a segment, and no segment names an
    // unlisted one.
    QCOMPARE(speakers, QSet<QString>(t.speakers.cbegin(), t.speakers.cend()));
    QVERIFY(arabic);
    // The limit is 3,600,000 ms, so the last segment must start more than an hour in.
    QVERIFY(t.segments.last().startMs > 60 * 60 * 1000);
    // One speaker holds the floor for a long turn.
    qsizetype longest = 0;
    for (const TranscriptTurn& turn : transcriptTurns(t.segments))
        longest = std::max(longest, turn.text.size());
    QVERIFY(longest > 500);
}

void MeetingRecordsDemoDataTest::otherTranscriptsShowEachCase()
{
    const MeetingTranscript single = testing::waitTask(_records->transcript(u"brd-2026-10"_s));
    QVERIFY(!single.merged);
    QVERIFY(!single.segments.isEmpty());
    // An empty transcript is a successful read with no segments, unlike the two failures below.
    QVERIFY(testing::waitTask(_records->transcript(u"aud-2026-q3"_s)).segments.isEmpty());
    QCOMPARE(failureOf(_records->transcript(u"nom-2026-10"_s)), MeetingRecordsRepository::Failure::denied);
    QCOMPARE(failureOf(_records->transcript(u"brd-2026-12"_s)), MeetingRecordsRepository::Failure::refused);
}

void MeetingRecordsDemoDataTest::minutesComeInBothLanguages()
{
    for (const QString& id : {u"rem-2026-11"_s, u"brd-2026-10"_s}) {
        const QByteArray english = testing::waitTask(_records->minutesDocument(id, u"en"_s));
        const QByteArray arabic = testing::waitTask(_records->minutesDocument(id, u"ar"_s));
        QVERIFY(english.startsWith("%PDF"));
        QVERIFY(arabic.startsWith("%PDF"));
        // Differing bytes show that the language argument changes the document, not that the text
        // is translated.
        QVERIFY(english != arabic);
    }
    // This meeting's transcript can be read, though empty, while its minutes are refused;
    // nom-2026-10 is denied for both.
    QCOMPARE(failureOf(_records->minutesDocument(u"aud-2026-q3"_s, u"en"_s)),
             MeetingRecordsRepository::Failure::refused);
    QCOMPARE(failureOf(_records->minutesDocument(u"nom-2026-10"_s, u"ar"_s)),
             MeetingRecordsRepository::Failure::denied);
}

QTEST_GUILESS_MAIN(MeetingRecordsDemoDataTest)
#include "tst_meeting_records_demo_data.moc"
