/*
 * Runs document searches and fetches merged packs, describing each request as a ServerCall that
 * the shared HTTP client carries out. A search takes its start time before the call and logs its
 * outcome with the elapsed time, whether refused, failed or answered. A pack download returns its
 * bytes without a log line from here.
 */
#include "features/documents/search/doc_search_repository.h"

#include "core/diag/diag.h"
#include "core/errors/server_failure.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/util/clock.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = u"search"_s;
const QString kRefused = u"Search is not available for your account."_s;

QString msText(std::chrono::milliseconds elapsed)
{
    return u" ms="_s + QString::number(elapsed.count());
}

} // namespace

// A null clock selects the system clock. The member is a reference, so a clock passed in must
// outlive the repository.
DocSearchRepository::DocSearchRepository(std::shared_ptr<HttpClient> http, Clock* clock)
    : _http(std::move(http))
    , _clock(clock ? *clock : Clock::system())
{
}

QCoro::Task<DocSearchResponse> DocSearchRepository::search(QString query)
{
    const QString q = query.trimmed();
    // Returns before the timer starts, so a blank query causes neither a request nor a diagnostics
    // line.
    if (q.isEmpty())
        co_return DocSearchResponse::empty();
    const std::chrono::milliseconds started = _clock.elapsed();
    // Reads the clock at each use, so the time runs up to the moment of logging. It captures this,
    // so the repository must live until the search has finished.
    const auto ms = [this, started] { return msText(_clock.elapsed() - started); };
    // A refusal writes its line before it is thrown: "denied" for the account's, "fail" for the others.
    const Refusal denied = [ms](const HttpResponse& r) {
        diag(kTag, u"denied"_s, u"status="_s + QString::number(r.status) + ms());
        throw ServerRefusal(kRefused);
    };
    // 401 and 403 have a handler that logs and throws its own message; the general refuse handler
    // only logs and leaves the message to the failure text.
    const ServerCall<DocSearchResponse> call{
        .path = u"/api/search"_s,
        .query = {{u"q"_s, q}, {u"take"_s, QString::number(kTake)}},
        .receiveTimeout = kSearchTimeout,
        .success = Success::exactly200(AnswerBody::object),
        .refuseFor = {{401, denied}, {403, denied}},
        .failure = FailureText::fixed(u"Search failed"_s),
        .refuse =
            [ms](const HttpResponse& r) {
                diag(kTag, u"fail"_s, u"status="_s + QString::number(r.status) + ms());
            },
        .read = objectOf(&DocSearchResponse::fromJson),
    };
    DocSearchResponse found;
    try {
        found = co_await _http->call(call);
    } catch (const HttpClientException& e) {
        const std::optional<HttpResponse>& answer = e.response();
        // An exception may carry no response; the line then reads "status=null".
        const QString status = answer ? QString::number(answer->status) : u"null"_s;
        diag(kTag, u"error"_s,
             httpErrorKindName(e.kind()) + u" status="_s + status + u' ' + e.message() + ms());
        // Rethrows the same exception, so the caller still sees its kind and response after the
        // logging.
        throw;
    }
    // The two numbers can differ: count is the total the server reports, items the hits it sent,
    // of which at most kTake were asked for.
    diag(kTag, u"ok"_s,
         u"q=\"%1\" count=%2 items=%3"_s.arg(q).arg(found.count).arg(found.items.size()) + ms());
    co_return found;
}

QCoro::Task<QByteArray> DocSearchRepository::packPdf(QString meetingId, QString sessionDayId)
{
    QueryParameters query;
    // An empty day leaves the parameter out altogether, which asks for the pack of the whole
    // meeting.
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    const ServerCall<QByteArray> call{
        .path = u"/api/meetings/"_s + path::seg(meetingId) + u"/pack/review-pdf"_s,
        .query = query,
        .receiveTimeout = kPackTimeout,
        .answer = ResponseType::bytes,
        .success = Success::exactly200(AnswerBody::nonEmptyBytes),
        .failure = FailureText::fixed(u"Could not open the document"_s),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

} // namespace quorvel
