#include "demo_data_dir.h"
#include "demo_server.h"

#include "core/device/device_identity.h"
#include "core/network/http/http_client.h"
#include "core/network/http/status_interceptor.h"
#include "features/live/live_repository.h"
#include "org_server/test_org_server.h"
#include "session/server_status_paths.h"
#include "task_wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// The running meeting: the live card of the members' meeting list.
const QString kLive = u"c7a4e2f0-3b9d-4f18-a6e5-2d41b8c09f37"_s;
const QString kDay = u"4e9b1d72-8a5c-4f03-b6e1-9c2d7a8f5b10"_s;

} // namespace

class LiveDemoDataTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        registerServerStatusPaths();
        _demo = std::make_unique<DemoServer>(demoDataDir(), 0);
    }
    void cleanupTestCase() { _demo.reset(); }

    void theLiveCardsAreTheRunningMeetings()
    {
        QFile file(demoDataDir() + u"/meetings/my_invitations.json"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList live;
        for (const QJsonValue& m : QJsonDocument::fromJson(file.readAll())[u"meetings"_s].toArray()) {
            if (m[u"isLive"_s].toBool())
                live.append(m[u"meetingId"_s].toString());
        }
        // The one held in the media room and the audio-only meeting.
        QCOMPARE(live, (QStringList{u"inv-2026-12"_s, kLive}));
        // Re-joining reads the meeting from the path, and only in this form.
        QCOMPARE(LiveRepository::_meetingIdFromPath(u"/api/live-workspace/"_s + kLive + u"/chat"_s), kLive);
    }

    void amiraJoinsTheRunningMeeting()
    {
        LiveRepository amira = _repo(0);
        const LiveSnapshot s = testing::waitTask(amira.join(kLive, kDay));
        QCOMPARE(s.lifecycle(), LiveLifecycle::live);
        QVERIFY(s.isOrganizer && s.canHost());
        QVERIFY(!s.participantSessionId.isEmpty());
        QCOMPARE(s.sessionDayId, kDay);
        // She presents the pack on the findings page; the pack reader finds the document among the
        // meeting's.
        QVERIFY(s.iAmController());
        QCOMPARE(s.presentedDocumentId, u"pack-aud-2026-q4"_s);
        QCOMPARE(s.documentPageNumber, 5);
        QCOMPARE(s.agendaItems.size(), 3);
        QVERIFY(s.isAgendaItemClosed(s.agendaItems[0].id));
        QVERIFY(s.isCurrentAgendaItem(s.agendaItems[1].id));
        // The three members, the invited guest and three people who are no users here.
        QStringList names;
        int connected = 0;
        for (const LiveParticipant& p : s.participants) {
            names.append(p.name);
            connected += p.connected;
        }
        QVERIFY2(names.contains(u"Daniel Okafor"_s) && names.contains(u"Sofia Lindqvist"_s) &&
                     names.contains(u"Karim Nasser"_s),
                 qPrintable(names.join(u", "_s)));
        QCOMPARE(s.participants.size(), 7);
        // Sofia has not answered her invitation yet: she is invited, not in the room.
        QCOMPARE(connected, 4);
        QCOMPARE(s.chats.size(), 3);
        QVERIFY(s.chats.last().isMine);
        QCOMPARE(s.chats.first().authorName, u"Sofia Lindqvist"_s);
        QVERIFY(s.chats.first().sentAt < s.chats.last().sentAt);
        QVERIFY(!s.openLiveVote());
        const std::optional<LiveVote> closed = s.latestLiveVote();
        QVERIFY(closed && closed->approved() && closed->hasVoted);
        QCOMPARE(closed->yesCount, 2);
        QCOMPARE(closed->abstainCount, 1);
        QCOMPARE(closed->myVoteValue, u"Approve"_s);
    }

    void aVoteReachesTheOtherMembers()
    {
        LiveRepository amira = _repo(0);
        LiveRepository daniel = _repo(1);
        testing::waitTask(amira.join(kLive, kDay));
        const LiveSnapshot danielSees = testing::waitTask(daniel.join(kLive, kDay));
        QVERIFY(!danielSees.canHost());
        QCOMPARE(danielSees.lifecycle(), LiveLifecycle::live);
        QVERIFY(!danielSees.chats.last().isMine);

        testing::waitTask(amira.launchLiveVote(kLive, u"ApproveRejectAbstain"_s, u"Majority"_s, 0.5, false,
                                               u"Adopt the control remediation plan"_s));
        const std::optional<LiveVote> open = testing::waitTask(daniel.snapshot(kLive, kDay)).openLiveVote();
        QVERIFY(open && open->canVote && !open->hasVoted);
        testing::waitTask(daniel.submitLiveVote(kLive, open->id, u"Reject"_s, u"Needs a timeline"_s));
        testing::waitTask(amira.submitLiveVote(kLive, open->id, u"Approve"_s));
        testing::waitTask(amira.closeLiveVote(kLive, open->id));
        const LiveVote result = *testing::waitTask(daniel.snapshot(kLive, kDay)).latestLiveVote();
        QVERIFY(result.isClosed());
        QCOMPARE(result.myVoteValue, u"Reject"_s);
        QCOMPARE(result.yesCount + result.noCount, 2);

        testing::waitTask(daniel.postChat(kLive, u"Thanks, all."_s));
        // The seeded lines are dated at fixed times of today: the new line is found by its text, not its
        // place.
        const auto chats = testing::waitTask(amira.snapshot(kLive, kDay)).chats;
        const auto posted = std::find_if(chats.begin(), chats.end(),
                                         [](const auto& c) { return c.text == u"Thanks, all."_s; });
        QVERIFY(posted != chats.end());
        QCOMPARE(posted->authorName, u"Daniel Okafor"_s);
    }

    // A whiteboard added to the running meeting becomes a page of its pack: the agenda map lists it
    // under its item, on a page after the pack's last, and the pack has that page.
    void aWhiteboardJoinsThePack()
    {
        const std::shared_ptr<HttpClient> http = _http(0);
        const QString map = u"/api/live-workspace/"_s + kLive + u"/agenda-navigation-map"_s;
        const QJsonArray before = testing::waitTask(http->get(map)).data[u"navigation"_s].toArray();
        QVERIFY(before.size() >= 2);
        int lastPage = 0;
        for (const QJsonValue& item : before) {
            lastPage = std::max(lastPage, item[u"agendaStartPageNumber"_s].toInt());
            for (const QJsonValue& file : item[u"attachments"_s].toArray())
                lastPage = std::max(lastPage, file[u"startPageNumber"_s].toInt());
        }
        const qsizetype filesBefore = before.at(1)[u"attachments"_s].toArray().size();

        testing::waitTask(_repo(0).createAgendaWhiteboard(kLive, 1, u"Remediation sketch"_s));
        const QJsonArray after = testing::waitTask(http->get(map)).data[u"navigation"_s].toArray();
        const QJsonArray files = after.at(1)[u"attachments"_s].toArray();
        QCOMPARE(files.size(), filesBefore + 1);
        QCOMPARE(files.last()[u"fileName"_s].toString(), u"Remediation sketch"_s);
        const int page = files.last()[u"startPageNumber"_s].toInt();
        QVERIFY2(page > lastPage, qPrintable(QString::number(page)));
        QCOMPARE(after.at(0), before.at(0));

        HttpRequestOptions asBytes;
        asBytes.responseType = ResponseType::bytes;
        const QByteArray pdf =
            testing::waitTask(
                http->get(u"/api/meetings/"_s + kLive + u"/pack/review-pdf"_s, QueryParameters(), asBytes))
                .bytes;
        QVERIFY2(pdf.contains("/Count " + QByteArray::number(page) + " "), pdf.left(2000).constData());
    }

    // Amira's December board meeting has not started: she organises it, and nobody is in the room yet.
    void theBoardMeetingWaitsForItsOrganiser()
    {
        const LiveSnapshot board = testing::waitTask(_repo(0).snapshot(u"brd-2026-12"_s));
        QVERIFY(!board.hasPresentedDocument());
        QVERIFY(!board.isStarted() && !board.isEnded());
        QVERIFY(board.isOrganizer);
        for (const LiveParticipant& p : board.participants)
            QVERIFY(!p.connected);
    }

private:
    std::shared_ptr<HttpClient> _http(int user)
    {
        HttpClientOptions options;
        options.baseUrl = _demo->server().baseUrl();
        options.headers.append({"Authorization", "Bearer " + _demo->users().at(user).token.toUtf8()});
        auto http = HttpClient::create(options);
        http->addInterceptor(std::make_shared<StatusInterceptor>([] {}));
        return http;
    }
    LiveRepository _repo(int user)
    {
        return LiveRepository(_http(user), std::make_shared<DeviceIdentity>(nullptr));
    }

    std::unique_ptr<DemoServer> _demo;
};

QTEST_MAIN(LiveDemoDataTest)
#include "tst_live_demo_data.moc"
