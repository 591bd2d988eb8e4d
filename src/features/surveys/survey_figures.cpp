/*
 * Turns raw counts and list rows into the numbers, texts and selections the survey screens
 * display, keeping no state. countLine and responseRate both build on percent, so rounding and the
 * zero-total guard sit in one place, while fill has its own guard because it feeds a drawn width.
 * workspaceOptions and filtered trim labels alike, so an option from the first matches its rows in
 * the second.
 */
#include "features/surveys/survey_figures.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvel::survey_figures {

qint64 percent(qint64 count, qint64 total)
{
    if (total <= 0)
        return 0;
    // std::round takes halves away from zero.
    return qint64(std::round(double(count) * 100.0 / double(total)));
}

double fill(qint64 count, qint64 total)
{
    // Without this, 0 of 0 would be NaN, which the clamp below does not repair.
    if (total <= 0)
        return 0;
    return std::clamp(double(count) / double(total), 0.0, 1.0);
}

QString countLine(qint64 count, qint64 total)
{
    return u"%1 \u00B7 %2%"_s.arg(count).arg(percent(count, total));
}

std::optional<qint64> responseRate(qint64 respondents, qint64 recipients)
{
    if (recipients < 1)
        return std::nullopt;
    // 7 respondents of 5 recipients work out at 140 and are returned as 100.
    return std::clamp(percent(respondents, recipients), qint64(0), qint64(100));
}

qint64 rowTotal(const QList<qint64>& counts)
{
    qint64 sum = 0;
    for (qint64 c : counts)
        sum = std::clamp(sum + c, qint64(0) - kMaxRowTotal, kMaxRowTotal);
    // The floor of 1 gives an empty or all-zero row a usable divisor, so its bars read 0%.
    return std::clamp(sum, qint64(1), kMaxRowTotal);
}

QString exportFileName(const QString& title, const QString& format)
{
    const QString trimmed = title.trimmed();
    return (trimmed.isEmpty() ? u"survey"_s : trimmed) + u"-results."_s + format;
}

QStringList workspaceOptions(const QList<SurveyItem>& items)
{
    QSet<QString> seen;
    QStringList options;
    for (const SurveyItem& item : items) {
        const QString label = item.workspaceLabel.trimmed();
        if (!label.isEmpty() && !seen.contains(label)) {
            seen.insert(label);
            options.append(label);
        }
    }
    // Plain character-code order: upper case before lower case, no locale rules.
    std::sort(options.begin(), options.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return options;
}

QList<SurveyItem> filtered(const QList<SurveyItem>& items, const QString& tab, const QString& workspace,
                           const QString& query)
{
    QList<SurveyItem> kept;
    for (const SurveyItem& item : items) {
        // A tab other than "active" or "completed" passes both tests and keeps every item.
        if (tab == u"active"_s && item.isCompleted)
            continue;
        if (tab == u"completed"_s && !item.isCompleted)
            continue;
        // Only the item's side is trimmed, so workspace must arrive trimmed already.
        if (!workspace.isEmpty() && item.workspaceLabel.trimmed() != workspace)
            continue;
        if (!query.isEmpty() && !item.title.toLower().contains(query))
            continue;
        kept.append(item);
    }
    return kept;
}

} // namespace quorvel::survey_figures
