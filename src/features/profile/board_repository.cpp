/*
 * Fetches board identities for the signed-in user or for a list of e-mail addresses, and turns
 * failures into empty or partial results. The single read leaves that to the call's rules and
 * `orFallback`; the list has its own try block, so that what was read before an error is kept.
 */
#include "features/profile/board_repository.h"

#include "core/l10n/l10n.h"
#include "core/network/http/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

// Built outside the coroutine: g++ 12 mishandles this aggregate in a coroutine that may return before it.
ServerCall<QJsonObject> identitiesCall(const QStringList& emails, const QString& lang)
{
    return {
        .method = "POST",
        .path = u"/api/org-structure/identities"_s,
        .body = QJsonObject{{u"emails"_s, QJsonArray::fromStringList(emails)}, {u"lang"_s, lang}},
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = QJsonObject(),
        .read = [](const HttpResponse& r) { return r.data.toObject(); },
    };
}

// The identities by e-mail of an answer, under either spelling of its key.
QJsonObject identitiesByEmail(const QJsonObject& answer)
{
    // The first spelling that holds an object wins: a null "identities" beside an "Identities"
    // object gives the second.
    for (const char* key : {"identities", "Identities"}) {
        if (answer.value(QLatin1String(key)).isObject())
            return answer.value(QLatin1String(key)).toObject();
    }
    return {};
}

} // namespace

BoardRepository::BoardRepository(std::shared_ptr<HttpClient> http, FailureReport reportSilently)
    : _http(std::move(http))
    , _reportSilently(std::move(reportSilently))
{
}

QString BoardRepository::_lang()
{
    return L10n::arabic() ? u"ar"_s : u"en"_s;
}

QCoro::Task<UserBoardIdentity> BoardRepository::myIdentity()
{
    const ServerCall<UserBoardIdentity> call{
        .path = u"/api/org-structure/my-identity"_s,
        .query = {{u"lang"_s, _lang()}},
        .success = Success::exactly200(AnswerBody::object),
        .otherwise = UserBoardIdentity::empty(),
        // A memberships list that cannot be read throws past the call's rules, to the report.
        .read = objectOf(&UserBoardIdentity::fromJson),
    };
    const UserBoardIdentity none = UserBoardIdentity::empty();
    const FailureReport report = _reportSilently;
    QCoro::Task<UserBoardIdentity> read = _http->call(call);
    const UserBoardIdentity identity = co_await orFallback(std::move(read), none, report);
    co_return identity;
}

QCoro::Task<QHash<QString, UserBoardIdentity>> BoardRepository::identities(QStringList emails)
{
    QStringList asked;
    QSet<QString> seen;
    for (const QString& raw : emails) {
        // Trimming comes before the duplicate check: " x", "x" and "" send one "x". The check
        // respects case, so "X" and "x" are both sent, and answers under both would share the key
        // "x".
        const QString email = raw.trimmed();
        if (email.isEmpty() || seen.contains(email))
            continue;
        seen.insert(email);
        asked.append(email);
    }
    QHash<QString, UserBoardIdentity> result;
    // No usable address, no request.
    if (asked.isEmpty())
        co_return result;

    // The reading is inside the try as well: if the third identity cannot be read, the first two
    // stay in the result and the error goes to the report.
    try {
        const ServerCall<QJsonObject> call = identitiesCall(asked, _lang());
        const QJsonObject answer = co_await _http->call(call);
        const QJsonObject byEmail = identitiesByEmail(answer);
        for (auto it = byEmail.constBegin(); it != byEmail.constEnd(); ++it) {
            // An entry that is not an object is skipped, and its address is simply absent from the
            // result.
            if (it.value().isObject())
                result.insert(it.key().toLower(), UserBoardIdentity::fromJson(it.value().toObject()));
        }
    } catch (...) {
        // The report is optional; without one the error is dropped here.
        if (_reportSilently)
            _reportSilently(std::current_exception());
    }
    co_return result;
}

} // namespace quorvel
