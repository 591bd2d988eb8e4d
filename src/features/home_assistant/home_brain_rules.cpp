#include "features/home_assistant/home_brain_rules.h"

#include "domain/meetings_filters.h"
#include "features/assistant/ask_quorvel_intent.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel::home_brain_rules {

namespace {

QString homeMatchText(const QString& text)
{
    return normalizeArabic(text.toLower()).trimmed();
}

// The distinct words of at least two characters, in order.
QStringList homeMatchWords(const QString& normalised)
{
    static const QRegularExpression space(u"\\s+"_s);
    QStringList out;
    for (const QString& w : normalised.split(space, Qt::SkipEmptyParts)) {
        if (w.size() >= 2 && !out.contains(w))
            out.append(w);
    }
    return out;
}

// +15 for each request word found inside a word of one of the labels.
int homeWordPoints(const QStringList& requestWords, const QStringList& labels)
{
    static const QRegularExpression space(u"\\s+"_s);
    QStringList labelWords;
    for (const QString& label : labels)
        labelWords += label.split(space, Qt::SkipEmptyParts);
    int points = 0;
    for (const QString& w : requestWords) {
        for (const QString& lw : labelWords) {
            if (lw.contains(w)) {
                points += 15;
                break;
            }
        }
    }
    return points;
}

// +100 for an equal label, +45 when either contains the other.
int homeLabelPoints(const QString& label, const QString& request)
{
    int points = 0;
    if (label == request)
        points += 100;
    if (!label.isEmpty() && (label.contains(request) || request.contains(label)))
        points += 45;
    return points;
}

QLocale homeSpeechLocale(bool arabic)
{
    return arabic ? QLocale(QLocale::Arabic, QLocale::SaudiArabia)
                  : QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

QList<MeetingMatch> matchMeetings(const QString& request, const QList<MeetingInvitation>& meetings)
{
    const QString q = homeMatchText(request);
    if (q.isEmpty())
        return {};
    const QString raw = request.toLower();
    const QStringList words = homeMatchWords(q);
    QList<MeetingMatch> out;
    for (const MeetingInvitation& m : meetings) {
        const QString title = homeMatchText(m.meetingTitle);
        const QString committee = homeMatchText(m.committeeName);
        const QString code = m.meetingCode.toLower();
        int score = homeLabelPoints(title, q);
        if (!committee.isEmpty() && committee.contains(q))
            score += 25;
        if (!code.isEmpty() && (code == q || raw.contains(code)))
            score += 100;
        score += homeWordPoints(words, {title, committee});
        if (score >= kMinMatchScore)
            out.append({m, score});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const MeetingMatch& a, const MeetingMatch& b) { return a.score > b.score; });
    return out;
}

int bestByText(const QString& request, const QStringList& labels)
{
    const QString q = homeMatchText(request);
    if (q.isEmpty() || labels.isEmpty())
        return -1;
    const QStringList words = homeMatchWords(q);
    int best = -1;
    int bestScore = -1;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString label = homeMatchText(labels.at(i));
        const int score = homeLabelPoints(label, q) + homeWordPoints(words, {label});
        if (score > bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    return bestScore >= kMinMatchScore ? best : -1;
}

QString fmtWhen(const QDateTime& when, const QDateTime& now, bool arabic)
{
    const QDateTime local = when.toLocalTime();
    const QLocale locale = homeSpeechLocale(arabic);
    const QString time = locale.toString(local.time(), u"h:mm AP"_s);
    const qint64 days = todayStart(now).secsTo(local.date().startOfDay()) / (24 * 3600);
    if (days == 0)
        return arabic ? u"اليوم الساعة "_s + time : u"today at "_s + time;
    if (days == 1)
        return arabic ? u"بكرة الساعة "_s + time : u"tomorrow at "_s + time;
    if (arabic) {
        return u"يوم "_s + QString::number(local.date().day()) + u'/' +
               QString::number(local.date().month()) + u" الساعة "_s + time;
    }
    return locale.toString(local.date(), u"dddd, d MMM"_s) + u" at "_s + time;
}

QDateTime todayStart(const QDateTime& now)
{
    return now.toLocalTime().date().startOfDay();
}

QDateTime weekStart(const QDateTime& now)
{
    const QDate today = now.toLocalTime().date();
    return today.addDays(-(today.dayOfWeek() - 1)).startOfDay();
}

int countInWindow(const QList<MeetingInvitation>& meetings, const QDateTime& from, int days)
{
    const QDateTime to = from.addSecs(qint64(days) * 24 * 3600);
    int n = 0;
    for (const MeetingInvitation& m : meetings) {
        const QDateTime start = m.firstStart();
        if (!meetingIsTerminal(m) && start.isValid() && start >= from && start < to)
            ++n;
    }
    return n;
}

int nextMeetingIndex(const QList<MeetingInvitation>& feed, const QDateTime& now)
{
    for (qsizetype i = 0; i < feed.size(); ++i) {
        const MeetingInvitation& m = feed.at(i);
        if (m.isLive)
            return int(i);
        const QDateTime start = m.firstStart();
        if (start.isValid() && start >= now && !meetingIsTerminal(m))
            return int(i);
    }
    return -1;
}

} // namespace quorvel::home_brain_rules
