// Times one refresh of the live workspace on a large meeting: the decoded snapshot read into LiveSnapshot
// and asked what a refresh asks of it. The baseline is QJsonDocument::fromJson of the same bytes in the
// same run. Prints the medians and their ratio (goal: at most 2), and whether the read would hold the
// interface thread longer than a frame (16 ms): then it belongs on a worker, as the repository reads it.
//
//   bench_live_snapshot [rounds=7]

#include "features/live/live_snapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace quorvel;

namespace {

// The same kind and number always give the same id, which is how one list can refer to an entry of
// another. The kind is padded to 8 hexadecimal digits and the number to 12 decimal ones: guid(3,
// 17) gives 00000003-4c3e-4b7a-9f05-000000000017.
QString guid(int kind, int i)
{
    return u"%1-4c3e-4b7a-9f05-%2"_s.arg(kind, 8, 16, QChar(u'0')).arg(i, 12, 10, QChar(u'0'));
}

QByteArray bigSnapshot()
{
    // Four hours back keeps every generated time in the past: the latest chat is 8998 seconds
    // after the start at most, and the latest edit 5056, against 14400 available.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-4 * 3600);
    QJsonArray participants;
    // Participant 0 is the chair. Every fifth one has left, 60 of the 300, and the chair is among
    // them because 0 is a multiple of 5 as well.
    for (int i = 0; i < 300; ++i)
        participants.append(QJsonObject{{u"id"_s, guid(1, i)},
                                        {u"participantName"_s, u"Participant Number %1"_s.arg(i)},
                                        {u"participantEmail"_s, u"participant.%1@northwind.example"_s.arg(i)},
                                        {u"roleName"_s, i == 0 ? u"Chair"_s : u"Member"_s},
                                        {u"isMuted"_s, i % 3 == 0},
                                        {u"isHandRaised"_s, i % 17 == 0},
                                        {u"presenceStatus"_s, i % 5 == 0 ? u"Left"_s : u"Joined"_s},
                                        {u"hasRequestedToPresent"_s, i % 41 == 0},
                                        {u"joinedOn"_s, start.addSecs(i).toString(Qt::ISODate)}});
    QJsonArray chats;
    // The offset i * 7 passes 9000 once within the list: message 1285 falls at 8995 seconds and
    // message 1286 at 2. The list is therefore two rising runs whose times interleave, with no two
    // messages at the same second.
    for (int i = 0; i < 2000; ++i)
        chats.append(QJsonObject{
            {u"id"_s, guid(2, i)},
            {u"createdBy"_s, u"participant.%1@northwind.example"_s.arg(i % 300)},
            {u"createdByName"_s, u"Participant Number %1"_s.arg(i % 300)},
            {u"messageText"_s,
             u"Message %1 about the findings on page %2 of the pack: the control owner agreed to report back "
             u"before the next meeting, with the remediation plan and its dates."_s.arg(i)
                 .arg(i % 40)},
            {u"messageKind"_s, i % 10 == 0 ? u"voice"_s : u"text"_s},
            {u"voiceUrl"_s,
             i % 10 == 0 ? u"/api/live-workspace/m/chat/voice/clip-%1.m4a"_s.arg(i) : QString()},
            {u"voiceDurationSeconds"_s, i % 10 == 0 ? 12 : 0},
            // Not quite in order, as servers send them.
            {u"sentOn"_s, start.addSecs((i * 7) % 9000).toString(Qt::ISODateWithMs)}});
    // The longest list. All annotations belong to document guid(4, 1), the one syncState names as
    // presented. Their data is JSON text inside a JSON string, so the decoder also meets escaped
    // quotes. Where there was no edit, editedOn is still present, as a JSON null.
    QJsonArray annotations;
    for (int i = 0; i < 5000; ++i)
        annotations.append(QJsonObject{
            {u"annotationId"_s, guid(3, i)},
            {u"documentArchiveId"_s, guid(4, 1)},
            {u"pageNo"_s, i % 120 + 1},
            {u"annotationType"_s, u"Highlight"_s},
            {u"selectedText"_s,
             u"the control owner's remediation plan and its dates, section %1"_s.arg(i % 30)},
            {u"annotationDataJson"_s,
             u"{\"color\":\"#FFE08600\",\"opacity\":0.35,\"note\":\"Check against the audit plan, item %1\"}"_s
                 .arg(i)},
            {u"x"_s, 0.1},
            {u"y"_s, 0.2},
            {u"width"_s, 0.3},
            {u"height"_s, 0.04},
            {u"annotatedOn"_s, start.addSecs(i).toString(Qt::ISODate)},
            {u"editedOn"_s,
             i % 4 == 0 ? QJsonValue(start.addSecs(i + 60).toString(Qt::ISODate)) : QJsonValue()}});
    // Only vote 0 is open. The counts always add up to 260 of the 300 eligible voters, since yes
    // rises by one as no falls by one.
    QJsonArray votes;
    for (int i = 0; i < 20; ++i)
        votes.append(QJsonObject{{u"id"_s, guid(5, i)},
                                 {u"status"_s, i == 0 ? u"Open"_s : u"Closed"_s},
                                 {u"voteType"_s, u"ApproveRejectAbstain"_s},
                                 {u"voteMode"_s, u"Majority"_s},
                                 {u"eligibleVoters"_s, 300},
                                 {u"yesCount"_s, 150 + i},
                                 {u"noCount"_s, 100 - i},
                                 {u"abstainCount"_s, 10},
                                 {u"resultSummary"_s, i == 0 ? QString() : u"Approved"_s},
                                 {u"canVote"_s, true},
                                 {u"hasVoted"_s, i > 0}});
    QJsonArray agenda;
    QJsonArray states;
    // The agenda and its states are separate arrays joined by guid(6, i), so both must use the
    // same kind and number. Items 0 to 3 are closed; item 4 is current while its state still reads
    // Pending.
    for (int i = 0; i < 12; ++i) {
        agenda.append(QJsonObject{{u"id"_s, guid(6, i)},
                                  {u"orderNo"_s, i + 1},
                                  {u"title"_s, u"Agenda item %1"_s.arg(i + 1)},
                                  {u"estimatedDurationMinutes"_s, 15}});
        states.append(QJsonObject{{u"agendaItemId"_s, guid(6, i)},
                                  {u"agendaState"_s, i < 4 ? u"Closed"_s : u"Pending"_s},
                                  {u"isCurrent"_s, i == 4}});
    }
    // The references have to agree with the lists above: the current user is participant 7, the
    // controlling session belongs to participant 0, and the presented document is the one that
    // carries the annotations.
    const QJsonObject root{
        {u"session"_s, QJsonObject{{u"state"_s, u"InProgress"_s}, {u"sessionDayId"_s, guid(7, 1)}}},
        {u"meeting"_s, QJsonObject{{u"presenterName"_s, u"Participant Number 0"_s}}},
        {u"currentUser"_s, QJsonObject{{u"email"_s, u"participant.7@northwind.example"_s},
                                       {u"participantSessionId"_s, guid(1, 7)},
                                       {u"role"_s, u"Member"_s},
                                       {u"myDevices"_s, QJsonArray{QJsonObject{{u"sessionId"_s, guid(1, 7)},
                                                                               {u"deviceName"_s, u"Laptop"_s},
                                                                               {u"isThisDevice"_s, true}}}}}},
        {u"syncState"_s, QJsonObject{{u"activePresentedDocumentArchiveId"_s, guid(4, 1)},
                                     {u"documentPageNumber"_s, 14},
                                     {u"controllerSessionId"_s, guid(1, 0)},
                                     {u"screensLocked"_s, false}}},
        {u"meetingAssets"_s, QJsonObject{{u"agendaItems"_s, agenda}}},
        {u"participants"_s, participants},
        {u"chats"_s, chats},
        {u"annotations"_s, annotations},
        {u"agendaStates"_s, states},
        {u"votes"_s, votes},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

double median(QList<double> v)
{
    // The list was passed by value, so sorting leaves the caller's order alone. With an even count
    // this takes the upper of the two middle values, for example the fourth of six. The list must
    // not be empty.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What one refresh asks of the record.
int refresh(const LiveSnapshot& s, const QString& lastSignature)
{
    // Every answer is folded into one number so that none of the calls can be optimised away. The
    // sum has no meaning of its own.
    int seen = int(s.lifecycle()) + s.canHost() + s.iAmController() + s.hasPresentedDocument() +
               int(s.activePresenterName().size()) + s.screensLocked +
               int(s.controllingOtherDeviceName().size()) + (s.annotationsSignature != lastSignature);
    if (const std::optional<LiveVote> open = s.openLiveVote())
        seen += open->canVote + open->hasVoted;
    if (const std::optional<LiveVote> latest = s.latestLiveVote())
        seen += latest->approved();
    // Both questions are asked by id for each item, so the cost of the lookups is part of the
    // measurement.
    for (const LiveAgendaItem& item : s.agendaItems)
        seen += s.isAgendaItemClosed(item.id) + s.isCurrentAgendaItem(item.id);
    for (const LiveParticipant& p : s.participants)
        seen += p.connected && p.hasRequestedToPresent;
    return seen + int(s.chats.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is no number converts to 0, so it runs five rounds, as does an argument of 3. The
    // floor also guarantees that the medians have values to work on.
    const int rounds = std::max(5, argc > 1 ? QByteArray(argv[1]).toInt() : 7);
    const QByteArray bytes = bigSnapshot();
    std::printf("snapshot: %.2f MB\n", bytes.size() / 1e6);

    QList<double> parse;
    QList<double> read;
    QList<double> recordOnly;
    // Collects something from every result, so that the decodes and reads have a visible use.
    int sink = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const QJsonDocument alone = QJsonDocument::fromJson(bytes);
        parse.append(t.nsecsElapsed() / 1e6);
        sink += int(alone.object().size());

        // Two clocks overlap here: t covers the second decode and everything after it, while r
        // starts once that decode is done. The documents and the record are destroyed at the end
        // of the round, after both readings, so freeing them is not timed.
        t.restart();
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        QElapsedTimer r;
        r.start();
        const LiveSnapshot s = LiveSnapshot::fromJson(doc.object());
        sink += refresh(s, QString());
        recordOnly.append(r.nsecsElapsed() / 1e6);
        read.append(t.nsecsElapsed() / 1e6);
    }
    const double base = median(parse);
    const double record = median(recordOnly);
    std::printf("QJsonDocument::fromJson: %.1f ms (median of %d)\n", base, rounds);
    std::printf("LiveSnapshot::fromJson + refresh getters: %.1f ms%s\n", record,
                record > 16 ? " (over a frame: read on a worker)" : "");
    // This ratio contains a decode of its own, so it comes out near the other ratio plus one. With
    // a 20 ms decode and a 30 ms record, it prints about 2.50 here and 1.50 below; the goal
    // applies to the lower line.
    std::printf("a whole refresh, decode included: %.1f ms (%.2f times the decode)\n", median(read),
                median(read) / base);
    std::printf("ratio %.2f (record and getters over the decode; goal: at most 2)\n", record / base);
    // Making the exit status depend on sink keeps the timed work from being discarded. A missed
    // goal is only printed and does not change the status.
    return sink == 42 ? 1 : 0;
}
