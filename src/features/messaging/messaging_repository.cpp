/*
 * Sends chat requests along one path: a method fills a ServerCall with its parameters and reader,
 * run adds the HTTP method, path and success rule from the endpoint table, and orFallback awaits
 * the answer. A refused status, an unreadable answer or a transport error goes to the failure
 * report and becomes the method's fallback: an empty list, false or no value. The OrNone variants
 * keep a failure distinguishable from an empty result; snapshot and threads give that up. The
 * object holds no state but the shared HTTP client.
 */
#include "features/messaging/messaging_repository.h"

#include "core/diag/diag.h"
#include "core/errors/or_fallback.h"
#include "core/network/http/http_client.h"
#include "core/platform/error_hooks.h"
#include "core/util/ordered_json.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QMimeDatabase>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace quorvel {

namespace {

const QString kTag = u"chat"_s;

// One operation of the chat API: where it goes, the only answer it takes as a success, and the lines
// it writes for an answer that is not one (none when `bad` is null) and for an error.
struct ChatEndpoint {
    // Plain pointers to string literals, which keeps the table constexpr and lets reports hold
    // them without copying.
    const char* method;
    // Empty: the address the caller gives (downloads).
    const char* path;
    Success success;
    const char* bad;
    const char* error;
};

// clang-format off
namespace endpoint {
constexpr ChatEndpoint snapshot      {"GET",  "/api/messaging/Snapshot",       Success::exactly200(AnswerBody::object), "snapshot-bad",     "snapshot-error"};
constexpr ChatEndpoint threads       {"GET",  "/api/messaging/Threads",        Success::exactly200(AnswerBody::list),   nullptr,            "threads-error"};
constexpr ChatEndpoint contacts      {"GET",  "/api/messaging/Contacts",       Success::exactly200(AnswerBody::list),   nullptr,            "contacts-error"};
constexpr ChatEndpoint search        {"GET",  "/api/messaging/Search",         Success::exactly200(AnswerBody::object), nullptr,            "search-error"};
constexpr ChatEndpoint messages      {"GET",  "/api/messaging/Messages",       Success::exactly200(AnswerBody::object), nullptr,            "messages-error"};
constexpr ChatEndpoint send          {"POST", "/api/messaging/Send",           Success::exactly200(AnswerBody::object), "send-bad",         "send-error"};
constexpr ChatEndpoint remove        {"POST", "/api/messaging/Delete",         Success::exactly200(),                   nullptr,            "delete-error"};
constexpr ChatEndpoint upload        {"POST", "/api/messaging/Upload",         Success::exactly200(AnswerBody::object), "upload-bad",       "upload-error"};
// Any status passes, so there is no bad line to write; only an error of the call itself is
// reported.
constexpr ChatEndpoint appendExternal{"POST", "/api/messaging/AppendExternal", Success::anyStatus(),                    nullptr,            "appendExternal-error"};
constexpr ChatEndpoint callThread    {"POST", "/api/messaging/CallThread",     Success::exactly200(AnswerBody::object), nullptr,            "callThread-error"};
constexpr ChatEndpoint markRead      {"POST", "/api/messaging/MarkRead",       Success::anyStatus(),                    nullptr,            "markRead-error"};
constexpr ChatEndpoint edit          {"POST", "/api/messaging/Edit",           Success::exactly200(),                   nullptr,            "edit-error"};
constexpr ChatEndpoint react         {"POST", "/api/messaging/React",          Success::exactly200(),                   nullptr,            "react-error"};
constexpr ChatEndpoint rename        {"POST", "/api/messaging/Rename",         Success::exactly200(),                   nullptr,            "rename-error"};
constexpr ChatEndpoint createThread  {"POST", "/api/messaging/Thread",         Success::exactly200(AnswerBody::object), "createThread-bad", "createThread-error"};
constexpr ChatEndpoint download      {"GET",  "",                              Success::exactly200(AnswerBody::nonEmptyBytes), "download-bad", "download-error"};
} // namespace endpoint
// clang-format on

// An answer that is not the endpoint's success; its status goes into the "-bad" line.
struct BadAnswer {
    int status;
};

// Builds the handler that turns a failure into a log line. The exception type chooses the line:
// BadAnswer, thrown by the refuse hook of described, gives the "-bad" line with the status, and
// everything else gives the "-error" line with a description. Where bad is null, a refused status
// is not logged at all, yet the caller still gets the fallback.
FailureReport reportFor(const ChatEndpoint& e)
{
    return [bad = e.bad, error = e.error](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const BadAnswer& answer) {
            if (bad)
                diag(kTag, QString::fromLatin1(bad), u"status="_s + QString::number(answer.status));
        } catch (...) {
            diag(kTag, QString::fromLatin1(error), ErrorHooks::describe(failure));
        }
    };
}

// The call of one endpoint: its request line and success rule from the table, the rest from `call`.
template <class T> ServerCall<T> described(const ChatEndpoint& e, ServerCall<T> call)
{
    call.method = e.method;
    // Calls leave the path empty, except downloads, which go to the address they are given.
    if (call.path.isEmpty())
        call.path = QString::fromLatin1(e.path);
    call.success = e.success;
    // Throwing a type of its own lets reportFor tell a refused status from a broken connection or
    // an unreadable body.
    call.refuse = [](const HttpResponse& r) { throw BadAnswer{r.status}; };
    return call;
}

// Runs one call from table entry to result. The client, call and fallback are taken by value and
// so live in the coroutine until it ends, even if the repository lets go of its client meanwhile;
// e is a reference, which holds because the entries are constants of static duration.
template <class T>
QCoro::Task<T> run(std::shared_ptr<HttpClient> http, const ChatEndpoint& e, ServerCall<T> call, T fallback)
{
    const ServerCall<T> full = described(e, std::move(call));
    const FailureReport report = reportFor(e);
    co_return co_await orFallback(http->call(full), std::move(fallback), report);
}

// Gets the nested object of an answer that wraps its record under a key. An answer without it
// throws UnreadableAnswer, which reportFor logs as an error, and the caller gets the fallback
// instead of a record filled with defaults.
QJsonObject objectUnder(const QJsonObject& j, const char* camel, const char* pascal)
{
    const QJsonValue v = chat_json::pick(j, camel, pascal);
    if (!v.isObject())
        throw UnreadableAnswer(std::string("no object under \"") + camel + "\"");
    return v.toObject();
}

QJsonArray texts(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// A missing text is written as JSON null, which keeps its key in the body.
QJsonValue orNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

MessagingRepository::MessagingRepository(std::shared_ptr<HttpClient> http) : _http(std::move(http))
{
}

// --- lists ---------------------------------------------------------------------------------------------

QCoro::Task<std::optional<ChatSnapshot>> MessagingRepository::snapshotOrNone()
{
    using Result = std::optional<ChatSnapshot>;
    // The empty path is a placeholder that described replaces with the one from the table; the
    // same holds for the calls below except the download.
    ServerCall<Result> call{
        .path = {},
        .query = {{u"contactTake"_s, u"30"_s}, {u"threadTake"_s, u"40"_s}},
        .read = [](const HttpResponse& r) -> Result { return objectOf(&ChatSnapshot::fromJson)(r); },
    };
    // No value stands for a failed read, which differs from a snapshot whose thread list is empty.
    const Result fallback;
    co_return co_await run(_http, endpoint::snapshot, std::move(call), fallback);
}

QCoro::Task<ChatSnapshot> MessagingRepository::snapshot()
{
    const std::optional<ChatSnapshot> read = co_await snapshotOrNone();
    // A failed read becomes an empty snapshot here, so callers who must tell the two apart need
    // snapshotOrNone.
    co_return read.value_or(ChatSnapshot());
}

QCoro::Task<std::optional<QList<ChatThread>>> MessagingRepository::threadsOrNone()
{
    using Result = std::optional<QList<ChatThread>>;
    ServerCall<Result> call{
        .path = {},
        .query = {{u"take"_s, u"100"_s}},
        .read = [](const HttpResponse& r) -> Result { return json::objects(r.data, &ChatThread::fromJson); },
    };
    const Result fallback;
    co_return co_await run(_http, endpoint::threads, std::move(call), fallback);
}

QCoro::Task<QList<ChatThread>> MessagingRepository::threads()
{
    const std::optional<QList<ChatThread>> read = co_await threadsOrNone();
    co_return read.value_or(QList<ChatThread>());
}

QCoro::Task<QList<ChatContact>> MessagingRepository::contacts(QString query, int take)
{
    QueryParameters parameters;
    // An empty query is left out altogether, so the request carries only take.
    if (!query.isEmpty())
        parameters.append({u"query"_s, query});
    parameters.append({u"take"_s, QString::number(take)});
    ServerCall<QList<ChatContact>> call{
        .path = {}, .query = parameters, .read = listOf(&ChatContact::fromJson)};
    const QList<ChatContact> fallback;
    co_return co_await run(_http, endpoint::contacts, std::move(call), fallback);
}

QCoro::Task<QList<ChatSearchHit>> MessagingRepository::searchMessages(QString q)
{
    ServerCall<QList<ChatSearchHit>> call{
        .path = {},
        .query = {{u"q"_s, q}, {u"take"_s, u"30"_s}},
        .read =
            [](const HttpResponse& r) {
                // A missing key gives no hits without a report, while a value that is not a list
                // throws ChatTypeError and is logged as search-error; the caller sees an empty
                // list in both cases.
                const QJsonArray hits = chat_json::list(r.data.toObject(), "hits", "Hits");
                return json::objects(QJsonValue(hits), &ChatSearchHit::fromJson);
            },
    };
    const QList<ChatSearchHit> fallback;
    co_return co_await run(_http, endpoint::search, std::move(call), fallback);
}

QCoro::Task<QList<ChatMessage>> MessagingRepository::messages(QString threadId)
{
    ServerCall<QList<ChatMessage>> call{
        .path = {},
        .query = {{u"threadId"_s, threadId}, {u"take"_s, u"150"_s}},
        .read =
            [](const HttpResponse& r) {
                // Anything but a list under the key reads as no messages.
                return json::objects(chat_json::pick(r.data.toObject(), "messages", "Messages"),
                                     &ChatMessage::fromJson);
            },
    };
    const QList<ChatMessage> fallback;
    co_return co_await run(_http, endpoint::messages, std::move(call), fallback);
}

// --- writes --------------------------------------------------------------------------------------------

QCoro::Task<std::optional<ChatMessage>> MessagingRepository::send(QString threadId, QString text,
                                                                  SendOptions options)
{
    // An ordered list of fields, since a QJsonObject would sort them by key.
    JsonFields body{{u"threadId"_s, threadId}, {u"messageText"_s, text}};
    // The attachment fields go out only with a non-empty address. Kind and name are then always
    // present, as null when unset, whereas size and duration are left out when unset.
    if (options.attachmentUrl && !options.attachmentUrl->isEmpty()) {
        body.append({u"attachmentKind"_s, orNull(options.attachmentKind)});
        body.append({u"attachmentUrl"_s, *options.attachmentUrl});
        body.append({u"attachmentName"_s, orNull(options.attachmentName)});
        // The value goes out as a double, which is exact for whole numbers up to 2^53.
        if (options.attachmentSize)
            body.append({u"attachmentSize"_s, double(*options.attachmentSize)});
        if (options.attachmentDurationMs)
            body.append({u"attachmentDurationMs"_s, double(*options.attachmentDurationMs)});
    }
    if (options.mentionedUserIds && !options.mentionedUserIds->isEmpty())
        body.append({u"mentionedUserIds"_s, texts(*options.mentionedUserIds)});
    using Result = std::optional<ChatMessage>;
    ServerCall<Result> call{
        .path = {},
        .jsonText = orderedJsonObject(body),
        .read = [](const HttpResponse& r) -> Result {
            return ChatMessage::fromJson(objectUnder(r.data.toObject(), "message", "Message"));
        },
    };
    const Result fallback;
    co_return co_await run(_http, endpoint::send, std::move(call), fallback);
}

// True means the server answered 200; the body is not looked at, since the reader returns true
// whatever it holds.
QCoro::Task<bool> MessagingRepository::deleteMessage(QString messageId)
{
    ServerCall<bool> call{
        .path = {},
        .jsonText = orderedJsonObject(JsonFields{{u"messageId"_s, messageId}}),
        .read = [](const HttpResponse&) { return true; },
    };
    const bool fallback = false;
    co_return co_await run(_http, endpoint::remove, std::move(call), fallback);
}

QCoro::Task<std::optional<QJsonObject>> MessagingRepository::uploadAttachment(QString path, QString fileName)
{
    using Result = std::optional<QJsonObject>;
    // MatchExtension judges by the name alone and does not open the file. The name is fileName,
    // not path, so a temporary file without an extension still gets its type: "photo.png" gives
    // image/png.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QByteArray contentType =
        type.isDefault() ? QByteArray("application/octet-stream") : type.name().toUtf8();
    // The answer's object is handed on as it came; its keys are not checked here.
    ServerCall<Result> call{
        .path = {},
        .multipart =
            QList<MultipartField>{MultipartField::fileOnDisk(u"file"_s, path, fileName, contentType)},
        .read = [](const HttpResponse& r) -> Result { return r.data.toObject(); },
    };
    const Result fallback;
    co_return co_await run(_http, endpoint::upload, std::move(call), fallback);
}

QCoro::Task<> MessagingRepository::appendExternal(QString threadId, QString senderName, QString text)
{
    // NoResult has nothing to read, and the caller is not told of a failure: it only reaches the
    // log.
    ServerCall<NoResult> call{
        .path = {},
        .jsonText = orderedJsonObject(
            JsonFields{{u"threadId"_s, threadId}, {u"senderName"_s, senderName}, {u"text"_s, text}}),
    };
    const NoResult fallback{};
    co_await run(_http, endpoint::appendExternal, std::move(call), fallback);
}

QCoro::Task<std::optional<QString>> MessagingRepository::createCallThread(QString title)
{
    using Result = std::optional<QString>;
    ServerCall<Result> call{
        .path = {},
        .jsonText = orderedJsonObject(JsonFields{{u"title"_s, title}}),
        .read = [](const HttpResponse& r) -> Result {
            const QString id = json::text(chat_json::pick(r.data.toObject(), "threadId", "ThreadId"));
            // Without an id there is no thread to use, so an empty one is treated like an
            // unreadable answer: callThread-error is logged and the caller gets no value.
            if (id.isEmpty())
                throw UnreadableAnswer("no id of the call's thread");
            return id;
        },
    };
    const Result fallback;
    co_return co_await run(_http, endpoint::callThread, std::move(call), fallback);
}

QCoro::Task<> MessagingRepository::markRead(QString threadId)
{
    // The id travels in the query although this is a POST, and no body is set.
    ServerCall<NoResult> call{.path = {}, .query = {{u"threadId"_s, threadId}}};
    const NoResult fallback{};
    co_await run(_http, endpoint::markRead, std::move(call), fallback);
}

QCoro::Task<bool> MessagingRepository::editMessage(QString messageId, QString text)
{
    // Only the outcome comes back, not the edited message, so a caller's own copy stays as it was.
    ServerCall<bool> call{
        .path = {},
        .jsonText = orderedJsonObject(JsonFields{{u"messageId"_s, messageId}, {u"text"_s, text}}),
        .read = [](const HttpResponse&) { return true; },
    };
    const bool fallback = false;
    co_return co_await run(_http, endpoint::edit, std::move(call), fallback);
}

QCoro::Task<bool> MessagingRepository::react(QString messageId, QString emoji)
{
    ServerCall<bool> call{
        .path = {},
        .jsonText = orderedJsonObject(JsonFields{{u"messageId"_s, messageId}, {u"emoji"_s, emoji}}),
        .read = [](const HttpResponse&) { return true; },
    };
    const bool fallback = false;
    co_return co_await run(_http, endpoint::react, std::move(call), fallback);
}

QCoro::Task<bool> MessagingRepository::renameThread(QString threadId, QString title)
{
    ServerCall<bool> call{
        .path = {},
        .jsonText = orderedJsonObject(JsonFields{{u"threadId"_s, threadId}, {u"title"_s, title}}),
        .read = [](const HttpResponse&) { return true; },
    };
    const bool fallback = false;
    co_return co_await run(_http, endpoint::rename, std::move(call), fallback);
}

QCoro::Task<std::optional<ChatThread>> MessagingRepository::createThread(QStringList participantEmails,
                                                                         std::optional<QString> title,
                                                                         QStringList participantUserIds)
{
    JsonFields body;
    // A blank title counts as none and its key is left out; "  Budget  " is sent as "Budget".
    if (title && !title->trimmed().isEmpty())
        body.append({u"title"_s, title->trimmed()});
    // Both lists are written even when empty, as [], so the two keys are present in every request.
    body.append({u"participantUserIds"_s, texts(participantUserIds)});
    body.append({u"participantEmails"_s, texts(participantEmails)});
    using Result = std::optional<ChatThread>;
    ServerCall<Result> call{
        .path = {},
        .jsonText = orderedJsonObject(body),
        .read = [](const HttpResponse& r) -> Result {
            return ChatThread::fromJson(objectUnder(r.data.toObject(), "thread", "Thread"));
        },
    };
    const Result fallback;
    co_return co_await run(_http, endpoint::createThread, std::move(call), fallback);
}

QCoro::Task<std::optional<QByteArray>> MessagingRepository::downloadFile(QString url)
{
    using Result = std::optional<QByteArray>;
    // The network layer would also read "file:" and "data:" addresses that a message could carry.
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    // Relative addresses pass and so do absolute http and https ones. For a "data:" address the
    // log gets scheme=data and the caller no value, without a request.
    if (!address.isRelative() && scheme != "http"_L1 && scheme != "https"_L1) {
        diag(kTag, QString::fromLatin1(endpoint::download.bad), u"scheme="_s + scheme);
        co_return std::nullopt;
    }
    // The address given is the path here, and described leaves a non-empty path alone. The answer
    // is asked for as raw bytes with a receive timeout of its own, so the reader takes r.bytes
    // rather than r.data.
    ServerCall<Result> call{
        .path = url,
        .receiveTimeout = std::chrono::milliseconds(kDownloadReceiveTimeout),
        .answer = ResponseType::bytes,
        .read = [](const HttpResponse& r) -> Result { return r.bytes; },
    };
    // No value also covers an empty body, which the endpoint's rule refuses; success therefore
    // means at least one byte.
    const Result fallback;
    co_return co_await run(_http, endpoint::download, std::move(call), fallback);
}

} // namespace quorvel
