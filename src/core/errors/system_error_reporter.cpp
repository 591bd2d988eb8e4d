/*
 * Turns an exception into a JSON report, posts it and returns a reference number for the user.
 * report() removes duplicates and hands the body to _send, which either posts it through _post or
 * stores it in the preferences under a temporary reference. Queued reports are posted again by
 * flushQueue, which is started by connect() and after each successful send. Since the coroutines
 * suspend while posting, the list of known errors, the flush flag and the stored queue can be used
 * by other calls in between, and the order of steps allows for that.
 */
#include "core/errors/system_error_reporter.h"

#include "core/diag/diag_log.h"
#include "core/diag/secret_mask.h"
#include "core/errors/stack_trace.h"
#include "core/l10n/l10n.h"
#include "core/network/http/access_denied_exception.h"
#include "core/network/http/http_client.h"
#include "core/platform/error_hooks.h"
#include "core/platform/preference_store.h"
#include "core/util/async.h"
#include "core/util/clock.h"

#include <QCoroFuture>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cxxabi.h>
#include <stdexcept>

namespace quorvel {

namespace {

const QString kTag = QStringLiteral("error");
constexpr int kRememberedErrors = 64;
constexpr int kLoggedErrorText = 300;

// The type can only be read while the exception is being handled, so it is thrown again and caught
// here. The pointer must not be null; report() checks that before it calls this.
QString exceptionTypeName(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        if (!type)
            return QStringLiteral("unknown");
        int status = 0;
        char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
        const QString text =
            status == 0 && name ? QString::fromUtf8(name) : QString::fromLatin1(type->name());
        // The name is already copied into the text by now; freeing a null pointer does nothing.
        std::free(name);
        return text;
    }
}

// Masks the whole description, so callers shorten the result afterwards and a secret is not cut in
// half before the mask sees it.
QString failureText(std::exception_ptr failure)
{
    return maskSecrets(ErrorHooks::describe(failure));
}

QJsonValue orNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

// A function given by the application that may be missing or fail.
QJsonValue ask(const std::function<QString()>& source)
{
    if (!source)
        return QJsonValue(QJsonValue::Null);
    try {
        return source();
    } catch (...) {
        return QJsonValue(QJsonValue::Null);
    }
}

} // namespace

SystemErrorReporter& SystemErrorReporter::instance()
{
    static SystemErrorReporter reporter;
    return reporter;
}

void SystemErrorReporter::setPreferences(std::shared_ptr<PreferenceStore> preferences)
{
    _preferences = std::move(preferences);
}

// The preferences should be set before this call, because the flush started here ends at once
// without them. The functions are kept and asked again for each report, so a changed client or
// device name is picked up.
void SystemErrorReporter::connect(std::function<QString()> appVersion, std::function<QString()> deviceName,
                                  std::function<std::shared_ptr<HttpClient>()> client)
{
    _appVersion = std::move(appVersion);
    _deviceName = std::move(deviceName);
    _client = std::move(client);
    spawn(flushQueue());
}

void SystemErrorReporter::setMessageFunction(std::function<void(const QString&)> show)
{
    _show = std::move(show);
}

void SystemErrorReporter::setScreenSource(std::function<QString()> currentScreen)
{
    _screen = std::move(currentScreen);
}

// The clock is not owned and must outlive its use here; null selects the system clock.
void SystemErrorReporter::setClock(Clock* clock)
{
    _clock = clock;
}

void SystemErrorReporter::reset()
{
    _appVersion = {};
    _deviceName = {};
    _client = {};
    _show = {};
    _clock = nullptr;
    // The send times and the last notice are readings of the clock dropped above and would mean
    // nothing against another one.
    _sendTimes.clear();
    _lastNotice.reset();
    _flushing = false;
    _reported.clear();
}

QDateTime SystemErrorReporter::_now() const
{
    return (_clock ? _clock : &Clock::system())->now();
}

// Four random 32-bit words are 16 bytes, which become 32 lower-case hex digits.
QString SystemErrorReporter::newCorrelationId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words, 4);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), 16).toHex());
}

// Accepts 1 to 200 printable ASCII characters and refuses the whole text otherwise, rather than
// trimming it. A line break (10) or "é" (233) therefore gives no value.
std::optional<QString> SystemErrorReporter::headerSafe(const QString& text)
{
    if (text.isEmpty() || text.size() > 200)
        return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() > 126)
            return std::nullopt;
    }
    return text;
}

bool SystemErrorReporter::isValidReference(const QString& text)
{
    // Two forms pass: eight digits followed by a number without leading zeros or by T and five
    // digits, and six digits followed by six characters that exclude I, L, O and U.
    // "ERR-20240131-42" and "ERR-20240131-T00042" match, "ERR-20240131-042" does not. The digits
    // are not checked to be a real date.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^ERR-(\d{8}-([1-9]\d{0,8}|T\d{5})|\d{6}-[0-9A-HJKMNP-TV-Z]{6})$)"));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

QString SystemErrorReporter::genericMessage(const QString& reference)
{
    return L10n::f(
        QStringLiteral("An unexpected error occurred. Please contact the system administrator with "
                       "reference number {0}."),
        {reference});
}

QString SystemErrorReporter::referenceNotice(const QString& reference)
{
    return L10n::f(QStringLiteral("Reference number: {0}"), {reference});
}

QString SystemErrorReporter::messageWithReferenceBelow()
{
    return L10n::t(
        QStringLiteral("An unexpected error occurred. Please contact the system administrator with the "
                       "reference number shown below."));
}

QString SystemErrorReporter::newTemporaryReference() const
{
    // The bound is exclusive, so n runs from 0 to 99999 and is padded to five digits: 42 becomes
    // "T00042", a form that isValidReference accepts.
    const int n = int(QRandomGenerator::system()->bounded(100000));
    return QStringLiteral("ERR-%1-T%2")
        .arg(_now().toLocalTime().date().toString(QStringLiteral("yyyyMMdd")))
        .arg(n, 5, 10, QLatin1Char('0'));
}

// Optional facts that are absent go into the body as JSON null, so the keys written here are the
// same for each error. The stack trace may be empty; file, line and method are then null.
QJsonObject SystemErrorReporter::buildReport(std::exception_ptr error, const QString& stackTrace) const
{
    const std::optional<ApplicationFrame> frame = firstApplicationFrame(stackTrace);
    std::optional<QString> frameFile;
    if (frame && !frame->file.isEmpty())
        frameFile = frame->file;
    const QString screen = _screen ? _screen() : QString();

    QStringList lines = DiagLog::instance().lines();
    // Keeps the newest lines: of 45, the first 15 are dropped.
    if (lines.size() > kBreadcrumbLines)
        lines = lines.mid(lines.size() - kBreadcrumbLines);
    const QString breadcrumbs =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(lines)).toJson(QJsonDocument::Compact));

    QJsonObject report;
    report.insert(QStringLiteral("occurredUtc"), _now().toUTC().toString(Qt::ISODateWithMs));
    report.insert(QStringLiteral("source"), 7);
    report.insert(QStringLiteral("exceptionType"), exceptionTypeName(error));
    report.insert(QStringLiteral("message"), failureText(error).left(kMaxMessage));
    // Masking comes before the cut here too, so the limit applies to the masked text.
    report.insert(QStringLiteral("stackTrace"), maskSecrets(stackTrace).left(kMaxStackTrace));
    // Without a screen name the source file of the application's frame stands in, and null if that
    // is missing as well.
    report.insert(QStringLiteral("clientScreen"), screen.isEmpty() ? orNull(frameFile) : QJsonValue(screen));
    report.insert(QStringLiteral("fileName"), orNull(frameFile));
    report.insert(QStringLiteral("lineNumber"),
                  frame && frame->line ? QJsonValue(*frame->line) : QJsonValue(QJsonValue::Null));
    report.insert(QStringLiteral("methodName"),
                  frame ? QJsonValue(frame->method) : QJsonValue(QJsonValue::Null));
    report.insert(QStringLiteral("deviceName"), ask(_deviceName));
    report.insert(QStringLiteral("operatingSystem"), QStringLiteral("windows"));
    report.insert(QStringLiteral("appVersion"), ask(_appVersion));
    report.insert(QStringLiteral("breadcrumbs"), breadcrumbs.left(kMaxBreadcrumbs));
    return report;
}

// Compares the identity of the exception object, not its type or text. Two separate throws with
// the same message are two errors, while one exception passed on through several handlers is found
// again.
std::optional<QFuture<QString>> SystemErrorReporter::_pendingFor(std::exception_ptr error) const
{
    for (const auto& [known, pending] : _reported) {
        if (known == error)
            return pending;
    }
    return std::nullopt;
}

QCoro::Task<QString> SystemErrorReporter::report(std::exception_ptr error, QString stackTrace,
                                                 ErrorDisplay display)
{
    ++_reportsMade;
    if (error) {
        if (std::optional<QFuture<QString>> pending = _pendingFor(error)) {
            // This call keeps its own copy of the future, because the list may drop the entry
            // while it waits. It gets the first call's reference and shows no second notice.
            QFuture<QString> known = *pending;
            co_return co_await known;
        }
    }
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    if (error) {
        // Registered before the first suspension, so that a second call for the same error during
        // the post finds it and does not send again.
        _reported.append({error, promise->future()});
        while (_reported.size() > kRememberedErrors)
            _reported.removeFirst();
    }

    QString reference;
    std::exception_ptr failure;
    try {
        // A missing error takes the failure path below: it is logged and answered with a temporary
        // reference instead of an exception.
        if (!error)
            throw std::invalid_argument("No error was given to report");
        const QString type = exceptionTypeName(error);
        diag(kTag, QStringLiteral("system error"),
             type + QStringLiteral(": ") + failureText(error).left(kLoggedErrorText));
        const QJsonObject body = buildReport(error, stackTrace);
        reference = co_await _send(body);
        diag(kTag, QStringLiteral("system error ") + reference, type);
        if (display == ErrorDisplay::fullMessage)
            _showNotice(genericMessage(reference));
        else if (display == ErrorDisplay::referenceOnly)
            _showNotice(referenceNotice(reference));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        diag(kTag, QStringLiteral("reporter failed"), failureText(failure));
        reference = newTemporaryReference();
    }
    // Success and failure both lead here. Calls waiting on the same error resume only when the
    // promise has its result, and later ones read the reference from the finished future.
    promise->addResult(reference);
    promise->finish();
    co_return reference;
}

// Sliding window over the clock's elapsed time. The slot is taken before the post, so failed
// attempts count as well. After ten sends within the first seconds, the one made at 0 s still
// counts at exactly 60 s and leaves the window just after that. Posts made by flushQueue do not
// pass through here.
bool SystemErrorReporter::_rateAllows()
{
    const std::chrono::milliseconds now = (_clock ? _clock : &Clock::system())->elapsed();
    _sendTimes.removeIf([&](std::chrono::milliseconds at) { return now - at > kRateWindow; });
    if (_sendTimes.size() >= kMaxPostsPerWindow)
        return false;
    _sendTimes.append(now);
    return true;
}

QCoro::Task<QString> SystemErrorReporter::_send(QJsonObject report)
{
    std::shared_ptr<HttpClient> client = _client ? _client() : nullptr;
    if (client && _rateAllows()) {
        std::optional<QString> stored;
        std::exception_ptr failure;
        try {
            stored = co_await _post(client, report);
        } catch (...) {
            failure = std::current_exception();
        }
        if (stored) {
            // The server has just stored a report, so this is a good moment to try the waiting
            // ones. The flush runs on its own and does not delay the reference.
            spawn(flushQueue());
            co_return *stored;
        }
        diag(kTag, QStringLiteral("report not sent"), failureText(failure));
    }
    const QString temporary = newTemporaryReference();
    // The queued body carries the number the user is given now, so the later post can be matched
    // to it.
    report.insert(QStringLiteral("referenceNumber"), temporary);
    _enqueue(report);
    diag(kTag, QStringLiteral("report queued"), temporary);
    co_return temporary;
}

// Returns only a reference the server has confirmed and throws in every other case, so callers can
// treat a normal return as stored. A refused sign-in leads to one more attempt without
// credentials; that lets errors be reported before sign-in or after a session has ended.
QCoro::Task<QString> SystemErrorReporter::_post(std::shared_ptr<HttpClient> client, QJsonObject report)
{
    const QString path = QString::fromLatin1(kReportPath);
    std::optional<HttpResponse> answer;
    bool withoutSignIn = false;
    try {
        answer = co_await client->post(path, report);
    } catch (const HttpClientException& e) {
        if (e.status() != 401 && e.status() != 403 && !e.causeIs<AccessDeniedException>())
            throw;
        // Only a flag is set, since co_await is not allowed inside a catch handler; the second
        // post follows below. The refusal can also arrive as an ordinary answer, which is checked
        // next.
        withoutSignIn = true;
    }
    if (answer && (answer->status == 401 || answer->status == 403))
        withoutSignIn = true;
    if (withoutSignIn) {
        // A plain client: no token, device, user, company, correlation or screen headers.
        HttpClientOptions plain;
        plain.baseUrl = client->baseUrl();
        plain.clock = _clock;
        answer = co_await HttpClient::create(plain)->post(path, report);
    }
    // An answer is present here: either the first post returned one or the second has replaced it.
    const QJsonValue reference = answer->data.toObject().value(QStringLiteral("referenceNumber"));
    if (answer->status == 200 && answer->data.isObject() && reference.isString() &&
        isValidReference(reference.toString()))
        co_return reference.toString();
    throw std::runtime_error(
        QStringLiteral("System error report not stored (HTTP %1).").arg(answer->status).toStdString());
}

void SystemErrorReporter::_enqueue(const QJsonObject& report)
{
    if (!_preferences)
        return;
    try {
        QStringList queue =
            _preferences->getStringList(QString::fromLatin1(kQueueKey)).value_or(QStringList());
        queue << QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
        // When the queue is full the oldest reports give way to the newest.
        while (queue.size() > kMaxQueued)
            queue.removeFirst();
        _preferences->setStringList(QString::fromLatin1(kQueueKey), queue);
        // This exception is meant for the handler just below, so a failed write is logged and does
        // not reach the caller.
        if (!_preferences->flush())
            throw std::runtime_error("The preferences could not be written");
    } catch (...) {
        diag(kTag, QStringLiteral("could not queue report"), failureText(std::current_exception()));
    }
}

QCoro::Task<> SystemErrorReporter::flushQueue()
{
    // Only one flush runs at a time, as two would post the same entries twice. No suspension lies
    // between this test and setting the flag.
    if (!_preferences || _flushing)
        co_return;
    std::shared_ptr<HttpClient> client = _client ? _client() : nullptr;
    if (!client)
        co_return;
    _flushing = true;
    std::exception_ptr failure;
    try {
        const QString key = QString::fromLatin1(kQueueKey);
        const QStringList queue = _preferences->getStringList(key).value_or(QStringList());
        if (!queue.isEmpty()) {
            QStringList kept;
            for (const QString& entry : queue) {
                bool posted = false;
                try {
                    const QJsonDocument doc = QJsonDocument::fromJson(entry.toUtf8());
                    if (!doc.isObject())
                        throw std::runtime_error("A queued report cannot be read");
                    // The reference the server returns is not used, because the user already has
                    // the temporary one. A failure affects this entry alone and the loop goes on.
                    co_await _post(client, doc.object());
                    posted = true;
                } catch (...) {
                }
                if (!posted)
                    kept << entry;
            }
            // Reports queued while this flush ran stay behind the ones kept.
            const QStringList now = _preferences->getStringList(key).value_or(QStringList());
            // The stored queue is read again because reports may have been added during the posts.
            // With A and B at the start, B posted and C added meanwhile, the store holds A, B, C
            // and the result is A, C.
            for (const QString& entry : now) {
                if (!queue.contains(entry))
                    kept << entry;
            }
            while (kept.size() > kMaxQueued)
                kept.removeFirst();
            _preferences->setStringList(key, kept);
            if (!_preferences->flush())
                throw std::runtime_error("The preferences could not be written");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        diag(kTag, QStringLiteral("could not flush reports"), failureText(failure));
    // Reached after a failure too; otherwise no later flush would start.
    _flushing = false;
}

void SystemErrorReporter::_showNotice(const QString& text)
{
    const std::chrono::milliseconds now = (_clock ? _clock : &Clock::system())->elapsed();
    // A notice inside the gap is dropped, not delayed: after one at 100 s, another at 129 s is
    // lost and one at 130 s is shown.
    if (_lastNotice && now - *_lastNotice < kNoticeGap)
        return;
    _lastNotice = now;
    if (!_show)
        return;
    try {
        _show(text);
    } catch (...) {
        diag(kTag, QStringLiteral("could not show error message"), failureText(std::current_exception()));
    }
}

} // namespace quorvel
