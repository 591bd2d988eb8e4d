/*
 * Pure functions that turn review tasks, comments and timeline entries into the texts, order and
 * tones the agenda-review pages show. They keep no state between calls, so each can be called
 * alone and in any order. `placeLine` and `timelineLine` share `joinNonEmpty`, which drops empty
 * parts before joining.
 */
#include "features/meetings/agenda_review_rules.h"

#include "core/l10n/composed_text.h"
#include "core/l10n/l10n.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace quorvel::agenda_review {

namespace {

const QString kSeparator = u" · "_s;

QString joinNonEmpty(const QStringList& parts)
{
    // Filtering first avoids a dangling separator: an empty stage with chain "Board" gives
    // "Board", not " · Board".
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return ComposedText::join(kept, kSeparator);
}

QString pad2(int value)
{
    return u"%1"_s.arg(value, 2, 10, QChar(u'0'));
}

} // namespace

QStringList statusFilterWords()
{
    return {u"InProgress"_s, u"Approved"_s, u"ChangesRequested"_s, u"Rejected"_s};
}

QString placeLine(const ReviewTask& task)
{
    return joinNonEmpty({task.stageName, task.chainName});
}

CardPill cardPill(const ReviewTask& task)
{
    // Checked first, so a task that still awaits action shows that even when a decision is already
    // recorded. An organiser never gets the decision pill.
    if (task.isActionable())
        return CardPill::actionNeeded;
    if (!task.myDecision.isEmpty() && !task.isOrganiser())
        return CardPill::decision;
    return CardPill::none;
}

QString emptyText(const QString& scope, bool failed)
{
    if (failed)
        return L10n::t(u"Couldn’t load review tasks. Pull down to retry."_s);
    if (scope == QLatin1String(kReviewerScope))
        return L10n::t(u"No agendas are waiting for your review."_s);
    // Any scope other than the reviewer's ends here, not just the organiser's key.
    return L10n::t(u"You haven’t sent any agenda for review."_s);
}

QList<ThreadTile> commentThread(const QList<ReviewComment>& comments)
{
    QList<ThreadTile> tiles;
    // Pointers into `comments`, which is not changed during the call, so they stay valid.
    QList<const ReviewComment*> topLevel;
    for (const ReviewComment& c : comments) {
        if (c.parentId.isEmpty()) {
            topLevel.append(&c);
            tiles.append({c, false});
        }
    }
    // Replies follow all top-level comments, grouped under their parents' order.
    for (const ReviewComment* parent : topLevel) {
        // With comments 1, 2 (reply to 1), 3 and 4 (reply to 1), the result is 1, 3, 2, 4.
        for (const ReviewComment& c : comments) {
            if (!c.parentId.isEmpty() && c.parentId == parent->id)
                tiles.append({c, true});
        }
    }
    return tiles;
}

DotTone dotTone(const QString& action)
{
    // The order of the tests decides when several words match: an action containing both
    // "Approved" and "Changes" is green. "ChangesRequested" is amber, and an action with none of
    // these words is blue.
    if (action.contains(u"Approved"_s) || action.contains(u"Completed"_s))
        return DotTone::green;
    if (action.contains(u"Rejected"_s))
        return DotTone::red;
    if (action.contains(u"Changes"_s))
        return DotTone::amber;
    return DotTone::blue;
}

QString formatTime(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return QString::number(d.year()) + u'-' + pad2(d.month()) + u'-' + pad2(d.day()) + u' ' + pad2(t.hour()) +
           u':' + pad2(t.minute());
}

QString timelineLine(const QString& actorName, const QDateTime& occurredOn)
{
    // `formatTime` does not check its input, so an invalid time is replaced by an empty text here
    // and drops out of the line.
    return joinNonEmpty({actorName, occurredOn.isValid() ? formatTime(occurredOn) : QString()});
}

} // namespace quorvel::agenda_review
