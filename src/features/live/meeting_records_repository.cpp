/*
 * Fetches a meeting's transcript and minutes as coroutines and sorts what went wrong into three
 * kinds. Each request is described by a ServerCall and carried out by the shared HttpClient, with
 * deniedOn403 turning a 403 answer into an exception. A caller that catches a failure can hand it
 * to classify.
 */
#include "features/live/meeting_records_repository.h"

#include "core/errors/app_exception.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/network/http/http_client_exception.h"
#include "core/network/http/server_call.h"
#include "core/util/path_seg.h"

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

constexpr int kForbidden = 403;
// The refusal's text is never shown: screens word each failure themselves.
const QString kFailure = u"HTTP"_s;

QString meetingPath(const QString& meetingId, const QString& rest)
{
    // `rest` is appended as it stands, so it must bring its own leading slash; the id alone goes
    // through path::seg.
    return u"/api/meetings/"_s + path::seg(meetingId) + rest;
}

// A 403 that reached the caller as an answer (a path that words its own refusals) is a refusal of
// access all the same.
void deniedOn403(const HttpResponse&)
{
    throw AccessDeniedException();
}

} // namespace

MeetingRecordsRepository::MeetingRecordsRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

QCoro::Task<MeetingTranscript> MeetingRecordsRepository::transcript(QString meetingId)
{
    const ServerCall<MeetingTranscript> call{
        .path = meetingPath(meetingId, u"/transcript"_s),
        .success = Success::exactly200(AnswerBody::object),
        .refuseFor = {{kForbidden, deniedOn403}},
        .failure = FailureText::fixed(kFailure, StatusWording::http),
        .read = objectOf(&MeetingTranscript::fromJson),
    };
    // `call` lives in the coroutine's frame and so stays valid until the awaited request has
    // ended.
    co_return co_await _http->call(call);
}

QCoro::Task<QByteArray> MeetingRecordsRepository::minutesDocument(QString meetingId, QString language)
{
    const ServerCall<QByteArray> call{
        .path = meetingPath(meetingId, u"/minutes/document"_s),
        .query = {{u"format"_s, u"pdf"_s}, {u"language"_s, language}},
        .answer = ResponseType::bytes,
        .success = Success::exactly200(),
        .refuseFor = {{kForbidden, deniedOn403}},
        .failure = FailureText::fixed(kFailure, StatusWording::http),
        .read = [](const HttpResponse& r) { return r.bytes; },
    };
    co_return co_await _http->call(call);
}

MeetingRecordsRepository::Failure MeetingRecordsRepository::classify(std::exception_ptr error)
{
    try {
        // An exception_ptr reveals its type only when thrown again. It must not be null.
        std::rethrow_exception(error);
    } catch (const AccessDeniedException&) {
        return Failure::denied;
    } catch (const ServerRefusal&) {
        return Failure::refused;
    } catch (const HttpClientException& e) {
        // A refusal of access may also come wrapped, as the status or the cause of a client
        // exception, so both are asked before the failure counts as unreachable.
        if (e.status() == kForbidden || e.causeIs<AccessDeniedException>())
            return Failure::denied;
        return Failure::unreachable;
    } catch (...) {
        // Any other exception counts as a wrong answer, not as a lost connection.
        return Failure::refused;
    }
}

} // namespace quorvel
