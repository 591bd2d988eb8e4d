#pragma once

#include "features/surveys/survey_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The figures and choices the survey screens show, worked out without widgets.
namespace quorvel::survey_figures {

// The largest total a matrix row's bars are measured against.
constexpr qint64 kMaxRowTotal = 1073741824;

// count / total × 100, halves rounded away from zero; not clamped (several answers per member can
// make it exceed 100). 0 when total is not above 0.
qint64 percent(qint64 count, qint64 total);
// count / total clamped to 0 to 1: how much of a bar is filled.
double fill(qint64 count, qint64 total);
// "3 · 60%": the count line of a bar, the same in every language.
QString countLine(qint64 count, qint64 total);
// The response rate in whole percent, clamped to 0 to 100; none below one recipient.
std::optional<qint64> responseRate(qint64 respondents, qint64 recipients);
// The sum of a matrix row's counts, clamped to 1 .. kMaxRowTotal.
qint64 rowTotal(const QList<qint64>& counts);

// "<trimmed title or survey>-results.<format>".
QString exportFileName(const QString& title, const QString& format);

// The workspace filter's options: every item's trimmed label, empty ones left out, once each, in
// plain character-code order.
QStringList workspaceOptions(const QList<SurveyItem>& items);
// The items a tab ("active", "completed", "all"), a workspace (empty: all) and a lower-cased search
// keep, in the order received.
QList<SurveyItem> filtered(const QList<SurveyItem>& items, const QString& tab, const QString& workspace,
                           const QString& query);

} // namespace quorvel::survey_figures
