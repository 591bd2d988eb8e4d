/*
 * Turns the loosely written statuses of review rooms into one fixed set of names and derives
 * labels, completion, filters and choices from them. Nearly every comparison goes through
 * normalizeStatus first, so a spelling it does not know is matched only exactly. Document statuses
 * are looked up by the key from reviewRoomDocumentKey, and signatures are matched to documents
 * through their page ranges. buildDecisionNote writes the statuses out as JSON and
 * parseDecisionDocumentStatuses reads them back. The functions keep no state between calls beyond
 * constant tables.
 */
#include "features/review_rooms/review_room_status.h"

#include "core/l10n/l10n.h"
#include "core/util/json_read.h"
#include "core/util/ordered_json.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel::review_room {

// Ignores case and outer spaces for the forms in the table: " Done " becomes "DoneReview", and
// blank text becomes "Pending". Anything else is returned exactly as given, so "Opened" passes
// through for matchesStatusFilter to recognise.
QString normalizeStatus(const QString& status)
{
    static const QList<QPair<QString, QString>> forms{
        {u"pending"_s, u"Pending"_s},
        {u"inprogress"_s, u"InProgress"_s},
        {u"done"_s, u"DoneReview"_s},
        {u"donereview"_s, u"DoneReview"_s},
        {u"approved"_s, u"Approved"_s},
        {u"signed"_s, u"SignedOff"_s},
        {u"signedoff"_s, u"SignedOff"_s},
        {u"rejected"_s, u"Rejected"_s},
        {u"returnedwithcomments"_s, u"ReturnedWithComments"_s},
    };
    const QString s = status.trimmed().toLower();
    if (s.isEmpty())
        return u"Pending"_s;
    for (const auto& [form, canonical] : forms)
        if (s == form)
            return canonical;
    return status;
}

QString statusLabel(const QString& status)
{
    static const QList<QPair<QString, QString>> labels{
        {u"Pending"_s, u"Pending"_s},
        {u"InProgress"_s, u"In progress"_s},
        {u"DoneReview"_s, u"Done reviewing"_s},
        {u"Approved"_s, u"Approved"_s},
        {u"SignedOff"_s, u"Signed"_s},
        {u"Rejected"_s, u"Rejected"_s},
        {u"ReturnedWithComments"_s, u"Returned with comments"_s},
    };
    // A status outside the table is shown as it was received, untranslated.
    const QString s = normalizeStatus(status);
    for (const auto& [canonical, label] : labels)
        if (s == canonical)
            return L10n::t(label);
    return status.isEmpty() ? L10n::t(u"Pending"_s) : status;
}

// Coarser than statusLabel: "InProgress" and any unknown status also read as "Pending".
QString docStatusLabel(const QString& status)
{
    const QString s = normalizeStatus(status);
    if (s == u"SignedOff")
        return L10n::t(u"Signed"_s);
    if (s == u"Approved" || s == u"DoneReview")
        return L10n::t(u"Done"_s);
    if (s == u"Rejected")
        return L10n::t(u"Rejected"_s);
    if (s == u"ReturnedWithComments")
        return L10n::t(u"Returned"_s);
    return L10n::t(u"Pending"_s);
}

QString completedStatusFor(const QString& purpose)
{
    if (purpose == QLatin1StringView(kForApproval))
        return u"Approved"_s;
    if (purpose == QLatin1StringView(kForSignOff))
        return u"SignedOff"_s;
    // Any purpose other than approval or sign-off, an empty one included, completes as a plain
    // review.
    return u"DoneReview"_s;
}

// Only the purpose's own final status counts: "Approved" does not complete a document in a
// sign-off room.
bool isDocCompletedForPurpose(const QString& purpose, const QString& status)
{
    return normalizeStatus(status) == completedStatusFor(purpose);
}

// The room is complete only when each document is. A document without an entry counts as
// "Pending", and a rejected one also holds the room at "InProgress": for approval, "Approved" plus
// "Rejected" gives "InProgress". No documents means "InProgress" too, never complete.
QString deriveOverallStatus(const QString& purpose, const QList<ReviewRoomDocument>& documents,
                            const StatusMap& statuses)
{
    if (documents.isEmpty())
        return u"InProgress"_s;
    for (const ReviewRoomDocument& d : documents) {
        const QString status = statusOf(statuses, reviewRoomDocumentKey(d)).value_or(QString());
        if (!isDocCompletedForPurpose(purpose, status))
            return u"InProgress"_s;
    }
    return completedStatusFor(purpose);
}

// Without an id, the key is made from the archive id and page range: archive "A7" with start page
// 0 and 3 pages gives "A7:1:3". The defaults of 1 keep the key the same whether a field is unset
// or 1. With neither id the key is empty.
QString reviewRoomDocumentKey(const ReviewRoomDocument& document)
{
    if (!document.id.isEmpty())
        return document.id;
    if (document.documentArchiveId.isEmpty())
        return {};
    const int count = document.pageCount > 0 ? document.pageCount : 1;
    return u"%1:%2:%3"_s.arg(document.documentArchiveId).arg(documentStartPage(document)).arg(count);
}

int documentStartPage(const ReviewRoomDocument& document)
{
    return document.startPage > 0 ? document.startPage : 1;
}

// The last page is inclusive: start 4 with 3 pages ends at 6. A missing count is taken as one
// page, so the range is not empty.
int documentEndPage(const ReviewRoomDocument& document)
{
    return documentStartPage(document) + (document.pageCount > 0 ? document.pageCount : 1) - 1;
}

namespace {

bool covers(const ReviewRoomDocument& document, int page)
{
    return documentStartPage(document) <= page && page <= documentEndPage(document);
}

} // namespace

// One signed page inside the range is enough: a document on pages 4 to 6 is signed once page 5 is.
bool isDocumentSigned(const ReviewRoomDocument& document, const QSet<int>& signedPages)
{
    for (int page : signedPages)
        if (covers(document, page))
            return true;
    return false;
}

bool allDocumentsSigned(const QList<ReviewRoomDocument>& documents, const QSet<int>& signedPages)
{
    // With no documents to check against, any signed page counts as the whole pack being signed.
    if (documents.isEmpty())
        return !signedPages.isEmpty();
    for (const ReviewRoomDocument& d : documents)
        if (!isDocumentSigned(d, signedPages))
            return false;
    return true;
}

int signedDocumentCount(const QList<ReviewRoomDocument>& documents, const QSet<int>& signedPages)
{
    int count = 0;
    for (const ReviewRoomDocument& d : documents)
        if (isDocumentSigned(d, signedPages))
            ++count;
    return count;
}

std::optional<ReviewRoomDocument> documentForPage(const QList<ReviewRoomDocument>& documents, int page)
{
    // Where page ranges overlap, the earliest document in the list wins.
    for (const ReviewRoomDocument& d : documents)
        if (covers(d, page))
            return d;
    if (documents.isEmpty())
        return std::nullopt;
    return documents.first();
}

// "Rejected" and "ReturnedWithComments" fall under none of the three named groups, so they appear
// only under "all" or a filter name not known here, which lets everything through.
bool matchesStatusFilter(const QString& status, const QString& filter)
{
    if (filter == u"all")
        return true;
    const QString s = normalizeStatus(status);
    if (filter == u"pending")
        return QStringList{u"NotInvited"_s, u"Invited"_s, u"Opened"_s, u"NoResponse"_s, u"Pending"_s}
            .contains(s);
    if (filter == u"inprogress")
        return s == u"InProgress";
    if (filter == u"completed")
        return QStringList{u"DoneReview"_s, u"Approved"_s, u"SignedOff"_s}.contains(s);
    return true;
}

QList<StatusOption> decisionOptions(const QString& purpose)
{
    const StatusOption returned{L10n::t(u"Return with comments"_s), u"ReturnedWithComments"_s};
    if (purpose == QLatin1StringView(kForApproval))
        return {{L10n::t(u"Approve"_s), u"Approved"_s}, {L10n::t(u"Reject"_s), u"Rejected"_s}, returned};
    if (purpose == QLatin1StringView(kForSignOff))
        return {{L10n::t(u"Sign off"_s), u"SignedOff"_s}, {L10n::t(u"Reject"_s), u"Rejected"_s}, returned};
    return {{L10n::t(u"Mark done reviewing"_s), u"DoneReview"_s}, returned};
}

// The second choice must carry the value completedStatusFor gives for the same purpose; otherwise
// picking it would not complete the document.
QList<StatusOption> coverDocOptions(const QString& purpose)
{
    const StatusOption pending{L10n::t(u"Pending"_s), u"Pending"_s};
    if (purpose == QLatin1StringView(kForSignOff))
        return {pending, {L10n::t(u"Signed"_s), u"SignedOff"_s}};
    if (purpose == QLatin1StringView(kForApproval))
        return {pending, {L10n::t(u"Approved"_s), u"Approved"_s}};
    return {pending, {L10n::t(u"Done"_s), u"DoneReview"_s}};
}

QList<StatusOption> coverReviewerOptions(const QString& purpose)
{
    // Here "Pending" sends "InProgress", unlike the document choice of the same label, which sends
    // "Pending".
    QList<StatusOption> options{{L10n::t(u"Pending"_s), u"InProgress"_s}};
    options.append(decisionOptions(purpose));
    return options;
}

std::optional<QString> statusOf(const StatusMap& map, const QString& key)
{
    for (const auto& [k, v] : map)
        if (k == key)
            return v;
    return std::nullopt;
}

void setStatus(StatusMap& map, const QString& key, const QString& status)
{
    for (auto& entry : map) {
        if (entry.first == key) {
            entry.second = status;
            return;
        }
    }
    map.append({key, status});
}

// Order does not matter, and spellings of one status are equal: "done" matches "DoneReview".
// Checking sizes and then each key of one map is enough because a key occurs once per map. A
// missing key is a difference, even against "Pending".
bool statusMapsEqual(const StatusMap& a, const StatusMap& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& [key, value] : a) {
        const std::optional<QString> other = statusOf(b, key);
        if (!other || normalizeStatus(*other) != normalizeStatus(value))
            return false;
    }
    return true;
}

QString buildDecisionNote(const QString& closedOn, const StatusMap& documentStatuses,
                          const QString& overallStatus)
{
    JsonFields statuses;
    for (const auto& [key, value] : documentStatuses)
        statuses.append({key, value});
    // These fields take finished JSON text, so the plain strings are encoded first while the
    // nested object goes in as it is. A QJsonObject would sort the keys and lose the order.
    const JsonTextFields note{
        {u"documentStatuses"_s, orderedJsonObject(statuses)},
        {u"overallStatus"_s, compactJson(overallStatus)},
        {u"closedOn"_s, compactJson(closedOn)},
    };
    return QString::fromUtf8(orderedJsonObject(note));
}

QString closedOnText(const QDateTime& moment)
{
    // The "Z" is appended by hand, so the conversion to UTC must come first: 14:05:09.007 at
    // +02:00 is written as 12:05:09.007Z.
    return moment.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
}

// Blank text, invalid JSON, or a note without a "documentStatuses" object gives an empty map, not
// an error. QJsonObject iterates by sorted key, so the task's document order is not restored;
// statusMapsEqual does not depend on it.
StatusMap parseDecisionDocumentStatuses(const QString& note)
{
    if (note.trimmed().isEmpty())
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(note.toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonValue statuses = doc.object().value("documentStatuses"_L1);
    if (!statuses.isObject())
        return {};
    StatusMap map;
    const QJsonObject o = statuses.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue v = it.value();
        // A JSON null becomes the text "null", which normalizeStatus leaves alone, so it is not
        // taken for "Pending".
        map.append({it.key(), normalizeStatus(v.isNull() ? u"null"_s : json::text(v))});
    }
    return map;
}

} // namespace quorvel::review_room
