/*
 * Turns offline states, times and sizes into the words and colours the offline screens show. The
 * functions keep no state; the caller passes the current time in, so several ages can be measured
 * against one moment. offlineHeaderLine builds on offlineAgo, while the others stand alone.
 */
#include "features/offline/offline_texts.h"

#include "core/l10n/l10n.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace quorvel {

QString offlineAgo(const QDateTime& moment, const QDateTime& now)
{
    // The divisions below drop the remainder: 59 s is "just now", 3599 s is "59m ago" and 3600 s
    // is "1h ago". A moment later than `now` gives a negative count, which also reads "just now".
    const qint64 seconds = moment.secsTo(now);
    if (seconds < 60)
        return L10n::t(u"just now"_s);
    if (seconds < 60 * 60)
        return L10n::f(u"{0}m ago"_s, {seconds / 60});
    if (seconds < 24 * 60 * 60)
        return L10n::f(u"{0}h ago"_s, {seconds / 3600});
    // Month names in English in every interface language, like every date on screen.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment.toLocalTime(), u"MMM d, HH:mm"_s);
}

QString offlineSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    // Rounded to the nearest whole: 1536 bytes are 1.5 and give "2 KB".
    if (bytes < 1024 * 1024)
        return QString::number(qRound64(double(bytes) / 1024)) + u" KB"_s;
    // 1572864 bytes give "1.5 MB". QString::number ignores the locale, so the decimal mark is a
    // point in every language.
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + u" MB"_s;
}

QString offlineBarLine(int pending)
{
    if (pending == 0)
        return L10n::t(u"Tap to open your offline meetings"_s);
    return L10n::f(u"Working offline · {0} change(s) to sync"_s, {pending});
}

OfflineChipVisual offlineChipVisual(const OfflineGlobalStatus& status)
{
    // Being offline outranks the counts, so failed changes do not show on the chip until the
    // connection is back.
    if (!status.isOnline) {
        if (status.pendingCount == 0)
            return {OfflineChipVisual::Kind::offline, L10n::t(u"Offline"_s), offline_colors::kAttention};
        return {OfflineChipVisual::Kind::offline, L10n::f(u"Offline · {0}"_s, {status.pendingCount}),
                offline_colors::kAttention};
    }
    // The default visual has the kind `hidden`.
    if (status.pendingCount + status.failedCount == 0)
        return {};
    if (status.failedCount == 0)
        return {OfflineChipVisual::Kind::pending, QString::number(status.pendingCount),
                offline_colors::kPending};
    // Failures hide the pending count: 3 pending and 1 failed show "1" in the failed colour.
    return {OfflineChipVisual::Kind::failed, QString::number(status.failedCount), offline_colors::kFailed};
}

QString offlineHeaderLine(const OfflineGlobalStatus& status, const QDateTime& now)
{
    // Online, synced five minutes ago, with 2 pending and 1 failed gives "Online · last sync 5m
    // ago · 2 pending · 1 failed".
    QString state;
    if (status.isOnline) {
        state = status.lastSyncUtc
                    ? L10n::f(u"Online · last sync {0}"_s, {offlineAgo(*status.lastSyncUtc, now)})
                    : L10n::t(u"Online"_s);
    } else {
        state = status.lastOnlineUtc
                    ? L10n::f(u"Offline · last online {0}"_s, {offlineAgo(*status.lastOnlineUtc, now)})
                    : L10n::t(u"Offline"_s);
    }
    QString line = L10n::f(u"{0} · {1} pending"_s, {state, status.pendingCount});
    if (status.failedCount > 0)
        line += L10n::f(u" · {0} failed"_s, {status.failedCount});
    return line;
}

QString offlineActionLabel(OfflineChangeType type)
{
    // There is no default case, so a compiler that checks switches can point out a new type
    // without a label.
    switch (type) {
    case OfflineChangeType::annotationAdd:
        return L10n::t(u"Annotation added"_s);
    case OfflineChangeType::annotationUpdate:
        return L10n::t(u"Annotation edited"_s);
    case OfflineChangeType::annotationDelete:
        return L10n::t(u"Annotation deleted"_s);
    case OfflineChangeType::noteAdd:
        return L10n::t(u"Note added"_s);
    case OfflineChangeType::noteUpdate:
        return L10n::t(u"Note edited"_s);
    case OfflineChangeType::noteDelete:
        return L10n::t(u"Note deleted"_s);
    case OfflineChangeType::commentAdd:
        return L10n::t(u"Comment posted"_s);
    }
    return {};
}

OfflinePill offlineStatusPill(QueuedStatus status)
{
    switch (status) {
    case QueuedStatus::pending:
        return {L10n::t(u"Pending"_s), offline_colors::kPending};
    case QueuedStatus::completed:
        return {L10n::t(u"Synced"_s), offline_colors::kSynced};
    case QueuedStatus::failed:
        return {L10n::t(u"Failed"_s), offline_colors::kFailed};
    case QueuedStatus::conflict:
        return {L10n::t(u"Needs attention"_s), offline_colors::kAttention};
    }
    // A value outside the enum gives an empty label and an invalid colour.
    return {};
}

} // namespace quorvel
