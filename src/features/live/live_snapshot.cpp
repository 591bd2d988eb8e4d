/*
 * Turns the server's live snapshot JSON into a LiveSnapshot and answers the workspace's questions
 * about it. The same fact may arrive in several blocks of the answer, so fromJson lists the
 * possible places of a value and small helpers choose among them: texts and numbers by order of
 * preference, flags by any true. The question methods then work on the filled fields alone,
 * without the JSON. Lifecycle answers build on each other: the state text is collapsed to a bare
 * word, matched against the ended words first and the started words after, and combined with the
 * entry flags.
 */
#include "features/live/live_snapshot.h"

#include "core/util/json_read.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// One place a value may come from: a key of one block of the snapshot.
struct SnapshotSource {
    // Held by reference, so the block must outlive the lookup. In fromJson the blocks are locals
    // or the root itself, which last until the snapshot is returned.
    const QJsonObject& object;
    QLatin1StringView key;
};

// The order of the sources is their priority. An empty text counts as missing, so a blank value in
// a preferred block does not hide a filled one further on.
QString firstSnapshotText(std::initializer_list<SnapshotSource> sources)
{
    for (const SnapshotSource& s : sources) {
        QString text = json::text(s.object.value(s.key));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// Order does not matter here: one true is enough, and a false in one block cannot cancel a true in
// another.
bool anySnapshotFlag(std::initializer_list<SnapshotSource> sources)
{
    return std::any_of(sources.begin(), sources.end(),
                       [](const SnapshotSource& s) { return json::flag(s.object.value(s.key)); });
}

// Takes the first source that holds a JSON number. A number written as text is passed over, while
// 0 is a found value and does not lead to the fallback.
int firstSnapshotNumber(std::initializer_list<SnapshotSource> sources, int fallback)
{
    for (const SnapshotSource& s : sources) {
        const QJsonValue v = s.object.value(s.key);
        if (v.isDouble())
            return int(json::integer(v, json::NumberText::Ignored));
    }
    return fallback;
}

// The messages by their time, oldest first, those of the same time in the server's order. Each time is
// turned into an instant once: comparing zoned times asks the zone at every comparison.
QList<LiveChatMessage> oldestFirst(QList<LiveChatMessage> chats)
{
    // Pairs of instant and original index. Times 30, 10, 10 give (30,0), (10,1), (10,2), which
    // sort to the indexes 1, 2, 0.
    std::vector<std::pair<qint64, qsizetype>> order;
    order.reserve(size_t(chats.size()));
    for (qsizetype i = 0; i < chats.size(); ++i)
        order.emplace_back(chats[i].sentAt.toMSecsSinceEpoch(), i);
    // Only the instant is compared, so the sort has to be stable to keep messages of the same time
    // in their given order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<LiveChatMessage> sorted;
    sorted.reserve(chats.size());
    // Each index occurs once in the order, so no message is moved from twice.
    for (const auto& [when, index] : order)
        sorted.append(std::move(chats[index]));
    return sorted;
}

// A missing block, or one that is not an object, becomes an empty object. Lookups in it find
// nothing and fall through to the next source.
QJsonObject snapshotBlock(const QJsonObject& root, QLatin1StringView key)
{
    return root.value(key).toObject();
}

// The entries must be written as _collapsedState yields them, in lower case without spaces,
// hyphens or underscores; any other spelling would never match.
const QStringList kLiveEndedWords{u"awaitingapproval"_s, u"completed"_s, u"cancelled"_s, u"canceled"_s,
                                  u"archived"_s,         u"closed"_s,    u"ended"_s,     u"finished"_s,
                                  u"adjourned"_s};
const QStringList kLiveStartedWords{u"inprogress"_s, u"paused"_s, u"onhold"_s,  u"votinginprogress"_s,
                                    u"open"_s,       u"live"_s,   u"started"_s, u"active"_s,
                                    u"running"_s,    u"ongoing"_s};
// Fragments searched for inside the role text, not whole words: "organi" covers both "Organizer"
// and "Organiser", and "chair" also matches "Vice Chair".
const QList<QLatin1StringView> kLiveHostRoleWords{"organi"_L1, "chair"_L1, "secretary"_L1, "admin"_L1,
                                                  "owner"_L1};

} // namespace

LiveSnapshot LiveSnapshot::fromJson(const QJsonObject& j)
{
    const QJsonObject session = snapshotBlock(j, "session"_L1);
    const QJsonObject meeting = snapshotBlock(j, "meeting"_L1);
    const QJsonObject user = snapshotBlock(j, "currentUser"_L1);
    const QJsonObject sync = snapshotBlock(j, "syncState"_L1);
    const QJsonObject assets = snapshotBlock(j, "meetingAssets"_L1);
    const QJsonObject permissions = snapshotBlock(j, "permissions"_L1);

    LiveSnapshot s;
    s.state = firstSnapshotText({{session, "state"_L1},
                                 {session, "status"_L1},
                                 {meeting, "liveState"_L1},
                                 {j, "sessionState"_L1},
                                 {j, "state"_L1}});
    s.sessionDayId = firstSnapshotText({{session, "sessionDayId"_L1}, {j, "sessionDayId"_L1}});
    s.isOrganizer = anySnapshotFlag({{j, "isOrganizer"_L1}, {user, "isOrganizer"_L1}});
    s.canManageLifecycle = anySnapshotFlag({{j, "canManageLifecycle"_L1}, {user, "canManageLifecycle"_L1}});
    s.canControlSync = anySnapshotFlag({{user, "canControlSync"_L1},
                                        {j, "canControlSync"_L1},
                                        {permissions, "canControlSync"_L1},
                                        {sync, "canControlSync"_L1}});
    s.canJoinNow = anySnapshotFlag({{j, "canJoinNow"_L1}, {user, "canJoinNow"_L1}});
    s.participantSessionId =
        firstSnapshotText({{user, "participantSessionId"_L1}, {j, "participantSessionId"_L1}});
    s.role = firstSnapshotText({{user, "role"_L1}, {user, "roleName"_L1}});
    s.presenterName = firstSnapshotText({{j, "presenterName"_L1}, {meeting, "presenterName"_L1}});
    s.presentedDocumentId = firstSnapshotText({{sync, "activePresentedDocumentArchiveId"_L1},
                                               {sync, "activeDocumentId"_L1},
                                               {j, "activeDocumentId"_L1},
                                               {j, "activePresentedDocumentArchiveId"_L1},
                                               {sync, "activePresentedDocumentId"_L1},
                                               {j, "activePresentedDocumentId"_L1}});
    s.presentedDocumentTitle = firstSnapshotText({{sync, "activeDocumentTitle"_L1},
                                                  {sync, "activePresentedDocumentTitle"_L1},
                                                  {j, "activePresentedDocumentTitle"_L1}});
    // Without a numeric page in any source the document is taken to be at page 1.
    s.documentPageNumber = firstSnapshotNumber(
        {{sync, "documentPageNumber"_L1}, {sync, "pageNo"_L1}, {j, "documentPageNumber"_L1}}, 1);
    s.waitingForOrganizerStart = anySnapshotFlag({{j, "waitingForOrganizerStart"_L1},
                                                  {user, "waitingForOrganizerStart"_L1},
                                                  {session, "waitingForOrganizerStart"_L1},
                                                  {sync, "waitingForOrganizerStart"_L1}});
    s.participants = json::objects(j.value("participants"_L1), &LiveParticipant::fromJson);
    s.agendaItems = json::objects(assets.value("agendaItems"_L1), &LiveAgendaItem::fromJson);

    // Lower-cased once here, before it is handed to every chat message.
    const QString myEmail = firstSnapshotText({{user, "email"_L1}, {j, "email"_L1}}).toLower();
    const QJsonValue chats = j.value("chats"_L1);
    if (chats.isArray()) {
        const QJsonArray list = chats.toArray();
        s.chats.reserve(list.size());
        for (const QJsonValue& c : list) {
            if (c.isObject())
                s.chats.append(LiveChatMessage::fromJson(c.toObject(), myEmail));
        }
        s.chats = oldestFirst(std::move(s.chats));
    }

    s.annotationsSignature = signatureOf(j.value("annotations"_L1));
    // Unlike the other flags, the sync block decides alone whenever it carries a value: false
    // there with true at the root means unlocked. The root is read only when the sync value is
    // absent or null.
    const QJsonValue lockInSync = sync.value("screensLocked"_L1);
    s.screensLocked = json::flag(lockInSync.isUndefined() || lockInSync.isNull() ? j.value("screensLocked"_L1)
                                                                                 : lockInSync);
    s.controllerSessionId =
        firstSnapshotText({{sync, "controllerSessionId"_L1}, {j, "controllerSessionId"_L1}});
    s.controllerName = firstSnapshotText({{sync, "controllerName"_L1}, {j, "controllerName"_L1}});
    s.isControlledByCurrentUser =
        anySnapshotFlag({{sync, "isControlledByCurrentUser"_L1}, {j, "isControlledByCurrentUser"_L1}});
    s.myDevices = json::objects(user.value("myDevices"_L1), &LiveDevice::fromJson);

    QString currentItem;
    const QJsonValue states = j.value("agendaStates"_L1);
    if (states.isArray()) {
        for (const QJsonValue& e : states.toArray()) {
            if (!e.isObject())
                continue;
            const QJsonObject entry = e.toObject();
            const QString id = json::text(entry.value("agendaItemId"_L1));
            // An entry without an id can neither be stored nor become the current item.
            if (id.isEmpty())
                continue;
            s.agendaStates.insert(id, json::text(entry.value("agendaState"_L1)));
            // If several entries are marked current, the last one wins.
            if (json::flag(entry.value("isCurrent"_L1)))
                currentItem = id;
        }
    }
    s.activeAgendaItemId = firstSnapshotText({{sync, "activeAgendaItemId"_L1}, {j, "activeAgendaItemId"_L1}});
    // The item marked in the agenda states is only a fallback; an explicitly named active item
    // takes precedence.
    if (s.activeAgendaItemId.isEmpty())
        s.activeAgendaItemId = currentItem;
    s.votes = json::objects(j.value("votes"_L1), &LiveVote::fromJson);
    return s;
}

// Builds a text to compare between snapshots: the count, then id and time of each annotation, such
// as "2|a~t1|b~t2". An added, removed, re-timed or reordered annotation changes it. A value that
// is not a list and an empty list both give an empty signature.
QString LiveSnapshot::signatureOf(const QJsonValue& annotations)
{
    if (!annotations.isArray())
        return {};
    const QJsonArray list = annotations.toArray();
    if (list.isEmpty())
        return {};
    QString signature = QString::number(list.size());
    signature.reserve(list.size() * 48);
    for (const QJsonValue& e : list) {
        if (!e.isObject())
            continue;
        const QJsonObject a = e.toObject();
        signature += u'|';
        signature += json::text(json::value(a, {"annotationId", "id"}));
        signature += u'~';
        signature += json::text(json::value(a, {"editedOn", "annotatedOn"}));
    }
    return signature;
}

// Makes spellings comparable: "In Progress", "in-progress" and "IN_PROGRESS" all become
// "inprogress".
QString LiveSnapshot::_collapsedState() const
{
    QString collapsed;
    collapsed.reserve(state.size());
    for (QChar c : state.toLower()) {
        if (c != u'-' && c != u'_' && !c.isSpace())
            collapsed += c;
    }
    return collapsed;
}

bool LiveSnapshot::isEnded() const
{
    return kLiveEndedWords.contains(_collapsedState());
}

// A presented document counts as started even when the state word is unknown. Ended is tested
// first, so a document still named in a finished session does not make it look running.
bool LiveSnapshot::isStarted() const
{
    if (isEnded())
        return false;
    return kLiveStartedWords.contains(_collapsedState()) || hasPresentedDocument();
}

// Only someone who is not the organizer can be waiting, and only before the start. With state
// "scheduled" and no document, such a user waits if canJoinNow is false or
// waitingForOrganizerStart is true, and is live otherwise. The organizer gets live even before the
// start.
LiveLifecycle LiveSnapshot::lifecycle() const
{
    if (isEnded())
        return LiveLifecycle::ended;
    if (!isOrganizer && !isStarted() && (waitingForOrganizerStart || !canJoinNow))
        return LiveLifecycle::waiting;
    return LiveLifecycle::live;
}

// Either flag suffices; the role text is consulted only when both are false.
bool LiveSnapshot::canHost() const
{
    if (isOrganizer || canManageLifecycle)
        return true;
    const QString lower = role.toLower();
    return std::any_of(kLiveHostRoleWords.begin(), kLiveHostRoleWords.end(),
                       [&](QLatin1StringView word) { return lower.contains(word); });
}

bool LiveSnapshot::hasPresentedDocument() const
{
    return !presentedDocumentId.isEmpty() && presentedDocumentId != kNoDocumentId;
}

bool LiveSnapshot::iAmController() const
{
    if (isControlledByCurrentUser)
        return true;
    // Both ids must be present before they are compared, since two empty ones would be equal and
    // make a user without a session the controller.
    if (!controllerSessionId.isEmpty() && !participantSessionId.isEmpty())
        return controllerSessionId == participantSessionId;
    return false;
}

// An empty result can also come from a controlling device that has no name, so
// controlledByMyOtherDevice is the one to ask for a yes or no.
QString LiveSnapshot::controllingOtherDeviceName() const
{
    for (const LiveDevice& d : myDevices) {
        if (d.isController && !d.isThisDevice)
            return d.deviceName;
    }
    return {};
}

bool LiveSnapshot::controlledByMyOtherDevice() const
{
    return std::any_of(myDevices.begin(), myDevices.end(),
                       [](const LiveDevice& d) { return d.isController && !d.isThisDevice; });
}

// Ignores case only; the state is not collapsed as the session's state is.
bool LiveSnapshot::isAgendaItemClosed(const QString& id) const
{
    return agendaStateFor(id).toLower() == "closed"_L1;
}

// With several open votes the first in list order is returned.
std::optional<LiveVote> LiveSnapshot::openLiveVote() const
{
    for (const LiveVote& v : votes) {
        if (v.isOpen())
            return v;
    }
    return std::nullopt;
}

// Relies on the list order, taking the first vote as the latest whether it is open or not; no
// times are compared.
std::optional<LiveVote> LiveSnapshot::latestLiveVote() const
{
    if (votes.isEmpty())
        return std::nullopt;
    return votes.first();
}

} // namespace quorvel
