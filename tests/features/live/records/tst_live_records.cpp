/*
 * Feeds hand-written JSON to the live meeting records and compares what they read with expected
 * values. Snapshot checks go through snap(), which parses a literal and hands the object to
 * LiveSnapshot::fromJson, while votes and refusals are parsed straight into their own types. Table
 * tests come in pairs: a _data slot adds rows, and the slot of the same name runs once for each
 * row and fetches the columns by name. Many rows pin precedence: which key or place decides when a
 * value is missing, null, empty or of another kind. The state that outlives a check is the L10n
 * language, which chats() switches and puts back.
 */
#include "core/l10n/l10n.h"
#include "features/live/live_access_exception.h"
#include "features/live/live_snapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// A literal that is no JSON object is a mistake in the test itself, so qFatal ends the whole run
// instead of failing one row. Broken syntax ends here too, because fromJson then gives a null
// document, which is no object either. A list has to be wrapped by the caller, as refusals() does.
QJsonObject parse(const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject())
        qFatal("not a JSON object: %s", json.constData());
    return doc.object();
}

LiveSnapshot snap(const QByteArray& json)
{
    return LiveSnapshot::fromJson(parse(json));
}

// Turns the enum into text, so that a table column can be a plain QString and a mismatch prints
// words instead of numbers. A value outside the three cases gives an empty string, which matches
// no row's expected lifecycle.
QString lifecycleName(LiveLifecycle l)
{
    switch (l) {
    case LiveLifecycle::waiting:
        return u"waiting"_s;
    case LiveLifecycle::live:
        return u"live"_s;
    case LiveLifecycle::ended:
        return u"ended"_s;
    }
    return {};
}

// The enum's number is the index into the list, so the names must stand in the enum's order: a
// mode with the value 4 reads "result". QStringList::value gives an empty string for an index past
// the end, so a mode added without a name fails its comparison and does not crash.
QString modeName(VotePageMode m)
{
    static const QStringList names{u"cast"_s, u"voted"_s, u"waiting"_s, u"manage"_s, u"result"_s};
    return names.value(int(m));
}

} // namespace

// QtTest runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data is not a test: it supplies the rows for the slot named without that ending.
class LiveRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The smallest useful input: one root key. It pins the defaults of everything else, so a field
    // that gains another default shows up here first.
    void onlyAState()
    {
        const LiveSnapshot s = snap(R"({"state":"Live"})");
        // The state keeps the spelling it was sent with; the collapsed form is the one in lower
        // case.
        QCOMPARE(s.state, u"Live"_s);
        QCOMPARE(s._collapsedState(), u"live"_s);
        QVERIFY(s.isStarted());
        QCOMPARE(lifecycleName(s.lifecycle()), u"live"_s);
        QVERIFY(s.participants.isEmpty() && s.agendaItems.isEmpty() && s.chats.isEmpty() &&
                s.votes.isEmpty());
        QVERIFY(s.myDevices.isEmpty() && s.agendaStates.isEmpty());
        // Pages count from 1, so a snapshot that names no page stands on the first one and not on
        // 0.
        QCOMPARE(s.documentPageNumber, 1);
        QCOMPARE(s.annotationsSignature, QString());
        // Without votes both lookups give an empty optional, so a caller has to test them before
        // reading an id.
        QVERIFY(!s.openLiveVote() && !s.latestLiveVote());
    }

    // Collapsing drops letter case, blanks, hyphens and underscores, so "In-Progress" and "
    // in_progress " both become "inprogress". The lifecycle and the started flag have separate
    // columns because they can differ: several Scheduled rows are live and yet not started.
    void lifecycle_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("collapsed");
        QTest::addColumn<QString>("lifecycle");
        QTest::addColumn<bool>("started");
        QTest::newRow("In-Progress") << R"({"session":{"state":"In-Progress"}})"_ba << u"inprogress"_s
                                     << u"live"_s << true;
        QTest::newRow("in_progress, blanks")
            << R"({"state":" in_progress "})"_ba << u"inprogress"_s << u"live"_s << true;
        // The state is found here under another block and another key, meeting.liveState. It
        // counts as ended, although its name speaks of waiting.
        QTest::newRow("Awaiting Approval ends") << R"({"meeting":{"liveState":"Awaiting Approval"}})"_ba
                                                << u"awaitingapproval"_s << u"ended"_s << false;
        // An ended state outranks the presented document. Compare the next row, where the same
        // document makes a snapshot without a state live and started.
        QTest::newRow("ended beats a presented document")
            << R"({"state":"Adjourned","syncState":{"activeDocumentId":"d1"}})"_ba << u"adjourned"_s
            << u"ended"_s << false;
        QTest::newRow("a document starts an empty state")
            << R"({"syncState":{"activeDocumentId":"d1"}})"_ba << QString() << u"live"_s << true;
        QTest::newRow("the all-zero document does not")
            << R"({"syncState":{"activeDocumentId":"00000000-0000-0000-0000-000000000000"}})"_ba << QString()
            << u"waiting"_s << false;
        // Being allowed to join makes the lifecycle live for this member, but the session itself
        // has not started, so the last column stays false.
        QTest::newRow("member who may join now")
            << R"({"state":"Scheduled","canJoinNow":true})"_ba << u"scheduled"_s << u"live"_s << false;
        // The waiting flag beats the permission to join: with both set, the lifecycle is waiting.
        // The permission is read from currentUser here and from the root in the row before.
        QTest::newRow("member told to wait for the organizer")
            << R"({"state":"Scheduled","currentUser":{"canJoinNow":true},"syncState":{"waitingForOrganizerStart":true}})"_ba
            << u"scheduled"_s << u"waiting"_s << false;
        // The organizer flag in turn beats the waiting flag, which this row puts at the root
        // instead of in syncState.
        QTest::newRow("an organizer never waits")
            << R"({"state":"Scheduled","currentUser":{"isOrganizer":true},"waitingForOrganizerStart":true})"_ba
            << u"scheduled"_s << u"live"_s << false;
        // Flags count only as JSON booleans. The text "true" is not taken for one, so this user is
        // treated as an ordinary member and waits.
        QTest::newRow("organizer as text is no organizer")
            << R"({"state":"Scheduled","isOrganizer":"true"})"_ba << u"scheduled"_s << u"waiting"_s << false;
        // The session block comes before the root even though the two use different keys, status
        // and state. Reading the root first would give "completed" here.
        QTest::newRow("session state before the root's")
            << R"({"session":{"status":"Paused"},"state":"Completed"})"_ba << u"paused"_s << u"live"_s
            << true;
        // An empty text counts as missing, so the search moves on from session.state to the root's
        // sessionState.
        QTest::newRow("an empty block value falls through")
            << R"({"session":{"state":""},"sessionState":"On Hold"})"_ba << u"onhold"_s << u"live"_s << true;
        // A session that is text and a currentUser that is a list must not break the reading. Both
        // are treated as blocks without keys, which leaves the root's sessionState to decide.
        QTest::newRow("blocks of another kind are empty")
            << R"({"session":"In Progress","currentUser":[1],"sessionState":"Voting-In-Progress"})"_ba
            << u"votinginprogress"_s << u"live"_s << true;
    }

    void lifecycle()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, collapsed);
        QFETCH(QString, lifecycle);
        QFETCH(bool, started);
        const LiveSnapshot s = snap(json);
        // QCOMPARE leaves the function at the first mismatch, so a wrongly collapsed state is
        // reported before the lifecycle and the flag are looked at.
        QCOMPARE(s._collapsedState(), collapsed);
        QCOMPARE(lifecycleName(s.lifecycle()), lifecycle);
        QCOMPARE(s.isStarted(), started);
    }

    // Puts competing values into one snapshot, some of them empty or null, so that each check
    // shows which place was used. The empty session.sessionDayId gives way to the root's "day-1",
    // the empty role to roleName, and the null activeAgendaItemId to the root's "a2".
    void fieldsFromTheirPlaces()
    {
        const LiveSnapshot s = snap(R"({
            "session": {"sessionDayId": ""},
            "sessionDayId": "day-1",
            "currentUser": {"participantSessionId": "p-me", "roleName": "Board Secretary", "role": "",
                            "email": "Me@Example.org", "canManageLifecycle": false},
            "permissions": {"canControlSync": true},
            "meeting": {"presenterName": "Amira"},
            "presenterName": "",
            "syncState": {"activeDocumentId": "", "activePresentedDocumentArchiveId": null,
                          "activePresentedDocumentTitle": "Pack", "pageNo": 4.7, "documentPageNumber": "9",
                          "controllerSessionId": "p-me", "activeAgendaItemId": null},
            "activeDocumentId": "doc-1",
            "controllerName": "Daniel",
            "activeAgendaItemId": "a2"
        })");
        QCOMPARE(s.sessionDayId, u"day-1"_s);
        QCOMPARE(s.participantSessionId, u"p-me"_s);
        QCOMPARE(s.role, u"Board Secretary"_s);
        // The role "Board Secretary" is enough to host. The explicit canManageLifecycle false
        // beside it does not take that right away.
        QVERIFY(s.canHost());
        QVERIFY(s.canControlSync && s.canPresent());
        // The root's presenterName is empty, so the one in the meeting block is used. The active
        // presenter is a separate question, and there the controller's name comes before the
        // presenter's.
        QCOMPARE(s.presenterName, u"Amira"_s);
        QCOMPARE(s.activePresenterName(), u"Daniel"_s);
        // Both ids in syncState are unusable, one empty and one null, so the id comes from the
        // root while the title still comes from the block.
        QCOMPARE(s.presentedDocumentId, u"doc-1"_s);
        QVERIFY(s.hasPresentedDocument());
        QCOMPARE(s.presentedDocumentTitle, u"Pack"_s);
        // Numeric text is no page; the number after it is read, truncated.
        QCOMPARE(s.documentPageNumber, 4);
        // The controller's session id equals the user's own, "p-me"; no flag from the server is
        // needed.
        QVERIFY(s.iAmController());
        QCOMPARE(s.activeAgendaItemId, u"a2"_s);
        QVERIFY(s.isCurrentAgendaItem(u"a2"_s));
        QVERIFY(!s.isCurrentAgendaItem(QString()));

        // Numeric text with no number after it leaves the default page, 1, and not 4. The next
        // check shows that a number at the root is read as well, truncated from 4.7 to 4.
        QCOMPARE(snap(R"({"syncState":{"documentPageNumber":"4"}})").documentPageNumber, 1);
        QCOMPARE(snap(R"({"documentPageNumber":4.7})").documentPageNumber, 4);
    }

    // Hosting and controlling are independent: the rows that grant one leave the other false.
    void hostAndController_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("canHost");
        QTest::addColumn<bool>("controller");
        QTest::newRow("member") << R"({"currentUser":{"role":"Member","participantSessionId":"p1"}})"_ba
                                << false << false;
        // Role names match in any letter case and inside longer titles, as "board secretary" and
        // "Vice Chairperson" show. The name is pasted into the JSON as it stands, so a new one
        // must not contain quotes or backslashes.
        for (const char* role : {"Organizer", "Vice Chairperson", "board secretary", "SysAdmin", "Co-Owner"})
            QTest::addRow("role %s", role)
                << QByteArray(R"({"currentUser":{"role":")" + QByteArray(role) + R"("}})") << true << false;
        QTest::newRow("may manage the lifecycle") << R"({"canManageLifecycle":true})"_ba << true << false;
        // The server's word is enough by itself; the row names no session ids to compare.
        QTest::newRow("controlled by me, says the server")
            << R"({"isControlledByCurrentUser":true})"_ba << false << true;
        QTest::newRow("controller is another session")
            << R"({"controllerSessionId":"p2","participantSessionId":"p1"})"_ba << false << false;
        // A missing session id of one's own must not count as a match with the controller's.
        QTest::newRow("no own session") << R"({"controllerSessionId":"p2"})"_ba << false << false;
    }

    void hostAndController()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, canHost);
        QFETCH(bool, controller);
        const LiveSnapshot s = snap(json);
        QCOMPARE(s.canHost(), canHost);
        QCOMPARE(s.iAmController(), controller);
    }

    // The value in syncState decides as soon as it is there and not null, whatever its kind. That
    // is why the text "true" gives false although the root says true: it is chosen first and then
    // found to be no boolean. The root is consulted when the block's value is missing or null.
    void screensLocked_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("locked");
        QTest::newRow("block's false wins")
            << R"({"syncState":{"screensLocked":false},"screensLocked":true})"_ba << false;
        QTest::newRow("missing in the block") << R"({"syncState":{},"screensLocked":true})"_ba << true;
        QTest::newRow("null in the block")
            << R"({"syncState":{"screensLocked":null},"screensLocked":true})"_ba << true;
        QTest::newRow("text in the block decides")
            << R"({"syncState":{"screensLocked":"true"},"screensLocked":true})"_ba << false;
    }

    void screensLocked()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, locked);
        QCOMPARE(snap(json).screensLocked, locked);
    }

    // Each participant carries one oddity of spelling, fallback or presence. The text and the
    // number at the end of the list are dropped, so ten elements give eight participants and p[n]
    // is the one with the id "pn".
    void participants()
    {
        const LiveSnapshot s = snap(R"({"participants":[
            {"id":"p0","participantName":null,"name":"Sofia","presenceStatus":"NotJoined","IsMuted":true},
            {"id":"","participantSessionId":"p1","presenceStatus":"Rejoined","roleName":"Chair"},
            {"id":"p2","presenceStatus":"Away","isHandRaised":"true","IsHandRaised":true},
            {"id":"p3","displayName":"Guest","HasRequestedToPresent":true},
            {"id":"p4","presenceStatus":"Left","isConnected":true},
            {"id":"p5","presenceStatus":"Not Joined","joined":true},
            {"id":"p6","presenceStatus":"invited"},
            {"id":"p7","presenceStatus":"Online","participantEmail":"","email":"x@y"},
            "not an object", 7
        ]})");
        QCOMPARE(s.participants.size(), 8);
        const auto& p = s.participants;
        // A null participantName gives way to name.
        QCOMPARE(p[0].name, u"Sofia"_s);
        QVERIFY(!p[0].connected);
        // IsMuted with a capital letter is accepted as an alternative key. It is read even though
        // this participant has not joined.
        QVERIFY(p[0].isMuted);
        QCOMPARE(p[0].role, u"Member"_s);
        // An empty id gives way to participantSessionId.
        QCOMPARE(p[1].sessionId, u"p1"_s);
        QVERIFY(p[1].connected);
        QCOMPARE(p[1].role, u"Chair"_s);
        QVERIFY(!p[2].connected);
        // The first key present decides, even when it is no flag.
        QVERIFY(!p[2].isHandRaised);
        QCOMPARE(p[3].name, u"Guest"_s);
        QVERIFY(p[3].connected); // no presence field at all
        QVERIFY(p[3].hasRequestedToPresent);
        // An explicit true flag outweighs the presence text: p4 counts as connected in spite of
        // "Left", and p5 in spite of "Not Joined".
        QVERIFY(p[4].connected);
        QVERIFY(p[5].connected);
        QVERIFY(!p[6].connected);
        QVERIFY(p[7].connected);
        // Unlike an empty id, an empty participantEmail is kept as it is, so the address under
        // email is not used.
        QCOMPARE(p[7].email, QString());
    }

    // Covers the lists that hang on the snapshot: agenda items, their states and the user's own
    // devices, each with an element that has to be skipped, overridden or passed over.
    void agendaAndDevices()
    {
        const LiveSnapshot s = snap(R"({
            "meetingAssets": {"agendaItems": [{"id":"a1","orderNo":"2","title":"Minutes","estimatedDurationMinutes":7.9},
                                              {"id":"a2","orderNo":"x"}]},
            "agendaItems": [{"id":"ignored"}],
            "agendaStates": [{"agendaItemId":"a1","agendaState":"UnderDiscussion","isCurrent":true},
                             {"agendaItemId":"","agendaState":"Closed","isCurrent":true},
                             {"agendaItemId":"a2","isCurrent":true},
                             {"agendaItemId":"a1","agendaState":"Closed"},
                             "x"],
            "currentUser": {"myDevices": [{"sessionId":"s1","deviceName":"Laptop","isThisDevice":true,"isController":false},
                                          {"sessionId":"s2","deviceName":"Tablet","isController":true},
                                          {"sessionId":"s3","deviceName":"Phone","isController":true}]}
        })");
        // Two items show that the list under meetingAssets was taken; the root's list holds one.
        QCOMPARE(s.agendaItems.size(), 2);
        // Unlike the page number, orderNo accepts numeric text: "2" becomes 2 and "x" becomes 0.
        // Minutes are truncated, so 7.9 gives 7.
        QCOMPARE(s.agendaItems[0].orderNo, 2);
        QCOMPARE(s.agendaItems[0].estimatedDurationMinutes, 7);
        QCOMPARE(s.agendaItems[1].orderNo, 0);
        // The later entry wins; the last current one is the active item.
        QCOMPARE(s.agendaStateFor(u"a1"_s), u"Closed"_s);
        QVERIFY(s.isAgendaItemClosed(u"a1"_s));
        // An entry without an agendaState reads as empty text but can still make its item the
        // current one, as a2 does below.
        QCOMPARE(s.agendaStateFor(u"a2"_s), QString());
        QVERIFY(!s.isAgendaItemClosed(u"zz"_s));
        // The two entries for a1 count once, since the second replaced the first.
        QCOMPARE(s.agendaStates.size(), 2);
        QCOMPARE(s.activeAgendaItemId, u"a2"_s);
        QVERIFY(s.hasMultipleDevices());
        // This device is s1, which does not control, while s2 and s3 do. The name comes from the
        // first of them in the list, so "Tablet" and not "Phone".
        QVERIFY(s.controlledByMyOtherDevice());
        QCOMPARE(s.controllingOtherDeviceName(), u"Tablet"_s);

        // A named active item wins over the agenda states' current one.
        QCOMPARE(
            snap(
                R"({"syncState":{"activeAgendaItemId":"a9"},"agendaStates":[{"agendaItemId":"a1","isCurrent":true}]})")
                .activeAgendaItemId,
            u"a9"_s);
        // The controller is this very device, so there is no other device to name.
        const LiveSnapshot one = snap(
            R"({"currentUser":{"myDevices":[{"sessionId":"s1","isThisDevice":true,"isController":true}]}})");
        QVERIFY(!one.hasMultipleDevices() && !one.controlledByMyOtherDevice());
        QCOMPARE(one.controllingOtherDeviceName(), QString());
    }

    // The messages arrive out of order and with times in different zones. 12:01 at +02:00 is 10:01
    // UTC, which puts c2 between c1 at 10:00 and c3 at 10:05; comparing the texts would put it
    // last.
    void chats()
    {
        const LiveSnapshot s = snap(R"({
            "currentUser": {"email": "Amira@Northwind.Example"},
            "email": "other@x",
            "chats": [
                {"id":"c3","createdBy":"daniel@x","createdByName":"Daniel","messageText":"late","sentOn":"2026-12-16T10:05:00Z"},
                {"id":"c1","createdBy":"AMIRA@northwind.example","messageText":"hi","messageKind":"Text","createdDate":"2026-12-16T10:00:00Z"},
                {"id":"c0","messageKind":"VOICE","voiceUrl":"/v/a.m4a?x=1","voiceDurationSeconds":12.8,"sentOn":"garbage"},
                {"id":"c2","createdBy":"sofia@x","sentOn":"2026-12-16T12:01:00+02:00","voiceDurationSeconds":"5"}
            ]
        })");
        QCOMPARE(s.chats.size(), 4);
        QStringList order;
        for (const LiveChatMessage& m : s.chats)
            order.append(m.id);
        // Oldest first; a message without a usable time first of all.
        QCOMPARE(order, (QStringList{u"c0"_s, u"c1"_s, u"c2"_s, u"c3"_s}));
        const LiveChatMessage& voice = s.chats[0];
        // Nobody named: the model keeps no name, the screens say "Someone" in the user's language.
        QCOMPARE(voice.authorName, QString());
        QCOMPARE(voice.senderName(), u"Someone"_s);
        // senderName() chooses its words when it is called, so the same message follows a change
        // of language. The setting is shared by the whole process and has to go back to English,
        // because later checks compare English text.
        L10n::setLanguage(AppLanguage::arabic);
        QCOMPARE(voice.senderName(), u"شخص ما"_s);
        L10n::setLanguage(AppLanguage::english);
        QCOMPARE(voice.kind, u"voice"_s);
        QCOMPARE(voice.voiceDurationSeconds, 12);
        // An unreadable time becomes the epoch, which is why this message sorts before all the
        // others.
        QCOMPARE(voice.sentAt.toMSecsSinceEpoch(), 0);
        QVERIFY(!voice.isMine);
        // Without createdByName the address stands in for the name, in the spelling it was sent
        // with. Ownership compares it with currentUser's address regardless of letter case; the
        // root's other@x plays no part.
        QCOMPARE(s.chats[1].authorName, u"AMIRA@northwind.example"_s);
        QVERIFY(s.chats[1].isMine);
        QCOMPARE(s.chats[1].kind, u"text"_s);
        // Times are handed out in the system's zone although this one was sent in UTC.
        QCOMPARE(s.chats[1].sentAt.timeZone(), QTimeZone::systemTimeZone());
        QCOMPARE(s.chats[2].voiceDurationSeconds, 0);
        // QDateTime compares moments and not zones, so the local time equals the expected 10:01
        // UTC on any machine.
        QCOMPARE(s.chats[2].sentAt, QDateTime(QDate(2026, 12, 16), QTime(10, 1), Qt::UTC));
        QCOMPARE(s.chats[3].authorName, u"Daniel"_s);

        // Nobody's address: nothing is the user's own.
        const LiveSnapshot anonymous = snap(R"({"chats":[{"id":"c","createdBy":""}]})");
        QVERIFY(!anonymous.chats[0].isMine);
    }

    // The signature is the number of elements, then "|id~time" for each object in the list. Two
    // annotations, the second without a time, give "2|a1~2024-05-01T10:00:00|a2~". The tilde stays
    // when the time is missing.
    void annotationsSignature_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("signature");
        QTest::newRow("the example")
            << R"({"annotations":[{"annotationId":"a1","editedOn":"2024-05-01T10:00:00"},{"id":"a2"}]})"_ba
            << u"2|a1~2024-05-01T10:00:00|a2~"_s;
        QTest::newRow("fallback keys when missing or null")
            << R"({"annotations":[{"annotationId":null,"id":"x","editedOn":null,"annotatedOn":"t0"}]})"_ba
            << u"1|x~t0"_s;
        // Null falls through to the next key, but an empty id is taken as it is, so "x" does not
        // appear.
        QTest::newRow("an empty id stays")
            << R"({"annotations":[{"annotationId":"","id":"x"}]})"_ba << u"1|~"_s;
        // The leading number is the length of the list, 3, although just one element is an object
        // and adds a part.
        QTest::newRow("other elements count, add nothing")
            << R"({"annotations":[3,{"id":"a"},null]})"_ba << u"3|a~"_s;
        // An empty list gives an empty signature and not "0", the same as no list at all.
        QTest::newRow("empty list") << R"({"annotations":[]})"_ba << QString();
        QTest::newRow("not a list") << R"({"annotations":{"id":"a"}})"_ba << QString();
    }

    void annotationsSignature()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, signature);
        QCOMPARE(snap(json).annotationsSignature, signature);
    }

    // A refusal needs two things: allowed as a JSON false and a reasonCode from the known set in
    // its exact spelling. The rows after the loop each break one of them and expect no refusal.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("code"); // empty: no refusal
        QTest::addColumn<bool>("rsvp");
        for (const char* code : {"RsvpPending", "RsvpDeclined", "NotInvited", "NotPublished",
                                 "MeetingCancelled", "MeetingDeleted"}) {
            // The expected RSVP flag is worked out from the code's prefix, so it is true for
            // RsvpPending and RsvpDeclined and false for the other four.
            const QString c = QString::fromLatin1(code);
            QTest::addRow("%s", code)
                << (R"({"allowed":false,"httpStatus":403,"reasonCode":")" + QByteArray(code) +
                    R"(","messageEn":"Not yet","messageAr":"ليس بعد"})")
                << c << c.startsWith(u"Rsvp"_s);
        }
        QTest::newRow("code in another case")
            << R"({"allowed":false,"reasonCode":"rsvppending"})"_ba << QString() << false;
        QTest::newRow("allowed as text")
            << R"({"allowed":"false","reasonCode":"RsvpPending"})"_ba << QString() << false;
        QTest::newRow("unknown code")
            << R"({"allowed":false,"reasonCode":"Banned"})"_ba << QString() << false;
        QTest::newRow("allowed") << R"({"allowed":true,"reasonCode":"NotInvited"})"_ba << QString() << false;
    }

    void refusals()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, code);
        QFETCH(bool, rsvp);
        const std::optional<LiveAccessException> refusal = LiveAccessException::fromBody(parse(json));
        QCOMPARE(refusal ? refusal->reasonCode() : QString(), code);
        // The texts are compared only where a refusal came back, so a row that expects one has to
        // carry these same two messages.
        if (refusal) {
            QCOMPARE(refusal->isRsvp(), rsvp);
            QCOMPARE(refusal->messageEn(), u"Not yet"_s);
            QCOMPARE(refusal->messageAr(), u"ليس بعد"_s);
            QCOMPARE(refusal->text(), u"Not yet"_s);
        }
        // The same object inside a list is not recognised, whatever it says.
        QVERIFY(!LiveAccessException::fromBody(QJsonArray{parse(json)}));
    }

    // Each row expects one line of text that holds all eight readings. "1 0 0 0 0 closed - -"
    // means: may vote, has not voted, not anonymous, no eligible voters, no yes votes, closed, not
    // a yes/no vote, not approved. An empty object gives exactly that, so a missing status counts
    // as closed and a missing canVote as true.
    void votes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read"); // canVote hasVoted isAnonymous eligible yes closed yesNo approved
        QTest::newRow("defaults") << R"({})"_ba << u"1 0 0 0 0 closed - -"_s;
        QTest::newRow("CanVote false alone")
            << R"({"CanVote":false,"status":"open"})"_ba << u"0 0 0 0 0 open - -"_s;
        // The first spelling present decides even when it is null, and null reads as false. The
        // status is compared without its blanks and letter case.
        QTest::newRow("canVote null beats CanVote")
            << R"({"canVote":null,"CanVote":true,"status":" OPEN "})"_ba << u"0 0 0 0 0 open - -"_s;
        // HasVoted is read because hasVoted is absent. isAnonymous is present, so its text decides
        // and reads as false although IsAnonymous is true.
        QTest::newRow("alternatives of the other flags")
            << R"({"HasVoted":true,"IsAnonymous":true,"isAnonymous":"true"})"_ba << u"1 1 0 0 0 closed - -"_s;
        // The text "12" counts as 0 and 12.9 is cut to 12, while the vote type is matched without
        // its blanks.
        QTest::newRow("counts from numbers only")
            << R"({"eligibleVoters":"12","yesCount":12.9,"voteType":" YesNo "})"_ba
            << u"1 0 0 0 12 closed yesno -"_s;
        QTest::newRow("approved") << R"({"status":"closed","resultSummary":"  APPROVED by 5 to 1"})"_ba
                                  << u"1 0 0 0 0 closed - approved"_s;
        // The summary has to begin with the word; containing it is not enough, or "Not approved"
        // would pass.
        QTest::newRow("not approved")
            << R"({"status":"ended","resultSummary":"Not approved"})"_ba << u"1 0 0 0 0 closed - -"_s;
        QTest::newRow("rejected") << R"({"status":"","resultSummary":"Rejected"})"_ba
                                  << u"1 0 0 0 0 closed - -"_s;
    }

    void votes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        const LiveVote v = LiveVote::fromJson(parse(json));
        // Each arg() call fills the lowest marker still left, so the calls must stay in the order
        // of the columns.
        const QString got = u"%1 %2 %3 %4 %5 %6 %7 %8"_s.arg(int(v.canVote))
                                .arg(int(v.hasVoted))
                                .arg(int(v.isAnonymous))
                                .arg(v.eligibleVoters)
                                .arg(v.yesCount)
                                .arg(v.isClosed() ? u"closed"_s : u"open"_s)
                                .arg(v.isYesNo() ? u"yesno"_s : u"-"_s)
                                .arg(v.approved() ? u"approved"_s : u"-"_s);
        QCOMPARE(got, read);
    }

    // A numeric id is turned into text. A null myVoteValue gives way to MyVoteValue, unlike the
    // vote's flags, where null settles the matter.
    void voteTexts()
    {
        const LiveVote v = LiveVote::fromJson(parse(
            R"({"id":42,"myVoteValue":null,"MyVoteValue":"Approve","noCount":3,"abstainCount":1,"thresholdValue":0.67})"));
        QCOMPARE(v.id, u"42"_s);
        QCOMPARE(v.myVoteValue, u"Approve"_s);
        QCOMPARE(v.noCount, 3);
        QCOMPARE(v.abstainCount, 1);
    }

    // The votes stay in the order they were sent, without the stray text. The open vote is the
    // first one whose trimmed status is open, so v2 and not v1. The latest is simply the first in
    // the list, v3, even though it is closed.
    void openAndLatestVote()
    {
        const LiveSnapshot s = snap(
            R"({"votes":[{"id":"v3","status":"Closed"},"x",{"id":"v2","status":" Open"},{"id":"v1","status":"open"}]})");
        QCOMPARE(s.votes.size(), 3);
        QCOMPARE(s.openLiveVote()->id, u"v2"_s);
        QCOMPARE(s.latestLiveVote()->id, u"v3"_s);
        QVERIFY(!snap(R"({"votes":[{"id":"v3","status":"closed"}]})").openLiveVote());
    }

    // Pins the order of the choices: a closed vote shows its result, a user who may vote casts or
    // has voted, and managing comes after that. The manage row sets voted as well, which shows
    // that having voted matters only to someone who may vote.
    void pageMode_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("canVote");
        QTest::addColumn<bool>("canManage");
        QTest::addColumn<bool>("voted");
        QTest::addColumn<QString>("mode");
        QTest::newRow("closed wins") << true << true << true << false << u"result"_s;
        QTest::newRow("cast") << false << true << true << false << u"cast"_s;
        QTest::newRow("voted") << false << true << false << true << u"voted"_s;
        QTest::newRow("manage") << false << false << true << true << u"manage"_s;
        QTest::newRow("waiting") << false << false << false << false << u"waiting"_s;
    }

    void pageMode()
    {
        QFETCH(bool, closed);
        QFETCH(bool, canVote);
        QFETCH(bool, canManage);
        QFETCH(bool, voted);
        QFETCH(QString, mode);
        // The closed state and the right to vote are set on the record, while managing and having
        // voted are passed as arguments. vote.hasVoted is left at its default and is not what the
        // table varies.
        LiveVote vote;
        vote.status = closed ? u"Closed"_s : u"Open"_s;
        vote.canVote = canVote;
        QCOMPARE(modeName(votePageModeFor(vote, canManage, voted)), mode);
    }
};

QTEST_MAIN(LiveRecordsTest)
#include "tst_live_records.moc"
