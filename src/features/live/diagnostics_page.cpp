/*
 * Holds the logic behind a diagnostics page as free functions without state of their own:
 * narrowing a log to one tag, naming a saved copy, and turning a probe's result into a verdict
 * with a sentence. The sentences pass through L10n, so their wording follows the user's language.
 * The functions don't call one another and need no order of calls.
 */
#include "features/live/diagnostics_page.h"

#include "core/l10n/l10n.h"

using namespace Qt::StringLiterals;

namespace quorvel::diagnostics_page {

const QStringList kFilters{u"all"_s,   u"doc"_s,  u"record"_s, u"join"_s, u"media"_s, u"laser"_s,
                           u"audio"_s, u"live"_s, u"anno"_s,   u"chat"_s, u"ask"_s};

QStringList linesFor(const QStringList& lines, const QString& filter)
{
    if (filter == kAllFilter)
        return lines;
    // The brackets are part of the search, so "live" finds "[live]" but not the bare word in a
    // message. The match is case-sensitive and may sit anywhere in the line.
    const QString tag = u'[' + filter + u']';
    QStringList shown;
    for (const QString& line : lines) {
        if (line.contains(tag))
            shown.append(line);
    }
    return shown;
}

QString saveFileName(const QDateTime& at)
{
    return u"quorvel-diag-"_s + at.toString(u"yyyyMMdd-HHmmss"_s) + u".txt"_s;
}

ProbeOutcome probeOutcome(const AiServiceInfo& info)
{
    if (!info.reached)
        return {false, L10n::t(u"Cannot reach your sign-in server — check your connection."_s)};
    // A missing status becomes 0, which fits no case below and ends in the last sentence as HTTP
    // 0.
    const int status = info.status.value_or(0);
    if (status == 200 && info.serviceUp)
        return {true, L10n::t(u"Quorvel AI is reachable through your server."_s)};
    if (status == 200) {
        return {false,
                L10n::t(u"Your server is running but cannot reach the AI service. Check the AI server is "
                        "deployed and started."_s)};
    }
    if (status == 401 || status == 403) {
        return {false,
                L10n::f(u"The server rejected your session (HTTP {0}). Sign out and back in, then retry."_s,
                        {status})};
    }
    if (status == 404) {
        return {false, L10n::t(u"Your server is reachable but does not have the AI endpoint yet — deploy the "
                               "latest Vesk.Web build."_s)};
    }
    return {false, L10n::f(u"Unexpected response from your server (HTTP {0})."_s, {status})};
}

} // namespace quorvel::diagnostics_page
