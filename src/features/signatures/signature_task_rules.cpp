/*
 * Turns signing tasks and placeholders into labels, colours, filtered lists, date texts and box
 * positions for the screens to draw. The functions keep no state between calls and work only from
 * their arguments, apart from translations and the local time zone. Date texts go through one
 * parser and then either the fixed English format or a cut of the raw text. A placeholder's box
 * kind depends first on its status and only then on whose it is.
 */
#include "features/signatures/signature_task_rules.h"

#include "core/l10n/l10n.h"

#include <QDateTime>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace quorvel::sigtasks {

namespace {

const QString kJoin = u"  \u00B7  "_s;

// Never translated, as the dates of the signing records read the same in every language.
QString shortOf(const QDate& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The date must be valid: an invalid one has month 0 and would read before the array. Both
    // callers pass only dates that parsed() accepted.
    return u"%1 %2 %3"_s.arg(date.day()).arg(QLatin1StringView(months[date.month() - 1])).arg(date.year());
}

QString fallback(const QString& text)
{
    return text.left(10);
}

std::optional<QDateTime> parsed(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!dt.isValid())
        return std::nullopt;
    // A time with an offset is read as the UTC time it names, like one marked "Z".
    if (dt.timeSpec() == Qt::OffsetFromUTC)
        dt = dt.toUTC();
    return dt;
}

} // namespace

Look statusLook(const QString& status)
{
    const QString s = status.toLower();
    if (s == "signed"_L1)
        return {u"Signed"_s, kGreen};
    if (s == "declined"_L1)
        return {u"Declined"_s, kRed};
    if (s == "reopenrequested"_L1)
        return {u"Re-open requested"_s, kAmber};
    return {u"To sign"_s, kBlue};
}

ActionLook actionLook(const QString& action)
{
    const QString a = action.toLower();
    if (a == "signed"_L1)
        return {u"Signed"_s, kGreen, true};
    if (a == "reopenrequested"_L1)
        return {u"Re-open requested"_s, kAmber, true};
    if (a == "reopenapproved"_L1)
        return {u"Re-open approved"_s, kGreen, true};
    if (a == "reopenrejected"_L1)
        return {u"Re-open declined"_s, kRed, true};
    if (a == "declined"_L1)
        return {u"Declined"_s, kRed, true};
    // The label is the action as received, not the lower-cased copy used for comparing.
    return {action, kBlue, false};
}

QList<MySignatureTask> visibleTasks(const QList<MySignatureTask>& tasks, const QString& tab,
                                    const QString& search)
{
    const QString q = search.trimmed().toLower();
    QList<MySignatureTask> shown;
    for (const MySignatureTask& task : tasks) {
        // Only the pending and signed tabs filter by status; another tab value, "all" included,
        // leaves just the search.
        if (tab == QLatin1StringView(kPendingTab) && !task.isPending())
            continue;
        if (tab == QLatin1StringView(kSignedTab) && !task.isSigned() && !task.isReopenRequested())
            continue;
        if (!q.isEmpty() && !task.meetingTitle.toLower().contains(q) &&
            !task.documentName.toLower().contains(q))
            continue;
        shown.append(task);
    }
    return shown;
}

int pendingCount(const QList<MySignatureTask>& tasks)
{
    return int(
        std::count_if(tasks.begin(), tasks.end(), [](const MySignatureTask& t) { return t.isPending(); }));
}

QString metaLine(const MySignatureTask& task)
{
    QStringList parts;
    if (task.pageNumber > 0)
        parts.append(L10n::f(u"Page {0}"_s, {task.pageNumber}));
    // A signed task without a signing date falls through to the meeting date, so page 3 may read
    // "Page 3" and then either date.
    if (task.isSigned() && !task.signedOn.isEmpty())
        parts.append(L10n::f(u"Signed {0}"_s, {dateShort(task.signedOn)}));
    else if (!task.meetingDate.isEmpty())
        parts.append(dateShort(task.meetingDate));
    return parts.join(kJoin);
}

QStringList menuEntries(const MySignatureTask& task)
{
    QStringList entries;
    if (task.isSigned())
        entries.append(QString::fromLatin1(kReopenEntry));
    // A pending task with signVersion 1 gets only the history entry; a signed one gets re-open,
    // then history.
    if (!task.isPending() || task.signVersion >= 1)
        entries.append(QString::fromLatin1(kHistoryEntry));
    return entries;
}

QString dateShort(const QString& text)
{
    if (text.isEmpty())
        return {};
    const std::optional<QDateTime> dt = parsed(text);
    // There is no change to local time here: "2025-03-05T00:30:00+02:00" is 22:30 UTC the day
    // before and gives "4 Mar 2025".
    return dt ? shortOf(dt->date()) : fallback(text);
}

QString dateTime(const QString& text)
{
    if (text.isEmpty())
        return {};
    const std::optional<QDateTime> dt = parsed(text);
    if (!dt)
        return fallback(text);
    // A text without an offset was parsed as local time already, so this leaves it unchanged.
    const QDateTime local = dt->toLocalTime();
    return shortOf(local.date()) + u", "_s + local.time().toString(u"HH:mm"_s);
}

bool isMine(const SignaturePlaceholder& placeholder, const QString& myEmail)
{
    return !myEmail.isEmpty() && placeholder.assignedUserEmail.trimmed().toLower() == myEmail;
}

BoxKind boxKind(const SignaturePlaceholder& placeholder, const QString& myEmail)
{
    // Status comes before ownership, so the user's own signed box is no longer a target. Text that
    // decodes to no bytes gives the plain label.
    if (placeholder.isSigned())
        return decodedImage(placeholder.signatureImageBase64).isEmpty() ? BoxKind::signedLabel
                                                                        : BoxKind::signedImage;
    if (placeholder.isDeclined())
        return BoxKind::declined;
    return isMine(placeholder, myEmail) ? BoxKind::myTarget : BoxKind::otherSigner;
}

QList<SignaturePlaceholder> myPending(const QList<SignaturePlaceholder>& placeholders, const QString& myEmail)
{
    QList<SignaturePlaceholder> mine;
    for (const SignaturePlaceholder& p : placeholders)
        if (p.isPending() && isMine(p, myEmail))
            mine.append(p);
    return mine;
}

std::optional<QRectF> overlayRect(const SignaturePlaceholder& p, QSizeF pagePoints, QSizeF shown)
{
    if (pagePoints.width() <= 0 || pagePoints.height() <= 0)
        return std::nullopt;
    const double W = shown.width();
    const double H = shown.height();
    // The vertical axis is flipped by measuring from the box's top edge. On a 600 x 800 page shown
    // at 300 x 400, a box at (60, 80) of 120 x 40 lands at left 30, top (1 - 120 / 800) * 400 =
    // 340, sized 60 x 20.
    const QRectF box(p.xPt / pagePoints.width() * W, (1 - (p.yPt + p.heightPt) / pagePoints.height()) * H,
                     p.widthPt / pagePoints.width() * W, p.heightPt / pagePoints.height() * H);
    if (box.width() <= 0 || box.height() <= 0)
        return std::nullopt;
    return box;
}

QByteArray decodedImage(const QString& base64)
{
    if (base64.isEmpty())
        return {};
    // Decoding is strict, so one bad character rejects the whole text instead of being skipped.
    const QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? *r : QByteArray();
}

} // namespace quorvel::sigtasks
