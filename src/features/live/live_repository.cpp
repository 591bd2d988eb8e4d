#include "features/live/live_repository.h"

#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/util/path_seg.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kRequestFailed = u"Request failed"_s;
// The live workspace words its refusals under these keys.
constexpr MessageRule kLiveMessage{
    .keys = {MessageKey::message, MessageKey::errorMessage, MessageKey::ErrorMessage},
    .pick = MessageRule::Pick::firstUsableText,
};

int errorCodeOf(const QJsonObject& body)
{
    const QJsonValue code =
        body.contains(u"errorCode"_s) ? body.value(u"errorCode"_s) : body.value(u"ErrorCode"_s);
    return code.isString() ? code.toString().toInt() : code.toInt();
}

// A success status whose body still reports a failure.
NoResult refusalInAnswer(const HttpResponse& response)
{
    const QJsonObject body = response.data.toObject();
    if (body.value(u"success"_s) == QJsonValue(false) || body.value(u"status"_s) == QJsonValue(false) ||
        errorCodeOf(body) >= 400)
        throw ServerRefusal(serverMessage(body, kLiveMessage).value_or(kRequestFailed + u"."_s));
    return {};
}

QString workspacePath(const QString& meetingId)
{
    return u"/api/live-workspace/"_s + path::seg(meetingId);
}

// The status of an answer that the client raised as a failure (a refusal it words itself), 0 for a
// failure without an answer (no connection, time-out, server fault).
int answeredStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpClientException& e) {
        return e.status() > 0 && e.status() < 500 ? e.status() : 0;
    } catch (const AccessDeniedException&) {
        return 403;
    } catch (...) {
    }
    return 0;
}

// One try of the chain: the document when the answer is one, else the status it answered with (0: no
// answer).
struct Attempt {
    std::optional<QByteArray> document;
    int status = 0;
};

QCoro::Task<Attempt> tryDownload(HttpClient& http, QString path, QueryParameters query,
                                 HttpRequestOptions options)
{
    std::exception_ptr failure;
    try {
        const HttpResponse r = co_await http.getBytes(path, query, options);
        if (r.status == 200 && !r.bytes.isEmpty())
            co_return Attempt{.document = r.bytes, .status = r.status};
        co_return Attempt{.document = std::nullopt, .status = r.status};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Attempt{.document = std::nullopt, .status = answeredStatus(failure)};
}

const QStringList kWithoutJoin = {u"false"_s, u"true"_s};
const QStringList kOlderPaths = {u"/LiveMeeting/Document/DownloadPdf"_s, u"/LiveMeeting/Document/Download"_s,
                                 u"/LiveMeeting/DownloadDocument"_s};

QueryParameters withSession(QueryParameters query, const QString& sessionDayId)
{
    if (!sessionDayId.isEmpty())
        query.append({u"sessionDayId"_s, sessionDayId});
    return query;
}

} // namespace

LiveRepository::LiveRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<> LiveRepository::syncPage(QString meetingId, int pageNo, QString documentId,
                                       QString sessionDayId)
{
    QJsonObject body{{u"presentedDocumentId"_s, documentId},
                     {u"pageNo"_s, pageNo},
                     {u"zoomLevel"_s, 1},
                     {u"syncMode"_s, u"FollowPresenter"_s},
                     {u"selectedTab"_s, u"agenda"_s}};
    if (!sessionDayId.isEmpty())
        body.insert(u"sessionDayId"_s, sessionDayId);
    const ServerCall<> call{
        .method = "POST",
        .path = workspacePath(meetingId) + u"/sync-page"_s,
        .body = body,
        .success = Success::ok200or204(),
        .failure = FailureText::serverMessageOr(kRequestFailed, kLiveMessage),
        .read = &refusalInAnswer,
    };
    co_await _http->call(call);
}

QCoro::Task<QByteArray> LiveRepository::downloadDocument(QString meetingId, QString documentArchiveId,
                                                         QString sessionDayId)
{
    int lastStatus = 0;
    bool skipOlder = false;
    // The live download: every status below 500 is an answer.
    HttpRequestOptions live;
    live.responseType = ResponseType::bytes;
    live.validateStatus = [](int status) { return status > 0 && status < 500; };
    const QString livePath = u"/api/meetings/"_s + path::seg(meetingId) + u"/live/document/download"_s;
    for (const QString& withoutJoin : kWithoutJoin) {
        const QueryParameters query =
            withSession({{u"documentArchiveId"_s, documentArchiveId}, {u"allowWithoutJoin"_s, withoutJoin}},
                        sessionDayId);
        const Attempt attempt = co_await tryDownload(*_http, livePath, query, live);
        if (attempt.document)
            co_return *attempt.document;
        if (attempt.status > 0) {
            lastStatus = attempt.status;
            skipOlder = skipOlder || attempt.status == 403 || attempt.status == 404;
        }
    }
    // Servers of earlier generations.
    if (!skipOlder) {
        HttpRequestOptions older;
        older.responseType = ResponseType::bytes;
        for (const QString& path : kOlderPaths) {
            for (const QString& withoutJoin : kWithoutJoin) {
                const QueryParameters query = withSession({{u"meetingId"_s, meetingId},
                                                           {u"documentArchiveId"_s, documentArchiveId},
                                                           {u"allowWithoutJoin"_s, withoutJoin}},
                                                          sessionDayId);
                const Attempt attempt = co_await tryDownload(*_http, path, query, older);
                if (attempt.document)
                    co_return *attempt.document;
                if (attempt.status > 0)
                    lastStatus = attempt.status;
            }
        }
    }
    // The meeting's review PDF.
    HttpRequestOptions pack;
    pack.responseType = ResponseType::bytes;
    pack.sendTimeout = kPackSendTimeout;
    pack.receiveTimeout = kPackReceiveTimeout;
    const QString packPath = u"/api/meetings/"_s + path::seg(meetingId) + u"/pack/review-pdf"_s;
    const QueryParameters packQuery = withSession({}, sessionDayId);
    const Attempt attempt = co_await tryDownload(*_http, packPath, packQuery, pack);
    if (attempt.document)
        co_return *attempt.document;
    if (attempt.status > 0)
        lastStatus = attempt.status;
    throw ServerRefusal(lastStatus > 0 ? u"Document is not available (%1)."_s.arg(lastStatus)
                                       : u"Document is not available."_s);
}

} // namespace quorvel
