#include "features/live/live_repository.h"

#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/network/http/status_group.h"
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

// A success status whose body still reports a failure.
const RefusalInAnswer kRefusalInAnswer{.falseFlags = {"success"_L1, "status"_L1},
                                       .errorCode = true,
                                       .message = kLiveMessage,
                                       .otherwise = kRequestFailed};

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
        const int status = e.status();
        const bool refused =
            StatusGroup::answered().contains(status) && !StatusGroup::serverFault().contains(status);
        return refused ? status : 0;
    } catch (const AccessDeniedException&) {
        return 403;
    } catch (...) {
        return 0;
    }
}

// One try of the chain: the document when the answer is one, else the status it answered with (0: no
// answer).
struct Attempt {
    std::optional<QByteArray> document;
    int status = 0;
};

constexpr Success kDocument = Success::exactly200(AnswerBody::nonEmptyBytes);

QCoro::Task<Attempt> tryDownload(HttpClient& http, ServerCall<Attempt> call)
{
    call.answer = ResponseType::bytes;
    call.success = Success::anyStatus();
    call.read = [](const HttpResponse& r) {
        return Attempt{.document = kDocument.accepts(r) ? std::optional<QByteArray>(r.bytes) : std::nullopt,
                       .status = r.status};
    };
    std::exception_ptr failure;
    try {
        co_return co_await http.call(call);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return Attempt{.document = std::nullopt, .status = answeredStatus(failure)};
}

// After these answers of the live address the older ones are not asked: they would say the same.
const StatusGroup kFinalAnswers{403, 404};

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
        .read = kRefusalInAnswer.then<NoResult>([](const HttpResponse&) { return NoResult{}; }),
    };
    co_await _http->call(call);
}

QCoro::Task<QByteArray> LiveRepository::downloadDocument(QString meetingId, QString documentArchiveId,
                                                         QString sessionDayId)
{
    int lastStatus = 0;
    bool skipOlder = false;
    const QString livePath = u"/api/meetings/"_s + path::seg(meetingId) + u"/live/document/download"_s;
    for (const QString& withoutJoin : kWithoutJoin) {
        const ServerCall<Attempt> live{
            .path = livePath,
            .query = withSession(
                {{u"documentArchiveId"_s, documentArchiveId}, {u"allowWithoutJoin"_s, withoutJoin}},
                sessionDayId),
        };
        const Attempt attempt = co_await tryDownload(*_http, live);
        if (attempt.document)
            co_return *attempt.document;
        if (StatusGroup::answered().contains(attempt.status)) {
            lastStatus = attempt.status;
            skipOlder = skipOlder || kFinalAnswers.contains(attempt.status);
        }
    }
    // Servers of earlier generations.
    if (!skipOlder) {
        for (const QString& path : kOlderPaths) {
            for (const QString& withoutJoin : kWithoutJoin) {
                const ServerCall<Attempt> older{
                    .path = path,
                    .query = withSession({{u"meetingId"_s, meetingId},
                                          {u"documentArchiveId"_s, documentArchiveId},
                                          {u"allowWithoutJoin"_s, withoutJoin}},
                                         sessionDayId),
                };
                const Attempt attempt = co_await tryDownload(*_http, older);
                if (attempt.document)
                    co_return *attempt.document;
                if (StatusGroup::answered().contains(attempt.status))
                    lastStatus = attempt.status;
            }
        }
    }
    // The meeting's review PDF.
    const ServerCall<Attempt> pack{
        .path = u"/api/meetings/"_s + path::seg(meetingId) + u"/pack/review-pdf"_s,
        .query = withSession({}, sessionDayId),
        .sendTimeout = kPackSendTimeout,
        .receiveTimeout = kPackReceiveTimeout,
    };
    const Attempt attempt = co_await tryDownload(*_http, pack);
    if (attempt.document)
        co_return *attempt.document;
    if (StatusGroup::answered().contains(attempt.status))
        lastStatus = attempt.status;
    throw ServerRefusal(statusFailure(u"Document is not available"_s, lastStatus));
}

} // namespace quorvel
