#pragma once

// One request to the organisation's server, described in one place: what is sent, which answers count
// as a success, what a refusal says, and how the answer becomes a record. Every repository operation is
// one of these, run by the shared client:
//
//     QCoro::Task<MeetingInvitationsResponse> MeetingsRepository::myInvitations()
//     {
//         const ServerCall<MeetingInvitationsResponse> call{
//             .path = u"/api/meetings/my-invitations"_s,
//             .query = {{u"includePast"_s, u"true"_s}},
//             .success = Success::exactly200(AnswerBody::object),
//             .failure = FailureText::fixed(u"Failed to load meetings"_s),
//             .read = objectOf(&MeetingInvitationsResponse::fromJson),
//         };
//         co_return co_await _http->call(call);
//     }
//
// Fields are given in the order they are declared below; leave out what a call does not need. Build
// the call in a local first (g++ 12 does not keep braced lists alive across a co_await). Ids go into
// paths through path::seg. An answer that is not a success throws ServerRefusal with the failure's
// text, or gives `otherwise` when the operation has a fallback value instead. Failures of the client
// itself (no connection, time-outs, statuses it does not hand back, access denied) pass through as
// HttpClientException; wrap the call in orFallback (core/errors/or_fallback.h) where an operation
// never fails.
//
// Rules several operations share are fields or helpers here, never written again in a repository: the
// older address asked after a 404 (`olderPath`), statuses with a value or a refusal of their own
// (`valueFor`, `refuseFor`), a refusal reported inside a successful answer (RefusalInAnswer), and the
// change queued or the copy read when the server cannot be reached (orWhenUnreachable in
// core/offline/connectivity.h). Failure sentences naming a status come from statusFailure
// (core/errors/server_failure.h).

#include "core/errors/server_failure.h"
#include "core/errors/unreadable_answer.h"
#include "core/network/http/http_types.h"
#include "core/util/json_read.h"

#include <QJsonObject>
#include <QJsonValue>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

// Which statuses count as a success.
enum class SuccessStatus {
    exactly200,
    ok200or204,
    ok200or201,
    any2xx, // 200 to 299
    // Every answer the client hands back: the call's `read` decides, throwing ServerRefusal for a
    // refusal whose text no FailureText describes.
    anyStatus,
};

// What a successful answer's body must be.
enum class AnswerBody {
    any,
    object,        // a JSON object
    list,          // a JSON list
    nonEmptyBytes, // some bytes (answers taken as bytes)
};

// The success rule of one call: its statuses and the shape of its body.
struct Success {
    SuccessStatus status = SuccessStatus::any2xx;
    AnswerBody body = AnswerBody::any;

    static constexpr Success exactly200(AnswerBody body = AnswerBody::any)
    {
        return {SuccessStatus::exactly200, body};
    }
    static constexpr Success ok200or204(AnswerBody body = AnswerBody::any)
    {
        return {SuccessStatus::ok200or204, body};
    }
    static constexpr Success ok200or201(AnswerBody body = AnswerBody::any)
    {
        return {SuccessStatus::ok200or201, body};
    }
    static constexpr Success any2xx(AnswerBody body = AnswerBody::any)
    {
        return {SuccessStatus::any2xx, body};
    }
    static constexpr Success anyStatus() { return {SuccessStatus::anyStatus, AnswerBody::any}; }

    bool accepts(const HttpResponse& response) const;
};

// The result of a call whose answer carries nothing the caller keeps.
struct NoResult {};

// What throws a call's refusal of its own kind for an answer.
using Refusal = std::function<void(const HttpResponse&)>;

// A refusal that a server reports inside a successful answer: one of `falseFlags` of the answer's object
// set to false, or (with `errorCode`) an "errorCode" or "ErrorCode" of 400 or more. It throws
// ServerRefusal with the server's message by `message`, else "<otherwise>.".
struct RefusalInAnswer {
    QList<QLatin1StringView> falseFlags;
    bool errorCode = false;
    MessageRule message = {};
    QString otherwise = {};

    void check(const HttpResponse& response) const;
    // A reader that checks the answer first.
    template <class T>
    std::function<T(const HttpResponse&)> then(std::function<T(const HttpResponse&)> read) const
    {
        return [rule = *this, read = std::move(read)](const HttpResponse& r) {
            rule.check(r);
            return read(r);
        };
    }
};

// Its result type defaults to NoResult (http_fwd.h).
template <class T> struct ServerCall {
    QByteArray method = "GET";
    // Relative to the organisation's address.
    QString path;
    // The address servers of an earlier generation use: asked, with the same request, when `path`
    // answers 404.
    std::optional<QString> olderPath = {};
    QueryParameters query = {};
    // Headers of this request alone, over the client's own (a token for another service).
    HttpHeaders headers = {};
    // A JSON body; none when undefined.
    QJsonValue body = QJsonValue(QJsonValue::Undefined);
    // A JSON body already written, for servers that read its keys in a fixed order; wins over `body`.
    std::optional<QByteArray> jsonText = {};
    // A multipart/form-data body, in the order given; wins over both JSON bodies.
    std::optional<QList<MultipartField>> multipart = {};
    // The client's own when none.
    std::optional<std::chrono::milliseconds> sendTimeout = {};
    std::optional<std::chrono::milliseconds> receiveTimeout = {};
    ResponseType answer = ResponseType::json;
    // Transfers of large files: progress, a way to stop them, and (for answers taken as bytes) the file a
    // successful answer's body is written to instead of memory.
    TransferProgress onProgress = {};
    std::shared_ptr<CancelToken> cancelToken = {};
    QString saveTo = {};
    Success success = {};
    // Answers of these statuses give these values, whatever their body says.
    QList<std::pair<int, T>> valueFor = {};
    // Answers of these statuses are refused their own way; a refusal that returns leaves the answer to
    // the rules below.
    QList<std::pair<int, Refusal>> refuseFor = {};
    // The text of the ServerRefusal thrown for an answer that is not a success...
    FailureText failure = {};
    // ...or, when set, the value given for it instead...
    std::optional<T> otherwise = {};
    // ...or, for a repository whose callers expect a failure of its own type, what throws that failure
    // (ServerRefusal is thrown when it returns).
    Refusal refuse = {};
    // The record of a successful answer. It may throw ServerRefusal itself (an error reported inside a
    // successful answer) or UnreadableAnswer, which counts as an answer that is not a success.
    std::function<T(const HttpResponse&)> read = [](const HttpResponse&) { return T(); };
    // For answers that can be large: the same record read straight from a JSON answer's text, without
    // decoding it into a tree first (core/util/json_scan.h); it gives the same record as `read` would.
    // None when it leaves the text to the tree: the answer is then decoded and read by `read`.
    std::function<std::optional<T>(const QByteArray& json)> readText = {};
    // Set for calls whose answers can be large (a whole meeting feed): the answer is then judged and
    // read on a worker thread. Only for a `read` that works on the answer alone.
    bool readOffThread = false;
    // Sees every answer before it is judged (diagnostics lines).
    std::function<void(const HttpResponse&)> onAnswer = {};

    // What an answer becomes under this call's rules.
    T outcome(const HttpResponse& response) const
    {
        for (const auto& [status, value] : valueFor) {
            if (status == response.status)
                return value;
        }
        if (success.accepts(response)) {
            try {
                if (const T* readAhead = std::any_cast<T>(&response.readAhead))
                    return *readAhead;
                return read(response);
            } catch (const UnreadableAnswer&) {
            }
        }
        refuseByStatus(response);
        if (otherwise)
            return *otherwise;
        if (refuse)
            refuse(response);
        throw ServerRefusal(failure.text(response));
    }

    // Runs the refusal of its own kind that `refuseFor` names for the answer's status, if any.
    void refuseByStatus(const HttpResponse& response) const
    {
        for (const auto& [status, refusal] : refuseFor) {
            if (status == response.status)
                refusal(response);
        }
    }
};

// Readers for `read`: the answer's object, or each object of its list, read by a record's fromJson.
template <class T> std::function<T(const HttpResponse&)> objectOf(json::Reader<T> reader)
{
    return [reader](const HttpResponse& r) { return reader(r.data.toObject()); };
}

template <class T> std::function<QList<T>(const HttpResponse&)> listOf(json::Reader<T> reader)
{
    return [reader](const HttpResponse& r) { return json::objects(r.data, reader); };
}

} // namespace quorvel
