/*
 * Puts MeetingAudioRecorder through whole recordings against a local test server, a test
 * microphone that writes files, and a clock that moves when a test moves it. init() builds those
 * parts afresh for a test, recorder() joins them into a recorder, and the test then starts,
 * rotates and stops it. Results are read from four places: the uploads the routes accepted, the
 * files left in the temporary directory, the microphone's list of starts, and the "[record]" lines
 * of the diagnostic log. Uploads after a rotation finish on the event loop, so tests poll for them
 * with QTRY macros, while stopAndUpload() is waited for directly.
 */
#include "core/diag/diag_log.h"
#include "core/util/async.h"
#include "core/util/clock.h"
#include "features/recording/meeting_audio_recorder.h"
#include "file_audio_recorder.h"
#include "org_server/ai_recording_routes.h"
#include "org_server/test_org_server.h"
#include "task_wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace quorvel {

namespace {

const QString kToken = u"rec-token"_s;
// The space is deliberate input for path encoding: "m 7" has to reach the server as "m%207".
const QString kMeeting = u"m 7"_s;
const QString kTracks = u"/api/meetings/{id}/ai-recording-tracks"_s;

// True when a single log line holds the tag, the event and the detail together. The event is
// matched with a space before it, so "start" does not match "segment.start.FAIL". It is still a
// prefix match: "upload" also fits "upload.skip", and the detail has to tell them apart.
bool logged(const QString& event, const QString& detailPart = {})
{
    for (const QString& line : DiagLog::instance().lines()) {
        if (line.contains("[record]"_L1) && line.contains(u' ' + event) && line.contains(detailPart))
            return true;
    }
    return false;
}

} // namespace

class TstMeetingAudioRecorder : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestOrgServer> _server;
    // Not owned here; init() points it at the routes of the new server, so it must not be used
    // once cleanup() has reset that server.
    AiRecordingRoutes* _routes = nullptr;
    std::unique_ptr<QTemporaryDir> _dir;
    // The recorder gets this as a raw pointer, so the clock has to outlive it. Tests keep their
    // recorder in a local variable, which is gone before init() replaces the clock.
    std::unique_ptr<ManualClock> _clock;
    std::shared_ptr<testing::FileAudioRecorder> _microphone;

    // The token is captured by value, so the callback does not refer to a parameter of this
    // function after it has returned. An empty token gives a recorder that cannot sign in, as
    // noSessionOrToken() needs.
    std::unique_ptr<MeetingAudioRecorder> recorder(const QString& token = kToken,
                                                   const QString& speaker = u"Dana Reyes"_s)
    {
        MeetingAudioRecorder::Platform platform{_microphone, _clock.get(), _dir->path()};
        return std::make_unique<MeetingAudioRecorder>(
            u"ar"_s, kMeeting, _server->baseUrl().toString(), speaker,
            [token]() -> QCoro::Task<QString> { co_return token; }, platform);
    }

    // A rotation ahead of the timer, a second later: every chunk has a file of its own.
    void rotateNow(MeetingAudioRecorder& r)
    {
        // File names carry the clock's milliseconds and this clock stands still by itself. Without
        // the step, the next chunk would get the name of the chunk just closed.
        _clock->advance(std::chrono::seconds(1));
        // This waits for the rotation, not for the upload it sets off; callers poll for the
        // upload's effects.
        testing::waitTask(r._rotate());
    }

    // Chunks are deleted once uploaded, so after a stop this lists the ones that were kept. During
    // a recording it also includes the chunk being written.
    QStringList chunksOnDisk() const
    {
        return QDir(_dir->path()).entryList({u"meetingrec_*"_s}, QDir::Files);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files, requests or clock of the one before.
    void init()
    {
        _server = std::make_unique<TestOrgServer>();
        _server->setAcceptedTokens({kToken});
        _routes = &AiRecordingRoutes::install(*_server);
        _dir = std::make_unique<QTemporaryDir>();
        // The 250 ms show that fractions of a second survive into recordedStartUtc.
        _clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7, 250), Qt::UTC));
        _microphone = std::make_shared<testing::FileAudioRecorder>();
        // The log is one instance for the whole process; lines of an earlier test would otherwise
        // satisfy logged().
        DiagLog::instance().clear();
    }

    // Qt Test also calls this after a failed test. Resetting the QTemporaryDir removes the
    // directory with the chunks still in it.
    void cleanup()
    {
        _server.reset();
        _dir.reset();
    }

    // Rows pin which characters survive: ASCII letters, digits, hyphen and underscore stay, the
    // rest is dropped without a replacement. "José Ñúñez" loses é, the space and Ñúñ, which leaves
    // "Jos" + "ez" = "Josez". If nothing is left, the name falls back to "speaker", and dropping
    // dots and slashes keeps a speaker name from naming another directory.
    void fileName_data()
    {
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces and dots")
            << u"Dr. Dana Reyes-Ortiz_2"_s << u"meetingrec_DrDanaReyes-Ortiz_2_1700000000123.m4a"_s;
        QTest::newRow("letters outside A to Z") << u"José Ñúñez"_s << u"meetingrec_Josez_1700000000123.m4a"_s;
        QTest::newRow("nothing left") << u"سارة . !"_s << u"meetingrec_speaker_1700000000123.m4a"_s;
        QTest::newRow("empty") << QString() << u"meetingrec_speaker_1700000000123.m4a"_s;
        QTest::newRow("path characters")
            << u"../../etc/passwd"_s << u"meetingrec_etcpasswd_1700000000123.m4a"_s;
    }

    void fileName()
    {
        QFETCH(QString, speaker);
        QFETCH(QString, name);
        QCOMPARE(MeetingAudioRecorder::chunkFileName(speaker, 1700000000123), name);
    }

    // One chunk from start to upload: the settings, the file, the four query values, the session.
    void recordsAndUploadsAChunk()
    {
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        QVERIFY(r->active());
        QCOMPARE(_microphone->starts.size(), 1);
        const testing::FileAudioRecorder::Start started = _microphone->starts.first();
        QCOMPARE(started.bitRate, 128000);
        QCOMPARE(started.sampleRate, 16000);
        QCOMPARE(started.channels, 1);
        // The clock has not moved since start(), so now() is still the start time: 14:05:07.250
        // UTC on 9 March 2026 gives 1773065107250 in the name.
        QCOMPARE(started.path, _dir->path() + u"/meetingrec_DanaReyes_"_s +
                                   QString::number(_clock->now().toMSecsSinceEpoch()) + u".m4a"_s);
        // Meeting audio is its owner's alone from the first byte.
        QCOMPARE(QFileInfo(started.path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
        QVERIFY(logged(u"start"_s, u"speaker=Dana Reyes server="_s + _server->baseUrl().toString() +
                                       u" lang=ar chunk=300s"_s));

        // Moving on before the stop separates the two times: recordedStartUtc must stay at
        // 14:05:07.250 and not become 14:05:49.250.
        _clock->advance(42s);
        testing::waitTask(r->stopAndUpload());
        QVERIFY(!r->active());
        QCOMPARE(_routes->uploads().size(), 1);
        const AiRecordingRoutes::Upload upload = _routes->uploads().first();
        QCOMPARE(upload.meetingId, kMeeting);
        QCOMPARE(upload.fileName, QFileInfo(started.path).fileName());
        QCOMPARE(upload.bytes, QByteArray(_microphone->bytes, 'a'));
        QCOMPARE(upload.query.queryItemValue(u"language"_s), u"ar"_s);
        QCOMPARE(upload.query.queryItemValue(u"sessionId"_s), u"rec-1"_s);
        QCOMPARE(upload.query.queryItemValue(u"speakerName"_s, QUrl::FullyDecoded), u"Dana Reyes"_s);
        QCOMPARE(upload.query.queryItemValue(u"recordedStartUtc"_s, QUrl::FullyDecoded),
                 u"2026-03-09T14:05:07.250Z"_s);
        const RecordedRequest sent = _server->lastRequest("POST", kTracks);
        QCOMPARE(sent.rawPath, QByteArray("/api/meetings/m%207/ai-recording-tracks"));
        // In the encoded query the space has to be "%20"; the decoded comparison above would not
        // show how it was sent.
        QVERIFY(sent.query.toString(QUrl::FullyEncoded).contains("speakerName=Dana%20Reyes"_L1));
        QCOMPARE(sent.bearerToken(), kToken);
        // Only the recorder's own header: nothing of the shared client's device or user headers.
        for (const auto& [name, value] : sent.headers)
            QVERIFY2(!name.toLower().startsWith("x-"), name.constData());
        // 4000 is the byte count the test microphone writes when a test does not set another.
        QVERIFY(logged(u"saved"_s, u"file="_s + started.path + u" bytes=4000"_s));
        QVERIFY(logged(u"upload"_s, u"session=rec-1 -> HTTP 201"_s));
        // Sent, so no longer kept here.
        QVERIFY(chunksOnDisk().isEmpty());
    }

    // The two rows sit on either side of the limit, so a change from "less than 1200" to "at most
    // 1200" would fail the second.
    void uploadFloor_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("1199 bytes stay") << 1199 << false;
        QTest::newRow("1200 bytes go") << 1200 << true;
    }

    void uploadFloor()
    {
        QFETCH(int, bytes);
        QFETCH(bool, uploaded);
        _microphone->bytes = bytes;
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        testing::waitTask(r->stopAndUpload());
        QCOMPARE(_routes->uploads().size(), uploaded ? 1 : 0);
        QCOMPARE(chunksOnDisk().size(), uploaded ? 0 : 1);
        // Compared as a bool, so the skip line is required for the small chunk and forbidden for
        // the one that goes up.
        QCOMPARE(logged(u"upload.skip"_s, u"chunk too small — mic likely held by the call; kept locally"_s),
                 !uploaded);
    }

    // The active session fails, creating one works: that id serves every later chunk.
    void sessionCreatedOnceAndReused()
    {
        // Set without times(), the fault stays on, so a second lookup would fail as well; the
        // request count below shows that there is none.
        _server->setFault("GET", u"/api/meetings/{id}/ai-recording-sessions/active"_s,
                          RouteFault::withStatus(500));
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        rotateNow(*r);
        // Waiting here completes the first upload before the second begins, so the second finds
        // the session id already known.
        QTRY_COMPARE(_routes->uploads().size(), 1);
        testing::waitTask(r->stopAndUpload());
        QCOMPARE(_routes->uploads().size(), 2);
        QCOMPARE(_routes->sessionsCreated(), 1);
        QCOMPARE(_server->requests("GET", u"/api/meetings/{id}/ai-recording-sessions/active"_s).size(), 1);
        QCOMPARE(r->sessionId(), u"rec-1"_s);
        for (const AiRecordingRoutes::Upload& upload : _routes->uploads())
            QCOMPARE(upload.query.queryItemValue(u"sessionId"_s), u"rec-1"_s);
        QVERIFY(logged(u"session.active"_s, u"500"_s));
    }

    void noSessionOrToken()
    {
        // Only the organiser may open a session; the chunk stays.
        _server->setFault("POST", u"/api/meetings/{id}/ai-recording-sessions"_s, RouteFault::withStatus(403));
        {
            const std::unique_ptr<MeetingAudioRecorder> r = recorder();
            QVERIFY(testing::waitTask(r->start()));
            testing::waitTask(r->stopAndUpload());
            QVERIFY(logged(u"session.create"_s, u"(only the organiser can open a session)"_s));
            QVERIFY(logged(u"upload.skip"_s, u"no recording session; kept locally"_s));
            QCOMPARE(chunksOnDisk().size(), 1);
        }
        // Both recorders use the same speaker and directory. Without this second their files would
        // share a name and the count of 2 below could not be reached.
        _clock->advance(1s);
        {
            // The 403 on session creation is still in force, so the different log line proves that
            // the missing token is what ended this upload.
            const std::unique_ptr<MeetingAudioRecorder> r = recorder(QString());
            QVERIFY(testing::waitTask(r->start()));
            testing::waitTask(r->stopAndUpload());
            QVERIFY(logged(u"upload.skip"_s, u"no token or server url; kept locally"_s));
            QCOMPARE(chunksOnDisk().size(), 2);
        }
        QVERIFY(_routes->uploads().isEmpty());
    }

    // A chunk the server refused is kept and sent again at the next rotation, then deleted.
    void failedUploadRetried()
    {
        // times(1) limits the refusal to one request; the same chunk is accepted when it is sent
        // again.
        _server->setFault("POST", kTracks, RouteFault::withStatus(500).times(1));
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        const QString first = _microphone->starts.first().path;
        rotateNow(*r);
        // The failure has to be recorded before the clock moves, or the next rotation would find
        // no kept chunk to retry.
        QTRY_VERIFY(logged(u"upload.FAIL"_s, u" (kept locally at "_s + first + u')'));
        QCOMPARE(r->keptChunks(), QStringList{first});
        QVERIFY(QFile::exists(first));
        // The recorder's own timer rotates here. Two uploads follow: the retry of chunk 1 and the
        // newly closed chunk 2. Chunk 3 goes up with the stop, which makes three.
        _clock->advance(300s);
        QTRY_COMPARE(_routes->uploads().size(), 2);
        QVERIFY(logged(u"upload.retry"_s, u"file="_s + first));
        QVERIFY(!QFile::exists(first));
        QVERIFY(r->keptChunks().isEmpty());
        testing::waitTask(r->stopAndUpload());
        QCOMPARE(_routes->uploads().size(), 3);
        QVERIFY(chunksOnDisk().isEmpty());
    }

    // A server that keeps refusing gets three tries of a chunk; the file stays.
    void retriesAreBounded()
    {
        _server->setFault("POST", kTracks, RouteFault::withStatus(500));
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        const QString first = _microphone->starts.first().path;
        // The first rotation makes the first try, the next two use up the retries. The fourth
        // rotation and the stop are further chances that must not produce a fourth try.
        for (int i = 0; i < 4; ++i) {
            rotateNow(*r);
            // Runs the event loop so that this round's uploads are refused before the next
            // rotation starts.
            QTest::qWait(100);
        }
        testing::waitTask(r->stopAndUpload());
        // Giving up takes the chunk off the retry list but leaves its file on disk, as the last
        // check confirms.
        QTRY_VERIFY(!r->keptChunks().contains(first));
        int tries = 0;
        // The later chunks are refused too, so requests are counted by file name. value(0) yields
        // an empty part for a request without parts, which does not match.
        for (const RecordedRequest& request : _server->requests("POST", kTracks))
            tries += request.parts.value(0).fileName == QFileInfo(first).fileName() ? 1 : 0;
        QCOMPARE(tries, 3);
        QVERIFY(QFile::exists(first));
    }

    // Every 300 s the chunk rotates: chunk 1 goes up while chunk 2 records.
    void rotationUploadsWhileRecording()
    {
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        _clock->advance(299s);
        // Gives a rotation that came too early the time to show itself; 299 s must not be enough,
        // 300 s must.
        QTest::qWait(50);
        QCOMPARE(_microphone->starts.size(), 1);
        _clock->advance(1s);
        QTRY_COMPARE(_routes->uploads().size(), 1);
        QCOMPARE(r->chunkCount(), 1);
        QVERIFY(_microphone->recording());
        QCOMPARE(_microphone->starts.size(), 2);
        QCOMPARE(_routes->uploads().first().fileName, QFileInfo(_microphone->starts.first().path).fileName());
        QCOMPARE(_routes->uploads().first().query.queryItemValue(u"recordedStartUtc"_s, QUrl::FullyDecoded),
                 u"2026-03-09T14:05:07.250Z"_s);
        QVERIFY(logged(u"rotate"_s, u"chunk #1 closed; uploading"_s));
        QVERIFY(r->active());
        testing::waitTask(r->stopAndUpload());
        QCOMPARE(_routes->uploads().size(), 2);
        // The second chunk's start is the moment of the rotation: 14:05:07.250 plus 300 s.
        QCOMPARE(_routes->uploads().last().query.queryItemValue(u"recordedStartUtc"_s, QUrl::FullyDecoded),
                 u"2026-03-09T14:10:07.250Z"_s);
    }

    // A stop that arrives while a rotation is closing its chunk waits for it; no chunk records after.
    void stopDuringRotation()
    {
        const std::unique_ptr<MeetingAudioRecorder> r = recorder();
        QVERIFY(testing::waitTask(r->start()));
        // Holds the microphone's stop open, which freezes the rotation halfway through closing its
        // chunk. The copy given to the microphone and this one have to share their state for
        // resolve() to release it.
        const Deferred<void> gate;
        _microphone->stopGate = gate;
        bool rotated = false;
        bool stopped = false;
        // The lambda captures nothing and takes pointers as parameters. Parameters are copied into
        // the coroutine's frame, whereas captures would live in the temporary lambda object and be
        // gone when the coroutine resumes.
        spawn([](MeetingAudioRecorder* r, bool* done) -> QCoro::Task<> {
            co_await r->_rotate();
            *done = true;
        }(r.get(), &rotated));
        spawn([](MeetingAudioRecorder* r, bool* done) -> QCoro::Task<> {
            co_await r->stopAndUpload();
            *done = true;
        }(r.get(), &stopped));
        QTest::qWait(50);
        QVERIFY(!stopped);
        // Cleared before the release, so that a further stop of the microphone would not be sent
        // to this gate.
        _microphone->stopGate.reset();
        gate.resolve();
        QTRY_VERIFY(rotated && stopped);
        // One start in total: the rotation, once released, saw the pending stop and opened no new
        // chunk.
        QCOMPARE(_microphone->starts.size(), 1);
        QVERIFY(!_microphone->recording());
        QVERIFY(!r->active());
        QTRY_COMPARE(_routes->uploads().size(), 1);
        // Two full rotation periods, to show that the timer ended with the recording.
        _clock->advance(600s);
        QTest::qWait(50);
        QCOMPARE(_microphone->starts.size(), 1);
    }

    // The blocks build a recorder each but share one microphone, server and log, so a block has to
    // undo or reset the microphone settings that the next one depends on.
    void startAndStopEdges()
    {
        // Never started: the stop does nothing.
        {
            const std::unique_ptr<MeetingAudioRecorder> r = recorder();
            testing::waitTask(r->stopAndUpload());
            QCOMPARE(_microphone->stops, 0);
            QVERIFY(_server->requests().isEmpty());
            QVERIFY(DiagLog::instance().lines().filter("[record]"_L1).isEmpty());
        }
        // No microphone permission.
        {
            _microphone->permission = false;
            const std::unique_ptr<MeetingAudioRecorder> r = recorder();
            QVERIFY(!testing::waitTask(r->start()));
            QVERIFY(logged(u"skip"_s, u"no microphone permission"_s));
            _microphone->permission = true;
        }
        // The first chunk does not start.
        {
            // The number of starts that succeed before one fails: 0 fails the first chunk, 1 lets
            // the first chunk record and fails the second.
            _microphone->failStartAfter = 0;
            const std::unique_ptr<MeetingAudioRecorder> r = recorder();
            QVERIFY(!testing::waitTask(r->start()));
            QVERIFY(!r->active());
            QVERIFY(logged(u"segment.start.FAIL"_s, u"the microphone is busy"_s));
        }
        // A later chunk does not start: the recording ends, the closed chunk still goes up.
        {
            _microphone->failStartAfter = 1;
            // Emptied so that the final count covers this block alone. A failed start is not
            // listed, hence 1 and not 2 after the rotation.
            _microphone->starts.clear();
            const std::unique_ptr<MeetingAudioRecorder> r = recorder();
            QVERIFY(testing::waitTask(r->start()));
            rotateNow(*r);
            QVERIFY(!r->active());
            QTRY_COMPARE(_routes->uploads().size(), 1);
            _clock->advance(300s);
            QTest::qWait(50);
            QCOMPARE(_microphone->starts.size(), 1);
        }
    }
};

} // namespace quorvel

// No widgets are involved, so a QCoreApplication is enough; its event loop drives the network and
// the coroutines.
QTEST_GUILESS_MAIN(quorvel::TstMeetingAudioRecorder)
#include "tst_meeting_audio_recorder.moc"
