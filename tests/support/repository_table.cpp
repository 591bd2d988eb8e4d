/*
 * Turns a table row into a canned server response, and folds the way an operation ended, by value
 * or by exception, into one string a row can compare.
 */
#include "repository_table.h"

#include "core/errors/app_exception.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client_exception.h"
#include "task_wait.h"

using namespace Qt::StringLiterals;

namespace quorvel::testing {

Endpoint endpointIn(const QHash<QString, Endpoint>& endpoints, const QString& op)
{
    const auto found = endpoints.constFind(op);
    if (found == endpoints.cend())
        qFatal("no endpoint for %s", qPrintable(op));
    return *found;
}

TestResponse tableAnswer(int status, const QByteArray& body, const QByteArray& fileType)
{
    // Null and empty differ: `QByteArray("")` is not null, so it passes every prefix test and is
    // answered as JSON of zero bytes.
    if (body.isNull())
        return TestResponse::empty(status);
    if (body.startsWith("text:"))
        return TestResponse::text(body.mid(5), status);
    if (body.startsWith("html:"))
        return TestResponse::bytes(body.mid(5), "text/html", status);
    if (body.startsWith("bytes:"))
        return TestResponse::bytes(body.mid(6), fileType, status);
    return TestResponse::bytes(body, "application/json; charset=utf-8", status);
}

QString outcomeOf(QCoro::Task<QString> operation)
{
    try {
        return waitTask(std::move(operation));
    } catch (const ServerRefusal& e) {
        return u"error: "_s + e.text();
    } catch (const HttpClientException& e) {
        // The denial travels as the cause inside the client exception, so it is looked for before
        // the kind is named; otherwise it would read "client error: ...".
        if (e.causeIs<AccessDeniedException>())
            return u"access denied"_s;
        return u"client error: "_s + httpErrorKindName(e.kind());
    }
}

} // namespace quorvel::testing
